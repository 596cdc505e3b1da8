// Pixel access and effects through the flat API, each beside the plain
// operation it is measured against.
//
// LockBits/*: a read-write lock and unlock of a whole 4032 x 3024 32bppARGB
// bitmap, in its own format (the bitmap's memory, no copy) and as 24bppRGB
// (converted out and back), against one memcpy of the bitmap's bytes.
//
// GetPixel/*: GdipBitmapGetPixel on every pixel of a 1024 x 1024 bitmap
// against reading the same pixels through a read lock.
//
// Effect/Blur: GdipBitmapApplyEffect with a blur of radius 10 (a Gaussian of
// deviation 10 / 3) on the 4032 x 3024 bitmap, compared by blur_peers.py
// with Pillow's GaussianBlur and libvips's gaussblur of the same deviation.
#include "bench/bench_cases.h"
#include "bench/library_run.h"

#include <cstdint>
#include <cstring>
#include <gdiplus/gdiplus.h>
#include <vector>

namespace vellumark::bench {
namespace {

constexpr INT kPhotoWidth = 4032;
constexpr INT kPhotoHeight = 3024;
constexpr INT kSide = 1024;
constexpr GUID kBlurEffect = {
    0x633C80A4, 0x1843, 0x482B, {0x9E, 0xF2, 0xBE, 0x28, 0x34, 0xC5, 0xFD, 0xD4}};

// Opaque photo-like pixels, the picture of blur_peers.py: R, G, B at (x, y).
std::uint32_t PhotoPixel(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t r = (x * 200 / kPhotoWidth + ((x ^ y) & 15)) & 255;
    const std::uint32_t g = (y * 200 / kPhotoHeight + ((x * 3 + y * 5) & 31)) & 255;
    const std::uint32_t b =
        ((x + y) * 128 / (kPhotoWidth + kPhotoHeight) + (((x >> 3) ^ (y >> 3)) & 63)) & 255;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// A library-owned ARGB bitmap holding PhotoPixel, written through a lock.
GpBitmap PhotoBitmap(INT width, INT height) {
    GpBitmap bitmap = 0;
    if (GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap) != Ok) {
        return 0;
    }
    BitmapData data{};
    if (GdipBitmapLockBits(bitmap, nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data) !=
        Ok) {
        return bitmap;
    }
    for (UINT y = 0; y < data.Height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(data.Scan0) +
                                                     std::ptrdiff_t{data.Stride} * y);
        for (UINT x = 0; x < data.Width; ++x) {
            row[x] = PhotoPixel(x, y);
        }
    }
    GdipBitmapUnlockBits(bitmap, &data);
    return bitmap;
}

// Runs `measure` on a started library and a photo bitmap of the size given,
// disposed of afterwards.
template <typename Measure>
void WithPhoto(benchmark::State& state, INT width, INT height, Measure&& measure) {
    LibraryRun library;
    const GpBitmap bitmap = library.started() ? PhotoBitmap(width, height) : 0;
    if (bitmap == 0) {
        state.SkipWithError("no bitmap");
        return;
    }
    measure(bitmap);
    GdipDisposeImage(bitmap);
}

void LockReadWrite(benchmark::State& state, GpBitmap bitmap, PixelFormat format) {
    for (auto _ : state) {
        BitmapData data{};
        if (GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead | ImageLockModeWrite, format,
                               &data) != Ok) {
            state.SkipWithError("the lock failed");
            break;
        }
        benchmark::DoNotOptimize(data.Scan0);
        benchmark::ClobberMemory();
        if (GdipBitmapUnlockBits(bitmap, &data) != Ok) {
            state.SkipWithError("the unlock failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kPhotoWidth} * kPhotoHeight * 4);
}

void MemcpyWholeBitmap(benchmark::State& state) {
    const std::size_t bytes = std::size_t{kPhotoWidth} * kPhotoHeight * 4;
    std::vector<std::uint8_t> from(bytes, 0x5A);
    std::vector<std::uint8_t> to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void GetPixelEveryPixel(benchmark::State& state, GpBitmap bitmap) {
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (INT y = 0; y < kSide; ++y) {
            for (INT x = 0; x < kSide; ++x) {
                ARGB colour = 0;
                GdipBitmapGetPixel(bitmap, x, y, &colour);
                sum += colour;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

void ReadEveryPixelThroughALock(benchmark::State& state, GpBitmap bitmap) {
    for (auto _ : state) {
        BitmapData data{};
        if (GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data) !=
            Ok) {
            state.SkipWithError("the lock failed");
            break;
        }
        std::uint32_t sum = 0;
        for (UINT y = 0; y < data.Height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(data.Scan0) + std::ptrdiff_t{data.Stride} * y);
            for (UINT x = 0; x < data.Width; ++x) {
                sum += row[x];
            }
        }
        benchmark::DoNotOptimize(sum);
        GdipBitmapUnlockBits(bitmap, &data);
    }
}

void BlurRadius10(benchmark::State& state, GpBitmap bitmap) {
    GpEffect blur = 0;
    const BlurParams params{10.0F, 0};
    if (GdipCreateEffect(kBlurEffect, &blur) != Ok ||
        GdipSetEffectParameters(blur, &params, sizeof params) != Ok) {
        state.SkipWithError("no effect");
        return;
    }
    for (auto _ : state) {
        if (GdipBitmapApplyEffect(bitmap, blur, nullptr, 0, nullptr, nullptr) != Ok) {
            state.SkipWithError("the blur failed");
            break;
        }
    }
    GdipDeleteEffect(blur);
}

} // namespace

void RegisterPixelAccessBenchmarks() {
    benchmark::RegisterBenchmark("LockBits/MemcpyWholeBitmap", MemcpyWholeBitmap)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("LockBits/ReadWriteOwnFormat",
                                 [](benchmark::State& s) {
                                     WithPhoto(s, kPhotoWidth, kPhotoHeight, [&](GpBitmap b) {
                                         LockReadWrite(s, b, PixelFormat32bppARGB);
                                     });
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("LockBits/ReadWrite24bppRGB",
                                 [](benchmark::State& s) {
                                     WithPhoto(s, kPhotoWidth, kPhotoHeight, [&](GpBitmap b) {
                                         LockReadWrite(s, b, PixelFormat24bppRGB);
                                     });
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("GetPixel/EveryPixel1024",
                                 [](benchmark::State& s) {
                                     WithPhoto(s, kSide, kSide,
                                               [&](GpBitmap b) { GetPixelEveryPixel(s, b); });
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(
        "GetPixel/ThroughALock1024",
        [](benchmark::State& s) {
            WithPhoto(s, kSide, kSide, [&](GpBitmap b) { ReadEveryPixelThroughALock(s, b); });
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Effect/BlurRadius10",
                                 [](benchmark::State& s) {
                                     WithPhoto(s, kPhotoWidth, kPhotoHeight,
                                               [&](GpBitmap b) { BlurRadius10(s, b); });
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace vellumark::bench
