// Metafiles through the flat API.
//
// Enumerate/<ours|headers>: a recorded EMF+ file of 100,000 records (50,000
// rectangle fills, each an object record and a fill record), loaded from
// memory once. "ours" enumerates it with GdipEnumerateMetafileDestRect and a
// callback that adds up the data sizes; "headers" walks the same bytes by
// hand (EMF record headers, and the EMF+ record headers inside each comment)
// adding up the same sizes: the floor for any enumeration.
//
// Metafile/FarDashedLine: a small EMF whose one dashed line runs far off
// the surface, drawn into 32 x 32 (bounded work on hostile drawings).
//
// Playback/<ours|direct>: 10,000 drawing calls (rectangle and ellipse
// fills in varied colours, and outlines with a 2-pixel pen) on a 512 x 512
// bitmap, anti-aliased. "direct" makes the calls on the bitmap; "ours" draws
// the metafile recorded from the same calls onto it with GdipDrawImageRectI.
#include "bench/bench_cases.h"
#include "bench/library_run.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <gdiplus/gdiplus.h>
#include <iterator>
#include <vector>

namespace vellumark::bench {
namespace {

constexpr int kCanvas = 512;
constexpr int kEnumerationFills = 100'000;
constexpr int kPlaybackCalls = 10'000;

// An in-memory IStream over a byte vector, reading and writing.
struct MemoryStream {
    IStream base{&kVtbl};
    std::vector<std::uint8_t> bytes;
    std::uint64_t position = 0;

