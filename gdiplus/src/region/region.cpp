#include "region/region.h"

#include "core/boolean_cost.h"
#include "core/curve_flattening.h"
#include "region/outline_scan.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vellumark::gdiplus {

namespace {

// The published infinite region: a square of side 2^23 centred on the origin.
constexpr qreal kInfiniteHalfSide = 4194304.0;
// How far a transformed coordinate may stray from a whole unit and still be
// one: the rounding of mapping a clip to world space and back.
constexpr qreal kWholeUnitTolerance = 1e-7;

bool isNearWholeUnit(qreal value) {
    return std::abs(value) <= kWholeUnitLimit &&
           std::abs(value - std::round(value)) <= kWholeUnitTolerance;
}

// Points held at REAL precision, the precision of region data, so a
// region read back from its own data is the same region, not one a
// rounding away. The outline is drawn again rather than edited in place:
// points that round onto their neighbour leave no zero-length segment,
// which a record could not carry and on which Qt's booleans would then
// give the region read back another area.
QPainterPath atRealPrecision(const QPainterPath& path) {
    const auto real = [](qreal x, qreal y) {
        return QPointF(static_cast<qreal>(static_cast<REAL>(x)),
                       static_cast<qreal>(static_cast<REAL>(y)));
    };
    QPainterPath out;
    out.setFillRule(path.fillRule());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            out.moveTo(real(e.x, e.y));
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            out.cubicTo(real(e.x, e.y), real(c2.x, c2.y), real(end.x, end.y));
            i += 2;
        } else {
            out.lineTo(real(e.x, e.y));
        }
    }
    return out;
}

// Qt's path booleans crash on infinite coordinates (a rectangle whose far
// edge overflows a REAL gets one), and a REAL holds nothing much larger, so
// areas are held within this before any boolean sees them; NaN goes to 0.
constexpr qreal kHeldCoordinate = 1099511627776.0; // 2^40

QPainterPath heldInReach(QPainterPath path, qreal far = kHeldCoordinate) {
    const auto held = [far](qreal value) {
        return std::isnan(value) ? 0.0 : std::clamp(value, -far, far);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (std::abs(e.x) > far || std::abs(e.y) > far || std::isnan(e.x) || std::isnan(e.y)) {
            path.setElementPositionAt(i, held(e.x), held(e.y));
        }
    }
    return path;
}

// Qt's simplified form drops zero-area pieces (a lone line, a sliver left
// by a boolean), so an area-less path is an empty one.
QPainterPath normalized(const QPainterPath& path) {
    return atRealPrecision(withCurvesFlattened(heldInReach(path)).simplified());
}

// `mine` combined with `theirs`. Figures whose boxes miss `theirs` are
// disjoint from it: the combine keeps them as they are (or, for the modes
// whose result lies within `theirs`, drops them) and runs Qt's boolean on
// the rest alone, whose result crosses none of the figures kept.
RegionOutline combinedOutlines(RegionOutline mine, const RegionOutline& theirs,
                               GpCombineMode mode) {
    RegionOutline near = mine.takeNear(theirs.bounds());
    const bool keepsRest = mode != CombineModeIntersect && mode != CombineModeComplement;
    RegionOutline result = keepsRest ? std::move(mine) : RegionOutline();
    if (near.isEmpty()) {
        if (mode == CombineModeUnion || mode == CombineModeXor || mode == CombineModeComplement) {
            RegionOutline copy = theirs;
            result.append(std::move(copy));
        }
        return result;
    }
    const QPainterPath ours = near.toPath();
    const QPainterPath other = theirs.toPath();
    QPainterPath part;
    switch (mode) {
    case CombineModeIntersect:
        part = ours.intersected(other);
        break;
    case CombineModeUnion:
        part = ours.united(other);
        break;
    case CombineModeXor:
        part = ours.subtracted(other).united(other.subtracted(ours));
        break;
    case CombineModeExclude:
        part = ours.subtracted(other);
        break;
    default:
        part = other.subtracted(ours);
        break;
    }
    result.append(RegionOutline::fromPath(normalized(part)));
    return result;
}

QPainterPath rectPath(const QRectF& rect) {
    QPainterPath path;
    path.addRect(rect.normalized());
    return path;
}

QRegion infiniteRects() {
    const auto half = static_cast<int>(kInfiniteHalfSide);
    return QRegion(-half, -half, 2 * half, 2 * half);
}

