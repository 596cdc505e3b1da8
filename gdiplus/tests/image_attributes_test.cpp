// Colour adjustments of image attributes. Adjustments are checked on a few
// pixels at a time through GdipGetImageAttributesAdjustedPalette, which puts
// palette entries through exactly what a drawn picture goes through, against
// values worked out here; texture brushes check the same on drawn pixels.
#include "gdiplus/gdiplus.h"
#include "graphics_canvas.h"
#include "support/started_library.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace vellumark::gdiplus::testing {
namespace {

constexpr std::array<ColorAdjustType, 5> kTypes = {ColorAdjustTypeDefault, ColorAdjustTypeBitmap,
                                                   ColorAdjustTypeBrush, ColorAdjustTypePen,
                                                   ColorAdjustTypeText};

constexpr ARGB argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

ColorMatrix identity() {
    ColorMatrix m{};
    for (int i = 0; i < 5; ++i) {
        m.m[i][i] = 1;
    }
    return m;
}

// A palette record with room for its entries, laid out as published.
struct PaletteBlock {
    UINT flags = 0;
    UINT count = 0;
    std::array<ARGB, 300> entries{};

    ColorPalette* record() { return reinterpret_cast<ColorPalette*>(this); }
};

// The colours after the adjustments `attributes` make for `type`.
std::vector<ARGB> adjusted(GpImageAttributes attributes, ColorAdjustType type,
                           const std::vector<ARGB>& colors) {
    PaletteBlock palette;
    palette.count = static_cast<UINT>(colors.size());
    std::copy(colors.begin(), colors.end(), palette.entries.begin());
    EXPECT_EQ(GdipGetImageAttributesAdjustedPalette(attributes, palette.record(), type), Ok);
    return {palette.entries.begin(), palette.entries.begin() + colors.size()};
}

ARGB adjusted(GpImageAttributes attributes, ColorAdjustType type, ARGB color) {
    return adjusted(attributes, type, std::vector<ARGB>{color}).front();
}

class ImageAttributesTest : public StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        ASSERT_EQ(GdipCreateImageAttributes(&attributes_), Ok);
    }

    GpImageAttributes attributes_ = 0;
};

// One adjustment (or a few, to show their order) and pixels before and after.
struct AdjustmentCase {
    const char* name;
    std::function<void(GpImageAttributes)> set;
    std::vector<std::pair<ARGB, ARGB>> pixels;
};

std::ostream& operator<<(std::ostream& os, const AdjustmentCase& c) {
    return os << c.name;
}

std::uint32_t gammaOf(std::uint32_t v, double gamma) {
    return static_cast<std::uint32_t>(std::lround(std::pow(v / 255.0, gamma) * 255.0));
}

