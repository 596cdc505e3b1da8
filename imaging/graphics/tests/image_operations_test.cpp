// Every image operation reaches its own flat function once, with this
// surface first and its arguments in the library's order: the source unit
// pixel (2) where the caller left it out, the three destination points as
// one block of three, cached-bitmap positions truncated toward zero, and
// the whole-image rectangle form's source rectangle from the image's size.
#include "imaging/graphics/graphics.h"
#include "imaging/graphics/tests/flat_stand_ins.h"
#include "imaging/image/image.h"
#include "imaging/last_status.h"
#include "imaging/startup.h"
#include "platform/binding/call_spy.h"

#include <array>
#include <cctype>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::imaging {
namespace {

using binding::CallSpy;
using binding::FlatFunction;
using test_support::NumbersAfterTheFirst;
using test_support::StandIn;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using ImageStandIns = test_support::StandIns<
    FlatFunction::GdipDrawImage, FlatFunction::GdipDrawImageI, FlatFunction::GdipDrawCachedBitmap,
    FlatFunction::GdipDrawImageRectRect, FlatFunction::GdipDrawImageRectRectI,
    FlatFunction::GdipDrawImagePoints, FlatFunction::GdipDrawImagePointsI,
    FlatFunction::GdipDrawImagePointRect, FlatFunction::GdipDrawImagePointRectI,
    FlatFunction::GdipDrawImagePointsRect, FlatFunction::GdipDrawImagePointsRectI,
    FlatFunction::GdipGetImageWidth, FlatFunction::GdipGetImageHeight>;

constexpr GpHandle kSurface = 0x6101;
constexpr GpHandle kImage = 0x6102;
constexpr GpHandle kAttributes = 0x6103;
constexpr GpHandle kCached = 0x6104;

class NativeHandle final : public ImagingObject {
public:
    void SetNativeHandle(GpHandle) override {}
    bool ReleaseNative() override { return false; }
};

struct Tools {
    Graphics& surface;
    Image& image;
    const ImagingObject& attributes;
    const ImagingObject& cached;
};

struct ImageCase {
    std::string_view label;
    std::string_view flat;
    std::function<bool(Tools&)> run;
    // The numeric arguments after the surface (handles included); pointers
    // (blocks, callbacks) are not listed.
    std::vector<double> arguments;
};

std::ostream& operator<<(std::ostream& out, const ImageCase& c) {
    return out << c.label;
}

constexpr double kI = kImage;
constexpr double kA = kAttributes;

const ImageCase kCases[] = {
    {"DrawImage",
     "GdipDrawImage",
     [](Tools& t) { return t.surface.DrawImage(t.image, 1.5F, -2); },
     {kI, 1.5, -2}},
    {"DrawImageI",
     "GdipDrawImageI",
     [](Tools& t) { return t.surface.DrawImageI(t.image, 3, -4); },
     {kI, 3, -4}},
    {"DrawCachedBitmap truncates toward zero",
     "GdipDrawCachedBitmap",
     [](Tools& t) { return t.surface.DrawCachedBitmap(t.cached, 2.7F, -2.7F); },
     {kCached, 2, -2}},
    {"DrawCachedBitmap stops at the ends of the range",
     "GdipDrawCachedBitmap",
     [](Tools& t) { return t.surface.DrawCachedBitmap(t.cached, 1e20F, -1e20F); },
     {kCached, 2147483647.0, -2147483648.0}},
    {"DrawImageRectRect of the whole image",
     "GdipDrawImageRectRect",
     [](Tools& t) { return t.surface.DrawImageRectRect(t.image, 1, 2, 80, 60); },
     {kI, 1, 2, 80, 60, 0, 0, 40, 30, UnitPixel, 0}},
    {"DrawImageRectRectI of the whole image in inches",
     "GdipDrawImageRectRectI",
     [](Tools& t) { return t.surface.DrawImageRectRectI(t.image, 1, 2, 80, 60, UnitInch); },
     {kI, 1, 2, 80, 60, 0, 0, 40, 30, UnitInch, 0}},
    {"DrawImagePoints",
     "GdipDrawImagePoints",
     [](Tools& t) { return t.surface.DrawImagePoints(t.image, 0, 0, 100, 0, 0, 50); },
     {kI, 3}},
    {"DrawImagePointsI",
     "GdipDrawImagePointsI",
     [](Tools& t) { return t.surface.DrawImagePointsI(t.image, 0, 0, 100, 0, 0, 50); },
     {kI, 3}},
    {"DrawImagePointRect with the unit left out",
     "GdipDrawImagePointRect",
     [](Tools& t) { return t.surface.DrawImagePointRect(t.image, 1, 2, 3, 4, 5, 6); },
     {kI, 1, 2, 3, 4, 5, 6, UnitPixel}},
    {"DrawImagePointRect with unit 0",
     "GdipDrawImagePointRect",
     [](Tools& t) { return t.surface.DrawImagePointRect(t.image, 1, 2, 3, 4, 5, 6, UnitWorld); },
     {kI, 1, 2, 3, 4, 5, 6, UnitWorld}},
    {"DrawImagePointRectI",
     "GdipDrawImagePointRectI",
     [](Tools& t) { return t.surface.DrawImagePointRectI(t.image, 1, 2, 3, 4, 5, 6); },
     {kI, 1, 2, 3, 4, 5, 6, UnitPixel}},
    {"DrawImageRectRect with a source rectangle",
     "GdipDrawImageRectRect",
     [](Tools& t) {
         return t.surface.DrawImageRectRect(t.image, 1, 2, 3, 4, 5, 6, 7, 8, std::nullopt,
                                            t.attributes);
     },
     {kI, 1, 2, 3, 4, 5, 6, 7, 8, UnitPixel, kA}},
    {"DrawImageRectRectI with a source rectangle",
     "GdipDrawImageRectRectI",
     [](Tools& t) {
         return t.surface.DrawImageRectRectI(t.image, 1, 2, 3, 4, 5, 6, 7, 8, UnitMillimeter,
                                             t.attributes);
     },
     {kI, 1, 2, 3, 4, 5, 6, 7, 8, UnitMillimeter, kA}},
    {"DrawImagePointsRect",
     "GdipDrawImagePointsRect",
     [](Tools& t) {
         return t.surface.DrawImagePointsRect(t.image, 0, 0, 100, 0, 0, 50, 5, 6, 7, 8,
                                              std::nullopt, t.attributes);
     },
     {kI, 3, 5, 6, 7, 8, UnitPixel, kA}},
    {"DrawImagePointsRectI",
     "GdipDrawImagePointsRectI",
     [](Tools& t) {
         return t.surface.DrawImagePointsRectI(t.image, 0, 0, 100, 0, 0, 50, 5, 6, 7, 8, UnitPoint,
                                               t.attributes);
     },
     {kI, 3, 5, 6, 7, 8, UnitPoint, kA}},
};

class ImageOperations : public ::testing::TestWithParam<ImageCase> {
protected:
    void SetUp() override {
        ASSERT_NE(ImagingStartup(), 0u);
        surface.SetHandle(kSurface);
        image.SetHandle(kImage);
        attributes.SetHandle(kAttributes);
        cached.SetHandle(kCached);
        StandIn<FlatFunction::GdipGetImageWidth>::behaviour = [](GpImage, UINT* width) {
            *width = 40;
            return Ok;
        };
        StandIn<FlatFunction::GdipGetImageHeight>::behaviour = [](GpImage, UINT* height) {
            *height = 30;
            return Ok;
        };
    }
    void TearDown() override {
        // The made-up handles must never reach the library.
        surface.SetHandle(0);
        image.SetHandle(0);
        ImagingShutdown();
    }