// The rectangle's whole-unit form, when every edge is a whole unit.
std::optional<QRect> wholeUnitRect(const QRectF& rect) {
    const QRectF r = rect.normalized();
    if (!isWholeUnit(r.left()) || !isWholeUnit(r.top()) || !isWholeUnit(r.right()) ||
        !isWholeUnit(r.bottom())) {
        return std::nullopt;
    }
    return QRect(static_cast<int>(r.left()), static_cast<int>(r.top()), static_cast<int>(r.width()),
                 static_cast<int>(r.height()));
}

// The whole-unit rectangles of an outline whose figures are all
// rectilinear. Figures never cross, so their own areas xor to the region.
QRegion rectsOf(const RegionOutline& outline) {
    QRegion rects;
    for (const OutlineFigure& figure : outline.figures()) {
        rects = rects.xored(QRegion(figure.points.toPolygon(), Qt::OddEvenFill));
    }
    return rects;
}

// Scans take at most this many rectangles (about 32 MB), and at most this
// many crossings of an edge with a row (about a second).
constexpr std::size_t kMaxScanRects = std::size_t{1} << 21;
constexpr qreal kMaxScanCrossings = 1 << 26;

// Whether the point lies in one of the banded rectangles: a binary search
// for the band, then for the rectangle within it.
bool bandsContain(const QRegion& rects, const QPointF& point) {
    const QRect* first = rects.begin();
    const QRect* last = rects.end();
    const QRect* below =
        std::upper_bound(first, last, point.y(), [](qreal y, const QRect& r) { return y < r.y(); });
    if (below == first) {
        return false;
    }
    const QRect& band = *(below - 1);
    if (point.y() >= static_cast<qreal>(band.y()) + band.height()) {
        return false;
    }
    const QRect* bandStart = std::lower_bound(first, below, band.y(),
                                              [](const QRect& r, int top) { return r.y() < top; });
    const QRect* right = std::upper_bound(bandStart, below, point.x(),
                                          [](qreal x, const QRect& r) { return x < r.x(); });
    if (right == bandStart) {
        return false;
    }
    const QRect& candidate = *(right - 1);
    return point.x() < static_cast<qreal>(candidate.x()) + candidate.width();
}

// Whether some banded rectangle overlaps `box` with area: a binary search
// for the first band below the box's top, then one per band for the first
// rectangle right of its left edge.
bool bandsOverlap(const QRegion& rects, const QRectF& box) {
    const QRect* last = rects.end();
    const QRect* rect = std::partition_point(rects.begin(), last, [&box](const QRect& r) {
        return static_cast<qreal>(r.y()) + r.height() <= box.top();
    });
    while (rect != last && rect->y() < box.bottom()) {
        const int bandTop = rect->y();
        const QRect* bandEnd = std::partition_point(
            rect, last, [bandTop](const QRect& r) { return r.y() == bandTop; });
        const QRect* candidate = std::partition_point(rect, bandEnd, [&box](const QRect& r) {
            return static_cast<qreal>(r.x()) + r.width() <= box.left();
        });
        if (candidate != bandEnd && candidate->x() < box.right()) {
            return true;
        }
        rect = bandEnd;
    }
    return false;
}

} // namespace

Region::Region(const QPainterPath& area) : infinite_(false) {
    setArea(area);
}

Region::Region(const QRectF& rect) : infinite_(false) {
    if (const std::optional<QRect> whole = wholeUnitRect(rect)) {
        rects_ = QRegion(*whole);
    } else {
        setArea(rectPath(rect));
    }
}

Region::Region(const QRegion& rects) : infinite_(false), rects_(rects) {}

Region& Region::operator=(const Region& other) {
    infinite_ = other.infinite_;
    rects_ = other.rects_;
    outline_ = other.outline_;
    pending_ = other.pending_;
    pendingBounds_ = other.pendingBounds_;
    settled_ = other.settled_;
    path_ = other.path_;
    index_ = other.index_;
    return *this;
}

QRectF Region::infiniteBounds() {
    return {-kInfiniteHalfSide, -kInfiniteHalfSide, 2 * kInfiniteHalfSide, 2 * kInfiniteHalfSide};
}

void Region::setArea(const QPainterPath& area) {
    const QPainterPath lines = withCurvesFlattened(heldInReach(area));
    // A single convex figure (an ellipse, a rotated rectangle) is its own
    // simplified form: Qt's simplification, the cost of turning a shape
    // into a region, is skipped.
    if (std::optional<RegionOutline> convex = RegionOutline::fromConvexFigure(lines)) {
        setOutline(std::move(*convex));
        return;
    }
    setOutline(RegionOutline::fromPath(atRealPrecision(lines.simplified())));
}