const std::vector<AdjustmentCase>& adjustmentCases() {
    static const std::vector<AdjustmentCase> cases = {
        {"MatrixScalesAndTranslates",
         [](GpImageAttributes ia) {
             ColorMatrix m = identity();
             m.m[0][0] = 0.5f; // red halves
             m.m[2][2] = 0;    // blue goes
             m.m[4][0] = 0.2f; // then red gains 0.2 x 255 = 51
             m.m[4][2] = 0.4f; // and blue 0.4 x 255 = 102
             ASSERT_EQ(GdipSetImageAttributesColorMatrix(ia, ColorAdjustTypeDefault, 1, &m, nullptr,
                                                         ColorMatrixFlagsDefault),
                       Ok);
         },
         {{argb(255, 200, 100, 50), argb(255, 151, 100, 102)},
          {argb(0x80, 250, 10, 20), argb(0x80, 176, 10, 102)}}},
        {"MatrixMixesChannelsAndClamps",
         [](GpImageAttributes ia) {
             ColorMatrix m{};
             m.m[0][2] = 1;    // red input feeds blue
             m.m[2][0] = 1;    // blue input feeds red
             m.m[1][1] = 1;    // green stays
             m.m[3][3] = 0.5f; // alpha halves
             m.m[4][1] = 1;    // green saturates
             m.m[4][4] = 1;
             ASSERT_EQ(GdipSetImageAttributesColorMatrix(ia, ColorAdjustTypeDefault, 1, &m, nullptr,
                                                         ColorMatrixFlagsDefault),
                       Ok);
         },
         {{argb(200, 0x11, 0x22, 0x33), argb(100, 0x33, 0xFF, 0x11)}}},
        {"MatrixReachesGreysByDefault",
         [](GpImageAttributes ia) {
             ColorMatrix m = identity();
             m.m[0][0] = -1; // red becomes 255 - red
             m.m[4][0] = 1;
             ASSERT_EQ(GdipSetImageAttributesColorMatrix(ia, ColorAdjustTypeDefault, 1, &m, nullptr,
                                                         ColorMatrixFlagsDefault),
                       Ok);
         },
         {{argb(255, 64, 64, 64), argb(255, 191, 64, 64)},
          {argb(255, 64, 64, 65), argb(255, 191, 64, 65)}}},
        {"MatrixSkipsGreys",
         [](GpImageAttributes ia) {
             ColorMatrix m = identity();
             m.m[0][0] = -1;
             m.m[4][0] = 1;
             ASSERT_EQ(GdipSetImageAttributesColorMatrix(ia, ColorAdjustTypeDefault, 1, &m, nullptr,
                                                         ColorMatrixFlagsSkipGrays),
                       Ok);
         },
         {{argb(255, 64, 64, 64), argb(255, 64, 64, 64)},
          {argb(255, 64, 64, 65), argb(255, 191, 64, 65)},
          {argb(0, 0, 0, 0), argb(0, 0, 0, 0)}}},
        {"GreyMatrixTakesGreysWithAltGray",
         [](GpImageAttributes ia) {
             ColorMatrix color = identity();
             color.m[0][0] = -1;
             color.m[4][0] = 1;
             ColorMatrix gray = identity();
             gray.m[0][0] = gray.m[1][1] = gray.m[2][2] = 0.5f;
             ASSERT_EQ(GdipSetImageAttributesColorMatrix(ia, ColorAdjustTypeDefault, 1, &color,
                                                         &gray, ColorMatrixFlagsAltGray),
                       Ok);
         },
         {{argb(255, 100, 100, 100), argb(255, 50, 50, 50)},
          {argb(255, 100, 100, 101), argb(255, 155, 100, 101)}}},
        {"ThresholdSplitsEachColourChannel",
         [](GpImageAttributes ia) {
             ASSERT_EQ(GdipSetImageAttributesThreshold(ia, ColorAdjustTypeDefault, 1, 0.5f), Ok);
         },
         // 0.5 x 255 = 127.5: 127 falls to 0, 128 rises to 255; alpha stays.
         {{argb(0x80, 200, 100, 128), argb(0x80, 255, 0, 255)},
          {argb(0x7F, 127, 0, 255), argb(0x7F, 0, 0, 255)}}},
        {"GammaRaisesEachColourChannel",
         [](GpImageAttributes ia) {
             ASSERT_EQ(GdipSetImageAttributesGamma(ia, ColorAdjustTypeDefault, 1, 2.0f), Ok);
         },
         {{argb(0x40, 128, 255, 200), argb(0x40, gammaOf(128, 2.0), 255, gammaOf(200, 2.0))},
          {argb(0xFF, 0, 64, 1), argb(0xFF, 0, gammaOf(64, 2.0), 0)}}},
        {"ColourKeyClearsTheInclusiveRange",
         [](GpImageAttributes ia) {
             ASSERT_EQ(GdipSetImageAttributesColorKeys(ia, ColorAdjustTypeDefault, 1,
                                                       argb(0, 100, 95, 30), argb(0, 250, 245, 60)),
                       Ok);
         },
         {{argb(255, 130, 130, 40), 0},
          {argb(255, 100, 95, 30), 0},   // the low key itself
          {argb(0x10, 250, 245, 60), 0}, // the high key, whatever the alpha
          {argb(255, 150, 150, 150), argb(255, 150, 150, 150)},
          {argb(255, 99, 130, 40), argb(255, 99, 130, 40)}}},
        {"RemapReplacesExactColours",
         [](GpImageAttributes ia) {
             const ColorMap map[] = {{argb(255, 255, 0, 0), argb(255, 0, 0, 255)},
                                     {argb(255, 0, 255, 0), argb(0x80, 0, 255, 0)},
                                     {argb(255, 255, 0, 0), argb(255, 1, 2, 3)}};
             ASSERT_EQ(GdipSetImageAttributesRemapTable(ia, ColorAdjustTypeDefault, 1, 3, map), Ok);
         },
         {{argb(255, 255, 0, 0), argb(255, 0, 0, 255)}, // the first entry wins
          {argb(255, 0, 255, 0), argb(0x80, 0, 255, 0)},
          {argb(0x80, 255, 0, 0), argb(0x80, 255, 0, 0)}, // alpha differs: not listed
          {argb(255, 0, 0, 255), argb(255, 0, 0, 255)}}},
        {"RemapComesBeforeTheColourKey",
         [](GpImageAttributes ia) {
             const ColorMap map[] = {{argb(255, 10, 10, 10), argb(255, 128, 128, 128)}};
             ASSERT_EQ(GdipSetImageAttributesRemapTable(ia, ColorAdjustTypeDefault, 1, 1, map), Ok);
             ASSERT_EQ(GdipSetImageAttributesColorKeys(ia, ColorAdjustTypeDefault, 1,
                                                       argb(0, 128, 128, 128),
                                                       argb(0, 128, 128, 128)),
                       Ok);
         },
         {{argb(255, 10, 10, 10), 0}}},
        {"MatrixComesBeforeTheThreshold",
         [](GpImageAttributes ia) {
             ColorMatrix m = identity();
             m.m[0][0] = 0.5f;
             ASSERT_EQ(GdipSetImageAttributesColorMatrix(ia, ColorAdjustTypeDefault, 1, &m, nullptr,
                                                         ColorMatrixFlagsDefault),
                       Ok);
             ASSERT_EQ(GdipSetImageAttributesThreshold(ia, ColorAdjustTypeDefault, 1, 0.45f), Ok);
         },
         // 200 halves to 100, under 0.45 x 255; thresholding first would
         // have given 255 and then 128.
         {{argb(255, 200, 0, 0), argb(255, 0, 0, 0)}}},
        {"OutputChannelComesAfterTheMatrix",
         [](GpImageAttributes ia) {
             ColorMatrix m = identity();
             m.m[0][0] = 0; // no red: white becomes cyan
             ASSERT_EQ(GdipSetImageAttributesColorMatrix(ia, ColorAdjustTypeDefault, 1, &m, nullptr,
                                                         ColorMatrixFlagsDefault),
                       Ok);
             ASSERT_EQ(GdipSetImageAttributesOutputChannel(ia, ColorAdjustTypeDefault, 1,
                                                           ColorChannelFlagsC),
                       Ok);
         },
         {{argb(255, 255, 255, 255), argb(255, 0, 0, 0)}}},
    };
    return cases;
}

