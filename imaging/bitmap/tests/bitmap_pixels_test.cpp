// Bitmap's pixel access and rotated copies.
#include "imaging/bitmap/bitmap.h"
#include "imaging/image/tests/imaging_fixture.h"
#include "imaging/last_status.h"
#include "platform/binding/call_spy.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tuple>

namespace vellumark::imaging {
namespace {

using binding::CallSpy;
using test::ImagingTest;
using ::testing::ElementsAre;

using BitmapPixelsTest = ImagingTest;

// Packs x into the low (blue) byte and y into the next (green) byte of an opaque colour, so each
// pixel of a small bitmap is distinct; Numbered(1, 1) is 0xFF000101. Both coordinates must stay
// below 256 to keep the bytes apart.
ARGB Numbered(std::int32_t x, std::int32_t y) {
    return 0xFF000000u | static_cast<ARGB>(y << 8) | static_cast<ARGB>(x);
}

// A width x height ARGB bitmap whose pixel (x, y) is Numbered(x, y).
void FillNumbered(Bitmap& bitmap, std::int32_t width, std::int32_t height) {
    // A failed ASSERT here returns only from this helper, not from the test that called it.
    ASSERT_TRUE(bitmap.CreateBlankBitmap(width, height));
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            ASSERT_TRUE(bitmap.BitmapSetPixel(x, y, Numbered(x, y)));
        }
    }
}

TEST_F(BitmapPixelsTest, ALockWritesIntoTheCallersRecordAndTheUnlockTakesItBack) {
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBlankBitmap(4, 3));
    const GpRect area{1, 1, 2, 2};
    BitmapData data{};
    CallSpy spy;
    ASSERT_TRUE(bitmap.BitmapLockBits(area, ImageLockModeWrite, PixelFormat24bppRGB, data));
    // The spy records each flat call made after it was constructed, so call 0 is the lock; the
    // checks show that the caller's own rectangle and record are passed by address.
    const auto& lock = spy.Calls()[0];
    EXPECT_EQ(lock.Integer(0), bitmap.BitmapHandle());
    EXPECT_EQ(lock.Pointer(1), &area);
    EXPECT_EQ(lock.Integer(2), ImageLockModeWrite);
    EXPECT_EQ(lock.Integer(3), PixelFormat24bppRGB);
    EXPECT_EQ(lock.Pointer(4), &data);
    EXPECT_EQ(data.Width, 2u);
    EXPECT_EQ(data.PixelFormat, PixelFormat24bppRGB);
    // In 24bpp RGB each pixel is stored as blue, green, red, so byte 2 of the locked area's first
    // row is red.
    static_cast<BYTE*>(data.Scan0)[2] = 0xFF; // red of the area's first pixel

    ASSERT_TRUE(bitmap.BitmapUnlockBits(data));
    EXPECT_EQ(spy.Calls()[1].Pointer(1), &data);
    // Unlocking writes the area back: (1, 1) was the area's first pixel and now reads opaque red,
    // while (0, 0) outside the area keeps the blank bitmap's 0.
    EXPECT_EQ(bitmap.BitmapGetPixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(bitmap.BitmapGetPixel(0, 0), 0u);
    EXPECT_EQ(LastStatus, Ok);
    EXPECT_THAT(spy.Names(), ElementsAre("GdipBitmapLockBits", "GdipBitmapUnlockBits",
                                         "GdipBitmapGetPixel", "GdipBitmapGetPixel"));
}

// A colour lookup table effect that inverts red, made through the library.
GpEffect RedInverter() {
    // The identifier GdipCreateEffect uses to choose the kind of effect.
    constexpr GUID kColorLut = {
        0xA7CE72A9, 0x0F7F, 0x40D7, {0xB3, 0xCC, 0xD0, 0xC0, 0x2D, 0x5C, 0x32, 0x12}};
    GpEffect effect = 0;
    EXPECT_EQ(GdipCreateEffect(kColorLut, &effect), Ok);
    ColorLUTParams tables{};
    // Identity tables for blue, green and alpha, and 255 - v for red, so red 0 becomes 255.
    for (int v = 0; v < 256; ++v) {
        tables.lutB[v] = tables.lutG[v] = tables.lutA[v] = static_cast<BYTE>(v);
        tables.lutR[v] = static_cast<BYTE>(255 - v);
    }
    EXPECT_EQ(GdipSetEffectParameters(effect, &tables, sizeof tables), Ok);
    return effect;
}

