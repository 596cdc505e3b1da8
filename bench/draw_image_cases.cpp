// Drawing images through the flat API.
//
// HighQualityBicubicReduce: a generated 4032 x 3024 photo-sized picture
// (24-bit, as decoded photos are) drawn at a quarter of its size, 1008 x
// 756, in high-quality bicubic with half-pixel offset and mirrored edges,
// so that pixel centres and edges follow the usual resampling convention
// that resize_peers.py compares with Pillow and libvips. With
// VELLUMARK_RESIZE_OUT set, the first result is written there as raw RGB
// bytes for that comparison.
//
// HighQualityBicubicTurned: the same picture turned by 30 degrees at the
// same scale, so it covers the same output area.
//
// TranslucentFillDefault and TranslucentFillGammaCorrected: a translucent
// 1920 x 1080 fill under the default and the gamma-corrected compositing
// quality (the latter blends in linear light).
//
// NearestOneToOne, CachedBitmapOneToOne and MemcpyOneToOne: a 1920 x 1080
// 32bppPARGB picture drawn 1:1 with DrawImageI (nearest neighbour) and as a
// cached bitmap onto a surface of the same size and format, against a plain
// memcpy of the same bytes.
#include "bench/bench_cases.h"
#include "bench/library_run.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gdiplus/gdiplus.h>
#include <numbers>
#include <vector>

namespace vellumark::bench {
namespace {

constexpr INT kPhotoWidth = 4032;
constexpr INT kPhotoHeight = 3024;
constexpr INT kReducedWidth = kPhotoWidth / 4;
constexpr INT kReducedHeight = kPhotoHeight / 4;
constexpr INT kScreenWidth = 1920;
constexpr INT kScreenHeight = 1080;

// The generated picture, R, G, B at (x, y): gradients with fine texture.
// resize_peers.py makes exactly the same bytes.
void GeneratedColour(int x, int y, std::uint8_t* rgb) {
    rgb[0] = static_cast<std::uint8_t>((x * 200 / kPhotoWidth + ((x ^ y) & 15)) & 255);
    rgb[1] = static_cast<std::uint8_t>((y * 200 / kPhotoHeight + ((x * 3 + y * 5) & 31)) & 255);
    rgb[2] = static_cast<std::uint8_t>(
        ((x + y) * 128 / (kPhotoWidth + kPhotoHeight) + (((x >> 3) ^ (y >> 3)) & 63)) & 255);
}

// 24bppRGB rows (B, G, R bytes), stride a multiple of 4.
std::vector<std::uint8_t> GeneratedPhoto(INT& stride) {
    stride = (kPhotoWidth * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride) * kPhotoHeight);
    for (int y = 0; y < kPhotoHeight; ++y) {
        std::uint8_t* row = bytes.data() + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < kPhotoWidth; ++x) {
            std::uint8_t rgb[3];
            GeneratedColour(x, y, rgb);
            row[3 * x] = rgb[2];
            row[3 * x + 1] = rgb[1];
            row[3 * x + 2] = rgb[0];
        }
    }
    return bytes;
}

void WriteRgb(const std::vector<std::uint32_t>& argb, const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return;
    }
    std::vector<std::uint8_t> rgb;
    rgb.reserve(argb.size() * 3);
    for (std::uint32_t pixel : argb) {
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
        rgb.push_back(static_cast<std::uint8_t>(pixel));
    }
    std::fwrite(rgb.data(), 1, rgb.size(), file);
    std::fclose(file);
}

// Where the photo goes: a quarter of its size either way, axis-aligned
// onto a canvas of exactly that size or turned by 30 degrees about the
// middle of a canvas that holds the turned parallelogram, so both cover the
// same output area.
enum class Placement { Reduced, Turned };

constexpr INT kTurnedCanvasWidth = 1260;
constexpr INT kTurnedCanvasHeight = 1160;

std::array<GpPointF, 3> Destination(Placement placement) {
    if (placement == Placement::Reduced) {
        return {{{0, 0}, {kReducedWidth, 0}, {0, kReducedHeight}}};
    }
    const double turn = 30.0 * std::numbers::pi / 180.0;
    const double c = std::cos(turn), s = std::sin(turn);
    const double cx = kTurnedCanvasWidth / 2.0, cy = kTurnedCanvasHeight / 2.0;
    const double hw = kReducedWidth / 2.0, hh = kReducedHeight / 2.0;
    const auto at = [&](double u, double v) {
        return GpPointF{static_cast<REAL>(cx + u * c - v * s),
                        static_cast<REAL>(cy + u * s + v * c)};
    };
    return {at(-hw, -hh), at(hw, -hh), at(-hw, hh)};
}

