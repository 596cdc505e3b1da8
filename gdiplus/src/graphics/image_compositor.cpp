#include "graphics/image_compositor.h"

#include "graphics/painter_clip.h"
#include "graphics/raster_painting.h"

namespace vellumark::gdiplus {

namespace {

void prepare(QPainter& painter, const RenderSettings& settings, const Region& clip, qreal clipShift,
             QSize size) {
    painter.setRenderHint(QPainter::Antialiasing, settings.antialiased());
    painter.setCompositionMode(settings.compositingMode == CompositingModeSourceCopy
                                   ? QPainter::CompositionMode_Source
                                   : QPainter::CompositionMode_SourceOver);
    clipPainter(painter, clip, clipShift, size);
}

} // namespace

Result<void> compositeOnto(const RasterView& raster, const RenderSettings& settings,
                           const Region& clip, qreal clipShift, const QRect& area,
                           const std::function<void(QPainter&)>& paint) {
    if (area.isEmpty() || clip.isEmpty()) {
        return success();
    }
    return paintOnRaster(raster, area, blendsInLinearLight(settings), [&](QPainter& painter) {
        prepare(painter, settings, clip, clipShift, QSize(raster.width, raster.height));
        paint(painter);
    });
}

} // namespace vellumark::gdiplus
