// Drawing what classic (EMF and WMF) records describe onto the playback
// surface. Geometry arrives in logical coordinates; for each drawing the
// surface's world transform becomes the device context's logical-to-device
// map followed by the map of the metafile's device pixels onto the
// destination, and the device context's clip is put beside the surface's
// own; both are given back afterwards, so EMF+ records around classic ones
// find the surface as they left it. Shapes, strokes, text and bitmaps go
// through the library's own drawing (SurfaceDrawing, drawImage) with
// temporary brushes and pens made from the selected GDI objects.
//
// Raster operations are not composited: every binary one draws as
// R2_COPYPEN and every ternary one that uses a source as SRCCOPY; pattern
// blits fill with the brush, and BLACKNESS and WHITENESS with black and
// white.
#pragma once

#include "core/handle_table.h"
#include "core/result.h"
#include "metafile/gdi_device_context.h"
#include "metafile/metafile_dib.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <optional>
#include <string_view>
#include <vector>

namespace vellumark::gdiplus {
class Graphics;
}

namespace vellumark::gdiplus::metafile {

// ArcTo draws a line from the current position to the arc's start, then
// the arc, and moves the position to its end.
enum class ArcShape { Arc, ArcTo, Chord, Pie };

// Published ternary raster operations the canvas tells apart.
inline constexpr std::uint32_t kRopSourceCopy = 0x00CC0020;
inline constexpr std::uint32_t kRopPatternCopy = 0x00F00021;
inline constexpr std::uint32_t kRopBlackness = 0x00000042;
inline constexpr std::uint32_t kRopWhiteness = 0x00FF0062;

// ExtTextOut options.
inline constexpr std::uint32_t kTextOpaque = 0x0002;
inline constexpr std::uint32_t kTextClipped = 0x0004;

struct TextRun {
    QPointF reference;
    std::u16string_view text;
    std::uint32_t options = 0;
    // The opaque or clipping rectangle, when the options name one.
    std::optional<QRectF> rect;
    // Advances in logical units, one per code unit; empty for the font's.
    std::vector<qreal> advances;
};

class ClassicCanvas {
public:
    // `toDestination` maps the metafile's device pixels to the surface's
    // world coordinates.
    ClassicCanvas(HandleTable& objects, GpGraphics surface, const QTransform& toDestination,
                  GdiDeviceContext& dc)
        : objects_(objects), surface_(surface), toDestination_(toDestination), dc_(dc) {}

    // ---- Shapes (into the path instead while one is being built)
    Result<void> rectangle(const QRectF& box);
    Result<void> roundRect(const QRectF& box, const QSizeF& corner);
    Result<void> ellipse(const QRectF& box);
    Result<void> arc(ArcShape shape, const QRectF& box, const QPointF& start, const QPointF& end);
    // An arc of a circle from the current position's line to its end.
    Result<void> angleArc(const QPointF& center, qreal radius, qreal startDegrees,
                          qreal sweepDegrees);
    Result<void> polygon(const QPolygonF& points);
    Result<void> polyPolygon(const std::vector<QPolygonF>& polygons);
    Result<void> polyline(const QPolygonF& points);
    Result<void> polyPolyline(const std::vector<QPolygonF>& polylines);
    // `fromCurrent`: the figure starts at the current position and ends
    // there (the "To" records).
    Result<void> polyBezier(const QPolygonF& points, bool fromCurrent);
    Result<void> polylineTo(const QPolygonF& points);
    void moveTo(const QPointF& to);
    Result<void> lineTo(const QPointF& to);

    // ---- Paths
    void beginPath();
    void endPath();
    void closeFigure();
    Result<void> fillPath(bool stroke, bool fill);
    // `mode` is a published RGN_* value; InvalidParameter otherwise.
    Result<void> selectClipPath(std::uint32_t mode);

    // ---- Clip (logical rectangles; device pixels for regions)
    Result<void> intersectClip(const QRectF& logical);
    Result<void> excludeClip(const QRectF& logical);
    void offsetClip(const QPointF& logical);
    // None with RGN_COPY resets the clip.
    Result<void> selectClipRegion(const std::optional<QRegion>& device, std::uint32_t mode);

    // ---- Text and bitmaps
    Result<void> text(const TextRun& run);
    // `destination` in logical coordinates (may be mirrored), `source` in
    // the bitmap's pixels counted from its top row.
    Result<void> bitmap(const QRectF& destination, const QRectF& source, RecordDib dib);
    // A blit without a source bitmap.
    Result<void> patternBlit(const QRectF& destination, std::uint32_t rop);

private:
    // Fills and strokes a logical shape with the selected brush and pen, or
    // adds it to the path being built.
    // `fromPosition`: the shape starts at the current position and, inside
    // a path bracket, goes on with the figure there instead of starting one.
    Result<void> draw(const QPainterPath& shape, bool fill, bool stroke, bool fromPosition = false);
    Result<void> fillWith(const QPainterPath& shape, std::uint32_t argb);
    // Combines a device-pixel area into the clip.
    Result<void> clipWith(const Region& device, std::uint32_t mode);
    Qt::FillRule fillRule() const;

    HandleTable& objects_;
    GpGraphics surface_;
    QTransform toDestination_;
    GdiDeviceContext& dc_;
};

} // namespace vellumark::gdiplus::metafile
