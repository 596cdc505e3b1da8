/*
 * Flattens every cubic Bézier of a path into line pieces, keeping moves, lines and the fill rule.
 * The number of pieces comes from curvePieces, computed on the points rounded to single precision.
 * The pieces are spaced evenly in the curve's parameter, not in its length.
 */
#include "region/curve_flattening.h"

#include "core/boolean_cost.h"

#include <cstddef>

namespace vellumark::gdiplus {

namespace {

GpPointF realPoint(const QPointF& p) {
    return {static_cast<REAL>(p.x()), static_cast<REAL>(p.y())};
}

QPointF pointAt(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3,
                qreal t) {
    const qreal s = 1 - t;
    // The Bernstein form of the cubic at parameter t, with s = 1 - t.
    return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
}

} // namespace

QPainterPath withCurvesFlattened(const QPainterPath& path) {
    QPainterPath lines;
    lines.setFillRule(path.fillRule());
    QPointF current;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            lines.moveTo(e);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPointF c1 = e;
            const QPointF c2 = path.elementAt(i + 1);
            const QPointF end = path.elementAt(i + 2);
            const std::size_t pieces =
                curvePieces(realPoint(current), realPoint(c1), realPoint(c2), realPoint(end));
            // With n pieces, this adds the n - 1 inner points at t = k/n and then the exact end.
            // For 4 pieces that is t = 0.25, 0.5 and 0.75, then the end. A count of 0 or 1 leaves
            // a single chord.
            for (std::size_t k = 1; k < pieces; ++k) {
                lines.lineTo(pointAt(current, c1, c2, end,
                                     static_cast<qreal>(k) / static_cast<qreal>(pieces)));
            }
            lines.lineTo(end);
            current = end;
            i += 2;
            continue;
        } else {
            lines.lineTo(e);
        }
        // current holds where the next curve starts, since a curve element stores only its
        // controls and end.
        current = e;
    }
    return lines;
}

} // namespace vellumark::gdiplus
