// The image resampler against a reference computed here from the published
// definitions: every interpolation mode in every pixel offset mode, over
// enlargements, reductions, a fractional source rectangle, a mirror, a
// rotation and tiled edges. Pixel centres sit on whole device coordinates
// unless the offset mode is Half or HighQuality; a device pixel is drawn when
// its centre lands inside the source rectangle (a centre on the left or top
// edge is in); nearest neighbour takes the source pixel under the centre;
// bilinear and bicubic (a = -0.5) weigh the pixels around it; the
// high-quality modes widen their kernel by the reduction factor.
#include "gdiplus/gdiplus.h"
#include "graphics_canvas.h"
#include "support/argb_difference.h"
#include "support/resampling_kernels.h"
#include "support/started_library.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace vellumark::gdiplus::testing {
namespace {

// A premultiplied picture whose neighbouring pixels all differ, some of
// them half transparent.
struct Picture {
    INT width;
    INT height;
    std::vector<std::uint32_t> pixels;
    GpBitmap bitmap = 0;

    // Fills the pixels so that neighbours differ and every colour channel stays at or below alpha,
    // which keeps them valid premultiplied values. Alpha is 128 where (x + y) is a multiple of 3
    // and 255 elsewhere, and level() takes a value modulo alpha + 1. For (1, 2): alpha is 128, red
    // is 164 % 129 = 35, green 155 % 129 = 26, blue 65.
    Picture(INT w, INT h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h)) {
        for (INT y = 0; y < h; ++y) {
            for (INT x = 0; x < w; ++x) {
                const std::uint32_t a = (x + y) % 3 == 0 ? 128 : 255;
                const auto level = [a](INT v) { return static_cast<std::uint32_t>(v) % (a + 1); };
                pixels[static_cast<std::size_t>(y * w + x)] =
                    a << 24 | level(x * 97 + y * 31 + 5) << 16 | level(x * 13 + y * 71) << 8 |
                    level(x * y * 29 + 7);
            }
        }
        // The stride is four bytes per pixel, and the PARGB format matches the premultiplied
        // values built above.
        EXPECT_EQ(GdipCreateBitmapFromScan0(w, h, w * 4, PixelFormat32bppPARGB,
                                            reinterpret_cast<BYTE*>(pixels.data()), &bitmap),
                  Ok);
    }
    // Row-major lookup with no bounds check; Reference::pixel range-checks before calling it.
    ARGB at(INT x, INT y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

struct Point {
    double x;
    double y;
};

// Source pixel coordinates onto library device coordinates, and back.
struct Affine {
    double a, b, c, d, e, f; // x' = a x + c y + e, y' = b x + d y + f

    Point map(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // Closed-form 2 x 2 inverse plus the translation it undoes. For the 2 x enlargement (a = d =
    // 2, e = f = 1) it gives a = d = 0.5 and e = f = -0.5, so device (1, 1) maps back to picture
    // (0, 0). A zero determinant divides by zero, and no placement here has one.
    Affine inverted() const {
        const double det = a * d - b * c;
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * e + ic * f), -(ib * e + id * f)};
    }
};

struct Placement {
    const char* name;
    INT pictureSize;
    std::array<GpPointF, 3> destination; // of the source rectangle's corners
    GpRectF source;
    INT canvas;
    GpWrapMode wrap = WrapModeClamp;
    bool withAttributes = false;