void HighQualityBicubicDraw(benchmark::State& state, Placement placement) {
    LibraryRun library;
    INT stride = 0;
    std::vector<std::uint8_t> photo = GeneratedPhoto(stride);
    const INT width = placement == Placement::Reduced ? kReducedWidth : kTurnedCanvasWidth;
    const INT height = placement == Placement::Reduced ? kReducedHeight : kTurnedCanvasHeight;
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    GpBitmap source = 0;
    GpBitmap target = 0;
    GpGraphics surface = 0;
    GpImageAttributes edges = 0;
    GpStatus status = library.started() ? Ok : GdiplusNotInitialized;
    if (status == Ok) {
        status = GdipCreateBitmapFromScan0(kPhotoWidth, kPhotoHeight, stride, PixelFormat24bppRGB,
                                           photo.data(), &source);
    }
    if (status == Ok) {
        status = GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppARGB,
                                           reinterpret_cast<BYTE*>(canvas.data()), &target);
    }
    if (status == Ok) {
        status = GdipGetImageGraphicsContext(target, &surface);
    }
    if (status == Ok) {
        status = GdipSetInterpolationMode(surface, InterpolationModeHighQualityBicubic);
    }
    if (status == Ok) {
        status = GdipSetPixelOffsetMode(surface, PixelOffsetModeHalf);
    }
    if (status == Ok) {
        status = GdipSetCompositingMode(surface, CompositingModeSourceCopy);
    }
    if (status == Ok) {
        status = GdipCreateImageAttributes(&edges);
    }
    if (status == Ok) {
        status = GdipSetImageAttributesWrapMode(edges, WrapModeTileFlipXY, 0, 0);
    }
    const std::array<GpPointF, 3> destination = Destination(placement);
    if (status != Ok) {
        state.SkipWithError("the surface could not be set up");
    } else {
        for (auto _ : state) {
            if (GdipDrawImagePointsRect(surface, source, destination.data(), 3, 0, 0, kPhotoWidth,
                                        kPhotoHeight, UnitPixel, edges, nullptr, nullptr) != Ok) {
                state.SkipWithError("the draw failed");
                break;
            }
            benchmark::DoNotOptimize(canvas.data());
        }
        const char* out = std::getenv("VELLUMARK_RESIZE_OUT");
        if (out != nullptr && placement == Placement::Reduced) {
            WriteRgb(canvas, out);
        }
    }
    GdipDisposeImageAttributes(edges);
    GdipDeleteGraphics(surface);
    GdipDisposeImage(target);
    GdipDisposeImage(source);
}

// A 1920 x 1080 fill of translucent blue over an opaque PARGB screen (grey
// at first), blended as the compositing quality asks.
void TranslucentFill(benchmark::State& state, GpCompositingQuality quality) {
    LibraryRun library;
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(kScreenWidth) * kScreenHeight,
                                      0xFF606060u);
    GpBitmap target = 0;
    GpGraphics surface = 0;
    GpSolidFill brush = 0;
    GpStatus status = library.started() ? Ok : GdiplusNotInitialized;
    if (status == Ok) {
        status = GdipCreateBitmapFromScan0(kScreenWidth, kScreenHeight, kScreenWidth * 4,
                                           PixelFormat32bppPARGB,
                                           reinterpret_cast<BYTE*>(canvas.data()), &target);
    }
    if (status == Ok) {
        status = GdipGetImageGraphicsContext(target, &surface);
    }
    if (status == Ok) {
        status = GdipSetCompositingQuality(surface, quality);
    }
    if (status == Ok) {
        status = GdipCreateSolidFill(0x803070C0, &brush);
    }
    if (status != Ok) {
        state.SkipWithError("the surface could not be set up");
    } else {
        for (auto _ : state) {
            if (GdipFillRectangleI(surface, brush, 0, 0, kScreenWidth, kScreenHeight) != Ok) {
                state.SkipWithError("the fill failed");
                break;
            }
            benchmark::DoNotOptimize(canvas.data());
        }
    }
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(surface);
    GdipDisposeImage(target);
}

std::vector<std::uint32_t> ScreenPicture() {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Mostly opaque, with a translucent stripe, premultiplied.
        const std::uint32_t alpha = (i / kScreenWidth) % 64 == 0 ? 0x80u : 0xFFu;
        const std::uint32_t grey = static_cast<std::uint32_t>(i * 7 % 256) * alpha / 255;
        pixels[i] = alpha << 24 | grey << 16 | grey << 8 | grey;
    }
    return pixels;
}

