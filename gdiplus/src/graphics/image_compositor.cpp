#include "graphics/image_compositor.h"

#include "graphics/raster_image.h"

namespace vellumark::gdiplus {

namespace {

void prepare(QPainter& painter, const RenderSettings& settings, const Region& clip, qreal clipShift,
             const QRect& area) {
    painter.setRenderHint(QPainter::Antialiasing, settings.antialiased());
    painter.setCompositionMode(settings.compositingMode == CompositingModeSourceCopy
                                   ? QPainter::CompositionMode_Source
                                   : QPainter::CompositionMode_SourceOver);
    painter.setClipRect(area);
    if (clip.isInfinite()) {
        return;
    }
    if (const QRegion* rects = clip.rects()) {
        painter.setClipRegion(*rects, Qt::IntersectClip);
    } else {
        painter.setClipPath(clip.area().translated(clipShift, clipShift), Qt::IntersectClip);
    }
}

} // namespace

Result<void> compositeOnto(const RasterView& raster, const RenderSettings& settings,
                           const Region& clip, qreal clipShift, const QRect& area,
                           const std::function<void(QPainter&)>& paint) {
    if (area.isEmpty() || clip.isEmpty()) {
        return success();
    }
    QImage native = wrapRaster(raster);
    if (!native.isNull()) {
        QPainter painter(&native);
        prepare(painter, settings, clip, clipShift, area);
        paint(painter);
        return success();
    }
    Result<QImage> converted = readArgb(raster, area);
    if (!converted) {
        return converted.error();
    }
    {
        QPainter painter(&*converted);
        painter.translate(-area.topLeft());
        prepare(painter, settings, clip, clipShift, area);
        paint(painter);
    }
    return writeArgb(raster, *converted, area);
}

} // namespace vellumark::gdiplus