    // Derives the per-source-unit steps from the three destination corners, then solves for the
    // offset that sends (source.X, source.Y) onto the first corner. For the fractional source, ux
    // = 15 / 5 = 3 and vy = 13.5 / 4.5 = 3, with e = 1 - 3 * 1.5 = -3.5 and f = 1 - 3 * 2.25 =
    // -5.75, so (1.5, 2.25) lands on (1, 1).
    Affine toDevice() const {
        const auto& p = destination;
        const auto d = [](REAL v) { return static_cast<double>(v); };
        const double ux = (d(p[1].X) - d(p[0].X)) / d(source.Width);
        const double uy = (d(p[1].Y) - d(p[0].Y)) / d(source.Width);
        const double vx = (d(p[2].X) - d(p[0].X)) / d(source.Height);
        const double vy = (d(p[2].Y) - d(p[0].Y)) / d(source.Height);
        return {ux,
                uy,
                vx,
                vy,
                d(p[0].X) - ux * d(source.X) - vx * d(source.Y),
                d(p[0].Y) - uy * d(source.X) - vy * d(source.Y)};
    }
};

// Corners in the order upper-left, upper-right, lower-left, which is the order the draw calls and
// toDevice() read them.
std::array<GpPointF, 3> rectangle(REAL x, REAL y, REAL w, REAL h) {
    return {{{x, y}, {x + w, y}, {x, y + h}}};
}

// A square of `side` pixels turned by `degrees` about `centre`.
std::array<GpPointF, 3> turned(Point centre, double side, double degrees) {
    const double t = degrees * std::numbers::pi / 180.0;
    const auto at = [&](double u, double v) {
        return GpPointF{static_cast<REAL>(centre.x + u * std::cos(t) - v * std::sin(t)),
                        static_cast<REAL>(centre.y + u * std::sin(t) + v * std::cos(t))};
    };
    const double h = side / 2;
    // The same three-corner order as rectangle(), taken from the turned square.
    return {at(-h, -h), at(h, -h), at(-h, h)};
}

struct Mode {
    GpInterpolationMode mode;
    std::function<double(double)> kernel; // none for nearest neighbour
    // Radius is the kernel's reach in source pixels before widening; tolerance is the largest
    // channel difference allowed for a Colour verdict.
    double radius;
    bool prefilter;
    int tolerance;
};

// Within a hair of a boundary but not on it: floating point decides, and
// so does nothing here.
bool hair(double distance) {
    // A distance of exactly zero is still decided, because the edge rule settles it; only near
    // misses are given up.
    return distance != 0.0 && std::fabs(distance) < 1e-6;
}

// Unsure pixels are skipped by the test, and Transparent pixels must match zero exactly.
enum class Verdict { Transparent, Colour, Unsure };

class Reference {
public:
    Reference(const Picture& picture, const Placement& placement, const Mode& mode, bool half)
        : picture_(picture), placement_(placement), mode_(mode), half_(half),
          toPicture_(placement.toDevice().inverted()) {
        const GpRectF& s = placement.source;
        x_ = static_cast<double>(s.X);
        y_ = static_cast<double>(s.Y);
        right_ = x_ + static_cast<double>(s.Width);
        bottom_ = y_ + static_cast<double>(s.Height);
        // The whole pixels the source rectangle touches, clipped to the picture. For the
        // fractional source {1.5, 2.25, 5, 4.5} these are columns 1 to 6 and rows 2 to 6 (the ends
        // are exclusive).
        firstColumn_ = std::max(0, static_cast<int>(std::floor(x_)));
        firstRow_ = std::max(0, static_cast<int>(std::floor(y_)));
        endColumn_ = std::min(picture.width, static_cast<int>(std::ceil(right_)));
        endRow_ = std::min(picture.height, static_cast<int>(std::ceil(bottom_)));
        const Affine t = placement.toDevice();
        // hypot(a, b) is the device length of one source step along x. A 1/2 reduction gives 0.5
        // and so a widening of 2, while an enlargement is held at 1 so the kernel never narrows.
        widenX_ = mode.prefilter ? std::max(1.0, 1.0 / std::hypot(t.a, t.b)) : 1.0;
        widenY_ = mode.prefilter ? std::max(1.0, 1.0 / std::hypot(t.c, t.d)) : 1.0;
    }

