// Drawing images: placement through three points (mirrors, quarter turns,
// parallelograms) checked pixel by pixel, every interpolation mode against
// a reference computed here, source units, physical size, clip and world
// transform, image attributes, source pixel formats, cached bitmaps and bad
// input.
#include "gdiplus/gdiplus.h"
#include "graphics_canvas.h"
#include "image_fixtures.h"
#include "support/argb_difference.h"
#include "support/resampling_kernels.h"
#include "support/started_library.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace vellumark::gdiplus::testing {
namespace {

// Tests the library's image-drawing calls against expectations worked out in the test itself. Each
// test builds a Picture, a 32bpp ARGB bitmap over a pixel vector the test can read, and draws it
// onto a Canvas under chosen interpolation and pixel-offset modes. The result is compared with the
// Picture's own pixels, with the expected() and reference() predictions, or with a second canvas
// drawn another way. reference() mirrors samples beyond the edges with mirror(), matching the
// flip-both wrap that mirroredEdges() requests. kBackground is the canvas fill, so a pixel that
// still equals it was left undrawn.
constexpr ARGB kBackground = 0xFF202020;

// A picture over test memory whose pixels all differ.
struct Picture {
    INT width;
    INT height;
    // Row-major, width * height values; the bitmap is created over this buffer with stride width *
    // 4, so row y starts at index y * width.
    std::vector<std::uint32_t> pixels;
    // Stays 0 if creation fails; the constructor records the failure with EXPECT_EQ and carries
    // on.
    GpBitmap bitmap = 0;