class EachAdjustment : public StartedLibrary,
                       public ::testing::WithParamInterface<AdjustmentCase> {};

TEST_P(EachAdjustment, GivesTheWorkedOutPixels) {
    GpImageAttributes attributes = 0;
    ASSERT_EQ(GdipCreateImageAttributes(&attributes), Ok);
    GetParam().set(attributes);
    std::vector<ARGB> before;
    for (const auto& [in, out] : GetParam().pixels) {
        before.push_back(in);
    }
    const std::vector<ARGB> after = adjusted(attributes, ColorAdjustTypeBitmap, before);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i], GetParam().pixels[i].second)
            << std::hex << "pixel " << before[i] << " gave " << after[i];
    }
}

INSTANTIATE_TEST_SUITE_P(ImageAttributes, EachAdjustment, ::testing::ValuesIn(adjustmentCases()),
                         [](const ::testing::TestParamInfo<AdjustmentCase>& param) {
                             return std::string(param.param.name);
                         });

// The grey an output channel gives: 1 - ink, where K = 1 - max(R, G, B) and
// C, M, Y = (1 - component - K) / (1 - K).
ARGB channelGrey(ARGB pixel, ColorChannelFlags channel) {
    const double r = ((pixel >> 16) & 0xFF) / 255.0;
    const double g = ((pixel >> 8) & 0xFF) / 255.0;
    const double b = (pixel & 0xFF) / 255.0;
    const double k = 1 - std::max({r, g, b});
    const double component = channel == ColorChannelFlagsC   ? r
                             : channel == ColorChannelFlagsM ? g
                                                             : b;
    const double ink = channel == ColorChannelFlagsK ? k
                       : k == 1                      ? 0
                                                     : (1 - component - k) / (1 - k);
    const auto grey = static_cast<std::uint32_t>(std::lround((1 - ink) * 255));
    return argb(pixel >> 24, grey, grey, grey);
}

