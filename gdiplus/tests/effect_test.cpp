// Effect objects, their parameters, their application to bitmaps (whole or
// a region of interest) and histograms. Expected pixels are computed here
// from each effect's stated formula.
#include "image_fixtures.h"
#include "support/started_library.h"

#include <array>
#include <cmath>
#include <cstring>
#include <tuple>

namespace vellumark::gdiplus::testing {
namespace {

using Effects = StartedLibrary;

// Identifiers handed to GdipCreateEffect. The unknown-GUID check below flips one bit of kBlur and
// expects refusal, so the library must match these values exactly.
constexpr GUID kBlur = {
    0x633C80A4, 0x1843, 0x482B, {0x9E, 0xF2, 0xBE, 0x28, 0x34, 0xC5, 0xFD, 0xD4}};
constexpr GUID kSharpen = {
    0x63CBF3EE, 0xC526, 0x402C, {0x8F, 0x71, 0x62, 0xC5, 0x40, 0xBF, 0x51, 0x42}};
constexpr GUID kColorMatrix = {
    0x718F2615, 0x7933, 0x40E3, {0xA5, 0x11, 0x5F, 0x68, 0xFE, 0x14, 0xDD, 0x74}};
constexpr GUID kColorLut = {
    0xA7CE72A9, 0x0F7F, 0x40D7, {0xB3, 0xCC, 0xD0, 0xC0, 0x2D, 0x5C, 0x32, 0x12}};
constexpr GUID kBrightnessContrast = {
    0xD3A1DBE1, 0x8EC4, 0x4C17, {0x9F, 0x4C, 0xEA, 0x97, 0xAD, 0x1C, 0x34, 0x3D}};
constexpr GUID kHueSaturationLightness = {
    0x8B2DD6C3, 0xEB07, 0x4D87, {0xA5, 0xF0, 0x71, 0x08, 0xE2, 0x6A, 0x9C, 0x5F}};
constexpr GUID kLevels = {
    0x99C354EC, 0x2A31, 0x4F3A, {0x8C, 0x34, 0x17, 0xA8, 0x03, 0xB3, 0x3A, 0x25}};
constexpr GUID kTint = {
    0x1077AF00, 0x2848, 0x4441, {0x94, 0x89, 0x44, 0xAD, 0x4C, 0x2D, 0x7A, 0x2C}};
constexpr GUID kColorBalance = {
    0x537E597D, 0x251E, 0x48DA, {0x96, 0x64, 0x29, 0xCA, 0x49, 0x6B, 0x70, 0xF8}};
constexpr GUID kRedEye = {
    0x74D29D05, 0x69A4, 0x4266, {0x95, 0x49, 0x3C, 0xC5, 0x28, 0x36, 0xB6, 0x32}};
constexpr GUID kColorCurve = {
    0xDD6A0022, 0x58E4, 0x4A67, {0x9D, 0x9B, 0xD4, 0x8E, 0xB8, 0x81, 0xA5, 0x3D}};

// Uses EXPECT rather than ASSERT, so a failed creation is recorded and the test goes on. The
// caller then gets whatever handle was written, which is 0 if the call left it alone.
GpEffect effectOf(const GUID& guid) {
    GpEffect effect = 0;
    EXPECT_EQ(GdipCreateEffect(guid, &effect), Ok);
    return effect;
}

// Passes the raw bytes of `params` with their sizeof as the record size. Each Params struct's
// layout and size must therefore equal what the library checks for that effect, for example 8
// bytes for BlurParams.
template <typename Params> GpEffect effectWith(const GUID& guid, const Params& params) {
    const GpEffect effect = effectOf(guid);
    EXPECT_EQ(GdipSetEffectParameters(effect, &params, sizeof params), Ok);
    return effect;
}

// A width x height ARGB bitmap of one colour.
GpBitmap filled(INT width, INT height, ARGB colour) {
    // Sets the pixels one call at a time, which is why the tests keep their bitmaps to a few
    // pixels on a side.
    const GpBitmap bitmap = makeBitmap(width, height, PixelFormat32bppARGB);
    for (INT y = 0; y < height; ++y) {
        for (INT x = 0; x < width; ++x) {
            EXPECT_EQ(GdipBitmapSetPixel(bitmap, x, y, colour), Ok);
        }
    }
    return bitmap;
}

// Returns 0 on top of the recorded failure if the read does not succeed.
ARGB pixelAt(GpBitmap bitmap, INT x, INT y) {
    ARGB colour = 0;
    EXPECT_EQ(GdipBitmapGetPixel(bitmap, x, y, &colour), Ok);
    return colour;
}

// The colour after applying the effect to a 1 x 1 bitmap of `colour`.
ARGB applied(GpEffect effect, ARGB colour) {
    const GpBitmap bitmap = filled(1, 1, colour);
    // A null region applies the effect to the whole bitmap. Flag 0 with two null pointers asks for
    // no auxiliary data. On a 1 x 1 bitmap only per-pixel colour effects give a meaningful result.
    EXPECT_EQ(GdipBitmapApplyEffect(bitmap, effect, nullptr, 0, nullptr, nullptr), Ok);
    return pixelAt(bitmap, 0, 0);
}

// Shift 24 is alpha, 16 red, 8 green and 0 blue. For example, channel(0xFF336699, 8) is 0x66.
std::uint32_t channel(ARGB colour, int shift) {
    return (colour >> shift) & 0xFF;
}

// Normalised Gaussian weights of a blur radius, centre first, as stated:
// deviation a third of the radius, kernel reaching ceil(radius).
std::vector<double> gaussianWeights(double radius) {
    // For radius 3: reach is 3 and deviation is 1. The raw weights are 1, 0.6065, 0.1353 and
    // 0.0111, and the total is 1 + 2 * 0.7529 = 2.5058. That gives w0 ≈ 0.399, w1 ≈ 0.242, w2 ≈
    // 0.054 and w3 ≈ 0.0044.
    const int reach = static_cast<int>(std::ceil(radius));
    const double deviation = radius / 3;
    std::vector<double> w(static_cast<std::size_t>(reach) + 1);
    double total = 0;
    for (int k = 0; k <= reach; ++k) {
        w[static_cast<std::size_t>(k)] = std::exp(-0.5 * k * k / (deviation * deviation));
        // The kernel is symmetric, so each off-centre weight appears on both sides and counts
        // twice. Dividing by this total makes the full two-sided kernel sum to 1.
        total += (k == 0 ? 1 : 2) * w[static_cast<std::size_t>(k)];
    }
    for (double& v : w) {
        v /= total;
    }
    return w;
}

TEST_F(Effects, EveryPublishedEffectExistsWithItsRecordSize) {
    const std::vector<std::pair<GUID, UINT>> effects = {{kBlur, 8},
                                                        {kSharpen, 8},
                                                        {kTint, 8},
                                                        {kRedEye, 16},
                                                        {kColorMatrix, 100},
                                                        {kColorLut, 1024},
                                                        {kBrightnessContrast, 8},
                                                        {kHueSaturationLightness, 12},
                                                        {kLevels, 12},
                                                        {kColorBalance, 12},
                                                        {kColorCurve, 12}};
    for (const auto& [guid, size] : effects) {
        const GpEffect effect = effectOf(guid);
        UINT reported = 0;
        EXPECT_EQ(GdipGetEffectParameterSize(effect, &reported), Ok);
        EXPECT_EQ(reported, size) << std::hex << guid.Data1;
        // A new effect changes nothing.
        if (guid.Data1 != kRedEye.Data1) {
            EXPECT_EQ(applied(effect, 0xFF336699), 0xFF336699u) << std::hex << guid.Data1;
        }
        EXPECT_EQ(GdipDeleteEffect(effect), Ok);
    }
    GUID unknown = kBlur;
    // Flipping the lowest bit of the last byte gives a GUID that no listed effect uses.
    unknown.Data4[7] ^= 1;
    GpEffect effect = 7;
    EXPECT_EQ(GdipCreateEffect(unknown, &effect), InvalidParameter);
    // The handle was preset to 7, so this shows that a refused creation writes 0 back rather than
    // leaving the old value.
    EXPECT_EQ(effect, 0u);
}

TEST_F(Effects, BadRecordsAreRefusedAndKeepTheParametersHeld) {
    const GpEffect blur = effectWith(kBlur, BlurParams{4, 1});
    // A radius of 256 is over the accepted range, while 4 with expandEdge 1 is a valid starting
    // record.
    const BlurParams tooFar{256, 0};
    const BlurParams negative{-1, 0};
    const BlurParams notANumber{std::nanf(""), 0};
    EXPECT_EQ(GdipSetEffectParameters(blur, &tooFar, sizeof tooFar), InvalidParameter);
    EXPECT_EQ(GdipSetEffectParameters(blur, &negative, sizeof negative), InvalidParameter);
    EXPECT_EQ(GdipSetEffectParameters(blur, &notANumber, sizeof notANumber), InvalidParameter);
    // One byte short of the 8-byte record is refused even though the values themselves would be
    // checked as out of range anyway.
    EXPECT_EQ(GdipSetEffectParameters(blur, &tooFar, sizeof tooFar - 1), InvalidParameter);
    EXPECT_EQ(GdipSetEffectParameters(blur, nullptr, 8), InvalidParameter);
    BlurParams held{};
    UINT size = sizeof held;
    // After five refused writes, the record read back must still be the first one set, so a
    // refusal never partly overwrites the held parameters.
    ASSERT_EQ(GdipGetEffectParameters(blur, &size, &held), Ok);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(held.radius, 4);
    EXPECT_EQ(held.expandEdge, 1);
    // A caller buffer smaller than the record is refused rather than truncated.
    size = 7;
    EXPECT_EQ(GdipGetEffectParameters(blur, &size, &held), InvalidParameter);

    // The three INTs are written as a raw record. `size` decides how many bytes are read: 8 bytes
    // reads only the first two values and 12 reads all three, so the third value in the 8-byte
    // cases is never seen.
    struct OutOfRange {
        GUID guid;
        std::array<INT, 3> values;
        UINT size;
    };
    // In the levels rows the first value is the upper bound and the third the lower one, matching
    // LevelsParams{80, 0, 20} below. With {50, 0, 50} the two are equal, and equality is refused
    // as well.
    const std::vector<OutOfRange> cases = {
        {kTint, {181, 0, 0}, 8},
        {kTint, {0, -101, 0}, 8},
        {kBrightnessContrast, {256, 0, 0}, 8},
        {kBrightnessContrast, {0, 101, 0}, 8},
        {kHueSaturationLightness, {0, 0, -101}, 12},
        {kLevels, {50, 0, 50}, 12}, // shadow must stay below highlight
        {kLevels, {101, 0, 0}, 12},
        {kColorBalance, {0, 101, 0}, 12},
        {kColorCurve, {8, 0, 0}, 12},              // no such adjustment
        {kColorCurve, {AdjustContrast, 4, 0}, 12}, // no such channel
        {kColorCurve, {AdjustContrast, 0, 101}, 12},
        {kColorCurve, {AdjustWhiteSaturation, 0, 0}, 12},
    };
    for (const OutOfRange& c : cases) {
        const GpEffect effect = effectOf(c.guid);
        EXPECT_EQ(GdipSetEffectParameters(effect, c.values.data(), c.size), InvalidParameter)
            << std::hex << c.guid.Data1 << std::dec << " " << c.values[0] << " " << c.values[1]
            << " " << c.values[2];
    }
}

TEST_F(Effects, BlurSpreadsADotAsTheGaussianDoes) {
    // A white dot on opaque black: the centre keeps w0 * w0 of it.
    GpBitmap bitmap = filled(9, 9, 0xFF000000);
    // The test asserts here so that a failed set stops the test before a misleading blur
    // comparison.
    ASSERT_EQ(GdipBitmapSetPixel(bitmap, 4, 4, 0xFFFFFFFF), Ok);
    // expandEdge 0 keeps the bitmap at 9 x 9.
    const GpEffect blur = effectWith(kBlur, BlurParams{3, 0});
    ASSERT_EQ(GdipBitmapApplyEffect(bitmap, blur, nullptr, 0, nullptr, nullptr), Ok);
    // The blur is separable, so the pixel at offset (dx, dy) keeps w[dx] * w[dy] of the dot. For
    // the centre that is 255 * 0.399 * 0.399 ≈ 40.6.
    const std::vector<double> w = gaussianWeights(3);
    // The offset (3, 3) is the corner of the kernel's reach, where the expected value is below 1.
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 3}}) {
        const double expected =
            255 * w[static_cast<std::size_t>(dx)] * w[static_cast<std::size_t>(dy)];
        const ARGB got = pixelAt(bitmap, 4 + dx, 4 + dy);
        EXPECT_NEAR(channel(got, 16), expected, 1.0) << dx << ", " << dy;
        EXPECT_EQ(channel(got, 24), 255u);
    }
    // This pixel is 4 columns and 4 rows from the dot, one beyond ceil(3) = 3, so no weight
    // reaches it.
    EXPECT_EQ(pixelAt(bitmap, 0, 0), 0xFF000000u); // beyond the kernel's reach
}

