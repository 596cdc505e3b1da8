// Regions of curved shapes through the flat API.
//
// CurvedRegionUnion: 1,000 ellipses of 15 x 11 scattered over 1920 x 1080,
// united into a region one at a time with GdipCombineRegionPath, against
// what a user would write by hand with Qt in the same run: one
// QPainterPath of the same ellipses, filled into a 1920 x 1080 mask.
// CurvedRegionPointVisible: point questions on that region, and on a
// surface clipped to it.
#include "bench/bench_cases.h"
#include "bench/library_run.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gdiplus/gdiplus.h>
#include <random>
#include <vector>

namespace vellumark::bench {
namespace {

// The ellipses and probes are placed within this 1920 x 1080 area.
constexpr INT kWidth = 1920;
constexpr INT kHeight = 1080;

// Top-left corners of the ellipses, the same every run.
std::vector<GpPointF> EllipseCorners() {
    // The fixed seed gives both union cases the same ellipses. The largest corner, 1905 + 15 =
    // 1920, keeps each 15-wide ellipse inside the width. The 0.5 and 0.25 offsets put each corner
    // off whole units.
    std::mt19937 random(4321);
    std::uniform_int_distribution<int> x(0, kWidth - 15);
    std::uniform_int_distribution<int> y(0, kHeight - 11);
    std::vector<GpPointF> corners(1000);
    for (GpPointF& c : corners) {
        c = {static_cast<REAL>(x(random)) + 0.5F, static_cast<REAL>(y(random)) + 0.25F};
    }
    return corners;
}

// The region of the ellipses, united one at a time; 0 on failure.
GpRegion UnitedEllipses(const std::vector<GpPointF>& corners) {
    GpRegion region = 0;
    GpPath path = 0;
    // GdipCreateRegion makes an infinite region. GdipSetEmpty clears it, so the unions start from
    // nothing.
    bool ok = GdipCreateRegion(&region) == Ok && GdipSetEmpty(region) == Ok &&
              GdipCreatePath(FillModeAlternate, &path) == Ok;
    for (std::size_t i = 0; ok && i < corners.size(); ++i) {
        // Resetting the path means each union adds only one ellipse. `ok` going false ends the
        // loop at the first failure.
        ok = GdipResetPath(path) == Ok &&
             GdipAddPathEllipse(path, corners[i].X, corners[i].Y, 15, 11) == Ok &&
             GdipCombineRegionPath(region, path, CombineModeUnion) == Ok;
    }
    GdipDeletePath(path);
    if (!ok) {
        // Only a failed build deletes the region here. On success the caller owns it.
        GdipDeleteRegion(region);
        return 0;
    }
    return region;
}

void CurvedRegionUnionOurs(benchmark::State& state) {
    LibraryRun library;
    const std::vector<GpPointF> corners = EllipseCorners();
    // Each pass times building and deleting the whole region.
    for (auto _ : state) {
        const GpRegion region = library.started() ? UnitedEllipses(corners) : 0;
        if (region == 0) {
            state.SkipWithError("the region could not be built");
            break;
        }
        GdipDeleteRegion(region);
    }
}

void CurvedRegionUnionByHand(benchmark::State& state) {
    const std::vector<GpPointF> corners = EllipseCorners();
    // The one-byte-per-pixel mask is allocated once. Each pass builds the path, clears the mask
    // and fills it.
    QImage mask(kWidth, kHeight, QImage::Format_Alpha8);
    for (auto _ : state) {
        QPainterPath path;
        // WindingFill paints overlapping ellipses too, so the mask matches a union.
        path.setFillRule(Qt::WindingFill);
        for (const GpPointF& c : corners) {
            path.addEllipse(QRectF(c.X, c.Y, 15, 11));
        }
        mask.fill(0);
        QPainter painter(&mask);
        painter.fillPath(path, Qt::black);
        painter.end();
        benchmark::DoNotOptimize(mask.constBits());
    }
}

// Points to ask about: half at ellipse centres, half anywhere.
std::vector<GpPointF> Probes(const std::vector<GpPointF>& corners) {
    // Even i asks at the ellipse centre, which is the corner plus half of 15 x 11, (7.5, 5.5). Odd
    // i asks anywhere in the area.
    std::mt19937 random(77);
    std::uniform_real_distribution<REAL> x(0, kWidth);
    std::uniform_real_distribution<REAL> y(0, kHeight);
    std::vector<GpPointF> points;
    for (std::size_t i = 0; i < 1024; ++i) {
        if (i % 2 == 0) {
            const GpPointF& c = corners[i % corners.size()];
            points.push_back({c.X + 7.5F, c.Y + 5.5F});
        } else {
            points.push_back({x(random), y(random)});
        }
    }
    return points;
}

// Asks `visible(point)` of every probe; counts per point.
template <typename Visible>
void AskPoints(benchmark::State& state, const std::vector<GpPointF>& points, Visible&& visible) {
    for (auto _ : state) {
        INT inside = 0;
        for (const GpPointF& p : points) {
            // Each BOOL answer adds 1 or 0 to the count.
            inside += visible(p);
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}

void CurvedRegionPointVisibleRegion(benchmark::State& state) {
    LibraryRun library;
    const std::vector<GpPointF> corners = EllipseCorners();
    // The region is built once, before timing, so only the point questions are timed.
    const GpRegion region = library.started() ? UnitedEllipses(corners) : 0;
    if (region == 0) {
        state.SkipWithError("no region");
        return;
    }
    AskPoints(state, Probes(corners), [region](const GpPointF& p) {
        BOOL visible = 0;
        GdipIsVisibleRegionPoint(region, p.X, p.Y, 0, &visible);
        return visible;
    });
    GdipDeleteRegion(region);
}

void CurvedRegionPointVisibleClip(benchmark::State& state) {
    LibraryRun library;
    const std::vector<GpPointF> corners = EllipseCorners();
    const GpRegion region = library.started() ? UnitedEllipses(corners) : 0;
    GpBitmap canvas = 0;
    GpGraphics surface = 0;
    // The surface is clipped to the united ellipses, so GdipIsVisiblePoint answers about the same
    // shape as the region case.
    if (region == 0 ||
        GdipCreateBitmapFromScan0(kWidth, kHeight, 0, PixelFormat32bppARGB, nullptr, &canvas) !=
            Ok ||
        GdipGetImageGraphicsContext(canvas, &surface) != Ok ||
        GdipSetClipRegion(surface, region, CombineModeReplace) != Ok) {
        state.SkipWithError("no clipped surface");
    } else {
        AskPoints(state, Probes(corners), [surface](const GpPointF& p) {
            BOOL visible = 0;
            GdipIsVisiblePoint(surface, p.X, p.Y, &visible);
            return visible;
        });
    }
    // These deletes run on both routes, with any handle that was never made still 0.
    GdipDeleteGraphics(surface);
    GdipDisposeImage(canvas);
    GdipDeleteRegion(region);
}

} // namespace

void RegisterCurvedRegionBenchmarks() {
    benchmark::RegisterBenchmark("CurvedRegionUnion/ours", CurvedRegionUnionOurs)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CurvedRegionUnion/QPainterPath by hand", CurvedRegionUnionByHand)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CurvedRegionPointVisible/region", CurvedRegionPointVisibleRegion)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("CurvedRegionPointVisible/clipped surface",
                                 CurvedRegionPointVisibleClip)
        ->Unit(benchmark::kMicrosecond);
}

} // namespace vellumark::bench
