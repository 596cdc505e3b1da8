// World transforms, coordinate spaces, clipping, saved states and
// containers, checked through what they draw and what they report.
#include "combine_truth.h"
#include "gdiplus/gdi.h"
#include "gdiplus/gdiplus.h"
#include "graphics_canvas.h"
#include "support/started_library.h"

#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace vellumark::gdiplus::testing {
namespace {

using ClipTransformTest = StartedLibrary;

// An ink colour unlike the black strokes, the green marker and the red/green texture used below,
// so `canvas.mask(kInk)` and the pixel counts pick out only the fill being tested.
constexpr ARGB kInk = 0xFF2040C0;

// Makes a matrix from six elements in the order m11, m12, m21, m22, dx, dy, the same order
// GdipGetMatrixElements reads back below. A failed creation is recorded by EXPECT_EQ and the
// handle stays 0.
GpMatrix matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) {
    GpMatrix m = 0;
    EXPECT_EQ(GdipCreateMatrix2(m11, m12, m21, m22, dx, dy, &m), Ok);
    return m;
}

// ---- Region algebra against a sampled truth -------------------------------

// An operand: how to make it and which points it holds.
struct Operand {
    const char* name;
    std::function<GpRegion()> make;
    // The sampled truth: whether the operand's region should contain a point. It must agree with
    // the region on every sample that is not skipped.
    std::function<bool(double, double)> holds;
};

GpRegion rectRegion(REAL x, REAL y, REAL w, REAL h) {
    const GpRectF rect{x, y, w, h};
    GpRegion region = 0;
    EXPECT_EQ(GdipCreateRegionRect(&rect, &region), Ok);
    return region;
}

// Half-open like a pixel grid: the left and top edges are inside, the right and bottom ones
// outside. For example, insideRect(0, 0, 10, 10) holds (0, 0) but not (10, 5).
std::function<bool(double, double)> insideRect(double x, double y, double w, double h) {
    return [=](double px, double py) { return px >= x && px < x + w && py >= y && py < y + h; };
}

// An ellipse path region: the general form.
GpRegion ellipseRegion(REAL x, REAL y, REAL w, REAL h) {
    // The path's region is used only after the path is deleted, so the region cannot depend on the
    // path handle staying alive.
    GpPath path = 0;
    EXPECT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
    EXPECT_EQ(GdipAddPathEllipse(path, x, y, w, h), Ok);
    GpRegion region = 0;
    EXPECT_EQ(GdipCreateRegionPath(path, &region), Ok);
    EXPECT_EQ(GdipDeletePath(path), Ok);
    return region;
}

// The left operands put their edges on whole units and on half units, so the samples test both
// kinds of boundary.
const std::vector<Operand>& leftOperands() {
    static const std::vector<Operand> operands = {
        {"whole rect", [] { return rectRegion(0, 0, 10, 10); }, insideRect(0, 0, 10, 10)},
        {"half-unit rect", [] { return rectRegion(0.5F, 0.5F, 10, 10); },
         insideRect(0.5, 0.5, 10, 10)},
    };
    return operands;
}

// The right operands cover each relation to the left rectangles: partial overlap, no overlap,
// containment, the empty region, the infinite region and a curved outline.
const std::vector<Operand>& rightOperands() {
    static const std::vector<Operand> operands = {
        {"overlapping", [] { return rectRegion(5, 5, 10, 10); }, insideRect(5, 5, 10, 10)},
        {"disjoint", [] { return rectRegion(13, 0, 4, 4); }, insideRect(13, 0, 4, 4)},
        {"nested", [] { return rectRegion(2, 3, 4, 2); }, insideRect(2, 3, 4, 2)},
        {"empty",
         [] {
             GpRegion r = rectRegion(0, 0, 1, 1);
             // An empty operand is made by emptying a real rectangle region rather than by
             // building a region with no area.
             EXPECT_EQ(GdipSetEmpty(r), Ok);
             return r;
         },
         [](double, double) { return false; }},
        {"infinite",
         [] {
             GpRegion r = 0;
             // A default-made region is the infinite one, so its truth holds every point. The
             // infinite check after combining relies on this.
             EXPECT_EQ(GdipCreateRegion(&r), Ok);
             return r;
         },
         [](double, double) { return true; }},
        {"ellipse", [] { return ellipseRegion(4, 4, 12, 8); },
         [](double px, double py) {
             // The ellipse (4, 4, 12, 8) has centre (10, 8) and semi-axes 6 and 4. A point is
             // inside when its normalised radius is below 1.
             const double dx = (px - 10) / 6;
             const double dy = (py - 8) / 4;
             return dx * dx + dy * dy < 1;
         }},
    };
    return operands;
}

