// libpng's read callbacks for a whole file in memory, shared by both PNG
// decoders. libpng reports fatal errors by longjmp to png_jmpbuf; warnings
// are dropped, since a picture that decodes is shown as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <png.h>
#include <span>

namespace vellumark::codecs {

struct PngMemorySource {
    std::span<const std::uint8_t> data;
    std::size_t position = 0;
};

// png_set_read_fn's reader over a PngMemorySource; running out of data is an
// error.
inline void ReadPngFromMemory(png_structp png, png_bytep target, png_size_t count) {
    auto* source = static_cast<PngMemorySource*>(png_get_io_ptr(png));
    if (count > source->data.size() - source->position) {
        png_error(png, "truncated");
    }
    std::memcpy(target, source->data.data() + source->position, count);
    source->position += count;
}

// Whether every chunk but the image data claims no more bytes than the file
// still holds. libpng allocates a text or colour-profile chunk's buffer at
// the length its header claims before reading a byte of it (the libpng of
// Debian 12 does so past png_set_chunk_malloc_max), so one damaged length
// field could claim 2 GiB. Image data streams through in pieces, and a
// file cut short inside it is libpng's to judge.
inline bool PngChunksFitInFile(std::span<const std::uint8_t> file) {
    constexpr std::size_t kSignatureBytes = 8;
    constexpr std::size_t kLengthAndTypeBytes = 8;
    constexpr std::size_t kCrcBytes = 4;
    if (file.size() < kSignatureBytes) {
        return true;
    }
    std::size_t at = kSignatureBytes;
    while (file.size() - at >= kLengthAndTypeBytes) {
        const std::uint8_t* header = file.data() + at;
        const std::uint32_t length = png_get_uint_32(header);
        const std::size_t left = file.size() - at - kLengthAndTypeBytes;
        if (length > left) {
            return std::memcmp(header + 4, "IDAT", 4) == 0;
        }
        if (std::memcmp(header + 4, "IEND", 4) == 0 || left - length < kCrcBytes) {
            return true;
        }
        at += kLengthAndTypeBytes + length + kCrcBytes;
    }
    return true;
}

[[noreturn]] inline void LeavePngOnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

inline void IgnorePngWarning(png_structp, png_const_charp) {}

} // namespace vellumark::codecs
