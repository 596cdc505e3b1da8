// Driver strings: glyphs placed one by one at positions the caller gives,
// with no shaping, wrapping or fallback. Vertical strings turn every glyph
// a quarter clockwise and advance down the page, as vertical text does.
#pragma once

#include "core/result.h"
#include "gdiplus/gdiplus.h"
#include "graphics/placed_glyphs.h"
#include "text/font.h"

#include <QGlyphRun>
#include <QRectF>
#include <QTransform>

namespace vellumark::gdiplus {

struct DriverGlyphs {
    // Glyphs at layout size; the transform scales them to the em size and
    // applies the caller's matrix.
    PlacedGlyphs glyphs;
    // The cells of the glyphs (advance by ascent plus descent, across and
    // down for vertical strings), world units.
    QRectF bounds;
};

// `units` code units, `positions` one per unit (only the first with
// DriverStringOptionsRealizedAdvance); the caller has checked the pointers.
DriverGlyphs layDriverString(const UINT16* units, int count, const Font& font, qreal emWorld,
                             const GpPointF* positions, INT flags, const QTransform& matrix);

} // namespace vellumark::gdiplus
