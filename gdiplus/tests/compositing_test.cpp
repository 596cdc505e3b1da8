// How drawn colours are stored: one rounding rule for the 16-bit RGB formats
// whichever call writes them, and gamma-corrected compositing blending in
// linear light (the sRGB curve of IEC 61966-2-1, computed here) while the
// other qualities blend the stored values.
#include "gdiplus/gdiplus.h"
#include "graphics_canvas.h"
#include "support/argb_difference.h"
#include "support/started_library.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace vellumark::gdiplus::testing {
namespace {

class Compositing : public StartedLibrary {};

// ---- 16-bit surfaces.

std::uint32_t nearestLevel(int value, int levels) {
    // Maps a 0..255 channel to the nearest of `levels` steps, with ties rounded away from zero by
    // std::lround; for example, 128 with 32 levels gives 128 * 31 / 255 = 15.56, which rounds to
    // 16.
    return static_cast<std::uint32_t>(std::lround(value * (levels - 1) / 255.0));
}

// Alpha is dropped, since both 16-bit formats store only colour.
std::uint16_t packed(PixelFormat format, ARGB colour) {
    const int r = channel(colour, 16), g = channel(colour, 8), b = channel(colour, 0);
    if (format == PixelFormat16bppRGB565) {
        // In 565 the red field starts at bit 11 and green has six bits, so opaque white packs to
        // 31 << 11 | 63 << 5 | 31 = 0xFFFF. In 555 red starts at bit 10 and the top bit stays
        // zero.
        return static_cast<std::uint16_t>(nearestLevel(r, 32) << 11 | nearestLevel(g, 64) << 5 |
                                          nearestLevel(b, 32));
    }
    return static_cast<std::uint16_t>(nearestLevel(r, 32) << 10 | nearestLevel(g, 32) << 5 |
                                      nearestLevel(b, 32));
}

// Locks only pixel (0, 0) in the bitmap's own format, so the raw 16-bit word is read rather than a
// value converted back to ARGB. EXPECT is used because gtest's ASSERT macros need a void function.
std::uint16_t storedAtOrigin(GpBitmap bitmap, PixelFormat format) {
    const GpRect first{0, 0, 1, 1};
    BitmapData data{};
    EXPECT_EQ(GdipBitmapLockBits(bitmap, &first, ImageLockModeRead, format, &data), Ok);
    std::uint16_t value = 0;
    std::memcpy(&value, data.Scan0, sizeof value);
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    return value;
}

// Every grey level plus 64 random colours are used, and the fixed seed keeps the random set the
// same on every run.
TEST_F(Compositing, SixteenBitSurfacesRoundEveryColourTheSameWay) {
    std::vector<ARGB> colours;
    for (std::uint32_t v = 0; v < 256; ++v) {
        colours.push_back(0xFF000000u | v << 16 | v << 8 | v);
    }
    std::mt19937 random(25);
    for (int i = 0; i < 64; ++i) {
        // Alpha is forced opaque so that each write fully replaces the pixel, and only the
        // rounding of RGB is tested.
        colours.push_back(0xFF000000u | (static_cast<ARGB>(random()) & 0xFFFFFFu));
    }
    using Writer = std::function<void(GpBitmap, GpGraphics, ARGB)>;
    const struct {
        const char* name;
        Writer write;
    } writers[] = {
        {"SetPixel",
         [](GpBitmap b, GpGraphics, ARGB c) { EXPECT_EQ(GdipBitmapSetPixel(b, 0, 0, c), Ok); }},
        {"fill",
         [](GpBitmap, GpGraphics g, ARGB c) {
             GpSolidFill brush = 0;
             EXPECT_EQ(GdipCreateSolidFill(c, &brush), Ok);
             // The fill covers the whole 2x2 bitmap, including the origin that is read back.
             EXPECT_EQ(GdipFillRectangleI(g, brush, 0, 0, 2, 2), Ok);
             GdipDeleteBrush(brush);
         }},
        {"clear", [](GpBitmap, GpGraphics g, ARGB c) { EXPECT_EQ(GdipGraphicsClear(g, c), Ok); }},
        {"image",
         [](GpBitmap, GpGraphics g, ARGB c) {
             ARGB pixel = c;
             GpBitmap picture = 0;
             // A stride of 4 is one 32bpp pixel. The bitmap wraps the local `pixel`, which stays
             // alive until the picture is disposed.
             EXPECT_EQ(GdipCreateBitmapFromScan0(1, 1, 4, PixelFormat32bppARGB,
                                                 reinterpret_cast<BYTE*>(&pixel), &picture),
                       Ok);
             EXPECT_EQ(GdipDrawImageI(g, picture, 0, 0), Ok);
             GdipDisposeImage(picture);
         }},
    };
    for (const PixelFormat format : {PixelFormat16bppRGB565, PixelFormat16bppRGB555}) {
        GpBitmap bitmap = 0;
        // A zero stride with a null buffer lets the library allocate the pixels itself.
        ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, 0, format, nullptr, &bitmap), Ok);
        GpGraphics graphics = 0;
        ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
        for (const auto& writer : writers) {
            int wrong = 0;
            for (const ARGB colour : colours) {
                writer.write(bitmap, graphics, colour);
                const std::uint16_t stored = storedAtOrigin(bitmap, format);
                // Only the first three mismatches per writer are printed, but `wrong` keeps
                // counting so the final expectation sees the full total.
                if (stored != packed(format, colour) && ++wrong <= 3) {
                    ADD_FAILURE() << writer.name << " in format " << std::hex << format
                                  << " stores " << stored << " for " << colour << ", not "
                                  << packed(format, colour);
                }
            }
            EXPECT_EQ(wrong, 0) << writer.name;
        }
        GdipDeleteGraphics(graphics);
        GdipDisposeImage(bitmap);
    }
}

