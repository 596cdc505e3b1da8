// Shapes against geometry the test computes itself: arcs end on the rays of
// their angles, thin aliased lines leave no gap, open figures keep their
// caps, anti-aliased coverage is the exact area, curved outlines keep the
// pixels their curves hold, and far-off geometry draws what the surface
// shows of it.
#include "gdiplus/gdiplus.h"
#include "graphics_canvas.h"
#include "support/started_library.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace vellumark::gdiplus::testing {
namespace {

constexpr ARGB kInk = 0xFF204080;

using ShapeTruthTest = StartedLibrary;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Where the ray from the centre of the ellipse in `box` at `degrees`
// (clockwise, y down) meets it.
GpPointF rayPoint(const GpRectF& box, double degrees) {
    const double a = static_cast<double>(box.Width) / 2.0;
    const double b = static_cast<double>(box.Height) / 2.0;
    const double c = std::cos(radians(degrees));
    const double s = std::sin(radians(degrees));
    const double r = a * b / std::hypot(b * c, a * s);
    return {static_cast<REAL>(static_cast<double>(box.X) + a + r * c),
            static_cast<REAL>(static_cast<double>(box.Y) + b + r * s)};
}

std::vector<GpPointF> pathPoints(GpPath path) {
    INT count = 0;
    EXPECT_EQ(GdipGetPointCount(path, &count), Ok);
    std::vector<GpPointF> points(static_cast<std::size_t>(count));
    if (count > 0) {
        EXPECT_EQ(GdipGetPathPoints(path, points.data(), count), Ok);
    }
    return points;
}

TEST_F(ShapeTruthTest, ArcsStartAndEndOnTheRaysOfTheirAngles) {
    struct Case {
        GpRectF box;
        REAL start;
        REAL sweep;
    };
    const Case cases[] = {
        {{0, 0, 200, 100}, 0, 45},   {{0, 0, 200, 100}, 30, 100},   {{10, 20, 100, 300}, -60, 200},
        {{0, 0, 300, 40}, 400, -75}, {{5, 5, 50, 50}, 10, 80},      {{0, 0, 120, 80}, 170, -300},
        {{0, 0, 80, 120}, 90, 270},  {{-40, 10, 90, 30}, 225, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.box.Width) + "x" + std::to_string(c.box.Height) + " from " +
                     std::to_string(c.start) + " by " + std::to_string(c.sweep));
        GpPath path = 0;
        ASSERT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
        ASSERT_EQ(
            GdipAddPathArc(path, c.box.X, c.box.Y, c.box.Width, c.box.Height, c.start, c.sweep),
            Ok);
        const std::vector<GpPointF> points = pathPoints(path);
        ASSERT_GE(points.size(), 4u);
        const GpPointF first = rayPoint(c.box, static_cast<double>(c.start));
        const GpPointF last =
            rayPoint(c.box, static_cast<double>(c.start) + static_cast<double>(c.sweep));
        EXPECT_NEAR(points.front().X, first.X, 1e-3);
        EXPECT_NEAR(points.front().Y, first.Y, 1e-3);
        EXPECT_NEAR(points.back().X, last.X, 1e-3);
        EXPECT_NEAR(points.back().Y, last.Y, 1e-3);
        ASSERT_EQ(GdipDeletePath(path), Ok);
    }
    // The published example: 45 degrees on a 200 x 100 ellipse.
    const GpPointF end = rayPoint({0, 0, 200, 100}, 45);
    EXPECT_NEAR(end.X, 144.72, 0.01);
    EXPECT_NEAR(end.Y, 94.72, 0.01);
}

