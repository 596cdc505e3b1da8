// Taking a texture's picture out of a bitmap and putting it into a new one.
#pragma once

#include "core/result.h"
#include "image/bitmap.h"

#include <QImage>
#include <QRect>
#include <memory>

namespace vellumark::gdiplus {

// The pixels of `area` of the bitmap's active frame as they are now, for a
// brush to keep: in the frame's own layout where Qt paints from it (sharing
// the bitmap's own memory until the bitmap is next written), as
// straight-alpha ARGB32 otherwise; `area` must lie inside the bitmap.
Result<QImage> texturePicture(Bitmap& bitmap, const QRect& area);

// A new 32bppARGB bitmap holding the picture, whatever its layout.
Result<std::unique_ptr<Bitmap>> bitmapFromPicture(const QImage& picture);

} // namespace vellumark::gdiplus
