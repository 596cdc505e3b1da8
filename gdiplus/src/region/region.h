// A region: an area of the plane, built from rectangles, paths and other
// regions with the published combine modes.
//
// A region is held in one of three forms:
// - infinite: a flag, not geometry. It stays infinite under translation and
//   transformation, and reads as the published square of side 2^23 centred
//   on the origin wherever it needs an area;
// - whole-unit rectangles: a QRegion, exact, while every piece so far has
//   been an axis-aligned rectangle with integer corners (clips, GDI regions,
//   rectangle unions). Qt does the band algebra; queries search the bands;
// - a general area: polygons that never cross (region_outline.h), so
//   "empty" is simply no figures. Combines run Qt's path booleans on the
//   figures near the other operand only, transforms map the figures, and
//   point questions and scans count edge crossings. Curves are flattened
//   when a path becomes a region; a region is an area, not an outline.
// A general area whose outline turns out to be whole-unit rectangles (a
// rectangle path, the difference of two integer rectangles) drops back to
// the rectangle form.
#pragma once

#include "core/object.h"
#include "core/result.h"
#include "gdiplus/gdiplus.h"
#include "region/region_outline.h"

#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vellumark::gdiplus {

class OutlineIndex;

class Region final : public Object {
public:
    static constexpr ObjectKind kKind = ObjectKind::Region;

    // The infinite region.
    Region() = default;
    // The area a path or rectangle encloses, by its fill rule.
    explicit Region(const QPainterPath& area);
    explicit Region(const QRectF& rect);
    // The area of whole-unit rectangles (a GDI region's).
    explicit Region(const QRegion& rects);
    Region(const Region&) = default;
    // Regions are values as well as objects: assigning copies the area
    // (Region is final, so nothing is sliced).
    Region& operator=(const Region& other);

    ObjectKind kind() const override { return kKind; }
    std::unique_ptr<Region> clone() const { return std::make_unique<Region>(*this); }

    // The bounds the published API gives the infinite region.
    static QRectF infiniteBounds();

    void setInfinite();
    void setEmpty();
    // `mode` must already be checked against the published range.
    void combine(const Region& other, GpCombineMode mode);
    // The same for combines callers ask for: one whose boolean would cost
    // more than kMaxCombineNanoseconds of Qt's time (outlines crossing each
    // other thousands of times, or a region grown by repeated combines) is
    // refused with OutOfMemory and leaves the region as it was.
    static constexpr std::uint64_t kMaxCombineNanoseconds = 250'000'000;
    static constexpr std::size_t kMaxCombineCrossings = 65536;
    [[nodiscard]] Result<void> combineWithin(const Region& other, GpCombineMode mode);
    void translate(qreal dx, qreal dy);
    void transform(const QTransform& matrix);
    // Moves every outline point beyond `far` on either axis back to it:
    // device clips far off any surface, which Qt's booleans mishandle.
    void holdWithin(qreal far);

    bool isInfinite() const { return infinite_; }
    bool isEmpty() const;
    bool equals(const Region& other) const;
    // Left and top edges are inside, right and bottom edges outside, so
    // rectangles that share an edge never both hold a point on it.
    bool contains(const QPointF& point) const;
    // Whether the rectangle overlaps the region with some area.
    bool intersects(const QRectF& rect) const;
    // The smallest rectangle holding the region; zero for the empty region.
    QRectF bounds() const;
    // The region's area as a path (the published square when infinite).
    QPainterPath area() const;
    // The region's area where it meets `window`, as a path that keeps
    // within a little of the window: what a painter can take when the
    // region reaches far beyond the pixels it paints.
    QPainterPath areaWithin(const QRectF& window) const;
    // The whole-unit rectangles, in bands, of a finite region held in the
    // rectangle form; none for the infinite region or a general area.
    const QRegion* rects() const { return rects_ ? &*rects_ : nullptr; }
    // The region after `matrix` as whole-unit rectangles in horizontal
    // bands, top to bottom and left to right; the infinite region, which no
    // matrix moves, is its one square. ValueOverflow when the transformed
    // region reaches beyond that square; OutOfMemory when a region that is
    // not made of rectangles spans more than kMaxScanRows rows, or has so
    // many edges spanning so many rows, that its scan conversion would take
    // time without bound. Held rectangles under an integer translation come
    // without a copy.
    static constexpr qreal kMaxScanRows = 1 << 18;
    Result<QRegion> scanRects(const QTransform& matrix) const;
    // The same rectangles as a list.
    Result<std::vector<QRect>> scans(const QTransform& matrix) const;

private:
    // Takes a general area, in the rectangle form when it has one.
    void setArea(const QPainterPath& area);
    void setOutline(RegionOutline outline);
    // The area as figures, whatever the form.
    RegionOutline outline() const;
    // The general area's figures with every deferred union done (built
    // once and kept until the area changes).
    const RegionOutline& settledOutline() const;
    // Does the deferred unions, so outline_ is the whole general area.
    void settle();
    void dropCaches();
    // The whole-unit rectangles after an integer translation, if `matrix`
    // is one and the region is in the rectangle form.
    std::optional<QRegion> translatedRects(const QTransform& matrix) const;

    bool infinite_ = true;
    // Set in the rectangle form; outline_ and pending_ are then empty.
    std::optional<QRegion> rects_;
    // The general form: figures, and areas still to be united with them.
    // A union is deferred, because many shapes united one at a time (a
    // hit-test map) are asked about points, which need no boolean, long
    // before anyone needs their outline.
    RegionOutline outline_;
    std::vector<RegionOutline> pending_;
    QRectF pendingBounds_;
    // Built at the first question that needs them, shared by copies,
    // dropped whenever the area changes.
    mutable std::shared_ptr<const RegionOutline> settled_;
    mutable std::shared_ptr<const QPainterPath> path_;
    mutable std::shared_ptr<const OutlineIndex> index_;
};

// Bounds rounded outwards to whole units; ValueOverflow when they do not
// fit INT.
Result<QRect> wholeUnitBounds(const QRectF& bounds);

} // namespace vellumark::gdiplus