// Every left operand meets every right operand under each mode from Replace through Complement.
// Each result is checked point by point and also through its infinite and empty flags.
TEST_F(ClipTransformTest, CombineModesMatchASampledTruthForEveryOperandShape) {
    // The canvas only supplies the graphics handle that GdipIsInfiniteRegion and GdipIsEmptyRegion
    // take.
    Canvas canvas(1, 1);
    for (const Operand& left : leftOperands()) {
        for (const Operand& right : rightOperands()) {
            for (GpCombineMode mode = CombineModeReplace; mode <= CombineModeComplement; ++mode) {
                SCOPED_TRACE(std::string(left.name) + " with " + right.name + ", mode " +
                             std::to_string(mode));
                // Both operands are made fresh for each mode because GdipCombineRegionRegion
                // changes `region` in place.
                GpRegion region = left.make();
                GpRegion other = right.make();
                ASSERT_EQ(GdipCombineRegionRegion(region, other, mode), Ok);
                // This records whether any sample should be inside. If none should, the region
                // must report itself empty.
                bool anyInside = false;
                int wrong = 0;
                // Quarter-unit samples never sit on an edge (edges lie on
                // whole and half units) and stay clear of the ellipse's
                // flattened outline except very near it, which is skipped.
                for (double y = -2.25; y < 20; y += 0.5) {
                    // Starting at -2.25 in steps of 0.5, each coordinate ends in .25 or .75. The
                    // samples run up to 19.75, past the furthest operand edge at x = 17.
                    for (double x = -2.25; x < 20; x += 0.5) {
                        const double ex = (x - 10) / 6;
                        const double ey = (y - 8) / 4;
                        // This skips points whose normalised ellipse radius is within 0.05 of 1.
                        // For example, (15.75, 8.25) gives ex = 0.958 and ey = 0.0625, a radius of
                        // about 0.960. That is 0.04 from 1, so the point is skipped.
                        if (std::abs(std::sqrt(ex * ex + ey * ey) - 1) < 0.05) {
                            continue;
                        }
                        const bool expected =
                            combinedTruth(mode, left.holds(x, y), right.holds(x, y));
                        BOOL visible = 0;
                        ASSERT_EQ(GdipIsVisibleRegionPoint(region, static_cast<REAL>(x),
                                                           static_cast<REAL>(y), 0, &visible),
                                  Ok);
                        // Mismatches are counted rather than asserted one by one. A wrong mode
                        // then gives one failure with a count, not hundreds.
                        wrong += (visible != 0) != expected ? 1 : 0;
                        anyInside = anyInside || expected;
                    }
                }
                EXPECT_EQ(wrong, 0);
                const bool rightInfinite = right.name == std::string("infinite");
                BOOL flag = 0;
                ASSERT_EQ(GdipIsInfiniteRegion(region, canvas.graphics, &flag), Ok);
                // Only Replace or Union with the infinite operand can leave the result infinite.
                // Intersect, Xor, Exclude and Complement with it all give a bounded or empty
                // region.
                EXPECT_EQ(flag != 0, rightInfinite &&
                                         (mode == CombineModeReplace || mode == CombineModeUnion));
                ASSERT_EQ(GdipIsEmptyRegion(region, canvas.graphics, &flag), Ok);
                // Emptiness is judged from the samples. For example, the whole rect intersected
                // with the disjoint one, or the whole rect with the infinite one excluded, has no
                // sample inside and must report empty.
                EXPECT_EQ(flag != 0, !anyInside);
                EXPECT_EQ(GdipDeleteRegion(region), Ok);
                EXPECT_EQ(GdipDeleteRegion(other), Ok);
            }
        }
    }
}

// ---- Coordinate spaces -----------------------------------------------------

struct SpaceCase {
    const char* name;
    GpUnit unit;
    REAL scale;
    REAL dpi;
    // Device pixels per world unit along x with the identity world transform.
    double pixelsPerUnit;
};

TEST_F(ClipTransformTest, TransformPointsFollowsPageUnitScaleAndResolution) {
    const SpaceCase cases[] = {
        {"display", UnitDisplay, 1, 96, 1},    {"pixel", UnitPixel, 2, 96, 2},
        {"point", UnitPoint, 1, 144, 2},       {"inch", UnitInch, 0.5F, 96, 48},
        {"document", UnitDocument, 3, 300, 3}, {"millimetre", UnitMillimeter, 1, 254, 10},
    };
    for (const SpaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case takes a fresh canvas because the resolution is set on the bitmap itself.
        Canvas canvas(2, 2);
        GpBitmap bitmap = canvas.bitmap;
        ASSERT_EQ(GdipBitmapSetResolution(bitmap, c.dpi, c.dpi), Ok);
        GpGraphics g = 0;
        // A context is opened on the bitmap after its resolution changes, rather than using
        // canvas.graphics.
        ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &g), Ok);
        ASSERT_EQ(GdipSetPageUnit(g, c.unit), Ok);
        ASSERT_EQ(GdipSetPageScale(g, c.scale), Ok);
        // The world transform adds (5, 5), so world (1, 2) becomes page (6, 7) before the page
        // unit, scale and resolution turn it into device pixels.
        ASSERT_EQ(GdipTranslateWorldTransform(g, 5, 5, MatrixOrderPrepend), Ok);

        std::array<GpPointF, 1> p{{{1, 2}}};
        // The destination space comes first and the source second. This call maps world to device.
        ASSERT_EQ(GdipTransformPoints(g, CoordinateSpaceDevice, CoordinateSpaceWorld, p.data(), 1),
                  Ok);
        EXPECT_NEAR(p[0].X, 6 * c.pixelsPerUnit, 1e-3);
        EXPECT_NEAR(p[0].Y, 7 * c.pixelsPerUnit, 1e-3);
        // Going from device back to page removes the unit and scale but keeps the translation, so
        // x is 6 in every case.
        ASSERT_EQ(GdipTransformPoints(g, CoordinateSpacePage, CoordinateSpaceDevice, p.data(), 1),
                  Ok);
        EXPECT_NEAR(p[0].X, 6, 1e-4);
        // Page back to world undoes the translation, which closes the round trip at the original
        // (1, 2).
        ASSERT_EQ(GdipTransformPoints(g, CoordinateSpaceWorld, CoordinateSpacePage, p.data(), 1),
                  Ok);
        EXPECT_NEAR(p[0].X, 1, 1e-4);
        EXPECT_NEAR(p[0].Y, 2, 1e-4);
        EXPECT_EQ(GdipDeleteGraphics(g), Ok);
    }
}

