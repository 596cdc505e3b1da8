// Dashed strokes through the flat API: 500 random polylines of eight points
// across a 1920 x 1080 32bppPARGB surface, anti-aliased, with a 3-pixel
// dashed pen. "RoundCaps" gives every end the same round cap, which Qt's
// stroker draws itself; "MixedCaps" gives the ends an arrow and a round cap
// and the dashes triangles, shapes of our own that are united with the
// stroke. The points are made once, outside the timing.
#include "bench/bench_cases.h"
#include "bench/library_run.h"

#include <gdiplus/gdiplus.h>
#include <random>
#include <vector>

namespace vellumark::bench {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPolylines = 500;
constexpr int kPoints = 8;

std::vector<GpPointF> polylinePoints() {
    std::mt19937 random(30);
    std::uniform_real_distribution<float> x(0, kWidth);
    std::uniform_real_distribution<float> y(0, kHeight);
    std::vector<GpPointF> points(kPolylines * kPoints);
    for (GpPointF& point : points) {
        point = {x(random), y(random)};
    }
    return points;
}

void DashedPolylines(benchmark::State& state, GpLineCap ends, GpLineCap start, GpDashCap dashes) {
    LibraryRun library;
    const std::vector<GpPointF> points = polylinePoints();
    GpBitmap canvas = 0;
    GpGraphics surface = 0;
    GpPen pen = 0;
    if (!library.started() ||
        GdipCreateBitmapFromScan0(kWidth, kHeight, 0, PixelFormat32bppPARGB, nullptr, &canvas) !=
            Ok ||
        GdipGetImageGraphicsContext(canvas, &surface) != Ok ||
        GdipSetSmoothingMode(surface, SmoothingModeAntiAlias) != Ok ||
        GdipCreatePen1(0xC0206090, 3, UnitPixel, &pen) != Ok ||
        GdipSetPenDashStyle(pen, DashStyleDash) != Ok ||
        GdipSetPenLineCap197819(pen, start, ends, dashes) != Ok) {
        state.SkipWithError("no surface or pen");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kPolylines; ++i) {
            if (GdipDrawLines(surface, pen, &points[static_cast<std::size_t>(i * kPoints)],
                              kPoints) != Ok) {
                state.SkipWithError("a stroke failed");
                break;
            }
        }
    }
    GdipDeletePen(pen);
    GdipDeleteGraphics(surface);
    GdipDisposeImage(canvas);
}

} // namespace

void RegisterStrokeBenchmarks() {
    benchmark::RegisterBenchmark("Stroke/DashedPolylines/RoundCaps",
                                 [](benchmark::State& state) {
                                     DashedPolylines(state, LineCapRound, LineCapRound,
                                                     DashCapRound);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Stroke/DashedPolylines/MixedCaps",
                                 [](benchmark::State& state) {
                                     DashedPolylines(state, LineCapRound, LineCapArrowAnchor,
                                                     DashCapTriangle);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace vellumark::bench
