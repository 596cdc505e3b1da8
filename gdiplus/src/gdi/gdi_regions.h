// GDI's region rules on whole-pixel areas: how a rectangle becomes a region,
// the combine modes, moving, the kind a call answers and the published
// RGNDATA layout. The areas are QRegions, whose band algebra does the
// combining; the GDI table (gdi_objects.h) only keeps them.
//
// Like GDI's, region coordinates are 27-bit signed numbers: rectangle
// corners beyond that are pulled in to the edge, and a move that would take
// the region past it fails. The range also keeps every width and every
// offset edge inside INT.
#pragma once

#include "gdiplus/gdi.h"

#include <QRect>
#include <QRegion>
#include <optional>
#include <span>

namespace vellumark::gdiplus::gdi {

// The largest magnitude of a region coordinate: GDI's 27-bit limit.
inline constexpr INT kMaxRegionCoordinate = (1 << 27) - 1;

// The rectangle between two corners given in either order; the right and
// bottom edges are outside, so equal coordinates make the empty region.
QRegion rectRegion(INT left, INT top, INT right, INT bottom);

// The area of rectangles given in any order, overlapping or not.
QRegion regionOfRects(std::span<const QRect> rects);

// src1 combined with src2 by a GDIPLUSGDI_RGN_* mode; none for another mode.
std::optional<QRegion> combineRegions(const QRegion& src1, const QRegion& src2, INT mode);

// The region moved by (x, y); none when it would leave the coordinate range.
std::optional<QRegion> offsetRegion(const QRegion& area, INT x, INT y);

// GDIPLUSGDI_NULLREGION, GDIPLUSGDI_SIMPLEREGION or GDIPLUSGDI_COMPLEXREGION.
INT regionKind(const QRegion& area);

// GDI's RECT of a rectangle (right and bottom outside); all zero when empty.
RECT toRect(const QRect& rect);

// The bytes GdiplusGdiGetRegionData needs for the area; 0 when they would
// not fit a UINT.
UINT regionDataSize(const QRegion& area);

// Writes the header and then the rectangles in band order (top to bottom,
// left to right) to `data`, which has room for regionDataSize(area) bytes.
void writeRegionData(const QRegion& area, RGNDATAHEADER* data);

} // namespace vellumark::gdiplus::gdi
