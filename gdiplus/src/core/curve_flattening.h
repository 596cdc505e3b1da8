// Curves become line pieces before a path becomes an area or meets a
// boolean.
//
// Each cubic Bézier is cut into as many pieces as the boolean cost
// estimate counts for it (curvePieces: at most 64), evenly spaced along the
// curve's parameter. Flattening here rather than inside Qt's booleans gives
// an area one outline whether or not a boolean builds it, and a bounded
// number of edges however large the curve.
#pragma once

#include <QPainterPath>
#include <QRectF>
#include <cstddef>

namespace vellumark::gdiplus {

QPainterPath withCurvesFlattened(const QPainterPath& path);

// How far, in device pixels, a painted curve's chords may stray from it:
// under a step of Qt's 1/64-pixel grid.
constexpr qreal kPaintedFlatness = 1.0 / 64.0;

// Curves as chords within `tolerance` of them wherever they can be seen,
// for painting: Qt's rasteriser cuts them coarsely enough that a curved
// outline loses pixels whose centres it holds and a stroke's area comes up
// short. A piece of a curve whose control points all lie outside `window`
// becomes its chord, which stays outside too, so a huge curve costs pieces
// only where it passes the window; without a finite window, a curve is cut
// into at most 256 pieces. A path's curves add at most `maxPoints` points
// (a window grown by the reach of a vast pen sees only that much work); past
// them, curves become chords. Paths without curves come back as they are.
QPainterPath flattenedWithin(const QPainterPath& path, const QRectF& window, qreal tolerance,
                             std::size_t maxPoints = std::size_t{1} << 16);
// How many points withCurvesFlattened gives, without building them into a
// path.
std::size_t flattenedPointCount(const QPainterPath& path);

} // namespace vellumark::gdiplus