// A pie's pixels are those whose centres lie inside the ellipse and within
// the sweep: both checked away from the outline, where rounding decides.
TEST_F(ShapeTruthTest, PiesCoverThePixelsWithinTheirRays) {
    struct Case {
        GpRectF box;
        REAL start;
        REAL sweep;
    };
    const Case cases[] = {
        {{10, 10, 200, 100}, 0, 45}, {{20, 5, 90, 190}, 200, 100}, {{0, 30, 220, 60}, -30, -120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " by " + std::to_string(c.sweep));
        Canvas canvas(230, 210);
        ASSERT_EQ(GdipFillPie(canvas.graphics, solidBrush(kInk), c.box.X, c.box.Y, c.box.Width,
                              c.box.Height, c.start, c.sweep),
                  Ok);
        const double cx = static_cast<double>(c.box.X) + static_cast<double>(c.box.Width) / 2.0;
        const double cy = static_cast<double>(c.box.Y) + static_cast<double>(c.box.Height) / 2.0;
        const double a = static_cast<double>(c.box.Width) / 2.0;
        const double b = static_cast<double>(c.box.Height) / 2.0;
        const auto start = static_cast<double>(c.start);
        const auto sweep = static_cast<double>(c.sweep);
        const double from = std::min(start, start + sweep);
        const double span = std::abs(sweep);
        int checked = 0;
        for (INT y = 0; y < canvas.height; ++y) {
            for (INT x = 0; x < canvas.width; ++x) {
                const double dx = x - cx;
                const double dy = y - cy;
                const double radius = std::hypot(dx, dy);
                if (radius < 2) {
                    continue;
                }
                // Distance to the ellipse, to first order.
                const double f = dx * dx / (a * a) + dy * dy / (b * b) - 1;
                const double gradient = 2 * std::hypot(dx / (a * a), dy / (b * b));
                const double outside = f / gradient;
                double angle = std::atan2(dy, dx) * 180 / std::numbers::pi - from;
                angle = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
                // Distance to the nearer ray, in pixels.
                const double turn = std::min({angle, 360 - angle, std::abs(angle - span)});
                const double toRay = radius * std::sin(radians(std::min(turn, 90.0)));
                const bool withinSweep = angle < span;
                if (std::abs(outside) < 0.7 || std::abs(toRay) < 0.7) {
                    continue;
                }
                const bool inside = outside < 0 && withinSweep;
                ++checked;
                ASSERT_EQ(canvas.at(x, y) == kInk, inside) << x << ", " << y;
            }
        }
        EXPECT_GT(checked, 30000);
    }
}

// Every column a 1-pixel aliased line crosses along its major axis (away
// from its ends, where the end rules decide) holds a pixel of it, and every
// painted pixel lies within a pixel of the line.
TEST_F(ShapeTruthTest, ThinAliasedLinesLeaveNoGap) {
    std::mt19937 random(30);
    std::uniform_real_distribution<double> coordinate(2.0, 198.0);
    GpPen pen = 0;
    ASSERT_EQ(GdipCreatePen1(kInk, 1, UnitWorld, &pen), Ok);
    int gaps = 0;
    for (int line = 0; line < 1500; ++line) {
        // The line's ends as REALs, then widened for the arithmetic.
        const auto real = [&] {
            return static_cast<double>(static_cast<REAL>(coordinate(random)));
        };
        const double x1 = real();
        const double y1 = real();
        const double x2 = real();
        const double y2 = real();
        Canvas canvas(200, 200);
        ASSERT_EQ(GdipDrawLine(canvas.graphics, pen, static_cast<REAL>(x1), static_cast<REAL>(y1),
                               static_cast<REAL>(x2), static_cast<REAL>(y2)),
                  Ok);
        const bool wide = std::abs(x2 - x1) >= std::abs(y2 - y1);
        const double from = wide ? std::min(x1, x2) : std::min(y1, y2);
        const double to = wide ? std::max(x1, x2) : std::max(y1, y2);
        for (auto major = static_cast<INT>(std::ceil(from + 1));
             major <= static_cast<INT>(std::floor(to - 1)); ++major) {
            bool found = false;
            for (INT minor = 0; minor < 200 && !found; ++minor) {
                found = (wide ? canvas.at(major, minor) : canvas.at(minor, major)) == kInk;
            }
            if (!found) {
                ++gaps;
                ADD_FAILURE() << "no pixel at " << major << " of (" << x1 << ", " << y1 << ") to ("
                              << x2 << ", " << y2 << ")";
            }
        }
        const double length = std::hypot(x2 - x1, y2 - y1);
        for (INT y = 0; y < 200; ++y) {
            for (INT x = 0; x < 200; ++x) {
                if (canvas.at(x, y) != kInk) {
                    continue;
                }
                const double across =
                    std::abs((x2 - x1) * (y - y1) - (y2 - y1) * (x - x1)) / length;
                ASSERT_LE(across, 1.0) << x << ", " << y;
            }
        }
        if (gaps > 5) {
            break;
        }
    }
}

