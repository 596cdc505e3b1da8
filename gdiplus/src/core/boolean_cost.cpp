#include "core/boolean_cost.h"

#include "core/curve_flattening.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vellumark::gdiplus {

namespace {

constexpr std::size_t kMaxCurvePieces = 64;
// Qt flattens a curve into pieces about two units long.
constexpr double kUnitsPerCurvePiece = 2.0;

double distance(const GpPointF& a, const GpPointF& b) {
    return std::hypot(static_cast<double>(a.X) - static_cast<double>(b.X),
                      static_cast<double>(a.Y) - static_cast<double>(b.Y));
}

// Which side of the line through a and b the point c lies: -1, 0 or 1.
int side(const QPointF& a, const QPointF& b, const QPointF& c) {
    const double cross = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
    return (cross > 0) - (cross < 0);
}

bool crossInside(const Segment& s, const Segment& t) {
    return side(s.from, s.to, t.from) * side(s.from, s.to, t.to) < 0 &&
           side(t.from, t.to, s.from) * side(t.from, t.to, s.to) < 0;
}

using Extent = OutlineSweep::Extent;

std::vector<Extent> extentsAlong(std::span<const Segment> segments, bool alongX) {
    std::vector<Extent> extents;
    extents.reserve(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        const double x0 = std::min(s.from.x(), s.to.x());
        const double x1 = std::max(s.from.x(), s.to.x());
        const double y0 = std::min(s.from.y(), s.to.y());
        const double y1 = std::max(s.from.y(), s.to.y());
        extents.push_back(alongX ? Extent{x0, x1, y0, y1, i} : Extent{y0, y1, x0, x1, i});
    }
    std::sort(extents.begin(), extents.end(),
              [](const Extent& a, const Extent& b) { return a.low < b.low; });
    return extents;
}

// The pairs of extents that overlap along the axis: what a sweep along it
// has to look at.
std::uint64_t pairsAlong(const std::vector<Extent>& sorted) {
    std::vector<double> lows;
    lows.reserve(sorted.size());
    for (const Extent& e : sorted) {
        lows.push_back(e.low);
    }
    std::uint64_t pairs = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const auto end = std::lower_bound(lows.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                          lows.end(), sorted[i].high);
        pairs += static_cast<std::uint64_t>(end - lows.begin()) - (i + 1);
    }
    return pairs;
}

} // namespace

std::size_t curvePieces(const GpPointF& start, const GpPointF& control1, const GpPointF& control2,
                        const GpPointF& end) {
    const double length =
        distance(start, control1) + distance(control1, control2) + distance(control2, end);
    const double pieces = 1 + std::ceil(length / kUnitsPerCurvePiece);
    // A length that overflowed to infinity (or NaN) is as long as can be.
    return pieces < static_cast<double>(kMaxCurvePieces) ? static_cast<std::size_t>(pieces)
                                                         : kMaxCurvePieces;
}

OutlineSweep::OutlineSweep(std::span<const Segment> segments)
    : segments_(segments), byX_(extentsAlong(segments, true)), byY_(extentsAlong(segments, false)),
      pairsAlongX_(pairsAlong(byX_)), pairsAlongY_(pairsAlong(byY_)) {}

OutlineMeasure
OutlineSweep::measure(std::uint64_t maxOverlaps, std::size_t maxCrossings,
                      const std::function<void(std::size_t, std::size_t)>& crossing) const {
    // A record of horizontal bands overlaps in x everywhere and in y hardly
    // at all, so the sweep goes along the axis with fewer pairs.
    const std::vector<Extent>& sweep = pairsAlongX_ <= pairsAlongY_ ? byX_ : byY_;
    OutlineMeasure measure;
    for (auto first = sweep.begin(); first != sweep.end(); ++first) {
        for (auto second = first + 1; second != sweep.end() && second->low < first->high;
             ++second) {
            if (second->acrossLow >= first->acrossHigh || first->acrossLow >= second->acrossHigh) {
                continue;
            }
            if (++measure.overlaps > maxOverlaps) {
                measure.withinLimits = false;
                return measure;
            }
            if (!crossInside(segments_[first->index], segments_[second->index])) {
                continue;
            }
            if (++measure.crossings > maxCrossings) {
                measure.withinLimits = false;
                return measure;
            }
            crossing(first->index, second->index);
        }
    }
    return measure;
}

std::vector<Segment> segmentsOf(const QPainterPath& path) {
    std::vector<Segment> segments;
    for (const QPolygonF& figure : withCurvesFlattened(path).toSubpathPolygons()) {
        for (qsizetype i = 0; i < figure.size(); ++i) {
            const QPointF& from = figure[i];
            const QPointF& to = figure[(i + 1) % figure.size()];
            if (from != to) {
                segments.push_back({from, to});
            }
        }
    }
    return segments;
}

bool booleanWithin(std::span<const Segment> segments, std::uint64_t budget,
                   std::size_t maxCrossings) {
    if (segments.size() > kMaxSweptSegments) {
        return false;
    }
    const auto near = [](const QPointF& p) {
        return std::abs(p.x()) <= kMaxBooleanCoordinate && std::abs(p.y()) <= kMaxBooleanCoordinate;
    };
    if (!std::all_of(segments.begin(), segments.end(),
                     [&near](const Segment& s) { return near(s.from) && near(s.to); })) {
        return false;
    }
    const std::uint64_t edges = segments.size();
    if (edges == 0) {
        return true;
    }
    if (kNanosecondsPerEdge * edges > budget) {
        return false;
    }
    const OutlineSweep sweep(segments);
    const std::uint64_t fixed = kNanosecondsPerEdge * edges +
                                kNanosecondsPerPairAlongX * sweep.pairsAlongX() +
                                kNanosecondsPerPairAlongY * sweep.pairsAlongY();
    if (fixed > budget) {
        return false;
    }
    const std::uint64_t left = budget - fixed;
    const std::uint64_t affordableCrossings = left / (kNanosecondsPerCrossingEdge * edges);
    return sweep
        .measure(
            left / kNanosecondsPerOverlappingPair,
            static_cast<std::size_t>(std::min<std::uint64_t>(maxCrossings, affordableCrossings)),
            [](std::size_t, std::size_t) {})
        .withinLimits;
}

bool booleanWithin(const QPainterPath& a, const QPainterPath& b, std::uint64_t budget,
                   std::size_t maxCrossings) {
    if (flattenedPointCount(a) + flattenedPointCount(b) > kMaxSweptSegments) {
        return false;
    }
    std::vector<Segment> segments = segmentsOf(a);
    const std::vector<Segment> more = segmentsOf(b);
    segments.insert(segments.end(), more.begin(), more.end());
    return booleanWithin(segments, budget, maxCrossings);
}

} // namespace vellumark::gdiplus