void Region::dropCaches() {
    settled_.reset();
    path_.reset();
    index_.reset();
}

void Region::setOutline(RegionOutline outline) {
    infinite_ = false;
    pending_.clear();
    pendingBounds_ = QRectF();
    dropCaches();
    if (outline.rectilinear()) {
        rects_ = rectsOf(outline);
        outline_ = RegionOutline();
    } else {
        rects_.reset();
        outline_ = std::move(outline);
    }
}

RegionOutline Region::outline() const {
    if (infinite_) {
        return RegionOutline::fromRects(infiniteRects());
    }
    return rects_ ? RegionOutline::fromRects(*rects_) : settledOutline();
}

const RegionOutline& Region::settledOutline() const {
    if (pending_.empty()) {
        return outline_;
    }
    if (!settled_) {
        RegionOutline all = outline_;
        for (const RegionOutline& shape : pending_) {
            all = combinedOutlines(std::move(all), shape, CombineModeUnion);
        }
        settled_ = std::make_shared<const RegionOutline>(std::move(all));
    }
    return *settled_;
}

void Region::settle() {
    if (!pending_.empty()) {
        setOutline(settledOutline());
    }
}

void Region::setInfinite() {
    infinite_ = true;
    rects_.reset();
    outline_ = RegionOutline();
    pending_.clear();
    pendingBounds_ = QRectF();
    dropCaches();
}

void Region::setEmpty() {
    setOutline(RegionOutline());
}

bool Region::isEmpty() const {
    return !infinite_ && (rects_ ? rects_->isEmpty() : outline_.isEmpty() && pending_.empty());
}

Result<void> Region::combineWithin(const Region& other, GpCombineMode mode) {
    const bool deferredOrWhole = mode == CombineModeReplace || mode == CombineModeUnion ||
                                 ((infinite_ || rects_) && (other.infinite_ || other.rects_));
    if (!deferredOrWhole && &other != this && !isEmpty() && !other.isEmpty()) {
        // Xor takes three booleans.
        const std::uint64_t budget =
            mode == CombineModeXor ? kMaxCombineNanoseconds / 3 : kMaxCombineNanoseconds;
        if (!booleanWithin(outline().toPath(), other.outline().toPath(), budget,
                           kMaxCombineCrossings)) {
            return Error{OutOfMemory, "a combine too costly to compute"};
        }
    }
    combine(other, mode);
    return success();
}

void Region::combine(const Region& other, GpCombineMode mode) {
    if (&other == this) {
        const Region same = other;
        combine(same, mode);
        return;
    }
    // Combines that give one operand back unchanged skip the booleans, so a
    // clip path within an unclipped surface stays the very path it was.
    const bool givesOther = mode == CombineModeReplace ||
                            (mode == CombineModeIntersect && infinite_) ||
                            (mode == CombineModeUnion && isEmpty());
    const bool givesThis =
        (mode == CombineModeIntersect && other.infinite_) ||
        ((mode == CombineModeUnion || mode == CombineModeExclude) && other.isEmpty());
    if (givesOther) {
        *this = other;
        return;
    }
    if (givesThis) {
        return;
    }
    bool infinite = false;
    switch (mode) {
    case CombineModeIntersect:
        infinite = infinite_ && other.infinite_;
        break;
    case CombineModeUnion:
        infinite = infinite_ || other.infinite_;
        break;
    case CombineModeXor:
        infinite = (infinite_ && other.isEmpty()) || (other.infinite_ && isEmpty());
        break;
    case CombineModeExclude:
        infinite = infinite_ && other.isEmpty();
        break;
    default: // CombineModeComplement: the other region less this one
        infinite = other.infinite_ && isEmpty();
        break;
    }
    if (infinite) {
        setInfinite();
        return;
    }
    const bool mineWhole = infinite_ || rects_;
    const bool theirsWhole = other.infinite_ || other.rects_;
    if (mineWhole && theirsWhole) {
        const QRegion mine = infinite_ ? infiniteRects() : *rects_;
        const QRegion theirs = other.infinite_ ? infiniteRects() : *other.rects_;
        switch (mode) {
        case CombineModeIntersect:
            rects_ = mine.intersected(theirs);
            break;
        case CombineModeUnion:
            rects_ = mine.united(theirs);
            break;
        case CombineModeXor:
            rects_ = mine.xored(theirs);
            break;
        case CombineModeExclude:
            rects_ = mine.subtracted(theirs);
            break;
        default:
            rects_ = theirs.subtracted(mine);
            break;
        }
        infinite_ = false;
        outline_ = RegionOutline();
        dropCaches();
        return;
    }
    if (mode == CombineModeUnion) {
        // Neither region is infinite here, and one is a general area.
        if (rects_) {
            outline_ = RegionOutline::fromRects(*rects_);
            rects_.reset();
        }
        RegionOutline shape = other.outline();
        pendingBounds_ = boxUnion(pendingBounds_, shape.bounds());
        pending_.push_back(std::move(shape));
        dropCaches();
        return;
    }
    // Deferred unions first; settling may leave whole-unit rectangles.
    settle();
    RegionOutline mine = infinite_ || rects_ ? outline() : std::move(outline_);
    setOutline(combinedOutlines(std::move(mine), other.outline(), mode));
}

