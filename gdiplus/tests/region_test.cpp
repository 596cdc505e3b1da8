// Regions: combine modes, the infinite and empty states, movement, queries,
// and filling a region on a surface.
#include "gdiplus/gdiplus.h"
#include "graphics_canvas.h"
#include "support/started_library.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace vellumark::gdiplus::testing {
namespace {

using RegionTest = StartedLibrary;

constexpr ARGB kInk = 0xFF0000FF;

// Builds a region from an integer rectangle. It uses EXPECT_EQ rather than ASSERT_EQ because
// gtest's fatal assertions only compile in functions returning void. A failed create is still
// reported, and the caller gets whatever handle the call left.
GpRegion rectRegion(INT x, INT y, INT width, INT height) {
    const GpRect rect{x, y, width, height};
    GpRegion region = 0;
    EXPECT_EQ(GdipCreateRegionRectI(&rect, &region), Ok);
    return region;
}

// Passes 0 for the graphics argument, which the point query accepts. The -1 start is neither FALSE
// nor TRUE, so a call that fails without writing the result still shows through the EXPECT.
bool visible(GpRegion region, REAL x, REAL y) {
    BOOL result = -1;
    EXPECT_EQ(GdipIsVisibleRegionPoint(region, x, y, 0, &result), Ok);
    return result != 0;
}

// The -1 fill makes an unwritten rectangle differ from every expected bound in this file.
GpRectF bounds(GpRegion region, GpGraphics graphics) {
    GpRectF rect{-1, -1, -1, -1};
    EXPECT_EQ(GdipGetRegionBounds(region, graphics, &rect), Ok);
    return rect;
}

// Exact float equality holds here because every expected bound in this file is a whole number, or
// a power of two, that a REAL holds exactly.
void expectRect(const GpRectF& rect, REAL x, REAL y, REAL width, REAL height) {
    EXPECT_EQ(rect.X, x);
    EXPECT_EQ(rect.Y, y);
    EXPECT_EQ(rect.Width, width);
    EXPECT_EQ(rect.Height, height);
}

// Probe points for A = (0, 0, 10, 10) and B = (5, 5, 10, 10): in A only, in
// both, in B only, in neither.
constexpr GpPointF kProbes[] = {{2, 2}, {7, 7}, {12, 12}, {20, 20}};

// Gives one character per kProbes point, '#' inside and '.' outside, in probe order. So "###."
// means A only, both and B only are in, and neither is out.
std::string probe(GpRegion region) {
    std::string seen;
    for (const GpPointF& p : kProbes) {
        seen += visible(region, p.X, p.Y) ? '#' : '.';
    }
    return seen;
}

TEST_F(RegionTest, CombineModesGiveTheirAreaWhateverFormTheOtherAreaTakes) {
    struct Mode {
        GpCombineMode mode;
        const char* expected; // A only, both, B only, neither
    };
    // Expected strings follow the probe order. Replace yields B itself, and Complement is B minus
    // A, the reverse of Exclude.
    const Mode modes[] = {
        {CombineModeReplace, ".##."}, {CombineModeIntersect, ".#.."},
        {CombineModeUnion, "###."},   {CombineModeXor, "#.#."},
        {CombineModeExclude, "#..."}, {CombineModeComplement, "..#."},
    };
    // B as a rectangle of either type, a path and a region.
    const std::function<GpStatus(GpRegion, GpCombineMode)> forms[] = {
        [](GpRegion r, GpCombineMode m) {
            const GpRectF b{5, 5, 10, 10};
            return GdipCombineRegionRect(r, &b, m);
        },
        [](GpRegion r, GpCombineMode m) {
            const GpRect b{5, 5, 10, 10};
            return GdipCombineRegionRectI(r, &b, m);
        },
        [](GpRegion r, GpCombineMode m) {
            // The path holds one rectangle, so its fill mode cannot change its area.
            GpPath path = 0;
            EXPECT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
            EXPECT_EQ(GdipAddPathRectangleI(path, 5, 5, 10, 10), Ok);
            return GdipCombineRegionPath(r, path, m);
        },
        [](GpRegion r, GpCombineMode m) {
            // A fresh operand region is created on every call.
            return GdipCombineRegionRegion(r, rectRegion(5, 5, 10, 10), m);
        },
    };
    // Every form meets every mode. A is rebuilt for each pair because combining rewrites the
    // target region in place.
    for (std::size_t form = 0; form < std::size(forms); ++form) {
        for (const Mode& m : modes) {
            const GpRegion a = rectRegion(0, 0, 10, 10);
            ASSERT_EQ(forms[form](a, m.mode), Ok);
            EXPECT_EQ(probe(a), m.expected) << "mode " << m.mode << ", form " << form;
        }
    }
}

TEST_F(RegionTest, IntersectionHasHalfOpenEdgesAndMovesWithTranslation) {
    Canvas canvas(4, 4);
    const GpRegion region = rectRegion(0, 0, 10, 10);
    const GpRectF second{5, 5, 10, 10};
    // (0, 0, 10, 10) intersected with (5, 5, 10, 10) is (5, 5, 5, 5).
    ASSERT_EQ(GdipCombineRegionRect(region, &second, CombineModeIntersect), Ok);
    expectRect(bounds(region, canvas.graphics), 5, 5, 5, 5);
    EXPECT_TRUE(visible(region, 6, 6));
    EXPECT_FALSE(visible(region, 2, 2));
    EXPECT_TRUE(visible(region, 5, 5)) << "left and top edges are inside";
    EXPECT_FALSE(visible(region, 10, 7)) << "the right edge is outside";
    EXPECT_FALSE(visible(region, 7, 10)) << "the bottom edge is outside";

    // Translating by (3, 4) moves the bounds to (8, 9). The integer translate by (-8, -9) then
    // brings the left edge back to 0, which the integer bounds read below.
    ASSERT_EQ(GdipTranslateRegion(region, 3, 4), Ok);
    expectRect(bounds(region, canvas.graphics), 8, 9, 5, 5);
    ASSERT_EQ(GdipTranslateRegionI(region, -8, -9), Ok);
    GpRect whole{-1, -1, -1, -1};
    ASSERT_EQ(GdipGetRegionBoundsI(region, canvas.graphics, &whole), Ok);
    EXPECT_EQ(whole.X, 0);
    EXPECT_EQ(whole.Width, 5);

    GpMatrix scale = 0;
    // Matrix (2, 0, 0, 3, 1, 0) maps x to 2x + 1 and y to 3y. So (0, 0, 5, 5) spans x 1 to 11 and
    // y 0 to 15, giving bounds (1, 0, 10, 15).
    ASSERT_EQ(GdipCreateMatrix2(2, 0, 0, 3, 1, 0, &scale), Ok);
    ASSERT_EQ(GdipTransformRegion(region, scale), Ok);
    expectRect(bounds(region, canvas.graphics), 1, 0, 10, 15);
}

TEST_F(RegionTest, InfiniteAndEmptyRegionsKeepTheirStatesThroughCombining) {
    Canvas canvas(4, 4);
    // Runs a yes/no query such as GdipIsInfiniteRegion against the canvas graphics, with -1 as the
    // unwritten sentinel.
    auto is = [&](GpStatus (*query)(GpRegion, GpGraphics, BOOL*), GpRegion region) {
        BOOL result = -1;
        EXPECT_EQ(query(region, canvas.graphics, &result), Ok);
        return result != 0;
    };
    GpRegion region = 0;
    ASSERT_EQ(GdipCreateRegion(&region), Ok);
    EXPECT_TRUE(is(GdipIsInfiniteRegion, region));
    EXPECT_FALSE(is(GdipIsEmptyRegion, region));
    // The infinite region reports a square of side 8388608 = 2^23 centred on the origin, running
    // from -2^22 to 2^22 on each axis.
    expectRect(bounds(region, canvas.graphics), -4194304, -4194304, 8388608, 8388608);
    // A point a million units out, well past that square, still counts as inside.
    EXPECT_TRUE(visible(region, -1e6F, 1e6F));
    ASSERT_EQ(GdipTranslateRegion(region, 5, 5), Ok);
    EXPECT_TRUE(is(GdipIsInfiniteRegion, region)) << "moving infinity changes nothing";

    // Intersecting makes it finite; uniting with infinity makes it infinite again.
    const GpRect box{1, 1, 2, 2};
    // Intersecting infinity with (1, 1, 2, 2) leaves exactly that box.
    ASSERT_EQ(GdipCombineRegionRectI(region, &box, CombineModeIntersect), Ok);
    EXPECT_FALSE(is(GdipIsInfiniteRegion, region));
    expectRect(bounds(region, canvas.graphics), 1, 1, 2, 2);
    GpRegion everything = 0;
    ASSERT_EQ(GdipCreateRegion(&everything), Ok);
    // Uniting with a separate infinite region restores the infinite state, not just a large finite
    // one.
    ASSERT_EQ(GdipCombineRegionRegion(region, everything, CombineModeUnion), Ok);
    EXPECT_TRUE(is(GdipIsInfiniteRegion, region));

    // Excluding a hole from infinity leaves everything but the hole.
    ASSERT_EQ(GdipCombineRegionRectI(region, &box, CombineModeExclude), Ok);
    // Even though nearly everything is still covered, the region no longer reports itself
    // infinite.
    EXPECT_FALSE(is(GdipIsInfiniteRegion, region));
    EXPECT_FALSE(visible(region, 2, 2));
    EXPECT_TRUE(visible(region, 100, -100));

    ASSERT_EQ(GdipSetEmpty(region), Ok);
    EXPECT_TRUE(is(GdipIsEmptyRegion, region));
    expectRect(bounds(region, canvas.graphics), 0, 0, 0, 0);
    // Complement on an empty region gives the box minus nothing, so (2, 2) is inside.
    ASSERT_EQ(GdipCombineRegionRectI(region, &box, CombineModeComplement), Ok);
    EXPECT_TRUE(visible(region, 2, 2));
    // A region xor itself, and an area-less rectangle, are empty.
    ASSERT_EQ(GdipCombineRegionRegion(region, region, CombineModeXor), Ok);
    EXPECT_TRUE(is(GdipIsEmptyRegion, region));
    // Zero width makes (3, 3, 0, 5) empty despite its height of 5.
    EXPECT_TRUE(is(GdipIsEmptyRegion, rectRegion(3, 3, 0, 5)));
    // SetInfinite recovers the infinite state straight from an empty region.
    ASSERT_EQ(GdipSetInfinite(region), Ok);
    EXPECT_TRUE(is(GdipIsInfiniteRegion, region));
}

TEST_F(RegionTest, EqualityComparesAreasNotHowTheyWereBuilt) {
    Canvas canvas(4, 4);
    const GpRegion whole = rectRegion(0, 0, 10, 10);
    const GpRegion halves = rectRegion(0, 0, 10, 4);
    const GpRect lower{0, 4, 10, 6};
    // (0, 0, 10, 4) united with (0, 4, 10, 6) covers (0, 0, 10, 10) with a seam at y 4.
    ASSERT_EQ(GdipCombineRegionRectI(halves, &lower, CombineModeUnion), Ok);
    GpRegion mirrored = 0;
    // Negative width and height run from 10 back to 0 on both axes, the same area as (0, 0, 10,
    // 10).
    const GpRectF flipped{10, 10, -10, -10};
    ASSERT_EQ(GdipCreateRegionRect(&flipped, &mirrored), Ok);
    GpRegion copy = 0;
    ASSERT_EQ(GdipCloneRegion(whole, &copy), Ok);
    // Moving only the clone also shows that the clone shares no state with whole, which stays put.
    ASSERT_EQ(GdipTranslateRegionI(copy, 1, 0), Ok);

    auto equal = [&](GpRegion a, GpRegion b) {
        BOOL result = -1;
        EXPECT_EQ(GdipIsEqualRegion(a, b, canvas.graphics, &result), Ok);
        return result != 0;
    };
    EXPECT_TRUE(equal(whole, halves));
    EXPECT_TRUE(equal(whole, mirrored));
    EXPECT_FALSE(equal(whole, copy)) << "the clone moved on its own";
    GpRegion infinite = 0;
    ASSERT_EQ(GdipCreateRegion(&infinite), Ok);
    EXPECT_FALSE(equal(whole, infinite));
    // An infinite region compares equal to itself.
    EXPECT_TRUE(equal(infinite, infinite));
}

// Two combs of 300 teeth at right angles: each is a simple outline, but
// together their edges cross 360,000 times, which would keep Qt's boolean
// busy for many seconds. Such a combine is refused and leaves the region
// as it was; a plain one still runs.
TEST_F(RegionTest, ACombineTooCostlyToComputeIsRefused) {
    constexpr int kTeeth = 300;
    // Builds a polygon comb: a spine between y = kLong and kLong + 1, with kTeeth teeth hanging
    // from it down to y = 0.25. Tooth i spans x 2i + 0.25 to 2i + 0.75, and lying swaps X and Y so
    // its teeth run horizontally.
    const auto comb = [](bool upright) {
        // Off whole units, so that the region keeps its outline.
        constexpr REAL kLong = 2 * kTeeth + 0.25F;
        std::vector<GpPointF> points{{0.25F, kLong + 1}};
        for (int i = 0; i < kTeeth; ++i) {
            const REAL x = static_cast<REAL>(2 * i) + 0.25F;
            // Each tooth adds its two corners at y = 0.25 and its right corner where it meets the
            // spine.
            points.insert(points.end(), {{x, 0.25F}, {x + 0.5F, 0.25F}, {x + 0.5F, kLong}});
            // The step along the spine is skipped after the last tooth. Its right side at x 598.75
            // goes straight up to the closing corner at (2 * 300 - 1.25, kLong + 1).
            if (i + 1 < kTeeth) {
                points.push_back({x + 2, kLong});
            }
        }
        points.push_back({2 * kTeeth - 1.25F, kLong + 1});
        if (!upright) {
            for (GpPointF& p : points) {
                std::swap(p.X, p.Y);
            }
        }
        GpPath path = 0;
        EXPECT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
        EXPECT_EQ(GdipAddPathPolygon(path, points.data(), static_cast<INT>(points.size())), Ok);
        return path;
    };
    const GpPath upright = comb(true);
    const GpPath lying = comb(false);
    GpRegion region = 0;
    ASSERT_EQ(GdipCreateRegionPath(upright, &region), Ok);
    // 300 upright teeth with two long edges each, against 300 lying ones, cross 600 x 600 =
    // 360,000 times in every mode listed.
    for (const GpCombineMode mode :
         {CombineModeIntersect, CombineModeXor, CombineModeExclude, CombineModeComplement}) {
        SCOPED_TRACE(mode);
        // The refusal is reported as OutOfMemory. The probes then show the upright comb unchanged
        // after each refused mode.
        EXPECT_EQ(GdipCombineRegionPath(region, lying, mode), OutOfMemory);
        EXPECT_TRUE(visible(region, 0.5F, 10.5F)) << "a tooth";
        EXPECT_FALSE(visible(region, 1.5F, 10.5F)) << "between teeth";
    }
    // A small corner box is a plain combine that still succeeds. (0.5, 1.5) lies in tooth 0 inside
    // the box, while (0.5, 10.5) is in the tooth but outside it.
    const GpRectF corner{0, 0, 4.5F, 4.5F};
    EXPECT_EQ(GdipCombineRegionRect(region, &corner, CombineModeIntersect), Ok);
    EXPECT_TRUE(visible(region, 0.5F, 1.5F));
    EXPECT_FALSE(visible(region, 0.5F, 10.5F));
    GdipDeletePath(upright);
    GdipDeletePath(lying);
    GdipDeleteRegion(region);
}

TEST_F(RegionTest, PathRegionsFollowTheFillModeAndRectanglesNeedArea) {
    for (GpFillMode mode : {FillModeAlternate, FillModeWinding}) {
        GpPath path = 0;
        ASSERT_EQ(GdipCreatePath(mode, &path), Ok);
        ASSERT_EQ(GdipAddPathRectangleI(path, 0, 0, 10, 10), Ok);
        // The inner rectangle runs in the same direction as the outer one. Under winding its
        // points count twice and stay filled; under alternate it becomes a hole.
        ASSERT_EQ(GdipAddPathRectangleI(path, 3, 3, 4, 4), Ok);
        GpRegion region = 0;
        ASSERT_EQ(GdipCreateRegionPath(path, &region), Ok);
        EXPECT_TRUE(visible(region, 1, 1));
        EXPECT_EQ(visible(region, 5, 5), mode == FillModeWinding) << mode;
        struct Probe {
            GpRect rect;
            bool expected;
        };
        // The expectations show that a rectangle counts as visible once any of its area overlaps
        // the region.
        const Probe probes[] = {
            {{8, 8, 5, 5}, true},                    // overlaps a corner
            {{10, 0, 3, 3}, false},                  // touches the right edge only
            {{4, 4, 2, 2}, mode == FillModeWinding}, // inside the hole
            {{1, 1, 0, 4}, false},                   // no area
        };
        for (const Probe& p : probes) {
            BOOL result = -1;
            // Graphics 0 again, as in visible().
            ASSERT_EQ(GdipIsVisibleRegionRectI(region, p.rect.X, p.rect.Y, p.rect.Width,
                                               p.rect.Height, 0, &result),
                      Ok);
            EXPECT_EQ(result != 0, p.expected) << p.rect.X << "," << p.rect.Y << " mode " << mode;
        }
    }
}

TEST_F(RegionTest, QueriesRefuseBadSurfacesAndBadNumbers) {
    Canvas canvas(4, 4);
    const GpRegion region = rectRegion(0, 0, 4, 4);
    GpMatrix notASurface = 0;
    ASSERT_EQ(GdipCreateMatrix(&notASurface), Ok);
    BOOL result = 0;
    // A real graphics is accepted, but a matrix handle passed where a graphics is expected is
    // refused.
    EXPECT_EQ(GdipIsVisibleRegionPoint(region, 1, 1, canvas.graphics, &result), Ok);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(GdipIsVisibleRegionPoint(region, 1, 1, notASurface, &result), InvalidParameter);
    // Unlike the point query, GdipIsEmptyRegion refuses a null graphics.
    EXPECT_EQ(GdipIsEmptyRegion(region, 0, &result), InvalidParameter);
    // A NaN coordinate, an infinite rectangle field and a NaN offset are each refused.
    EXPECT_EQ(GdipIsVisibleRegionPoint(region, NAN, 1, 0, &result), InvalidParameter);
    const GpRectF nonFinite{0, 0, INFINITY, 1};
    EXPECT_EQ(GdipCombineRegionRect(region, &nonFinite, CombineModeUnion), InvalidParameter);
    EXPECT_EQ(GdipTranslateRegion(region, 0, NAN), InvalidParameter);
    // made starts at 7, so the check below shows that a failed create resets the output to 0.
    GpRegion made = 7;
    EXPECT_EQ(GdipCreateRegionRect(&nonFinite, &made), InvalidParameter);
    EXPECT_EQ(made, 0u);

    // The infinite region's integer bounds fit; a region scaled far beyond
    // INT range reports an overflow instead of a wrapped rectangle.
    GpMatrix huge = 0;
    // Scaling (0, 0, 4, 4) by 10^9 puts the far edge near 4 x 10^9, above the INT maximum of
    // 2147483647.
    ASSERT_EQ(GdipCreateMatrix2(1e9F, 0, 0, 1e9F, 0, 0, &huge), Ok);
    ASSERT_EQ(GdipTransformRegion(region, huge), Ok);
    GpRect whole{};
    EXPECT_EQ(GdipGetRegionBoundsI(region, canvas.graphics, &whole), ValueOverflow);

    // Finite fields whose far edge overflows a REAL: the region stays usable
    // through transforms instead of carrying an infinity into Qt's booleans.
    const GpRectF overflowing{-3e38F, 0.5F, -3e38F, 10};
    GpRegion far = 0;
    ASSERT_EQ(GdipCreateRegionRect(&overflowing, &far), Ok);
    GpMatrix shrink = 0;
    ASSERT_EQ(GdipCreateMatrix2(0.875F, 0, 0, 0.875F, 2, 2, &shrink), Ok);
    // After shrinking by 0.875 and moving by 2, the bounds must be finite. An xor with the
    // 10^9-scaled region must also still succeed.
    EXPECT_EQ(GdipTransformRegion(far, shrink), Ok);
    GpRectF farBounds{};
    EXPECT_EQ(GdipGetRegionBounds(far, canvas.graphics, &farBounds), Ok);
    EXPECT_TRUE(std::isfinite(farBounds.X) && std::isfinite(farBounds.Width));
    EXPECT_EQ(GdipCombineRegionRegion(far, region, CombineModeXor), Ok);
}

// Little-endian region data: the header (size, checksum, version, children)
// around `nodes`.
std::vector<BYTE> regionData(std::vector<std::uint32_t> nodes) {
    // Header words are the size, a checksum and a children count, both left 0 here, and the
    // version.
    std::vector<std::uint32_t> words = {0, 0, 0xDBC01002, 0};
    words.insert(words.end(), nodes.begin(), nodes.end());
    // The size word counts the bytes after itself. A single node makes 5 words, 20 bytes, so the
    // size is 16.
    words[0] = static_cast<std::uint32_t>(words.size() * 4 - 4);
    std::vector<BYTE> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// Copies a REAL's bits into a word so float fields can sit among node words. memcpy is used
// because a pointer cast would break C++ aliasing rules.
std::uint32_t bitsOf(REAL value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST_F(RegionTest, RegionDataRoundTripsEveryKindOfRegion) {
    Canvas canvas(4, 4);
    GpRegion infinite = 0;
    ASSERT_EQ(GdipCreateRegion(&infinite), Ok);
    GpRegion empty = 0;
    ASSERT_EQ(GdipCreateRegion(&empty), Ok);
    ASSERT_EQ(GdipSetEmpty(empty), Ok);
    const GpRegion rect = rectRegion(1, 2, 30, 40);
    const GpRegion holed = rectRegion(0, 0, 10, 10);
    const GpRect hole{3, 3, 4, 4};
    ASSERT_EQ(GdipCombineRegionRectI(holed, &hole, CombineModeExclude), Ok);
    GpPath ellipse = 0;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &ellipse), Ok);
    ASSERT_EQ(GdipAddPathEllipse(ellipse, 0, 0, 20, 10), Ok);
    GpRegion curved = 0;
    ASSERT_EQ(GdipCreateRegionPath(ellipse, &curved), Ok);
    // REALs this far out are a unit apart: the rectangle's height as a REAL
    // loses the fraction of its bottom edge.
    GpRegion far = 0;
    // The far edge is 0.5 - 16777215 = -16777214.5.
    const GpRectF farRect{-2, 0.5F, 30, -16777215.0F};
    ASSERT_EQ(GdipCreateRegionRect(&farRect, &far), Ok);

    // A shaped-window mask: 6,000 bands of one to three rectangles, far
    // more outline than any path the reader would combine.
    const GpRegion bands = rectRegion(0, 0, 1, 1);
    // Rows 1 to 5999 each add row % 3 + 1 runs, one unit high. Row 1, for example, adds runs at x
    // 37 (width 5) and x 237 (width 6).
    for (INT row = 1; row < 6000; ++row) {
        for (INT piece = 0; piece <= row % 3; ++piece) {
            const GpRect run{(row * 37) % 500 + piece * 200, row, 5 + piece, 1};
            ASSERT_EQ(GdipCombineRegionRectI(bands, &run, CombineModeUnion), Ok);
        }
    }

    // Each kind goes through a size query, a one-byte-short read that must fail, a full read, and
    // a rebuild compared for equality.
    for (GpRegion original : {infinite, empty, rect, holed, curved, far, bands}) {
        UINT size = 0;
        ASSERT_EQ(GdipGetRegionDataSize(original, &size), Ok);
        std::vector<BYTE> data(size);
        UINT filled = 0;
        // One byte short of the reported size must be refused with InsufficientBuffer.
        EXPECT_EQ(GdipGetRegionData(original, data.data(), size - 1, &filled), InsufficientBuffer);
        ASSERT_EQ(GdipGetRegionData(original, data.data(), size, &filled), Ok);
        EXPECT_EQ(filled, size);
        GpRegion copy = 0;
        ASSERT_EQ(GdipCreateRegionRgnData(data.data(), static_cast<INT>(size), &copy), Ok);
        BOOL equal = 0;
        ASSERT_EQ(GdipIsEqualRegion(original, copy, canvas.graphics, &equal), Ok);
        EXPECT_TRUE(equal) << "region " << original;
    }
}

TEST_F(RegionTest, RegionDataTreesCombineAndHostileDataIsRefused) {
    // Intersect(rect (0, 0, 10, 10), rect (5, 5, 10, 10)).
    const std::vector<BYTE> tree =
        regionData({1, 0x10000000, 0, 0, bitsOf(10), bitsOf(10), 0x10000000, bitsOf(5), bitsOf(5),
                    bitsOf(10), bitsOf(10)});
    GpRegion region = 0;
    ASSERT_EQ(GdipCreateRegionRgnData(tree.data(), static_cast<INT>(tree.size()), &region), Ok);
    EXPECT_TRUE(visible(region, 7, 7));
    EXPECT_FALSE(visible(region, 2, 2));

    // 100 union words are followed by a single leaf word.
    std::vector<std::uint32_t> deep(100, 2); // 100 nested unions
    deep.push_back(0x10000003);
    struct Bad {
        const char* why;
        std::vector<BYTE> data;
    };
    std::vector<Bad> bad = {
        {"truncated", std::vector<BYTE>(tree.begin(), tree.end() - 3)},
        {"unknown node", regionData({0x10000009})},
        {"replace is no node", regionData({0, 0x10000003, 0x10000003})},
        {"too deep", regionData(deep)},
        {"combine without operands", regionData({2})},
        {"non-finite rectangle", regionData({0x10000000, 0, 0, bitsOf(INFINITY), bitsOf(1)})},
        // A path record claiming four billion points in 16 bytes.
        {"huge point count", regionData({0x10000001, 16, 0xDBC01002, 0xFFFFFFFF, 0, 0})},
        // One point whose type is a line: no figure start.
        {"bad point types", regionData({0x10000001, 24, 0xDBC01002, 1, 0, 0, 0, 1})},
    };
    // Unions of 513 empty regions: 1025 nodes, beyond what the reader takes.
    std::vector<std::uint32_t> manyNodes;
    // Emits a balanced union tree in prefix order: a union word, then the left half, then the
    // right.
    const std::function<void(int)> unions = [&](int leaves) {
        if (leaves == 1) {
            manyNodes.push_back(0x10000002);
            return;
        }
        manyNodes.push_back(2);
        unions(leaves / 2);
        unions(leaves - leaves / 2);
    };
    // 513 leaves split into 256 and 257 at the top, giving 512 unions and 1025 words in all.
    unions(513);
    bad.push_back({"more nodes than the reader takes", regionData(manyNodes)});
    std::vector<BYTE> wrongVersion = regionData({0x10000003});
    // Byte 11 is the high byte of the version word, which occupies bytes 8 to 11 in little-endian
    // order.
    wrongVersion[11] = 0x12;
    bad.push_back({"wrong version", wrongVersion});
    std::vector<BYTE> shortSize = regionData({0x10000003});
    // Byte 0 is the low byte of the size word. 4 is fewer than the 12 header bytes after it.
    shortSize[0] = 4;
    bad.push_back({"size below the header", shortSize});
    for (const Bad& b : bad) {
        // 5 is a sentinel: each refusal must also reset the output to 0.
        GpRegion made = 5;
        EXPECT_EQ(GdipCreateRegionRgnData(b.data.data(), static_cast<INT>(b.data.size()), &made),
                  InvalidParameter)
            << b.why;
        EXPECT_EQ(made, 0u) << b.why;
    }
}

TEST_F(RegionTest, ScansAreWholeUnitBandsAfterTheMatrix) {
    GpMatrix identity = 0;
    ASSERT_EQ(GdipCreateMatrix(&identity), Ok);
    GpMatrix stretch = 0;
    ASSERT_EQ(GdipCreateMatrix2(2, 0, 0, 3, 1, 0, &stretch), Ok);
    // Reads the scans as integers through the matrix and writes each as "X,Y,Width,Height ". The
    // count starts at 99 so an unwritten count shows, and written passes the room in and the
    // number written back.
    auto scans = [](GpRegion region, GpMatrix matrix) {
        UINT count = 99;
        EXPECT_EQ(GdipGetRegionScansCount(region, &count, matrix), Ok);
        std::vector<GpRect> rects(count);
        INT written = static_cast<INT>(count);
        EXPECT_EQ(GdipGetRegionScansI(region, rects.data(), &written, matrix), Ok);
        EXPECT_EQ(written, static_cast<INT>(count));
        std::string text;
        for (const GpRect& r : rects) {
            text += std::to_string(r.X) + "," + std::to_string(r.Y) + "," +
                    std::to_string(r.Width) + "," + std::to_string(r.Height) + " ";
        }
        return text;
    };
    EXPECT_EQ(scans(rectRegion(1, 2, 3, 4), identity), "1,2,3,4 ");
    // Stretch maps x to 2x + 1 and y to 3y, so (1, 2, 3, 4) becomes (3, 6, 6, 12).
    EXPECT_EQ(scans(rectRegion(1, 2, 3, 4), stretch), "3,6,6,12 ");
    const GpRegion holed = rectRegion(0, 0, 10, 10);
    const GpRect hole{3, 3, 4, 4};
    ASSERT_EQ(GdipCombineRegionRectI(holed, &hole, CombineModeExclude), Ok);
    // The hole splits the square into bands: one above it, two pieces beside it and one below,
    // ordered top to bottom, then left to right.
    EXPECT_EQ(scans(holed, identity), "0,0,10,3 0,3,3,4 7,3,3,4 0,7,10,3 ");
    GpRegion infinite = 0;
    ASSERT_EQ(GdipCreateRegion(&infinite), Ok);
    // The infinite region gives the same 2^23 square even through the stretch.
    EXPECT_EQ(scans(infinite, stretch), "-4194304,-4194304,8388608,8388608 ");

    // Real records, too small a block, an empty region, and overflow.
    std::vector<GpRectF> real(4);
    INT room = 3;
    // holed has four scans, so room for three is refused.
    EXPECT_EQ(GdipGetRegionScans(holed, real.data(), &room, identity), InsufficientBuffer);
    room = 4;
    ASSERT_EQ(GdipGetRegionScans(holed, real.data(), &room, stretch), Ok);
    // real[1] is the left piece (0, 3, 3, 4) under stretch: x 0 maps to 1 and height 4 becomes 12.
    EXPECT_EQ(real[1].X, 1.0F);
    EXPECT_EQ(real[1].Height, 12.0F);
    const GpRegion empty = rectRegion(0, 0, 0, 0);
    INT none = 0;
    // An empty region has no records, so a null array with zero room succeeds.
    EXPECT_EQ(GdipGetRegionScans(empty, nullptr, &none, identity), Ok);
    EXPECT_EQ(none, 0);
    GpMatrix huge = 0;
    ASSERT_EQ(GdipCreateMatrix2(1e7F, 0, 0, 1, 0, 0, &huge), Ok);
    UINT count = 0;
    // With x stretched by 10^7, the 10-unit square spans 10^8 units, and the count is refused with
    // ValueOverflow.
    EXPECT_EQ(GdipGetRegionScansCount(holed, &count, huge), ValueOverflow);

    // A curved region is scan converted row by row: one stretched beyond
    // 2^18 rows (yet inside the infinite square) is refused, not worked
    // through, and one just short of it is still scanned.
    GpPath circle = 0;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &circle), Ok);
    ASSERT_EQ(GdipAddPathEllipse(circle, 0, 0, 10, 10), Ok);
    GpRegion round = 0;
    ASSERT_EQ(GdipCreateRegionPath(circle, &round), Ok);
    // The circle is 10 units high. 30000 stretches it to 300,000 rows, past 2^18 = 262,144, while
    // 20000 gives 200,000 rows.
    for (const auto& [scale, status] :
         {std::pair{30000.0F, OutOfMemory}, std::pair{20000.0F, Ok}}) {
        GpMatrix tall = 0;
        ASSERT_EQ(GdipCreateMatrix2(1, 0, 0, scale, 0, 0, &tall), Ok);
        EXPECT_EQ(GdipGetRegionScansCount(round, &count, tall), status) << scale;
        GdipDeleteMatrix(tall);
    }
    GdipDeleteRegion(round);
    GdipDeletePath(circle);

    // A comb of 1,000 teeth has 2,000 slanted edges: stretched to 200,000
    // rows it would take 2 x 10^8 crossings and is refused; at 2,000 rows it
    // is scanned, into a run per tooth in each row the teeth cross.
    std::vector<GpPointF> comb;
    // Each tooth runs from (i, 10) to a tip at (i + 0.5, 0). The last three points close the comb
    // along a base from y 10 to 20.
    for (int i = 0; i < 1000; ++i) {
        comb.push_back({static_cast<REAL>(i), 10});
        comb.push_back({static_cast<REAL>(i) + 0.5F, 0});
    }
    comb.push_back({1000, 10});
    comb.push_back({1000, 20});
    comb.push_back({0, 20});
    GpPath teeth = 0;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &teeth), Ok);
    ASSERT_EQ(GdipAddPathPolygon(teeth, comb.data(), static_cast<INT>(comb.size())), Ok);
    GpRegion combRegion = 0;
    ASSERT_EQ(GdipCreateRegionPath(teeth, &combRegion), Ok);
    // The comb is 20 units tall, so 10000 gives 200,000 rows and 100 gives 2,000. The refused case
    // runs first, so count ends up holding the scale-100 result.
    for (const auto& [scale, status] : {std::pair{10000.0F, OutOfMemory}, std::pair{100.0F, Ok}}) {
        GpMatrix tall = 0;
        ASSERT_EQ(GdipCreateMatrix2(8, 0, 0, scale, 0, 0, &tall), Ok);
        EXPECT_EQ(GdipGetRegionScansCount(combRegion, &count, tall), status) << scale;
        GdipDeleteMatrix(tall);
    }
    // Over 1000 runs shows a separate run per tooth in the rows the teeth cross.
    EXPECT_GT(count, 1000U);
    GdipDeleteRegion(combRegion);
    GdipDeletePath(teeth);
}