// Only a closed figure joins its ends: an open one that comes back to its
// start keeps both caps (flat here, so the corner outside them stays empty).
TEST_F(ShapeTruthTest, OpenFiguresThatReturnToTheirStartKeepTheirCaps) {
    const GpPointF points[] = {{50, 50}, {150, 50}, {100, 150}, {50, 50}};
    GpPen pen = 0;
    ASSERT_EQ(GdipCreatePen1(kInk, 16, UnitPixel, &pen), Ok);
    GpPath open = 0;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &open), Ok);
    ASSERT_EQ(GdipAddPathLine2(open, points, 4), Ok);
    GpPath curved = 0;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &curved), Ok);
    ASSERT_EQ(GdipAddPathArc(curved, 20, 50, 60, 60, 270, 360), Ok);

    Canvas lines(200, 200);
    ASSERT_EQ(GdipDrawLines(lines.graphics, pen, points, 4), Ok);
    Canvas path(200, 200);
    ASSERT_EQ(GdipDrawPath(path.graphics, pen, open), Ok);
    Canvas closed(200, 200);
    ASSERT_EQ(GdipDrawPolygon(closed.graphics, pen, points, 3), Ok);
    // Outside both flat ends, where the closed figure's miter join reaches.
    EXPECT_EQ(closed.at(46, 44), kInk);
    EXPECT_NE(lines.at(46, 44), kInk);
    EXPECT_NE(path.at(46, 44), kInk);
    EXPECT_EQ(lines.pixels, path.pixels);

    // A whole turn of an arc is open too: its round anchors stand out of
    // the ring at the top, (50, 50), where a closed ellipse has none.
    ASSERT_EQ(GdipSetPenStartCap(pen, LineCapRoundAnchor), Ok);
    ASSERT_EQ(GdipSetPenEndCap(pen, LineCapRoundAnchor), Ok);
    Canvas turn(200, 200);
    ASSERT_EQ(GdipDrawPath(turn.graphics, pen, curved), Ok);
    Canvas arc(200, 200);
    ASSERT_EQ(GdipDrawArc(arc.graphics, pen, 20, 50, 60, 60, 270, 360), Ok);
    Canvas ellipse(200, 200);
    ASSERT_EQ(GdipDrawEllipse(ellipse.graphics, pen, 20, 50, 60, 60), Ok);
    EXPECT_EQ(turn.pixels, arc.pixels);
    EXPECT_EQ(arc.at(50, 40), kInk);
    EXPECT_EQ(ellipse.at(50, 40), 0u);
    EXPECT_EQ(ellipse.at(50, 50), kInk);
}

