/*
 * Plays classic GDI drawing records onto a Graphics surface. Each shape method builds a
 * QPainterPath in logical coordinates and hands it to draw(). While a path bracket is open, draw()
 * adds the shape to the device context's path. Otherwise it makes a temporary Brush and Pen from
 * the selected GDI objects and paints through onSurface(). onSurface() gives the surface the
 * logical-to-destination world and the device context's clip, then restores both. The current
 * position, the path under construction and the device-pixel clip all live in the device context's
 * state. The "To" methods move the position before drawing.
 */
#include "metafile/classic_canvas.h"

#include "brush/solid_fill.h"
#include "brush/texture_fill.h"
#include "graphics/graphics.h"
#include "graphics/image_drawing.h"
#include "graphics/surface_drawing.h"
#include "image/bitmap.h"
#include "metafile/classic_fields.h"
#include "pen/pen.h"
#include "text/driver_string.h"
#include "text/font.h"
#include "text/font_family.h"

#include <cmath>
#include <numbers>

namespace vellumark::gdiplus::metafile {

namespace {

// Text alignment flags.
constexpr std::uint32_t kAlignUpdateCurrent = 0x0001;
// Each alignment field is two bits compared as a whole. A zero field means left or top; text()
// treats that as no horizontal shift and as a downward shift by the ascent.
constexpr std::uint32_t kAlignHorizontalMask = 0x0006;
constexpr std::uint32_t kAlignRight = 0x0002;
constexpr std::uint32_t kAlignCenter = 0x0006;
constexpr std::uint32_t kAlignVerticalMask = 0x0018;
constexpr std::uint32_t kAlignBottom = 0x0008;
constexpr std::uint32_t kAlignBaseline = 0x0018;
// The em of a font that asks for the default height, in logical units.
constexpr qreal kDefaultEm = 12;
// Weights from this one up are bold.
constexpr std::int32_t kBoldWeight = 600;
// Side of the square hatch tile in pixels. Hatch lines lie on the middle row, the middle column
// and the two diagonals.
constexpr int kHatchSize = 8;
// The largest em drawn, in the surface's world units, and the most one
// direction of a glyph may be stretched against the other.
constexpr qreal kMaxDeviceEm = 16384;
constexpr qreal kMaxGlyphSquash = 256;

// Any NaN or infinity among the six values makes onSurface skip the drawing.
bool finite(const QTransform& m) {
    return std::isfinite(m.m11()) && std::isfinite(m.m12()) && std::isfinite(m.m21()) &&
           std::isfinite(m.m22()) && std::isfinite(m.dx()) && std::isfinite(m.dy());
}

// Runs `draw` with the surface set up for logical coordinates and the
// device context's clip, then gives the surface its world and clip back.
template <typename Draw>
Result<void> onSurface(HandleTable& objects, GpGraphics handle, const QTransform& toDestination,
                       const GdiDeviceContext& dc, Draw&& draw) {
    // The handle is looked up again on every call, so a surface removed between records gives
    // WrongState.
    Result<Graphics*> found = objects.find<Graphics>(handle);
    if (!found) {
        return Error{WrongState, "the playback surface is gone"};
    }
    Graphics& surface = **found;
    // Qt composes left to right, so a logical point is first mapped to metafile device pixels and
    // then onto the destination.
    const QTransform logical = dc.logicalToDevice() * toDestination;
    // Returns success rather than an error, so playback goes on with the next record.
    if (!finite(logical) || !logical.isInvertible()) {
        return success(); // everything lands on a line or nowhere
    }
    // The world transform and clip are saved before any change so that both can be put back
    // exactly.
    const QTransform world = surface.worldTransform();
    const Region clip = surface.clip();
    // The device context's clip is held in metafile device pixels. With the world set to
    // toDestination alone, deviceTransform() carries those pixels into the surface's device space,
    // where the clip is intersected with the surface's own clip. Without a device context clip,
    // the surface's clip is left untouched.
    if (const std::optional<Region>& own = dc.state().clip) {
        surface.setWorldTransform(toDestination);
        Region device = *own;
        device.transform(surface.deviceTransform());
        device.combine(clip, CombineModeIntersect);
        surface.setClip(device);
    }
    surface.setWorldTransform(logical);
    Result<void> done = success();
    if (Result<SurfaceDrawing> drawing = SurfaceDrawing::open(surface, objects)) {
        done = draw(surface, *drawing);
    } else {
        done = drawing.error();
    }
    // The world is restored whether the draw succeeded or failed. The clip is restored only when
    // it was replaced above.
    surface.setWorldTransform(world);
    if (dc.state().clip) {
        surface.setClip(clip);
    }
    return done;
}

// A hatch index from 0 to 5 picks an entry of `on`; any other index leaves the tile all
// background. Without a background colour the tile is filled with 0, which in ARGB32 is fully
// transparent.
QImage hatchPicture(std::uint32_t hatch, std::uint32_t color, std::optional<std::uint32_t> back) {
    QImage picture(kHatchSize, kHatchSize, QImage::Format_ARGB32);
    picture.fill(back ? *back : 0U);
    for (int y = 0; y < kHatchSize; ++y) {
        for (int x = 0; x < kHatchSize; ++x) {
            // With an 8-pixel tile, the horizontal line is row 4 and the vertical line is column
            // 4. The forward diagonal runs from (0,0) to (7,7), and the backward one is where x +
            // y == 7.
            const bool horizontal = y == kHatchSize / 2;
            const bool vertical = x == kHatchSize / 2;
            const bool forward = x == y;
            const bool backward = x == kHatchSize - 1 - y;
            // HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL,
            // HS_CROSS, HS_DIAGCROSS.
            const bool on[] = {
                horizontal,         vertical, forward, backward, horizontal || vertical,
                forward || backward};
            if (hatch < std::size(on) && on[hatch]) {
                picture.setPixel(x, y, color);
            }
        }
    }
    return picture;
}

// A null result means there is nothing to fill; draw() and patternBlit() then skip the fill.
std::unique_ptr<Brush> brushFrom(const GdiState& state) {
    const GdiBrush& b = state.brush;
    switch (b.style) {
    case kBrushSolid:
        return std::make_unique<SolidFill>(argbFromColorRef(b.colorRef));
    case kBrushHatched: {
        // The gaps between hatch lines take the background colour only in opaque background mode;
        // otherwise they stay transparent.
        const std::optional<std::uint32_t> back =
            state.backgroundMode == kBkOpaque
                ? std::optional<std::uint32_t>(argbFromColorRef(state.backgroundColor))
                : std::nullopt;
        return std::make_unique<TextureFill>(
            hatchPicture(b.hatch, argbFromColorRef(b.colorRef), back), WrapModeTile);
    }
    default:
        if (!b.pattern.isNull()) {
            return std::make_unique<TextureFill>(b.pattern, WrapModeTile);
        }
        return nullptr; // BS_NULL and the styles not drawn
    }
}

std::unique_ptr<Pen> penFrom(const GdiPen& p) {
    // The remaining bits of p.style hold the end cap and the join, which are read below for pens
    // wider than one unit.
    const std::uint32_t style = p.style & kPenStyleMask;
    if (style == kPenNull) {
        return nullptr;
    }
    // Width 0 is one device pixel, which the engine's thinnest stroke is.
    auto pen = std::make_unique<Pen>(std::make_unique<SolidFill>(argbFromColorRef(p.colorRef)),
                                     static_cast<REAL>(std::max(p.width, 0)), UnitWorld);
    // Dash styles in this range are cast numerically to GpDashStyle.
    if (style >= kPenDash && style <= kPenDashDotDot) {
        pen->setDashStyle(static_cast<GpDashStyle>(style));
    }
    // A user style's lengths are in the pen's units; the pattern counts in
    // widths. Lengths of zero have no dash to draw and leave the line solid.
    const bool userDashes = style == kPenUserStyle && !p.styleEntries.empty() &&
                            std::none_of(p.styleEntries.begin(), p.styleEntries.end(),
                                         [](std::uint32_t length) { return length == 0; });
    if (userDashes) {
        // Example: with width 4 and entries {8, 4}, the pattern is {2, 1}. Widths of 0 and 1
        // divide by 1, so the lengths stay as given.
        const auto width = static_cast<REAL>(std::max(p.width, 1));
        std::vector<REAL> pattern;
        for (const std::uint32_t length : p.styleEntries) {
            pattern.push_back(static_cast<REAL>(length) / width);
        }
        pen->setDashPattern(std::move(pattern));
    }
    // Pens of width 0 or 1 keep the Pen defaults for caps, dash caps and joins.
    if (p.width > 1) {
        // Wide pens have the caps and joins their style names; round unless
        // it says otherwise.
        const std::uint32_t cap = p.style & kPenEndCapMask;
        pen->startCap = pen->endCap =
            cap == 0x100 ? LineCapSquare : (cap == 0x200 ? LineCapFlat : LineCapRound);
        // Every dash of a geometric pen takes the pen's caps; a square one
        // has no dash cap of its own and is drawn flat.
        pen->dashCap = pen->startCap == LineCapRound ? DashCapRound : DashCapFlat;
        const std::uint32_t join = p.style & kPenJoinMask;
        pen->lineJoin =
            join == 0x1000 ? LineJoinBevel : (join == 0x2000 ? LineJoinMiter : LineJoinRound);
    }
    return pen;
}

// The angle, in degrees counter-clockwise from three o'clock, at which the
// ray from the ellipse's centre through `p` meets it.
qreal ellipseAngle(const QRectF& box, const QPointF& p) {
    // Dividing by the half-axes turns the ellipse into a unit circle, which gives the parametric
    // angle that arcTo expects. The y offset is negated because logical y grows downwards.
    // Example: for the box (0,0,200,100), the centre is (100,50). The point (100,0) gives
    // atan2(1,0), which is 90°, and the point (200,50) gives 0°.
    const QPointF c = box.center();
    return std::atan2(-(p.y() - c.y()) / (box.height() / 2), (p.x() - c.x()) / (box.width() / 2)) *
           180 / std::numbers::pi;
}

// Appends `piece`, which starts at the current position, to the figure
// open there: a path bracket's LINETO, POLYLINETO, POLYBEZIERTO, ARCTO and
// ANGLEARC records build one figure between them (Inkscape writes every
// rectangle, circle and glyph so). After a closed figure, or when the
// position moved, the piece starts a figure of its own.
void continueFigure(QPainterPath& path, const QPainterPath& piece) {
    const int count = piece.elementCount();
    if (count == 0) {
        return;
    }
    // The piece joins the open figure only when the path already has elements and its current
    // position equals the piece's first point exactly. Otherwise moveTo starts a new figure.
    const QPointF start = piece.elementAt(0);
    if (path.elementCount() == 0 || path.currentPosition() != start) {
        path.moveTo(start);
    }
    for (int i = 1; i < count; ++i) {
        const QPainterPath::Element e = piece.elementAt(i);
        if (e.isMoveTo()) {
            path.moveTo(e);
        } else if (e.isCurveTo() && i + 2 < count) {
            path.cubicTo(e, piece.elementAt(i + 1), piece.elementAt(i + 2));
            i += 2;
        } else {
            path.lineTo(e);
        }
    }
}

QPainterPath arcPath(ArcShape shape, const QRectF& given, const QPointF& start,
                     const QPointF& end) {
    // Normalizing makes boxes with reversed corners describe the same ellipse.
    const QRectF box = given.normalized();
    QPainterPath path;
    if (box.isEmpty()) {
        return path;
    }
    const qreal from = ellipseAngle(box, start);
    // The sweep always runs counter-clockwise from start to end. Example: from 90° to 0°, fmod
    // gives -90, which becomes a sweep of 270.
    qreal sweep = std::fmod(ellipseAngle(box, end) - from, 360.0);
    if (sweep <= 0) {
        sweep += 360; // the same point both ways is the whole ellipse
    }
    // A pie starts at the centre, so closing it draws both radii. A chord starts on the ellipse,
    // so closing it draws the chord. Arc and ArcTo stay open.
    if (shape == ArcShape::Pie) {
        path.moveTo(box.center());
    } else {
        path.arcMoveTo(box, from);
    }
    path.arcTo(box, from, sweep);
    if (shape == ArcShape::Chord || shape == ArcShape::Pie) {
        path.closeSubpath();
    }
    return path;
}

// How far a transform stretches lengths at most and at least (the singular
// values of its linear part).
std::pair<qreal, qreal> stretches(const QTransform& m) {
    // `half` is half the sum of the squares of the four linear entries. The stretches are
    // sqrt(half ± sqrt(half² − det²)), and the shorter one is det/longest because the two multiply
    // to |det|. Example: scale(3,2) gives half 6.5 and det 6, so longest = sqrt(6.5 + 2.5) = 3 and
    // shortest = 6/3 = 2. std::max keeps rounding from taking the inner root below zero.
    const qreal half =
        (m.m11() * m.m11() + m.m12() * m.m12() + m.m21() * m.m21() + m.m22() * m.m22()) / 2;
    const qreal det = std::abs(m.m11() * m.m22() - m.m12() * m.m21());
    const qreal longest = std::sqrt(half + std::sqrt(std::max(half * half - det * det, 0.0)));
    return {longest, longest > 0 ? det / longest : 0};
}

// A logical area in device pixels, with points far off every surface held
// at kFarDevice.
Region deviceArea(const QTransform& toDevice, const QPainterPath& logical) {
    // Mapped with the logical-to-device transform only, because the clip is kept in metafile
    // device pixels. Clamping keeps every coordinate within ±kFarDevice before the path becomes a
    // Region.
    QPainterPath area = toDevice.map(logical);
    const qreal far = kFarDevice;
    for (int i = 0; i < area.elementCount(); ++i) {
        const QPainterPath::Element e = area.elementAt(i);
        area.setElementPositionAt(i, std::clamp(e.x, -far, far), std::clamp(e.y, -far, far));
    }
    return Region(area);
}

// The named face, or the generic sans-serif family when none is installed
// under that name.
Result<FontFamily> findFamily(const QString& face) {
    // An empty or uninstalled face falls back to sans-serif. The error is returned only if that
    // generic lookup fails too.
    if (!face.isEmpty()) {
        if (Result<FontFamily> named = FontFamily::installed(face)) {
            return named;
        }
    }
    return FontFamily::generic(GenericFamily::SansSerif);
}

} // namespace

// Only kFillWinding gives winding fill; every other polyFillMode value gives odd-even.
Qt::FillRule ClassicCanvas::fillRule() const {
    return dc_.state().polyFillMode == kFillWinding ? Qt::WindingFill : Qt::OddEvenFill;
}

// Inside a path bracket nothing is painted and the fill and stroke flags are ignored until
// fillPath(). "To" pieces extend the open figure, and other shapes are added as separate subpaths.
Result<void> ClassicCanvas::draw(const QPainterPath& given, bool fill, bool stroke,
                                 bool fromPosition) {
    GdiState& state = dc_.state();
    if (state.buildingPath && fromPosition) {
        continueFigure(state.path, given);
        return success();
    }
    if (state.buildingPath) {
        state.path.addPath(given);
        return success();
    }
    // The fill rule is read at draw time, so the mode in force when the shape is drawn, or when
    // fillPath() is called, applies.
    QPainterPath shape = given;
    shape.setFillRule(fillRule());
    const std::unique_ptr<Brush> brush = fill ? brushFrom(state) : nullptr;
    const std::unique_ptr<Pen> pen = stroke ? penFrom(state.pen) : nullptr;
    // With neither a brush nor a pen, the surface is not even looked up.
    if (!brush && !pen) {
        return success();
    }
    return onSurface(objects_, surface_, toDestination_, dc_,
                     [&](Graphics&, const SurfaceDrawing& drawing) -> Result<void> {
                         // The fill is drawn before the stroke so that the outline lies on top. A
                         // failed fill returns without stroking.
                         if (brush) {
                             if (Result<void> filled = drawing.fill(shape, *brush); !filled) {
                                 return filled;
                             }
                         }
                         return pen ? drawing.stroke(shape, *pen) : success();
                     });
}

// Ignores the selected brush and pen. It is used for the opaque text box and for BLACKNESS and
// WHITENESS.
Result<void> ClassicCanvas::fillWith(const QPainterPath& shape, std::uint32_t argb) {
    return onSurface(objects_, surface_, toDestination_, dc_,
                     [&](Graphics&, const SurfaceDrawing& drawing) {
                         return drawing.fill(shape, SolidFill(argb));
                     });
}

Result<void> ClassicCanvas::rectangle(const QRectF& box) {
    QPainterPath shape;
    shape.addRect(box.normalized());
    return draw(shape, true, true);
}

Result<void> ClassicCanvas::roundRect(const QRectF& box, const QSizeF& corner) {
    QPainterPath shape;
    // The record gives the corner ellipse's full width and height, while addRoundedRect takes
    // radii, hence the halving.
    shape.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2,
                         std::abs(corner.height()) / 2);
    return draw(shape, true, true);
}