TEST_F(ImageAttributesTest, OutputChannelsShowTheInkOfTheirChannelAsAGrey) {
    const std::vector<ARGB> pixels = {argb(255, 255, 0, 0), argb(255, 0, 0, 0),
                                      argb(0x80, 200, 120, 40), argb(255, 255, 255, 255),
                                      argb(0x20, 30, 90, 60)};
    for (ColorChannelFlags channel :
         {ColorChannelFlagsC, ColorChannelFlagsM, ColorChannelFlagsY, ColorChannelFlagsK}) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        ASSERT_EQ(
            GdipSetImageAttributesOutputChannel(attributes_, ColorAdjustTypeBitmap, 1, channel),
            Ok);
        const std::vector<ARGB> after = adjusted(attributes_, ColorAdjustTypeBitmap, pixels);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            EXPECT_EQ(after[i], channelGrey(pixels[i], channel)) << std::hex << pixels[i];
        }
    }
    // Red takes full magenta and yellow ink and no cyan; black is all K.
    ASSERT_EQ(GdipSetImageAttributesOutputChannel(attributes_, ColorAdjustTypeBitmap, 1,
                                                  ColorChannelFlagsM),
              Ok);
    EXPECT_EQ(adjusted(attributes_, ColorAdjustTypeBitmap, argb(255, 255, 0, 0)),
              argb(255, 0, 0, 0));
    ASSERT_EQ(GdipSetImageAttributesOutputChannel(attributes_, ColorAdjustTypeBitmap, 1,
                                                  ColorChannelFlagsK),
              Ok);
    EXPECT_EQ(adjusted(attributes_, ColorAdjustTypeBitmap, argb(255, 0, 0, 0)), argb(255, 0, 0, 0));
    EXPECT_EQ(adjusted(attributes_, ColorAdjustTypeBitmap, argb(255, 255, 0, 0)),
              argb(255, 255, 255, 255));
}

constexpr ARGB kProbe = argb(255, 200, 100, 40);
// kProbe through gamma 2 and through threshold 0.5.
constexpr ARGB kProbeGamma = argb(255, 157, 39, 6);
constexpr ARGB kProbeThreshold = argb(255, 255, 0, 0);

// What each type makes of kProbe, in the order of kTypes.
std::array<ARGB, 5> probeAllTypes(GpImageAttributes attributes) {
    std::array<ARGB, 5> result{};
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        result[i] = adjusted(attributes, kTypes[i], kProbe);
    }
    return result;
}

