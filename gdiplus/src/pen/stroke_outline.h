// Turns a centre line into the area a pen's stroke covers. Qt's path
// stroker draws the body of every line and dash with flat ends; the caps
// are ours, added at each end (lineCapShape), because Qt gives both ends
// of a line the same cap and has neither triangles nor anchors. Dashes are
// cut here too (cutDashes), so every dash end can take the dash cap while
// the ends of the whole line keep the start and end caps.
//
// Inset alignment draws a closed figure's stroke inside it: a stroke of
// twice the width cut to the figure's area. Open figures have no inside and
// are stroked centred, as published.
#pragma once

#include "gdiplus/gdiplus.h"

#include <QPainterPath>
#include <QRectF>
#include <optional>
#include <vector>

namespace vellumark::gdiplus {

struct StrokeStyle {
    qreal width = 1;
    GpLineCap startCap = LineCapFlat;
    GpLineCap endCap = LineCapFlat;
    GpDashCap dashCap = DashCapFlat;
    GpLineJoin join = LineJoinMiter;
    qreal miterLimit = 10;
    // Dash and gap lengths in widths; empty for a solid line.
    std::vector<qreal> dashPattern;
    qreal dashOffset = 0; // in widths
    bool inset = false;
    // Where the stroke can be seen, in the centre line's coordinates:
    // dashes wholly outside it, grown by the reach of the pen's caps and
    // joins, are left out, so that a long dashed line far off the surface
    // costs nothing.
    std::optional<QRectF> visible;
    // Device pixels per unit of the centre line: a dash pattern whose
    // period is under a pixel cannot be told from a solid line.
    qreal pixelsPerUnit = 1;
    // An aliased line one device pixel wide: each segment is drawn as a
    // parallelogram one pixel tall (or wide, along a mostly vertical one)
    // instead of by the stroker, so the line holds exactly one pixel in
    // every column (or row) it crosses along its major axis. A stroker's
    // outline, rounded to Qt's 1/64-pixel grid, could miss one.
    bool hairline = false;
};

QPainterPath strokeOutline(const QPainterPath& centreLine, const StrokeStyle& style);

} // namespace vellumark::gdiplus