Result<void> ClassicCanvas::ellipse(const QRectF& box) {
    QPainterPath shape;
    shape.addEllipse(box.normalized());
    return draw(shape, true, true);
}

Result<void> ClassicCanvas::arc(ArcShape shape, const QRectF& box, const QPointF& start,
                                const QPointF& end) {
    // An empty box draws nothing and leaves the position unchanged. Otherwise the position moves
    // to the arc's end before draw() runs.
    if (shape == ArcShape::ArcTo) {
        const QPainterPath curve = arcPath(shape, box, start, end);
        if (curve.isEmpty()) {
            return success();
        }
        QPainterPath piece;
        piece.moveTo(dc_.state().position);
        piece.lineTo(curve.elementAt(0));
        continueFigure(piece, curve);
        dc_.state().position = curve.currentPosition();
        return draw(piece, false, true, true);
    }
    // Chord and Pie are filled and stroked; Arc is only stroked.
    const bool closed = shape != ArcShape::Arc;
    return draw(arcPath(shape, box, start, end), closed, true);
}

Result<void> ClassicCanvas::angleArc(const QPointF& center, qreal radius, qreal startDegrees,
                                     qreal sweepDegrees) {
    // Qt's arcTo adds the line from the current position to the arc's start. Clamping the sweep to
    // ±360 keeps it to one full turn at most.
    if (!std::isfinite(startDegrees) || !std::isfinite(sweepDegrees)) {
        return malformedRecord("angle arc not finite");
    }
    QPainterPath shape;
    shape.moveTo(dc_.state().position);
    shape.arcTo(QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius),
                startDegrees, std::clamp(sweepDegrees, -360.0, 360.0));
    dc_.state().position = shape.currentPosition();
    return draw(shape, false, true, true);
}

