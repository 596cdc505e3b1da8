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

std::optional<GdiObject> stockObject(std::uint32_t index) {
    // The published stock object numbers (WHITE_BRUSH = 0 to DC_PEN = 19).
    switch (index & ~kStockObjectFlag) {
    case 0:
        return solidBrush(0xFFFFFF);
    case 1:
        return solidBrush(0xC0C0C0);
    case 2:
        return solidBrush(0x808080);
    case 3:
        return solidBrush(0x404040);
    case 4:
    case 18: // DC_BRUSH, whose colour records do not set here
        return solidBrush(0x000000);
    case 5:
        return GdiBrush{kBrushNull, 0, 0, {}};
    case 6:
        return GdiPen{kPenSolid, 0, 0xFFFFFF};
    case 7:
    case 19: // DC_PEN
        return GdiPen{kPenSolid, 0, 0x000000};
    case 8:
        return GdiPen{kPenNull, 0, 0};
    case 10:
    case 11:
    case 16:
        return GdiFont{-13, 0, 400, false, false, false, QStringLiteral("monospace")};
    case 12:
    case 13:
    case 14:
    case 17:
        return GdiFont{-13, 0, 400, false, false, false, QString()};
    case 15:
        return GdiObject{}; // the default palette
    default:
        return std::nullopt;
    }
}

GdiObjectTable::GdiObjectTable(std::uint32_t capacity)
    : capacity_(std::min(capacity, kMaxObjects)) {}

Result<void> GdiObjectTable::put(std::uint32_t index, GdiObject object) {
    if (index >= capacity_) {
        return badIndex();
    }
    store(index, std::move(object));
    return success();
}

Result<void> GdiObjectTable::putFirstFree(GdiObject object) {
    std::uint32_t index = 0;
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