TEST_F(ImageAttributesTest, TypesWithoutSettingsOfTheirOwnUseTheDefaults) {
    ASSERT_EQ(adjusted(attributes_, ColorAdjustTypeDefault, kProbe), kProbe);
    ASSERT_EQ(GdipSetImageAttributesGamma(attributes_, ColorAdjustTypeDefault, 1, 2.0f), Ok);
    EXPECT_EQ(
        probeAllTypes(attributes_),
        (std::array<ARGB, 5>{kProbeGamma, kProbeGamma, kProbeGamma, kProbeGamma, kProbeGamma}));

    // A setting of the pen's own: the default gamma no longer reaches pens.
    ASSERT_EQ(GdipSetImageAttributesThreshold(attributes_, ColorAdjustTypePen, 1, 0.5f), Ok);
    EXPECT_EQ(
        probeAllTypes(attributes_),
        (std::array<ARGB, 5>{kProbeGamma, kProbeGamma, kProbeGamma, kProbeThreshold, kProbeGamma}));

    // Clearing the pen's one setting leaves it with settings of its own.
    ASSERT_EQ(GdipSetImageAttributesThreshold(attributes_, ColorAdjustTypePen, 0, 0), Ok);
    EXPECT_EQ(adjusted(attributes_, ColorAdjustTypePen, kProbe), kProbe);

    // Reset gives the pen back to the defaults.
    ASSERT_EQ(GdipResetImageAttributes(attributes_, ColorAdjustTypePen), Ok);
    EXPECT_EQ(adjusted(attributes_, ColorAdjustTypePen, kProbe), kProbeGamma);

    // Identity changes nothing, yet is a setting of its own. A colour
    // profile, which no colour management here could apply, is refused and
    // leaves the type to the default's settings; turning it off is Ok.
    ASSERT_EQ(GdipSetImageAttributesToIdentity(attributes_, ColorAdjustTypeBrush), Ok);
    const WCHAR profile[] = {'a', '.', 'i', 'c', 'c', 0};
    EXPECT_EQ(GdipSetImageAttributesOutputChannelColorProfile(attributes_, ColorAdjustTypeText, 1,
                                                              profile),
              NotImplemented);
    EXPECT_EQ(GdipSetImageAttributesOutputChannelColorProfile(attributes_, ColorAdjustTypeText, 0,
                                                              nullptr),
              Ok);
    EXPECT_EQ(probeAllTypes(attributes_),
              (std::array<ARGB, 5>{kProbeGamma, kProbeGamma, kProbe, kProbeGamma, kProbeGamma}));

    ASSERT_EQ(GdipResetImageAttributes(attributes_, ColorAdjustTypeDefault), Ok);
    EXPECT_EQ(probeAllTypes(attributes_),
              (std::array<ARGB, 5>{kProbe, kProbe, kProbe, kProbe, kProbe}));
}

TEST_F(ImageAttributesTest, EnableFalseClearsOnlyThatAdjustment) {
    ASSERT_EQ(GdipSetImageAttributesGamma(attributes_, ColorAdjustTypeBitmap, 1, 2.0f), Ok);
    ASSERT_EQ(GdipSetImageAttributesOutputChannel(attributes_, ColorAdjustTypeBitmap, 1,
                                                  ColorChannelFlagsK),
              Ok);
    ASSERT_EQ(GdipSetImageAttributesOutputChannel(attributes_, ColorAdjustTypeBitmap, 0, -5), Ok);
    EXPECT_EQ(adjusted(attributes_, ColorAdjustTypeBitmap, kProbe), kProbeGamma);
    // With the flag off the other arguments are not looked at.
    EXPECT_EQ(GdipSetImageAttributesColorMatrix(attributes_, ColorAdjustTypeBitmap, 0, nullptr,
                                                nullptr, 99),
              Ok);
    EXPECT_EQ(GdipSetImageAttributesRemapTable(attributes_, ColorAdjustTypeBitmap, 0, 0, nullptr),
              Ok);
    EXPECT_EQ(GdipSetImageAttributesGamma(attributes_, ColorAdjustTypeBitmap, 0, -1), Ok);
    EXPECT_EQ(adjusted(attributes_, ColorAdjustTypeBitmap, kProbe), kProbe);
}

TEST_F(ImageAttributesTest, NoOpTurnsAdjustmentsOffUntilCleared) {
    ASSERT_EQ(GdipSetImageAttributesGamma(attributes_, ColorAdjustTypeDefault, 1, 2.0f), Ok);
    ASSERT_EQ(GdipSetImageAttributesThreshold(attributes_, ColorAdjustTypePen, 1, 0.5f), Ok);

    ASSERT_EQ(GdipSetImageAttributesNoOp(attributes_, ColorAdjustTypeBitmap, 1), Ok);
    EXPECT_EQ(probeAllTypes(attributes_), (std::array<ARGB, 5>{kProbeGamma, kProbe, kProbeGamma,
                                                               kProbeThreshold, kProbeGamma}));
    ASSERT_EQ(GdipSetImageAttributesNoOp(attributes_, ColorAdjustTypeBitmap, 0), Ok);
    EXPECT_EQ(adjusted(attributes_, ColorAdjustTypeBitmap, kProbe), kProbeGamma);

    // A no-op on the default reaches every type that uses the defaults, but
    // not the pen with its own threshold.
    ASSERT_EQ(GdipSetImageAttributesNoOp(attributes_, ColorAdjustTypeDefault, 1), Ok);
    EXPECT_EQ(probeAllTypes(attributes_),
              (std::array<ARGB, 5>{kProbe, kProbe, kProbe, kProbeThreshold, kProbe}));
    ASSERT_EQ(GdipSetImageAttributesNoOp(attributes_, ColorAdjustTypeDefault, 0), Ok);
    EXPECT_EQ(adjusted(attributes_, ColorAdjustTypeText, kProbe), kProbeGamma);
}

