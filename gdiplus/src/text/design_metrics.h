// A face's vertical metrics in design units, read from its own tables as
// the published family queries report them: the em height from head, the
// cell ascent and descent from OS/2's Windows metrics, the line spacing from
// hhea (ascender, descender and line gap), never less than the cell.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

class QRawFont;

namespace vellumark::gdiplus {

struct DesignMetrics {
    std::uint16_t emHeight = 0;
    std::uint16_t cellAscent = 0;
    std::uint16_t cellDescent = 0;
    std::uint16_t lineSpacing = 0;
    // Decorations, from post and OS/2: below (positive) or above the
    // baseline, and thickness. Zero when the font has no such table.
    std::int16_t underlineOffset = 0;
    std::int16_t underlineThickness = 0;
    std::int16_t strikeoutOffset = 0;
    std::int16_t strikeoutThickness = 0;
};

// Nothing when head is missing or a table is too short for what it must
// hold; hhea or OS/2 alone is enough for the rest.
std::optional<DesignMetrics> parseDesignMetrics(const QByteArray& head, const QByteArray& hhea,
                                                const QByteArray& os2, const QByteArray& post);
std::optional<DesignMetrics> designMetricsOf(const QRawFont& face);

} // namespace vellumark::gdiplus