Result<void> ClassicCanvas::polygon(const QPolygonF& points) {
    QPainterPath shape;
    shape.addPolygon(points);
    shape.closeSubpath();
    return draw(shape, true, true);
}

Result<void> ClassicCanvas::polyPolygon(const std::vector<QPolygonF>& polygons) {
    QPainterPath shape;
    for (const QPolygonF& p : polygons) {
        shape.addPolygon(p);
        shape.closeSubpath();
    }
    return draw(shape, true, true);
}

Result<void> ClassicCanvas::polyline(const QPolygonF& points) {
    QPainterPath shape;
    shape.addPolygon(points);
    return draw(shape, false, true);
}

Result<void> ClassicCanvas::polyPolyline(const std::vector<QPolygonF>& polylines) {
    QPainterPath shape;
    for (const QPolygonF& p : polylines) {
        // Without closeSubpath, each polyline stays an open subpath of its own.
        shape.addPolygon(p);
    }
    return draw(shape, false, true);
}

// Bezier segments take three points each, and points left over at the end are ignored. Example:
// seven points without fromCurrent start at point 0 and give segments 1–3 and 4–6. With
// fromCurrent, six points give two segments from the current position.
Result<void> ClassicCanvas::polyBezier(const QPolygonF& points, bool fromCurrent) {
    QPainterPath shape;
    qsizetype at = 0;
    if (fromCurrent) {
        shape.moveTo(dc_.state().position);
    } else if (!points.isEmpty()) {
        shape.moveTo(points[0]);
        at = 1;
    }
    for (; at + 2 < points.size(); at += 3) {
        shape.cubicTo(points[at], points[at + 1], points[at + 2]);
    }
    if (fromCurrent) {
        // The position moves before draw(), so it advances even while a path is being built or
        // when painting fails.
        dc_.state().position = shape.currentPosition();
    }
    return draw(shape, false, true, fromCurrent);
}