// Anti-aliased coverage is the shape's area in each pixel, in both pixel
// offset modes: no shift reaches it, so edges on whole pixels leave none.
TEST_F(ShapeTruthTest, AntiAliasedCoverageIsTheAreaInEachPixel) {
    for (const GpPixelOffsetMode mode : {PixelOffsetModeNone, PixelOffsetModeHalf}) {
        SCOPED_TRACE(mode);
        const double centre = mode == PixelOffsetModeHalf ? 0.5 : 0.0;
        for (const double left : {20.0, 20.25, 20.5, 33.75}) {
            Canvas canvas(100, 4);
            ASSERT_EQ(GdipSetSmoothingMode(canvas.graphics, SmoothingModeAntiAlias), Ok);
            ASSERT_EQ(GdipSetPixelOffsetMode(canvas.graphics, mode), Ok);
            const double right = left + 60;
            ASSERT_EQ(GdipFillRectangle(canvas.graphics, solidBrush(0xFF000000),
                                        static_cast<REAL>(left), -10,
                                        static_cast<REAL>(right - left), 30),
                      Ok);
            for (INT x = 0; x < canvas.width; ++x) {
                const double from = x + centre - 0.5;
                const double area =
                    std::clamp(std::min(right, from + 1) - std::max(left, from), 0.0, 1.0);
                EXPECT_NEAR(static_cast<double>(canvas.at(x, 1) >> 24), 255 * area, 2.0)
                    << "x = " << x << ", left = " << left;
            }
        }
    }
    // Two rectangles meeting at a pixel boundary leave no seam.
    Canvas seam(60, 4);
    ASSERT_EQ(GdipSetSmoothingMode(seam.graphics, SmoothingModeAntiAlias), Ok);
    ASSERT_EQ(GdipSetPixelOffsetMode(seam.graphics, PixelOffsetModeHalf), Ok);
    ASSERT_EQ(GdipFillRectangle(seam.graphics, solidBrush(0xFF000000), 20, -10, 20, 30), Ok);
    ASSERT_EQ(GdipFillRectangle(seam.graphics, solidBrush(0xFF000000), 40, -10, 15, 30), Ok);
    for (INT x = 0; x < seam.width; ++x) {
        EXPECT_EQ(seam.at(x, 1), x >= 20 && x < 55 ? 0xFF000000u : 0u) << x;
    }
}

double coveredArea(const Canvas& canvas) {
    double sum = 0;
    for (std::uint32_t pixel : canvas.pixels) {
        sum += static_cast<double>(pixel >> 24) / 255.0;
    }
    return sum;
}

// Curves are flattened finely enough that a stroke's area and a fill's area
// are the exact ones, to within what anti-aliasing rounds.
TEST_F(ShapeTruthTest, CurvedOutlinesCoverTheirExactArea) {
    const double pi = std::numbers::pi;
    struct Case {
        double radius;
        double width;
    };
    for (const Case c : {Case{45, 6}, Case{20, 2}, Case{90, 12}, Case{8, 3}}) {
        SCOPED_TRACE("radius " + std::to_string(c.radius) + ", width " + std::to_string(c.width));
        Canvas canvas(200, 200);
        ASSERT_EQ(GdipSetSmoothingMode(canvas.graphics, SmoothingModeAntiAlias), Ok);
        GpPen pen = 0;
        ASSERT_EQ(GdipCreatePen1(0xFF000000, static_cast<REAL>(c.width), UnitPixel, &pen), Ok);
        const auto corner = static_cast<REAL>(100 - c.radius);
        const auto diameter = static_cast<REAL>(2 * c.radius);
        ASSERT_EQ(GdipDrawEllipse(canvas.graphics, pen, corner, corner, diameter, diameter), Ok);
        const double outer = c.radius + c.width / 2;
        const double inner = c.radius - c.width / 2;
        const double ring = pi * (outer * outer - inner * inner);
        EXPECT_NEAR(coveredArea(canvas), ring, 0.005 * ring + 2);
        ASSERT_EQ(GdipDeletePen(pen), Ok);
    }
    for (const GpRectF box : {GpRectF{10, 20, 180, 70}, GpRectF{50.5F, 3.25F, 40, 190}}) {
        Canvas canvas(200, 200);
        ASSERT_EQ(GdipSetSmoothingMode(canvas.graphics, SmoothingModeAntiAlias), Ok);
        ASSERT_EQ(GdipFillEllipse(canvas.graphics, solidBrush(0xFF000000), box.X, box.Y, box.Width,
                                  box.Height),
                  Ok);
        const double area =
            pi * static_cast<double>(box.Width) * static_cast<double>(box.Height) / 4;
        EXPECT_NEAR(coveredArea(canvas), area, 0.002 * area + 2);
    }
}