    // Fills every pixel from colour(x, y) before creating the bitmap, so the bitmap sees the
    // finished buffer; the default colour is distinct.
    Picture(INT w, INT h, const std::function<ARGB(INT, INT)>& colour = distinct)
        : width(w), height(h), pixels(static_cast<std::size_t>(w * h)) {
        for (INT y = 0; y < h; ++y) {
            for (INT x = 0; x < w; ++x) {
                pixels[static_cast<std::size_t>(y * w + x)] = colour(x, y);
            }
        }
        EXPECT_EQ(GdipCreateBitmapFromScan0(w, h, w * 4, PixelFormat32bppARGB,
                                            reinterpret_cast<BYTE*>(pixels.data()), &bitmap),
                  Ok);
    }
    // Opaque, with red 40 + 50x, green 30 + 60y and blue fixed at 0x11; for example distinct(1, 2)
    // is 0xFF5A9611 (90 red, 150 green).
    static ARGB distinct(INT x, INT y) {
        return 0xFF000000u | static_cast<ARGB>(40 + 50 * x) << 16 |
               static_cast<ARGB>(30 + 60 * y) << 8 | 0x11;
    }
    // No bounds check: callers must pass 0 <= x < width and 0 <= y < height, which is why
    // reference() folds indices through mirror() first.
    ARGB at(INT x, INT y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Flip-both wrap makes samples beyond each edge repeat the image mirrored, the same rule mirror()
// applies in reference(); the caller receives the handle.
GpImageAttributes mirroredEdges() {
    GpImageAttributes attributes = 0;
    EXPECT_EQ(GdipCreateImageAttributes(&attributes), Ok);
    EXPECT_EQ(GdipSetImageAttributesWrapMode(attributes, WrapModeTileFlipXY, 0, 0), Ok);
    return attributes;
}

// setModes sets both sampling modes on a canvas; the pixel offset defaults to half, and the
// references below place pixel centres at +0.5 to match.
class DrawImage : public StartedLibrary {
protected:
    static void setModes(const Canvas& canvas, GpInterpolationMode interpolation,
                         GpPixelOffsetMode offset = PixelOffsetModeHalf) {
        ASSERT_EQ(GdipSetInterpolationMode(canvas.graphics, interpolation), Ok);
        ASSERT_EQ(GdipSetPixelOffsetMode(canvas.graphics, offset), Ok);
    }
};

// ---- Placement through three points, nearest neighbour.

struct PointsCase {
    const char* name;
    // Destinations of the image's upper-left, upper-right and lower-left corners; expected()
    // treats p[1] - p[0] as the width axis and p[2] - p[0] as the height axis.
    std::array<GpPointF, 3> points;
    GpPixelOffsetMode offset;
};

// What nearest-neighbour sampling puts at canvas pixel (x, y): the source
// pixel under the pixel's centre, or nothing outside the parallelogram.
// Centres within 1/20 pixel of an edge or a source pixel boundary are
// ambiguous and give no expectation.
enum class Expect { Nothing, Colour, Unsure };
// Solves for the pixel centre's coordinates (a, b) in the basis of the two edge vectors by
// Cramer's rule and scales them to source pixels. For "mirror x", (6,1),(2,1),(6,4): det = -4*3 =
// -12; pixel (5,1) has centre offset (-0.5, 0.5), giving a = 0.125 and b = 1/6, so u = 0.5 and v =
// 0.5 and source pixel (0,0), now at the right.
Expect expected(const Picture& picture, const std::array<GpPointF, 3>& p, int x, int y,
                ARGB* colour) {
    const double ax = static_cast<double>(p[1].X - p[0].X);
    const double ay = static_cast<double>(p[1].Y - p[0].Y);
    const double bx = static_cast<double>(p[2].X - p[0].X);
    const double by = static_cast<double>(p[2].Y - p[0].Y);
    const double det = ax * by - ay * bx;
    const double cx = x + 0.5 - static_cast<double>(p[0].X);
    const double cy = y + 0.5 - static_cast<double>(p[0].Y);
    const double a = (cx * by - cy * bx) / det;
    const double b = (ax * cy - ay * cx) / det;
    const double u = a * picture.width, v = b * picture.height;
    // A coordinate within 0.05 of an integer lies on a source pixel boundary or on the
    // parallelogram's edge (0 or the full size); 2.97 counts as near, 2.5 does not.
    const auto near = [](double t) { return std::fabs(t - std::round(t)) < 0.05; };
    if (near(u) || near(v)) {
        return Expect::Unsure;
    }
    // The test runs after the ambiguity check, so centres close to the outline give Unsure and
    // never a false Nothing.
    if (u < 0 || v < 0 || u >= picture.width || v >= picture.height) {
        return Expect::Nothing;
    }
    *colour = picture.at(static_cast<INT>(u), static_cast<INT>(v));
    return Expect::Colour;
}

TEST_F(DrawImage, NearestNeighbourPlacesEveryPixelThroughThreePoints) {
    const std::vector<PointsCase> cases = {
        {"mirror x", {{{6, 1}, {2, 1}, {6, 4}}}, PixelOffsetModeHalf},
        {"mirror y", {{{2, 5}, {6, 5}, {2, 2}}}, PixelOffsetModeHalf},
        {"mirror both, no offset", {{{6, 5}, {2, 5}, {6, 2}}}, PixelOffsetModeNone},
        {"quarter turn", {{{5, 1}, {5, 5}, {2, 1}}}, PixelOffsetModeHalf},
        {"quarter turn, no offset", {{{2, 5}, {2, 1}, {5, 5}}}, PixelOffsetModeNone},
        {"scaled parallelogram", {{{1.3F, 0.7F}, {9.6F, 2.2F}, {2.8F, 7.3F}}}, PixelOffsetModeHalf},
        {"mirrored parallelogram",
         {{{10.6F, 1.2F}, {1.1F, 2.9F}, {9.7F, 8.6F}}},
         PixelOffsetModeHalf},
    };
    // All seven cases fit inside the 12 by 10 canvas, whose largest corner is (10.6, 8.6).
    const Picture picture(4, 3);
    for (const PointsCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(12, 10, PixelFormat32bppARGB, kBackground);
        setModes(canvas, InterpolationModeNearestNeighbor, c.offset);
        ASSERT_EQ(GdipDrawImagePoints(canvas.graphics, picture.bitmap, c.points.data(), 3), Ok);
        int checked = 0;
        for (INT y = 0; y < canvas.height; ++y) {
            for (INT x = 0; x < canvas.width; ++x) {
                ARGB colour = 0;
                switch (expected(picture, c.points, x, y, &colour)) {
                case Expect::Nothing:
                    EXPECT_EQ(canvas.at(x, y), kBackground) << x << ", " << y;
                    break;
                case Expect::Colour:
                    EXPECT_EQ(canvas.at(x, y), colour) << x << ", " << y;
                    ++checked;
                    break;
                case Expect::Unsure:
                    break;
                }
            }
        }
        // Checks that at least 8 of the 12 source pixels were confirmed somewhere, so a case
        // cannot pass with almost every pixel Unsure.
        EXPECT_GE(checked, 8);
    }
}

TEST_F(DrawImage, NegativeWidthAndHeightMirrorTheRectangle) {
    const Picture picture(4, 3);
    Canvas canvas(6, 5, PixelFormat32bppARGB, kBackground);
    // The rectangle runs leftwards from x 5 to 1 and upwards from y 4 to 1, so it covers columns 1
    // to 4 and rows 1 to 3 with the picture turned both ways.
    ASSERT_EQ(GdipDrawImageRectI(canvas.graphics, picture.bitmap, 5, 4, -4, -3), Ok);
    for (INT y = 0; y < 3; ++y) {
        for (INT x = 0; x < 4; ++x) {
            // For example canvas (1,1) must hold picture (3,2), the source's lower-right pixel.
            EXPECT_EQ(canvas.at(1 + x, 1 + y), picture.at(3 - x, 2 - y)) << x << ", " << y;
        }
    }
    // The corners lie just outside the covered columns 1 to 4 and rows 1 to 3.
    EXPECT_EQ(canvas.at(0, 0), kBackground);
    EXPECT_EQ(canvas.at(5, 4), kBackground);
}

// ---- Interpolation modes against references computed here.

int mirror(int i, int size) {
    const int period = 2 * size;
    int r = ((i % period) + period) % period;
    return r < size ? r : period - 1 - r;
}

// The colour at canvas pixel (x, y) of `picture` scaled by `scale` with a
// separable kernel (widened by `widen`), mirrored beyond the edges.
ARGB reference(const Picture& picture, double scale, int x, int y,
               const std::function<double(double)>& kernel, double radius, double widen) {
    std::array<double, 4> sum{};
    double total = 0;
    // With scale 3, canvas pixel 0 maps to 0.5 / 3 - 0.5 = -0.333, a third of a pixel before the
    // first source centre.
    const double u = (x + 0.5) / scale - 0.5;
    const double v = (y + 0.5) / scale - 0.5;
    // Integer bounds are floored and ceiled, so the loops visit every pixel the kernel could
    // touch; pixels outside its support add zero weight.
    const double reach = radius * widen;
    for (int j = static_cast<int>(std::floor(v - reach));
         j <= static_cast<int>(std::ceil(v + reach)); ++j) {
        for (int i = static_cast<int>(std::floor(u - reach));
             i <= static_cast<int>(std::ceil(u + reach)); ++i) {
            const double w = kernel((i - u) / widen) * kernel((j - v) / widen);
            const ARGB c = picture.at(mirror(i, picture.width), mirror(j, picture.height));
            for (int k = 0; k < 4; ++k) {
                sum[static_cast<std::size_t>(k)] += w * channel(c, 8 * k);
            }
            // Dividing by the total weight later makes the result independent of whether the
            // kernel's sampled weights sum to 1.
            total += w;
        }
    }
    ARGB out = 0;
    for (int k = 0; k < 4; ++k) {
        // Each byte is rounded and clamped separately, since a weighted sum can leave 0..255
        // wherever weights are negative.
        const long value = std::lround(sum[static_cast<std::size_t>(k)] / total);
        out |= static_cast<ARGB>(std::clamp(value, 0L, 255L)) << (8 * k);
    }
    return out;
}

struct ModeCase {
    const char* name;
    GpInterpolationMode mode;
    // Square source side; canvasSize is the square destination side, and their ratio is the scale.
    INT sourceSize;
    INT canvasSize;
    std::function<double(double)> kernel;
    // Half-width of the kernel's support in source pixels before widening.
    double radius;
    // Widens the kernel by the source-to-canvas ratio; it is set only for the reductions.
    bool prefilter;
    // Largest difference() allowed between drawn and reference pixels.
    int tolerance;
};

TEST_F(DrawImage, EveryInterpolationModeMatchesItsReference) {
    // Half-open box of width 1, so a sample exactly midway between two pixels takes only one. For
    // canvas pixel 0 at scale 3, u = -0.333: only i = 0 (t = 0.333) gets weight 1.
    const auto nearest = [](double t) { return (t >= -0.5 && t < 0.5) ? 1.0 : 0.0; };
    const std::vector<ModeCase> cases = {
        {"nearest, enlarged", InterpolationModeNearestNeighbor, 3, 9, nearest, 0.5, false, 0},
        {"bilinear, enlarged", InterpolationModeBilinear, 3, 9, triangleKernel, 1, false, 2},
        {"default is bilinear", InterpolationModeDefault, 3, 9, triangleKernel, 1, false, 2},
        {"bicubic, enlarged", InterpolationModeBicubic, 3, 9, cubicKernel, 2, false, 1},
        {"high-quality bilinear, enlarged", InterpolationModeHighQualityBilinear, 3, 9,
         triangleKernel, 1, false, 1},
        {"high-quality bicubic, enlarged", InterpolationModeHighQualityBicubic, 3, 9, cubicKernel,
         2, false, 1},
        {"high-quality bilinear, reduced", InterpolationModeHighQualityBilinear, 12, 4,
         triangleKernel, 1, true, 1},
        {"high-quality bicubic, reduced", InterpolationModeHighQualityBicubic, 12, 4, cubicKernel,
         2, true, 1},
        {"high quality is high-quality bicubic", InterpolationModeHighQuality, 12, 4, cubicKernel,
         2, true, 1},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An opaque pattern whose three colour bytes vary independently, so mistakes along x, y or
        // in a single channel all show.
        const Picture picture(c.sourceSize, c.sourceSize, [](INT x, INT y) {
            return 0xFF000000u | static_cast<ARGB>((x * 97 + y * 31) % 256) << 16 |
                   static_cast<ARGB>((x * 13 + y * 71) % 256) << 8 |
                   static_cast<ARGB>((x * y * 29) % 256);
        });
        Canvas canvas(c.canvasSize, c.canvasSize, PixelFormat32bppARGB, kBackground);
        setModes(canvas, c.mode);
        const REAL size = static_cast<REAL>(c.canvasSize);
        const REAL source = static_cast<REAL>(c.sourceSize);
        // Draws the whole source onto the whole canvas with mirrored edges, so the library and
        // reference() handle samples past the border the same way.
        ASSERT_EQ(GdipDrawImageRectRect(canvas.graphics, picture.bitmap, 0, 0, size, size, 0, 0,
                                        source, source, UnitPixel, mirroredEdges(), nullptr,
                                        nullptr),
                  Ok);
        const auto scale = static_cast<double>(size / source);
        // For 12 to 4, scale is 1/3 and widen is 3, so a triangle kernel spans three source pixels
        // on each side of the sample.
        const double widen = c.prefilter ? 1 / scale : 1.0;
        for (INT y = 0; y < canvas.height; ++y) {
            for (INT x = 0; x < canvas.width; ++x) {
                const ARGB want = reference(picture, scale, x, y, c.kernel, c.radius, widen);
                EXPECT_LE(difference(canvas.at(x, y), want), c.tolerance)
                    << x << ", " << y << std::hex << ": " << canvas.at(x, y) << " for " << want;
            }
        }
    }
}

TEST_F(DrawImage, EdgesFadeToTransparentWithoutAttributes) {
    // A single opaque colour, so only alpha can change; without wrap attributes, samples beyond
    // the edge count as transparent.
    const Picture picture(2, 2, [](INT, INT) { return 0xFF3060C0u; });
    for (GpInterpolationMode mode : {InterpolationModeBilinear, InterpolationModeBicubic,
                                     InterpolationModeHighQualityBicubic}) {
        SCOPED_TRACE(mode);
        Canvas canvas(8, 8);
        setModes(canvas, mode);
        ASSERT_EQ(GdipDrawImageRectI(canvas.graphics, picture.bitmap, 0, 0, 8, 8), Ok);
        // The corner blends with outside samples, so alpha must drop but not all the way; (3,4)
        // lies well inside and stays fully opaque.
        EXPECT_LT(channel(canvas.at(0, 0), 24), 200);
        EXPECT_GT(channel(canvas.at(0, 0), 24), 60);
        EXPECT_EQ(channel(canvas.at(3, 4), 24), 255);
    }
}

TEST_F(DrawImage, WithoutHalfPixelOffsetSamplesSitHalfAPixelFurtherUp) {
    // Enlarged twice, device pixel 0 samples the picture at 0.25 pixels in
    // with half-pixel offset (a quarter of the way to the transparent edge
    // on each axis) and at its very corner without (half of the way).
    const Picture picture(2, 2, [](INT, INT) { return 0xFF3060C0u; });
    struct OffsetCase {
        GpPixelOffsetMode mode;
        int cornerAlpha;
    };
    // At scale 2 with half offset, pixel 0's centre maps to -0.25, so bilinear gives the outside
    // neighbour weight 0.25 on each axis: 255 * 0.75 * 0.75 = 143. Without an offset it samples at
    // -0.5: 255 * 0.5 * 0.5 = 64. Default behaves like None and HighQuality like Half.
    for (const OffsetCase c :
         {OffsetCase{PixelOffsetModeHalf, 143}, OffsetCase{PixelOffsetModeHighQuality, 143},
          OffsetCase{PixelOffsetModeNone, 64}, OffsetCase{PixelOffsetModeDefault, 64}}) {
        SCOPED_TRACE(c.mode);
        Canvas canvas(4, 4);
        setModes(canvas, InterpolationModeBilinear, c.mode);
        ASSERT_EQ(GdipDrawImageRectI(canvas.graphics, picture.bitmap, 0, 0, 4, 4), Ok);
        EXPECT_NEAR(channel(canvas.at(0, 0), 24), c.cornerAlpha, 3);
    }
}

// ---- Where the image goes: units, physical size, transform and clip.

TEST_F(DrawImage, SourceRectanglesInEveryUnitAtTheImagesResolution) {
    struct UnitCase {
        GpUnit unit;
        REAL dpi;
        // For example inch at 8 dpi gives 1/8; point at 8 dpi gives 72/8 = 9; document at 30 dpi
        // gives 300/30 = 10; display at 48 dpi gives 96/48 = 2. Millimetre at 25.4 dpi and world
        // at any dpi give 1.
        REAL perPixel; // source units in one pixel
    };
    const std::vector<UnitCase> cases = {
        {UnitPixel, 96, 1},         {UnitWorld, 8, 1},    {UnitInch, 8, 0.125F},
        {UnitPoint, 8, 9},          {UnitPoint, 72, 1},   {UnitDocument, 30, 10},
        {UnitMillimeter, 25.4F, 1}, {UnitDisplay, 48, 2},
    };
    const Picture picture(8, 6);
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "unit " << c.unit << " at " << c.dpi << " dpi");
        // The resolution is set on the shared picture, so each case sets its own before drawing.
        ASSERT_EQ(GdipBitmapSetResolution(picture.bitmap, c.dpi, c.dpi), Ok);
        Canvas canvas(5, 4, PixelFormat32bppARGB, kBackground);
        setModes(canvas, InterpolationModeNearestNeighbor);
        const REAL k = c.perPixel;
        // In every unit the source rectangle is pixels (2, 1, 4, 3), drawn 1:1 at the canvas
        // origin, so canvas (x, y) must equal picture (2 + x, 1 + y).
        ASSERT_EQ(GdipDrawImageRectRect(canvas.graphics, picture.bitmap, 0, 0, 4, 3, 2 * k, 1 * k,
                                        4 * k, 3 * k, c.unit, 0, nullptr, nullptr),
                  Ok);
        for (INT y = 0; y < 3; ++y) {
            for (INT x = 0; x < 4; ++x) {
                EXPECT_EQ(canvas.at(x, y), picture.at(2 + x, 1 + y)) << x << ", " << y;
            }
        }
        // Just beyond the 4 by 3 destination.
        EXPECT_EQ(canvas.at(4, 3), kBackground);
    }
}

TEST_F(DrawImage, AtAPointTheImageTakesItsPhysicalSize) {
    const Picture picture(4, 4);
    // At 48 dpi against the surface's 96, each source pixel becomes a 2 by 2 block and the 4 by 4
    // image covers 8 by 8 pixels.
    ASSERT_EQ(GdipBitmapSetResolution(picture.bitmap, 48, 48), Ok);
    Canvas canvas(12, 12, PixelFormat32bppARGB, kBackground);
    setModes(canvas, InterpolationModeNearestNeighbor);
    ASSERT_EQ(GdipDrawImageI(canvas.graphics, picture.bitmap, 1, 2), Ok);
    for (INT y = 0; y < 8; ++y) {
        for (INT x = 0; x < 8; ++x) {
            EXPECT_EQ(canvas.at(1 + x, 2 + y), picture.at(x / 2, y / 2)) << x << ", " << y;
        }
    }
    // Column 9 and row 10 are the first just past the 8 by 8 block that starts at (1, 2).
    EXPECT_EQ(canvas.at(9, 2), kBackground);
    EXPECT_EQ(canvas.at(1, 10), kBackground);

    // The page unit does not change the physical size: 8 pixels are 2 mm
    // and a bit at 96 dpi.
    Canvas millimetres(12, 12, PixelFormat32bppARGB, kBackground);
    setModes(millimetres, InterpolationModeNearestNeighbor);
    ASSERT_EQ(GdipSetPageUnit(millimetres.graphics, UnitMillimeter), Ok);
    ASSERT_EQ(GdipDrawImage(millimetres.graphics, picture.bitmap, 0, 0), Ok);
    // Pixel 7 still holds the last source pixel, just as with the pixel unit, so the 2 by 2 blocks
    // are unchanged under millimetres.
    EXPECT_EQ(millimetres.at(7, 7), picture.at(3, 3));
    EXPECT_EQ(millimetres.at(8, 8), kBackground);
}

TEST_F(DrawImage, WorldTransformAndClipApply) {
    const Picture picture(4, 3);
    Canvas canvas(12, 10, PixelFormat32bppARGB, kBackground);
    setModes(canvas, InterpolationModeNearestNeighbor);
    // Both steps are prepended, so device = 2 * world + (2, 3); the 4 by 3 image at the world
    // origin lands on device x 2 to 9 and y 3 to 8.
    ASSERT_EQ(GdipTranslateWorldTransform(canvas.graphics, 2, 3, MatrixOrderPrepend), Ok);
    ASSERT_EQ(GdipScaleWorldTransform(canvas.graphics, 2, 2, MatrixOrderPrepend), Ok);
    ASSERT_EQ(GdipSetClipRectI(canvas.graphics, 0, 0, 3, 10, CombineModeReplace), Ok);
    // World x 3 is device 8: the clip keeps device columns 2 to 7.
    ASSERT_EQ(GdipDrawImageI(canvas.graphics, picture.bitmap, 0, 0), Ok);
    for (INT y = 0; y < 10; ++y) {
        for (INT x = 0; x < 12; ++x) {
            // Inside means the image area cut by the clip, with one source pixel per 2 by 2 block;
            // device (7, 8) holds picture (2, 2).
            const bool inside = x >= 2 && x < 8 && y >= 3 && y < 9;
            EXPECT_EQ(canvas.at(x, y), inside ? picture.at((x - 2) / 2, (y - 3) / 2) : kBackground)
                << x << ", " << y;
        }
    }
}

TEST_F(DrawImage, CompositingModeDecidesWhetherAlphaBlends) {
    // Half-transparent red over opaque blue.
    const Picture picture(2, 1, [](INT, INT) { return 0x80FF0000u; });
    for (GpCompositingMode mode : {CompositingModeSourceOver, CompositingModeSourceCopy}) {
        Canvas canvas(2, 1, PixelFormat32bppARGB, 0xFF0000FF);
        ASSERT_EQ(GdipSetCompositingMode(canvas.graphics, mode), Ok);
        ASSERT_EQ(GdipDrawImageI(canvas.graphics, picture.bitmap, 0, 0), Ok);
        if (mode == CompositingModeSourceCopy) {
            // Copy replaces the destination, alpha included, so the non-premultiplied canvas
            // stores the source value unchanged.
            EXPECT_EQ(canvas.at(1, 0), 0x80FF0000u);
        } else {
            // Source-over gives red 255 * 128/255 = 0x80, blue 255 * 127/255 = 0x7F and opaque
            // alpha; the tolerance of 1 absorbs rounding.
            EXPECT_LE(difference(canvas.at(1, 0), 0xFF80007F), 1) << std::hex << canvas.at(1, 0);
        }
    }
}

TEST_F(DrawImage, AttributesRecolourTheImage) {
    const Picture picture(3, 2, [](INT x, INT) { return x == 0 ? 0xFFFF0000u : 0xFF00FF00u; });
    GpImageAttributes attributes = 0;
    ASSERT_EQ(GdipCreateImageAttributes(&attributes), Ok);
    // Zero-initialised, so only the five entries set below act. Rows are input red, green, blue,
    // alpha and the constant term, and columns are outputs.
    ColorMatrix swap{};
    swap.m[0][2] = 1; // red becomes blue
    swap.m[2][0] = 1; // blue becomes red
    swap.m[1][1] = 1;
    swap.m[3][3] = 1;
    swap.m[4][4] = 1;
    ASSERT_EQ(GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, 1, &swap,
                                                nullptr, ColorMatrixFlagsDefault),
              Ok);
    Canvas canvas(3, 2, PixelFormat32bppARGB, kBackground);
    ASSERT_EQ(GdipDrawImageRectRectI(canvas.graphics, picture.bitmap, 0, 0, 3, 2, 0, 0, 3, 2,
                                     UnitPixel, attributes, nullptr, nullptr),
              Ok);
    // Column 0 was red and turns blue; the green columns pass through.
    EXPECT_EQ(canvas.at(0, 1), 0xFF0000FFu);
    EXPECT_EQ(canvas.at(2, 0), 0xFF00FF00u);
    EXPECT_EQ(picture.at(0, 0), 0xFFFF0000u) << "the image itself keeps its colours";
}

