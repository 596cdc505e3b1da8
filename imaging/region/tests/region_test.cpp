#include "imaging/brush/tests/native_objects.h"
#include "imaging/graphics/graphics.h"
#include "imaging/graphics/tests/flat_stand_ins.h"
#include "imaging/last_status.h"
#include "imaging/region/region.h"
#include "imaging/startup.h"
#include "platform/binding/call_spy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace vellumark::imaging {
namespace {

using binding::CallSpy;
using test_support::NativeObject;
using test_support::ScanBitmap;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

bool SameRect(const GpRectF& a, const GpRectF& b) {
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}

bool SameRect(const GpRect& a, const GpRect& b) {
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}

// The region tests need a live surface (the library measures regions in its
// world) and an identity matrix for the scans.
class RegionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(ImagingStartup(), 0u);
        canvas_.emplace(16, 16, [](std::int32_t, std::int32_t) { return ARGB{0}; });
        ASSERT_TRUE(surface_.GetImageGraphicsContext(canvas_->Object()));
        test_support::MakeMatrix(identity_);
    }
    void TearDown() override {
        surface_.Destroy();
        identity_.Destroy();
        canvas_.reset();
        ImagingShutdown();
    }

    // (0, 0, 10, 10) combined with (5, 5, 10, 10), the mode left out.
    void MakeOverlap(Region& region) {
        ASSERT_TRUE(region.CreateRegionRect(GpRectF{0, 0, 10, 10}));
        ASSERT_TRUE(region.CombineRegionRect(GpRectF{5, 5, 10, 10}));
    }

    std::optional<ScanBitmap> canvas_;
    Graphics surface_;
    NativeObject identity_{::GdipDeleteMatrix};
};

TEST_F(RegionTest, ANewRegionIsInfiniteUntilEmptied) {
    Region region;

    EXPECT_TRUE(region.CreateRegion());
    EXPECT_NE(region.GetHandle(), 0u);
    EXPECT_TRUE(region.IsInfiniteRegion(surface_));
    EXPECT_FALSE(region.IsEmptyRegion(surface_));

    EXPECT_TRUE(region.SetEmpty());
    EXPECT_TRUE(region.IsEmptyRegion(surface_));
    EXPECT_FALSE(region.IsInfiniteRegion(surface_));

    EXPECT_TRUE(region.SetInfinite());
    EXPECT_TRUE(region.IsInfiniteRegion(surface_));
}

TEST_F(RegionTest, CombiningIntersectsUnlessToldOtherwise) {
    Region overlap;
    CallSpy spy;
    MakeOverlap(overlap);

    ASSERT_THAT(spy.Names(), ElementsAre("GdipCreateRegionRect", "GdipCombineRegionRect"));
    EXPECT_EQ(spy.Calls()[1].Integer(2), CombineModeIntersect);
    EXPECT_TRUE(SameRect(overlap.GetRegionBounds(surface_), GpRectF{5, 5, 5, 5}));
    EXPECT_TRUE(overlap.IsVisibleRegionPoint(GpPointF{6, 6}, surface_));
    EXPECT_FALSE(overlap.IsVisibleRegionPoint(GpPointF{2, 2}, surface_));

    Region joined;
    ASSERT_TRUE(joined.CreateRegionRectI(GpRect{0, 0, 10, 10}));
    EXPECT_TRUE(joined.CombineRegionRectI(GpRect{5, 5, 10, 10}, CombineModeUnion));
    EXPECT_TRUE(SameRect(joined.GetRegionBoundsI(surface_), GpRect{0, 0, 15, 15}));
    EXPECT_TRUE(joined.IsVisibleRegionPointI(GpPoint{2, 2}, surface_));
    EXPECT_FALSE(joined.IsVisibleRegionRectI(GpRect{11, 0, 4, 4}, surface_));
    EXPECT_TRUE(joined.IsVisibleRegionRect(GpRectF{11, 4, 4, 4}, surface_));
}

TEST_F(RegionTest, TranslationMovesTheBounds) {
    Region region;
    MakeOverlap(region);

    EXPECT_TRUE(region.TranslateRegion(3.0f, 4.0f));
    EXPECT_TRUE(SameRect(region.GetRegionBounds(surface_), GpRectF{8, 9, 5, 5}));

    EXPECT_TRUE(region.TranslateRegionI(-8, -9));
    EXPECT_TRUE(SameRect(region.GetRegionBoundsI(surface_), GpRect{0, 0, 5, 5}));
}

