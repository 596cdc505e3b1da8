// Raster views of a bitmap's active frame and of bare pixels.
#pragma once

#include "graphics/raster_view.h"
#include "image/bitmap.h"

namespace vellumark::gdiplus {

// The raster view of a surface's pixels at the given resolution.
inline RasterView rasterOf(PixelSurface& surface, float dpiX, float dpiY) {
    return RasterView{surface.scan0(),
                      static_cast<std::int32_t>(surface.width()),
                      static_cast<std::int32_t>(surface.height()),
                      surface.stride(),
                      surface.format(),
                      surface.palette(),
                      dpiX,
                      dpiY};
}

inline RasterView rasterOf(Bitmap& bitmap) {
    return rasterOf(bitmap.pixels(), bitmap.dpiX(), bitmap.dpiY());
}

} // namespace vellumark::gdiplus