// ---- Source pixel formats: drawn 1:1 they give what the library reads.

TEST_F(DrawImage, EverySourcePixelFormatDrawsAsTheLibraryReadsIt) {
    const std::vector<PixelFormat> formats = {
        PixelFormat1bppIndexed,    PixelFormat4bppIndexed, PixelFormat8bppIndexed,
        PixelFormat16bppGrayScale, PixelFormat16bppRGB555, PixelFormat16bppRGB565,
        PixelFormat16bppARGB1555,  PixelFormat24bppRGB,    PixelFormat32bppRGB,
        PixelFormat32bppPARGB,     PixelFormat48bppRGB,    PixelFormat64bppARGB,
        PixelFormat64bppPARGB,     PixelFormat32bppCMYK,
    };
    // A fixed seed makes the random pixel bytes the same on every run.
    std::mt19937 random(7);
    constexpr INT kWidth = 7;
    constexpr INT kHeight = 3;
    for (PixelFormat format : formats) {
        SCOPED_TRACE(::testing::Message() << std::hex << format);
        // 64 bytes per row holds 7 pixels even at 8 bytes each (56 bytes).
        const INT stride = 64;
        std::vector<BYTE> bytes(static_cast<std::size_t>(stride * kHeight));
        for (BYTE& b : bytes) {
            b = static_cast<BYTE>(random());
        }
        if (format == PixelFormat32bppPARGB || format == PixelFormat64bppPARGB) {
            // Every byte equal makes each colour channel equal to alpha.
            std::fill(bytes.begin(), bytes.end(), BYTE{0x30}); // valid premultiplied pixels
        }
        GpBitmap source = 0;
        ASSERT_EQ(GdipCreateBitmapFromScan0(kWidth, kHeight, stride, format, bytes.data(), &source),
                  Ok);
        GpBitmap argb = 0;
        // The library's own conversion of the source to 32bpp ARGB is the expected result.
        ASSERT_EQ(GdipCloneBitmapAreaI(0, 0, kWidth, kHeight, PixelFormat32bppARGB, source, &argb),
                  Ok);
        Canvas drawn(kWidth, kHeight);
        Canvas reference(kWidth, kHeight);
        // Copy mode on both canvases keeps blending with the canvas out of the comparison, so only
        // the drawing of the source format can differ.
        ASSERT_EQ(GdipSetCompositingMode(drawn.graphics, CompositingModeSourceCopy), Ok);
        ASSERT_EQ(GdipSetCompositingMode(reference.graphics, CompositingModeSourceCopy), Ok);
        ASSERT_EQ(GdipDrawImageI(drawn.graphics, source, 0, 0), Ok);
        ASSERT_EQ(GdipDrawImageI(reference.graphics, argb, 0, 0), Ok);
        EXPECT_EQ(drawn.pixels, reference.pixels);
    }
}

