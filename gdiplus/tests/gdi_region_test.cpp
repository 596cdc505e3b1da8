// GDI regions (HRGN) of gdi.h, and regions made from them and into them:
// GDI's answers (region kinds, ERROR, the RGNDATA layout) and the trip from
// world coordinates to device pixels and back.
#include "gdiplus/gdi.h"
#include "gdiplus/gdiplus.h"
#include "graphics_canvas.h"
#include "image_fixtures.h"
#include "support/started_library.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vellumark::gdiplus::testing {
namespace {

std::string rectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

std::string boxOf(HRGN region) {
    RECT box{-1, -1, -1, -1};
    EXPECT_NE(GdiplusGdiGetRgnBox(region, &box), GDIPLUSGDI_ERROR);
    return rectText(box);
}

// The region's rectangles as its region data lists them.
std::string rectsOf(HRGN region) {
    const UINT size = GdiplusGdiGetRegionData(region, 0, nullptr);
    EXPECT_GE(size, sizeof(RGNDATAHEADER));
    std::vector<BYTE> data(size);
    EXPECT_EQ(GdiplusGdiGetRegionData(region, size, reinterpret_cast<RGNDATAHEADER*>(data.data())),
              size);
    RGNDATAHEADER header{};
    std::memcpy(&header, data.data(), sizeof header);
    std::string text;
    for (UINT i = 0; i < header.nCount; ++i) {
        RECT r{};
        std::memcpy(&r, data.data() + sizeof header + i * sizeof r, sizeof r);
        text += rectText(r) + " ";
    }
    return text;
}

// (0, 0, 10, 10) less (3, 3, 7, 7): four rectangles in three bands.
HRGN holedSquare() {
    const HRGN square = GdiplusGdiCreateRectRgn(0, 0, 10, 10);
    const HRGN hole = GdiplusGdiCreateRectRgn(3, 3, 7, 7);
    EXPECT_EQ(GdiplusGdiCombineRgn(square, square, hole, GDIPLUSGDI_RGN_DIFF),
              GDIPLUSGDI_COMPLEXREGION);
    GdiplusGdiDeleteObject(hole);
    return square;
}

constexpr const char* kHoledRects = "0,0,10,3 0,3,3,7 7,3,10,7 0,7,10,10 ";

// Regions from GDI regions and back need a start of the library.
using RegionHrgn = StartedLibrary;
using StartedGdiRegion = StartedLibrary;

// GDI objects belong to the process: the GdiRegion tests run without a start
// of the library.
TEST(GdiRegion, RectangleRegionsHaveHalfOpenEdgesAndTakeCornersInEitherOrder) {
    const HRGN region = GdiplusGdiCreateRectRgn(10, 8, 2, 3);
    ASSERT_NE(region, 0u);
    EXPECT_EQ(boxOf(region), "2,3,10,8");
    EXPECT_TRUE(GdiplusGdiPtInRegion(region, 2, 3)) << "left and top edges are inside";
    EXPECT_TRUE(GdiplusGdiPtInRegion(region, 9, 7));
    EXPECT_FALSE(GdiplusGdiPtInRegion(region, 10, 5)) << "the right edge is outside";
    EXPECT_FALSE(GdiplusGdiPtInRegion(region, 5, 8)) << "the bottom edge is outside";

    const HRGN flat = GdiplusGdiCreateRectRgn(4, 4, 4, 9);
    RECT box{-1, -1, -1, -1};
    EXPECT_EQ(GdiplusGdiGetRgnBox(flat, &box), GDIPLUSGDI_NULLREGION);
    EXPECT_EQ(rectText(box), "0,0,0,0");
    EXPECT_FALSE(GdiplusGdiPtInRegion(flat, 4, 5));

    // Coordinates are GDI's 27-bit numbers.
    const HRGN huge = GdiplusGdiCreateRectRgn(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(boxOf(huge), "-134217727,-134217727,134217727,134217727");
    for (HRGN r : {region, flat, huge}) {
        EXPECT_EQ(GdiplusGdiDeleteObject(r), 1);
    }
}

TEST(GdiRegion, CombineModesAnswerTheKindOfTheirResult) {
    // Probes for A = (0, 0, 10, 10) and B = (5, 5, 15, 15): in A only, in
    // both, in B only, in neither.
    const INT probes[][2] = {{2, 2}, {7, 7}, {12, 12}, {20, 20}};
    struct Case {
        INT mode;
        INT kind;
        const char* inside;
        const char* box;
    };
    const Case cases[] = {
        {GDIPLUSGDI_RGN_AND, GDIPLUSGDI_SIMPLEREGION, ".#..", "5,5,10,10"},
        {GDIPLUSGDI_RGN_OR, GDIPLUSGDI_COMPLEXREGION, "###.", "0,0,15,15"},
        {GDIPLUSGDI_RGN_XOR, GDIPLUSGDI_COMPLEXREGION, "#.#.", "0,0,15,15"},
        {GDIPLUSGDI_RGN_DIFF, GDIPLUSGDI_COMPLEXREGION, "#...", "0,0,10,10"},
        {GDIPLUSGDI_RGN_COPY, GDIPLUSGDI_SIMPLEREGION, "##..", "0,0,10,10"},
    };
    const HRGN a = GdiplusGdiCreateRectRgn(0, 0, 10, 10);
    const HRGN b = GdiplusGdiCreateRectRgn(5, 5, 15, 15);
    for (const Case& c : cases) {
        const HRGN dest = GdiplusGdiCreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(GdiplusGdiCombineRgn(dest, a, b, c.mode), c.kind) << "mode " << c.mode;
        std::string inside;
        for (const auto& p : probes) {
            inside += GdiplusGdiPtInRegion(dest, p[0], p[1]) ? '#' : '.';
        }
        EXPECT_EQ(inside, c.inside) << "mode " << c.mode;
        EXPECT_EQ(boxOf(dest), c.box) << "mode " << c.mode;
        GdiplusGdiDeleteObject(dest);
    }
    // Disjoint sources intersect to nothing; a source may be the destination.
    const HRGN far = GdiplusGdiCreateRectRgn(50, 50, 60, 60);
    const HRGN dest = GdiplusGdiCreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GdiplusGdiCombineRgn(dest, a, far, GDIPLUSGDI_RGN_AND), GDIPLUSGDI_NULLREGION);
    EXPECT_EQ(GdiplusGdiCombineRgn(a, a, b, GDIPLUSGDI_RGN_AND), GDIPLUSGDI_SIMPLEREGION);
    EXPECT_EQ(boxOf(a), "5,5,10,10");
    for (HRGN r : {a, b, far, dest}) {
        GdiplusGdiDeleteObject(r);
    }
}

TEST(GdiRegion, OffsetMovesTheRegionWithinTheCoordinateRange) {
    const HRGN region = holedSquare();
    EXPECT_EQ(GdiplusGdiOffsetRgn(region, -5, 20), GDIPLUSGDI_COMPLEXREGION);
    EXPECT_EQ(boxOf(region), "-5,20,5,30");
    EXPECT_TRUE(GdiplusGdiPtInRegion(region, -4, 21));
    EXPECT_FALSE(GdiplusGdiPtInRegion(region, 0, 25)) << "the hole moved along";

    // A move past GDI's range fails and leaves the region where it was.
    EXPECT_EQ(GdiplusGdiOffsetRgn(region, INT_MAX, 0), GDIPLUSGDI_ERROR);
    EXPECT_EQ(GdiplusGdiOffsetRgn(region, 0, -134217748), GDIPLUSGDI_ERROR);
    EXPECT_EQ(boxOf(region), "-5,20,5,30");
    EXPECT_EQ(GdiplusGdiOffsetRgn(region, 134217722, -20), GDIPLUSGDI_COMPLEXREGION);
    EXPECT_EQ(boxOf(region), "134217717,0,134217727,10");

    const HRGN empty = GdiplusGdiCreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GdiplusGdiOffsetRgn(empty, INT_MAX, INT_MIN), GDIPLUSGDI_NULLREGION);
    GdiplusGdiDeleteObject(region);
    GdiplusGdiDeleteObject(empty);
}