TEST_F(ClipTransformTest, WorldTransformOperationsComposeInTheirOrder) {
    Canvas canvas(2, 2);
    GpGraphics g = canvas.graphics;
    // Prepend: the scale applies first, then the translation set before it.
    ASSERT_EQ(GdipTranslateWorldTransform(g, 10, 0, MatrixOrderPrepend), Ok);
    // Point (1, 1) is scaled to (2, 2) and then moved by (10, 0) to give (12, 2).
    ASSERT_EQ(GdipScaleWorldTransform(g, 2, 2, MatrixOrderPrepend), Ok);
    std::array<GpPoint, 1> p{{{1, 1}}};
    ASSERT_EQ(GdipTransformPointsI(g, CoordinateSpaceDevice, CoordinateSpaceWorld, p.data(), 1),
              Ok);
    EXPECT_EQ(p[0].X, 12);
    EXPECT_EQ(p[0].Y, 2);
    // Append: the rotation applies last, after everything so far.
    ASSERT_EQ(GdipRotateWorldTransform(g, 90, MatrixOrderAppend), Ok);
    p = {{{1, 1}}};
    ASSERT_EQ(GdipTransformPointsI(g, CoordinateSpaceDevice, CoordinateSpaceWorld, p.data(), 1),
              Ok);
    EXPECT_EQ(p[0].X, -2);
    EXPECT_EQ(p[0].Y, 12);

    // The matrix only receives the world transform; its starting elements are overwritten by the
    // read.
    GpMatrix read = matrix(1, 0, 0, 1, 0, 0);
    ASSERT_EQ(GdipGetWorldTransform(g, read), Ok);
    std::array<REAL, 6> e{};
    ASSERT_EQ(GdipGetMatrixElements(read, e.data()), Ok);
    // The composite is the scale times the rotation, [0 2; -2 0]. The translation (10, 0) rotated
    // becomes (0, 10), which is the dx of 0 and dy of 10 checked next.
    EXPECT_NEAR(e[1], 2, 1e-5); // m12 of scale 2 then 90 degrees
    EXPECT_NEAR(e[4], 0, 1e-4);
    EXPECT_NEAR(e[5], 10, 1e-4);
    ASSERT_EQ(GdipResetWorldTransform(g), Ok);
    ASSERT_EQ(GdipGetWorldTransform(g, read), Ok);
    BOOL identity = 0;
    ASSERT_EQ(GdipIsMatrixIdentity(read, &identity), Ok);
    EXPECT_TRUE(identity);
}

TEST_F(ClipTransformTest, SingularTransformsAreRefusedAndChangeNothing) {
    Canvas canvas(2, 2);
    GpGraphics g = canvas.graphics;
    ASSERT_EQ(GdipTranslateWorldTransform(g, 3, 4, MatrixOrderPrepend), Ok);
    // The determinant is 1*4 - 2*2 = 0, so the matrix has no inverse.
    GpMatrix singular = matrix(1, 2, 2, 4, 0, 0);
    EXPECT_EQ(GdipSetWorldTransform(g, singular), InvalidParameter);
    EXPECT_EQ(GdipMultiplyWorldTransform(g, singular, MatrixOrderAppend), InvalidParameter);
    // A zero scale makes the transform singular in the same way, and a NaN offset is refused as
    // well.
    EXPECT_EQ(GdipScaleWorldTransform(g, 0, 1, MatrixOrderPrepend), InvalidParameter);
    EXPECT_EQ(GdipTranslateWorldTransform(g, NAN, 1, MatrixOrderPrepend), InvalidParameter);
    std::array<GpPointF, 1> p{{{0, 0}}};
    // After the refused calls, (0, 0) still maps to (3, 4), which is only the first translation.
    // No refused call changed the transform.
    ASSERT_EQ(GdipTransformPoints(g, CoordinateSpaceDevice, CoordinateSpaceWorld, p.data(), 1), Ok);
    EXPECT_EQ(p[0].X, 3);
    EXPECT_EQ(p[0].Y, 4);
    // A count of zero points is refused.
    EXPECT_EQ(GdipTransformPoints(g, CoordinateSpaceDevice, CoordinateSpaceWorld, p.data(), 0),
              InvalidParameter);
}