TEST_F(DrawImage, TheActiveFrameIsDrawn) {
    FakeStream stream;
    std::vector<ARGB> firstPixels(4, 0xFF112233);
    std::vector<ARGB> secondPixels(4, 0xFF778899);
    const GpBitmap first = wrapArgb(firstPixels, 2, 2);
    // The first save starts a multi-frame file; the add call appends the second image as another
    // page.
    std::uint32_t multi = EncoderValueMultiFrame;
    const EncoderParameters begin = oneLongParameter(kEncoderSaveFlag, multi);
    ASSERT_EQ(GdipSaveImageToStream(first, stream.stream(), &kTiffEncoder, &begin), Ok);
    std::uint32_t page = EncoderValueFrameDimensionPage;
    const EncoderParameters add = oneLongParameter(kEncoderSaveFlag, page);
    ASSERT_EQ(GdipSaveAddImage(first, wrapArgb(secondPixels, 2, 2), &add), Ok);
    endMultiFrameSave(first);
    const GpImage file = loadBytes(stream.bytes);
    ASSERT_NE(file, 0u);
    // Frame index 1 is the second page, whose colour 0xFF778899 differs from the first page's.
    ASSERT_EQ(GdipImageSelectActiveFrame(file, &kFrameDimensionPage, 1), Ok);

    Canvas canvas(4, 2, PixelFormat32bppARGB, kBackground);
    ASSERT_EQ(GdipDrawImageI(canvas.graphics, file, 0, 0), Ok);
    GpCachedBitmap cached = 0;
    // The cached bitmap is made after the frame is selected; the canvas's two halves (the plain
    // draw at x 0 and the cached one at x 2) must both show the second page.
    ASSERT_EQ(GdipCreateCachedBitmap(file, canvas.graphics, &cached), Ok);
    ASSERT_EQ(GdipDrawCachedBitmap(canvas.graphics, cached, 2, 0), Ok);
    EXPECT_EQ(canvas.pixels, std::vector<std::uint32_t>(8, 0xFF778899));
}