TEST(GdiRegion, EqualityComparesAreasNotHowTheyWereMade) {
    const HRGN whole = GdiplusGdiCreateRectRgn(0, 0, 10, 10);
    const HRGN halves = GdiplusGdiCreateRectRgn(0, 0, 10, 5);
    const HRGN lower = GdiplusGdiCreateRectRgn(0, 5, 10, 10);
    ASSERT_EQ(GdiplusGdiCombineRgn(halves, halves, lower, GDIPLUSGDI_RGN_OR),
              GDIPLUSGDI_SIMPLEREGION);
    EXPECT_TRUE(GdiplusGdiEqualRgn(whole, halves));
    EXPECT_FALSE(GdiplusGdiEqualRgn(whole, lower));
    const HRGN empty1 = GdiplusGdiCreateRectRgn(3, 3, 3, 3);
    const HRGN empty2 = GdiplusGdiCreateRectRgn(7, 1, 9, 1);
    EXPECT_TRUE(GdiplusGdiEqualRgn(empty1, empty2));
    for (HRGN r : {whole, halves, lower, empty1, empty2}) {
        GdiplusGdiDeleteObject(r);
    }
}

TEST(GdiRegion, RegionDataIsTheHeaderAndTheRectanglesInBandOrder) {
    const HRGN region = holedSquare();
    constexpr UINT kSize = 32 + 4 * 16;
    EXPECT_EQ(GdiplusGdiGetRegionData(region, 0, nullptr), kSize);
    std::vector<BYTE> data(kSize + 8, 0xAB);
    auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
    EXPECT_EQ(GdiplusGdiGetRegionData(region, kSize - 1, header), kSize) << "too small a buffer";
    EXPECT_EQ(data[0], 0xAB) << "nothing written into too small a buffer";
    ASSERT_EQ(GdiplusGdiGetRegionData(region, static_cast<UINT>(data.size()), header), kSize);
    EXPECT_EQ(header->dwSize, 32u);
    EXPECT_EQ(header->iType, 1u);
    EXPECT_EQ(header->nCount, 4u);
    EXPECT_EQ(header->nRgnSize, 64u);
    EXPECT_EQ(rectText(header->rcBound), "0,0,10,10");
    EXPECT_EQ(rectsOf(region), kHoledRects);
    EXPECT_EQ(data[kSize], 0xAB) << "nothing written past the data";

    const HRGN empty = GdiplusGdiCreateRectRgn(1, 1, 1, 1);
    RGNDATAHEADER emptyHeader{};
    EXPECT_EQ(GdiplusGdiGetRegionData(empty, sizeof emptyHeader, &emptyHeader), 32u);
    EXPECT_EQ(emptyHeader.nCount, 0u);
    EXPECT_EQ(rectText(emptyHeader.rcBound), "0,0,0,0");
    GdiplusGdiDeleteObject(region);
    GdiplusGdiDeleteObject(empty);
}

