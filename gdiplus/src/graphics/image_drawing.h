// Drawing images through a surface. The source rectangle (image pixels) is
// mapped onto three destination points in world coordinates, then through
// the world transform, page unit and clip to device pixels; only the part
// of the source inside the image is drawn, and only the part of that on the
// surface's visible area is sampled, so the time follows the visible area
// whatever the destination's size.
//
// Sampling: a placement that lands on whole device pixels unscaled (a
// translation, a mirror or a quarter turn) copies pixels as they are, as
// the library does; nearest-neighbour and bilinear go through Qt's
// transformed image painting; bicubic and the high-quality modes, placed
// without rotation or shear, through our own resampler (image_resampler.h).
// Rotated or sheared, the high-quality modes are first prefiltered by that
// resampler to about the size they land at and the rest is Qt's bilinear
// painting, as is plain bicubic. Without half-pixel offset the surface's
// pixel centres sit on integer coordinates, which moves the image half a
// pixel onto Qt's grid, as it moves shapes.
#pragma once

#include "attributes/image_attributes.h"
#include "core/handle_table.h"
#include "core/result.h"
#include "graphics/cached_bitmap.h"
#include "graphics/graphics.h"
#include "graphics/image_placement.h"
#include "image/bitmap.h"

#include <QRectF>

namespace vellumark::gdiplus {

struct ImageDrawRequest {
    DestinationPoints destination;
    // In image pixels; may reach beyond the image.
    QRectF source;
    const ImageAttributes* attributes = nullptr;
    DrawImageAbort callback = nullptr;
    void* callbackData = nullptr;
};

// InvalidParameter when the surface's pixels are gone; Aborted when the
// callback asks; nothing drawn (and success) for an empty source or
// destination.
Result<void> drawImage(const Graphics& surface, const HandleTable& objects, Bitmap& image,
                       const ImageDrawRequest& request);

// Draws the cached bitmap 1:1 with its upper-left corner at the world point
// (x, y); WrongState unless the world transform is a plain translation.
Result<void> drawCachedBitmap(const Graphics& surface, const HandleTable& objects,
                              const CachedBitmap& cached, INT x, INT y);

} // namespace vellumark::gdiplus
