// Regions of curved and slanted shapes against a truth the test computes
// itself: random combine trees of rectangles, rotated rectangles, ellipses
// and Bézier figures, asked point by point, scanned, turned into a GDI
// region and written out as region data. Curves are flattened by the
// library, so points closer to any outline than the flattening tolerance
// are left undecided; scans, HRGNs and region data must agree with the
// region's own point test everywhere.
#include "combine_truth.h"
#include "gdiplus/gdi.h"
#include "gdiplus/gdiplus.h"
#include "graphics_canvas.h"
#include "support/started_library.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vellumark::gdiplus::testing {
namespace {

using RegionTruthTest = StartedLibrary;

// How far the library's flattened outlines may stray from the true curves.
constexpr double kFlatteningClearance = 0.3;
// The sampled square: shapes lie within it.
constexpr int kSide = 48;

struct Point {
    double x;
    double y;
};

// A coordinate as the library holds it, so the truth and the library see
// one shape.
double atReal(double v) {
    return static_cast<double>(static_cast<REAL>(v));
}

double segmentDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Odd-even membership and distance to the outline of a closed polygon.
bool polygonHolds(const std::vector<Point>& polygon, Point p) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i];
        const Point b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

double polygonClearance(const std::vector<Point>& polygon, Point p) {
    double nearest = 1e300;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        nearest = std::min(nearest, segmentDistance(p, polygon[j], polygon[i]));
    }
    return nearest;
}

// A leaf of a combine tree: the library region, and the test's own idea of
// which points it holds and how far a point is from its outline.
struct Leaf {
    std::string name;
    std::function<GpRegion()> make;
    std::function<bool(Point)> holds;
    std::function<double(Point)> clearance;
};

GpRegion regionOfPath(const std::function<void(GpPath)>& build) {
    GpPath path = 0;
    EXPECT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
    build(path);
    GpRegion region = 0;
    EXPECT_EQ(GdipCreateRegionPath(path, &region), Ok);
    EXPECT_EQ(GdipDeletePath(path), Ok);
    return region;
}

Leaf polygonLeaf(std::string name, std::vector<Point> polygon) {
    return {std::move(name),
            [polygon] {
                return regionOfPath([&](GpPath path) {
                    std::vector<GpPointF> points;
                    for (const Point& p : polygon) {
                        points.push_back({static_cast<REAL>(p.x), static_cast<REAL>(p.y)});
                    }
                    EXPECT_EQ(
                        GdipAddPathPolygon(path, points.data(), static_cast<INT>(points.size())),
                        Ok);
                });
            },
            [polygon](Point p) { return polygonHolds(polygon, p); },
            [polygon](Point p) { return polygonClearance(polygon, p); }};
}

Leaf rectLeaf(double x, double y, double w, double h) {
    const auto rx = static_cast<REAL>(x);
    const auto ry = static_cast<REAL>(y);
    const auto rw = static_cast<REAL>(w);
    const auto rh = static_cast<REAL>(h);
    const double left = static_cast<double>(rx);
    const double top = static_cast<double>(ry);
    const double right = static_cast<double>(rx + rw);
    const double bottom = static_cast<double>(ry + rh);
    std::vector<Point> box = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    return {"rect",
            [=] {
                const GpRectF rect{rx, ry, rw, rh};
                GpRegion region = 0;
                EXPECT_EQ(GdipCreateRegionRect(&rect, &region), Ok);
                return region;
            },
            [box](Point p) { return polygonHolds(box, p); },
            [box](Point p) { return polygonClearance(box, p); }};
}

Leaf ellipseLeaf(double x, double y, double w, double h) {
    const double cx = x + w / 2;
    const double cy = y + h / 2;
    const auto normalized = [=](Point p) {
        return std::hypot((p.x - cx) / (w / 2), (p.y - cy) / (h / 2));
    };
    return {"ellipse",
            [=] {
                return regionOfPath([&](GpPath path) {
                    EXPECT_EQ(GdipAddPathEllipse(path, static_cast<REAL>(x), static_cast<REAL>(y),
                                                 static_cast<REAL>(w), static_cast<REAL>(h)),
                              Ok);
                });
            },
            [=](Point p) { return normalized(p) < 1; },
            // In the unit circle's space a point is |r - 1| from the
            // outline; mapping back shrinks distances by at most the
            // shorter semi-axis.
            [=](Point p) { return std::abs(normalized(p) - 1) * std::min(w, h) / 2; }};
}

