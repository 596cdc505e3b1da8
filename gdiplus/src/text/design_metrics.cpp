/*
 * Reads a face's vertical metrics from the raw bytes of its head, hhea, OS/2 and post tables, at
 * fixed big-endian offsets. parseDesignMetrics does the reading and the size checks;
 * designMetricsOf only fetches the four tables from a QRawFont and passes them on.
 */
#include "text/design_metrics.h"

#include <QRawFont>
#include <algorithm>

namespace vellumark::gdiplus {

namespace {

// Big-endian fields at fixed offsets; the callers check the table sizes.
std::uint16_t readU16(const QByteArray& table, int offset) {
    // Each byte is cast to uint8_t first, so a byte of 0x80 or more is not sign-extended before
    // the shift; e.g. bytes 0x01 0xF4 give 500.
    const auto high = static_cast<std::uint8_t>(table.at(offset));
    const auto low = static_cast<std::uint8_t>(table.at(offset + 1));
    return static_cast<std::uint16_t>((high << 8) | low);
}

std::int16_t readS16(const QByteArray& table, int offset) {
    return static_cast<std::int16_t>(readU16(table, offset));
}

// Negative results become 0 and results over 65535 become 65535, since the unsigned 16-bit fields
// cannot hold them.
std::uint16_t clampToU16(long value) {
    return static_cast<std::uint16_t>(std::clamp(value, 0L, 65535L));
}

} // namespace

std::optional<DesignMetrics> parseDesignMetrics(const QByteArray& head, const QByteArray& hhea,
                                                const QByteArray& os2, const QByteArray& post) {
    constexpr int kHeadUnitsPerEm = 18;
    constexpr int kHheaAscender = 4, kHheaDescender = 6, kHheaLineGap = 8;
    constexpr int kOs2WinAscent = 74, kOs2WinDescent = 76;
    // A table counts as present only if it reaches past the last field read from it, so no read
    // runs off the end.
    const bool hasHhea = hhea.size() >= kHheaLineGap + 2;
    const bool hasOs2 = os2.size() >= kOs2WinDescent + 2;
    if (head.size() < kHeadUnitsPerEm + 2 || (!hasHhea && !hasOs2)) {
        return std::nullopt;
    }
    DesignMetrics metrics;
    metrics.emHeight = readU16(head, kHeadUnitsPerEm);
    // Font divides by emHeight in every per-em ratio, so a zero em height is refused.
    if (metrics.emHeight == 0) {
        return std::nullopt;
    }
    // OS/2's Windows ascent and descent are both unsigned positive distances, while hhea's
    // descender is negative below the baseline, hence the negation; e.g. an hhea ascender of 800
    // and descender of -200 give ascent 800 and descent 200.
    long ascent = hasOs2 ? readU16(os2, kOs2WinAscent) : readS16(hhea, kHheaAscender);
    long descent = hasOs2 ? readU16(os2, kOs2WinDescent) : -readS16(hhea, kHheaDescender);
    metrics.cellAscent = clampToU16(ascent);
    metrics.cellDescent = clampToU16(descent);
    long lineSpacing = ascent + descent;
    if (hasHhea) {
        // hhea's ascender minus descender plus line gap replaces the cell height when it is
        // larger; e.g. a cell of 1000 with 800-(-200)+90 gives 1090.
        const long hheaSpacing = readS16(hhea, kHheaAscender) - readS16(hhea, kHheaDescender) +
                                 readS16(hhea, kHheaLineGap);
        lineSpacing = std::max(lineSpacing, hheaSpacing);
    }
    metrics.lineSpacing = clampToU16(lineSpacing);
    constexpr int kPostUnderlinePosition = 8, kPostUnderlineThickness = 10;
    constexpr int kOs2StrikeoutSize = 26, kOs2StrikeoutPosition = 28;
    // The post and OS/2 positions are negated into the below-is-positive convention; when a table
    // is too short, its fields stay zero.
    if (post.size() >= kPostUnderlineThickness + 2) {
        metrics.underlineOffset = static_cast<std::int16_t>(-readS16(post, kPostUnderlinePosition));
        metrics.underlineThickness = readS16(post, kPostUnderlineThickness);
    }
    if (os2.size() >= kOs2StrikeoutPosition + 2) {
        metrics.strikeoutOffset = static_cast<std::int16_t>(-readS16(os2, kOs2StrikeoutPosition));
        metrics.strikeoutThickness = readS16(os2, kOs2StrikeoutSize);
    }
    return metrics;
}

std::optional<DesignMetrics> designMetricsOf(const QRawFont& face) {
    if (!face.isValid()) {
        return std::nullopt;
    }
    return parseDesignMetrics(face.fontTable("head"), face.fontTable("hhea"),
                              face.fontTable("OS/2"), face.fontTable("post"));
}

} // namespace vellumark::gdiplus
