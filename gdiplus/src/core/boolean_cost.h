// What Qt's path booleans will cost, estimated from the outlines before
// they run, so that hostile input is refused (or drawn another way) up
// front: region records, and the stroke outlines united with their caps.
//
// Measured on Qt 6.4 (optimised build), the booleans (QPainterPath::
// simplified, united, ...) spend their time in three ways: on pairs of
// edges that overlap along x or along y (quadratic: 4095 long level
// stripes take 0.46 s to simplify), more on pairs whose boxes overlap (1336
// long diagonal stripes take 0.15 s), and on the points where edges cross,
// each of which becomes a vertex of the result and of every boolean after
// it (a 513-point star whose edges cross 130000 times takes 2.4 s). The
// estimates here count those things from above: edges with curves
// flattened, overlapping pairs and proper crossings.
#pragma once

#include "gdiplus/gdiplus.h"

#include <QPainterPath>
#include <QPointF>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vellumark::gdiplus {

// Qt's time on pairs of edges in one boolean, in nanoseconds as measured on
// Qt 6.4 (optimised): a pair overlapping along x takes 14 (4095 horizontal
// stripes, 0.46 s to simplify), along y 4 (the same stripes upright,
// 0.13 s), and 24 more when their boxes overlap (1336 diagonal stripes,
// 0.15 s).
inline constexpr std::uint64_t kNanosecondsPerPairAlongX = 14;
inline constexpr std::uint64_t kNanosecondsPerPairAlongY = 4;
inline constexpr std::uint64_t kNanosecondsPerOverlappingPair = 24;
// And whatever the pairs: per edge (48,000 edges of disjoint squares took
// 82 ms to unite), and per edge again for each crossing, where the clipper
// looks over the edges anew (a dashed stroke's 4,976 edges crossing 360
// times took 15 ms to unite with its caps, 8 ns a crossing and edge; 43,371
// edges crossing 767 times took 2.1 s, more than 60).
inline constexpr std::uint64_t kNanosecondsPerEdge = 1000;
inline constexpr std::uint64_t kNanosecondsPerCrossingEdge = 8;

struct Segment {
    QPointF from;
    QPointF to;
};

// The line pieces the booleans flatten one cubic Bézier into: about one a
// two units of its control polygon, and never more than 64 (as measured on
// Qt 6.4); an estimate from above.
std::size_t curvePieces(const GpPointF& start, const GpPointF& control1, const GpPointF& control2,
                        const GpPointF& end);

struct OutlineMeasure {
    // Pairs of segments whose bounding boxes overlap with some area.
    std::uint64_t overlaps = 0;
    // Pairs of segments that cross at one point inside both (touching and
    // collinear segments do not count).
    std::size_t crossings = 0;
    // False once either count went past its limit; counting stopped there.
    bool withinLimits = true;
};

// The segments of a record's outlines, sorted along both axes.
class OutlineSweep {
public:
    explicit OutlineSweep(std::span<const Segment> segments);

    // Pairs of segments whose extents overlap along x, and along y: found
    // without visiting them.
    std::uint64_t pairsAlongX() const { return pairsAlongX_; }
    std::uint64_t pairsAlongY() const { return pairsAlongY_; }

    // Counts the overlapping and the crossing pairs of segments, calling
    // `crossing(i, j)` for each crossing pair, and stops as soon as either
    // count passes its limit. Visits the pairs along the axis with fewer.
    OutlineMeasure measure(std::uint64_t maxOverlaps, std::size_t maxCrossings,
                           const std::function<void(std::size_t, std::size_t)>& crossing) const;

    // A segment's extent along the sweep axis (low, high) and across it.
    struct Extent {
        double low;
        double high;
        double acrossLow;
        double acrossHigh;
        std::size_t index;
    };

private:
    std::span<const Segment> segments_;
    std::vector<Extent> byX_;
    std::vector<Extent> byY_;
    std::uint64_t pairsAlongX_ = 0;
    std::uint64_t pairsAlongY_ = 0;
};

// The straight edges of a path, curves flattened (curve_flattening.h).
std::vector<Segment> segmentsOf(const QPainterPath& path);

// Whether one boolean on outlines made of `segments` (every operand's)
// stays within `budget` nanoseconds of pair work and `maxCrossings`
// crossings. More than kMaxSweptSegments are never within: sorting them
// for the estimate would cost time of its own. Nor is any edge reaching
// beyond kMaxBooleanCoordinate: there Qt's booleans lose areas to rounding
// and slow down by orders of magnitude (79 edges of a stroke 4e23 wide
// took 0.1 s).
inline constexpr std::size_t kMaxSweptSegments = std::size_t{1} << 16;
inline constexpr double kMaxBooleanCoordinate = 16777216.0; // 2^24
bool booleanWithin(std::span<const Segment> segments, std::uint64_t budget,
                   std::size_t maxCrossings);
// The same for one boolean of `a` with `b`; past kMaxSweptSegments edges
// between them it answers without building their segments.
bool booleanWithin(const QPainterPath& a, const QPainterPath& b, std::uint64_t budget,
                   std::size_t maxCrossings);

} // namespace vellumark::gdiplus
