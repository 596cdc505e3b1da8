#include "region/region_data_bands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vellumark::gdiplus {

namespace {

std::optional<int> wholeUnit(REAL value) {
    if (!std::isfinite(value) || std::trunc(value) != value ||
        std::abs(value) > static_cast<REAL>(std::numeric_limits<int>::max() / 2)) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// The rectangle whose corners the figure visits in turn, if it is one.
std::optional<QRect> figureRectangle(std::span<const GpPointF> corners) {
    if (corners.size() == 5) {
        if (corners[4].X != corners[0].X || corners[4].Y != corners[0].Y) {
            return std::nullopt;
        }
        corners = corners.first(4);
    }
    if (corners.size() != 4) {
        return std::nullopt;
    }
    // Each side runs along one axis (neighbours share exactly one
    // coordinate) and opposite corners share none, or the figure folds
    // back on itself.
    for (std::size_t i = 0; i < 4; ++i) {
        const GpPointF& from = corners[i];
        const GpPointF& to = corners[(i + 1) % 4];
        const GpPointF& opposite = corners[(i + 2) % 4];
        if ((from.X == to.X) == (from.Y == to.Y) || from.X == opposite.X || from.Y == opposite.Y) {
            return std::nullopt;
        }
    }
    const auto [left, right] = std::minmax({corners[0].X, corners[1].X, corners[2].X});
    const auto [top, bottom] = std::minmax({corners[0].Y, corners[1].Y, corners[2].Y});
    const std::optional<int> x0 = wholeUnit(left);
    const std::optional<int> x1 = wholeUnit(right);
    const std::optional<int> y0 = wholeUnit(top);
    const std::optional<int> y1 = wholeUnit(bottom);
    if (!x0 || !x1 || !y0 || !y1) {
        return std::nullopt;
    }
    return QRect(*x0, *y0, *x1 - *x0, *y1 - *y0);
}

// Whether `next` may follow `last` in band order.
bool followsInBands(const QRect& last, const QRect& next) {
    const int lastBottom = last.y() + last.height();
    if (next.y() == last.y()) {
        return next.y() + next.height() == lastBottom && next.x() >= last.x() + last.width();
    }
    return next.y() >= lastBottom;
}

// Unites halves before wholes, so each union merges two neighbouring runs
// of bands: the work grows as n log n whatever shortcuts QRegion takes.
QRegion unite(std::span<const QRect> rects) {
    if (rects.size() == 1) {
        return QRegion(rects.front());
    }
    const std::size_t half = rects.size() / 2;
    return unite(rects.first(half)).united(unite(rects.subspan(half)));
}

} // namespace

std::optional<QRegion> bandRectangles(std::span<const GpPointF> points,
                                      std::span<const std::uint8_t> types) {
    std::vector<QRect> rects;
    std::size_t start = 0;
    while (start < points.size()) {
        std::size_t end = start + 1;
        while (end < points.size() &&
               (types[end] & PathPointTypePathTypeMask) == PathPointTypeLine) {
            ++end;
        }
        if (end < points.size() && (types[end] & PathPointTypePathTypeMask) != PathPointTypeStart) {
            return std::nullopt; // a curve
        }
        const std::optional<QRect> rect = figureRectangle(points.subspan(start, end - start));
        if (!rect || (!rects.empty() && !followsInBands(rects.back(), *rect))) {
            return std::nullopt;
        }
        rects.push_back(*rect);
        start = end;
    }
    if (rects.empty()) {
        return std::nullopt;
    }
    return unite(rects);
}

} // namespace vellumark::gdiplus