Result<void> ClassicCanvas::polylineTo(const QPolygonF& points) {
    QPainterPath shape;
    shape.moveTo(dc_.state().position);
    for (const QPointF& p : points) {
        shape.lineTo(p);
    }
    dc_.state().position = shape.currentPosition();
    return draw(shape, false, true, true);
}

void ClassicCanvas::moveTo(const QPointF& to) {
    dc_.state().position = to;
}

Result<void> ClassicCanvas::lineTo(const QPointF& to) {
    return polylineTo(QPolygonF{to});
}

void ClassicCanvas::beginPath() {
    // Beginning a path discards any unfinished one.
    dc_.state().path = QPainterPath();
    dc_.state().buildingPath = true;
}

// The path is kept for a later fillPath() or selectClipPath().
void ClassicCanvas::endPath() {
    dc_.state().buildingPath = false;
}

void ClassicCanvas::closeFigure() {
    dc_.state().path.closeSubpath();
}

Result<void> ClassicCanvas::fillPath(bool stroke, bool fill) {
    GdiState& state = dc_.state();
    // The bracket is closed before draw() so that the path is painted instead of being added to
    // itself.
    const QPainterPath path = std::exchange(state.path, QPainterPath());
    state.buildingPath = false;
    return draw(path, fill, stroke);
}

