#include "graphics/device_painter.h"

#include "core/curve_flattening.h"
#include "core/window_cut.h"
#include "graphics/painter_clip.h"
#include "graphics/raster_painting.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace vellumark::gdiplus {

namespace {

// How far beyond the raster painted outlines are kept: enough that no edge
// of the cut lies where a pixel, or an anti-aliased edge of one, sees it.
constexpr qreal kPaintedMargin = 64;

void applySettings(QPainter& painter, const RenderSettings& settings) {
    painter.setRenderHint(QPainter::Antialiasing, settings.antialiased());
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          settings.interpolationMode != InterpolationModeNearestNeighbor);
    painter.setCompositionMode(settings.compositingMode == CompositingModeSourceCopy
                                   ? QPainter::CompositionMode_Source
                                   : QPainter::CompositionMode_SourceOver);
}

// Anti-aliased glyph coverage over an area, reshaped by the surface's text
// contrast and then filled with the brush: higher contrasts darken the edges
// of glyphs, lower ones lighten them.
struct ContrastMask {
    explicit ContrastMask(const QRect& area)
        : origin(area.topLeft()), coverage(area.size(), QImage::Format_ARGB32_Premultiplied) {
        coverage.fill(Qt::transparent);
        painter.begin(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(QPen(Qt::black, 0));
    }

    QImage finish(const QBrush& brush, UINT textContrast) {
        painter.end();
        const double exponent =
            std::exp2((static_cast<double>(RenderSettings::kDefaultTextContrast) -
                       static_cast<double>(textContrast)) /
                      8.0);
        std::array<std::uint8_t, 256> curve{};
        for (std::size_t a = 0; a < curve.size(); ++a) {
            curve[a] = static_cast<std::uint8_t>(
                std::lround(255.0 * std::pow(static_cast<double>(a) / 255.0, exponent)));
        }
        QImage layer(coverage.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter fill(&layer);
        fill.translate(-origin);
        fill.fillRect(QRect(origin, layer.size()), brush);
        fill.resetTransform();
        // Only the coverage's alpha matters: set it from the curve, then cut
        // the brush to it.
        for (int y = 0; y < coverage.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(coverage.scanLine(y));
            for (int x = 0; x < coverage.width(); ++x) {
                const auto alpha = static_cast<std::size_t>(qAlpha(row[x]));
                row[x] = qRgba(0, 0, 0, curve[alpha]);
            }
        }
        fill.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        fill.drawImage(0, 0, coverage);
        fill.end();
        return layer;
    }

    QPoint origin;
    QImage coverage;
    QPainter painter;
};

bool finiteTransform(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
           std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy()) &&
           std::isfinite(t.m13()) && std::isfinite(t.m23()) && std::isfinite(t.m33());
}

// Qt's glyph cache hands a glyph's transform to FreeType in 16.16 fixed
// point, and reads a glyph FreeType refused to render as if it had one: a
// transform far larger than the run's font, or one that squashes it nearly
// flat, crashes it. Such glyphs are filled as outlines instead.
bool glyphCacheTakes(const QTransform& t) {
    const qreal largest =
        std::max({std::abs(t.m11()), std::abs(t.m12()), std::abs(t.m21()), std::abs(t.m22())});
    const qreal area = std::abs(t.m11() * t.m22() - t.m12() * t.m21());
    return t.type() <= QTransform::TxShear && largest < 256 && area > 1e-3 * largest * largest;
}

} // namespace

void DevicePainter::applyClip(QPainter& painter) const {
    clipPainter(painter, clip_, clipShift_, QSize(raster_.width, raster_.height));
}

std::optional<QRect> DevicePainter::touchedArea(const QRectF& bounds) const {
    if (clip_.isEmpty()) {
        return std::nullopt;
    }
    // Bounds are cut to the raster (plus a margin for edge pixels) before
    // they become integers, so huge shapes cannot overflow them.
    const QRectF surface(-1, -1, raster_.width + 2, raster_.height + 2);
    QRectF touched = bounds.normalized() & surface;
    if (!clip_.isInfinite()) {
        touched &= clip_.bounds().translated(clipShift_, clipShift_) & surface;
    }
    // Bounds from non-finite coordinates cover nothing that can be named.
    if (!std::isfinite(touched.x()) || !std::isfinite(touched.y()) ||
        !std::isfinite(touched.width()) || !std::isfinite(touched.height())) {
        return std::nullopt;
    }
    const QRect area =
        touched.toAlignedRect().adjusted(-1, -1, 1, 1) & QRect(0, 0, raster_.width, raster_.height);
    if (area.isEmpty()) {
        return std::nullopt;
    }
    return area;
}

