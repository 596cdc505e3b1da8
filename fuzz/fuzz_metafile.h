// What the metafile targets share: the bytes go through the flat API as a
// caller's stream, load as a metafile, give their header, and play record
// by record onto a small bitmap (every record handed back to
// GdipPlayMetafileRecord, as a caller's enumeration callback does), then
// draw whole.
#pragma once

#include "fuzz/fuzz_started_library.h"
#include "gdiplus/gdiplus.h"
#include "support/fake_stream.h"

#include <cstdint>
#include <span>

namespace vellumark::fuzz {

inline BOOL playRecord(EmfPlusRecordType type, UINT flags, UINT size, const BYTE* data,
                       void* metafile) {
    (void)GdipPlayMetafileRecord(*static_cast<GpMetafile*>(metafile), type, flags, size, data);
    return 1;
}

inline void playMetafile(std::span<const std::uint8_t> bytes) {
    vellumark::fuzz::StartLibraryOnce();

    gdiplus::testing::FakeStream headerStream({bytes.begin(), bytes.end()});
    MetafileHeader header{};
    (void)GdipGetMetafileHeaderFromStream(headerStream.stream(), &header);

    gdiplus::testing::FakeStream stream({bytes.begin(), bytes.end()});
    GpMetafile metafile = 0;
    if (GdipCreateMetafileFromStream(stream.stream(), &metafile) != Ok) {
        return;
    }
    (void)GdipGetMetafileHeaderFromMetafile(metafile, &header);
    GpBitmap bitmap = 0;
    GpGraphics surface = 0;
    if (GdipCreateBitmapFromScan0(32, 32, 0, PixelFormat32bppARGB, nullptr, &bitmap) == Ok &&
        GdipGetImageGraphicsContext(bitmap, &surface) == Ok) {
        const GpRectF to{0, 0, 32, 32};
        (void)GdipEnumerateMetafileDestRect(surface, metafile, &to, playRecord, &metafile, 0);
        (void)GdipDrawImageRectI(surface, metafile, 2, 2, 28, 28);
        GdipDeleteGraphics(surface);
    }
    GdipDisposeImage(bitmap);
    GdipDisposeImage(metafile);
}

} // namespace vellumark::fuzz
