/*
 * Builds and edits RegionOutline, a list of closed polygon figures, each stored with its bounding
 * box and a flag saying whether every edge is axis-aligned with whole-unit corners. Every way in
 * (fromPath, fromConvexFigure, fromRects, mapped) sends its polygons through add. add drops a
 * repeated closing point and any figure without area, and keeps bounds_ as the union of the boxes.
 * near and takeNear pick figures by box overlap, so a combine can work on nearby figures only.
 * takeNear and append move figures between outlines and recompute or widen bounds_ so it stays the
 * union of the boxes left.
 */
#include "region/region_outline.h"

#include "gdiplus/gdiplus.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vellumark::gdiplus {

namespace {

// The test uses closed intervals, so boxes that only share an edge or a corner count as meeting;
// e.g. (0,0,1,1) and (1,0,1,1) meet because a.right() and b.left() are both 1.
bool meets(const QRectF& a, const QRectF& b) {
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

// The modulo includes the closing edge from the last point back to the first. An edge passes only
// if its start point is whole-unit and it keeps x or y fixed; every point starts exactly one edge,
// so every corner is checked.
bool isRectilinear(const QPolygonF& points) {
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF& from = points[i];
        const QPointF& to = points[(i + 1) % points.size()];
        if (!isWholeUnit(from.x()) || !isWholeUnit(from.y()) ||
            (from.x() != to.x() && from.y() != to.y())) {
            return false;
        }
    }
    return true;
}

} // namespace

// A null box (zero width and height, as a default QRectF) stands for no figures, so it yields the
// other box instead of stretching the union out to the origin.
QRectF boxUnion(const QRectF& a, const QRectF& b) {
    if (a.isNull()) {
        return b;
    }
    if (b.isNull()) {
        return a;
    }
    const qreal left = std::min(a.left(), b.left());
    const qreal top = std::min(a.top(), b.top());
    return {left, top, std::max(a.right(), b.right()) - left,
            std::max(a.bottom(), b.bottom()) - top};
}

// The limit is checked first, so huge and infinite values are rejected; NaN fails both comparisons
// and is never whole-unit.
bool isWholeUnit(qreal value) {
    return std::abs(value) <= kWholeUnitLimit && value == std::round(value);
}

// NaN is handled first because std::clamp would pass it through unchanged. The clamp keeps the
// value within [-far, far], and the round trip through REAL drops it to the precision region data
// is stored at.
qreal heldCoordinate(qreal value, qreal far) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<qreal>(static_cast<REAL>(std::clamp(value, -far, far)));
}

// The duplicate closing point is dropped first, so the size check counts distinct corners: a
// closed triangle given as four points becomes three. The !(x > 0) form also rejects NaN sizes,
// and it rejects collinear points, whose box has zero width or height.
void RegionOutline::add(QPolygonF points) {
    if (points.size() > 1 && points.front() == points.back()) {
        points.removeLast();
    }
    if (points.size() < 3) {
        return;
    }
    const QRectF box = points.boundingRect();
    if (!(box.width() > 0) || !(box.height() > 0)) {
        return;
    }
    const bool rectilinear = isRectilinear(points);
    bounds_ = boxUnion(bounds_, box);
    figures_.push_back({std::move(points), box, rectilinear});
}

// Takes the figures as not crossing one another; add drops subpath polygons that have no area.
RegionOutline RegionOutline::fromPath(const QPainterPath& path) {
    RegionOutline outline;
    for (QPolygonF& figure : path.toSubpathPolygons()) {
        outline.add(std::move(figure));
    }
    return outline;
}