TEST_F(Effects, BlurMixesPremultipliedSoTransparencyAddsNoColour) {
    // Red next to transparent white: the blurred red stays pure red.
    GpBitmap bitmap = filled(6, 1, 0x00FFFFFF);
    ASSERT_EQ(GdipBitmapSetPixel(bitmap, 2, 0, 0xFFFF0000), Ok);
    const GpEffect blur = effectWith(kBlur, BlurParams{2, 0});
    ASSERT_EQ(GdipBitmapApplyEffect(bitmap, blur, nullptr, 0, nullptr, nullptr), Ok);
    const ARGB side = pixelAt(bitmap, 3, 0);
    // Column 3 sits next to the red pixel, so it gains some but not all of the coverage.
    EXPECT_GT(channel(side, 24), 0u);
    EXPECT_LT(channel(side, 24), 255u);
    EXPECT_EQ(side & 0x00FFFFFF, 0x00FF0000u);
}

TEST_F(Effects, SharpenPushesAnEdgeApartByTheAmount) {
    // Columns 0-3 grey 100, columns 4-7 grey 200.
    GpBitmap bitmap = filled(8, 1, 0xFF646464);
    for (INT x = 4; x < 8; ++x) {
        ASSERT_EQ(GdipBitmapSetPixel(bitmap, x, 0, 0xFFC8C8C8), Ok);
    }
    const GpEffect sharpen = effectWith(kSharpen, SharpenParams{3, 100});
    ASSERT_EQ(GdipBitmapApplyEffect(bitmap, sharpen, nullptr, 0, nullptr, nullptr), Ok);
    const std::vector<double> w = gaussianWeights(3);
    // Clamping x into 0..7 treats pixels beyond the row as copies of the end pixel. The expected
    // blur is computed on that assumption.
    const auto value = [](int x) { return std::clamp(x, 0, 7) < 4 ? 100.0 : 200.0; };
    // Columns 2 to 5 straddle the edge between columns 3 and 4, where sharpening has its effect.
    for (int x = 2; x < 6; ++x) {
        double soft = w[0] * value(x);
        for (std::size_t k = 1; k < w.size(); ++k) {
            soft += w[k] * (value(x - static_cast<int>(k)) + value(x + static_cast<int>(k)));
        }
        // Amount 100 adds the full difference from the blurred value. At x = 3: soft = 0.399 * 100
        // + 0.242 * 300 + 0.054 * 300 + 0.0044 * 300 ≈ 130, so expected = 100 + (100 - 130) = 70.
        const double expected = std::clamp(value(x) + (value(x) - soft), 0.0, 255.0);
        // Only the green channel is checked. The tolerance of 1.5 allows for rounding in both the
        // blur and the sharpen step.
        EXPECT_NEAR(channel(pixelAt(bitmap, x, 0), 8), expected, 1.5) << x;
    }
}

