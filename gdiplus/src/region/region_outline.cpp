#include "region/region_outline.h"

#include "gdiplus/gdiplus.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vellumark::gdiplus {

namespace {

bool meets(const QRectF& a, const QRectF& b) {
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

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

QRectF unitedBox(const QRectF& a, const QRectF& b) {
    if (a.isNull()) {
        return b;
    }
    const qreal left = std::min(a.left(), b.left());
    const qreal top = std::min(a.top(), b.top());
    return {left, top, std::max(a.right(), b.right()) - left,
            std::max(a.bottom(), b.bottom()) - top};
}

} // namespace

bool isWholeUnit(qreal value) {
    return std::abs(value) <= kWholeUnitLimit && value == std::round(value);
}

qreal heldCoordinate(qreal value, qreal far) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<qreal>(static_cast<REAL>(std::clamp(value, -far, far)));
}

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
    bounds_ = unitedBox(bounds_, box);
    figures_.push_back({std::move(points), box, rectilinear});
}

RegionOutline RegionOutline::fromPath(const QPainterPath& path) {
    RegionOutline outline;
    for (QPolygonF& figure : path.toSubpathPolygons()) {
        outline.add(std::move(figure));
    }
    return outline;
}

RegionOutline RegionOutline::fromRects(const QRegion& rects) {
    RegionOutline outline;
    for (const QRect& rect : rects) {
        outline.add(QPolygonF(QRectF(rect)));
    }
    return outline;
}

bool RegionOutline::rectilinear() const {
    return std::all_of(figures_.begin(), figures_.end(),
                       [](const OutlineFigure& figure) { return figure.rectilinear; });
}

QPainterPath RegionOutline::toPath() const {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const OutlineFigure& figure : figures_) {
        path.addPolygon(figure.points);
        path.closeSubpath();
    }
    return path;
}

RegionOutline RegionOutline::near(const QRectF& box) const {
    RegionOutline found;
    for (const OutlineFigure& figure : figures_) {
        if (meets(figure.box, box)) {
            found.bounds_ = unitedBox(found.bounds_, figure.box);
            found.figures_.push_back(figure);
        }
    }
    return found;
}

RegionOutline RegionOutline::takeNear(const QRectF& box) {
    // In place: a combine far from every figure moves nothing.
    const auto split = std::partition(figures_.begin(), figures_.end(), [&box](const auto& figure) {
        return !meets(figure.box, box);
    });
    RegionOutline taken;
    if (split == figures_.end()) {
        return taken;
    }
    for (auto it = split; it != figures_.end(); ++it) {
        taken.bounds_ = unitedBox(taken.bounds_, it->box);
        taken.figures_.push_back(std::move(*it));
    }
    figures_.erase(split, figures_.end());
    bounds_ = QRectF();
    for (const OutlineFigure& figure : figures_) {
        bounds_ = unitedBox(bounds_, figure.box);
    }
    return taken;
}

void RegionOutline::append(RegionOutline&& other) {
    if (other.figures_.empty()) {
        return;
    }
    bounds_ = unitedBox(bounds_, other.bounds_);
    figures_.insert(figures_.end(), std::make_move_iterator(other.figures_.begin()),
                    std::make_move_iterator(other.figures_.end()));
    other = RegionOutline();
}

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