// A curve, or a second move-to, means the path is not one straight-edged figure, so it returns
// nothing. Points are rounded to REAL precision before they are compared, so duplicates are
// removed just as they would compare once stored.
std::optional<RegionOutline> RegionOutline::fromConvexFigure(const QPainterPath& lines) {
    QPolygonF points;
    for (int i = 0; i < lines.elementCount(); ++i) {
        const QPainterPath::Element e = lines.elementAt(i);
        if (e.isCurveTo() || (e.isMoveTo() && i > 0)) {
            return std::nullopt;
        }
        const QPointF p(static_cast<qreal>(static_cast<REAL>(e.x)),
                        static_cast<qreal>(static_cast<REAL>(e.y)));
        if (points.isEmpty() || points.back() != p) {
            points.push_back(p);
        }
    }
    while (points.size() > 1 && points.front() == points.back()) {
        points.removeLast();
    }
    const qsizetype n = points.size();
    if (n < 3) {
        return std::nullopt;
    }
    // Every turn the same way, and the turns adding up to one full turn:
    // no reversal, no second winding.
    int sign = 0;
    qreal turning = 0;
    // The cross product of the incoming and outgoing edges gives each corner's turn; collinear
    // corners (cross zero) neither set nor break the sign. atan2(cross, dot) is the signed
    // exterior angle, so a convex polygon sums to one full turn, while a star pentagon turns the
    // same way at every corner but sums to two. E.g. in a unit square each angle is pi/2, and the
    // total is 2pi.
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = points[(i + 1) % n] - points[i];
        const QPointF b = points[(i + 2) % n] - points[(i + 1) % n];
        const qreal cross = a.x() * b.y() - a.y() * b.x();
        const int turn = (cross > 0) - (cross < 0);
        if (turn != 0 && sign != 0 && turn != sign) {
            return std::nullopt;
        }
        sign = turn != 0 ? turn : sign;
        turning += std::atan2(cross, a.x() * b.x() + a.y() * b.y());
    }
    constexpr qreal kFullTurn = 2 * 3.14159265358979323846;
    // A sign of zero means every corner was collinear; the 1e-6 tolerance absorbs rounding in the
    // summed angles.
    if (sign == 0 || std::abs(std::abs(turning) - kFullTurn) > 1e-6) {
        return std::nullopt;
    }
    RegionOutline outline;
    outline.add(std::move(points));
    return outline;
}

// QRegion's rectangles do not overlap, so these figures never cross. add drops the repeated fifth
// point that QPolygonF(QRectF) closes with.
RegionOutline RegionOutline::fromRects(const QRegion& rects) {
    RegionOutline outline;
    for (const QRect& rect : rects) {
        outline.add(QPolygonF(QRectF(rect)));
    }
    return outline;
}

// Gives true for an outline with no figures, since all_of over nothing is true.
bool RegionOutline::rectilinear() const {
    return std::all_of(figures_.begin(), figures_.end(),
                       [](const OutlineFigure& figure) { return figure.rectilinear; });
}

// Odd-even fill matches the rule that the figures' areas xor together; closing each subpath keeps
// the polygons separate.
QPainterPath RegionOutline::toPath() const {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const OutlineFigure& figure : figures_) {
        path.addPolygon(figure.points);
        path.closeSubpath();
    }
    return path;
}

// Copies figures, so this outline is unchanged; the result's bounds cover only the copied figures.
RegionOutline RegionOutline::near(const QRectF& box) const {
    RegionOutline found;
    for (const OutlineFigure& figure : figures_) {
        if (meets(figure.box, box)) {
            found.bounds_ = boxUnion(found.bounds_, figure.box);
            found.figures_.push_back(figure);
        }
    }
    return found;
}

// std::partition puts figures that miss the box first and those that meet it last, without keeping
// their relative order.
RegionOutline RegionOutline::takeNear(const QRectF& box) {
    // In place: a combine far from every figure moves nothing.
    const auto split = std::partition(figures_.begin(), figures_.end(), [&box](const auto& figure) {
        return !meets(figure.box, box);
    });
    RegionOutline taken;
    // Nothing met the box, so figures_ and bounds_ are left as they were.
    if (split == figures_.end()) {
        return taken;
    }
    for (auto it = split; it != figures_.end(); ++it) {
        taken.bounds_ = boxUnion(taken.bounds_, it->box);
        taken.figures_.push_back(std::move(*it));
    }
    figures_.erase(split, figures_.end());
    // bounds_ is rebuilt from the boxes left, because the taken figures may have set its edges; an
    // outline emptied entirely ends with a null box.
    bounds_ = QRectF();
    for (const OutlineFigure& figure : figures_) {
        bounds_ = boxUnion(bounds_, figure.box);
    }
    return taken;
}

void RegionOutline::append(RegionOutline&& other) {
    if (other.figures_.empty()) {
        return;
    }
    bounds_ = boxUnion(bounds_, other.bounds_);
    figures_.insert(figures_.end(), std::make_move_iterator(other.figures_.begin()),
                    std::make_move_iterator(other.figures_.end()));
    // The moved-from figures would still occupy other's vector, so other is reset to a valid empty
    // outline.
    other = RegionOutline();
}

// Each transformed figure goes back through add, so its box and rectilinear flag are recomputed,
// and a figure the matrix flattens (e.g. zero scale on one axis) is dropped.
RegionOutline RegionOutline::mapped(const QTransform& matrix, qreal far) const {
    RegionOutline out;
    for (const OutlineFigure& figure : figures_) {
        QPolygonF points = matrix.map(figure.points);
        for (QPointF& point : points) {
            point = {heldCoordinate(point.x(), far), heldCoordinate(point.y(), far)};
        }
        out.add(std::move(points));
    }
    return out;
}

} // namespace vellumark::gdiplus