TEST_F(ImageAttributesTest, ClonesCarryTheAdjustmentsAndGoTheirOwnWay) {
    ASSERT_EQ(GdipSetImageAttributesGamma(attributes_, ColorAdjustTypeBrush, 1, 2.0f), Ok);
    GpImageAttributes clone = 0;
    ASSERT_EQ(GdipCloneImageAttributes(attributes_, &clone), Ok);
    ASSERT_EQ(GdipResetImageAttributes(attributes_, ColorAdjustTypeBrush), Ok);
    EXPECT_EQ(adjusted(clone, ColorAdjustTypeBrush, kProbe), kProbeGamma);
    EXPECT_EQ(adjusted(attributes_, ColorAdjustTypeBrush, kProbe), kProbe);
}

TEST_F(ImageAttributesTest, AdjustedPaletteKeepsItsHeaderAndAdjustsEveryEntry) {
    const ColorMap map[] = {{argb(255, 0, 255, 0), argb(255, 0, 0, 255)}};
    ASSERT_EQ(GdipSetImageAttributesRemapTable(attributes_, ColorAdjustTypeBitmap, 1, 1, map), Ok);
    PaletteBlock palette;
    palette.flags = PaletteFlagsHasAlpha;
    palette.count = 256;
    for (std::size_t i = 0; i < palette.entries.size(); ++i) {
        palette.entries[i] = argb(255, 0, 255, 0);
    }
    ASSERT_EQ(
        GdipGetImageAttributesAdjustedPalette(attributes_, palette.record(), ColorAdjustTypeBitmap),
        Ok);
    EXPECT_EQ(palette.flags, static_cast<UINT>(PaletteFlagsHasAlpha));
    EXPECT_EQ(palette.count, 256u);
    EXPECT_EQ(palette.entries[0], argb(255, 0, 0, 255));
    EXPECT_EQ(palette.entries[255], argb(255, 0, 0, 255));
    EXPECT_EQ(palette.entries[256], argb(255, 0, 255, 0)) << "past Count: not touched";

    palette.count = 0;
    EXPECT_EQ(
        GdipGetImageAttributesAdjustedPalette(attributes_, palette.record(), ColorAdjustTypeBitmap),
        Ok);
}

