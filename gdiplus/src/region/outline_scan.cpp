/*
 * Works on region outlines made of closed polygon figures. outlineEdges turns each figure into
 * edges oriented top to bottom. OutlineIndex files the edges of several outlines into horizontal
 * bands over their combined box, so that contains() tests a point against its band's edges alone.
 * scanConvert samples each pixel row at its centre, pairs the sorted crossings into spans, and
 * merges runs of identical rows into rectangles. It gives up once a rectangle budget is exceeded.
 */
#include "region/outline_scan.h"

#include <QRect>
#include <algorithm>
#include <cmath>

namespace vellumark::gdiplus {

namespace {

// Filing an edge under every band it crosses costs memory for tall edges;
// past this many entries an edge the bands are halved.
constexpr std::size_t kMaxEntriesPerEdge = 16;
// The upper limit on bands, however many edges there are.
constexpr std::size_t kMaxBands = 4096;

// The first whole unit whose centre lies on or right of `crossing`.
int firstCentreFrom(qreal crossing) {
    // ceil(crossing - 0.5) is the first x whose centre x + 0.5 reaches crossing; the loops correct
    // rounding. A crossing of 2.5 gives 2, and one of 2.6 gives 3.
    auto x = static_cast<qint64>(std::ceil(crossing - 0.5));
    while (static_cast<qreal>(x) + 0.5 < crossing) {
        ++x;
    }
    while (static_cast<qreal>(x) - 0.5 >= crossing) {
        --x;
    }
    return static_cast<int>(x);
}

struct Span {
    int left;
    int right; // exclusive

    bool operator==(const Span&) const = default;
};

} // namespace

std::vector<OutlineEdge> outlineEdges(const RegionOutline& outline, const QTransform& matrix) {
    std::vector<OutlineEdge> edges;
    const bool identity = matrix.isIdentity();
    for (const OutlineFigure& figure : outline.figures()) {
        const QPolygonF points = identity ? figure.points : matrix.map(figure.points);
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QPointF& a = points[i];
            // The modulo joins the last point back to the first.
            const QPointF& b = points[(i + 1) % points.size()];
            // Horizontal edges are dropped: they meet no row centre and do not change the crossing
            // count.
            if (a.y() < b.y()) {
                edges.push_back({a.x(), a.y(), b.x(), b.y()});
            } else if (b.y() < a.y()) {
                edges.push_back({b.x(), b.y(), a.x(), a.y()});
            }
        }
    }
    return edges;
}

OutlineIndex::OutlineIndex(const std::vector<const RegionOutline*>& outlines) {
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        std::vector<OutlineEdge> edges = outlineEdges(*outlines[i], QTransform());
        edges_.insert(edges_.end(), edges.begin(), edges.end());
        // resize fills only the new slots, tagging each edge appended for outline i with i.
        edgeOutline_.resize(edges_.size(), static_cast<std::uint32_t>(i));
        box_ = boxUnion(box_, outlines[i]->bounds());
    }
    // Starts with about four edges per band: 100 edges give 25 bands.
    bands_ = std::clamp<std::size_t>(edges_.size() / 4, 1, kMaxBands);
    for (;;) {
        bandHeight_ = box_.height() / static_cast<qreal>(bands_);
        // A box of zero height, or a height that is not a number, falls back to one band of height
        // 1.
        if (!(bandHeight_ > 0)) {
            bands_ = 1;
            bandHeight_ = 1;
        }
        std::size_t entries = 0;
        for (const OutlineEdge& edge : edges_) {
            entries += bandOf(edge.y1) - bandOf(edge.y0) + 1;
        }
        // Fewer, taller bands file a tall edge fewer times. Halving continues until the entries
        // average at most 16 per edge, or a single band is left.
        if (bands_ == 1 || entries <= kMaxEntriesPerEdge * edges_.size()) {
            break;
        }
        bands_ /= 2;
    }
    // A counting sort. Each band's count goes into slot b + 1, and the prefix sums then make
    // bandStart_[b] the first entry of band b and bandStart_[bands_] the total.
    bandStart_.assign(bands_ + 1, 0);
    for (const OutlineEdge& edge : edges_) {
        for (std::size_t b = bandOf(edge.y0); b <= bandOf(edge.y1); ++b) {
            ++bandStart_[b + 1];
        }
    }
    for (std::size_t b = 0; b < bands_; ++b) {
        bandStart_[b + 1] += bandStart_[b];
    }
    bandEdges_.resize(bandStart_[bands_]);
    // filled holds the next free slot of each band.
    std::vector<std::uint32_t> filled(bandStart_.begin(), bandStart_.end() - 1);
    for (std::size_t e = 0; e < edges_.size(); ++e) {
        for (std::size_t b = bandOf(edges_[e].y0); b <= bandOf(edges_[e].y1); ++b) {
            bandEdges_[filled[b]++] = static_cast<std::uint32_t>(e);
        }
    }
}

