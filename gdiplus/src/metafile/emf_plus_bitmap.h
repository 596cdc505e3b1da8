// The pictures of EMF+ bitmap image objects: raw pixels in any published
// pixel format (indexed ones with the palette the object carries), or a
// compressed picture (PNG, JPEG, GIF, TIFF, BMP...) such as other writers
// embed for images that came from files. Both come back as straight ARGB.
#pragma once

#include "core/result.h"
#include "gdiplus/pixels/pixel_format.h"

#include <QImage>
#include <cstdint>
#include <span>

namespace vellumark::gdiplus::metafile {

// `pixels` holds `height` rows `stride` bytes apart (checked by the caller).
Result<QImage> rawBitmapPicture(pixels::PixelFormat format, int width, int height,
                                std::size_t stride, std::span<const std::uint32_t> palette,
                                std::span<const std::uint8_t> pixels);

// The first frame of an encoded picture; at most `maxPixels` pixels.
Result<QImage> compressedBitmapPicture(std::span<const std::uint8_t> encoded,
                                       std::uint64_t maxPixels);

} // namespace vellumark::gdiplus::metafile