TEST_F(ImageAttributesTest, BadInputIsRefusedAndChangesNothing) {
    ASSERT_EQ(GdipSetImageAttributesGamma(attributes_, ColorAdjustTypeDefault, 1, 2.0f), Ok);
    const ColorMatrix good = identity();
    ColorMatrix notFinite = identity();
    notFinite.m[4][1] = std::numeric_limits<REAL>::quiet_NaN();
    const ColorMap map[] = {{0, 1}};
    std::vector<WCHAR> longName(32768, 'x'); // one past the longest name kept
    longName.push_back(0);
    const WCHAR empty[] = {0};
    const REAL inf = std::numeric_limits<REAL>::infinity();
    const REAL nan = std::numeric_limits<REAL>::quiet_NaN();
    PaletteBlock bigPalette;
    bigPalette.count = 257;
    PaletteBlock smallPalette;
    smallPalette.count = 1;

    const std::vector<std::pair<const char*, std::function<GpStatus()>>> calls = {
        {"matrix for type Count",
         [&] {
             return GdipSetImageAttributesColorMatrix(attributes_, ColorAdjustTypeCount, 1, &good,
                                                      nullptr, ColorMatrixFlagsDefault);
         }},
        {"matrix for type Any",
         [&] {
             return GdipSetImageAttributesColorMatrix(attributes_, ColorAdjustTypeAny, 1, &good,
                                                      nullptr, ColorMatrixFlagsDefault);
         }},
        {"null matrix",
         [&] {
             return GdipSetImageAttributesColorMatrix(attributes_, ColorAdjustTypeBitmap, 1,
                                                      nullptr, &good, ColorMatrixFlagsDefault);
         }},
        {"alt grey without a grey matrix",
         [&] {
             return GdipSetImageAttributesColorMatrix(attributes_, ColorAdjustTypeBitmap, 1, &good,
                                                      nullptr, ColorMatrixFlagsAltGray);
         }},
        {"matrix flags 3",
         [&] {
             return GdipSetImageAttributesColorMatrix(attributes_, ColorAdjustTypeBitmap, 1, &good,
                                                      &good, 3);
         }},
        {"NaN in the matrix",
         [&] {
             return GdipSetImageAttributesColorMatrix(attributes_, ColorAdjustTypeBitmap, 1,
                                                      &notFinite, nullptr, ColorMatrixFlagsDefault);
         }},
        {"NaN in the grey matrix",
         [&] {
             return GdipSetImageAttributesColorMatrix(attributes_, ColorAdjustTypeBitmap, 1, &good,
                                                      &notFinite, ColorMatrixFlagsAltGray);
         }},
        {"NaN threshold",
         [&] {
             return GdipSetImageAttributesThreshold(attributes_, ColorAdjustTypeBitmap, 1, nan);
         }},
        {"zero gamma",
         [&] { return GdipSetImageAttributesGamma(attributes_, ColorAdjustTypeBitmap, 1, 0); }},
        {"negative gamma",
         [&] { return GdipSetImageAttributesGamma(attributes_, ColorAdjustTypeBitmap, 1, -2); }},
        {"infinite gamma",
         [&] { return GdipSetImageAttributesGamma(attributes_, ColorAdjustTypeBitmap, 1, inf); }},
        {"no-op for type -1", [&] { return GdipSetImageAttributesNoOp(attributes_, -1, 1); }},
        {"colour key red low above high",
         [&] {
             return GdipSetImageAttributesColorKeys(attributes_, ColorAdjustTypeBitmap, 1,
                                                    argb(0, 1, 0, 0), argb(255, 0, 255, 255));
         }},
        {"colour key blue low above high",
         [&] {
             return GdipSetImageAttributesColorKeys(attributes_, ColorAdjustTypeBitmap, 1,
                                                    argb(0, 0, 0, 9), argb(0, 9, 9, 8));
         }},
        {"output channel Last",
         [&] {
             return GdipSetImageAttributesOutputChannel(attributes_, ColorAdjustTypeBitmap, 1,
                                                        ColorChannelFlagsLast);
         }},
        {"output channel -1",
         [&] {
             return GdipSetImageAttributesOutputChannel(attributes_, ColorAdjustTypeBitmap, 1, -1);
         }},
        {"null profile name",
         [&] {
             return GdipSetImageAttributesOutputChannelColorProfile(
                 attributes_, ColorAdjustTypeBitmap, 1, nullptr);
         }},
        {"empty profile name",
         [&] {
             return GdipSetImageAttributesOutputChannelColorProfile(
                 attributes_, ColorAdjustTypeBitmap, 1, empty);
         }},
        {"profile name over the limit",
         [&] {
             return GdipSetImageAttributesOutputChannelColorProfile(
                 attributes_, ColorAdjustTypeBitmap, 1, longName.data());
         }},
        {"empty remap table",
         [&] {
             return GdipSetImageAttributesRemapTable(attributes_, ColorAdjustTypeBitmap, 1, 0, map);
         }},
        {"remap table over the limit",
         [&] {
             return GdipSetImageAttributesRemapTable(attributes_, ColorAdjustTypeBitmap, 1, 65537,
                                                     map);
         }},
        {"null remap table",
         [&] {
             return GdipSetImageAttributesRemapTable(attributes_, ColorAdjustTypeBitmap, 1, 1,
                                                     nullptr);
         }},
        {"identity for type 5", [&] { return GdipSetImageAttributesToIdentity(attributes_, 5); }},
        {"reset for type Any",
         [&] { return GdipResetImageAttributes(attributes_, ColorAdjustTypeAny); }},
        {"palette of 257 entries",
         [&] {
             return GdipGetImageAttributesAdjustedPalette(attributes_, bigPalette.record(),
                                                          ColorAdjustTypeBitmap);
         }},
        {"palette for type Any",
         [&] {
             return GdipGetImageAttributesAdjustedPalette(attributes_, smallPalette.record(),
                                                          ColorAdjustTypeAny);
         }},
    };
    for (const auto& [what, call] : calls) {
        EXPECT_EQ(call(), InvalidParameter) << what;
        EXPECT_EQ(
            probeAllTypes(attributes_),
            (std::array<ARGB, 5>{kProbeGamma, kProbeGamma, kProbeGamma, kProbeGamma, kProbeGamma}))
            << "changed by " << what;
    }
}