// ---- Cached bitmaps.

TEST_F(DrawImage, CachedBitmapsDrawOneToOneUnderTranslationsOnly) {
    const Picture picture(4, 3, [](INT x, INT y) {
        // One half-transparent pixel, so blending must also agree between the two paths.
        return x == 1 && y == 1 ? 0x80FF8000u : Picture::distinct(x, y);
    });
    Canvas cached(9, 7, PixelFormat32bppARGB, kBackground);
    Canvas drawn(9, 7, PixelFormat32bppARGB, kBackground);
    GpCachedBitmap copy = 0;
    ASSERT_EQ(GdipCreateCachedBitmap(picture.bitmap, cached.graphics, &copy), Ok);
    // Translation is appended after the cached bitmap exists; drawing it at (3, 1) plus (1, 2)
    // must match a plain draw at (4, 3).
    ASSERT_EQ(GdipTranslateWorldTransform(cached.graphics, 1, 2, MatrixOrderAppend), Ok);
    ASSERT_EQ(GdipDrawCachedBitmap(cached.graphics, copy, 3, 1), Ok);
    ASSERT_EQ(GdipDrawImageI(drawn.graphics, picture.bitmap, 4, 3), Ok);
    EXPECT_EQ(cached.pixels, drawn.pixels);

    // A rotation, and after a reset a scale, leave the cached bitmap unable to draw 1:1, and each
    // draw reports WrongState.
    ASSERT_EQ(GdipRotateWorldTransform(cached.graphics, 90, MatrixOrderAppend), Ok);
    EXPECT_EQ(GdipDrawCachedBitmap(cached.graphics, copy, 0, 0), WrongState);
    ASSERT_EQ(GdipResetWorldTransform(cached.graphics), Ok);
    ASSERT_EQ(GdipScaleWorldTransform(cached.graphics, 2, 1, MatrixOrderAppend), Ok);
    EXPECT_EQ(GdipDrawCachedBitmap(cached.graphics, copy, 0, 0), WrongState);
    // Far off the surface it draws nothing and does not fail.
    ASSERT_EQ(GdipResetWorldTransform(cached.graphics), Ok);
    EXPECT_EQ(GdipDrawCachedBitmap(cached.graphics, copy, -2000000000, 2000000000), Ok);

    // After deletion the same handle is refused by both drawing and a second delete.
    ASSERT_EQ(GdipDeleteCachedBitmap(copy), Ok);
    EXPECT_EQ(GdipDrawCachedBitmap(cached.graphics, copy, 0, 0), InvalidParameter);
    EXPECT_EQ(GdipDeleteCachedBitmap(copy), InvalidParameter);
}

