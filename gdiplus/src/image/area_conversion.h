// Copies a rectangle of pixels from one memory layout to another, converting
// between any two published formats. Locks use it both ways (bitmap to the
// locked buffer, and back on unlock).
//
// Equal formats copy bytes (indexed pixels keep their indices); the common
// 32-bit to 24-bit pairs and straight to premultiplied ARGB and back have
// direct loops; 16-bit grey and the 48/64-bit
// formats go through 16 bits a channel; everything else through 8-bit
// straight ARGB, a short run of pixels at a time.
#pragma once

#include "gdiplus/pixels/pixel_format.h"

#include <cstdint>
#include <span>

namespace vellumark::gdiplus {

// Row 0 of an area starts at `scan0`; row y at scan0 + y * stride (stride
// may be negative). `firstPixel` is the area's first column within each row.
struct PixelArea {
    pixels::PixelFormat format = pixels::PixelFormat::Format32bppARGB;
    std::uint8_t* scan0 = nullptr;
    std::int64_t stride = 0;
    std::uint32_t firstPixel = 0;
    std::span<const std::uint32_t> palette;
};

// Copies width x height pixels. The caller guarantees that both areas hold
// them; false (with the target possibly half written) only when a format is
// not a published one or an indexed target has no palette.
[[nodiscard]] bool convertArea(const PixelArea& from, const PixelArea& to, std::uint32_t width,
                               std::uint32_t height);

} // namespace vellumark::gdiplus
