#include "gdi/gdi_regions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vellumark::gdiplus::gdi {

namespace {

// The published header: dwSize is its own size, iType RDH_RECTANGLES.
constexpr UINT kHeaderBytes = sizeof(RGNDATAHEADER);
constexpr UINT kRectanglesType = 1;
static_assert(kHeaderBytes == 32 && sizeof(RECT) == 16, "the published RGNDATA layout");

INT clampCoordinate(INT value) {
    return std::clamp(value, -kMaxRegionCoordinate, kMaxRegionCoordinate);
}

bool inRange(std::int64_t value) {
    return value >= -kMaxRegionCoordinate && value <= kMaxRegionCoordinate;
}

} // namespace

QRegion rectRegion(INT left, INT top, INT right, INT bottom) {
    const INT x0 = clampCoordinate(std::min(left, right));
    const INT x1 = clampCoordinate(std::max(left, right));
    const INT y0 = clampCoordinate(std::min(top, bottom));
    const INT y1 = clampCoordinate(std::max(top, bottom));
    return QRegion(QRect(x0, y0, x1 - x0, y1 - y0));
}

QRegion regionOfRects(std::span<const QRect> rects) {
    // Uniting halves keeps each union between areas of like size, so n
    // rectangles cost n log n band work rather than the n^2 of adding them
    // one by one.
    if (rects.size() <= 1) {
        return rects.empty() ? QRegion() : QRegion(rects.front());
    }
    const std::size_t half = rects.size() / 2;
    return regionOfRects(rects.first(half)).united(regionOfRects(rects.subspan(half)));
}

std::optional<QRegion> combineRegions(const QRegion& src1, const QRegion& src2, INT mode) {
    switch (mode) {
    case GDIPLUSGDI_RGN_AND:
        return src1.intersected(src2);
    case GDIPLUSGDI_RGN_OR:
        return src1.united(src2);
    case GDIPLUSGDI_RGN_XOR:
        return src1.xored(src2);
    case GDIPLUSGDI_RGN_DIFF:
        return src1.subtracted(src2);
    case GDIPLUSGDI_RGN_COPY:
        return src1;
    default:
        return std::nullopt;
    }
}

std::optional<QRegion> offsetRegion(const QRegion& area, INT x, INT y) {
    if (area.isEmpty()) {
        return area;
    }
    const QRect box = area.boundingRect();
    // Edges as RECT has them, so the right and bottom edges are one past.
    const std::int64_t left = std::int64_t{box.x()} + x;
    const std::int64_t top = std::int64_t{box.y()} + y;
    const std::int64_t right = left + box.width();
    const std::int64_t bottom = top + box.height();
    if (!inRange(left) || !inRange(top) || !inRange(right) || !inRange(bottom)) {
        return std::nullopt;
    }
    return area.translated(x, y);
}

INT regionKind(const QRegion& area) {
    if (area.isEmpty()) {
        return GDIPLUSGDI_NULLREGION;
    }
    return area.rectCount() == 1 ? GDIPLUSGDI_SIMPLEREGION : GDIPLUSGDI_COMPLEXREGION;
}

RECT toRect(const QRect& rect) {
    if (rect.isEmpty()) {
        return RECT{0, 0, 0, 0};
    }
    return RECT{rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

UINT regionDataSize(const QRegion& area) {
    const std::uint64_t bytes =
        kHeaderBytes + std::uint64_t{sizeof(RECT)} * static_cast<std::uint64_t>(area.rectCount());
    return bytes > std::numeric_limits<UINT>::max() ? 0 : static_cast<UINT>(bytes);
}

void writeRegionData(const QRegion& area, RGNDATAHEADER* data) {
    const auto count = static_cast<UINT>(area.rectCount());
    data->dwSize = kHeaderBytes;
    data->iType = kRectanglesType;
    data->nCount = count;
    data->nRgnSize = count * static_cast<UINT>(sizeof(RECT));
    data->rcBound = toRect(area.boundingRect());
    // The rectangles follow the header in the caller's bytes, which need
    // not be aligned for RECT.
    auto* out = reinterpret_cast<unsigned char*>(data) + kHeaderBytes;
    for (const QRect& rect : area) {
        const RECT published = toRect(rect);
        std::memcpy(out, &published, sizeof published);
        out += sizeof published;
    }
}

} // namespace vellumark::gdiplus::gdi
