// Drawing images through a surface. The source rectangle (image pixels) is
// mapped onto three destination points in world coordinates, then through
// the world transform, page unit and clip to device pixels; only the part
// of the source inside the image is drawn, and only the part of that on the
// surface's visible area is sampled, so the time follows the visible area
// whatever the destination's size.
//
// Sampling: a placement that lands on whole device pixels unscaled (a
// translation, a mirror or a quarter turn) copies pixels as they are, as
// the library does. Any other axis-aligned placement goes through our
// separable resampler (image_resampler.h) with the surface's filter;
// rotated or sheared ones through the point sampler (affine_sampler.h),
// the high-quality modes first prefiltered by the resampler to about the
// size they land at. Either way a device pixel is drawn when its centre
// lands inside the source rectangle. Without half-pixel offset the
// surface's pixel centres sit on integer coordinates, which moves the image
// half a pixel onto Qt's grid, as it moves shapes.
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