// Started, for a bitmap to try.
TEST_F(StartedGdiRegion, HandlesThatAreNotRegionsGetGdisErrors) {
    const HRGN live = GdiplusGdiCreateRectRgn(0, 0, 4, 4);
    const HRGN stale = GdiplusGdiCreateRectRgn(0, 0, 4, 4);
    ASSERT_EQ(GdiplusGdiDeleteObject(stale), 1);
    EXPECT_EQ(GdiplusGdiDeleteObject(stale), 0) << "deleted twice";
    const HBITMAP bitmap = quietGdiObject(false);
    const HDC dc = GdiplusGdiCreateCompatibleDC(0);
    struct Bad {
        const char* what;
        HRGN handle;
    };
    const Bad bad[] = {{"zero", 0},
                       {"stale", stale},
                       {"a bitmap", bitmap},
                       {"a device context", dc},
                       {"all bits", 0xFFFFFFFFu}};
    for (const Bad& b : bad) {
        RECT box{};
        std::vector<BYTE> data(64);
        EXPECT_EQ(GdiplusGdiCombineRgn(b.handle, live, live, GDIPLUSGDI_RGN_OR), GDIPLUSGDI_ERROR)
            << b.what;
        EXPECT_EQ(GdiplusGdiCombineRgn(live, b.handle, live, GDIPLUSGDI_RGN_OR), GDIPLUSGDI_ERROR)
            << b.what;
        EXPECT_EQ(GdiplusGdiCombineRgn(live, live, b.handle, GDIPLUSGDI_RGN_OR), GDIPLUSGDI_ERROR)
            << b.what;
        EXPECT_EQ(GdiplusGdiOffsetRgn(b.handle, 1, 1), GDIPLUSGDI_ERROR) << b.what;
        EXPECT_EQ(GdiplusGdiGetRgnBox(b.handle, &box), GDIPLUSGDI_ERROR) << b.what;
        EXPECT_EQ(GdiplusGdiPtInRegion(b.handle, 0, 0), 0) << b.what;
        EXPECT_EQ(GdiplusGdiEqualRgn(b.handle, live), 0) << b.what;
        EXPECT_EQ(GdiplusGdiEqualRgn(live, b.handle), 0) << b.what;
        EXPECT_EQ(
            GdiplusGdiGetRegionData(b.handle, 64, reinterpret_cast<RGNDATAHEADER*>(data.data())),
            0u)
            << b.what;
    }
    for (INT mode : {0, 6, -1}) {
        EXPECT_EQ(GdiplusGdiCombineRgn(live, live, live, mode), GDIPLUSGDI_ERROR) << mode;
    }
    EXPECT_EQ(GdiplusGdiGetRgnBox(live, nullptr), GDIPLUSGDI_ERROR);
    EXPECT_EQ(boxOf(live), "0,0,4,4") << "failed calls leave the region as it was";
    // Copying reads no second region.
    const HRGN copy = GdiplusGdiCreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GdiplusGdiCombineRgn(copy, live, 0, GDIPLUSGDI_RGN_COPY), GDIPLUSGDI_SIMPLEREGION);
    EXPECT_TRUE(GdiplusGdiEqualRgn(copy, live));

    // A region is no bitmap or device context, and the other way round.
    EXPECT_EQ(GdiplusGdiSelectObject(dc, live), 0u);
    EXPECT_EQ(GdiplusGdiDeleteDC(live), 0);
    EXPECT_EQ(GdiplusGdiDestroyIcon(live), 0);
    EXPECT_EQ(GdiplusGdiDeleteObject(dc), 0);
    EXPECT_EQ(GdiplusGdiDeleteObject(live), 1);
    EXPECT_EQ(GdiplusGdiDeleteObject(copy), 1);
    EXPECT_EQ(GdiplusGdiDeleteObject(bitmap), 1);
    EXPECT_EQ(GdiplusGdiDeleteDC(dc), 1);
}