// An aliased ellipse paints every pixel whose centre is inside it and none
// outside, but for centres within a twentieth of a pixel of the outline
// (Qt's rasteriser holds points to 1/64 pixel, and aliased shapes move
// by one such step to break ties the published way).
TEST_F(ShapeTruthTest, AliasedEllipsesKeepEveryPixelTheyHold) {
    std::mt19937 random(6);
    std::uniform_real_distribution<double> position(-20.0, 120.0);
    std::uniform_real_distribution<double> size(4.0, 160.0);
    for (int i = 0; i < 60; ++i) {
        const GpRectF box{static_cast<REAL>(position(random)), static_cast<REAL>(position(random)),
                          static_cast<REAL>(size(random)), static_cast<REAL>(size(random))};
        Canvas canvas(120, 120);
        ASSERT_EQ(
            GdipFillEllipse(canvas.graphics, solidBrush(kInk), box.X, box.Y, box.Width, box.Height),
            Ok);
        const double a = static_cast<double>(box.Width) / 2.0;
        const double b = static_cast<double>(box.Height) / 2.0;
        const double cx = static_cast<double>(box.X) + a;
        const double cy = static_cast<double>(box.Y) + b;
        for (INT y = 0; y < canvas.height; ++y) {
            for (INT x = 0; x < canvas.width; ++x) {
                const double dx = x - cx;
                const double dy = y - cy;
                const double f = dx * dx / (a * a) + dy * dy / (b * b) - 1;
                const double outside = f / (2 * std::hypot(dx / (a * a), dy / (b * b)));
                if (std::abs(outside) < 0.05) {
                    continue;
                }
                ASSERT_EQ(canvas.at(x, y) == kInk, outside < 0)
                    << x << ", " << y << " is " << outside << " outside the ellipse " << box.X
                    << ", " << box.Y << ", " << box.Width << ", " << box.Height;
            }
        }
    }
}

// Geometry far beyond the surface draws what the surface shows of it.
TEST_F(ShapeTruthTest, FarGeometryDrawsWhatTheSurfaceShows) {
    GpPen pen = 0;
    ASSERT_EQ(GdipCreatePen1(kInk, 1, UnitPixel, &pen), Ok);
    for (const double far : {1e4, 1e6, 1e9, 1e12, 1e19}) {
        SCOPED_TRACE(far);
        for (const GpSmoothingMode smoothing : {SmoothingModeNone, SmoothingModeAntiAlias}) {
            Canvas disc(100, 100);
            ASSERT_EQ(GdipSetSmoothingMode(disc.graphics, smoothing), Ok);
            ASSERT_EQ(GdipFillEllipse(disc.graphics, solidBrush(kInk), static_cast<REAL>(50 - far),
                                      static_cast<REAL>(50 - far), static_cast<REAL>(2 * far),
                                      static_cast<REAL>(2 * far)),
                      Ok);
            EXPECT_EQ(disc.mask(kInk), std::vector<std::string>(100, std::string(100, '#')));

            // A double holds a line 1e19 long only to thousands of pixels
            // near its middle.
            if (far > 1e12) {
                continue;
            }
            Canvas diagonal(100, 100);
            ASSERT_EQ(GdipSetSmoothingMode(diagonal.graphics, smoothing), Ok);
            ASSERT_EQ(GdipDrawLine(diagonal.graphics, pen, static_cast<REAL>(-far),
                                   static_cast<REAL>(-far), static_cast<REAL>(far),
                                   static_cast<REAL>(far)),
                      Ok);
            for (INT x = 0; x < 100; ++x) {
                EXPECT_NE(diagonal.at(x, x), 0u) << x;
                if (x >= 3) {
                    EXPECT_EQ(diagonal.at(x - 3, x), 0u) << x;
                }
            }
        }
    }
}

} // namespace
} // namespace vellumark::gdiplus::testing