TEST_F(Effects, ColourEffectsChangePixelsByTheirFormulas) {
    // Rows are input channels and columns are output channels, in the order red, green, blue,
    // alpha, then the constant row. So m[0][2] sends input red to output blue.
    ColorMatrix swapRedBlue{};
    swapRedBlue.m[0][2] = 1; // red to blue
    swapRedBlue.m[2][0] = 1; // blue to red
    swapRedBlue.m[1][1] = 1;
    swapRedBlue.m[3][3] = 1;
    swapRedBlue.m[4][4] = 1;
    // 0xFF102030 has red 0x10 and blue 0x30. Swapping them gives 0xFF302010.
    EXPECT_EQ(applied(effectWith(kColorMatrix, swapRedBlue), 0xFF102030), 0xFF302010u);

    // Brightness 50 adds 50; contrast -50 halves the distance from 127.5.
    EXPECT_EQ(applied(effectWith(kBrightnessContrast, BrightnessContrastParams{50, 0}), 0xFF646464),
              0xFF969696u);
    // (100 - 127.5) * 0.5 + 127.5 = 113.75, which rounds to 114. Only the blue channel is
    // compared.
    const auto halved = static_cast<std::uint32_t>(std::lround((100 - 127.5) * 0.5 + 127.5));
    EXPECT_EQ(channel(applied(effectWith(kBrightnessContrast, BrightnessContrastParams{0, -50}),
                              0xFF646464),
                      0),
              halved);

    // Hue +120 turns red into green; saturation -100 leaves grey of the
    // lightness (max + min) / 2; lightness +100 is white.
    EXPECT_EQ(applied(effectWith(kHueSaturationLightness, HueSaturationLightnessParams{120, 0, 0}),
                      0xFFFF0000),
              0xFF00FF00u);
    EXPECT_EQ(applied(effectWith(kHueSaturationLightness, HueSaturationLightnessParams{0, -100, 0}),
                      0xFFC83264),
              0xFF7D7D7Du); // (200 + 50) / 2 = 125
    // Lightness +100 changes the colour channels only. The alpha of 0x80 passes through unchanged.
    EXPECT_EQ(applied(effectWith(kHueSaturationLightness, HueSaturationLightnessParams{0, 0, 100}),
                      0x80123456),
              0x80FFFFFFu);

    // Levels 20..80 percent stretched to the whole range.
    const GpEffect levels = effectWith(kLevels, LevelsParams{80, 0, 20});
    // Green: (128 - 51) / (204 - 51) * 255 ≈ 128.3, which rounds to 128.
    EXPECT_EQ(applied(levels, 0xFF33CC80), 0xFF00FF80u); // 51 -> 0, 204 -> 255, 128 -> 128

    // Colour balance: red 40 percent of the way to full, blue half way to
    // nothing.
    EXPECT_EQ(applied(effectWith(kColorBalance, ColorBalanceParams{40, 0, -50}), 0xFF646464),
              0xFFA26432u); // 100 + 155 * 0.4 = 162; 100 / 2 = 50

    // A white point of 250 on red only: 100 -> 102.
    EXPECT_EQ(applied(effectWith(kColorCurve,
                                 ColorCurveParams{AdjustWhiteSaturation, CurveChannelRed, 250}),
                      0xFF646464),
              0xFF666464u);
    // Exposure +100 doubles.
    EXPECT_EQ(
        applied(effectWith(kColorCurve, ColorCurveParams{AdjustExposure, CurveChannelAll, 100}),
                0xFF204060),
        0xFF4080C0u);

    // Tint towards red at full strength: the tint colour scaled to the luma.
    const ARGB grey = 0xFF404040;
    // A grey of 64 has a luma of 64 / 255 ≈ 0.251. The red needed to give that luma alone is 0.251
    // / 0.299 ≈ 0.8395, which scales to 214.
    const double luma = 64 / 255.0;
    const double red = std::min(1.0, luma / 0.299);
    // At strength 100 the colour is the red tint alone, so the expected value is 0xFFD60000.
    EXPECT_EQ(applied(effectWith(kTint, TintParams{0, 100}), grey),
              0xFF000000u | static_cast<ARGB>(std::lround(red * 255)) << 16);
    // Half strength: half way there.
    const ARGB half = applied(effectWith(kTint, TintParams{0, 50}), grey);
    // Half strength moves red half way from the luma to the tint: (0.251 + 0.2943) * 255 ≈ 139.
    EXPECT_EQ(channel(half, 16),
              static_cast<std::uint32_t>(std::lround((luma + (red - luma) / 2) * 255)));
    // Green moves half way from 64 towards 0, which is 32.
    EXPECT_EQ(channel(half, 8), 32u);
}