TEST_F(RegionHrgn, GdiRegionBecomesARegionOfExactlyItsRectangles) {
    const HRGN holed = holedSquare();
    GpRegion region = 0;
    ASSERT_EQ(GdipCreateRegionHrgn(holed, &region), Ok);
    BOOL inside = 0;
    EXPECT_EQ(GdipIsVisibleRegionPointI(region, 1, 1, 0, &inside), Ok);
    EXPECT_TRUE(inside);
    EXPECT_EQ(GdipIsVisibleRegionPointI(region, 5, 5, 0, &inside), Ok);
    EXPECT_FALSE(inside) << "the hole";
    GpMatrix identity = 0;
    ASSERT_EQ(GdipCreateMatrix(&identity), Ok);
    UINT count = 0;
    ASSERT_EQ(GdipGetRegionScansCount(region, &count, identity), Ok);
    EXPECT_EQ(count, 4u);

    // And back, on a surface without transforms: the same rectangles.
    Canvas canvas(4, 4);
    HRGN back = 0;
    ASSERT_EQ(GdipGetRegionHRgn(region, canvas.graphics, &back), Ok);
    ASSERT_NE(back, 0u);
    EXPECT_NE(back, holed) << "a new GDI region";
    EXPECT_EQ(rectsOf(back), kHoledRects);
    EXPECT_TRUE(GdiplusGdiEqualRgn(back, holed));

    // The region keeps its area when the GDI region goes, and the GDI region
    // it handed out outlives the start of the library.
    GdiplusGdiDeleteObject(holed);
    EXPECT_EQ(GdipIsVisibleRegionPointI(region, 1, 1, 0, &inside), Ok);
    EXPECT_TRUE(inside);
    GdiplusShutdown(token_);
    EXPECT_EQ(rectsOf(back), kHoledRects);
    token_ = startLibrary();
    EXPECT_EQ(GdiplusGdiDeleteObject(back), 1);
}

