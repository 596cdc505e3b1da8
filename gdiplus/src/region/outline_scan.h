// Questions of a region outline answered edge by edge: whether a point is
// inside, and which whole-unit squares are in by the pixel-centre rule.
//
// Both count the crossings of a horizontal line with the figures' edges
// (odd-even: the figures xor), an edge holding the line when its lower end
// is on or above it and its upper end is below it, and a crossing counting
// for a point on or left of it. So a point on a left or top edge is in and
// one on a right or bottom edge is out, and a square's scan agrees with the
// point question at its centre: the same edges, the same arithmetic.
#pragma once

#include "region/region_outline.h"

#include <QPointF>
#include <QRegion>
#include <QTransform>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vellumark::gdiplus {

struct OutlineEdge {
    // y0 < y1; horizontal edges cross no line and are left out.
    qreal x0;
    qreal y0;
    qreal x1;
    qreal y1;

    bool holds(qreal y) const { return y0 <= y && y < y1; }
    qreal crossingAt(qreal y) const { return x0 + (y - y0) * (x1 - x0) / (y1 - y0); }
};

// The edges of every figure after `matrix`.
std::vector<OutlineEdge> outlineEdges(const RegionOutline& outline, const QTransform& matrix);

// Point questions in time proportional to the edges of one row: the edges
// are filed by the horizontal bands of the outlines' box they cross. The
// area asked about is the union of the outlines' areas.
class OutlineIndex {
public:
    explicit OutlineIndex(const std::vector<const RegionOutline*>& outlines);
    bool contains(const QPointF& point) const;

private:
    std::size_t bandOf(qreal y) const;

    std::vector<OutlineEdge> edges_;
    // Which outline each edge belongs to.
    std::vector<std::uint32_t> edgeOutline_;
    QRectF box_;
    std::size_t bands_ = 1;
    qreal bandHeight_ = 1;
    // Edges of band b: bandEdges_[bandStart_[b]] to bandEdges_[bandStart_[b + 1]].
    std::vector<std::uint32_t> bandStart_;
    std::vector<std::uint32_t> bandEdges_;
};

// The whole-unit squares whose centres the edges enclose, in bands; none
// when that takes more than `maxRects` rectangles. The caller bounds the
// rows, which must fit int coordinates.
std::optional<QRegion> scanConvert(std::vector<OutlineEdge> edges, std::size_t maxRects);

} // namespace vellumark::gdiplus
