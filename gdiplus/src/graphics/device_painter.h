// Paints device-space shapes into a raster with QPainter, through
// paintOnRaster (raster_painting.h).
#pragma once

#include "core/result.h"
#include "graphics/device_paint.h"
#include "graphics/placed_glyphs.h"
#include "graphics/raster_view.h"
#include "graphics/render_settings.h"
#include "region/region.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <optional>
#include <vector>

namespace vellumark::gdiplus {

class DevicePainter {
public:
    // `clip` (device pixels, infinite for no clip) limits everything
    // painted; a clip that is not whole pixels moves by `clipShift` onto
    // Qt's pixel grid, as the shapes do.
    DevicePainter(const RasterView& raster, const RenderSettings& settings, const Region& clip,
                  qreal clipShift)
        : raster_(raster), settings_(settings), clip_(clip), clipShift_(clipShift) {}

    // Fills the shape; a pixel is painted when its centre is inside (or by
    // coverage when anti-aliasing).
    Result<void> fill(const QPainterPath& shape, const DevicePaint& paint);
    // Draws glyph runs, each through its transform to device pixels, with
    // the paint's brush; `deviceClip`, when given, cuts them further.
    // Aliased text is filled from the glyph outlines with no coverage, so
    // every pixel is either painted or not.
    Result<void> drawGlyphs(const std::vector<PlacedGlyphs>& glyphs, const DevicePaint& paint,
                            const std::optional<QPainterPath>& deviceClip, bool antialiased);
    // Sets every pixel inside the clip to `color`, compositing ignored.
    Result<void> clear(ARGB color);

private:
    // Under gamma-corrected compositing, `linearLight` blends what `paint`
    // draws in linear light; clearing sets pixels and passes false.
    template <typename Paint>
    Result<void> paintArea(const QRectF& bounds, bool linearLight, Paint&& paint);
    void applyClip(QPainter& painter) const;
    // The device pixels a shape of these bounds can touch, within the
    // raster and the clip; none when nothing can be painted.
    std::optional<QRect> touchedArea(const QRectF& bounds) const;

    RasterView raster_;
    const RenderSettings& settings_;
    const Region& clip_;
    qreal clipShift_;
};

} // namespace vellumark::gdiplus
