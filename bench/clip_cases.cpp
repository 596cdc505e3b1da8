// Clipping and region queries through the flat API.
//
// ClipFill: one solid fill of a 1920 x 1080 surface, unclipped, through a
// rectangular clip and through a clip made of a 64-vertex polygon path.
// RegionPointVisible and RegionScans: a region united from 1,000 scattered
// rectangles, asked about points and for its scans, against a QRegion of the
// same rectangles asked the same, in the same run; and about rectangles at
// fractional coordinates.
#include "bench/bench_cases.h"
#include "bench/library_run.h"

#include <QRegion>
#include <array>
#include <cmath>
#include <gdiplus/gdiplus.h>
#include <numbers>
#include <random>
#include <vector>

namespace vellumark::bench {
namespace {

// The surface is 1920 x 1080. SetPolygonClip centres its polygon at (960, 540), which is half of
// these sizes.
constexpr INT kWidth = 1920;
constexpr INT kHeight = 1080;

enum class ClipShape { None, Rectangle, Polygon };

// Sets the surface's clip to a 64-corner polygon around (960, 540), with radii 900 across and 520
// down, replacing any earlier clip. Returns the first failing status, or Ok.
GpStatus SetPolygonClip(GpGraphics surface) {
    std::array<GpPointF, 64> corners{};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // Corner i sits at angle 2π·i/64. For example, i = 16 is a quarter turn, which puts it at
        // about (960 + 900·0, 540 + 520·1) = (960, 1060).
        const double angle = 2 * std::numbers::pi * static_cast<double>(i) / 64.0;
        corners[i] = {static_cast<REAL>(960 + 900 * std::cos(angle)),
                      static_cast<REAL>(540 + 520 * std::sin(angle))};
    }
    GpPath path = 0;
    GpStatus status = GdipCreatePath(FillModeAlternate, &path);
    if (status == Ok) {
        status = GdipAddPathPolygon(path, corners.data(), static_cast<INT>(corners.size()));
    }
    if (status == Ok) {
        status = GdipSetClipPath(surface, path, CombineModeReplace);
    }
    // The path is deleted on every route. It stays 0 if GdipCreatePath failed, and that 0 is what
    // gets passed here.
    GdipDeletePath(path);
    return status;
}

// Each setup step runs only while status is still Ok. The first failure's status is kept and
// reported once as a skip, and handles left 0 by skipped steps still reach the three deletes at
// the end.
void ClipFill(benchmark::State& state, ClipShape shape) {
    LibraryRun library;
    GpBitmap canvas = 0;
    GpGraphics surface = 0;
    GpSolidFill brush = 0;
    // A library that did not start becomes a GdiplusNotInitialized status, so every step below is
    // skipped.
    GpStatus status = library.started() ? Ok : GdiplusNotInitialized;
    if (status == Ok) {
        status =
            GdipCreateBitmapFromScan0(kWidth, kHeight, 0, PixelFormat32bppARGB, nullptr, &canvas);
    }
    if (status == Ok) {
        status = GdipGetImageGraphicsContext(canvas, &surface);
    }
    if (status == Ok) {
        status = GdipCreateSolidFill(0xFF3060C0, &brush);
    }
    if (status == Ok && shape == ClipShape::Rectangle) {
        // The clip is inset 60 from the left and right and 40 from the top and bottom: a rectangle
        // from (60, 40), 1800 x 1000.
        status = GdipSetClipRectI(surface, 60, 40, kWidth - 120, kHeight - 80, CombineModeReplace);
    }
    if (status == Ok && shape == ClipShape::Polygon) {
        status = SetPolygonClip(surface);
    }
    if (status != Ok) {
        state.SkipWithError("the surface could not be set up");
    } else {
        // Every pass fills the whole 1920 x 1080 rectangle. The clip alone decides how much is
        // painted, so the three registered cases differ only in their clip.
        for (auto _ : state) {
            if (GdipFillRectangleI(surface, brush, 0, 0, kWidth, kHeight) != Ok) {
                state.SkipWithError("the fill failed");
                break;
            }
        }
    }
    // `library` was declared first, so it is destroyed last. These deletes therefore run while the
    // library is still started.
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(surface);
    GdipDisposeImage(canvas);
}

// 1,000 rectangles scattered over 4000 x 4000, the same every run.
std::vector<GpRect> ScatteredRectangles() {
    // The seed is fixed, so both region kinds get the same rectangles. Corners go up to 3960 and
    // sizes up to 40, which keeps each rectangle inside 4000 x 4000.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> place(0, 3960);
    std::uniform_int_distribution<int> size(4, 40);
    std::vector<GpRect> rects(1000);
    for (GpRect& r : rects) {
        r = {place(random), place(random), size(random), size(random)};
    }
    return rects;
}

// Points to ask about: half inside some rectangle, half anywhere.
std::vector<GpPoint> ProbePoints(const std::vector<GpRect>& rects) {
    // Even i takes the centre of rects[i % 1000], so i = 1000 to 1022 repeat the centres of
    // rectangles 0 to 22. Odd i draws a point over the whole 4000 x 4000.
    std::mt19937 random(99);
    std::uniform_int_distribution<int> anywhere(0, 3999);
    std::vector<GpPoint> points;
    for (std::size_t i = 0; i < 1024; ++i) {
        if (i % 2 == 0) {
            const GpRect& r = rects[i % rects.size()];
            // The halves are integer halves. A 5-wide rectangle at X = 10 gives a centre x of 12.
            points.push_back({r.X + r.Width / 2, r.Y + r.Height / 2});
        } else {
            points.push_back({anywhere(random), anywhere(random)});
        }
    }
    return points;
}

// Unites the rectangles one at a time. A QRect of (x, y, w, h) covers the same whole cells as the
// GpRect.
QRegion QtRegionOf(const std::vector<GpRect>& rects) {
    QRegion region;
    for (const GpRect& r : rects) {
        region += QRect(r.X, r.Y, r.Width, r.Height);
    }
    return region;
}

// The flat API's region of the rectangles; 0 when it could not be made.
GpRegion FlatRegionOf(const std::vector<GpRect>& rects) {
    GpRegion region = 0;
    // `rects` must not be empty, since front() is read unchecked.
    if (GdipCreateRegionRectI(&rects.front(), &region) != Ok) {
        return 0;
    }
    for (std::size_t i = 1; i < rects.size(); ++i) {
        if (GdipCombineRegionRectI(region, &rects[i], CombineModeUnion) != Ok) {
            // A union that fails deletes the partly built region, so a 0 return leaves nothing to
            // free.
            GdipDeleteRegion(region);
            return 0;
        }
    }
    return region;
}

// Asks `ask(region, point)` of the probe points on the region of the
// scattered rectangles, counting per point.
template <typename Ask> void AskRegion(benchmark::State& state, Ask&& ask) {
    // The region is built once, before the timing loop, so only the point questions are timed.
    // `library` is made first so that it outlives the region.
    LibraryRun library;
    const std::vector<GpRect> rects = ScatteredRectangles();
    const std::vector<GpPoint> points = ProbePoints(rects);
    const GpRegion region = library.started() ? FlatRegionOf(rects) : 0;
    if (region == 0) {
        state.SkipWithError("no region");
        return;
    }
    for (auto _ : state) {
        INT inside = 0;
        for (const GpPoint& p : points) {
            inside += ask(region, p);
        }
        benchmark::DoNotOptimize(inside);
    }
    // One item is one point. The report's rate is therefore points per second: iterations × 1024.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
    GdipDeleteRegion(region);
}

void RegionPointVisibleOurs(benchmark::State& state) {
    AskRegion(state, [](GpRegion region, const GpPoint& p) {
        BOOL visible = 0;
        // The status is ignored. On failure `visible` stays 0 and the point counts as outside.
        GdipIsVisibleRegionPointI(region, p.X, p.Y, 0, &visible);
        return visible;
    });
}

// No library run is needed here. The same rectangles and probes make this count comparable with
// the flat API's case.
void RegionPointVisibleQRegion(benchmark::State& state) {
    const std::vector<GpRect> rects = ScatteredRectangles();
    const std::vector<GpPoint> points = ProbePoints(rects);
    const QRegion region = QtRegionOf(rects);
    for (auto _ : state) {
        INT inside = 0;
        for (const GpPoint& p : points) {
            inside += region.contains(QPoint(p.X, p.Y)) ? 1 : 0;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}

// Rectangles at fractional coordinates, where no whole-unit test applies.
void RegionRectVisibleFractional(benchmark::State& state) {
    AskRegion(state, [](GpRegion region, const GpPoint& p) {
        BOOL visible = 0;
        // Each probe becomes a 2.5 x 1.75 rectangle offset by (0.25, 0.5). A probe at (12, 30)
        // asks about x from 12.25 to 14.75 and y from 30.5 to 32.25.
        GdipIsVisibleRegionRect(region, static_cast<REAL>(p.X) + 0.25F,
                                static_cast<REAL>(p.Y) + 0.5F, 2.5F, 1.75F, 0, &visible);
        return visible;
    });
}

// The scan count is taken once, before timing, and the buffer is sized to it. Each pass then only
// copies the scans, and the identity matrix leaves their coordinates unchanged.
void RegionScansOurs(benchmark::State& state) {
    LibraryRun library;
    const std::vector<GpRect> rects = ScatteredRectangles();
    const GpRegion region = library.started() ? FlatRegionOf(rects) : 0;
    GpMatrix identity = 0;
    UINT count = 0;
    if (region == 0 || GdipCreateMatrix(&identity) != Ok ||
        GdipGetRegionScansCount(region, &count, identity) != Ok) {
        state.SkipWithError("no region");
        return;
    }
    std::vector<GpRect> scans(count);
    for (auto _ : state) {
        // `written` is set back to the buffer's size before every call.
        INT written = static_cast<INT>(scans.size());
        GdipGetRegionScansI(region, scans.data(), &written, identity);
        benchmark::DoNotOptimize(scans.data());
    }
    // Reports how many rectangles the region breaks into, to set against QRegion's count.
    state.counters["rects"] = static_cast<double>(count);
    GdipDeleteMatrix(identity);
    GdipDeleteRegion(region);
}

void RegionScansQRegion(benchmark::State& state) {
    const QRegion region = QtRegionOf(ScatteredRectangles());
    // Each pass copies QRegion's rectangles into the same GpRect layout, mirroring the flat API's
    // scan copy.
    std::vector<GpRect> scans(static_cast<std::size_t>(region.rectCount()));
    for (auto _ : state) {
        std::size_t i = 0;
        for (const QRect& r : region) {
            scans[i++] = {r.x(), r.y(), r.width(), r.height()};
        }
        benchmark::DoNotOptimize(scans.data());
    }
    state.counters["rects"] = static_cast<double>(region.rectCount());
}

} // namespace

void RegisterClipBenchmarks() {
    const std::array<std::pair<const char*, ClipShape>, 3> shapes = {{
        {"ClipFill/none", ClipShape::None},
        {"ClipFill/rectangle", ClipShape::Rectangle},
        {"ClipFill/polygon64", ClipShape::Polygon},
    }};
    // The init-capture copies each shape into its own closure.
    for (const auto& [name, shape] : shapes) {
        benchmark::RegisterBenchmark(
            name, [shape = shape](benchmark::State& state) { ClipFill(state, shape); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // The region cases use microseconds and, without UseRealTime, CPU time.
    benchmark::RegisterBenchmark("RegionPointVisible/ours", RegionPointVisibleOurs)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RegionPointVisible/QRegion", RegionPointVisibleQRegion)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RegionRectVisible/fractional", RegionRectVisibleFractional)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RegionScans/ours", RegionScansOurs)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RegionScans/QRegion", RegionScansQRegion)
        ->Unit(benchmark::kMicrosecond);
}

} // namespace vellumark::bench
