// A run of glyphs and the transform that places it: from the run's own
// coordinates to world coordinates (laid-out text) or to device pixels
// (what the painter draws).
#pragma once

#include <QGlyphRun>
#include <QTransform>

namespace vellumark::gdiplus {

struct PlacedGlyphs {
    QGlyphRun run;
    QTransform transform;
};

} // namespace vellumark::gdiplus
