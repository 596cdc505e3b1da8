#include "core/curve_flattening.h"

#include "core/boolean_cost.h"

#include <algorithm>
#include <cmath>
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

struct Cubic {
    QPointF p0;
    QPointF p1;
    QPointF p2;
    QPointF p3;
};

// Pieces beyond this from one uniform cut mean a curve far larger than the
// window; it is halved instead, and only halves near the window go on.
constexpr qreal kMostUniformPieces = 256;
// Halving a double's curve more often than this reaches its precision.
constexpr int kDeepestHalving = 64;

bool missesWindow(const Cubic& c, const QRectF& window) {
    const qreal left = std::min({c.p0.x(), c.p1.x(), c.p2.x(), c.p3.x()});
    const qreal right = std::max({c.p0.x(), c.p1.x(), c.p2.x(), c.p3.x()});
    const qreal top = std::min({c.p0.y(), c.p1.y(), c.p2.y(), c.p3.y()});
    const qreal bottom = std::max({c.p0.y(), c.p1.y(), c.p2.y(), c.p3.y()});
    return right < window.left() || left > window.right() || bottom < window.top() ||
           top > window.bottom();
}

// Appends points along the curve (its end last) whose chords stay within
// `tolerance` of it where the window can see it.
void flattenCubic(const Cubic& c, const QRectF& window, qreal tolerance, int halvings,
                  std::size_t& budget, QPainterPath& out) {
    if (budget == 0 || missesWindow(c, window)) {
        out.lineTo(c.p3);
        return;
    }
    // Wang's bound: n uniform pieces of a cubic stay within
    // 3/4 * M / n^2 of it, M the larger second difference of its points.
    const QPointF d1 = c.p0 - 2 * c.p1 + c.p2;
    const QPointF d2 = c.p1 - 2 * c.p2 + c.p3;
    const qreal m = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
    const qreal uniform = std::ceil(std::sqrt(0.75 * m / tolerance));
    if (!std::isfinite(uniform)) {
        out.lineTo(c.p3);
        return;
    }
    if (uniform > kMostUniformPieces && halvings > 0) {
        const QPointF a = (c.p0 + c.p1) / 2;
        const QPointF b = (c.p1 + c.p2) / 2;
        const QPointF e = (c.p2 + c.p3) / 2;
        const QPointF ab = (a + b) / 2;
        const QPointF be = (b + e) / 2;
        const QPointF middle = (ab + be) / 2;
        flattenCubic({c.p0, a, ab, middle}, window, tolerance, halvings - 1, budget, out);
        flattenCubic({middle, be, e, c.p3}, window, tolerance, halvings - 1, budget, out);
        return;
    }
    const int pieces = static_cast<int>(
        std::min(std::clamp(uniform, qreal{1}, kMostUniformPieces), static_cast<qreal>(budget)));
    budget -= static_cast<std::size_t>(pieces);
    for (int k = 1; k < pieces; ++k) {
        out.lineTo(pointAt(c.p0, c.p1, c.p2, c.p3, static_cast<qreal>(k) / pieces));
    }
    out.lineTo(c.p3);
}

} // namespace

QPainterPath flattenedWithin(const QPainterPath& path, const QRectF& window, qreal tolerance,
                             std::size_t maxPoints) {
    bool curved = false;
    for (int i = 0; i < path.elementCount() && !curved; ++i) {
        curved = path.elementAt(i).isCurveTo();
    }
    if (!curved) {
        return path;
    }
    const QRectF seen = window.adjusted(-tolerance, -tolerance, tolerance, tolerance);
    // Without a finite window every half would go on: a curve is then cut
    // uniformly, into at most the most uniform pieces.
    const bool bounded = std::isfinite(seen.width()) && std::isfinite(seen.height());
    const int halvings = bounded ? kDeepestHalving : 0;
    std::size_t budget = maxPoints;
    QPainterPath lines;
    lines.setFillRule(path.fillRule());
    QPointF current;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            lines.moveTo(e);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPointF end = path.elementAt(i + 2);
            flattenCubic({current, e, path.elementAt(i + 1), end}, seen, tolerance, halvings,
                         budget, lines);
            current = end;
            i += 2;
            continue;
        } else {
            lines.lineTo(e);
        }
        current = e;
    }
    return lines;
}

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