// A figure of two cubic Béziers closed by a line; the truth flattens the
// curves far finer than the library does.
Leaf bezierLeaf(std::array<Point, 7> c) {
    std::vector<Point> fine;
    for (int segment = 0; segment < 2; ++segment) {
        const Point* q = &c[static_cast<std::size_t>(segment) * 3];
        const Point end = q[3];
        for (int i = 0; i < 512; ++i) {
            const double t = i / 512.0;
            const double s = 1 - t;
            fine.push_back({s * s * s * q[0].x + 3 * s * s * t * q[1].x + 3 * s * t * t * q[2].x +
                                t * t * t * end.x,
                            s * s * s * q[0].y + 3 * s * s * t * q[1].y + 3 * s * t * t * q[2].y +
                                t * t * t * end.y});
        }
    }
    return {"bezier",
            [c] {
                return regionOfPath([&](GpPath path) {
                    std::array<GpPointF, 7> points{};
                    for (std::size_t i = 0; i < 7; ++i) {
                        points[i] = {static_cast<REAL>(c[i].x), static_cast<REAL>(c[i].y)};
                    }
                    EXPECT_EQ(GdipAddPathBeziers(path, points.data(), 7), Ok);
                    EXPECT_EQ(GdipClosePathFigure(path), Ok);
                });
            },
            [fine](Point p) { return polygonHolds(fine, p); },
            [fine](Point p) { return polygonClearance(fine, p); }};
}

Leaf randomLeaf(std::mt19937& random) {
    // Within the sampled square, Bézier control points and turned corners too.
    std::uniform_real_distribution<double> at(12, kSide - 30);
    std::uniform_real_distribution<double> size(3, 18);
    const double x = atReal(at(random));
    const double y = atReal(at(random));
    const double w = atReal(size(random));
    const double h = atReal(size(random));
    switch (random() % 5) {
    case 0:
        return rectLeaf(std::round(x), std::round(y), std::round(w), std::round(h));
    case 1:
        return rectLeaf(x, y, w, h);
    case 2: {
        const double angle = std::uniform_real_distribution<double>(0, 3.14159)(random);
        const double cx = x + w / 2;
        const double cy = y + h / 2;
        std::vector<Point> corners;
        for (const auto& [u, v] :
             {std::pair{-w, -h}, std::pair{w, -h}, std::pair{w, h}, std::pair{-w, h}}) {
            corners.push_back({atReal(cx + (u * std::cos(angle) - v * std::sin(angle)) / 2),
                               atReal(cy + (u * std::sin(angle) + v * std::cos(angle)) / 2)});
        }
        return polygonLeaf("rotated rect", corners);
    }
    case 3:
        return ellipseLeaf(x, y, w, h);
    default: {
        std::array<Point, 7> c{};
        for (Point& p : c) {
            p = {atReal(x + w * std::uniform_real_distribution<double>(-0.5, 1.5)(random)),
                 atReal(y + h * std::uniform_real_distribution<double>(-0.5, 1.5)(random))};
        }
        return bezierLeaf(c);
    }
    }
}

// A combine tree: a chain of leaves, some of them pairs combined first.
struct Tree {
    GpRegion region = 0;
    std::function<bool(Point)> holds;
    std::function<double(Point)> clearance;
    std::string description;
};

Tree leafTree(const Leaf& leaf) {
    return {leaf.make(), leaf.holds, leaf.clearance, leaf.name};
}

void combineInto(Tree& tree, Tree other, GpCombineMode mode) {
    EXPECT_EQ(GdipCombineRegionRegion(tree.region, other.region, mode), Ok);
    EXPECT_EQ(GdipDeleteRegion(other.region), Ok);
    tree.holds = [a = tree.holds, b = other.holds, mode](Point p) {
        return combinedTruth(mode, a(p), b(p));
    };
    tree.clearance = [a = tree.clearance, b = other.clearance](Point p) {
        return std::min(a(p), b(p));
    };
    tree.description =
        "(" + tree.description + " " + std::to_string(mode) + " " + other.description + ")";
}

Tree randomTree(std::mt19937& random) {
    Tree tree = leafTree(randomLeaf(random));
    const int combines = 1 + static_cast<int>(random() % 5);
    for (int i = 0; i < combines; ++i) {
        Tree other = leafTree(randomLeaf(random));
        if (random() % 3 == 0) {
            combineInto(other, leafTree(randomLeaf(random)),
                        CombineModeIntersect + static_cast<int>(random() % 5));
        }
        combineInto(tree, std::move(other), CombineModeIntersect + static_cast<int>(random() % 5));
    }
    return tree;
}