Result<void> ClassicCanvas::clipWith(const Region& device, std::uint32_t mode) {
    // RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY.
    static constexpr GpCombineMode kModes[] = {CombineModeIntersect, CombineModeUnion,
                                               CombineModeXor, CombineModeExclude,
                                               CombineModeReplace};
    // Modes 1 to 5 index kModes at mode − 1.
    if (mode < 1 || mode > std::size(kModes)) {
        return malformedRecord("clip mode");
    }
    std::optional<Region>& clip = dc_.state().clip;
    Region combined = clip.value_or(Region());
    if (Result<void> done = combined.combineWithin(device, kModes[mode - 1]); !done) {
        return done;
    }
    // A result that is infinite is stored as no clip at all.
    clip = combined.isInfinite() ? std::nullopt : std::optional<Region>(std::move(combined));
    return success();
}

Result<void> ClassicCanvas::selectClipPath(std::uint32_t mode) {
    GdiState& state = dc_.state();
    QPainterPath path = std::exchange(state.path, QPainterPath());
    state.buildingPath = false;
    path.setFillRule(fillRule());
    return clipWith(deviceArea(dc_.logicalToDevice(), path), mode);
}

Result<void> ClassicCanvas::intersectClip(const QRectF& logical) {
    QPainterPath area;
    area.addRect(logical.normalized());
    // Mode 1 selects CombineModeIntersect from clipWith's table; excludeClip's mode 4 selects
    // CombineModeExclude.
    return clipWith(deviceArea(dc_.logicalToDevice(), area), 1);
}