TEST_F(ClipTransformTest, TextureBrushesKeepTheirOwnTransformOnTopOfTheWorldTransform) {
    constexpr ARGB kRed = 0xFFFF0000;
    constexpr ARGB kGreen = 0xFF00FF00;
    // The tile is two ARGB pixels, red then green. The stride of 8 bytes is two pixels of four
    // bytes each.
    std::array<std::uint32_t, 2> tile{kRed, kGreen};
    GpBitmap image = 0;
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 1, 8, PixelFormat32bppARGB,
                                        reinterpret_cast<BYTE*>(tile.data()), &image),
              Ok);
    GpTexture brush = 0;
    ASSERT_EQ(GdipCreateTexture(image, WrapModeTile, &brush), Ok);
    ASSERT_EQ(GdipTranslateTextureTransform(brush, 1, 0, MatrixOrderPrepend), Ok);
    Canvas canvas(8, 1);
    ASSERT_EQ(GdipTranslateWorldTransform(canvas.graphics, 2, 0, MatrixOrderPrepend), Ok);
    // The world rectangle 0..6 covers device x 2..7, so device pixels 0 and 1 stay 0.
    ASSERT_EQ(GdipFillRectangleI(canvas.graphics, brush, 0, 0, 6, 1), Ok);
    // Device x lands on texture x - 3: the world moves it by 2, the brush by 1.
    const std::array<std::uint32_t, 8> expected{0, 0, kGreen, kRed, kGreen, kRed, kGreen, kRed};
    for (INT x = 0; x < 8; ++x) {
        EXPECT_EQ(canvas.at(x, 0), expected[static_cast<std::size_t>(x)]) << "x = " << x;
    }
}

TEST_F(ClipTransformTest, StrokesAndFillsFollowTheWorldTransformAndThePageUnit) {
    Canvas canvas(16, 16);
    GpGraphics g = canvas.graphics;
    ASSERT_EQ(GdipSetPageUnit(g, UnitInch), Ok); // 96 dpi: an inch is 96 pixels
    // A sixteenth of an inch at 96 dpi is 6 pixels per world unit.
    ASSERT_EQ(GdipScaleWorldTransform(g, 0.0625F, 0.0625F, MatrixOrderPrepend), Ok);
    // One world unit is now 6 pixels.
    ASSERT_EQ(GdipFillRectangleI(g, solidBrush(kInk), 1, 0, 1, 1), Ok);
    GpPen pen = 0;
    // The width is in world units, so it is scaled by the world transform and page unit like the
    // geometry.
    ASSERT_EQ(GdipCreatePen1(0xFF000000, 0.5F, UnitWorld, &pen), Ok); // 3 pixels wide
    ASSERT_EQ(GdipDrawLineI(g, pen, 0, 2, 2, 2), Ok);
    int ink = 0;
    int stroke = 0;
    for (const std::uint32_t pixel : canvas.pixels) {
        ink += pixel == kInk ? 1 : 0;
        stroke += pixel == 0xFF000000 ? 1 : 0;
    }
    // The unit square at world (1, 0) covers device x 6..11 and y 0..5, which is 36 pixels. The
    // two corners are checked next.
    EXPECT_EQ(ink, 6 * 6);
    EXPECT_EQ(canvas.at(6, 0), kInk);
    EXPECT_EQ(canvas.at(11, 5), kInk);
    // The line from world (0, 2) to (2, 2) runs over device x 0..11 along y = 12, three pixels
    // thick over rows 11 to 13. That gives 12 * 3 pixels, and the line is not lengthened past its
    // ends.
    EXPECT_EQ(stroke, 12 * 3);
    EXPECT_EQ(canvas.at(0, 12), 0xFF000000u);
    EXPECT_EQ(canvas.at(11, 13), 0xFF000000u);
    EXPECT_EQ(GdipDeletePen(pen), Ok);
}

// ---- Clipping --------------------------------------------------------------