bool visible(GpRegion region, double x, double y) {
    BOOL result = -1;
    EXPECT_EQ(
        GdipIsVisibleRegionPoint(region, static_cast<REAL>(x), static_cast<REAL>(y), 0, &result),
        Ok);
    return result != 0;
}

// The whole units the region's scans hold, as y * kSide + x.
std::set<int> scannedUnits(GpRegion region) {
    GpMatrix identity = 0;
    EXPECT_EQ(GdipCreateMatrix(&identity), Ok);
    UINT count = 0;
    EXPECT_EQ(GdipGetRegionScansCount(region, &count, identity), Ok);
    std::vector<GpRect> rects(count);
    INT written = static_cast<INT>(count);
    EXPECT_EQ(GdipGetRegionScansI(region, rects.data(), &written, identity), Ok);
    EXPECT_EQ(GdipDeleteMatrix(identity), Ok);
    std::set<int> units;
    for (const GpRect& r : rects) {
        EXPECT_GE(r.X, 0);
        EXPECT_GE(r.Y, 0);
        EXPECT_LE(r.X + r.Width, kSide);
        EXPECT_LE(r.Y + r.Height, kSide);
        for (int y = r.Y; y < r.Y + r.Height; ++y) {
            for (int x = r.X; x < r.X + r.Width; ++x) {
                EXPECT_TRUE(units.insert(y * kSide + x).second) << "scans overlap";
            }
        }
    }
    return units;
}

GpRegion roundTripped(GpRegion region) {
    UINT size = 0;
    EXPECT_EQ(GdipGetRegionDataSize(region, &size), Ok);
    std::vector<BYTE> data(size);
    UINT filled = 0;
    EXPECT_EQ(GdipGetRegionData(region, data.data(), size, &filled), Ok);
    GpRegion copy = 0;
    EXPECT_EQ(GdipCreateRegionRgnData(data.data(), static_cast<INT>(filled), &copy), Ok);
    return copy;
}

TEST_F(RegionTruthTest, RandomCombineTreesOfCurvedShapesAgreeWithTheTruthAndTheirScans) {
    Canvas canvas(kSide, kSide);
    std::mt19937 random(20261214);
    int decided = 0;
    for (int round = 0; round < 120; ++round) {
        Tree tree = randomTree(random);
        if (round % 3 == 0) {
            // Moved after it is built: its area goes along, whatever form
            // it is held in.
            ASSERT_EQ(GdipTranslateRegion(tree.region, 0.375F, -0.625F), Ok);
            tree.holds = [holds = tree.holds](Point p) {
                return holds({p.x - 0.375, p.y + 0.625});
            };
            tree.clearance = [clearance = tree.clearance](Point p) {
                return clearance({p.x - 0.375, p.y + 0.625});
            };
            tree.description += " moved";
        }
        SCOPED_TRACE(tree.description);
        // Off-centre samples, against the truth where it is decided.
        int wrong = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const Point p{x + 0.3125, y + 0.6875};
                if (tree.clearance(p) > kFlatteningClearance) {
                    ++decided;
                    wrong += visible(tree.region, p.x, p.y) != tree.holds(p) ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(wrong, 0);

        // Scans, the GDI region and the region read back from its data
        // all agree with the point test at every unit's centre.
        const std::set<int> scanned = scannedUnits(tree.region);
        HRGN gdiRegion = 0;
        ASSERT_EQ(GdipGetRegionHRgn(tree.region, canvas.graphics, &gdiRegion), Ok);
        const GpRegion copy = roundTripped(tree.region);
        int scanWrong = 0;
        int gdiWrong = 0;
        int dataWrong = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const bool in = visible(tree.region, x + 0.5, y + 0.5);
                scanWrong += scanned.contains(y * kSide + x) != in ? 1 : 0;
                gdiWrong += (GdiplusGdiPtInRegion(gdiRegion, x, y) != 0) != in ? 1 : 0;
                dataWrong += visible(copy, x + 0.5, y + 0.5) != in ? 1 : 0;
            }
        }
        EXPECT_EQ(scanWrong, 0);
        EXPECT_EQ(gdiWrong, 0);
        EXPECT_EQ(dataWrong, 0);
        EXPECT_TRUE(GdiplusGdiDeleteObject(gdiRegion));
        EXPECT_EQ(GdipDeleteRegion(copy), Ok);
        EXPECT_EQ(GdipDeleteRegion(tree.region), Ok);
    }
    // Most samples are decided: the clearance does not hide the test.
    EXPECT_GT(decided, 120 * kSide * kSide * 3 / 4);
}

