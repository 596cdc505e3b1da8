// Curves become line pieces before a path becomes an area.
//
// Each cubic Bézier is cut into as many pieces as the region data reader's
// cost estimate counts for it (curvePieces), evenly spaced along the
// curve's parameter. Flattening here rather than inside Qt's booleans gives
// an area one outline whether or not a boolean builds it.
#pragma once

#include <QPainterPath>

namespace vellumark::gdiplus {

QPainterPath withCurvesFlattened(const QPainterPath& path);

} // namespace vellumark::gdiplus