    Verdict at(int x, int y, ARGB* colour) const {
        const double offset = half_ ? 0.5 : 0.0;
        const Point centre{x + offset, y + offset};
        // A centre on an edge belongs to the pixels right of and below it.
        const Point exact = toPicture_.map(centre);
        // Nudging right and down in device space, before mapping back, makes a centre exactly on
        // an edge count for the device pixels to its right and below, even under the mirror or the
        // turn.
        const Point nudged = toPicture_.map({centre.x + 1e-7, centre.y + 1e-7});
        const double edges[] = {exact.x - x_, exact.x - right_, exact.y - y_, exact.y - bottom_};
        // Centres a hair from an edge could round either way in the library, so they are left
        // undecided.
        if (std::any_of(std::begin(edges), std::end(edges), hair)) {
            return Verdict::Unsure;
        }
        // The left and top edges are inclusive and the right and bottom edges exclusive, tested on
        // the nudged point.
        if (nudged.x < x_ || nudged.x >= right_ || nudged.y < y_ || nudged.y >= bottom_) {
            return Verdict::Transparent;
        }
        if (!mode_.kernel) {
            // With no kernel the source pixel is floor(nudged). A centre a hair from a pixel
            // boundary is undecided; one exactly on a boundary goes to the pixel right of or below
            // it. With the 2 x enlargement and no offset, device x = 1 maps to 0 and x = 2 maps to
            // 0.5, so both take pixel 0.
            if (hair(exact.x - std::round(exact.x)) || hair(exact.y - std::round(exact.y))) {
                return Verdict::Unsure;
            }
            *colour = pixel(static_cast<int>(std::floor(nudged.x)),
                            static_cast<int>(std::floor(nudged.y)));
            return Verdict::Colour;
        }
        *colour = filtered(exact);
        return Verdict::Colour;
    }

private:
    // Beyond the whole pixels the source rectangle covers: transparent, or
    // those pixels again under a tiling wrap mode.
    ARGB pixel(int i, int j) const {
        const int w = endColumn_ - firstColumn_;
        const int h = endRow_ - firstRow_;
        if (placement_.wrap == WrapModeTile) {
            // Wraps into the covered pixels and also handles negative indices: with 6 columns from
            // 0, i = -1 gives (-1 % 6 + 6) % 6 = 5.
            i = firstColumn_ + ((i - firstColumn_) % w + w) % w;
            j = firstRow_ + ((j - firstRow_) % h + h) % h;
        }
        // Without tiling, neighbours outside the covered pixels add transparent black to the
        // weighted sum.
        if (i < firstColumn_ || i >= endColumn_ || j < firstRow_ || j >= endRow_) {
            return 0;
        }
        return picture_.at(i, j);
    }

    ARGB filtered(Point p) const {
        std::array<double, 4> sum{};
        double total = 0;
        // The extra pixel of reach makes the loops cover every pixel whose widened kernel could be
        // non-zero.
        const double reachX = mode_.radius * widenX_ + 1;
        const double reachY = mode_.radius * widenY_ + 1;
        for (int j = static_cast<int>(std::floor(p.y - reachY));
             j <= static_cast<int>(std::ceil(p.y + reachY)); ++j) {
            // Pixel centres sit at j + 0.5. Dividing the distance by the widening stretches the
            // kernel; no rescaling is needed because the sum is divided by the total weight.
            const double wy = mode_.kernel((j + 0.5 - p.y) / widenY_);
            for (int i = static_cast<int>(std::floor(p.x - reachX));
                 i <= static_cast<int>(std::ceil(p.x + reachX)); ++i) {
                const double w = wy * mode_.kernel((i + 0.5 - p.x) / widenX_);
                const ARGB c = pixel(i, j);
                for (int k = 0; k < 4; ++k) {
                    // The channel at bit 8k is weighted, so k = 3 is alpha, matching the packing
                    // below.
                    sum[static_cast<std::size_t>(k)] += w * channel(c, 8 * k);
                }
                total += w;
            }
        }
        std::array<long, 4> v{};
        for (std::size_t k = 0; k < 4; ++k) {
            // Bicubic negative lobes can overshoot, so each channel is clamped to 0 to 255.
            v[k] = std::clamp(std::lround(sum[k] / total), 0L, 255L);
        }
        const long a = v[3];
        // Colour channels are capped at alpha so the expected value stays premultiplied.
        return static_cast<ARGB>(a) << 24 | static_cast<ARGB>(std::min(v[2], a)) << 16 |
               static_cast<ARGB>(std::min(v[1], a)) << 8 | static_cast<ARGB>(std::min(v[0], a));
    }

