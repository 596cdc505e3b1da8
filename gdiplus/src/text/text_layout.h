// Lays a string out in a rectangle the way the flat API's text functions
// do: hot-key prefixes, paragraphs at line feeds, word wrapping inside the
// rectangle less the format's padding, lines spaced by the family's line
// spacing, alignment and line alignment, trimming of the last line (or of
// every over-long line when lines do not wrap), right-to-left and vertical
// text. Qt shapes and breaks each paragraph; this class places the lines.
//
// Text is shaped at Font::kLayoutPixelSize and scaled to the em size in
// world units, so positions do not depend on the surface's resolution. The
// layout frame runs along the lines (u) and across them (v); `frame` maps it
// to world coordinates, turning it for vertical text.
#pragma once

#include "core/result.h"
#include "graphics/placed_glyphs.h"
#include "text/font.h"
#include "text/string_format.h"

#include <QGlyphRun>
#include <QPainterPath>
#include <QRectF>
#include <QStringView>
#include <QTextLayout>
#include <QTransform>
#include <memory>
#include <optional>
#include <vector>

namespace vellumark::gdiplus {

class TextLayout {
public:
    // `rect` is in world units; a width or height of 0 sets no limit.
    static TextLayout lay(QStringView text, const Font& font, qreal emWorld,
                          const TextFormatSettings& format, const QRectF& rect);

    // The glyph runs at layout size, each with its transform to world
    // coordinates.
    std::vector<PlacedGlyphs> glyphRuns() const;
    // Underlines and strike-outs (the font's, and hot keys' underlines), as
    // an area in world coordinates.
    QPainterPath decorations() const;

    // The lines' box with the padding, in world coordinates.
    QRectF boundingBox() const { return boundingBox_; }
    // Code units of the caller's text up to the end of the last line shown.
    int codepointsFitted() const { return codepointsFitted_; }
    int linesFilled() const { return static_cast<int>(lines_.size()); }
    // What drawing is cut to (world coordinates), or nothing without a clip.
    std::optional<QRectF> clipRect() const { return clipRect_; }
    // The world rectangles covering code units [first, first + length) of
    // the caller's text, one or more per line the range touches.
    std::vector<QRectF> rangeRects(int first, int length) const;

private:
    struct Line {
        std::shared_ptr<QTextLayout> layout;
        int lineIndex = 0;
        // Display-text index of the layout's first character, and the
        // display range the line shows.
        int layoutStart = 0;
        int displayStart = 0;
        int displayEnd = 0;
        // Where the line's paragraph ends, before and after its line break.
        int paragraphEnd = 0;
        int paragraphNext = 0;
        // A trimmed line is laid out on its own: the shown text is
        // [displayStart, displayStart + keptHead) of the display text, an
        // ellipsis, then [tailStart, displayEnd).
        bool trimmed = false;
        int keptHead = 0;
        int ellipsisLength = 0;
        int tailStart = 0;
        // Frame position of the line's box (left edge of its text, top), and
        // its width in world units.
        qreal u = 0;
        qreal v = 0;
        qreal width = 0;
        // Where the box starts in Qt's line, layout pixels.
        qreal left = 0;
    };

    std::optional<int> layoutIndex(const Line& line, int displayIndex) const;

    qreal scale_ = 1;
    qreal lineSpacing_ = 0;
    qreal ascent_ = 0;
    qreal padding_ = 0;
    QTransform frame_;
    std::vector<Line> lines_;
    // Display text index -> caller's code unit, and back.
    std::vector<int> displayToSource_;
    std::vector<int> sourceToDisplay_;
    QRectF boundingBox_;
    int codepointsFitted_ = 0;
    std::optional<QRectF> clipRect_;
    // Decorations: display indices of hot keys, the font's own lines, and
    // where lines go below (positive) or above the baseline, world units.
    std::vector<int> hotkeys_;
    bool underline_ = false;
    bool strikeOut_ = false;
    qreal underlineOffset_ = 0;
    qreal strikeOutOffset_ = 0;
    qreal decorationThickness_ = 0;
};

} // namespace vellumark::gdiplus
