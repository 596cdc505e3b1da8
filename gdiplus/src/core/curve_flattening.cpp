#include "core/curve_flattening.h"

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
    return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
}

// Calls start(point) for each figure's first point and lineTo(point) for
// each point after it, curves cut into their pieces.
template <typename Start, typename LineTo>
void walkFlattened(const QPainterPath& path, Start&& start, LineTo&& lineTo) {
    QPointF current;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            start(QPointF(e));
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPointF c1 = e;
            const QPointF c2 = path.elementAt(i + 1);
            const QPointF end = path.elementAt(i + 2);
            const std::size_t pieces =
                curvePieces(realPoint(current), realPoint(c1), realPoint(c2), realPoint(end));
            for (std::size_t k = 1; k < pieces; ++k) {
                lineTo(pointAt(current, c1, c2, end,
                               static_cast<qreal>(k) / static_cast<qreal>(pieces)));
            }
            lineTo(end);
            current = end;
            i += 2;
            continue;
        } else {
            lineTo(QPointF(e));
        }
        current = e;
    }
}

} // namespace

QPainterPath withCurvesFlattened(const QPainterPath& path) {
    QPainterPath lines;
    lines.setFillRule(path.fillRule());
    walkFlattened(
        path, [&lines](const QPointF& p) { lines.moveTo(p); },
        [&lines](const QPointF& p) { lines.lineTo(p); });
    return lines;
}

std::size_t flattenedPointCount(const QPainterPath& path) {
    std::size_t count = 0;
    const auto one = [&count](const QPointF&) { ++count; };
    walkFlattened(path, one, one);
    return count;
}

} // namespace vellumark::gdiplus
