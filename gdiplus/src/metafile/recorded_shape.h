// Which EMF+ drawing record a shape goes into. Rectangles and ellipses get
// their own records (FillRects, DrawRects, FillEllipse, DrawEllipse), as
// readers expect and as playback rebuilds them the way the drawing calls
// built them, which keeps Qt's fast path for convex shapes; every other
// shape is a path object. A shape counts as rectangles or an ellipse only
// when rebuilding it from those records gives exactly the same path.
#pragma once

#include <QPainterPath>
#include <QRectF>
#include <vector>

namespace vellumark::gdiplus::metafile {

struct RecordedShape {
    enum class Kind { Path, Rectangles, Ellipse };
    Kind kind = Kind::Path;
    std::vector<QRectF> rects; // the rectangles, or the ellipse's bounds
};

RecordedShape classifyShape(const QPainterPath& world);

} // namespace vellumark::gdiplus::metafile