TEST_F(RegionHrgn, RegionGoesToDevicePixelsThroughTheSurfacesTransforms) {
    GpRegion region = 0;
    const GpRect rect{1, 1, 2, 1};
    ASSERT_EQ(GdipCreateRegionRectI(&rect, &region), Ok);
    struct Case {
        const char* what;
        REAL pageScale;
        REAL m11, m12, m21, m22, dx, dy; // world transform
        const char* rects;
    };
    const Case cases[] = {
        {"identity", 1, 1, 0, 0, 1, 0, 0, "1,1,3,2 "},
        {"page scale", 2, 1, 0, 0, 1, 0, 0, "2,2,6,4 "},
        {"world translation", 1, 1, 0, 0, 1, 10, -1, "11,0,13,1 "},
        {"world scale then page scale", 2, 3, 0, 0, 1, 1, 0, "8,2,20,4 "},
        {"quarter turn", 1, 0, 1, -1, 0, 0, 0, "-2,1,-1,3 "},
    };
    for (const Case& c : cases) {
        Canvas canvas(8, 8);
        GpMatrix world = 0;
        ASSERT_EQ(GdipCreateMatrix2(c.m11, c.m12, c.m21, c.m22, c.dx, c.dy, &world), Ok);
        ASSERT_EQ(GdipSetWorldTransform(canvas.graphics, world), Ok);
        ASSERT_EQ(GdipSetPageScale(canvas.graphics, c.pageScale), Ok);
        HRGN gdiRegion = 0;
        ASSERT_EQ(GdipGetRegionHRgn(region, canvas.graphics, &gdiRegion), Ok) << c.what;
        EXPECT_EQ(rectsOf(gdiRegion), c.rects) << c.what;
        GdiplusGdiDeleteObject(gdiRegion);
    }
}

