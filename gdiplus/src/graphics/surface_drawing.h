// Drawing through a surface: maps world geometry to device pixels, puts it
// on the pixel-centre grid of the surface's pixel offset mode and hands it
// to the device painter together with the brush's paint.
#pragma once

#include "brush/brush.h"
#include "core/handle_table.h"
#include "core/result.h"
#include "graphics/graphics.h"
#include "graphics/placed_glyphs.h"
#include "graphics/raster_view.h"
#include "pen/pen.h"

#include <QGlyphRun>
#include <QPainterPath>
#include <QTransform>
#include <optional>
#include <vector>

namespace vellumark::gdiplus {

class MetafileRecorder;

// On a surface that records a metafile, every call is recorded instead.
class SurfaceDrawing {
public:
    // InvalidParameter when the surface's bitmap has been disposed of.
    static Result<SurfaceDrawing> open(const Graphics& graphics, const HandleTable& objects);

    // Fills a world-space shape.
    Result<void> fill(const QPainterPath& world, const Brush& brush) const;
    // Fills a shape already in device pixels (a stroke outline), with the
    // brush still placed by the world transform.
    Result<void> fillDevice(const QPainterPath& device, const Brush& brush) const;
    // Strokes a world-space outline with the pen.
    Result<void> stroke(const QPainterPath& world, const Pen& pen) const;
    Result<void> clear(ARGB color) const;
    // Draws glyph runs placed in world coordinates, cut to `worldClip` when
    // given, rendered as the surface's text rendering hint says.
    Result<void> drawGlyphs(const std::vector<PlacedGlyphs>& glyphs, const Brush& brush,
                            const std::optional<QRectF>& worldClip) const;

private:
    qreal clipShift() const;
    Result<void> recordGlyphs(const std::vector<PlacedGlyphs>& glyphs, const Brush& brush,
                              const std::optional<QRectF>& worldClip) const;

    SurfaceDrawing(const Graphics& graphics, const RasterView& raster)
        : graphics_(&graphics), raster_(raster) {}
    SurfaceDrawing(const Graphics& graphics, MetafileRecorder& recorder)
        : graphics_(&graphics), recorder_(&recorder) {}

    const Graphics* graphics_;
    RasterView raster_;
    MetafileRecorder* recorder_ = nullptr;
};

} // namespace vellumark::gdiplus
