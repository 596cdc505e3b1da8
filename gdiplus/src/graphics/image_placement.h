// Where a drawn image goes: source rectangles in any unit turned into the
// image's pixels, an image's physical size on a surface, and the affine map
// that takes the source rectangle onto three destination points.
#pragma once

#include "core/result.h"
#include "gdiplus/gdiplus.h"
#include "graphics/graphics.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <array>
#include <optional>

namespace vellumark::gdiplus {

// Where the source rectangle's upper-left, upper-right and lower-left
// corners go, in world coordinates.
using DestinationPoints = std::array<QPointF, 3>;

// Image pixels in one source unit at the image's resolution. An image's
// world and pixel units are its pixels; display is 1/96 inch, as on the
// screen. InvalidParameter for a value outside the Unit enumeration.
Result<QPointF> imagePixelsPerUnit(GpUnit unit, REAL dpiX, REAL dpiY);

// The source rectangle in image pixels.
Result<QRectF> sourceInPixels(const QRectF& source, GpUnit unit, REAL dpiX, REAL dpiY);

// The destination of `pixels` (a source size in image pixels) drawn at a
// world point at the image's physical size: its pixels at its resolution
// against the surface's, in the surface's page unit and scale.
DestinationPoints physicalDestination(const Graphics& surface, QPointF at, QSizeF pixels,
                                      REAL imageDpiX, REAL imageDpiY);

DestinationPoints rectDestination(const QRectF& rect);

// The map from image pixel coordinates to world coordinates that puts
// `source` onto the destination; none when the source rectangle or the
// destination parallelogram has no area.
std::optional<QTransform> sourceToWorld(const QRectF& source, const DestinationPoints& to);

} // namespace vellumark::gdiplus