TEST_F(RegionTest, DataReadBackMakesAnEqualRegion) {
    Region source;
    MakeOverlap(source);
    ASSERT_TRUE(source.CombineRegionRectI(GpRect{0, 0, 2, 2}, CombineModeUnion));
    const std::uint32_t size = source.GetRegionDataSize();
    ASSERT_GT(size, 0u);
    std::int32_t filled = -1;

    const Bytes data = source.GetRegionData(static_cast<std::int32_t>(size), &filled);

    EXPECT_EQ(LastStatus, Ok);
    EXPECT_EQ(data.size(), size);
    EXPECT_EQ(filled, static_cast<std::int32_t>(size));
    Region copy;
    EXPECT_TRUE(copy.CreateRegionRgnData(data, static_cast<std::int32_t>(size)));
    EXPECT_TRUE(copy.IsEqualRegion(source, surface_));
    Region other;
    MakeOverlap(other);
    EXPECT_FALSE(copy.IsEqualRegion(other, surface_));
}

TEST_F(RegionTest, DataBufferTooSmallOrNegativeIsRefusedWithoutAWrite) {
    Region region;
    MakeOverlap(region);

    CallSpy spy;
    EXPECT_THAT(region.GetRegionData(-5), IsEmpty());
    EXPECT_NE(LastStatus, Ok);
    ASSERT_THAT(spy.Names(), ElementsAre("GdipGetRegionData"));
    EXPECT_EQ(spy.Calls()[0].Pointer(1), nullptr);
    EXPECT_EQ(spy.Calls()[0].Integer(2), 0);
    EXPECT_EQ(spy.Calls()[0].Pointer(3), nullptr) << "no size asked for";

    const Bytes tooSmall = region.GetRegionData(4);
    EXPECT_EQ(LastStatus, InsufficientBuffer);
    EXPECT_THAT(tooSmall, ElementsAre(0, 0, 0, 0));
}