// ---- Bad input.

TEST_F(DrawImage, BadInputGivesItsStatusAndDrawsNothing) {
    const Picture picture(4, 3);
    Canvas canvas(6, 5, PixelFormat32bppARGB, kBackground);
    const std::vector<std::uint32_t> untouched = canvas.pixels;
    const std::array<GpPointF, 4> points{{{0, 0}, {4, 0}, {0, 3}, {4, 3}}};
    // Only exactly three points are accepted; 2 and 4 are refused.
    EXPECT_EQ(GdipDrawImagePoints(canvas.graphics, picture.bitmap, points.data(), 2),
              InvalidParameter);
    EXPECT_EQ(GdipDrawImagePoints(canvas.graphics, picture.bitmap, points.data(), 4),
              InvalidParameter);
    const REAL nan = std::nanf("");
    const REAL inf = INFINITY;
    // NaN or infinite coordinates are refused, whether in the destination point, its size or the
    // source rectangle.
    EXPECT_EQ(GdipDrawImage(canvas.graphics, picture.bitmap, nan, 0), InvalidParameter);
    EXPECT_EQ(GdipDrawImageRect(canvas.graphics, picture.bitmap, 0, 0, inf, 2), InvalidParameter);
    EXPECT_EQ(
        GdipDrawImagePointRect(canvas.graphics, picture.bitmap, 0, 0, 0, nan, 2, 2, UnitPixel),
        InvalidParameter);
    // Created then disposed, so the handle no longer refers to live attributes.
    GpImageAttributes stale = 0;
    ASSERT_EQ(GdipCreateImageAttributes(&stale), Ok);
    ASSERT_EQ(GdipDisposeImageAttributes(stale), Ok);
    EXPECT_EQ(GdipDrawImageRectRectI(canvas.graphics, picture.bitmap, 0, 0, 4, 3, 0, 0, 4, 3,
                                     UnitPixel, stale, nullptr, nullptr),
              InvalidParameter);
    // A graphics handle given where attributes belong is refused.
    EXPECT_EQ(GdipDrawImageRectRectI(canvas.graphics, picture.bitmap, 0, 0, 4, 3, 0, 0, 4, 3,
                                     UnitPixel, canvas.graphics, nullptr, nullptr),
              InvalidParameter);
    // Empty destinations and sources draw nothing.
    EXPECT_EQ(GdipDrawImageRectI(canvas.graphics, picture.bitmap, 1, 1, 0, 3), Ok);
    // Collinear points span a parallelogram of zero area.
    const std::array<GpPoint, 3> line{{{0, 0}, {4, 4}, {2, 2}}};
    EXPECT_EQ(GdipDrawImagePointsI(canvas.graphics, picture.bitmap, line.data(), 3), Ok);
    // A negative source width draws nothing, whereas a negative destination size mirrors.
    EXPECT_EQ(GdipDrawImageRectRectI(canvas.graphics, picture.bitmap, 0, 0, 4, 3, 0, 0, -4, 3,
                                     UnitPixel, 0, nullptr, nullptr),
              Ok);
    EXPECT_EQ(GdipDrawImagePointRectI(canvas.graphics, picture.bitmap, 0, 0, 4, 0, 2, 2, UnitPixel),
              Ok);
    // The source rectangle ends at -4 on both axes, wholly outside the image.
    EXPECT_EQ(
        GdipDrawImagePointRectI(canvas.graphics, picture.bitmap, 0, 0, -9, -9, 5, 5, UnitPixel),
        Ok);
    // Every call above, accepted or refused, must leave the canvas exactly as it was.
    EXPECT_EQ(canvas.pixels, untouched);
}