Result<void> ClassicCanvas::excludeClip(const QRectF& logical) {
    QPainterPath area;
    area.addRect(logical.normalized());
    return clipWith(deviceArea(dc_.logicalToDevice(), area), 4);
}

void ClassicCanvas::offsetClip(const QPointF& logical) {
    if (std::optional<Region>& clip = dc_.state().clip) {
        const QTransform map = dc_.logicalToDevice();
        // Subtracting the image of the origin cancels the map's translation. Example: with scale 2
        // and translation (10,10), the logical offset (3,4) maps to (16,18) − (10,10) = (6,8).
        const QPointF by = map.map(logical) - map.map(QPointF());
        const qreal far = kFarDevice;
        clip->translate(std::clamp(by.x(), -far, far), std::clamp(by.y(), -far, far));
    }
}

Result<void> ClassicCanvas::selectClipRegion(const std::optional<QRegion>& device,
                                             std::uint32_t mode) {
    // A missing region is accepted only with mode 5, which clears the clip.
    if (!device) {
        if (mode != 5) {
            return malformedRecord("clip region missing");
        }
        dc_.state().clip.reset();
        return success();
    }
    return clipWith(Region(*device), mode);
}

Result<void> ClassicCanvas::text(const TextRun& run) {
    const GdiState& state = dc_.state();
    // The opaque box is painted even when the run has no text.
    if (run.rect && (run.options & kTextOpaque) != 0) {
        QPainterPath box;
        box.addRect(run.rect->normalized());
        if (Result<void> filled = fillWith(box, argbFromColorRef(state.backgroundColor)); !filled) {
            return filled;
        }
    }
    if (run.text.empty()) {
        return success();
    }
    const GdiFont& logical = state.font;
    Result<FontFamily> family = findFamily(logical.face);
    if (!family) {
        return family.error();
    }
    const INT style = (logical.weight >= kBoldWeight ? FontStyleBold : 0) |
                      (logical.italic ? FontStyleItalic : 0) |
                      (logical.underline ? FontStyleUnderline : 0) |
                      (logical.strikeOut ? FontStyleStrikeout : 0);
    // Metrics depend only on bold and italic; underline and strikeout leave them unchanged.
    Result<DesignMetrics> metrics = family->metrics(style & FontStyleBoldItalic);
    if (!metrics || metrics->emHeight == 0) {
        return success(); // a face without usable metrics draws nothing
    }
    qreal em = kDefaultEm;
    // A negative height is the em itself, and zero uses kDefaultEm. Example of a positive height:
    // 20 with emHeight 2048 and a cell of 1854 + 434 = 2288 gives an em of 20 × 2048 / 2288 ≈
    // 17.9.
    if (logical.height < 0) {
        em = -static_cast<qreal>(logical.height);
    } else if (logical.height > 0) {
        // A positive height is the cell: ascent plus descent.
        const qreal cell = metrics->cellAscent + metrics->cellDescent;
        em = cell > 0 ? static_cast<qreal>(logical.height) * metrics->emHeight / cell
                      : static_cast<qreal>(logical.height);
    }
    // Glyphs larger than any surface are not drawn (nor laid out), nor are
    // glyphs squashed flat: Qt's glyph cache takes those by their area and
    // fails on their length.
    const auto [longest, shortest] = stretches(dc_.logicalToDevice() * toDestination_);
    // The negated form also skips NaN stretches. Example: a 1000× stretch draws a 12-unit em
    // (12000) but skips a 20-unit em (20000).
    if (!(em * longest <= kMaxDeviceEm) || !(longest <= shortest * kMaxGlyphSquash)) {
        return success();
    }
    Result<Font> font = Font::create(*family, static_cast<REAL>(em), style, UnitWorld);
    if (!font) {
        return success(); // the family lacks the style
    }

    // Without advances, the font's own advances are used and one start position suffices.
    // Otherwise the positions accumulate the advances: {5, 7, 6} gives x of 0, 5 and 12, and a
    // width of 18.
    const bool realized = run.advances.empty();
    std::vector<GpPointF> positions(realized ? 1 : run.text.size());
    qreal width = 0;
    for (std::size_t i = 0; i < run.advances.size() && i < positions.size(); ++i) {
        positions[i] = GpPointF{static_cast<REAL>(width), 0};
        width += run.advances[i];
    }
    const INT flags =
        DriverStringOptionsCmapLookup | (realized ? DriverStringOptionsRealizedAdvance : 0);
    DriverGlyphs glyphs = layDriverString(reinterpret_cast<const UINT16*>(run.text.data()),
                                          static_cast<int>(run.text.size()), *font, em,
                                          positions.data(), flags, QTransform());
    // With the font's advances, the run's width is taken from the laid-out glyph bounds.
    if (realized) {
        width = glyphs.bounds.width();
    }
    QPointF shift;
    const std::uint32_t horizontal = state.textAlign & kAlignHorizontalMask;
    // Centre shifts left by half the width and right by the full width. Bottom raises the glyphs
    // by the descent, and top lowers them by the ascent so that the reference is their top.
    shift.setX(horizontal == kAlignCenter ? -width / 2 : (horizontal == kAlignRight ? -width : 0));
    const std::uint32_t vertical = state.textAlign & kAlignVerticalMask;
    shift.setY(vertical == kAlignBaseline
                   ? 0
                   : (vertical == kAlignBottom ? -font->descent(em) : font->ascent(em)));
    const bool updateCurrent = (state.textAlign & kAlignUpdateCurrent) != 0;
    // With the update-current flag, the record's reference point is ignored and the current
    // position is used.
    const QPointF reference = updateCurrent ? state.position : run.reference;
    // Text stays upright when the mapping turns y upwards; the escapement
    // turns it counter-clockwise as the device shows it.
    const bool yUp = dc_.logicalToDevice().m22() < 0;
    const qreal turn = static_cast<qreal>(logical.escapement) / 10;
    // Applied in order: the alignment shift, a y flip when the mapping points y upwards, the
    // escapement turn, then the move to the reference. The escapement is in tenths of a degree, so
    // 900 turns 90°. The turn is negated in a y-down space so that it shows counter-clockwise on
    // the device.
    const QTransform place = QTransform::fromTranslate(shift.x(), shift.y()) *
                             QTransform::fromScale(1, yUp ? -1 : 1) *
                             QTransform().rotate(yUp ? turn : -turn) *
                             QTransform::fromTranslate(reference.x(), reference.y());
    glyphs.glyphs.transform = glyphs.glyphs.transform * place;
    if (updateCurrent) {
        dc_.state().position = place.map(QPointF(width + shift.x(), shift.y()));
    }
    // The clip rectangle is passed in logical coordinates and applies only with the clipped
    // option.
    const std::optional<QRectF> clip = run.rect && (run.options & kTextClipped) != 0
                                           ? std::optional<QRectF>(run.rect->normalized())
                                           : std::nullopt;
    const SolidFill color(argbFromColorRef(state.textColor));
    return onSurface(objects_, surface_, toDestination_, dc_,
                     [&](Graphics&, const SurfaceDrawing& drawing) {
                         return drawing.drawGlyphs({glyphs.glyphs}, color, clip);
                     });
}