std::size_t OutlineIndex::bandOf(qreal y) const {
    // Clamping sends a y above or below the box to the first or last band.
    const qreal band = std::floor((y - box_.top()) / bandHeight_);
    return static_cast<std::size_t>(std::clamp(band, 0.0, static_cast<qreal>(bands_ - 1)));
}

bool OutlineIndex::contains(const QPointF& point) const {
    // The box is half-open, so a point on its bottom or right edge lies outside.
    if (!(point.y() >= box_.top() && point.y() < box_.bottom() && point.x() >= box_.left() &&
          point.x() < box_.right())) {
        return false;
    }
    const std::size_t band = bandOf(point.y());
    // The outlines with an odd count of crossings so far: the point is in
    // any of them that ends up odd.
    std::vector<std::uint32_t> odd;
    // Membership is toggled per outline, so each outline keeps its own parity. Two crossings of
    // outline 0 cancel, while a third outline's single crossing still counts.
    for (std::uint32_t i = bandStart_[band]; i < bandStart_[band + 1]; ++i) {
        const std::uint32_t e = bandEdges_[i];
        const OutlineEdge& edge = edges_[e];
        if (edge.holds(point.y()) && edge.crossingAt(point.y()) <= point.x()) {
            const auto found = std::find(odd.begin(), odd.end(), edgeOutline_[e]);
            if (found == odd.end()) {
                odd.push_back(edgeOutline_[e]);
            } else {
                odd.erase(found);
            }
        }
    }
    return !odd.empty();
}

std::optional<QRegion> scanConvert(std::vector<OutlineEdge> edges, std::size_t maxRects) {
    // Having no edges gives an empty region, not a failure.
    if (edges.empty()) {
        return QRegion();
    }
    // Sorting by top lets the sweep activate edges in order through next.
    std::sort(edges.begin(), edges.end(),
              [](const OutlineEdge& a, const OutlineEdge& b) { return a.y0 < b.y0; });
    qreal top = edges.front().y0;
    qreal bottom = top;
    for (const OutlineEdge& edge : edges) {
        bottom = std::max(bottom, edge.y1);
    }
    // Rows whose centre line y + 0.5 lies in [top, bottom).
    const int firstRow = firstCentreFrom(top);
    // Rows run while their centre is below bottom.
    const int endRow = firstCentreFrom(bottom);

    std::vector<QRect> rects;
    std::vector<Span> band;
    int bandTop = firstRow;
    const auto closeBand = [&](int bandEnd) {
        for (const Span& span : band) {
            rects.push_back(QRect(span.left, bandTop, span.right - span.left, bandEnd - bandTop));
        }
    };

    std::vector<const OutlineEdge*> active;
    std::vector<qreal> crossings;
    std::vector<Span> row;
    std::size_t next = 0;
    for (int y = firstRow; y < endRow; ++y) {
        const qreal centre = static_cast<qreal>(y) + 0.5;
        // An edge is active for centres in [y0, y1). A vertex shared by two edges of a figure is
        // therefore counted once.
        while (next < edges.size() && edges[next].y0 <= centre) {
            active.push_back(&edges[next++]);
        }
        std::erase_if(active, [centre](const OutlineEdge* edge) { return edge->y1 <= centre; });
        crossings.clear();
        for (const OutlineEdge* edge : active) {
            crossings.push_back(edge->crossingAt(centre));
        }
        std::sort(crossings.begin(), crossings.end());
        row.clear();
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixel x joins the span when its centre x + 0.5 lies in [left crossing, right
            // crossing). Crossings 1.2 and 3.7 give [1, 4), which is pixels 1 to 3.
            const int left = firstCentreFrom(crossings[i]);
            const int right = firstCentreFrom(crossings[i + 1]);
            if (left >= right) {
                continue;
            }
            // Touching spans are merged so that equal coverage gives equal rows, which the
            // comparison below depends on.
            if (!row.empty() && row.back().right == left) {
                row.back().right = right;
            } else {
                row.push_back({left, right});
            }
        }
        // A row like the one above extends its band. Any other row closes the band as rectangles
        // ending at y, after which the budget is checked before the new band starts.
        if (row != band) {
            closeBand(y);
            if (rects.size() + row.size() > maxRects) {
                return std::nullopt;
            }
            band = row;
            bandTop = y;
        }
    }
    // Closes the last band, which adds nothing if it has no spans.
    closeBand(endRow);
    QRegion region;
    if (!rects.empty()) {
        region.setRects(rects.data(), static_cast<int>(rects.size()));
    }
    return region;
}

} // namespace vellumark::gdiplus
