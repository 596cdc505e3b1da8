#include "path/shape_geometry.h"

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace vellumark::gdiplus::geometry {

namespace {

constexpr qreal kPi = std::numbers::pi;

// The published angles are those of rays from the centre, clockwise in a
// y-down space. The ray at angle a meets the ellipse at the parameter
// atan2(w sin a, h cos a), which keeps the quadrant, so whole turns carry
// over as they are and the sweep keeps its direction.
qreal parameterOfRay(const QRectF& bounds, qreal degrees) {
    const qreal turns = std::floor(degrees / 360.0);
    const qreal within = qDegreesToRadians(degrees - 360.0 * turns);
    qreal parameter = std::atan2(std::abs(bounds.width()) * std::sin(within),
                                 std::abs(bounds.height()) * std::cos(within));
    if (std::isnan(parameter)) {
        parameter = within; // an unbounded side: no ray to follow but the angle
    }
    if (parameter < 0) {
        parameter += 2 * kPi;
    }
    return parameter + 2 * kPi * turns;
}

// Appends the arc from parameter `from` by `sweep` (radians, at most a
// turn either way) as Béziers of at most a quarter turn each: their ends
// lie on the ellipse, their handles along its tangents, 4/3 tan(piece / 4)
// of the way, the usual fit.
void appendArc(QPainterPath& path, const QRectF& bounds, qreal from, qreal sweep) {
    const QPointF centre = bounds.center();
    const qreal a = bounds.width() / 2;
    const qreal b = bounds.height() / 2;
    const auto pointAt = [&](qreal t) {
        return centre + QPointF(a * std::cos(t), b * std::sin(t));
    };
    const auto tangentAt = [&](qreal t) { return QPointF(-a * std::sin(t), b * std::cos(t)); };
    if (!std::isfinite(from) || !std::isfinite(sweep)) {
        return;
    }
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
    const qreal step = sweep / pieces;
    const qreal handle = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        const qreal t0 = from + step * i;
        const qreal t1 = i + 1 == pieces ? from + sweep : t0 + step;
        path.cubicTo(pointAt(t0) + handle * tangentAt(t0), pointAt(t1) - handle * tangentAt(t1),
                     pointAt(t1));
    }
}

struct ArcParameters {
    qreal from;
    qreal sweep;
    QPointF start;
};

// A sweep beyond a whole turn draws the whole turn.
ArcParameters arcParameters(const QRectF& bounds, REAL startAngle, REAL sweepAngle) {
    const auto start = static_cast<qreal>(startAngle);
    const qreal sweep = std::clamp(static_cast<qreal>(sweepAngle), -360.0, 360.0);
    const qreal from = parameterOfRay(bounds, start);
    const qreal to = parameterOfRay(bounds, start + sweep);
    const QPointF first = bounds.center() + QPointF(bounds.width() / 2 * std::cos(from),
                                                    bounds.height() / 2 * std::sin(from));
    return {from, to - from, first};
}

} // namespace

QPainterPath arc(const QRectF& bounds, REAL startAngle, REAL sweepAngle) {
    if (!std::isfinite(startAngle) || !std::isfinite(sweepAngle)) {
        return {}; // refused by the callers' checks
    }
    const ArcParameters arc = arcParameters(bounds, startAngle, sweepAngle);
    QPainterPath path;
    path.moveTo(arc.start);
    appendArc(path, bounds, arc.from, arc.sweep);
    return path;
}

QPainterPath pie(const QRectF& bounds, REAL startAngle, REAL sweepAngle) {
    if (!std::isfinite(startAngle) || !std::isfinite(sweepAngle)) {
        return {}; // refused by the callers' checks
    }
    const ArcParameters arc = arcParameters(bounds, startAngle, sweepAngle);
    QPainterPath path;
    path.moveTo(bounds.center());
    path.lineTo(arc.start);
    appendArc(path, bounds, arc.from, arc.sweep);
    path.closeSubpath();
    return path;
}

QPainterPath ellipse(const QRectF& bounds) {
    QPainterPath path;
    path.addEllipse(bounds);
    return path;
}

QPainterPath rectangle(const QRectF& rect) {
    QPainterPath path;
    path.addRect(rect);
    return path;
}

