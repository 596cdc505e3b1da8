/*
 * Decides whether a world-space path can be recorded as one ellipse or as a list of rectangles.
 * The shape is guessed from the element count and corner points, rebuilt with the geometry
 * helpers, and accepted only if every element type, coordinate and the fill rule match exactly.
 * Any path that fails the comparison keeps the default Path kind.
 */
#include "metafile/recorded_shape.h"

#include "path/shape_geometry.h"

namespace vellumark::gdiplus::metafile {

namespace {

// QPainterPath's own == compares with a tolerance; records must rebuild the
// very same elements.
bool sameElements(const QPainterPath& a, const QPainterPath& b) {
    if (a.elementCount() != b.elementCount() || a.fillRule() != b.fillRule()) {
        return false;
    }
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element x = a.elementAt(i);
        const QPainterPath::Element y = b.elementAt(i);
        if (x.type != y.type || x.x != y.x || x.y != y.y) {
            return false;
        }
    }
    return true;
}

// Rectangle paths are split into groups of this many elements. Ten elements are tried as two
// rectangles; eleven are neither a rectangle list nor an ellipse.
constexpr int kRectElements = 5;
constexpr int kEllipseElements = 13;

} // namespace

RecordedShape classifyShape(const QPainterPath& world) {
    const int count = world.elementCount();
    // The ellipse test goes first, and 13 is not a multiple of 5, so the two guesses never compete
    // for the same path. The control-point rectangle is used as the bounds for the exact rebuild.
    if (count == kEllipseElements) {
        const QRectF bounds = world.controlPointRect();
        if (sameElements(world, geometry::ellipse(bounds))) {
            return RecordedShape{RecordedShape::Kind::Ellipse, {bounds}};
        }
    }
    if (count == 0 || count % kRectElements != 0) {
        return {};
    }
    std::vector<QRectF> rects;
    rects.reserve(static_cast<std::size_t>(count / kRectElements));
    // In each group, the first element and the one two places later are taken as opposite corners.
    // A wrong guess, such as a rotated square, is caught by the exact rebuild below.
    for (int i = 0; i < count; i += kRectElements) {
        const QPainterPath::Element corner = world.elementAt(i);
        const QPainterPath::Element opposite = world.elementAt(i + 2);
        rects.emplace_back(QPointF(corner), QPointF(opposite));
    }
    if (!sameElements(world, geometry::rectangles(rects))) {
        return {};
    }
    return RecordedShape{RecordedShape::Kind::Rectangles, std::move(rects)};
}

} // namespace vellumark::gdiplus::metafile
