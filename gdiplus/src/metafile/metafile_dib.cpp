/*
 * Checks a DIB against the bytes its record holds and turns it into a pixel surface. layoutOf
 * validates the header and works out how many bytes the colour table and the pixel rows take;
 * readDib copies the header and table into a fixed BITMAPINFO-shaped buffer and hands it, with the
 * bits, to surfaceFromDib. readPackedDib finds the bits right after the header and table.
 * Unsupported compression and palette-index colours give an empty optional, which callers treat as
 * nothing to draw rather than as an error.
 */
#include "metafile/metafile_dib.h"

#include "codec/gdi_dib.h"
#include "metafile/classic_fields.h"
#include "metafile/metafile_format.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace vellumark::gdiplus::metafile {

namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kMaxPalette = 256;
// The most pixels a record's bitmap may have: bits of a few bits a pixel
// would otherwise become far more memory once drawn.
constexpr std::uint64_t kMaxDibPixels = std::uint64_t{1} << 26;

// What the header and its colour table take, read from the header;
// none when the header is not one this reader takes.
struct DibLayout {
    // The fields read from the record's header.
    BITMAPINFOHEADER header{};
    // Bytes of colour table or bit-field masks following the header.
    std::uint32_t colorBytes = 0;
    // Row stride times the absolute height.
    std::uint64_t bitsBytes = 0;
};

Result<std::optional<DibLayout>> layoutOf(std::span<const std::uint8_t> info) {
    DibLayout layout;
    BITMAPINFOHEADER& h = layout.header;
    h.biSize = u32At(info, 0);
    // A short span makes u32At give 0, which this check rejects. A biSize above 40 (version 4 and
    // 5 headers) passes, though only the first 40 bytes' fields are read.
    if (info.size() < kInfoHeaderSize || h.biSize < kInfoHeaderSize || h.biSize > info.size()) {
        return malformedRecord("bitmap header size");
    }
    h.biWidth = i32At(info, 4);
    h.biHeight = i32At(info, 8);
    h.biPlanes = u16At(info, 12);
    h.biBitCount = u16At(info, 14);
    h.biCompression = u32At(info, 16);
    h.biSizeImage = u32At(info, 20);
    h.biClrUsed = u32At(info, 32);
    // Checked before the bit count, so a compressed bitmap with any bit count gives none instead
    // of an error.
    if (h.biCompression != kBiRgb && h.biCompression != kBiBitfields) {
        return std::optional<DibLayout>();
    }
    const std::uint16_t bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        return malformedRecord("bitmap bit count");
    }
    // A negative height means top-down rows; INT32_MIN is rejected with zero because its negation
    // does not fit in 32 bits.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) {
        return malformedRecord("bitmap dimensions");
    }
    if (bpp <= 8) {
        const std::uint32_t capacity = 1U << bpp;
        // A biClrUsed of 0 means a full table: 8 bits a pixel gives 256 entries, 1024 bytes; a
        // count above the capacity is malformed.
        const std::uint32_t used = h.biClrUsed == 0 ? capacity : h.biClrUsed;
        if (used > capacity) {
            return malformedRecord("bitmap colour table");
        }
        layout.colorBytes = used * 4;
    } else if (h.biCompression == kBiBitfields && h.biSize == kInfoHeaderSize) {
        layout.colorBytes = 12; // the three masks
    }
    // Summed in 64 bits so a huge biSize cannot wrap round.
    if (std::uint64_t{h.biSize} + layout.colorBytes > info.size()) {
        return malformedRecord("bitmap colour table past the record");
    }
    const auto height = static_cast<std::uint64_t>(std::abs(std::int64_t{h.biHeight}));
    // Rows are padded to 4 bytes: width 3 at 24 bits a pixel gives (72 + 31) / 32 * 4 = 12 bytes.
    const std::uint64_t stride =
        (std::uint64_t{static_cast<std::uint32_t>(h.biWidth)} * bpp + 31) / 32 * 4;
    // The limit is 2^26 pixels: 8192 by 8192 passes exactly, 8193 by 8192 fails.
    if (std::uint64_t{static_cast<std::uint32_t>(h.biWidth)} * height > kMaxDibPixels) {
        return malformedRecord("bitmap over the size limit");
    }
    layout.bitsBytes = stride * height;
    return std::optional<DibLayout>(layout);
}

} // namespace

