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
#include <cstddef>

namespace vellumark::gdiplus {

QPainterPath withCurvesFlattened(const QPainterPath& path);
// How many points withCurvesFlattened gives, without building them into a
// path.
std::size_t flattenedPointCount(const QPainterPath& path);

} // namespace vellumark::gdiplus