TEST_F(RegionTest, FillRegionPaintsExactlyTheRegionsPixels) {
    const GpBrush ink = solidBrush(kInk);
    {
        Canvas canvas(8, 6);
        const GpRegion region = rectRegion(1, 1, 6, 4);
        const GpRect hole{3, 2, 2, 2};
        // (1, 1, 6, 4) minus (3, 2, 2, 2) fills columns 1 to 6 of rows 1 to 4, with columns 3 and
        // 4 of rows 2 and 3 cleared.
        ASSERT_EQ(GdipCombineRegionRectI(region, &hole, CombineModeExclude), Ok);
        ASSERT_EQ(GdipFillRegion(canvas.graphics, ink, region), Ok);
        EXPECT_EQ(canvas.mask(kInk), (std::vector<std::string>{
                                         "........",
                                         ".######.",
                                         ".##..##.",
                                         ".##..##.",
                                         ".######.",
                                         "........",
                                     }));
    }
    {
        // Regions are in world coordinates, so the page scale applies.
        Canvas canvas(8, 6);
        // Page scale 2 maps (1, 1, 2, 1) to pixel columns 2 to 5 and rows 2 to 3.
        ASSERT_EQ(GdipSetPageScale(canvas.graphics, 2), Ok);
        ASSERT_EQ(GdipFillRegion(canvas.graphics, ink, rectRegion(1, 1, 2, 1)), Ok);
        EXPECT_EQ(canvas.mask(kInk), (std::vector<std::string>{
                                         "........",
                                         "........",
                                         "..####..",
                                         "..####..",
                                         "........",
                                         "........",
                                     }));
    }
    {
        Canvas canvas(5, 3);
        GpRegion everything = 0;
        ASSERT_EQ(GdipCreateRegion(&everything), Ok);
        // Filling the infinite region covers all 15 pixels of the 5 x 3 canvas.
        ASSERT_EQ(GdipFillRegion(canvas.graphics, ink, everything), Ok);
        EXPECT_EQ(canvas.mask(kInk), (std::vector<std::string>(3, "#####")));
        GpRegion nothing = 0;
        ASSERT_EQ(GdipCloneRegion(everything, &nothing), Ok);
        ASSERT_EQ(GdipSetEmpty(nothing), Ok);
        Canvas untouched(5, 3);
        EXPECT_EQ(GdipFillRegion(untouched.graphics, ink, nothing), Ok);
        // mask(0) being all '#' means every pixel still holds 0 after filling the empty region.
        EXPECT_EQ(untouched.mask(0), std::vector<std::string>(3, "#####"))
            << "the empty region paints nothing";
    }
}

} // namespace
} // namespace vellumark::gdiplus::testing
