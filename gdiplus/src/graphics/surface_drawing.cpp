#include "graphics/surface_drawing.h"

#include "graphics/device_paint.h"
#include "graphics/device_painter.h"
#include "graphics/surface_raster.h"
#include "image/bitmap.h"
#include "metafile/metafile.h"
#include "metafile/metafile_recorder.h"

#include <QRawFont>
#include <cmath>

namespace vellumark::gdiplus {

Result<SurfaceDrawing> SurfaceDrawing::open(const Graphics& graphics, const HandleTable& objects) {
    if (MetafileRecorder* recorder = recorderOf(graphics, objects)) {
        return SurfaceDrawing(graphics, *recorder);
    }
    Result<RasterView> raster = surfaceRaster(graphics.surfaceTarget(), objects);
    if (!raster) {
        return raster.error();
    }
    return SurfaceDrawing(graphics, *raster);
}

Result<void> SurfaceDrawing::fill(const QPainterPath& world, const Brush& brush) const {
    if (recorder_ != nullptr) {
        return recorder_->fill(*graphics_, world, brush);
    }
    return fillDevice(graphics_->deviceTransform().map(world), brush);
}

Result<void> SurfaceDrawing::fillDevice(const QPainterPath& device, const Brush& brush) const {
    if (recorder_ != nullptr) {
        return recorder_->fill(*graphics_, graphics_->deviceTransform().inverted().map(device),
                               brush);
    }
    Result<DevicePaint> paint = devicePaintFor(brush, graphics_->deviceTransform());
    if (!paint) {
        return paint.error();
    }
    // The brush stays where it is, so a texture keeps mapping pixel for pixel.
    const qreal shift = graphics_->settings().gridShift(!graphics_->settings().antialiased());
    const QPainterPath shape = device.translated(shift, shift);
    return DevicePainter(raster_, graphics_->settings(), graphics_->drawingClip(), clipShift())
        .fill(shape, *paint);
}

qreal SurfaceDrawing::clipShift() const {
    // A clip keeps the aliased tie-break whatever the smoothing: Qt rounds a
    // rectangular clip to whole pixels, and with the break a pixel whose
    // centre lies on the clip's right or bottom edge stays out, as it does
    // for a clip held as pixel rectangles.
    return graphics_->settings().gridShift(true);
}

Result<void> SurfaceDrawing::stroke(const QPainterPath& world, const Pen& pen) const {
    if (recorder_ != nullptr) {
        return recorder_->stroke(*graphics_, world, pen);
    }
    // Only what can land on the raster is stroked, with a margin of a pixel.
    const QRectF visible(-2, -2, raster_.width + 4.0, raster_.height + 4.0);
    const QPainterPath outline = pen.outline(world, graphics_->deviceTransform(),
                                             Graphics::pixelsPerUnit(pen.unit(), graphics_->dpiX()),
                                             visible, !graphics_->settings().antialiased());
    return fillDevice(outline, pen.brush());
}

Result<void> SurfaceDrawing::drawGlyphs(const std::vector<PlacedGlyphs>& glyphs, const Brush& brush,
                                        const std::optional<QRectF>& worldClip) const {
    if (recorder_ != nullptr) {
        return recordGlyphs(glyphs, brush, worldClip);
    }
    const QTransform device = graphics_->deviceTransform();
    Result<DevicePaint> paint = devicePaintFor(brush, device);
    if (!paint) {
        return paint.error();
    }
    const GpTextRenderingHint hint = graphics_->settings().textRenderingHint;
    const bool antialiased = hint != TextRenderingHintSingleBitPerPixel &&
                             hint != TextRenderingHintSingleBitPerPixelGridFit;
    const bool gridFit = hint == TextRenderingHintSystemDefault ||
                         hint == TextRenderingHintSingleBitPerPixelGridFit ||
                         hint == TextRenderingHintAntiAliasGridFit ||
                         hint == TextRenderingHintClearTypeGridFit;
    const qreal shift = graphics_->settings().gridShift(!antialiased);
    const QTransform toGrid = QTransform::fromTranslate(shift, shift);
    std::vector<PlacedGlyphs> placed;
    placed.reserve(glyphs.size());
    for (const PlacedGlyphs& glyph : glyphs) {
        QTransform toDevice = glyph.transform * device * toGrid;
        // Grid fitting puts each run's first glyph on a whole pixel when
        // the text is not turned.
        const QList<QPointF> positions = glyph.run.positions();
        if (gridFit && !positions.isEmpty() && toDevice.type() <= QTransform::TxScale) {
            const QPointF origin = toDevice.map(positions.front());
            toDevice *= QTransform::fromTranslate(std::round(origin.x()) - origin.x(),
                                                  std::round(origin.y()) - origin.y());
        }
        placed.push_back(PlacedGlyphs{glyph.run, toDevice});
    }
    std::optional<QPainterPath> deviceClip;
    if (worldClip) {
        QPainterPath clip;
        clip.addRect(*worldClip);
        // Cut to the raster first: an unlimited side is a huge number.
        QPainterPath raster;
        raster.addRect(QRectF(-1, -1, raster_.width + 2, raster_.height + 2));
        // A clip, so it keeps the aliased tie-break (clipShift).
        deviceClip = (device * QTransform::fromTranslate(clipShift(), clipShift()))
                         .map(clip)
                         .intersected(raster);
    }
    return DevicePainter(raster_, graphics_->settings(), graphics_->drawingClip(), clipShift())
        .drawGlyphs(placed, *paint, deviceClip, antialiased);
}

Result<void> SurfaceDrawing::clear(ARGB color) const {
    if (recorder_ != nullptr) {
        return recorder_->clear(*graphics_, color);
    }
    return DevicePainter(raster_, graphics_->settings(), graphics_->drawingClip(), clipShift())
        .clear(color);
}

// A recording keeps text as the outlines of its glyphs, filled with the
// brush, so playback needs neither the fonts nor the layout.
Result<void> SurfaceDrawing::recordGlyphs(const std::vector<PlacedGlyphs>& glyphs,
                                          const Brush& brush,
                                          const std::optional<QRectF>& worldClip) const {
    QPainterPath outlines;
    outlines.setFillRule(Qt::WindingFill);
    for (const PlacedGlyphs& placed : glyphs) {
        const QRawFont font = placed.run.rawFont();
        const QList<quint32> indexes = placed.run.glyphIndexes();
        const QList<QPointF> positions = placed.run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
            outlines.addPath(
                placed.transform.map(font.pathForGlyph(indexes[i]).translated(positions[i])));
        }
    }
    if (worldClip) {
        QPainterPath clip;
        clip.addRect(*worldClip);
        outlines = outlines.intersected(clip);
    }
    return recorder_->fill(*graphics_, outlines, brush);
}

} // namespace vellumark::gdiplus