TEST_F(BitmapPixelsTest, AnEffectIsAppliedToTheRegionAndKeepsItsAuxiliaryData) {
    Bitmap bitmap;
    FillNumbered(bitmap, 2, 2);
    const GpEffect native = RedInverter();
    {
        Effect effect(native, true);
        RECT roi{0, 0, 1, 1};
        CallSpy spy;
        ASSERT_TRUE(bitmap.BitmapApplyEffect(effect, &roi));
        ASSERT_THAT(spy.Names(), ElementsAre("GdipBitmapApplyEffect"));
        const auto& call = spy.Calls()[0];
        EXPECT_EQ(call.Integer(0), bitmap.BitmapHandle());
        EXPECT_EQ(call.Integer(1), native);
        EXPECT_EQ(call.Pointer(2), &roi);
        // Argument 3 is 1 because the Effect wants auxiliary data; the block the library hands
        // back is then held by the Effect.
        EXPECT_EQ(call.Integer(3), 1);
        const void* first = effect.AuxData();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(effect.AuxDataSize(), 1024);
        // The region covers only pixel (0, 0): Numbered(0, 0) is 0xFF000000, and inverting its red
        // gives 0xFFFF0000, while (1, 1) keeps its value.
        EXPECT_EQ(bitmap.BitmapGetPixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(bitmap.BitmapGetPixel(1, 1), Numbered(1, 1));

        // The second application frees the first one's data first.
        spy.Clear();
        // Without a region the whole bitmap is processed: (1, 1), 0xFF000101, gets red 255 and
        // reads 0xFFFF0101, and the region argument passes as null.
        ASSERT_TRUE(bitmap.BitmapApplyEffect(effect));
        EXPECT_THAT(spy.Names(), ElementsAre("GdipFree", "GdipBitmapApplyEffect"));
        EXPECT_EQ(spy.Calls()[0].Pointer(0), first);
        EXPECT_EQ(spy.Calls()[1].Pointer(2), nullptr);
        EXPECT_EQ(bitmap.BitmapGetPixel(1, 1), 0xFFFF0101u);

        // Not wanted: none comes back, and nothing is left to free later.
        effect.SetWantsAuxData(false);
        spy.Clear();
        // The previous application's data is still freed first and argument 3 becomes 0;
        // afterwards the Effect holds no data, so the next application makes no GdipFree call.
        ASSERT_TRUE(bitmap.BitmapApplyEffect(effect));
        ASSERT_THAT(spy.Names(), ElementsAre("GdipFree", "GdipBitmapApplyEffect"));
        EXPECT_EQ(spy.Calls()[1].Integer(3), 0);
        EXPECT_EQ(effect.AuxData(), nullptr);
        EXPECT_EQ(effect.AuxDataSize(), 0);
        spy.Clear();
        ASSERT_TRUE(bitmap.BitmapApplyEffect(effect));
        EXPECT_THAT(spy.Names(), ElementsAre("GdipBitmapApplyEffect"));
    }
    // The Effect leaves scope first, so its destructor runs before the native effect it only names
    // is deleted here; the Effect itself never deletes that handle.
    EXPECT_EQ(GdipDeleteEffect(native), Ok);
}

TEST_F(BitmapPixelsTest, AFailedApplicationReportsTheStatusAndHoldsNoData) {
    Bitmap bitmap;
    FillNumbered(bitmap, 2, 2);
    // A zero effect handle and a rectangle three pixels wide on a two-pixel bitmap: the call fails
    // with InvalidParameter and no data is taken.
    Effect effect(0, true);
    RECT outside{0, 0, 3, 1};
    EXPECT_FALSE(bitmap.BitmapApplyEffect(effect, &outside));
    EXPECT_EQ(LastStatus, InvalidParameter);
    EXPECT_EQ(effect.AuxData(), nullptr);
}

TEST_F(BitmapPixelsTest, PixelsOutsideGiveZeroAndTheStatus) {
    Bitmap bitmap;
    FillNumbered(bitmap, 2, 2);
    // Column 2 is one past the last column of a 2 x 2 bitmap; the read gives 0 and sets
    // InvalidParameter.
    EXPECT_EQ(bitmap.BitmapGetPixel(2, 0), 0u);
    EXPECT_EQ(LastStatus, InvalidParameter);
    EXPECT_FALSE(bitmap.BitmapSetPixel(0, -1, 0xFFFFFFFF));
    EXPECT_EQ(LastStatus, InvalidParameter);
    // The refused write changed nothing.
    EXPECT_EQ(bitmap.BitmapGetPixel(1, 1), Numbered(1, 1));
}

// The box holds the whole turned picture.
TEST_F(BitmapPixelsTest, RotatedSizesHoldTheWholePicture) {
    // Each case is width, height, angle in degrees, then the expected box width and height; a
    // negative angle gives the same box as its positive twin.
    const std::vector<std::tuple<float, float, std::int32_t, float, float>> cases = {
        {100, 50, 0, 100, 50},
        {100, 50, 90, 50, 100},
        {100, 50, 180, 100, 50},
        {100, 100, 45, 100 * std::sqrt(2.0F), 100 * std::sqrt(2.0F)},
        // 100 cos 30 + 50 sin 30 and 100 sin 30 + 50 cos 30.
        {100, 50, 30, 111.6025F, 93.3013F},
        {100, 50, -30, 111.6025F, 93.3013F},
    };
    Bitmap bitmap;
    for (const auto& [w, h, angle, expectedW, expectedH] : cases) {
        float rotatedW = 0;
        float rotatedH = 0;
        bitmap.GetRotatedSize(w, h, angle, rotatedW, rotatedH);
        EXPECT_NEAR(rotatedW, expectedW, 1e-3) << angle;
        EXPECT_NEAR(rotatedH, expectedH, 1e-3) << angle;
    }
}

TEST_F(BitmapPixelsTest, ARotatedCopyIsDrawnThroughAWorldTransform) {
    Bitmap source;
    FillNumbered(source, 3, 2);
    Bitmap rotated;
    CallSpy spy;
    // Even at angle 0 the copy takes the full path: the source size and resolution are read, a new
    // bitmap is made and given that resolution, a surface is opened on it, and the picture is
    // drawn under a matrix of translations and a rotation, after which the transform is reset and
    // the matrix and surface are deleted.
    ASSERT_TRUE(source.CreateRotatedBitmap(0, rotated));
    EXPECT_THAT(spy.Names(),
                ElementsAre("GdipGetImageWidth", "GdipGetImageHeight", "GdipCreateBitmapFromScan0",
                            "GdipGetImageHorizontalResolution", "GdipGetImageVerticalResolution",
                            "GdipBitmapSetResolution", "GdipGetImageGraphicsContext",
                            "GdipSetPixelOffsetMode", "GdipCreateMatrix", "GdipTranslateMatrix",
                            "GdipRotateMatrix", "GdipTranslateMatrix", "GdipTranslateMatrix",
                            "GdipSetWorldTransform", "GdipDrawImage", "GdipResetWorldTransform",
                            "GdipDeleteMatrix", "GdipDeleteGraphics"));
    // Angle 0 keeps the whole picture, pixel for pixel.
    ASSERT_EQ(rotated.GetImageWidth(), 3u);
    ASSERT_EQ(rotated.GetImageHeight(), 2u);
    for (std::int32_t y = 0; y < 2; ++y) {
        for (std::int32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(rotated.BitmapGetPixel(x, y), Numbered(x, y)) << x << ", " << y;
        }
    }
}

TEST_F(BitmapPixelsTest, QuarterAndHalfTurnsMovePixelsWhereTheyBelong) {
    Bitmap source;
    FillNumbered(source, 3, 2);
    Bitmap quarter;
    // Nearest neighbour keeps each pixel value exact, so the checks can compare whole colours.
    ASSERT_TRUE(
        source.CreateRotatedBitmap(90, quarter, std::nullopt, InterpolationModeNearestNeighbor));
    ASSERT_EQ(quarter.GetImageWidth(), 2u);
    ASSERT_EQ(quarter.GetImageHeight(), 3u);
    Bitmap half;
    ASSERT_TRUE(
        source.CreateRotatedBitmap(180, half, std::nullopt, InterpolationModeNearestNeighbor));
    ASSERT_EQ(half.GetImageWidth(), 3u);
    ASSERT_EQ(half.GetImageHeight(), 2u);
    for (std::int32_t y = 0; y < 2; ++y) {
        for (std::int32_t x = 0; x < 3; ++x) {
            // Clockwise on screen: the top row becomes the right column.
            EXPECT_EQ(quarter.BitmapGetPixel(1 - y, x), Numbered(x, y)) << x << ", " << y;
            EXPECT_EQ(half.BitmapGetPixel(2 - x, 1 - y), Numbered(x, y)) << x << ", " << y;
        }
    }
}

TEST_F(BitmapPixelsTest, AGivenSizeIsTruncatedAndTheBackgroundFillsWhatThePictureLeaves) {
    Bitmap source;
    FillNumbered(source, 2, 2);
    Bitmap rotated;
    CallSpy spy;
    // Nearest neighbour, so that the picture placed at (2.45, 1.1) shows its
    // pixels as they are.
    ASSERT_TRUE(source.CreateRotatedBitmap(0, rotated, 0xFF0000FFu,
                                           InterpolationModeNearestNeighbor, GpSizeF{6.9F, 4.2F}));
    // Call 2 is GdipCreateBitmapFromScan0, whose first two arguments show 6.9 x 4.2 truncated to 6
    // x 4.
    EXPECT_EQ(spy.Calls()[2].Integer(0), 6);
    EXPECT_EQ(spy.Calls()[2].Integer(1), 4);
    ASSERT_EQ(rotated.GetImageWidth(), 6u);
    ASSERT_EQ(rotated.GetImageHeight(), 4u);
    // A corner the picture does not reach shows the given background.
    EXPECT_EQ(rotated.BitmapGetPixel(0, 0), 0xFF0000FFu);
    // Centred: the 2 x 2 picture sits at (2, 1).
    EXPECT_EQ(rotated.BitmapGetPixel(2, 1), Numbered(0, 0));
    EXPECT_EQ(rotated.BitmapGetPixel(3, 2), Numbered(1, 1));
}

TEST_F(BitmapPixelsTest, AFractionalAngleSizesByWholeDegreesAndTurnsByTheExactAngle) {
    Bitmap source;
    FillNumbered(source, 40, 20);
    float w = 0;
    float h = 0;
    // The box of the same picture at the whole-degree angle 30, for comparison with the copy made
    // at 30.7.
    source.GetRotatedSize(40, 20, 30, w, h);
    Bitmap rotated;
    CallSpy spy;
    ASSERT_TRUE(source.CreateRotatedBitmap(30.7F, rotated));
    // The copy's size is that box truncated to whole pixels.
    EXPECT_EQ(rotated.GetImageWidth(), static_cast<UINT>(w));
    EXPECT_EQ(rotated.GetImageHeight(), static_cast<UINT>(h));
    for (const auto& call : spy.Calls()) {
        // Only the rotation carries the exact fractional angle, as its argument 1.
        if (call.Name() == "GdipRotateMatrix") {
            EXPECT_FLOAT_EQ(static_cast<float>(call.Real(1)), 30.7F);
        }
    }
}

TEST_F(BitmapPixelsTest, WithoutASourceNothingIsMadeAndTheTargetIsLeftAlone) {
    Bitmap empty;
    Bitmap target;
    ASSERT_TRUE(target.CreateBlankBitmap(1, 1));
    const GpHandle held = target.GetHandle();
    CallSpy spy;
    // With no picture held, the width and height queries come first and the create call fails with
    // InvalidParameter; nothing more is called, and the target keeps the bitmap it held.
    EXPECT_FALSE(empty.CreateRotatedBitmap(45, target));
    EXPECT_EQ(LastStatus, InvalidParameter);
    EXPECT_EQ(target.GetHandle(), held);
    EXPECT_THAT(spy.Names(), ElementsAre("GdipGetImageWidth", "GdipGetImageHeight",
                                         "GdipCreateBitmapFromScan0"));
}

} // namespace
} // namespace vellumark::imaging