// Units wholly inside a slanted or curved outline are in its scans, and
// units wholly outside are out, whatever the outline's vertices round to.
TEST_F(RegionTruthTest, ScansOfSlantedAndCurvedShapesHoldTheUnitsWhollyInside) {
    const std::vector<Point> star = [] {
        std::vector<Point> points;
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 == 0 ? 20 : 8;
            const double angle = i * 3.14159265358979 / 5 + 0.1;
            points.push_back(
                {atReal(24 + radius * std::sin(angle)), atReal(24 - radius * std::cos(angle))});
        }
        return points;
    }();
    const double c = std::cos(3.14159265358979 / 6);
    const double s = std::sin(3.14159265358979 / 6);
    std::vector<Point> rotated;
    for (const auto& [u, v] : {std::pair{-15.0, -10.0}, std::pair{15.0, -10.0},
                               std::pair{15.0, 10.0}, std::pair{-15.0, 10.0}}) {
        rotated.push_back({atReal(24 + u * c - v * s), atReal(24 + u * s + v * c)});
    }
    const Leaf leaves[] = {polygonLeaf("rotated by 30 degrees", rotated), polygonLeaf("star", star),
                           ellipseLeaf(4.5, 9.25, 39, 29)};
    for (const Leaf& leaf : leaves) {
        SCOPED_TRACE(leaf.name);
        const GpRegion region = leaf.make();
        const std::set<int> scanned = scannedUnits(region);
        int wholly = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const Point centre{x + 0.5, y + 0.5};
                // Half a diagonal from the centre reaches every corner.
                if (leaf.clearance(centre) > std::sqrt(0.5) + kFlatteningClearance) {
                    ++wholly;
                    EXPECT_EQ(scanned.contains(y * kSide + x), leaf.holds(centre)) << x << "," << y;
                }
            }
        }
        EXPECT_GT(wholly, 1000);
        EXPECT_EQ(GdipDeleteRegion(region), Ok);
    }
}

// Many scattered round shapes united one at a time, as a hit-test map
// would be built: the region, and a surface clipped to it, hold what the
// shapes hold.
TEST_F(RegionTruthTest, ManyScatteredEllipsesUniteIntoTheirUnion) {
    constexpr int kWidth = 640;
    constexpr int kHeight = 360;
    std::mt19937 random(7);
    std::vector<Leaf> ellipses;
    GpRegion region = 0;
    ASSERT_EQ(GdipCreateRegion(&region), Ok);
    ASSERT_EQ(GdipSetEmpty(region), Ok);
    for (int i = 0; i < 400; ++i) {
        const auto x = static_cast<double>(random() % (kWidth - 20));
        const auto y = static_cast<double>(random() % (kHeight - 20));
        ellipses.push_back(ellipseLeaf(x, y, 15, 11));
        const GpRegion one = ellipses.back().make();
        ASSERT_EQ(GdipCombineRegionRegion(region, one, CombineModeUnion), Ok);
        ASSERT_EQ(GdipDeleteRegion(one), Ok);
    }
    Canvas canvas(kWidth, kHeight);
    ASSERT_EQ(GdipSetClipRegion(canvas.graphics, region, CombineModeReplace), Ok);
    int wrong = 0;
    int clipWrong = 0;
    int inside = 0;
    for (int y = 0; y < kHeight; y += 2) {
        for (int x = 0; x < kWidth; x += 2) {
            const Point p{x + 0.3125, y + 0.6875};
            bool holds = false;
            bool decided = true;
            for (const Leaf& e : ellipses) {
                holds = holds || e.holds(p);
                decided = decided && e.clearance(p) > kFlatteningClearance;
            }
            const bool in = visible(region, p.x, p.y);
            BOOL clipped = -1;
            ASSERT_EQ(GdipIsVisiblePoint(canvas.graphics, static_cast<REAL>(p.x),
                                         static_cast<REAL>(p.y), &clipped),
                      Ok);
            clipWrong += (clipped != 0) != in ? 1 : 0;
            if (decided) {
                wrong += in != holds ? 1 : 0;
                inside += holds ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(clipWrong, 0);
    EXPECT_GT(inside, 2000);
    EXPECT_EQ(GdipDeleteRegion(region), Ok);
}

} // namespace
} // namespace vellumark::gdiplus::testing
