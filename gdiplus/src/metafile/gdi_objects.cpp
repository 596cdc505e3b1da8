/*
 * Holds a metafile's GDI objects in an index-keyed table whose capacity the metafile declares, and
 * supplies the fixed stock objects. put writes a given index, and putFirstFree reuses a freed
 * index before advancing next_. erase records a freed index only if it lies below next_. Stock
 * objects are shared statics looked up by number, whether or not the stock flag is set.
 */
#include "metafile/gdi_objects.h"

#include <algorithm>

namespace vellumark::gdiplus::metafile {

namespace {

Error badIndex() {
    return Error{InvalidParameter, "object index outside the metafile's table"};
}

GdiBrush solidBrush(std::uint32_t colorRef) {
    return GdiBrush{kBrushSolid, colorRef, 0, {}};
}

} // namespace

void GdiObjectTable::store(std::uint32_t index, GdiObject object) {
    // Not operator[]: the library would export the std::piecewise_construct
    // it takes.
    if (const auto found = held_.find(index); found != held_.end()) {
        found->second = std::move(object);
    } else {
        held_.emplace(index, std::move(object));
    }
}

const GdiObject* stockObject(std::uint32_t index) {
    // The published stock object numbers (WHITE_BRUSH = 0 to DC_PEN = 19),
    // made once and shared.
    static const GdiObject kWhiteBrush = solidBrush(0xFFFFFF);
    static const GdiObject kLightGreyBrush = solidBrush(0xC0C0C0);
    static const GdiObject kGreyBrush = solidBrush(0x808080);
    static const GdiObject kDarkGreyBrush = solidBrush(0x404040);
    static const GdiObject kBlackBrush = solidBrush(0x000000);
    static const GdiObject kNullBrush = GdiBrush{kBrushNull, 0, 0, {}};
    static const GdiObject kWhitePen = GdiPen{kPenSolid, 0, 0xFFFFFF, {}};
    static const GdiObject kBlackPen = GdiPen{kPenSolid, 0, 0x000000, {}};
    static const GdiObject kNullPen = GdiPen{kPenNull, 0, 0, {}};
    static const GdiObject kFixedFont =
        GdiFont{-13, 0, 400, false, false, false, QStringLiteral("monospace")};
    static const GdiObject kVariableFont = GdiFont{-13, 0, 400, false, false, false, QString()};
    // A default-constructed GdiObject.
    static const GdiObject kDefaultPalette;
    // The stock flag is masked off, so the same number is found with or without it. Numbers not
    // listed return nullptr.
    switch (index & ~kStockObjectFlag) {
    case 0:
        return &kWhiteBrush;
    case 1:
        return &kLightGreyBrush;
    case 2:
        return &kGreyBrush;
    case 3:
        return &kDarkGreyBrush;
    case 4:
    case 18: // DC_BRUSH, whose colour records do not set here
        return &kBlackBrush;
    case 5:
        return &kNullBrush;
    case 6:
        return &kWhitePen;
    case 7:
    case 19: // DC_PEN
        return &kBlackPen;
    case 8:
        return &kNullPen;
    case 10:
    case 11:
    case 16:
        return &kFixedFont;
    case 12:
    case 13:
    case 14:
    case 17:
        return &kVariableFont;
    case 15:
        return &kDefaultPalette;
    default:
        return nullptr;
    }
}

GdiObjectTable::GdiObjectTable(std::uint32_t capacity)
    : capacity_(std::min(capacity, kMaxObjects)) {}

Result<void> GdiObjectTable::put(std::uint32_t index, GdiObject object) {
    // This replaces any object already at the index. It neither advances next_ nor removes the
    // index from freed_.
    if (index >= capacity_) {
        return badIndex();
    }
    store(index, std::move(object));
    return success();
}

Result<void> GdiObjectTable::putFirstFree(GdiObject object) {
    std::uint32_t index = 0;
    // Freed indices are reused before next_ moves on. When neither is available, the table reports
    // it is full.
    if (!freed_.empty()) {
        index = *freed_.begin();
        freed_.erase(freed_.begin());
    } else if (next_ < capacity_) {
        index = next_++;
    } else {
        return Error{InvalidParameter, "the metafile's object table is full"};
    }
    store(index, std::move(object));
    return success();
}

Result<const GdiObject*> GdiObjectTable::get(std::uint32_t index) const {
    const auto found = held_.find(index);
    // Indices that were never stored or have been erased fail the same way as out-of-range
    // indices.
    if (found == held_.end()) {
        return badIndex();
    }
    return &found->second;
}

Result<void> GdiObjectTable::erase(std::uint32_t index) {
    if (index >= capacity_) {
        return badIndex();
    }
    // Deleting an empty slot changes nothing, as GDI has it.
    if (held_.erase(index) != 0 && index < next_) {
        freed_.insert(index);
    }
    return success();
}

} // namespace vellumark::gdiplus::metafile
