// A metafile drawn into pixels, for what only a raster image can give:
// thumbnails, textures and saving through an image encoder.
#pragma once

#include "core/handle_table.h"
#include "core/result.h"
#include "image/bitmap.h"

#include <cstdint>
#include <memory>

namespace vellumark::gdiplus {

// A new 32bppARGB bitmap of width x height, transparent where the metafile
// draws nothing, with the metafile's frame stretched over it and its
// resolution. A record that fails to play fails the whole picture.
Result<std::unique_ptr<Bitmap>> rasterizeMetafile(HandleTable& objects, GpImage metafile,
                                                  std::uint32_t width, std::uint32_t height);

// The pixels of the image behind `handle`: the bitmap itself, or the
// metafile drawn at its pixel size into `drawn`, which keeps it.
Result<Bitmap*> bitmapOrDrawing(HandleTable& objects, GpImage handle, Image& image,
                                std::unique_ptr<Bitmap>& drawn);

} // namespace vellumark::gdiplus