    ImageStandIns standIns;
    Graphics surface;
    Image image;
    NativeHandle attributes;
    NativeHandle cached;
};

TEST_P(ImageOperations, ReachItsFlatFunctionAndReportItsStatus) {
    const ImageCase& c = GetParam();
    Tools tools{surface, image, attributes, cached};
    for (const GpStatus answer : {Ok, WrongState}) {
        SCOPED_TRACE(answer);
        standIns.Answer(answer);
        StandIn<FlatFunction::GdipGetImageWidth>::answer = Ok;
        StandIn<FlatFunction::GdipGetImageHeight>::answer = Ok;
        LastStatus = Aborted;
        CallSpy spy;

        EXPECT_EQ(c.run(tools), answer == Ok);

        EXPECT_EQ(LastStatus, answer);
        const binding::RecordedCall& last = spy.Calls().back();
        EXPECT_EQ(last.Name(), c.flat);
        EXPECT_EQ(last.Integer(0), kSurface);
        EXPECT_THAT(NumbersAfterTheFirst(last), ElementsAreArray(c.arguments));
    }
}

INSTANTIATE_TEST_SUITE_P(Graphics, ImageOperations, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ImageCase>& c) {
                             std::string name;
                             for (char ch : c.param.label) {
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

class ImageOperationDetails : public ImageOperations {};

TEST_F(ImageOperationDetails, TheThreePointsArriveInOrderAsOneBlock) {
    std::vector<GpPointF> seen;
    StandIn<FlatFunction::GdipDrawImagePointsRect>::behaviour =
        [&](GpGraphics, GpImage, const GpPointF* points, INT count, REAL, REAL, REAL, REAL, GpUnit,
            GpImageAttributes, DrawImageAbort callback, void* data) {
            seen.assign(points, points + count);
            EXPECT_EQ(callback, nullptr);
            EXPECT_EQ(data, nullptr);
            return Ok;
        };
    ASSERT_TRUE(surface.DrawImagePointsRect(image, 0, 0, 100, 0, 0, 50, 0, 0, 4, 3, std::nullopt,
                                            attributes));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].X, 0);
    EXPECT_EQ(seen[1].X, 100);
    EXPECT_EQ(seen[1].Y, 0);
    EXPECT_EQ(seen[2].Y, 50);

    std::vector<GpPoint> seenI;
    StandIn<FlatFunction::GdipDrawImagePointsI>::behaviour = [&](GpGraphics, GpImage,
                                                                 const GpPoint* points, INT count) {
        seenI.assign(points, points + count);
        return Ok;
    };
    ASSERT_TRUE(surface.DrawImagePointsI(image, 1, 2, 3, 4, 5, 6));
    ASSERT_EQ(seenI.size(), 3u);
    EXPECT_EQ(seenI[0].X, 1);
    EXPECT_EQ(seenI[1].Y, 4);
    EXPECT_EQ(seenI[2].X, 5);
}

TEST_F(ImageOperationDetails, AFailedSizeQueryGivesAnEmptySourceAndOnlyTheDrawDecides) {
    StandIn<FlatFunction::GdipGetImageWidth>::behaviour = nullptr;
    StandIn<FlatFunction::GdipGetImageWidth>::answer = InvalidParameter;
    CallSpy spy;
    EXPECT_TRUE(surface.DrawImageRectRect(image, 0, 0, 8, 6));
    EXPECT_EQ(LastStatus, Ok);
    EXPECT_THAT(spy.Names(),
                ElementsAre("GdipGetImageWidth", "GdipGetImageHeight", "GdipDrawImageRectRect"));
    EXPECT_THAT(NumbersAfterTheFirst(spy.Calls()[2]),
                ElementsAre(kI, 0, 0, 8, 6, 0, 0, 0, 30, UnitPixel, 0));
}

} // namespace
} // namespace vellumark::imaging
