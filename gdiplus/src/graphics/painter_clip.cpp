#include "graphics/painter_clip.h"

#include <QRectF>

namespace vellumark::gdiplus {

namespace {

// How far beyond the raster the clip is kept: enough that no edge of the
// cut lies where a pixel, or an anti-aliased edge of one, could see it.
constexpr qreal kClipMargin = 64;

} // namespace

void clipPainter(QPainter& painter, const Region& clip, qreal clipShift, QSize size) {
    if (clip.isInfinite()) {
        return;
    }
    if (const QRegion* rects = clip.rects()) {
        painter.setClipRegion(*rects, Qt::IntersectClip);
        return;
    }
    const QRectF window = QRectF(QPointF(0, 0), QSizeF(size))
                              .adjusted(-kClipMargin, -kClipMargin, kClipMargin, kClipMargin)
                              .translated(-clipShift, -clipShift);
    painter.setClipPath(clip.areaWithin(window).translated(clipShift, clipShift),
                        Qt::IntersectClip);
}

} // namespace vellumark::gdiplus