enum class OneToOne { DrawImage, CachedBitmap };

void OneToOneDraw(benchmark::State& state, OneToOne how) {
    LibraryRun library;
    std::vector<std::uint32_t> picture = ScreenPicture();
    std::vector<std::uint32_t> canvas(picture.size());
    GpBitmap source = 0;
    GpBitmap target = 0;
    GpGraphics surface = 0;
    GpCachedBitmap cached = 0;
    GpStatus status = library.started() ? Ok : GdiplusNotInitialized;
    if (status == Ok) {
        status = GdipCreateBitmapFromScan0(kScreenWidth, kScreenHeight, 0, PixelFormat32bppPARGB,
                                           nullptr, &source);
    }
    if (status == Ok) {
        // Library-owned pixels, as a loaded or drawn bitmap has them.
        GpGraphics fill = 0;
        GpBitmap staged = 0;
        status = GdipCreateBitmapFromScan0(kScreenWidth, kScreenHeight, kScreenWidth * 4,
                                           PixelFormat32bppPARGB,
                                           reinterpret_cast<BYTE*>(picture.data()), &staged);
        if (status == Ok) {
            status = GdipGetImageGraphicsContext(source, &fill);
        }
        if (status == Ok) {
            status = GdipSetCompositingMode(fill, CompositingModeSourceCopy);
        }
        if (status == Ok) {
            status = GdipDrawImageI(fill, staged, 0, 0);
        }
        GdipDeleteGraphics(fill);
        GdipDisposeImage(staged);
    }
    if (status == Ok) {
        status = GdipCreateBitmapFromScan0(kScreenWidth, kScreenHeight, kScreenWidth * 4,
                                           PixelFormat32bppPARGB,
                                           reinterpret_cast<BYTE*>(canvas.data()), &target);
    }
    if (status == Ok) {
        status = GdipGetImageGraphicsContext(target, &surface);
    }
    if (status == Ok) {
        status = GdipSetInterpolationMode(surface, InterpolationModeNearestNeighbor);
    }
    if (status == Ok && how == OneToOne::CachedBitmap) {
        status = GdipCreateCachedBitmap(source, surface, &cached);
    }
    if (status != Ok) {
        state.SkipWithError("the surface could not be set up");
    } else {
        for (auto _ : state) {
            const GpStatus drawn = how == OneToOne::CachedBitmap
                                       ? GdipDrawCachedBitmap(surface, cached, 0, 0)
                                       : GdipDrawImageI(surface, source, 0, 0);
            if (drawn != Ok) {
                state.SkipWithError("the draw failed");
                break;
            }
            benchmark::DoNotOptimize(canvas.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(canvas.size() * 4));
    GdipDeleteCachedBitmap(cached);
    GdipDeleteGraphics(surface);
    GdipDisposeImage(target);
    GdipDisposeImage(source);
}

void MemcpyOneToOne(benchmark::State& state) {
    const std::vector<std::uint32_t> picture = ScreenPicture();
    std::vector<std::uint32_t> canvas(picture.size());
    for (auto _ : state) {
        std::memcpy(canvas.data(), picture.data(), picture.size() * 4);
        benchmark::DoNotOptimize(canvas.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(canvas.size() * 4));
}

} // namespace

void RegisterDrawImageBenchmarks() {
    benchmark::RegisterBenchmark(
        "DrawImage/HighQualityBicubicReduce",
        [](benchmark::State& s) { HighQualityBicubicDraw(s, Placement::Reduced); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(
        "DrawImage/HighQualityBicubicTurned",
        [](benchmark::State& s) { HighQualityBicubicDraw(s, Placement::Turned); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(
        "DrawImage/TranslucentFillDefault",
        [](benchmark::State& s) { TranslucentFill(s, CompositingQualityDefault); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(
        "DrawImage/TranslucentFillGammaCorrected",
        [](benchmark::State& s) { TranslucentFill(s, CompositingQualityGammaCorrected); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("DrawImage/NearestOneToOne",
                                 [](benchmark::State& s) { OneToOneDraw(s, OneToOne::DrawImage); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(
        "DrawImage/CachedBitmapOneToOne",
        [](benchmark::State& s) { OneToOneDraw(s, OneToOne::CachedBitmap); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("DrawImage/MemcpyOneToOne", MemcpyOneToOne)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}

} // namespace vellumark::bench