TEST_F(ClipTransformTest, FillsAreCutToTheClipWhichStaysOnTheDeviceWhenTheTransformMoves) {
    Canvas canvas(8, 6);
    GpGraphics g = canvas.graphics;
    GpBrush ink = solidBrush(kInk);
    ASSERT_EQ(GdipTranslateWorldTransform(g, 1, 1, MatrixOrderPrepend), Ok);
    ASSERT_EQ(GdipSetClipRectI(g, 0, 0, 3, 2, CombineModeReplace), Ok); // device (1,1)-(4,3)
    // The transform is reset after the clip is set. The clip stays where it was placed on the
    // device, and the next rectangles are in untranslated coordinates.
    ASSERT_EQ(GdipResetWorldTransform(g), Ok);
    ASSERT_EQ(GdipSetClipRectI(g, 3, 0, 2, 5, CombineModeUnion), Ok);
    // Removing device pixel (2, 2) leaves the hole seen in row 2 of the mask.
    ASSERT_EQ(GdipSetClipRectI(g, 2, 2, 1, 1, CombineModeExclude), Ok);
    ASSERT_EQ(GdipFillRectangleI(g, ink, 0, 0, 8, 6), Ok);
    EXPECT_EQ(canvas.mask(kInk), (std::vector<std::string>{
                                     "...##...",
                                     ".####...",
                                     ".#.##...",
                                     "...##...",
                                     "...##...",
                                     "........",
                                 }));

    // Read back in the world coordinates of the moment.
    ASSERT_EQ(GdipTranslateWorldTransform(g, 10, 20, MatrixOrderPrepend), Ok);
    // The clip covers device x 1..4 and y 0..4. Seen through the new translation it starts at (1 -
    // 10, 0 - 20) with size 4 by 5.
    GpRect bounds{};
    ASSERT_EQ(GdipGetClipBoundsI(g, &bounds), Ok);
    EXPECT_EQ(bounds.X, 1 - 10);
    EXPECT_EQ(bounds.Y, 0 - 20);
    EXPECT_EQ(bounds.Width, 4);
    EXPECT_EQ(bounds.Height, 5);
    BOOL visible = 0;
    ASSERT_EQ(GdipIsVisiblePointI(g, 3 - 10, 0 - 20, &visible), Ok);
    EXPECT_TRUE(visible);
    ASSERT_EQ(GdipIsVisiblePointI(g, 2 - 10, 2 - 20, &visible), Ok);
    EXPECT_FALSE(visible);
    // Device rectangle x 5..7 lies just right of the clip's last column, 4, so none of it is
    // visible.
    ASSERT_EQ(GdipIsVisibleRectI(g, 5 - 10, 0 - 20, 3, 6, &visible), Ok);
    EXPECT_FALSE(visible);

    // The region only receives the clip; its starting rectangle is overwritten by GdipGetClip.
    GpRegion clip = rectRegion(0, 0, 1, 1);
    ASSERT_EQ(GdipGetClip(g, clip), Ok);
    // The copied clip is in the world coordinates of the moment. Device (1, 1) reads as (-9, -19),
    // and world (1, 1) is device (11, 21), which lies outside.
    ASSERT_EQ(GdipIsVisibleRegionPointI(clip, 1 - 10, 1 - 20, 0, &visible), Ok);
    EXPECT_TRUE(visible);
    ASSERT_EQ(GdipIsVisibleRegionPointI(clip, 1, 1, 0, &visible), Ok);
    EXPECT_FALSE(visible);
}

TEST_F(ClipTransformTest, ClipEdgesStayHardOnAnAliasedSurfaceAndSoftWhenAntiAliased) {
    for (const bool antialias : {false, true}) {
        SCOPED_TRACE(antialias ? "anti-aliased" : "aliased");
        Canvas canvas(24, 24);
        GpGraphics g = canvas.graphics;
        ASSERT_EQ(GdipSetSmoothingMode(g, antialias ? SmoothingModeAntiAlias : SmoothingModeNone),
                  Ok);
        GpPath circle = 0;
        ASSERT_EQ(GdipCreatePath(FillModeAlternate, &circle), Ok);
        // A non-integral position and size put the circle's edge across pixels, so anti-aliasing
        // has partial coverage to show.
        ASSERT_EQ(GdipAddPathEllipse(circle, 2.3F, 2.3F, 19.4F, 19.4F), Ok);
        ASSERT_EQ(GdipSetClipPath(g, circle, CombineModeReplace), Ok);
        ASSERT_EQ(GdipFillRectangleI(g, solidBrush(0xFF000000), 0, 0, 24, 24), Ok);
        std::set<std::uint32_t> alphas;
        for (const std::uint32_t pixel : canvas.pixels) {
            // Alpha is the top byte of each ARGB pixel.
            alphas.insert(pixel >> 24);
        }
        // Aliased drawing gives only alphas 0 and 255. Anti-aliased drawing adds partial alphas
        // along the clip's edge.
        EXPECT_EQ(alphas.size() > 2, antialias);
        EXPECT_EQ(canvas.at(12, 12), 0xFF000000u);
        EXPECT_EQ(canvas.at(1, 1), 0u);
    }
}

TEST_F(ClipTransformTest, TranslateClipMovesItByWorldUnits) {
    Canvas canvas(6, 2);
    GpGraphics g = canvas.graphics;
    ASSERT_EQ(GdipScaleWorldTransform(g, 2, 1, MatrixOrderPrepend), Ok);
    ASSERT_EQ(GdipSetClipRectI(g, 0, 0, 1, 2, CombineModeReplace), Ok); // device x 0..1
    // The offset is in world units, so under the x scale of 2 one unit moves the clip two pixels.
    ASSERT_EQ(GdipTranslateClipI(g, 1, 0), Ok);                         // device x 2..3
    ASSERT_EQ(GdipResetWorldTransform(g), Ok);
    // Clearing is cut by the clip too, so only columns 2 and 3 change.
    ASSERT_EQ(GdipGraphicsClear(g, kInk), Ok);
    EXPECT_EQ(canvas.mask(kInk), (std::vector<std::string>{"..##..", "..##.."}));
}

