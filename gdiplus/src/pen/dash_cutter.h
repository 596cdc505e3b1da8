// Cuts the centre line of a figure into the dashes of a pattern, so that
// each dash can be stroked and capped on its own. Lengths here are in the
// units of the line (pattern lengths already multiplied by the width).
#pragma once

#include <QPolygonF>
#include <QRectF>
#include <optional>
#include <span>
#include <vector>

namespace vellumark::gdiplus {

struct Dash {
    QPolygonF line;
    bool startsFigure; // begins at the figure's first point
    bool endsFigure;   // ends at the figure's last point
};

// More dashes than this in one stroke cannot be told apart on a raster of
// any size we draw; cutDashes refuses them rather than allocate without end.
inline constexpr std::size_t kMaxDashes = 1 << 14;

// The dashes of `figure` under `pattern` (dash, gap, dash, ...; every
// length positive), the pattern starting `offset` into itself. A closed
// figure (last point equal to the first) whose first and last dashes meet
// at its start gets them joined into one. Only the dashes within `window`
// are cut: a dash is cut off where it leaves it, and the pattern is walked
// over what lies outside without cutting, whatever its length; a caller
// grows the window by the reach of caps and joins so nothing visible is
// lost. Adds to `dashes`; false once
// `dashes` would hold more than kMaxDashes, or the pattern would turn more
// than twice that often (the work is bounded by that, whatever the line's
// length).
bool cutDashes(const QPolygonF& figure, std::span<const qreal> pattern, qreal offset,
               std::vector<Dash>& dashes, const std::optional<QRectF>& window = std::nullopt);

} // namespace vellumark::gdiplus
