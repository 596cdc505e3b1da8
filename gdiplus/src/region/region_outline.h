// The area of a region that is not made of whole-unit rectangles, held as
// figures: closed polygons that never cross one another (they may touch),
// whose areas xor to the region's area.
//
// Keeping the figures apart, each with its box, lets a combine work on the
// figures near the other operand alone: figures whose boxes miss it are
// disjoint from it, so they pass through any combine unchanged (or drop out
// of an intersection) and never cross what the combine makes. Uniting many
// scattered shapes is then linear, not quadratic, and a transform maps the
// figures without any boolean.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <optional>
#include <vector>

namespace vellumark::gdiplus {

struct OutlineFigure {
    QPolygonF points;
    QRectF box;
    // Every edge horizontal or vertical, every corner a whole unit.
    bool rectilinear = false;
};

class RegionOutline {
public:
    RegionOutline() = default;
    // The figures of a path whose figures never cross, such as Qt's
    // simplified form; figures without area are left out.
    static RegionOutline fromPath(const QPainterPath& path);
    // The one figure of a path of straight lines that is a single convex
    // polygon (at REAL precision), which needs no simplifying; none for
    // any other path.
    static std::optional<RegionOutline> fromConvexFigure(const QPainterPath& lines);
    // One figure per rectangle of the bands.
    static RegionOutline fromRects(const QRegion& rects);

    bool isEmpty() const { return figures_.empty(); }
    const std::vector<OutlineFigure>& figures() const { return figures_; }
    // Zero for no figures.
    QRectF bounds() const { return bounds_; }
    bool rectilinear() const;
    // The figures as one path, odd-even filled.
    QPainterPath toPath() const;

    // The figures whose boxes meet `box`, touching included.
    RegionOutline near(const QRectF& box) const;
    // The same, moved out of this outline.
    RegionOutline takeNear(const QRectF& box);
    // Adds figures that cross none of these.
    void append(RegionOutline&& other);

    // Every point through `matrix`, then held within `far` of the origin at
    // REAL precision (NaN to zero). Figures left without area are dropped.
    RegionOutline mapped(const QTransform& matrix, qreal far) const;

private:
    void add(QPolygonF points);

    std::vector<OutlineFigure> figures_;
    QRectF bounds_;
};

// Corners beyond this stay out of the rectangle form, so that a corner
// plus a width never overflows QRegion's int coordinates.
inline constexpr qreal kWholeUnitLimit = 536870912.0; // 2^29
bool isWholeUnit(qreal value);

// The smallest box holding both; a null box holds nothing.
QRectF boxUnion(const QRectF& a, const QRectF& b);

// A coordinate held within `far` of the origin at REAL precision, the
// precision of region data, so that a region read back from its own data is
// the same region; NaN becomes zero.
qreal heldCoordinate(qreal value, qreal far);

} // namespace vellumark::gdiplus
