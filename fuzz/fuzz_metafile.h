// What the metafile targets share: the bytes go through the flat API as a
// caller's stream, load as a metafile, give their header, and play record
// by record onto a small bitmap (every record handed back to
// GdipPlayMetafileRecord, as a caller's enumeration callback does), then
// draw whole.
#pragma once

#include "fuzz/fuzz_started_library.h"
#include "gdiplus/gdiplus.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

// Fontconfig, which text records start through Qt, keeps blocks it never
// frees; Qt's path booleans (QPathClipper, inside simplified()) lose a block
// on some degenerate clip outlines, inside Qt itself. The test programs
// suppress both the same way.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libQt6Gui.so\n";
}

namespace vellumark::fuzz {

// A read-only stream over the input.
struct ByteStream {
    IStream base{&kVtbl}; // first member: an IStream* to this is a ByteStream*
    std::span<const std::uint8_t> bytes;
    std::uint64_t position = 0;

    explicit ByteStream(std::span<const std::uint8_t> content) : bytes(content) {}

private:
    static ByteStream& self(IStream* s) { return *reinterpret_cast<ByteStream*>(s); }
    static int32_t queryInterface(IStream*, const GUID*, void** object) {
        *object = nullptr;
        return 1;
    }
    static uint32_t count(IStream*) { return 1; }
    static int32_t read(IStream* s, void* buffer, uint32_t wanted, uint32_t* got) {
        ByteStream& b = self(s);
        const std::uint64_t left = b.position < b.bytes.size() ? b.bytes.size() - b.position : 0;
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, wanted));
        if (n > 0) {
            std::memcpy(buffer, b.bytes.data() + b.position, n);
        }
        b.position += n;
        *got = n;
        return 0;
    }
    static int32_t write(IStream*, const void*, uint32_t, uint32_t* written) {
        *written = 0;
        return 1;
    }
    static int32_t seek(IStream* s, int64_t move, uint32_t origin, uint64_t* moved) {
        ByteStream& b = self(s);
        const std::int64_t from = origin == STREAM_SEEK_SET ? 0
                                  : origin == STREAM_SEEK_CUR
                                      ? static_cast<std::int64_t>(b.position)
                                      : static_cast<std::int64_t>(b.bytes.size());
        if (move < -from) {
            return 1;
        }
        b.position = static_cast<std::uint64_t>(from + move);
        if (moved != nullptr) {
            *moved = b.position;
        }
        return 0;
    }
    static int32_t size(IStream* s, uint64_t* bytes) {
        *bytes = self(s).bytes.size();
        return 0;
    }
    static int32_t resize(IStream*, uint64_t) { return 1; }
    static constexpr IStreamVtbl kVtbl{queryInterface, count, count, read,
                                       write,          seek,  size,  resize};
};

inline BOOL playRecord(EmfPlusRecordType type, UINT flags, UINT size, const BYTE* data,
                       void* metafile) {
    (void)GdipPlayMetafileRecord(*static_cast<GpMetafile*>(metafile), type, flags, size, data);
    return 1;
}

inline void playMetafile(std::span<const std::uint8_t> bytes) {
    vellumark::fuzz::StartLibraryOnce();

    ByteStream headerStream(bytes);
    MetafileHeader header{};
    (void)GdipGetMetafileHeaderFromStream(&headerStream.base, &header);

    ByteStream stream(bytes);
    GpMetafile metafile = 0;
    if (GdipCreateMetafileFromStream(&stream.base, &metafile) != Ok) {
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