TEST_F(ClipTransformTest, VisibleClipIsTheClipWithinTheSurface) {
    Canvas canvas(10, 8);
    GpGraphics g = canvas.graphics;
    GpRectF bounds{};
    ASSERT_EQ(GdipGetClipBounds(g, &bounds), Ok);
    // With no clip set, the clip is infinite and reports these fixed bounds rather than the
    // surface's.
    EXPECT_EQ(bounds.X, -4194304.0F);
    EXPECT_EQ(bounds.Width, 8388608.0F);
    ASSERT_EQ(GdipGetVisibleClipBounds(g, &bounds), Ok);
    EXPECT_EQ(bounds.Width, 10);
    EXPECT_EQ(bounds.Height, 8);
    // The rectangle spans x 8..17 and y -5..4. Within the 10 by 8 surface that leaves x 8..9 and y
    // 0..4, which gives (8, 0, 2, 5).
    ASSERT_EQ(GdipSetClipRectI(g, 8, -5, 10, 10, CombineModeReplace), Ok);
    GpRect whole{};
    ASSERT_EQ(GdipGetVisibleClipBoundsI(g, &whole), Ok);
    EXPECT_EQ(whole.X, 8);
    EXPECT_EQ(whole.Y, 0);
    EXPECT_EQ(whole.Width, 2);
    EXPECT_EQ(whole.Height, 5);
    BOOL empty = 1;
    ASSERT_EQ(GdipIsVisibleClipEmpty(g, &empty), Ok);
    EXPECT_FALSE(empty);
    // A clip wholly off the surface is not an empty region, but its visible part is empty.
    ASSERT_EQ(GdipSetClipRectI(g, 20, 20, 5, 5, CombineModeReplace), Ok);
    ASSERT_EQ(GdipIsClipEmpty(g, &empty), Ok);
    EXPECT_FALSE(empty);
    ASSERT_EQ(GdipIsVisibleClipEmpty(g, &empty), Ok);
    EXPECT_TRUE(empty);
}

// A clip wholly above and left of the surface, however far it reaches,
// lets no pixel through, anti-aliased or not, and says so.
TEST_F(ClipTransformTest, AClipFarAwayPaintsNothingAtAnyMagnitude) {
    const GpBrush ink = solidBrush(kInk);
    // Each magnitude puts the rectangle's right and bottom edges at exactly 0, where it only
    // touches the surface's corner.
    for (const REAL far : {1e4F, 1e7F, 1e10F, 1e15F, 1e30F}) {
        for (const GpSmoothingMode smoothing : {SmoothingModeNone, SmoothingModeAntiAlias}) {
            SCOPED_TRACE(std::to_string(far) + (smoothing == SmoothingModeNone ? "" : ", smooth"));
            Canvas canvas(4, 4);
            ASSERT_EQ(GdipSetSmoothingMode(canvas.graphics, smoothing), Ok);
            ASSERT_EQ(GdipSetClipRect(canvas.graphics, -far, -far, far, far, CombineModeReplace),
                      Ok);
            ASSERT_EQ(GdipFillRectangleI(canvas.graphics, ink, 0, 0, 100, 100), Ok);
            // A mask against colour 0 that is all '#' means every pixel is still untouched.
            EXPECT_EQ(canvas.mask(0), std::vector<std::string>(4, "####"));
            BOOL empty = 0;
            ASSERT_EQ(GdipIsVisibleClipEmpty(canvas.graphics, &empty), Ok);
            EXPECT_TRUE(empty);
        }
    }
}

// Under a large scale a unit clip covers the surface: its visible bounds
// are the surface's, in world units, not zero.
TEST_F(ClipTransformTest, VisibleClipBoundsHoldUnderALargeScale) {
    for (const REAL scale : {1e3F, 1e6F, 1e9F}) {
        SCOPED_TRACE(scale);
        Canvas canvas(10, 8);
        GpGraphics g = canvas.graphics;
        // Under this scale the unit clip covers device 0..scale, far past the 10 by 8 surface.
        ASSERT_EQ(GdipScaleWorldTransform(g, scale, scale, MatrixOrderPrepend), Ok);
        ASSERT_EQ(GdipSetClipRect(g, 0, 0, 1, 1, CombineModeReplace), Ok);
        GpRectF bounds{};
        ASSERT_EQ(GdipGetVisibleClipBounds(g, &bounds), Ok);
        // The bounds come back in world units, so multiplying by the scale gives device pixels.
        // The expected result is the whole surface, 10 by 8.
        EXPECT_NEAR(bounds.X * scale, 0, 1e-6);
        EXPECT_NEAR(bounds.Y * scale, 0, 1e-6);
        EXPECT_NEAR(bounds.Width * scale, 10, 1e-4);
        EXPECT_NEAR(bounds.Height * scale, 8, 1e-4);
        BOOL flag = 1;
        ASSERT_EQ(GdipIsVisibleClipEmpty(g, &flag), Ok);
        EXPECT_FALSE(flag);
        // These points map to device (9.5, 7.5), inside the last pixel, and (10.5, 0), past the
        // right edge.
        ASSERT_EQ(GdipIsVisiblePoint(g, 9.5F / scale, 7.5F / scale, &flag), Ok);
        EXPECT_TRUE(flag);
        ASSERT_EQ(GdipIsVisiblePoint(g, 10.5F / scale, 0, &flag), Ok);
        EXPECT_FALSE(flag);
    }
}