std::optional<QRegion> Region::translatedRects(const QTransform& matrix) const {
    if (!rects_ || matrix.type() > QTransform::TxTranslate || !isNearWholeUnit(matrix.dx()) ||
        !isNearWholeUnit(matrix.dy())) {
        return std::nullopt;
    }
    return rects_->translated(static_cast<int>(std::round(matrix.dx())),
                              static_cast<int>(std::round(matrix.dy())));
}

void Region::translate(qreal dx, qreal dy) {
    transform(QTransform::fromTranslate(dx, dy));
}

void Region::transform(const QTransform& matrix) {
    if (infinite_) {
        return;
    }
    if (std::optional<QRegion> moved = translatedRects(matrix)) {
        rects_ = std::move(moved);
        return;
    }
    // An affine map keeps figures from crossing, so they are mapped as they
    // are: no boolean, which would take a tiny area for none at all.
    if (matrix.type() == QTransform::TxProject) {
        setArea(matrix.map(area()));
        return;
    }
    // Shapes still to be united are mapped on their own.
    std::vector<RegionOutline> pending;
    QRectF pendingBounds;
    for (const RegionOutline& shape : pending_) {
        RegionOutline moved = shape.mapped(matrix, kHeldCoordinate);
        if (!moved.isEmpty()) {
            pendingBounds = boxUnion(pendingBounds, moved.bounds());
            pending.push_back(std::move(moved));
        }
    }
    setOutline(rects_ ? RegionOutline::fromRects(*rects_).mapped(matrix, kHeldCoordinate)
                      : outline_.mapped(matrix, kHeldCoordinate));
    if (!pending.empty()) {
        if (rects_) {
            outline_ = RegionOutline::fromRects(*rects_);
            rects_.reset();
        }
        pending_ = std::move(pending);
        pendingBounds_ = pendingBounds;
    }
}

void Region::holdWithin(qreal far) {
    if (infinite_ || rects_) {
        return; // whole-unit rectangles are already within int range
    }
    settle();
    if (rects_) {
        return;
    }
    const QRectF box = outline_.bounds();
    if (box.left() < -far || box.top() < -far || box.right() > far || box.bottom() > far) {
        setArea(heldInReach(area(), far));
    }
}

bool Region::equals(const Region& other) const {
    if (infinite_ || other.infinite_) {
        return infinite_ == other.infinite_;
    }
    if (rects_ && other.rects_) {
        return *rects_ == *other.rects_;
    }
    const QPainterPath mine = area();
    const QPainterPath theirs = other.area();
    return normalized(mine.subtracted(theirs)).isEmpty() &&
           normalized(theirs.subtracted(mine)).isEmpty();
}

bool Region::contains(const QPointF& point) const {
    if (infinite_) {
        return infiniteBounds().contains(point) && point.x() < infiniteBounds().right() &&
               point.y() < infiniteBounds().bottom();
    }
    if (rects_) {
        return bandsContain(*rects_, point);
    }
    if (!index_) {
        std::vector<const RegionOutline*> shapes = {&outline_};
        for (const RegionOutline& shape : pending_) {
            shapes.push_back(&shape);
        }
        index_ = std::make_shared<const OutlineIndex>(shapes);
    }
    return index_->contains(point);
}

bool Region::intersects(const QRectF& rect) const {
    const QRectF box = rect.normalized();
    if (box.isEmpty()) {
        return false;
    }
    if (rects_) {
        if (const std::optional<QRect> whole = wholeUnitRect(box)) {
            return rects_->intersects(*whole);
        }
        return bandsOverlap(*rects_, box);
    }
    const RegionOutline near = infinite_ ? outline() : settledOutline().near(box);
    return !near.isEmpty() && !normalized(near.toPath().intersected(rectPath(box))).isEmpty();
}