TEST_F(Effects, LookupTablesMapEachChannelAndComeBackAsAuxiliaryData) {
    // The struct holds four 256-byte tables in the order blue, green, red, alpha. Its 1024 bytes
    // are the record size listed at the top of the file.
    ColorLUTParams tables{};
    for (int v = 0; v < 256; ++v) {
        tables.lutB[v] = static_cast<BYTE>(v);
        tables.lutG[v] = static_cast<BYTE>(v / 2);
        tables.lutR[v] = static_cast<BYTE>(255 - v);
        tables.lutA[v] = static_cast<BYTE>(v);
    }
    const GpEffect lut = effectWith(kColorLut, tables);
    const GpBitmap bitmap = filled(2, 2, 0xFF10A030);
    void* aux = nullptr;
    INT auxSize = 0;
    // Flag 1 asks for auxiliary data. The library allocates the buffer, and it is released with
    // GdipFree.
    ASSERT_EQ(GdipBitmapApplyEffect(bitmap, lut, nullptr, 1, &aux, &auxSize), Ok);
    // 0xFF10A030 maps as follows: red 16 becomes 255 - 16 = 239 (0xEF), green 160 becomes 80
    // (0x50), and blue 0x30 and alpha 0xFF map to themselves.
    EXPECT_EQ(pixelAt(bitmap, 1, 1), 0xFFEF5030u);
    ASSERT_EQ(auxSize, 1024);
    ASSERT_NE(aux, nullptr);
    // For a lookup-table effect, the auxiliary data is the same bytes as the tables that were set.
    EXPECT_EQ(std::memcmp(aux, &tables, sizeof tables), 0);
    GdipFree(aux);
    // Without asking, nothing comes back; blur never has any.
    ASSERT_EQ(GdipBitmapApplyEffect(bitmap, lut, nullptr, 0, &aux, &auxSize), Ok);
    EXPECT_EQ(aux, nullptr);
    EXPECT_EQ(auxSize, 0);
    // A blur created with default parameters returns no auxiliary data even when it is asked for.
    ASSERT_EQ(GdipBitmapApplyEffect(bitmap, effectOf(kBlur), nullptr, 1, &aux, &auxSize), Ok);
    EXPECT_EQ(aux, nullptr);
    // Asking for data (flag 1) without somewhere to put the pointer is refused.
    EXPECT_EQ(GdipBitmapApplyEffect(bitmap, lut, nullptr, 1, nullptr, &auxSize), InvalidParameter);
}