// ---- Gamma-corrected compositing.

double linear(int level) {
    const double v = level / 255.0;
    // Decodes an sRGB level to linear light; for example, level 128 gives v = 0.502, which becomes
    // about 0.216.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int encoded(double light) {
    const double v =
        light <= 0.0031308 ? light * 12.92 : 1.055 * std::pow(light, 1.0 / 2.4) - 0.055;
    // The clamp keeps the rounded level within 0..255.
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// `over` (straight alpha) over `under` (straight alpha), the colours mixed
// in linear light.
ARGB linearOver(ARGB over, ARGB under) {
    // `da` is the under alpha scaled by what the over colour leaves uncovered, so `total` is the
    // Porter-Duff over alpha.
    const double sa = channel(over, 24) / 255.0;
    const double da = channel(under, 24) / 255.0 * (1 - sa);
    const double total = sa + da;
    // When both inputs are fully transparent there is no colour to weight, and returning 0 also
    // avoids dividing by zero.
    if (total == 0) {
        return 0;
    }
    ARGB out = static_cast<ARGB>(std::lround(total * 255)) << 24;
    for (int shift : {0, 8, 16}) {
        // Each colour is weighted by its share of the alpha and then divided by `total`, so the
        // result stays straight alpha. For 0x80FFFFFF over opaque black, sa = 0.502 and total = 1,
        // so light = 0.502, which encodes to 187.85 and rounds to 0xBC.
        const double light =
            (linear(channel(over, shift)) * sa + linear(channel(under, shift)) * da) / total;
        out |= static_cast<ARGB>(encoded(light)) << shift;
    }
    return out;
}

GpSolidFill fillOf(ARGB colour) {
    GpSolidFill brush = 0;
    // EXPECT rather than ASSERT lets the helper return a value; a failed creation is reported and
    // a zero brush is returned.
    EXPECT_EQ(GdipCreateSolidFill(colour, &brush), Ok);
    return brush;
}

TEST_F(Compositing, HalfWhiteOverBlackIsLighterOnlyWhenGammaCorrected) {
    const struct {
        GpCompositingQuality quality;
        ARGB expected;
    } cases[] = {
        {CompositingQualityDefault, 0xFF808080},
        {CompositingQualityHighSpeed, 0xFF808080},
        {CompositingQualityHighQuality, 0xFF808080},
        {CompositingQualityAssumeLinear, 0xFF808080},
        {CompositingQualityGammaCorrected, linearOver(0x80FFFFFF, 0xFF000000)},
    };
    // This pins the formula itself: half-white over black is 0xBC in linear light, while the other
    // qualities average the stored values to 0x80.
    EXPECT_EQ(linearOver(0x80FFFFFF, 0xFF000000), 0xFFBCBCBCu);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        Canvas canvas(4, 4, PixelFormat32bppARGB, 0xFF000000);
        ASSERT_EQ(GdipSetCompositingQuality(canvas.graphics, c.quality), Ok);
        ASSERT_EQ(GdipFillRectangleI(canvas.graphics, fillOf(0x80FFFFFF), 0, 0, 4, 4), Ok);
        // A difference of one level is allowed for rounding inside the library.
        EXPECT_LE(difference(canvas.at(2, 2), c.expected), 1) << std::hex << canvas.at(2, 2);
    }
}

