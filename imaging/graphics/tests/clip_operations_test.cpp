// Reading the clip into a region, the zeroed answers of failed queries, and
// states that come from the library and go back to it unchanged. Stand-ins
// show the calls; the library shows the clip itself once it has clipping.
#include "imaging/brush/tests/native_objects.h"
#include "imaging/graphics/graphics.h"
#include "imaging/graphics/tests/flat_stand_ins.h"
#include "imaging/graphics/tests/stand_in_surface.h"
#include "imaging/last_status.h"
#include "imaging/region/region.h"
#include "imaging/startup.h"
#include "platform/binding/call_spy.h"

#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string_view>

namespace vellumark::imaging {
namespace {

using binding::CallSpy;
using binding::FlatFunction;
using binding::RecordedCall;
using test_support::ScanBitmap;
using test_support::StandIn;
using test_support::StandInSurface;
using ::testing::ElementsAre;

using ClipOperations = StandInSurface;

bool SameRect(const GpRect& a, const GpRect& b) {
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}

TEST_F(ClipOperations, GetClipCopiesIntoANewRegionAndKeepsTheOldOne) {
    Region target;
    ASSERT_TRUE(target.CreateRegion());
    const GpRegion before = target.GetHandle();
    CallSpy spy;

    EXPECT_TRUE(surface.GetClip(target));

    ASSERT_THAT(spy.Names(), ElementsAre("GdipCreateRegion", "GdipGetClip"));
    EXPECT_NE(target.GetHandle(), 0u);
    EXPECT_NE(target.GetHandle(), before);
    EXPECT_EQ(spy.Calls()[1].Integer(0), test_support::kStandInSurface);
    EXPECT_EQ(spy.Calls()[1].Integer(1), target.GetHandle());
    // The region held before was not released: it is still the library's.
    EXPECT_EQ(::GdipDeleteRegion(before), Ok);
}

TEST_F(ClipOperations, GetClipReportsTheStatusOfTheCopy) {
    standIns.Answer(WrongState);
    Region target;

    EXPECT_FALSE(surface.GetClip(target));

    EXPECT_EQ(LastStatus, WrongState);
    EXPECT_NE(target.GetHandle(), 0u) << "the new region is the object's all the same";
}

TEST_F(ClipOperations, FailedQueriesGiveZerosAndLeaveTheStatus) {
    standIns.Answer(WrongState);
    CallSpy spy;
    // Each query hands the library a zeroed variable (a rectangle for the
    // bounds, a flag or a state otherwise) as its last argument.
    spy.OnCall([](const RecordedCall& call) {
        const bool rectangle = call.Name().find("Bounds") != std::string_view::npos;
        const std::size_t size = rectangle ? sizeof(GpRectF) : sizeof(UINT);
        const auto* bytes =
            static_cast<const unsigned char*>(call.Pointer(call.arguments.size() - 1));
        for (std::size_t index = 0; index < size; ++index) {
            EXPECT_EQ(bytes[index], 0) << call.Name();
        }
    });

    const GpRectF bounds = surface.GetClipBounds();
    const GpRect boundsI = surface.GetClipBoundsI();
    const GpRectF visible = surface.GetVisibleClipBounds();
    const GpRect visibleI = surface.GetVisibleClipBoundsI();

    for (const GpRectF& rect : {bounds, visible}) {
        EXPECT_EQ(rect.X, 0.0f);
        EXPECT_EQ(rect.Y, 0.0f);
        EXPECT_EQ(rect.Width, 0.0f);
        EXPECT_EQ(rect.Height, 0.0f);
    }
    EXPECT_TRUE(SameRect(boundsI, GpRect{0, 0, 0, 0}));
    EXPECT_TRUE(SameRect(visibleI, GpRect{0, 0, 0, 0}));
    EXPECT_FALSE(surface.IsClipEmpty());
    EXPECT_FALSE(surface.IsVisiblePoint(1.0f, 1.0f));
    EXPECT_FALSE(surface.IsVisibleRectI(0, 0, 2, 2));
    EXPECT_EQ(surface.SaveGraphics(), 0u);
    EXPECT_EQ(surface.BeginContainerI(GpRect{0, 0, 4, 4}, GpRect{0, 0, 2, 2}), 0u);
    EXPECT_EQ(surface.BeginContainer2(), 0u);
    EXPECT_EQ(LastStatus, WrongState);
    EXPECT_EQ(spy.Calls().size(), 10u);
}

TEST_F(ClipOperations, AnswersAreWhatTheLibraryWrote) {
    StandIn<FlatFunction::GdipSaveGraphics>::behaviour = [](GpGraphics, GraphicsState* state) {
        *state = 7;
        return Ok;
    };
    StandIn<FlatFunction::GdipIsVisiblePointI>::behaviour = [](GpGraphics, INT x, INT, BOOL* in) {
        *in = x == 3 ? 1 : 0;
        return Ok;
    };
    const GpRectF destination{0, 0, 8, 8};
    const GpRectF source{1, 1, 4, 4};
    StandIn<FlatFunction::GdipBeginContainer>::behaviour =
        [&](GpGraphics, const GpRectF* to, const GpRectF* from, GpUnit, GraphicsContainer* state) {
            // The records are the caller's own, not copies.
            *state = to == &destination && from == &source ? 11 : 0;
            return Ok;
        };

    EXPECT_EQ(surface.SaveGraphics(), 7u);
    EXPECT_TRUE(surface.IsVisiblePointI(3, 0));
    EXPECT_FALSE(surface.IsVisiblePointI(4, 0));
    EXPECT_EQ(surface.BeginContainer(destination, source, UnitPixel), 11u);
}

// ---- With the library ---------------------------------------------------------

// A real surface on a 16 x 16 bitmap, for the library's own clip and states.
class LibraryClip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(ImagingStartup(), 0u);
        canvas_.emplace(16, 16, [](std::int32_t, std::int32_t) { return ARGB{0}; });
        ASSERT_TRUE(surface_.GetImageGraphicsContext(canvas_->Object()));
    }
    void TearDown() override {
        if (canvas_.has_value()) {
            surface_.Destroy();
            canvas_.reset();
            ImagingShutdown();
        }
    }