TEST_F(Effects, RedEyeCorrectionWorksInsideItsAreasOnly) {
    const std::array<RECT, 2> areas = {RECT{0, 0, 2, 1}, RECT{3, 1, 9, 9}};
    // The record is a count followed by a pointer. The rectangles are then copied straight after
    // the record, and the full byte length is what the library accepts.
    const RedEyeCorrectionParams record{2, const_cast<RECT*>(areas.data())};
    std::vector<std::uint8_t> bytes(sizeof record + sizeof areas);
    std::memcpy(bytes.data(), &record, sizeof record);
    std::memcpy(bytes.data() + sizeof record, areas.data(), sizeof areas);
    const GpEffect redEye = effectOf(kRedEye);
    // A length covering only the record, with no room for the two rectangles it counts, is
    // refused.
    EXPECT_EQ(GdipSetEffectParameters(redEye, bytes.data(), sizeof record), InvalidParameter);
    ASSERT_EQ(GdipSetEffectParameters(redEye, bytes.data(), static_cast<UINT>(bytes.size())), Ok);
    UINT size = 0;
    ASSERT_EQ(GdipGetEffectParameterSize(redEye, &size), Ok);
    // The reported size is the record plus its rectangles, not a fixed record size.
    EXPECT_EQ(size, bytes.size());

    GpBitmap bitmap = filled(4, 2, 0xFFC83232);                  // red 200 > 50 + 50
    ASSERT_EQ(GdipBitmapSetPixel(bitmap, 1, 0, 0xFF645050), Ok); // red 100 < 160: kept
    ASSERT_EQ(GdipBitmapApplyEffect(bitmap, redEye, nullptr, 0, nullptr, nullptr), Ok);
    // Rectangles are right- and bottom-exclusive. {0, 0, 2, 1} covers pixels (0, 0) and (1, 0).
    // The corrected pixel's red drops to 50, the same as its green and blue.
    EXPECT_EQ(pixelAt(bitmap, 0, 0), 0xFF323232u);
    EXPECT_EQ(pixelAt(bitmap, 1, 0), 0xFF645050u);
    EXPECT_EQ(pixelAt(bitmap, 2, 0), 0xFFC83232u); // outside both areas
    // The second rectangle runs well past the 4 x 2 bitmap and is still accepted. Its part inside
    // the bitmap, here (3, 1), is corrected.
    EXPECT_EQ(pixelAt(bitmap, 3, 1), 0xFF323232u);
    EXPECT_EQ(pixelAt(bitmap, 2, 1), 0xFFC83232u);
}

