/*
 * Turns a driver string into a glyph run: code units become glyph indices, each glyph gets a
 * position, and one transform carries the run from layout size into the caller's world. Positions
 * come from the caller glyph by glyph, or from the first position plus the font's advances when
 * realized advance is set. Vertical strings place each glyph turned a quarter and stack them down
 * the page. The glyph cells are gathered as world-unit bounds along the way.
 */
#include "text/driver_string.h"

#include <QRawFont>
#include <vector>

namespace vellumark::gdiplus {

DriverGlyphs layDriverString(const UINT16* units, int count, const Font& font, qreal emWorld,
                             const GpPointF* positions, INT flags, const QTransform& matrix) {
    // Glyphs are laid out at Font::kLayoutPixelSize and scaled afterwards; e.g. an em of 16 world
    // units gives a scale of 0.25.
    const qreal scale = emWorld / Font::kLayoutPixelSize;
    const QRawFont raw = QRawFont::fromFont(font.layoutFont());
    const bool lookUp = (flags & DriverStringOptionsCmapLookup) != 0;
    const bool realized = (flags & DriverStringOptionsRealizedAdvance) != 0;
    const bool vertical = (flags & DriverStringOptionsVertical) != 0;

    // One glyph per code point; a surrogate pair takes the position of its
    // first unit.
    QList<quint32> glyphs;
    std::vector<int> firstUnits;
    for (int i = 0; i < count; ++i) {
        const auto unit = static_cast<char16_t>(units[i]);
        // Without CMAP lookup each code unit is itself a glyph index. With it, a surrogate pair is
        // looked up as one character and both units are consumed; firstUnits records which unit
        // each glyph came from.
        const bool pair = lookUp && QChar::isHighSurrogate(unit) && i + 1 < count &&
                          QChar::isLowSurrogate(static_cast<char16_t>(units[i + 1]));
        quint32 glyph = unit;
        if (lookUp) {
            const QChar chars[2] = {QChar(unit),
                                    QChar(pair ? static_cast<char16_t>(units[i + 1]) : 0)};
            quint32 found[2] = {0, 0};
            int made = 2;
            raw.glyphIndexesForChars(chars, pair ? 2 : 1, found, &made);
            glyph = found[0];
        }
        glyphs.append(glyph);
        firstUnits.push_back(i);
        if (pair) {
            ++i;
        }
    }
    // Advances are measured at layout size, so they are multiplied by scale before use.
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    QList<QPointF> placed;
    QRectF bounds;
    const qreal ascent = font.ascent(emWorld);
    const qreal descent = font.descent(emWorld);
    const qreal cell = ascent + descent;
    // Vertical glyphs turn a quarter clockwise about their position and
    // run down the page, their cell centred on the position across it; the
    // glyph run is drawn turned, so each position is given turned back.
    const QTransform turn = vertical ? QTransform(0, 1, -1, 0, 0, 0) : QTransform();
    // Positions go through the inverse of the turn because the run's transform applies the turn
    // again, so each glyph's origin lands on its given position.
    const QTransform unturn = turn.inverted();
    // E.g. with ascent 12 and descent 4, the turned cell spans 4 left and 12 right of the origin;
    // a shift of -4 leaves 8 on each side.
    const QPointF centring = vertical ? QPointF((descent - ascent) / 2, 0) : QPointF();
    QPointF pen(static_cast<qreal>(positions[0].X), static_cast<qreal>(positions[0].Y));
    for (qsizetype g = 0; g < glyphs.size(); ++g) {
        // Without realized advance, each glyph takes the caller's position for its first unit.
        // With it, only positions[0] is read, and the pen moves by each scaled advance.
        if (!realized) {
            const GpPointF& given = positions[firstUnits[static_cast<std::size_t>(g)]];
            pen = QPointF(static_cast<qreal>(given.X), static_cast<qreal>(given.Y));
        }
        placed.append(unturn.map((pen + centring) / scale));
        // value(g) gives a zero advance if Qt returned fewer advances than glyphs.
        const qreal advance = advances.value(g).x() * scale;
        bounds |= vertical ? QRectF(pen.x() - cell / 2, pen.y(), cell, advance)
                           : QRectF(pen.x(), pen.y() - ascent, advance, cell);
        if (realized) {
            pen += vertical ? QPointF(0, advance) : QPointF(advance, 0);
        }
    }
    DriverGlyphs out;
    out.glyphs.run.setRawFont(raw);
    out.glyphs.run.setGlyphIndexes(glyphs);
    out.glyphs.run.setPositions(placed);
    // The order is turn, then scale from layout size to the em, then the caller's matrix, since
    // QTransform products apply left to right.
    out.glyphs.transform = turn * QTransform::fromScale(scale, scale) * matrix;
    // The cells are boxed in world units and then mapped, so under a rotation this is the box of
    // the rotated cells.
    out.bounds = matrix.mapRect(bounds);
    return out;
}

} // namespace vellumark::gdiplus