    std::optional<ScanBitmap> canvas_;
    Graphics surface_;
};

TEST_F(LibraryClip, ClipIsSetCombinedMovedAndReadBack) {
    EXPECT_TRUE(surface_.SetClipRectI(2, 3, 5, 6));
    EXPECT_TRUE(SameRect(surface_.GetClipBoundsI(), GpRect{2, 3, 5, 6}));
    EXPECT_TRUE(surface_.IsVisiblePointI(3, 4));
    EXPECT_FALSE(surface_.IsVisiblePointI(1, 1));

    EXPECT_TRUE(surface_.SetClipRect(4, 4, 10, 10, CombineModeIntersect));
    EXPECT_TRUE(SameRect(surface_.GetClipBoundsI(), GpRect{4, 4, 3, 5}));
    EXPECT_TRUE(surface_.TranslateClipI(1, 1));
    EXPECT_TRUE(SameRect(surface_.GetClipBoundsI(), GpRect{5, 5, 3, 5}));

    Region clip;
    EXPECT_TRUE(surface_.GetClip(clip));
    EXPECT_TRUE(SameRect(clip.GetRegionBoundsI(surface_), GpRect{5, 5, 3, 5}));
    EXPECT_FALSE(surface_.IsClipEmpty());

    // Left out, the mode replaces the clip rather than cutting it further.
    EXPECT_TRUE(surface_.SetClipRectI(0, 0, 2, 2));
    EXPECT_TRUE(SameRect(surface_.GetClipBoundsI(), GpRect{0, 0, 2, 2}));
}

TEST_F(LibraryClip, SavedStatesAndContainersBringTheClipBack) {
    ASSERT_TRUE(surface_.SetClipRectI(0, 0, 4, 4));
    const GraphicsState saved = surface_.SaveGraphics();
    EXPECT_EQ(LastStatus, Ok);
    ASSERT_TRUE(surface_.ResetClip());
    EXPECT_TRUE(surface_.IsVisiblePointI(10, 10));

    EXPECT_TRUE(surface_.RestoreGraphics(saved));
    EXPECT_FALSE(surface_.IsVisiblePointI(10, 10));

    const GraphicsContainer container = surface_.BeginContainer2();
    EXPECT_EQ(LastStatus, Ok);
    ASSERT_TRUE(surface_.SetClipRectI(1, 1, 1, 1));
    EXPECT_FALSE(surface_.IsVisiblePointI(3, 3));
    EXPECT_TRUE(surface_.EndContainer(container));
    EXPECT_TRUE(surface_.IsVisiblePointI(3, 3));
}

} // namespace
} // namespace vellumark::imaging