TEST_F(Effects, ARegionOfInterestLeavesTheRestAlone) {
    const GpEffect brighter = effectWith(kBrightnessContrast, BrightnessContrastParams{100, 0});
    GpBitmap bitmap = filled(4, 4, 0xFF101010);
    // The region is right- and bottom-exclusive: columns 1 and 2, rows 1 to 3.
    RECT roi{1, 1, 3, 4};
    ASSERT_EQ(GdipBitmapApplyEffect(bitmap, brighter, &roi, 0, nullptr, nullptr), Ok);
    for (INT y = 0; y < 4; ++y) {
        for (INT x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x < 3 && y >= 1;
            // Brightness 100 adds 100 to each channel: 0x10 = 16 becomes 116 = 0x74.
            EXPECT_EQ(pixelAt(bitmap, x, y), inside ? 0xFF747474u : 0xFF101010u) << x << ", " << y;
        }
    }
    // These regions are refused: a negative left edge, a right edge of 5 on a 4-wide bitmap, zero
    // width, and left greater than right.
    for (RECT bad : {RECT{-1, 0, 2, 2}, RECT{0, 0, 5, 2}, RECT{2, 2, 2, 3}, RECT{3, 0, 1, 2}}) {
        EXPECT_EQ(GdipBitmapApplyEffect(bitmap, brighter, &bad, 0, nullptr, nullptr),
                  InvalidParameter);
    }
    // The refused calls left the bitmap unchanged.
    EXPECT_EQ(pixelAt(bitmap, 0, 0), 0xFF101010u);
    // A locked bitmap takes no effect.
    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data),
              Ok);
    // The effect is refused with ObjectBusy while the read lock is held. The lock is then released
    // so the bitmap can be disposed.
    EXPECT_EQ(GdipBitmapApplyEffect(bitmap, brighter, nullptr, 0, nullptr, nullptr), ObjectBusy);
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
}

