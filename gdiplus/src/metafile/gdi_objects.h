// The objects classic (EMF and WMF) records create and select into the
// device context: pens, brushes and fonts as the records describe them,
// the stock objects records name by index with the high bit set, and the
// bounded table the records' object indexes point into.
#pragma once

#include "core/result.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace vellumark::gdiplus::metafile {

// A COLORREF (0x00BBGGRR) as an opaque ARGB colour.
inline std::uint32_t argbFromColorRef(std::uint32_t colorRef) {
    return 0xFF000000U | ((colorRef & 0xFFU) << 16) | (colorRef & 0xFF00U) |
           ((colorRef >> 16) & 0xFFU);
}

// Pen styles (the low bits of the style field), end caps and joins.
inline constexpr std::uint32_t kPenStyleMask = 0x0F;
inline constexpr std::uint32_t kPenSolid = 0;
inline constexpr std::uint32_t kPenDash = 1;
inline constexpr std::uint32_t kPenDot = 2;
inline constexpr std::uint32_t kPenDashDot = 3;
inline constexpr std::uint32_t kPenDashDotDot = 4;
inline constexpr std::uint32_t kPenNull = 5;
inline constexpr std::uint32_t kPenUserStyle = 7;
// At most this many dash and gap lengths in a user style, as GDI allows.
inline constexpr std::uint32_t kMaxPenStyleEntries = 16;
inline constexpr std::uint32_t kPenEndCapMask = 0x0F00;
inline constexpr std::uint32_t kPenJoinMask = 0xF000;

// Brush styles and hatch patterns.
inline constexpr std::uint32_t kBrushSolid = 0;
inline constexpr std::uint32_t kBrushNull = 1;
inline constexpr std::uint32_t kBrushHatched = 2;
inline constexpr std::uint32_t kBrushPattern = 3;

struct GdiPen {
    std::uint32_t style = kPenSolid;
    // Logical units; 0 draws one device pixel wide.
    std::int32_t width = 0;
    std::uint32_t colorRef = 0;
    // A user style's dash and gap lengths, in logical units (device pixels
    // for a pen one pixel wide).
    std::vector<std::uint32_t> styleEntries;
};

struct GdiBrush {
    std::uint32_t style = kBrushSolid;
    std::uint32_t colorRef = 0xFFFFFF;
    std::uint32_t hatch = 0;
    // The picture of a pattern brush.
    QImage pattern;
};

struct GdiFont {
    // Logical units: negative is the em height, positive the cell height.
    std::int32_t height = 0;
    std::int32_t escapement = 0;
    std::int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QString face;
};

// Palettes and regions are kept only so that selecting or deleting them
// is not an error.
using GdiObject = std::variant<std::monostate, GdiPen, GdiBrush, GdiFont>;

// Bit 31 of an object index names a stock object.
inline constexpr std::uint32_t kStockObjectFlag = 0x80000000U;
// The stock object of a published index; null for indexes that name none.
const GdiObject* stockObject(std::uint32_t index);

// The object table of one playback. EMF records name the slot; WMF records
// take the lowest free one. The header's table size bounds the indexes.
class GdiObjectTable {
public:
    static constexpr std::uint32_t kMaxObjects = 65535;
    explicit GdiObjectTable(std::uint32_t capacity);

    // InvalidParameter for an index past the table.
    Result<void> put(std::uint32_t index, GdiObject object);
    // InvalidParameter when the table is full.
    Result<void> putFirstFree(GdiObject object);
    // InvalidParameter for an empty slot or an index past the table.
    Result<const GdiObject*> get(std::uint32_t index) const;
    // InvalidParameter for an index past the table.
    Result<void> erase(std::uint32_t index);

private:
    void store(std::uint32_t index, GdiObject object);

    std::uint32_t capacity_;
    std::map<std::uint32_t, GdiObject> held_;
    // Slots freed below next_, so the lowest free slot is found at once.
    std::set<std::uint32_t> freed_;
    std::uint32_t next_ = 0;
};

} // namespace vellumark::gdiplus::metafile
