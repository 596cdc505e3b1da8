#include "graphics/device_painter.h"

#include "graphics/raster_image.h"

#include <QPainter>

namespace vellumark::gdiplus {

namespace {

void applySettings(QPainter& painter, const RenderSettings& settings) {
    painter.setRenderHint(QPainter::Antialiasing, settings.antialiased());
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          settings.interpolationMode != InterpolationModeNearestNeighbor);
    painter.setCompositionMode(settings.compositingMode == CompositingModeSourceCopy
                                   ? QPainter::CompositionMode_Source
                                   : QPainter::CompositionMode_SourceOver);
}

} // namespace

void DevicePainter::applyClip(QPainter& painter) const {
    if (clip_.isInfinite()) {
        return;
    }
    if (const QRegion* rects = clip_.rects()) {
        painter.setClipRegion(*rects, Qt::IntersectClip);
    } else {
        painter.setClipPath(clip_.area().translated(clipShift_, clipShift_), Qt::IntersectClip);
    }
}

// Runs `paint(QPainter&)` on the pixels in `bounds` (device pixels).
template <typename Paint>
Result<void> DevicePainter::paintArea(const QRectF& bounds, Paint&& paint) {
    if (clip_.isEmpty()) {
        return success();
    }
    // Bounds are cut to the raster (plus a margin for edge pixels) before
    // they become integers, so huge shapes cannot overflow them.
    const QRectF surface(-1, -1, raster_.width + 2, raster_.height + 2);
    QRectF touched = bounds.normalized() & surface;
    if (!clip_.isInfinite()) {
        touched &= clip_.bounds().translated(clipShift_, clipShift_) & surface;
    }
    const QRect area =
        touched.toAlignedRect().adjusted(-1, -1, 1, 1) & QRect(0, 0, raster_.width, raster_.height);
    if (area.isEmpty()) {
        return success();
    }
    // Settings first: a clip path follows the anti-aliasing setting, so an
    // aliased surface gets a hard clip edge.
    QImage native = wrapRaster(raster_);
    if (!native.isNull()) {
        QPainter painter(&native);
        applySettings(painter, settings_);
        painter.setClipRect(area);
        applyClip(painter);
        paint(painter);
        return success();
    }
    Result<QImage> converted = readArgb(raster_, area);
    if (!converted) {
        return converted.error();
    }
    {
        QPainter painter(&*converted);
        painter.translate(-area.topLeft());
        applySettings(painter, settings_);
        applyClip(painter);
        paint(painter);
    }
    return writeArgb(raster_, *converted, area);
}

Result<void> DevicePainter::fill(const QPainterPath& shape, const DevicePaint& paint) {
    if (paint.extentRect && paint.extentRect->isEmpty()) {
        return success();
    }
    QPainterPath painted = shape;
    QRectF bounds = shape.boundingRect();
    if (paint.extentRect) {
        bounds &= QRectF(*paint.extentRect);
    } else if (paint.extent) {
        painted = shape.intersected(*paint.extent);
        bounds = painted.boundingRect();
    }
    return paintArea(bounds, [&](QPainter& painter) {
        if (paint.extentRect) {
            painter.setClipRect(*paint.extentRect, Qt::IntersectClip);
        }
        painter.fillPath(painted, paint.brush);
    });
}

Result<void> DevicePainter::drawGlyphs(const std::vector<GlyphPlacement>& glyphs,
                                       const DevicePaint& paint,
                                       const std::optional<QPainterPath>& deviceClip,
                                       bool antialiased) {
    QRectF bounds;
    for (const GlyphPlacement& placed : glyphs) {
        bounds |= placed.toDevice.mapRect(placed.run.boundingRect());
    }
    if (deviceClip) {
        bounds &= deviceClip->boundingRect();
    }
    if (paint.extentRect) {
        bounds &= QRectF(*paint.extentRect);
    }
    if (bounds.isEmpty()) {
        return success();
    }
    return paintArea(bounds, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        painter.setRenderHint(QPainter::TextAntialiasing, antialiased);
        if (paint.extentRect) {
            painter.setClipRect(*paint.extentRect, Qt::IntersectClip);
        } else if (paint.extent) {
            painter.setClipPath(*paint.extent, Qt::IntersectClip);
        }
        if (deviceClip) {
            painter.setClipPath(*deviceClip, Qt::IntersectClip);
        }
        for (const GlyphPlacement& placed : glyphs) {
            painter.save();
            painter.setTransform(placed.toDevice, true);
            // The brush is placed in device pixels; undo the glyphs'
            // transform for it.
            QBrush brush = paint.brush;
            if (brush.style() != Qt::SolidPattern) {
                brush.setTransform(brush.transform() * placed.toDevice.inverted());
            }
            if (antialiased) {
                painter.setPen(QPen(brush, 0));
                painter.drawGlyphRun(QPointF(0, 0), placed.run);
            } else {
                const QRawFont font = placed.run.rawFont();
                const QList<quint32> indexes = placed.run.glyphIndexes();
                const QList<QPointF> positions = placed.run.positions();
                QPainterPath outlines;
                for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
                    outlines.addPath(font.pathForGlyph(indexes[i]).translated(positions[i]));
                }
                painter.fillPath(outlines, brush);
            }
            painter.restore();
        }
    });
}

Result<void> DevicePainter::clear(ARGB color) {
    const QRectF everything(0, 0, raster_.width, raster_.height);
    return paintArea(everything, [&](QPainter& painter) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(everything, QColor::fromRgba(color));
    });
}

} // namespace vellumark::gdiplus