    // The references are kept rather than copied, so a Reference must not outlive the picture,
    // placement and mode it was built from.
    const Picture& picture_;
    const Placement& placement_;
    const Mode& mode_;
    bool half_;
    Affine toPicture_;
    double x_ = 0, y_ = 0, right_ = 0, bottom_ = 0; // the source rectangle
    // The whole pixels it covers.
    int firstColumn_ = 0, firstRow_ = 0, endColumn_ = 0, endRow_ = 0;
    // Both are at least 1; they are above 1 only for prefiltering modes that reduce along that
    // axis.
    double widenX_ = 1, widenY_ = 1;
};

class Resampling : public StartedLibrary {};

TEST_F(Resampling, EveryModeAndOffsetMatchesTheDefinitions) {
    // Only the tiled placement passes attributes, because the wrap mode reaches the draw through
    // them.
    const std::vector<Placement> placements = {
        {"2 x enlargement", 8, rectangle(1, 1, 16, 16), {0, 0, 8, 8}, 19},
        {"3.5 x enlargement", 8, rectangle(0.5F, 1, 28, 28), {0, 0, 8, 8}, 31},
        {"1/2 reduction", 16, rectangle(2, 2, 8, 8), {0, 0, 16, 16}, 12},
        {"1/3.7 reduction", 16, rectangle(1, 1, 16 / 3.7F, 16 / 3.7F), {0, 0, 16, 16}, 8},
        {"fractional source", 8, rectangle(1, 1, 15, 13.5F), {1.5F, 2.25F, 5, 4.5F}, 18},
        {"mirror", 8, {{{17, 1}, {1, 1}, {17, 13}}}, {0, 0, 8, 8}, 19},
        {"30 degree turn", 8, turned({10, 10}, 12, 30), {0, 0, 8, 8}, 20},
        {"tiled edges", 6, rectangle(1, 2, 15, 12), {0, 0, 6, 6}, 18, WrapModeTile, true},
    };
    // Nearest neighbour copies pixels exactly, so its tolerance is 0; the filtered modes allow one
    // step for rounding.
    const std::vector<Mode> modes = {
        {InterpolationModeNearestNeighbor, {}, 0, false, 0},
        {InterpolationModeBilinear, triangleKernel, 1, false, 1},
        {InterpolationModeBicubic, cubicKernel, 2, false, 1},
        {InterpolationModeHighQualityBilinear, triangleKernel, 1, true, 1},
        {InterpolationModeHighQualityBicubic, cubicKernel, 2, true, 1},
    };
    const GpPixelOffsetMode offsets[] = {PixelOffsetModeDefault, PixelOffsetModeHighSpeed,
                                         PixelOffsetModeNone, PixelOffsetModeHalf,
                                         PixelOffsetModeHighQuality};
    for (const Placement& placement : placements) {
        const Picture picture(placement.pictureSize, placement.pictureSize);
        GpImageAttributes attributes = 0;
        if (placement.withAttributes) {
            ASSERT_EQ(GdipCreateImageAttributes(&attributes), Ok);
            ASSERT_EQ(GdipSetImageAttributesWrapMode(attributes, placement.wrap, 0, 0), Ok);
        }
        for (const Mode& mode : modes) {
            for (const GpPixelOffsetMode offset : offsets) {
                SCOPED_TRACE(::testing::Message() << placement.name << ", interpolation mode "
                                                  << mode.mode << ", offset mode " << offset);
                Canvas canvas(placement.canvas, placement.canvas, PixelFormat32bppPARGB, 0);
                ASSERT_EQ(GdipSetInterpolationMode(canvas.graphics, mode.mode), Ok);
                ASSERT_EQ(GdipSetPixelOffsetMode(canvas.graphics, offset), Ok);
                const GpRectF& s = placement.source;
                ASSERT_EQ(GdipDrawImagePointsRect(
                              canvas.graphics, picture.bitmap, placement.destination.data(), 3, s.X,
                              s.Y, s.Width, s.Height, UnitPixel, attributes, nullptr, nullptr),
                          Ok);
                // Only these two offset modes put pixel centres at half coordinates; the other
                // three use whole ones.
                const bool half =
                    offset == PixelOffsetModeHalf || offset == PixelOffsetModeHighQuality;
                const Reference reference(picture, placement, mode, half);
                int checked = 0;
                int wrong = 0;
                std::ostringstream first;
                // A Transparent verdict must read back as 0, so the canvas has to start with zero
                // pixels wherever the draw leaves it alone.
                for (INT y = 0; y < canvas.height; ++y) {
                    for (INT x = 0; x < canvas.width; ++x) {
                        ARGB want = 0;
                        const Verdict verdict = reference.at(x, y, &want);
                        if (verdict == Verdict::Unsure) {
                            continue;
                        }
                        ++checked;
                        const int tolerance = verdict == Verdict::Colour ? mode.tolerance : 0;
                        if (difference(canvas.at(x, y), want) > tolerance) {
                            // Only the first four failures are described, to keep the message
                            // short.
                            if (++wrong <= 4) {
                                first << " (" << x << ", " << y << ") " << std::hex
                                      << canvas.at(x, y) << " for " << want << std::dec;
                            }
                        }
                    }
                }
                EXPECT_EQ(wrong, 0) << "of " << checked << " pixels; first:" << first.str();
                // At least three quarters of the pixels must be decided, so Unsure verdicts cannot
                // hide the test: for a 19-pixel canvas that is 361 * 3 / 4 = 270.
                EXPECT_GE(checked, placement.canvas * placement.canvas * 3 / 4);
            }
        }
        // The attributes are shared by every mode and offset of this placement, so they are
        // disposed only after all of them.
        if (attributes != 0) {
            GdipDisposeImageAttributes(attributes);
        }
    }
}

// The published pixel-centre rule on whole coordinates: enlarged, every
// destination pixel of the rectangle is painted, the first from source
// pixel 0; halved, the samples are source pixels 0, 2, 4 and 6.
TEST_F(Resampling, NearestNeighbourStartsAtTheFirstPixelWithoutHalfPixelOffset) {
    const Picture picture(8, 8);
    for (const GpPixelOffsetMode offset :
         {PixelOffsetModeDefault, PixelOffsetModeNone, PixelOffsetModeHighSpeed}) {
        SCOPED_TRACE(offset);
        Canvas enlarged(18, 18, PixelFormat32bppPARGB, 0);
        ASSERT_EQ(GdipSetInterpolationMode(enlarged.graphics, InterpolationModeNearestNeighbor),
                  Ok);
        ASSERT_EQ(GdipSetPixelOffsetMode(enlarged.graphics, offset), Ok);
        // The 16 x 16 draw leaves a two-pixel margin on an 18 x 18 canvas, so pixels outside the
        // rectangle must stay zero.
        ASSERT_EQ(GdipDrawImageRectI(enlarged.graphics, picture.bitmap, 0, 0, 16, 16), Ok);
        for (INT y = 0; y < 18; ++y) {
            for (INT x = 0; x < 18; ++x) {
                const ARGB want = x < 16 && y < 16 ? picture.at(x / 2, y / 2) : 0;
                EXPECT_EQ(enlarged.at(x, y), want) << x << ", " << y;
            }
        }

        Canvas halved(4, 4, PixelFormat32bppPARGB, 0);
        ASSERT_EQ(GdipSetInterpolationMode(halved.graphics, InterpolationModeNearestNeighbor), Ok);
        ASSERT_EQ(GdipSetPixelOffsetMode(halved.graphics, offset), Ok);
        // Halving with whole-coordinate centres samples the even source pixels, so device x reads
        // source 2x.
        ASSERT_EQ(GdipDrawImageRectI(halved.graphics, picture.bitmap, 0, 0, 4, 4), Ok);
        for (INT y = 0; y < 4; ++y) {
            for (INT x = 0; x < 4; ++x) {
                EXPECT_EQ(halved.at(x, y), picture.at(2 * x, 2 * y)) << x << ", " << y;
            }
        }
    }
}

// Turned and shrunk, a one-pixel checkerboard is grey in the high-quality
// modes (every source pixel counts); each mode keeps its own filter.
TEST_F(Resampling, TurnedDrawsKeepTheirFilterAndPrefilterWhenShrinking) {
    std::vector<std::uint32_t> board(64 * 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            board[static_cast<std::size_t>(y * 64 + x)] =
                (x + y) % 2 == 0 ? 0xFFFFFFFF : 0xFF000000;
        }
    }
    GpBitmap checkerboard = 0;
    // Opaque black and white alternating every pixel, so any filter that averages a neighbourhood
    // gives grey.
    ASSERT_EQ(GdipCreateBitmapFromScan0(64, 64, 64 * 4, PixelFormat32bppARGB,
                                        reinterpret_cast<BYTE*>(board.data()), &checkerboard),
              Ok);
    // Sixty-four source pixels go onto a 16-pixel side, a reduction of 4 under a 30 degree turn.
    const std::array<GpPointF, 3> shrunk = turned({16, 16}, 16, 30);
    for (const GpInterpolationMode mode :
         {InterpolationModeHighQualityBilinear, InterpolationModeHighQualityBicubic}) {
        SCOPED_TRACE(mode);
        Canvas canvas(32, 32, PixelFormat32bppARGB, 0xFF000000);
        ASSERT_EQ(GdipSetInterpolationMode(canvas.graphics, mode), Ok);
        ASSERT_EQ(GdipDrawImagePoints(canvas.graphics, checkerboard, shrunk.data(), 3), Ok);
        // The middle of the turned square, well inside its edges.
        for (INT y = 12; y < 20; ++y) {
            for (INT x = 12; x < 20; ++x) {
                // Green, the channel at bit 8, must sit within 12 of half intensity, the mean of
                // black and white.
                EXPECT_NEAR(channel(canvas.at(x, y), 8), 128, 12) << x << ", " << y;
            }
        }
    }

    const Picture picture(8, 8);
    const std::array<GpPointF, 3> turn = turned({10, 10}, 12, 30);
    std::vector<std::vector<std::uint32_t>> drawn;
    for (const GpInterpolationMode mode :
         {InterpolationModeNearestNeighbor, InterpolationModeBilinear, InterpolationModeBicubic}) {
        Canvas canvas(20, 20, PixelFormat32bppPARGB, 0);
        ASSERT_EQ(GdipSetInterpolationMode(canvas.graphics, mode), Ok);
        ASSERT_EQ(GdipDrawImagePoints(canvas.graphics, picture.bitmap, turn.data(), 3), Ok);
        // Each mode's output is compared with every earlier mode's, so two modes drawing
        // identically fail.
        for (const auto& other : drawn) {
            EXPECT_NE(canvas.pixels, other) << "mode " << mode << " draws as another mode";
        }
        drawn.push_back(canvas.pixels);
    }
    GdipDisposeImage(checkerboard);
}

} // namespace
} // namespace vellumark::gdiplus::testing