TEST_F(ClipTransformTest, ClipFromAnotherSurfaceAndFromARegion) {
    Canvas other(4, 4);
    // The other surface's clip covers pixels (0, 0) and (1, 0).
    ASSERT_EQ(GdipSetClipRectI(other.graphics, 0, 0, 2, 1, CombineModeReplace), Ok);
    Canvas canvas(4, 2);
    GpGraphics g = canvas.graphics;
    GpRegion region = rectRegion(3, 0, 1, 2);
    ASSERT_EQ(GdipSetClipGraphics(g, other.graphics, CombineModeReplace), Ok);
    // The two rectangles do not overlap, so Xor is their union: columns 0, 1 and 3 in row 0, and
    // column 3 in row 1.
    ASSERT_EQ(GdipSetClipRegion(g, region, CombineModeXor), Ok);
    ASSERT_EQ(GdipGraphicsClear(g, kInk), Ok);
    EXPECT_EQ(canvas.mask(kInk), (std::vector<std::string>{"##.#", "...#"}));
    // After a reset the clip is the infinite region again, and the region handle is reused to read
    // it.
    ASSERT_EQ(GdipResetClip(g), Ok);
    BOOL infinite = 0;
    ASSERT_EQ(GdipGetClip(g, region), Ok);
    ASSERT_EQ(GdipIsInfiniteRegion(region, g, &infinite), Ok);
    EXPECT_TRUE(infinite);
}

TEST_F(ClipTransformTest, AGdiRegionClipsInDevicePixelsWhateverTheTransform) {
    Canvas canvas(4, 2);
    GpGraphics g = canvas.graphics;
    ASSERT_EQ(GdipTranslateWorldTransform(g, 5, 5, MatrixOrderPrepend), Ok);
    // GDI rectangles exclude their right and bottom edges, so this covers pixels 1 and 2 of row 0.
    const HRGN hrgn = GdiplusGdiCreateRectRgn(1, 0, 3, 1);
    ASSERT_NE(hrgn, 0u);
    // The (5, 5) world translation does not move the GDI region. The mask shows it clips in device
    // pixels.
    ASSERT_EQ(GdipSetClipHrgn(g, hrgn, CombineModeReplace), Ok);
    ASSERT_EQ(GdipGraphicsClear(g, kInk), Ok);
    EXPECT_EQ(canvas.mask(kInk), (std::vector<std::string>{".##.", "...."}));
    ASSERT_EQ(GdiplusGdiDeleteObject(hrgn), 1);
    // Once the GDI object is deleted, its handle is refused.
    EXPECT_EQ(GdipSetClipHrgn(g, hrgn, CombineModeReplace), InvalidParameter);
}

// ---- Saved states and containers ---------------------------------------------

TEST_F(ClipTransformTest, RestoringAStateBringsBackTransformAndClipAndDropsLaterStates) {
    Canvas canvas(6, 1);
    GpGraphics g = canvas.graphics;
    GraphicsState outer = 0;
    // The outer state is saved with no clip and no transform.
    ASSERT_EQ(GdipSaveGraphics(g, &outer), Ok);
    ASSERT_EQ(GdipSetClipRectI(g, 0, 0, 2, 1, CombineModeReplace), Ok);
    ASSERT_EQ(GdipTranslateWorldTransform(g, 3, 0, MatrixOrderPrepend), Ok);
    GraphicsState inner = 0;
    ASSERT_EQ(GdipSaveGraphics(g, &inner), Ok);
    EXPECT_NE(inner, outer);
    // Restoring outer also removes the later inner state. It clears the clip and the translation
    // of 3, so the fill at world x 4 lands on device x 4.
    ASSERT_EQ(GdipRestoreGraphics(g, outer), Ok);
    ASSERT_EQ(GdipFillRectangleI(g, solidBrush(kInk), 4, 0, 1, 1), Ok);
    EXPECT_EQ(canvas.mask(kInk), (std::vector<std::string>{"....#."}));
    // The inner state went with the outer one; a used state is unknown now.
    ASSERT_EQ(GdipSetClipRectI(g, 0, 0, 1, 1, CombineModeReplace), Ok);
    // Restoring states that were already used returns Ok but changes nothing. If outer had taken
    // effect, the clip would be infinite and (3, 0) visible.
    EXPECT_EQ(GdipRestoreGraphics(g, inner), Ok);
    EXPECT_EQ(GdipRestoreGraphics(g, outer), Ok);
    BOOL visible = 1;
    ASSERT_EQ(GdipIsVisiblePointI(g, 3, 0, &visible), Ok);
    EXPECT_FALSE(visible);
}

TEST_F(ClipTransformTest, AStateFromAnotherSurfaceChangesNothing) {
    Canvas first(2, 2);
    Canvas second(2, 2);
    GraphicsState state = 0;
    ASSERT_EQ(GdipSaveGraphics(first.graphics, &state), Ok);
    ASSERT_EQ(GdipSetClipRectI(second.graphics, 0, 0, 1, 1, CombineModeReplace), Ok);
    // A state saved on another surface is accepted with Ok, and the second surface keeps its
    // one-pixel clip, as the visibility check shows.
    EXPECT_EQ(GdipRestoreGraphics(second.graphics, state), Ok);
    EXPECT_EQ(GdipEndContainer(second.graphics, state), Ok);
    BOOL visible = 1;
    ASSERT_EQ(GdipIsVisiblePointI(second.graphics, 1, 1, &visible), Ok);
    EXPECT_FALSE(visible);
}

