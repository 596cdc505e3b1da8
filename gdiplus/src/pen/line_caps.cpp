#include "pen/line_caps.h"

#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace vellumark::gdiplus {

namespace {

// One closed figure through the points, always wound the same way.
QPainterPath figure(QPolygonF polygon) {
    if (twiceSignedArea(polygon) < 0) {
        std::reverse(polygon.begin(), polygon.end());
    }
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

QPainterPath figure(std::initializer_list<QPointF> points) {
    return figure(QPolygonF(points));
}

QPainterPath disc(QPointF centre, qreal radius) {
    // A polygon keeps the winding under our control; 64 sides stay within
    // a fraction of a pixel of the circle for any cap a pen draws.
    constexpr int kSides = 64;
    QPolygonF polygon;
    for (int i = 0; i < kSides; ++i) {
        const qreal angle = 2 * std::numbers::pi * i / kSides;
        polygon << centre + radius * QPointF(std::cos(angle), std::sin(angle));
    }
    return figure(polygon);
}

// The half of the disc beyond the end: the line's own flat end is its
// chord, so the cap meets the line without overlapping it.
QPainterPath halfDisc(QPointF end, QPointF along, QPointF across) {
    constexpr int kSides = 32;
    // A dashed line may take thousands of these: the turn is worked out once.
    static const std::array<QPointF, kSides + 1> kHalfTurn = [] {
        std::array<QPointF, kSides + 1> turn;
        for (int i = 0; i <= kSides; ++i) {
            const qreal angle = std::numbers::pi * i / kSides;
            turn[static_cast<std::size_t>(i)] = QPointF(std::cos(angle), std::sin(angle));
        }
        return turn;
    }();
    QPolygonF polygon;
    polygon.reserve(kSides + 1);
    for (const QPointF& unit : kHalfTurn) {
        polygon << end + unit.x() * across + unit.y() * along;
    }
    return figure(polygon);
}

} // namespace

qreal twiceSignedArea(const QPolygonF& polygon) {
    qreal sum = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % polygon.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum;
}

qreal twiceSignedArea(const QPainterPath& path) {
    // x y' - y x' along a cubic is a polynomial of degree 5, which
    // three-point Gauss-Legendre quadrature integrates exactly.
    constexpr std::array<qreal, 3> kNodes{0.1127016653792583, 0.5, 0.8872983346207417};
    constexpr std::array<qreal, 3> kWeights{5.0 / 18.0, 8.0 / 18.0, 5.0 / 18.0};
    const auto cross = [](QPointF a, QPointF b) { return a.x() * b.y() - a.y() * b.x(); };
    qreal sum = 0;
    QPointF start;
    QPointF current;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF to(e);
        if (e.isMoveTo()) {
            sum += cross(current, start);
            start = current = to;
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPointF c1 = to;
            const QPointF c2(path.elementAt(i + 1));
            const QPointF end(path.elementAt(i + 2));
            for (std::size_t k = 0; k < kNodes.size(); ++k) {
                const qreal t = kNodes[k];
                const qreal u = 1 - t;
                const QPointF point =
                    u * u * u * current + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * end;
                const QPointF tangent =
                    3 * (u * u * (c1 - current) + 2 * u * t * (c2 - c1) + t * t * (end - c2));
                sum += kWeights[k] * cross(point, tangent);
            }
            current = end;
            i += 2;
        } else {
            sum += cross(current, to);
            current = to;
        }
    }
    return sum + cross(current, start);
}

QPainterPath lineCapShape(GpLineCap cap, QPointF end, QPointF outward, qreal width) {
    const qreal half = width / 2;
    const QPointF along = outward * half;
    const QPointF across(-along.y(), along.x());
    switch (cap) {
    case LineCapSquare:
        return figure({end + across, end + across + along, end - across + along, end - across});
    case LineCapRound:
        return halfDisc(end, along, across);
    case LineCapTriangle:
        return figure({end + across, end + along, end - across});
    case LineCapSquareAnchor:
        return figure({end + 2 * (across + along), end + 2 * (along - across),
                       end - 2 * (across + along), end + 2 * (across - along)});
    case LineCapRoundAnchor:
        return disc(end, width);
    case LineCapDiamondAnchor:
        return figure({end + 2 * along, end + 2 * across, end - 2 * along, end - 2 * across});
    case LineCapArrowAnchor:
        // Tip one width out, base one width back and two widths across:
        // wide enough at the end point to cover the line's corners.
        return figure(
            {end + 2 * along, end - 2 * along + 2 * across, end - 2 * along - 2 * across});
    default:
        return {};
    }
}

bool capLiesBeyondEnd(GpLineCap cap) {
    return cap == LineCapFlat || cap == LineCapSquare || cap == LineCapRound ||
           cap == LineCapTriangle;
}

GpLineCap lineCapForDashCap(GpDashCap cap) {
    switch (cap) {
    case DashCapRound:
        return LineCapRound;
    case DashCapTriangle:
        return LineCapTriangle;
    default:
        return LineCapFlat;
    }
}

} // namespace vellumark::gdiplus