// Runs `paint(QPainter&)` on the pixels in `bounds` (device pixels).
template <typename Paint>
Result<void> DevicePainter::paintArea(const QRectF& bounds, bool linearLight, Paint&& paint) {
    const std::optional<QRect> area = touchedArea(bounds);
    if (!area) {
        return success();
    }
    // Settings first: a clip path follows the anti-aliasing setting, so an
    // aliased surface gets a hard clip edge.
    return paintOnRaster(raster_, *area, linearLight, [&](QPainter& painter) {
        applySettings(painter, settings_);
        applyClip(painter);
        paint(painter);
    });
}

Result<void> DevicePainter::fill(const QPainterPath& shape, const DevicePaint& paint) {
    if (paint.extentRect && paint.extentRect->isEmpty()) {
        return success();
    }
    // Qt's rasteriser gets fine chords and, from figures reaching far
    // beyond the raster, only what lies near it.
    const QRectF window =
        QRectF(0, 0, raster_.width, raster_.height)
            .adjusted(-kPaintedMargin, -kPaintedMargin, kPaintedMargin, kPaintedMargin);
    QPainterPath painted = cutToWindow(flattenedWithin(shape, window, kPaintedFlatness), window);
    QRectF bounds = painted.boundingRect();
    if (paint.extentRect) {
        bounds &= QRectF(*paint.extentRect);
    } else if (paint.extent) {
        painted = painted.intersected(*paint.extent);
        bounds = painted.boundingRect();
    }
    const auto fillIn = [&](const QBrush& brush) {
        return [&, brush](QPainter& painter) {
            if (paint.extentRect) {
                painter.setClipRect(*paint.extentRect, Qt::IntersectClip);
            }
            painter.fillPath(painted, brush);
        };
    };
    if (blendsInLinearLight(settings_) && paint.brush.style() == Qt::SolidPattern) {
        // One colour: its coverage is enough, and the colour stays exact.
        const std::optional<QRect> area = touchedArea(bounds);
        if (!area) {
            return success();
        }
        return blendColourOnRaster(raster_, *area, paint.brush.color().rgba(),
                                   [&](QPainter& painter) {
                                       applySettings(painter, settings_);
                                       applyClip(painter);
                                       fillIn(QBrush(Qt::black))(painter);
                                   });
    }
    return paintArea(bounds, blendsInLinearLight(settings_), fillIn(paint.brush));
}

Result<void> DevicePainter::drawGlyphs(const std::vector<PlacedGlyphs>& glyphs,
                                       const DevicePaint& paint,
                                       const std::optional<QPainterPath>& deviceClip,
                                       bool antialiased) {
    QRectF bounds;
    for (const PlacedGlyphs& placed : glyphs) {
        bounds |= placed.transform.mapRect(placed.run.boundingRect());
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
    return paintArea(bounds, blendsInLinearLight(settings_), [&](QPainter& painter) {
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
        std::optional<ContrastMask> contrast;
        if (antialiased && settings_.textContrast != RenderSettings::kDefaultTextContrast) {
            contrast.emplace(bounds.toAlignedRect() & QRect(0, 0, raster_.width, raster_.height));
        }
        for (const PlacedGlyphs& placed : glyphs) {
            if (!finiteTransform(placed.transform)) {
                continue; // nowhere on any raster
            }
            const bool cached = antialiased && glyphCacheTakes(placed.transform);
            painter.save();
            painter.setTransform(placed.transform, true);
            // The brush is placed in device pixels; undo the glyphs'
            // transform for it.
            QBrush brush = paint.brush;
            if (brush.style() != Qt::SolidPattern) {
                brush.setTransform(brush.transform() * placed.transform.inverted());
            }
            if (cached && contrast) {
                // Coverage first, so the contrast can reshape it.
                contrast->painter.setTransform(
                    placed.transform *
                    QTransform::fromTranslate(-contrast->origin.x(), -contrast->origin.y()));
                contrast->painter.drawGlyphRun(QPointF(0, 0), placed.run);
            } else if (cached) {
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
        if (contrast) {
            painter.drawImage(contrast->origin,
                              contrast->finish(paint.brush, settings_.textContrast));
        }
    });
}

Result<void> DevicePainter::clear(ARGB color) {
    const QRectF everything(0, 0, raster_.width, raster_.height);
    return paintArea(everything, false, [&](QPainter& painter) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(everything, QColor::fromRgba(color));
    });
}

} // namespace vellumark::gdiplus