QImage RecordDib::picture() const {
    const std::vector<std::uint32_t> argb = pixels.readArgb();
    QImage image(static_cast<int>(pixels.width()), static_cast<int>(pixels.height()),
                 QImage::Format_ARGB32);
    // Copied row by row through scanLine, width * 4 bytes each, from the packed ARGB vector.
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(image.scanLine(y), argb.data() + static_cast<std::size_t>(y) * pixels.width(),
                    std::size_t{pixels.width()} * 4);
    }
    return image;
}

std::optional<std::span<const std::uint8_t>> sliceOf(std::span<const std::uint8_t> bytes,
                                                     std::uint64_t offset, std::uint64_t size) {
    // Comparing the size with the bytes left after the offset avoids overflowing offset + size; an
    // offset equal to the length with size 0 gives an empty slice.
    if (offset > bytes.size() || size > bytes.size() - offset) {
        return std::nullopt;
    }
    return bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

Result<std::optional<RecordDib>> readDib(std::span<const std::uint8_t> info,
                                         std::span<const std::uint8_t> bits, bool paletteIndexes) {
    Result<std::optional<DibLayout>> layout = layoutOf(info);
    if (!layout) {
        return layout.error();
    }
    // The header is still checked first, so a malformed one is an error even when palette indexes
    // make the result none.
    if (!*layout || paletteIndexes) {
        return std::optional<RecordDib>();
    }
    // Extra bits are allowed; only too few fail.
    if ((*layout)->bitsBytes > bits.size()) {
        return malformedRecord("bitmap bits shorter than the picture");
    }
    // The reader takes a BITMAPINFO with room for a whole colour table.
    struct FullInfo {
        BITMAPINFOHEADER header;
        std::array<RGBQUAD, kMaxPalette> colors;
    } full{};
    full.header = (*layout)->header;
    // The copied table sits straight after a 40-byte header whatever the record's header version
    // was, so biSize is set to match.
    full.header.biSize = kInfoHeaderSize;
    // colorBytes is at most 1024, which fits the 256 entries; for a 40-byte bit-field header the
    // three masks land in the first three entries. The rest stay zero from the value
    // initialisation above.
    std::memcpy(full.colors.data(), info.data() + (*layout)->header.biSize, (*layout)->colorBytes);
    // Version 4 and 5 headers hold the bit-field masks themselves.
    constexpr std::uint32_t kMasksEnd = kInfoHeaderSize + 12;
    // The masks at bytes 40 to 52 of a larger header go where the reader expects them, in the
    // colour table's first entries.
    if ((*layout)->header.biCompression == kBiBitfields && (*layout)->header.biSize >= kMasksEnd) {
        std::memcpy(full.colors.data(), info.data() + kInfoHeaderSize, 12);
    }
    // Ensures the reinterpret_cast below sees the colours where BITMAPINFO keeps them.
    static_assert(offsetof(FullInfo, colors) == offsetof(BITMAPINFO, bmiColors));
    Result<PixelSurface> pixels =
        surfaceFromDib(*reinterpret_cast<const BITMAPINFO*>(&full), bits.data());
    if (!pixels) {
        return pixels.error();
    }
    // A positive height means rows stored bottom row first.
    return std::optional<RecordDib>(RecordDib{std::move(*pixels), full.header.biHeight > 0});
}

Result<std::optional<RecordDib>> readPackedDib(std::span<const std::uint8_t> packed,
                                               bool paletteIndexes) {
    Result<std::optional<DibLayout>> layout = layoutOf(packed);
    if (!layout) {
        return layout.error();
    }
    if (!*layout) {
        return std::optional<RecordDib>();
    }
    // layoutOf already checked that this many bytes fit, so the subspan is in range; readDib
    // checks the layout again.
    const std::size_t headerBytes = (*layout)->header.biSize + (*layout)->colorBytes;
    return readDib(packed, packed.subspan(headerBytes), paletteIndexes);
}

} // namespace vellumark::gdiplus::metafile