Result<void> ClassicCanvas::bitmap(const QRectF& destination, const QRectF& source, RecordDib dib) {
    Bitmap picture(std::move(dib.pixels));
    ImageDrawRequest request;
    // The destination is given as three corners, so a mirrored rectangle flips the image.
    request.destination = {destination.topLeft(), destination.topRight(), destination.bottomLeft()};
    request.source = source;
    return onSurface(objects_, surface_, toDestination_, dc_,
                     [&](Graphics& surface, const SurfaceDrawing&) {
                         // GDI stretches by whole pixels, as nearest-neighbour
                         // sampling on pixel edges does.
                         const RenderSettings settings = surface.settings();
                         surface.settings().setInterpolationMode(InterpolationModeNearestNeighbor);
                         surface.settings().pixelOffsetMode = PixelOffsetModeHalf;
                         Result<void> drawn = drawImage(surface, objects_, picture, request);
                         surface.settings() = settings;
                         return drawn;
                     });
}

Result<void> ClassicCanvas::patternBlit(const QRectF& destination, std::uint32_t rop) {
    QPainterPath box;
    box.addRect(destination.normalized());
    if (rop == kRopBlackness) {
        return fillWith(box, 0xFF000000);
    }
    if (rop == kRopWhiteness) {
        return fillWith(box, 0xFFFFFFFF);
    }
    // Operations that use the pattern fill with the brush; the rest only
    // change what is there already, which is not composited here.
    // In the operation's truth table the pattern is the high nibble's bit.
    const std::uint32_t table = (rop >> 16) & 0xFF;
    // Equal nibbles mean the result does not depend on the pattern. Example: SRCCOPY's table 0xCC
    // has equal nibbles and is skipped. PATCOPY's table 0xF0 differs and fills with the brush.
    if ((table >> 4) == (table & 0x0F)) {
        return success();
    }
    const std::unique_ptr<Brush> brush = brushFrom(dc_.state());
    if (!brush) {
        return success();
    }
    return onSurface(
        objects_, surface_, toDestination_, dc_,
        [&](Graphics&, const SurfaceDrawing& drawing) { return drawing.fill(box, *brush); });
}

} // namespace vellumark::gdiplus::metafile