TEST_F(DrawImage, ASourcePartlyOutsideTheImageDrawsOnlyItsInside) {
    const Picture picture(4, 3);
    for (GpInterpolationMode mode : {InterpolationModeNearestNeighbor, InterpolationModeBilinear,
                                     InterpolationModeHighQualityBicubic}) {
        SCOPED_TRACE(mode);
        Canvas canvas(6, 5, PixelFormat32bppARGB, kBackground);
        setModes(canvas, mode);
        // Columns 2 and 3 of the image, then two columns beyond it.
        ASSERT_EQ(
            GdipDrawImagePointRectI(canvas.graphics, picture.bitmap, 0, 0, 2, -1, 4, 4, UnitPixel),
            Ok);
        // Source row -1 maps to canvas row 0 and column 2 to canvas column 0, so (0, 1) holds
        // picture (2, 0). Canvas columns 2 and up and row 0 come from outside the image and stay
        // background in every mode.
        EXPECT_EQ(canvas.at(0, 1), picture.at(2, 0));
        EXPECT_EQ(canvas.at(1, 3), picture.at(3, 2));
        EXPECT_EQ(canvas.at(2, 1), kBackground);
        EXPECT_EQ(canvas.at(0, 0), kBackground);
    }
}

TEST_F(DrawImage, AnAstronomicalDestinationTakesTheTimeOfTheVisibleArea) {
    const Picture picture(64, 64);
    Canvas canvas(32, 32, PixelFormat32bppARGB, kBackground);
    for (GpInterpolationMode mode :
         {InterpolationModeNearestNeighbor, InterpolationModeBilinear, InterpolationModeBicubic,
          InterpolationModeHighQualityBicubic}) {
        SCOPED_TRACE(mode);
        setModes(canvas, mode);
        const auto start = std::chrono::steady_clock::now();
        // A 3e12 square over 64 source pixels makes each pixel about 4.7e10 device pixels across;
        // the canvas, 1e12 from the corner, falls at source coordinate 21.3.
        ASSERT_EQ(GdipDrawImageRect(canvas.graphics, picture.bitmap, -1e12F, -1e12F, 3e12F, 3e12F),
                  Ok);
        const std::array<GpPointF, 3> rotated{{{-1e12F, 0}, {1e12F, 1e12F}, {0, 1e12F}}};
        ASSERT_EQ(GdipDrawImagePoints(canvas.graphics, picture.bitmap, rotated.data(), 3), Ok);
        // The time limit holds only if the work grows with the visible area rather than the
        // destination size.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    // The whole surface sits inside one source pixel.
    EXPECT_NE(canvas.at(0, 0), kBackground);
}

TEST_F(DrawImage, AnImageDrawnOntoItselfReadsItsPixelsAsTheyWere) {
    const Picture picture(4, 3);
    GpBitmap own = 0;
    // A private copy, because the test draws into it.
    ASSERT_EQ(GdipCloneBitmapAreaI(0, 0, 4, 3, PixelFormat32bppARGB, picture.bitmap, &own), Ok);
    GpGraphics onItself = 0;
    ASSERT_EQ(GdipGetImageGraphicsContext(own, &onItself), Ok);
    // Shifted right by one over itself; column 0 is not covered and keeps its pixels.
    ASSERT_EQ(GdipDrawImageRectI(onItself, own, 1, 0, 4, 3), Ok);
    Canvas result(4, 3);
    ASSERT_EQ(GdipSetCompositingMode(result.graphics, CompositingModeSourceCopy), Ok);
    ASSERT_EQ(GdipDrawImageI(result.graphics, own, 0, 0), Ok);
    for (INT y = 0; y < 3; ++y) {
        EXPECT_EQ(result.at(0, y), picture.at(0, y));
        for (INT x = 1; x < 4; ++x) {
            // Each column must hold its left neighbour's original value, not a value already
            // overwritten by this draw.
            EXPECT_EQ(result.at(x, y), picture.at(x - 1, y)) << x << ", " << y;
        }
    }
}

// Returning 0 lets the draw go on; each call adds 1 to the int that data points to.
BOOL countCalls(void* data) {
    ++*static_cast<int*>(data);
    return 0;
}

// Returning nonzero makes the draw stop and report Aborted.
BOOL abortAtOnce(void*) {
    return 1;
}

TEST_F(DrawImage, TheCallbackCanAbortTheDraw) {
    const Picture picture(4, 3);
    Canvas canvas(8, 6, PixelFormat32bppARGB, kBackground);
    const std::vector<std::uint32_t> untouched = canvas.pixels;
    EXPECT_EQ(GdipDrawImageRectRectI(canvas.graphics, picture.bitmap, 0, 0, 8, 6, 0, 0, 4, 3,
                                     UnitPixel, 0, abortAtOnce, nullptr),
              Aborted);
    // The aborted draw must leave no pixels changed.
    EXPECT_EQ(canvas.pixels, untouched);
    int calls = 0;
    setModes(canvas, InterpolationModeHighQualityBicubic);
    const std::array<GpPointF, 3> to{{{0, 0}, {8, 0}, {0, 6}}};
    // With a callback that never aborts, the draw completes, calls it at least once and changes
    // the canvas.
    EXPECT_EQ(GdipDrawImagePointsRect(canvas.graphics, picture.bitmap, to.data(), 3, 0, 0, 4, 3,
                                      UnitPixel, 0, countCalls, &calls),
              Ok);
    EXPECT_GT(calls, 0);
    EXPECT_NE(canvas.pixels, untouched);
}

} // namespace
} // namespace vellumark::gdiplus::testing