QRectF Region::bounds() const {
    if (infinite_) {
        return infiniteBounds();
    }
    return rects_ ? QRectF(rects_->boundingRect()) : boxUnion(outline_.bounds(), pendingBounds_);
}

QPainterPath Region::area() const {
    if (infinite_) {
        return rectPath(infiniteBounds());
    }
    if (rects_) {
        QPainterPath path;
        path.addRegion(*rects_);
        return path;
    }
    if (!path_) {
        path_ = std::make_shared<const QPainterPath>(settledOutline().toPath());
    }
    return *path_;
}

QPainterPath Region::areaWithin(const QRectF& window) const {
    if (infinite_) {
        return rectPath(window);
    }
    if (rects_) {
        QPainterPath path;
        path.addRegion(rects_->intersected(window.toAlignedRect()));
        return path;
    }
    if (window.contains(bounds())) {
        return area();
    }
    // Figures far beyond the window are cut to it, so that no coordinate a
    // painter sees is large enough to lose precision in its rasteriser.
    const RegionOutline near = settledOutline().near(window);
    if (window.contains(near.bounds())) {
        return near.toPath();
    }
    return near.toPath().intersected(rectPath(window));
}

Result<QRegion> Region::scanRects(const QTransform& matrix) const {
    if (infinite_) {
        return infiniteRects();
    }
    QRegion rects;
    if (std::optional<QRegion> moved = translatedRects(matrix)) {
        rects = std::move(*moved);
    } else {
        std::vector<OutlineEdge> edges = outlineEdges(outline(), matrix);
        qreal left = 0;
        qreal top = 0;
        qreal right = 0;
        qreal bottom = 0;
        if (!edges.empty()) {
            left = right = edges.front().x0;
            top = edges.front().y0;
            bottom = edges.front().y1;
        }
        for (const OutlineEdge& edge : edges) {
            left = std::min({left, edge.x0, edge.x1});
            right = std::max({right, edge.x0, edge.x1});
            top = std::min(top, edge.y0);
            bottom = std::max(bottom, edge.y1);
        }
        // Whole units beyond the infinite square cannot be scans (nor
        // integers, far enough out).
        const QRectF reach(left, top, right - left, bottom - top);
        if (!edges.empty() && !infiniteBounds().adjusted(-1, -1, 1, 1).contains(reach)) {
            return Error{ValueOverflow, "scans beyond the infinite square"};
        }
        // Scan conversion works row by row, and every row may hold a scan;
        // each edge is crossed once in every row it spans.
        if (!(reach.height() <= kMaxScanRows)) {
            return Error{OutOfMemory, "a curved region too tall to scan"};
        }
        qreal crossings = 0;
        for (const OutlineEdge& edge : edges) {
            crossings += std::ceil(edge.y1) - std::floor(edge.y0);
        }
        if (crossings > kMaxScanCrossings) {
            return Error{OutOfMemory, "a region of too many edges to scan"};
        }
        std::optional<QRegion> scanned = scanConvert(std::move(edges), kMaxScanRects);
        if (!scanned) {
            return Error{OutOfMemory, "a region of too many scans"};
        }
        rects = std::move(*scanned);
    }
    // Compared edge by edge: the width of rectangles reaching from one end
    // of the integers to the other does not fit an integer.
    const QRect box = rects.boundingRect();
    const auto half = static_cast<std::int64_t>(kInfiniteHalfSide);
    if (!rects.isEmpty() &&
        (box.left() < -half || box.top() < -half || std::int64_t{box.right()} + 1 > half ||
         std::int64_t{box.bottom()} + 1 > half)) {
        return Error{ValueOverflow, "scans beyond the infinite square"};
    }
    return rects;
}

Result<std::vector<QRect>> Region::scans(const QTransform& matrix) const {
    Result<QRegion> rects = scanRects(matrix);
    if (!rects) {
        return rects.error();
    }
    return std::vector<QRect>(rects->begin(), rects->end());
}

Result<QRect> wholeUnitBounds(const QRectF& bounds) {
    const qreal left = std::floor(bounds.left());
    const qreal top = std::floor(bounds.top());
    const qreal right = std::ceil(bounds.right());
    const qreal bottom = std::ceil(bounds.bottom());
    constexpr qreal kLowest = std::numeric_limits<INT>::min();
    constexpr qreal kHighest = std::numeric_limits<INT>::max();
    if (left < kLowest || top < kLowest || right - left > kHighest || bottom - top > kHighest) {
        return Error{ValueOverflow, "bounds beyond INT"};
    }
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

} // namespace vellumark::gdiplus
