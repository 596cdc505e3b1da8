// Filled outlines cut to a window before they reach Qt's rasteriser, which
// holds coordinates as 26.6 fixed point: beyond about 2^25 pixels they wrap,
// so an ellipse of radius 1e19 around the surface covered half of it and a
// line through it from 1e12 away drew nothing.
//
// Each figure, taken as closed as a fill takes it, is clipped to the window
// one side at a time (Sutherland and Hodgman): where it leaves the window it
// runs along the window's edge instead. Every point inside the window keeps
// its winding number, so both fill rules paint there exactly what the whole
// figure paints.
#pragma once

#include <QPainterPath>
#include <QRectF>

namespace vellumark::gdiplus {

// `lines` holds no curves (flattenedWithin). Figures wholly inside the
// window come back as they are.
QPainterPath cutToWindow(const QPainterPath& lines, const QRectF& window);

} // namespace vellumark::gdiplus
