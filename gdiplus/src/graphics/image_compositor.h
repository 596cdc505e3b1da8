// Puts drawn pixels onto a surface's raster through a QPainter
// (paintOnRaster, raster_painting.h): the compositing mode and quality,
// anti-aliasing and the clip of the surface apply.
#pragma once

#include "core/result.h"
#include "graphics/raster_view.h"
#include "graphics/render_settings.h"
#include "region/region.h"

#include <QPainter>
#include <QRect>
#include <functional>

namespace vellumark::gdiplus {

// Runs `paint` with a painter in device pixels, cut to `area` (inside the
// raster) and to `clip` (infinite for none; a clip that is not whole pixels
// moves by `clipShift` onto Qt's pixel grid, as shapes do).
Result<void> compositeOnto(const RasterView& raster, const RenderSettings& settings,
                           const Region& clip, qreal clipShift, const QRect& area,
                           const std::function<void(QPainter&)>& paint);

} // namespace vellumark::gdiplus
