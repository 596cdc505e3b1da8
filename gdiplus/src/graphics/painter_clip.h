// Hands a device clip to a painter.
#pragma once

#include "region/region.h"

#include <QPainter>
#include <QSize>

namespace vellumark::gdiplus {

// Cuts what `painter` paints on a raster of `size` pixels to `clip`
// (device pixels; nothing for the infinite region). A clip that is not
// whole pixels moves by `clipShift` onto the pixel grid. Only the part of
// the clip near the raster reaches the painter: Qt's rasteriser loses
// precision on coordinates far beyond the pixels it paints.
void clipPainter(QPainter& painter, const Region& clip, qreal clipShift, QSize size);

} // namespace vellumark::gdiplus