TEST_F(RegionHrgn, InfiniteEmptyAndCurvedRegions) {
    Canvas canvas(4, 4);
    GpRegion infinite = 0;
    ASSERT_EQ(GdipCreateRegion(&infinite), Ok);
    HRGN gdiRegion = 7;
    EXPECT_EQ(GdipGetRegionHRgn(infinite, canvas.graphics, &gdiRegion), Ok);
    EXPECT_EQ(gdiRegion, 0u) << "the infinite region has no GDI region";

    GpRegion empty = 0;
    ASSERT_EQ(GdipCreateRegion(&empty), Ok);
    ASSERT_EQ(GdipSetEmpty(empty), Ok);
    ASSERT_EQ(GdipGetRegionHRgn(empty, canvas.graphics, &gdiRegion), Ok);
    RECT box{};
    EXPECT_EQ(GdiplusGdiGetRgnBox(gdiRegion, &box), GDIPLUSGDI_NULLREGION);
    GdiplusGdiDeleteObject(gdiRegion);

    // A curved region becomes the whole pixels of its scans.
    GpPath ellipse = 0;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &ellipse), Ok);
    ASSERT_EQ(GdipAddPathEllipse(ellipse, 0, 0, 40, 20), Ok);
    GpRegion curved = 0;
    ASSERT_EQ(GdipCreateRegionPath(ellipse, &curved), Ok);
    ASSERT_EQ(GdipGetRegionHRgn(curved, canvas.graphics, &gdiRegion), Ok);
    GpMatrix identity = 0;
    ASSERT_EQ(GdipCreateMatrix(&identity), Ok);
    UINT room = 0;
    ASSERT_EQ(GdipGetRegionScansCount(curved, &room, identity), Ok);
    std::vector<GpRect> scans(room);
    INT count = static_cast<INT>(room);
    ASSERT_EQ(GdipGetRegionScansI(curved, scans.data(), &count, identity), Ok);
    std::string expected;
    for (INT i = 0; i < count; ++i) {
        const GpRect& r = scans[static_cast<std::size_t>(i)];
        expected += rectText(RECT{r.X, r.Y, r.X + r.Width, r.Y + r.Height}) + " ";
    }
    EXPECT_GT(count, 4);
    EXPECT_EQ(rectsOf(gdiRegion), expected);
    EXPECT_EQ(GdiplusGdiGetRgnBox(gdiRegion, &box), GDIPLUSGDI_COMPLEXREGION);
    EXPECT_EQ(rectText(box), "0,0,40,20");
    GdiplusGdiDeleteObject(gdiRegion);
}

TEST_F(RegionHrgn, RefusesWhatIsNotAGdiRegionOrALiveSurface) {
    const HRGN stale = GdiplusGdiCreateRectRgn(0, 0, 4, 4);
    GdiplusGdiDeleteObject(stale);
    GpRegion gpRegion = 0;
    ASSERT_EQ(GdipCreateRegion(&gpRegion), Ok);
    const HBITMAP bitmap = quietGdiObject(false);
    const HDC dc = GdiplusGdiCreateCompatibleDC(0);
    for (std::uint32_t handle : {0u, stale, bitmap, dc, gpRegion}) {
        GpRegion made = 5;
        EXPECT_EQ(GdipCreateRegionHrgn(handle, &made), InvalidParameter) << handle;
        EXPECT_EQ(made, 0u) << handle;
    }
    GdiplusGdiDeleteObject(bitmap);
    GdiplusGdiDeleteDC(dc);

    const GpRect rect{0, 0, 4, 3};
    GpRegion region = 0;
    ASSERT_EQ(GdipCreateRegionRectI(&rect, &region), Ok);
    Canvas canvas(4, 4);
    GpGraphics gone = 0;
    ASSERT_EQ(GdipGetImageGraphicsContext(canvas.bitmap, &gone), Ok);
    ASSERT_EQ(GdipDeleteGraphics(gone), Ok);
    for (GpGraphics surface : {GpGraphics{0}, gone, region}) {
        HRGN out = 9;
        EXPECT_EQ(GdipGetRegionHRgn(region, surface, &out), InvalidParameter) << surface;
        EXPECT_EQ(out, 0u) << surface;
    }

    // Scans past the infinite square overflow rather than wrap.
    GpMatrix huge = 0;
    ASSERT_EQ(GdipCreateMatrix2(1e7F, 0, 0, 1, 0, 0, &huge), Ok);
    ASSERT_EQ(GdipTransformRegion(region, huge), Ok);
    HRGN out = 9;
    EXPECT_EQ(GdipGetRegionHRgn(region, canvas.graphics, &out), ValueOverflow);
    EXPECT_EQ(out, 0u);
}

} // namespace
} // namespace vellumark::gdiplus::testing