QPainterPath polyline(std::span<const QPointF> points) {
    QPainterPath path;
    if (points.empty()) {
        return path;
    }
    path.moveTo(points.front());
    for (const QPointF& point : points.subspan(1)) {
        path.lineTo(point);
    }
    return path;
}

QPainterPath polygon(std::span<const QPointF> points) {
    QPainterPath path = polyline(points);
    path.closeSubpath();
    return path;
}

QPainterPath beziers(std::span<const QPointF> points) {
    QPainterPath path;
    if (points.empty()) {
        return path;
    }
    path.moveTo(points.front());
    for (std::size_t i = 1; i + 2 < points.size(); i += 3) {
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    }
    return path;
}

std::vector<QPointF> cardinalBeziers(std::span<const QPointF> points, REAL tension, bool closed) {
    const std::size_t n = points.size();
    std::vector<QPointF> out;
    if (n == 0) {
        return out;
    }
    // The tangent at a point is tension times the chord of its neighbours;
    // a Bézier's inner control points sit a third of the tangent away.
    const qreal factor = static_cast<qreal>(tension) / 3.0;
    auto at = [&](std::ptrdiff_t i) -> QPointF {
        const auto count = static_cast<std::ptrdiff_t>(n);
        if (closed) {
            return points[static_cast<std::size_t>(((i % count) + count) % count)];
        }
        return points[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, count - 1))];
    };
    const std::size_t segments = closed ? n : n - 1;
    out.push_back(points[0]);
    for (std::size_t s = 0; s < segments; ++s) {
        const auto i = static_cast<std::ptrdiff_t>(s);
        out.push_back(at(i) + factor * (at(i + 1) - at(i - 1)));
        out.push_back(at(i + 1) - factor * (at(i + 2) - at(i)));
        out.push_back(at(i + 1));
    }
    return out;
}

QPainterPath curve(std::span<const QPointF> points, REAL tension) {
    const std::vector<QPointF> controls = cardinalBeziers(points, tension, false);
    return beziers(controls);
}

QPainterPath curveSegments(std::span<const QPointF> points, REAL tension, std::size_t first,
                           std::size_t count) {
    const std::vector<QPointF> controls = cardinalBeziers(points, tension, false);
    return beziers(std::span(controls).subspan(3 * first, 3 * count + 1));
}

QPainterPath closedCurve(std::span<const QPointF> points, REAL tension) {
    const std::vector<QPointF> controls = cardinalBeziers(points, tension, true);
    QPainterPath path = beziers(controls);
    path.closeSubpath();
    return path;
}

void keepOpenEndApart(QPainterPath& path) {
    const int count = path.elementCount();
    int start = count - 1;
    while (start > 0 && !path.elementAt(start).isMoveTo()) {
        --start;
    }
    if (count - start < 3) {
        return; // a single segment has no join to make
    }
    const QPointF first(path.elementAt(start));
    const QPointF last(path.elementAt(count - 1));
    if (first != last) {
        return;
    }
    // The last segment's direction: from the nearest earlier point (a
    // control point for a curve) that differs from the end.
    for (int i = count - 2; i >= start; --i) {
        const QPointF from(path.elementAt(i));
        const QPointF along = last - from;
        const qreal length = std::hypot(along.x(), along.y());
        if (length == 0) {
            continue;
        }
        const qreal hair = 1e-6 * std::max({qreal{1}, std::abs(last.x()), std::abs(last.y())});
        if (!(length > 2 * hair)) {
            return; // too short to move along without turning it
        }
        const QPointF moved = last - along * (hair / length);
        path.setElementPositionAt(count - 1, moved.x(), moved.y());
        return;
    }
}

QPainterPath openFigure(QPainterPath path) {
    keepOpenEndApart(path);
    return path;
}

QPainterPath rectangles(std::span<const QRectF> rects) {
    // Each rectangle is filled whole: where two overlap, neither cuts a hole.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QRectF& rect : rects) {
        if (rect.width() > 0 && rect.height() > 0) {
            path.addRect(rect);
        }
    }
    return path;
}

} // namespace vellumark::gdiplus::geometry
