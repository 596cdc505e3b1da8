/*
 * Cuts line-only outlines to a rectangle, one figure at a time. cutToWindow splits the path at
 * each moveTo; addCut clips each figure against the window's four sides in turn, each clipSide
 * pass keeping the part inside one side's line and adding a vertex where an edge crosses it. Every
 * kept figure is closed, and one left with fewer than three points after any pass is dropped. A
 * path or figure lying wholly inside the window is kept as it is, without clipping.
 */
#include "core/window_cut.h"

#include <QPolygonF>
#include <cmath>
#include <utility>

namespace vellumark::gdiplus {

namespace {

enum class Side { Left, Right, Top, Bottom };

// Points on the side's line count as inside, so an edge ending on it adds no crossing.
bool inside(const QPointF& p, Side side, const QRectF& window) {
    switch (side) {
    case Side::Left:
        return p.x() >= window.left();
    case Side::Right:
        return p.x() <= window.right();
    case Side::Top:
        return p.y() >= window.top();
    case Side::Bottom:
        return p.y() <= window.bottom();
    }
    return true;
}

// Where the edge from a to b, which crosses the side's line, meets it. The
// crossing is interpolated from the end nearer the line, which keeps the
// digits that matter when the other end is far away.
QPointF crossing(const QPointF& a, const QPointF& b, Side side, const QRectF& window) {
    const bool vertical = side == Side::Left || side == Side::Right;
    const qreal line = side == Side::Left    ? window.left()
                       : side == Side::Right ? window.right()
                       : side == Side::Top   ? window.top()
                                             : window.bottom();
    const qreal da = vertical ? a.x() - line : a.y() - line;
    const qreal db = vertical ? b.x() - line : b.y() - line;
    const bool fromA = std::abs(da) <= std::abs(db);
    const QPointF& near = fromA ? a : b;
    const QPointF& far = fromA ? b : a;
    // Example: a.x 0, b.x 10, left side at 4: da -4, db 6, so from a with t = -4 / -10 = 0.4,
    // giving x 4.
    const qreal t = (fromA ? da : db) / (fromA ? da - db : db - da);
    const QPointF along = near + (far - near) * t;
    // The coordinate across the side is set to the line exactly, not taken from the interpolation.
    return vertical ? QPointF(line, along.y()) : QPointF(along.x(), line);
}

QPolygonF clipSide(const QPolygonF& figure, Side side, const QRectF& window) {
    QPolygonF out;
    out.reserve(figure.size() + 4);
    for (qsizetype i = 0; i < figure.size(); ++i) {
        // The first point's edge comes from the last point, closing the figure.
        const QPointF& from = figure[i == 0 ? figure.size() - 1 : i - 1];
        const QPointF& to = figure[i];
        const bool fromIn = inside(from, side, window);
        const bool toIn = inside(to, side, window);
        // An edge that changes side adds its crossing before the end point, keeping the outline's
        // order.
        if (fromIn != toIn) {
            out << crossing(from, to, side, window);
        }
        if (toIn) {
            out << to;
        }
    }
    return out;
}

void addCut(QPainterPath& out, QPolygonF figure, const QRectF& window) {
    // A figure of fewer than two points has no edge to keep.
    if (figure.size() < 2) {
        return;
    }
    if (window.contains(figure.boundingRect())) {
        out.addPolygon(figure);
        out.closeSubpath();
        return;
    }
    for (const Side side : {Side::Left, Side::Right, Side::Top, Side::Bottom}) {
        figure = clipSide(figure, side, window);
        // Once fewer than three points remain no area is left, and later sides cannot add any
        // back.
        if (figure.size() < 3) {
            return;
        }
    }
    out.addPolygon(figure);
    out.closeSubpath();
}

} // namespace

QPainterPath cutToWindow(const QPainterPath& lines, const QRectF& window) {
    // The control points bound the path, so a window holding them holds every figure.
    if (window.contains(lines.controlPointRect())) {
        return lines;
    }
    QPainterPath out;
    out.setFillRule(lines.fillRule());
    QPolygonF figure;
    for (int i = 0; i < lines.elementCount(); ++i) {
        const QPainterPath::Element e = lines.elementAt(i);
        if (e.isMoveTo()) {
            addCut(out, std::move(figure), window);
            // The moved-from polygon is reset before collecting the next figure's points.
            figure = QPolygonF();
        }
        figure << QPointF(e);
    }
    // The last figure has no moveTo after it, so it is cut here.
    addCut(out, std::move(figure), window);
    return out;
}

} // namespace vellumark::gdiplus