TEST_F(Effects, AnExpandingBlurMakesABitmapWithRoomForItsEdges) {
    GpBitmap input = filled(5, 4, 0xFF00FF00);
    // A radius of 1.5 reaches ceil(1.5) = 2 pixels, and expandEdge 1 asks for an output large
    // enough to hold that spread.
    const GpEffect blur = effectWith(kBlur, BlurParams{1.5F, 1});
    RECT roi{1, 1, 4, 3};
    RECT placed{};
    GpBitmap output = 0;
    ASSERT_EQ(
        GdipBitmapCreateApplyEffect(&input, 1, blur, &roi, &placed, &output, 0, nullptr, nullptr),
        Ok);
    UINT width = 0;
    UINT height = 0;
    ASSERT_EQ(GdipGetImageWidth(output, &width), Ok);
    ASSERT_EQ(GdipGetImageHeight(output, &height), Ok);
    // The 3 x 2 region grows by 2 pixels on every side, giving 7 x 6.
    EXPECT_EQ(width, 3u + 2 * 2);
    EXPECT_EQ(height, 2u + 2 * 2);
    // `placed` is the region moved out by 2 on each side: {1 - 2, 1 - 2, 4 + 2, 3 + 2}. Its left
    // and top edges fall outside the input.
    EXPECT_EQ(placed.left, -1);
    EXPECT_EQ(placed.top, -1);
    EXPECT_EQ(placed.right, 6);
    EXPECT_EQ(placed.bottom, 5);
    EXPECT_EQ(pixelAt(output, 0, 0) >> 24, 0u);   // the margin stays nearly clear
    EXPECT_GT(pixelAt(output, 3, 3) >> 24, 128u); // the middle keeps most of its cover
    // The colour stays pure green, so the margin's transparency added no colour.
    EXPECT_EQ(pixelAt(output, 3, 3) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixelAt(input, 2, 2), 0xFF00FF00u); // the input is untouched

    GpBitmap two[2] = {input, input};
    // More than one input bitmap is refused for this effect.
    EXPECT_EQ(
        GdipBitmapCreateApplyEffect(two, 2, blur, nullptr, nullptr, &output, 0, nullptr, nullptr),
        InvalidParameter);
    // The output still held the first result, so this shows that a refused call writes 0 back.
    EXPECT_EQ(output, 0u);
}