// Fills, images and anti-aliased edges on straight and premultiplied
// surfaces, over opaque and translucent pixels, against the formula.
TEST_F(Compositing, GammaCorrectedBlendingMatchesLinearLightEverywhere) {
    std::mt19937 random(5);
    const auto next = [&] { return static_cast<ARGB>(random()); };
    const auto anyColour = [&](ARGB alphaLow) {
        // Alpha falls in [alphaLow, 255]. With an alphaLow of 1 the over colour is never fully
        // transparent, and with 128 a translucent under colour keeps at least half its weight.
        const ARGB a = alphaLow + next() % (256 - alphaLow);
        return a << 24 | (next() & 0xFFFFFFu);
    };
    for (const PixelFormat format : {PixelFormat32bppARGB, PixelFormat32bppPARGB}) {
        for (int trial = 0; trial < 40; ++trial) {
            // Even trials use an opaque under colour and odd trials a translucent one.
            const ARGB under =
                trial % 2 == 0 ? (0xFF000000u | (next() & 0xFFFFFFu)) : anyColour(128);
            const ARGB over = anyColour(1);
            SCOPED_TRACE(::testing::Message()
                         << std::hex << "format " << format << ", " << over << " over " << under);
            // The canvas holds `under` as the format stores it.
            Canvas canvas(4, 2, format, 0);
            ASSERT_EQ(GdipGraphicsClear(canvas.graphics, under), Ok);
            ARGB stored = 0;
            // The expected value is computed from what the surface actually holds after Clear,
            // since premultiplied storage can shift the straight colour.
            ASSERT_EQ(GdipBitmapGetPixel(canvas.bitmap, 0, 0, &stored), Ok);
            ASSERT_EQ(GdipSetCompositingQuality(canvas.graphics, CompositingQualityGammaCorrected),
                      Ok);
            // The fill covers columns 0 and 1, and the image lands alone at (3, 1). Row 1 is
            // therefore checked at x = 0 for the fill and at x = 3 for the image.
            ASSERT_EQ(GdipFillRectangleI(canvas.graphics, fillOf(over), 0, 0, 2, 2), Ok);
            ARGB picture = over;
            GpBitmap image = 0;
            ASSERT_EQ(GdipCreateBitmapFromScan0(1, 1, 4, PixelFormat32bppARGB,
                                                reinterpret_cast<BYTE*>(&picture), &image),
                      Ok);
            ASSERT_EQ(GdipDrawImageI(canvas.graphics, image, 3, 1), Ok);
            GdipDisposeImage(image);
            // Premultiplied storage of translucent colours costs a level of
            // the straight colour.
            const int tolerance = format == PixelFormat32bppPARGB ? 2 : 1;
            for (const INT x : {0, 3}) {
                ARGB got = 0;
                ASSERT_EQ(GdipBitmapGetPixel(canvas.bitmap, x, 1, &got), Ok);
                EXPECT_LE(difference(got, linearOver(over, stored)), tolerance)
                    << "pixel " << x << ": " << std::hex << got << " for "
                    << linearOver(over, stored);
            }
        }
    }

    // Anti-aliased edges blend their coverage in linear light too: the
    // coverage of each pixel is read from the same fill on a transparent
    // surface.
    const auto edgeFill = [](GpGraphics graphics) {
        ASSERT_EQ(GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias), Ok);
        // The fractional bounds put the ellipse edges inside pixels, so many pixels get partial
        // coverage.
        ASSERT_EQ(GdipFillEllipse(graphics, fillOf(0xFFFFFFFF), 0.3F, 0.6F, 7.1F, 6.2F), Ok);
    };
    Canvas coverage(8, 8, PixelFormat32bppARGB, 0);
    // On a transparent surface the opaque white fill leaves white with alpha equal to coverage.
    // Drawing that colour over black with linearOver gives the expected gamma-corrected edge.
    edgeFill(coverage.graphics);
    Canvas blended(8, 8, PixelFormat32bppARGB, 0xFF000000);
    ASSERT_EQ(GdipSetCompositingQuality(blended.graphics, CompositingQualityGammaCorrected), Ok);
    edgeFill(blended.graphics);
    int partial = 0;
    for (INT y = 0; y < 8; ++y) {
        for (INT x = 0; x < 8; ++x) {
            const ARGB covered = coverage.at(x, y);
            partial += channel(covered, 24) > 0 && channel(covered, 24) < 255 ? 1 : 0;
            EXPECT_LE(difference(blended.at(x, y), linearOver(covered, 0xFF000000)), 1)
                << x << ", " << y << std::hex << ": " << blended.at(x, y) << " for "
                << linearOver(covered, 0xFF000000);
        }
    }
    // At least 12 partially covered pixels are required, so that the comparison really exercises
    // anti-aliased edges and not only full or empty pixels.
    EXPECT_GE(partial, 12);
}

TEST_F(Compositing, SourceCopyIgnoresTheQuality) {
    Canvas canvas(2, 2, PixelFormat32bppARGB, 0xFF000000);
    ASSERT_EQ(GdipSetCompositingQuality(canvas.graphics, CompositingQualityGammaCorrected), Ok);
    ASSERT_EQ(GdipSetCompositingMode(canvas.graphics, CompositingModeSourceCopy), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.graphics, fillOf(0x80FFFFFF), 0, 0, 2, 2), Ok);
    // The brush colour, alpha included, is written unblended over the black.
    EXPECT_EQ(canvas.at(1, 1), 0x80FFFFFFu);
}

} // namespace
} // namespace vellumark::gdiplus::testing