TEST_F(RegionTest, UnreadableDataLeavesTheRegionEmpty) {
    Region region;
    const Bytes junk{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(region.CreateRegionRgnData(junk, 8));
    EXPECT_EQ(LastStatus, InvalidParameter);
    EXPECT_EQ(region.GetHandle(), 0u);

    CallSpy spy;
    EXPECT_FALSE(region.CreateRegionRgnData(Bytes{}, 16));
    ASSERT_THAT(spy.Names(), ElementsAre("GdipCreateRegionRgnData"));
    EXPECT_EQ(spy.Calls()[0].Pointer(0), nullptr);
    EXPECT_EQ(spy.Calls()[0].Integer(1), 16) << "the caller's size, not the data's";
}

TEST_F(RegionTest, ScansOfOneRectangleReplaceTheCallersRecords) {
    Region region;
    ASSERT_TRUE(region.CreateRegionRectI(GpRect{2, 3, 4, 5}));
    std::vector<GpRectF> rects(3, GpRectF{9, 9, 9, 9});
    std::vector<GpRect> rectsI;

    EXPECT_EQ(region.GetRegionScansCount(identity_), 1u);
    EXPECT_EQ(region.GetRegionScans(identity_, rects), 1);
    EXPECT_EQ(region.GetRegionScansI(identity_, rectsI), 1);

    EXPECT_EQ(LastStatus, Ok);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(SameRect(rects[0], GpRectF{2, 3, 4, 5}));
    ASSERT_EQ(rectsI.size(), 1u);
    EXPECT_TRUE(SameRect(rectsI[0], GpRect{2, 3, 4, 5}));
}

TEST_F(RegionTest, ScansOfAnEmptyObjectLeaveTheRecordsAlone) {
    Region nothing;
    std::vector<GpRect> rects(2, GpRect{1, 2, 3, 4});
    CallSpy spy;

    EXPECT_EQ(nothing.GetRegionScansI(identity_, rects), 0);

    EXPECT_EQ(LastStatus, InvalidParameter);
    EXPECT_THAT(spy.Names(), ElementsAre("GdipGetRegionScansCount"));
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_TRUE(SameRect(rects[1], GpRect{1, 2, 3, 4}));
}

TEST_F(RegionTest, ScansOfAnEmptyRegionAreNoRecordsAndANullBlock) {
    Region region;
    ASSERT_TRUE(region.CreateRegion());
    ASSERT_TRUE(region.SetEmpty());
    std::vector<GpRectF> rects(2);
    CallSpy spy;

    EXPECT_EQ(region.GetRegionScans(identity_, rects), 0);

    EXPECT_THAT(rects, IsEmpty());
    ASSERT_THAT(spy.Names(), ElementsAre("GdipGetRegionScansCount", "GdipGetRegionScans"));
    EXPECT_EQ(spy.Calls()[1].Pointer(1), nullptr);
}

TEST_F(RegionTest, CloneGoesToTheTargetAndStandsAlone) {
    Region region;
    MakeOverlap(region);
    Region clone;

    EXPECT_TRUE(region.CloneRegion(clone));
    EXPECT_NE(clone.GetHandle(), 0u);
    EXPECT_NE(clone.GetHandle(), region.GetHandle());
    ASSERT_TRUE(region.SetEmpty());
    EXPECT_TRUE(SameRect(clone.GetRegionBounds(surface_), GpRectF{5, 5, 5, 5}));

    // A failed clone still hands its (empty) answer to the target.
    Region nothing;
    EXPECT_FALSE(nothing.CloneRegion(clone));
    EXPECT_EQ(clone.GetHandle(), 0u);
    EXPECT_EQ(LastStatus, InvalidParameter);
}

TEST_F(RegionTest, PathsAndTransformsTakeTheObjectsHandles) {
    NativeObject path(::GdipDeletePath);
    GpPath made = 0;
    ASSERT_EQ(::GdipCreatePath(FillModeAlternate, &made), Ok);
    path.SetHandle(made);
    ASSERT_EQ(::GdipAddPathRectangleI(made, 1, 1, 4, 4), Ok);
    NativeObject doubling(::GdipDeleteMatrix);
    test_support::MakeMatrix(doubling, 2, 0, 0, 2, 0, 0);
    Region region;

    EXPECT_TRUE(region.CreateRegionPath(path));
    EXPECT_TRUE(region.CombineRegionPath(path, CombineModeXor));
    EXPECT_TRUE(region.IsEmptyRegion(surface_));
    EXPECT_TRUE(region.CombineRegionPath(path, CombineModeUnion));
    EXPECT_TRUE(region.TransformRegion(doubling));
    EXPECT_TRUE(SameRect(region.GetRegionBoundsI(surface_), GpRect{2, 2, 8, 8}));

    Region square;
    ASSERT_TRUE(square.CreateRegionRectI(GpRect{2, 2, 8, 8}));
    EXPECT_TRUE(region.CombineRegionRegion(square, CombineModeExclude));
    EXPECT_TRUE(region.IsEmptyRegion(surface_));
}

TEST_F(RegionTest, DeleteRegionOnAnEmptyObjectMakesNoCall) {
    Region region;
    LastStatus = WrongState;
    CallSpy spy;

    EXPECT_FALSE(region.DeleteRegion());
    region.Destroy();

    EXPECT_THAT(spy.Calls(), IsEmpty());
    EXPECT_EQ(LastStatus, WrongState);
}

TEST_F(RegionTest, DeleteRegionReleasesAndALaterDestroyMakesNoCall) {
    Region region;
    ASSERT_TRUE(region.CreateRegion());
    const GpRegion held = region.GetHandle();
    CallSpy spy;

    EXPECT_TRUE(region.DeleteRegion());
    EXPECT_EQ(region.GetHandle(), 0u);
    region.Destroy();

    ASSERT_THAT(spy.Names(), ElementsAre("GdipDeleteRegion"));
    EXPECT_EQ(spy.Calls()[0].Integer(0), held);
}

TEST_F(RegionTest, EmptyObjectsAnswerZeroAndFalse) {
    Region nothing;

    EXPECT_TRUE(SameRect(nothing.GetRegionBounds(surface_), GpRectF{0, 0, 0, 0}));
    EXPECT_EQ(LastStatus, InvalidParameter);
    EXPECT_EQ(nothing.GetRegionDataSize(), 0u);
    EXPECT_FALSE(nothing.IsInfiniteRegion(surface_));
    EXPECT_FALSE(nothing.IsVisibleRegionPoint(GpPointF{0, 0}, surface_));
    EXPECT_EQ(nothing.GetRegionScansCount(identity_), 0u);
    EXPECT_FALSE(nothing.SetEmpty());
    EXPECT_EQ(LastStatus, InvalidParameter);
}

// ---- GDI regions ---------------------------------------------------------------------

TEST_F(RegionTest, AGdiRegionRoundTrips) {
    Region region;
    MakeOverlap(region);

    const HRGN hrgn = region.GetRegionHRgn(surface_);
    ASSERT_NE(hrgn, 0u);
    Region back;
    EXPECT_TRUE(back.CreateRegionHrgn(hrgn));
    EXPECT_TRUE(back.IsEqualRegion(region, surface_));
    EXPECT_TRUE(::GdiplusGdiDeleteObject(hrgn));

    // The infinite region has no GDI form.
    Region infinite;
    ASSERT_TRUE(infinite.CreateRegion());
    EXPECT_EQ(infinite.GetRegionHRgn(surface_), 0u);
}

} // namespace
} // namespace vellumark::imaging