TEST_F(Effects, HistogramsCountEachChannel) {
    UINT entries = 0;
    ASSERT_EQ(GdipBitmapGetHistogramSize(HistogramFormatARGB, &entries), Ok);
    EXPECT_EQ(entries, 256u);
    GpBitmap bitmap = filled(2, 2, 0xFF0A141E);
    ASSERT_EQ(GdipBitmapSetPixel(bitmap, 1, 1, 0x80FFFFFF), Ok);
    // Filling every entry with 9 first lets the checks prove that the library clears each entry
    // before counting.
    std::vector<UINT> a(256, 9), r(256, 9), g(256, 9), b(256, 9);
    ASSERT_EQ(GdipBitmapGetHistogram(bitmap, HistogramFormatARGB, 256, a.data(), r.data(), g.data(),
                                     b.data()),
              Ok);
    // Three pixels are 0xFF0A141E, so alpha 255, red 10, green 20 and blue 30 each count 3. The
    // fourth pixel is 0x80FFFFFF.
    EXPECT_EQ(a[255], 3u);
    EXPECT_EQ(a[128], 1u);
    EXPECT_EQ(r[10], 3u);
    EXPECT_EQ(g[20], 3u);
    EXPECT_EQ(b[30], 3u);
    EXPECT_EQ(b[255], 1u);
    EXPECT_EQ(r[0], 0u); // cleared before counting
    // Premultiplied: the half-transparent white counts as 128.
    ASSERT_EQ(GdipBitmapGetHistogram(bitmap, HistogramFormatPARGB, 256, a.data(), r.data(),
                                     g.data(), b.data()),
              Ok);
    // Premultiplied red of the 0x80 white is 255 * 128 / 255 = 128.
    EXPECT_EQ(r[128], 1u);
    ASSERT_EQ(GdipBitmapGetHistogram(bitmap, HistogramFormatGray, 256, a.data(), nullptr, nullptr,
                                     nullptr),
              Ok);
    // Rec. 601 luma of (10, 20, 30): 18.15 -> 18.
    EXPECT_EQ(a[18], 3u);
    // Every format needs 256 entries, so a count of 255 is refused.
    EXPECT_EQ(GdipBitmapGetHistogram(bitmap, HistogramFormatGray, 255, a.data(), nullptr, nullptr,
                                     nullptr),
              InvalidParameter);
    // A single-channel format is refused when a second buffer is passed as well.
    EXPECT_EQ(
        GdipBitmapGetHistogram(bitmap, HistogramFormatR, 256, a.data(), r.data(), nullptr, nullptr),
        InvalidParameter);
    // RGB is refused when only two of its three channel buffers are given.
    EXPECT_EQ(GdipBitmapGetHistogram(bitmap, HistogramFormatRGB, 256, a.data(), r.data(), nullptr,
                                     nullptr),
              InvalidParameter);
}

} // namespace
} // namespace vellumark::gdiplus::testing
