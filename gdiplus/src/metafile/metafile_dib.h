// Device-independent bitmaps inside classic records: a BITMAPINFO and its
// bits, either at offsets the record gives (EMF) or packed one after the
// other (WMF). Everything is checked against the bytes the record has
// before the library's DIB reader (codec/gdi_dib.h) sees it, with that
// reader's limits: uncompressed 1 to 32 bits a pixel.
#pragma once

#include "core/result.h"
#include "image/pixel_surface.h"

#include <QImage>
#include <cstdint>
#include <optional>
#include <span>

namespace vellumark::gdiplus::metafile {

struct RecordDib {
    PixelSurface pixels;
    // Rows stored bottom row first: source rectangles count from the bottom.
    bool bottomUp = true;

    // The pixels as a 32-bit ARGB picture (for pattern brushes).
    QImage picture() const;
};

// `size` bytes at `offset` of `bytes`; none when they reach past its end.
std::optional<std::span<const std::uint8_t>> sliceOf(std::span<const std::uint8_t> bytes,
                                                     std::uint64_t offset, std::uint64_t size);

// InvalidParameter when the header is short, claims more bytes than it has,
// or the bits are too few for the picture it describes. None (nothing to
// draw, not an error) for compressed bitmaps (RLE, JPEG, PNG) and colours
// given as palette indexes, which this reader does not take.
Result<std::optional<RecordDib>> readDib(std::span<const std::uint8_t> info,
                                         std::span<const std::uint8_t> bits, bool paletteIndexes);

// A BITMAPINFO followed directly by its bits.
Result<std::optional<RecordDib>> readPackedDib(std::span<const std::uint8_t> packed,
                                               bool paletteIndexes);

} // namespace vellumark::gdiplus::metafile
