// Region records whose one path is a list of whole-unit rectangles in
// horizontal bands: what a region of many rectangles (a shaped window's
// mask, a complex clip) writes. Such a list needs none of Qt's path
// booleans, only band algebra, so it is read at a size far beyond the
// limits that keep general outlines cheap.
#pragma once

#include "gdiplus/gdiplus.h"

#include <QRegion>
#include <cstdint>
#include <optional>
#include <span>

namespace vellumark::gdiplus {

// The area of the path if every figure is an axis-aligned rectangle with
// whole-unit corners (four corners, or five with the first repeated), and
// the rectangles come top to bottom in bands: one top and bottom per band,
// left to right without overlap inside it, each band below the last. Then
// the rectangles are disjoint and the path's area is their union under
// either fill rule. Nothing for any other path.
std::optional<QRegion> bandRectangles(std::span<const GpPointF> points,
                                      std::span<const std::uint8_t> types);

} // namespace vellumark::gdiplus