// Texture brushes made with attributes take the brush adjustments once.
class TextureWithAttributesTest : public ImageAttributesTest {
protected:
    static constexpr ARGB kRed = argb(255, 255, 0, 0);
    static constexpr ARGB kBlue = argb(255, 0, 0, 255);
    static constexpr ARGB kGrey = argb(255, 128, 128, 128);

    void SetUp() override {
        ImageAttributesTest::SetUp();
        ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, 8, PixelFormat32bppARGB,
                                            reinterpret_cast<BYTE*>(picture_.data()), &bitmap_),
                  Ok);
        ASSERT_EQ(GdipSetImageAttributesWrapMode(attributes_, WrapModeTile, 0, 0), Ok);
    }

    // A 4 x 4 canvas filled with a tiled texture made with the attributes.
    Canvas fillWithTexture() {
        Canvas canvas(4, 4);
        GpTexture brush = 0;
        EXPECT_EQ(GdipCreateTextureIAI(bitmap_, attributes_, 0, 0, 2, 2, &brush), Ok);
        EXPECT_EQ(GdipFillRectangleI(canvas.graphics, brush, 0, 0, 4, 4), Ok);
        return canvas;
    }

    std::array<std::uint32_t, 4> picture_ = {kRed, kGrey, kGrey, kRed};
    GpBitmap bitmap_ = 0;
};

TEST_F(TextureWithAttributesTest, BrushAdjustmentsRecolourThePicture) {
    const ColorMap map[] = {{kRed, kBlue}};
    ASSERT_EQ(GdipSetImageAttributesRemapTable(attributes_, ColorAdjustTypeBrush, 1, 1, map), Ok);
    const Canvas canvas = fillWithTexture();
    for (INT y = 0; y < 4; ++y) {
        for (INT x = 0; x < 4; ++x) {
            EXPECT_EQ(canvas.at(x, y), (x + y) % 2 == 0 ? kBlue : kGrey) << x << "," << y;
        }
    }
    EXPECT_EQ(picture_[0], kRed) << "the bitmap itself keeps its colours";
}

TEST_F(TextureWithAttributesTest, OnlyTheBrushTypeCounts) {
    ASSERT_EQ(GdipSetImageAttributesThreshold(attributes_, ColorAdjustTypeDefault, 1, 0.9f), Ok);
    ASSERT_EQ(GdipSetImageAttributesOutputChannel(attributes_, ColorAdjustTypeBitmap, 1,
                                                  ColorChannelFlagsK),
              Ok);
    // The brush uses the default threshold: grey 128 falls to black.
    const Canvas canvas = fillWithTexture();
    EXPECT_EQ(canvas.at(0, 0), kRed);
    EXPECT_EQ(canvas.at(1, 0), argb(255, 0, 0, 0));
}

TEST_F(TextureWithAttributesTest, AdjustmentsAreTakenWhenTheBrushIsMade) {
    ASSERT_EQ(GdipSetImageAttributesGamma(attributes_, ColorAdjustTypeBrush, 1, 2.0f), Ok);
    Canvas canvas(4, 4);
    GpTexture brush = 0;
    ASSERT_EQ(GdipCreateTextureIA(bitmap_, attributes_, 0, 0, 2, 2, &brush), Ok);
    ASSERT_EQ(GdipDisposeImageAttributes(attributes_), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.graphics, brush, 0, 0, 4, 4), Ok);
    EXPECT_EQ(canvas.at(1, 0), argb(255, gammaOf(128, 2.0), gammaOf(128, 2.0), gammaOf(128, 2.0)));
    EXPECT_EQ(canvas.at(0, 0), kRed);
}

} // namespace
} // namespace vellumark::gdiplus::testing