    static MemoryStream& self(IStream* s) { return *reinterpret_cast<MemoryStream*>(s); }
    static int32_t query(IStream*, const GUID*, void**) { return 1; }
    static uint32_t ref(IStream*) { return 1; }
    static int32_t read(IStream* s, void* buffer, uint32_t count, uint32_t* done) {
        MemoryStream& m = self(s);
        const std::uint64_t left =
            m.bytes.size() - std::min<std::uint64_t>(m.position, m.bytes.size());
        const auto n = static_cast<uint32_t>(std::min<std::uint64_t>(left, count));
        std::memcpy(buffer, m.bytes.data() + m.position, n);
        m.position += n;
        *done = n;
        return 0;
    }
    static int32_t write(IStream* s, const void* buffer, uint32_t count, uint32_t* done) {
        MemoryStream& m = self(s);
        if (m.bytes.size() < m.position + count) {
            m.bytes.resize(m.position + count);
        }
        std::memcpy(m.bytes.data() + m.position, buffer, count);
        m.position += count;
        *done = count;
        return 0;
    }
    static int32_t seek(IStream* s, int64_t move, uint32_t origin, uint64_t* now) {
        MemoryStream& m = self(s);
        const auto base = origin == STREAM_SEEK_SET   ? 0
                          : origin == STREAM_SEEK_CUR ? static_cast<int64_t>(m.position)
                                                      : static_cast<int64_t>(m.bytes.size());
        m.position = static_cast<std::uint64_t>(base + move);
        if (now != nullptr) {
            *now = m.position;
        }
        return 0;
    }
    static int32_t size(IStream* s, uint64_t* out) {
        *out = self(s).bytes.size();
        return 0;
    }
    static int32_t setSize(IStream* s, uint64_t n) {
        self(s).bytes.resize(n);
        return 0;
    }
    static constexpr IStreamVtbl kVtbl{query, ref, ref, read, write, seek, size, setSize};
};

ARGB colourOf(int i) {
    return 0xFF000000u | (static_cast<ARGB>(i) * 2654435761u >> 8);
}

// The playback scene: the same calls whatever surface they go to.
bool drawCalls(GpGraphics g, int calls) {
    GpSolidFill brush = 0;
    GpPen pen = 0;
    bool ok = GdipSetSmoothingMode(g, SmoothingModeAntiAlias) == Ok &&
              GdipCreateSolidFill(0xFF000000, &brush) == Ok &&
              GdipCreatePen1(0xFF203040, 2.0F, UnitPixel, &pen) == Ok;
    for (int i = 0; ok && i < calls; ++i) {
        const auto x = static_cast<REAL>((i * 37) % (kCanvas - 40));
        const auto y = static_cast<REAL>((i * 91) % (kCanvas - 40));
        const auto w = static_cast<REAL>(8 + (i % 5) * 6);
        GdipSetSolidFillColor(brush, colourOf(i));
        switch (i % 3) {
        case 0:
            ok = GdipFillRectangle(g, brush, x, y, w, w) == Ok;
            break;
        case 1:
            ok = GdipFillEllipse(g, brush, x, y, w, w * 0.75F) == Ok;
            break;
        default:
            ok = GdipDrawRectangle(g, pen, x, y, w, w) == Ok;
            break;
        }
    }
    GdipDeleteBrush(brush);
    GdipDeletePen(pen);
    return ok;
}

bool fillCalls(GpGraphics g, int calls) {
    GpSolidFill brush = 0;
    bool ok = GdipCreateSolidFill(0xFF000000, &brush) == Ok;
    for (int i = 0; ok && i < calls; ++i) {
        GdipSetSolidFillColor(brush, colourOf(i));
        ok = GdipFillRectangleI(g, brush, i % 500, (i / 500) % 500, 10, 10) == Ok;
    }
    GdipDeleteBrush(brush);
    return ok;
}

// Records `draw` into a metafile kept in `stream` and returns it loaded.
template <typename Draw> GpMetafile recordToMemory(MemoryStream& stream, Draw&& draw) {
    const GpRectF frame{0, 0, kCanvas, kCanvas};
    GpMetafile recording = 0;
    GpGraphics g = 0;
    if (GdipRecordMetafileStream(&stream.base, 0, EmfTypeEmfPlusOnly, &frame,
                                 MetafileFrameUnitPixel, nullptr, &recording) != Ok ||
        GdipGetImageGraphicsContext(recording, &g) != Ok || !draw(g) ||
        GdipDeleteGraphics(g) != Ok) {
        return 0;
    }
    return recording;
}

BOOL addSize(EmfPlusRecordType, UINT, UINT size, const BYTE*, void* total) {
    *static_cast<std::uint64_t*>(total) += size;
    return 1;
}

std::uint32_t u32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// The sizes enumeration reports, by walking the record headers directly.
std::uint64_t walkHeaders(const std::vector<std::uint8_t>& file) {
    std::uint64_t total = 0;
    for (std::size_t at = 0; at + 8 <= file.size();) {
        const std::uint32_t type = u32(&file[at]);
        const std::uint32_t size = u32(&file[at + 4]);
        if (type == 70 && size >= 16 && u32(&file[at + 12]) == 0x2B464D45) {
            const std::size_t end = at + 12 + u32(&file[at + 8]);
            for (std::size_t p = at + 16; p + 12 <= end; p += u32(&file[p + 4])) {
                total += u32(&file[p + 8]);
            }
        } else {
            total += size - 8;
        }
        if (type == 14 || size == 0) {
            break;
        }
        at += size;
    }
    return total;
}

void EnumerateOurs(benchmark::State& state) {
    LibraryRun library;
    MemoryStream file;
    std::vector<std::uint32_t> pixels(16 * 16);
    GpBitmap bitmap = 0;
    GpGraphics surface = 0;
    const GpMetafile metafile =
        recordToMemory(file, [](GpGraphics g) { return fillCalls(g, kEnumerationFills); });
    if (metafile == 0 ||
        GdipCreateBitmapFromScan0(16, 16, 64, PixelFormat32bppARGB,
                                  reinterpret_cast<BYTE*>(pixels.data()), &bitmap) != Ok ||
        GdipGetImageGraphicsContext(bitmap, &surface) != Ok) {
        state.SkipWithError("the metafile could not be made");
        return;
    }
    const GpRectF to{0, 0, 16, 16};
    for (auto _ : state) {
        std::uint64_t total = 0;
        if (GdipEnumerateMetafileDestRect(surface, metafile, &to, addSize, &total, 0) != Ok) {
            state.SkipWithError("enumeration failed");
            break;
        }
        benchmark::DoNotOptimize(total);
    }
    UINT records = 0;
    state.counters["file MB"] = static_cast<double>(file.bytes.size()) / 1e6;
    benchmark::DoNotOptimize(records);
    GdipDeleteGraphics(surface);
    GdipDisposeImage(bitmap);
    GdipDisposeImage(metafile);
}

void EnumerateHeaders(benchmark::State& state) {
    LibraryRun library;
    MemoryStream file;
    const GpMetafile metafile =
        recordToMemory(file, [](GpGraphics g) { return fillCalls(g, kEnumerationFills); });
    if (metafile == 0) {
        state.SkipWithError("the metafile could not be made");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(walkHeaders(file.bytes));
    }
    GdipDisposeImage(metafile);
}

struct Canvas {
    std::vector<std::uint32_t> pixels =
        std::vector<std::uint32_t>(static_cast<std::size_t>(kCanvas) * kCanvas);
    GpBitmap bitmap = 0;
    GpGraphics graphics = 0;
    bool open() {
        return GdipCreateBitmapFromScan0(kCanvas, kCanvas, kCanvas * 4, PixelFormat32bppARGB,
                                         reinterpret_cast<BYTE*>(pixels.data()), &bitmap) == Ok &&
               GdipGetImageGraphicsContext(bitmap, &graphics) == Ok;
    }
    ~Canvas() {
        GdipDeleteGraphics(graphics);
        GdipDisposeImage(bitmap);
    }
};

void PlaybackOurs(benchmark::State& state) {
    LibraryRun library;
    MemoryStream file;
    const GpMetafile metafile =
        recordToMemory(file, [](GpGraphics g) { return drawCalls(g, kPlaybackCalls); });
    Canvas canvas;
    if (metafile == 0 || !canvas.open()) {
        state.SkipWithError("the metafile could not be made");
        return;
    }
    for (auto _ : state) {
        if (GdipDrawImageRectI(canvas.graphics, metafile, 0, 0, kCanvas, kCanvas) != Ok) {
            state.SkipWithError("playback failed");
            break;
        }
        benchmark::DoNotOptimize(canvas.pixels.data());
    }
    GdipDisposeImage(metafile);
}

void PlaybackDirect(benchmark::State& state) {
    LibraryRun library;
    Canvas canvas;
    if (!canvas.open()) {
        state.SkipWithError("the canvas could not be made");
        return;
    }
    for (auto _ : state) {
        GraphicsState saved = 0;
        GdipSaveGraphics(canvas.graphics, &saved);
        if (!drawCalls(canvas.graphics, kPlaybackCalls)) {
            state.SkipWithError("drawing failed");
            break;
        }
        GdipRestoreGraphics(canvas.graphics, saved);
        benchmark::DoNotOptimize(canvas.pixels.data());
    }
}

// A 184-byte EMF with a cosmetic dash-dot-dot pen and one POLYLINE16 from
// (2, -14255) to (3893, 25360) in a 19 x 19 frame, drawn into 32 x 32:
// tens of thousands of dashes, nearly all far off the surface (the file is
// fuzz/corpus/emf/dash_dot_dot_line_far_beyond_the_frame).
constexpr std::uint8_t kFarDashedLine[] = {
    0x01, 0x00, 0x00, 0x00, 0x58, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x13, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf7, 0x00, 0x00, 0x00, 0x00,
    0x11, 0x02, 0x00, 0x00, 0x11, 0x02, 0x00, 0x00, 0x20, 0x45, 0x4d, 0x46, 0x00, 0x00, 0x01, 0x00,
    0xb8, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x09, 0x00, 0x00, 0x60, 0x09, 0x00, 0x00,
    0x7b, 0x02, 0x00, 0x00, 0x7b, 0x02, 0x00, 0x00, 0x26, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x24, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xff, 0x00, 0x00, 0x25, 0x00, 0x00, 0x00, 0x0c, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x57, 0x00, 0x00, 0x00, 0x24, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x51, 0xc8,
    0x35, 0x0f, 0x10, 0x63, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x10, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00};

void FarDashedLine(benchmark::State& state) {
    LibraryRun library;
    MemoryStream file;
    file.bytes.assign(std::begin(kFarDashedLine), std::end(kFarDashedLine));
    GpImage metafile = 0;
    std::vector<std::uint32_t> pixels(32 * 32);
    GpBitmap bitmap = 0;
    GpGraphics graphics = 0;
    if (GdipLoadImageFromStream(&file.base, &metafile) != Ok ||
        GdipCreateBitmapFromScan0(32, 32, 32 * 4, PixelFormat32bppARGB,
                                  reinterpret_cast<BYTE*>(pixels.data()), &bitmap) != Ok ||
        GdipGetImageGraphicsContext(bitmap, &graphics) != Ok) {
        state.SkipWithError("the metafile could not be loaded");
    } else {
        for (auto _ : state) {
            if (GdipDrawImageRectI(graphics, metafile, 0, 0, 32, 32) != Ok) {
                state.SkipWithError("playback failed");
                break;
            }
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(bitmap);
    GdipDisposeImage(metafile);
}

} // namespace

void RegisterMetafileBenchmarks() {
    benchmark::RegisterBenchmark("Metafile/FarDashedLine", FarDashedLine)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Enumerate/ours", EnumerateOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Enumerate/headers", EnumerateHeaders)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Playback/ours", PlaybackOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Playback/direct", PlaybackDirect)->Unit(benchmark::kMillisecond);
}

} // namespace vellumark::bench