TEST_F(ClipTransformTest, ContainersMapSourceOntoDestinationAndKeepTheOuterClip) {
    Canvas canvas(12, 4);
    GpGraphics g = canvas.graphics;
    ASSERT_EQ(GdipSetClipRectI(g, 0, 0, 9, 4, CombineModeReplace), Ok);
    // The destination rectangle is given in the outer world coordinates, so this translation moves
    // it one pixel right.
    ASSERT_EQ(GdipTranslateWorldTransform(g, 1, 0, MatrixOrderPrepend), Ok);
    const GpRect destination{1, 1, 8, 2};
    const GpRect source{0, 0, 4, 1};
    GraphicsContainer container = 0;
    // The source is mapped onto the destination at 2 in x and 2 in y, then by the outer
    // translation.
    ASSERT_EQ(GdipBeginContainerI(g, &destination, &source, UnitPixel, &container), Ok);
    // Fresh inside: no transform, no clip of its own.
    BOOL empty = 1;
    GpRectF bounds{};
    ASSERT_EQ(GdipGetClipBounds(g, &bounds), Ok);
    // Inside the container the clip is infinite again. The outer clip still cuts drawing, which is
    // why the visible clip is not empty.
    EXPECT_EQ(bounds.Width, 8388608.0F);
    // Source (0,0)-(4,1) lands on device (2,1)-(10,3), cut at x = 9.
    ASSERT_EQ(GdipFillRectangleI(g, solidBrush(kInk), 0, 0, 5, 1), Ok);
    ASSERT_EQ(GdipIsVisibleClipEmpty(g, &empty), Ok);
    EXPECT_FALSE(empty);
    ASSERT_EQ(GdipEndContainer(g, container), Ok);
    // With the container ended, the outer translation of 1 is back in force.
    ASSERT_EQ(GdipFillRectangleI(g, solidBrush(0xFF00FF00), 0, 0, 1, 1), Ok);
    EXPECT_EQ(canvas.mask(kInk), (std::vector<std::string>{
                                     "............",
                                     "..#######...",
                                     "..#######...",
                                     "............",
                                 }));
    EXPECT_EQ(canvas.at(1, 0), 0xFF00FF00u); // the outer translation is back
}

TEST_F(ClipTransformTest, ContainersNestAndEndingTheOuterEndsTheInner) {
    Canvas canvas(4, 1);
    GpGraphics g = canvas.graphics;
    GraphicsContainer outer = 0;
    GraphicsContainer inner = 0;
    ASSERT_EQ(GdipBeginContainer2(g, &outer), Ok);
    ASSERT_EQ(GdipTranslateWorldTransform(g, 1, 0, MatrixOrderPrepend), Ok);
    ASSERT_EQ(GdipBeginContainer2(g, &inner), Ok);
    ASSERT_EQ(GdipTranslateWorldTransform(g, 1, 0, MatrixOrderPrepend), Ok);
    // The two translations of 1 add up, so this fill lands at device x 2.
    ASSERT_EQ(GdipFillRectangleI(g, solidBrush(kInk), 0, 0, 1, 1), Ok); // x = 2
    ASSERT_EQ(GdipEndContainer(g, outer), Ok);
    EXPECT_EQ(GdipEndContainer(g, inner), Ok);                          // gone with the outer one
    // Ending the outer container also removed the inner one and both translations, so this fill
    // lands at x 0.
    ASSERT_EQ(GdipFillRectangleI(g, solidBrush(kInk), 0, 0, 1, 1), Ok); // x = 0
    EXPECT_EQ(canvas.mask(kInk), (std::vector<std::string>{"#.#."}));
}

TEST_F(ClipTransformTest, ContainerSourceUnitsAreConvertedToPageUnits) {
    Canvas canvas(4, 4);
    ASSERT_EQ(GdipBitmapSetResolution(canvas.bitmap, 144, 144), Ok);
    GpGraphics g = 0;
    // A fresh context is opened after the resolution change, rather than using canvas.graphics.
    ASSERT_EQ(GdipGetImageGraphicsContext(canvas.bitmap, &g), Ok);
    // At 144 dpi a point is two pixels: a 2-point source covers the 4-pixel
    // destination one to one, a 2-pixel source is doubled.
    const GpRectF destination{0, 0, 4, 4};
    const GpRectF source{0, 0, 2, 2};
    // The source is converted to page units before being fitted to the destination. 2 points
    // become 4 pixels, a factor of 1, while 2 pixels need a factor of 2.
    for (const auto& [unit, expected] : {std::pair{UnitPoint, 1.0}, std::pair{UnitPixel, 2.0}}) {
        GraphicsContainer container = 0;
        ASSERT_EQ(GdipBeginContainer(g, &destination, &source, unit, &container), Ok);
        std::array<GpPointF, 1> p{{{1, 1}}};
        ASSERT_EQ(GdipTransformPoints(g, CoordinateSpaceDevice, CoordinateSpaceWorld, p.data(), 1),
                  Ok);
        EXPECT_NEAR(p[0].X, expected, 1e-5);
        ASSERT_EQ(GdipEndContainer(g, container), Ok);
    }
    // A source with no width cannot be mapped onto the destination, so it is refused, and the
    // container output is set to 0 rather than left at 7.
    const GpRectF flat{0, 0, 0, 2};
    GraphicsContainer container = 7;
    EXPECT_EQ(GdipBeginContainer(g, &destination, &flat, UnitPixel, &container), InvalidParameter);
    EXPECT_EQ(container, 0u);
    EXPECT_EQ(GdipDeleteGraphics(g), Ok);
}

} // namespace
} // namespace vellumark::gdiplus::testing
