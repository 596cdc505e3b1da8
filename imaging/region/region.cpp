#include "imaging/region/region.h"

#include "imaging/last_status.h"
#include "platform/binding/flat_api.h"

#include <limits>

namespace vellumark::imaging {

Region::~Region() {
    Destroy();
}

void Region::SetNativeHandle(GpHandle handle) {
    region_ = handle;
}

bool Region::ReleaseNative() {
    return DeleteRegion();
}

bool Region::DeleteRegion() {
    return ReleaseWith(region_, binding::GdipDeleteRegion);
}

// ---- Creation -------------------------------------------------------------------

bool Region::CreateRegion() {
    const bool created = StoreStatus(binding::GdipCreateRegion(&region_));
    ImagingObject::SetHandle(region_);
    return created;
}

bool Region::CreateRegionRect(const GpRectF& rect) {
    const bool created = StoreStatus(binding::GdipCreateRegionRect(&rect, &region_));
    ImagingObject::SetHandle(region_);
    return created;
}

bool Region::CreateRegionRectI(const GpRect& rect) {
    const bool created = StoreStatus(binding::GdipCreateRegionRectI(&rect, &region_));
    ImagingObject::SetHandle(region_);
    return created;
}

bool Region::CreateRegionPath(const ImagingObject& path) {
    const bool created = StoreStatus(binding::GdipCreateRegionPath(path.GetHandle(), &region_));
    ImagingObject::SetHandle(region_);
    return created;
}

bool Region::CreateRegionHrgn(HRGN hrgn) {
    const bool created = StoreStatus(binding::GdipCreateRegionHrgn(hrgn, &region_));
    ImagingObject::SetHandle(region_);
    return created;
}

bool Region::CreateRegionRgnData(const Bytes& data, std::int32_t size) {
    const BYTE* bytes = data.empty() ? nullptr : data.data();
    const bool created = StoreStatus(binding::GdipCreateRegionRgnData(bytes, size, &region_));
    ImagingObject::SetHandle(region_);
    return created;
}

bool Region::CloneRegion(ImagingObject& target) {
    GpRegion clone = 0;
    const bool cloned = StoreStatus(binding::GdipCloneRegion(region_, &clone));
    target.SetHandle(clone);
    return cloned;
}

// ---- Changes in place -------------------------------------------------------------

bool Region::SetInfinite() {
    return StoreStatus(binding::GdipSetInfinite(region_));
}

bool Region::SetEmpty() {
    return StoreStatus(binding::GdipSetEmpty(region_));
}

bool Region::CombineRegionRect(const GpRectF& rect, GpCombineMode mode) {
    return StoreStatus(binding::GdipCombineRegionRect(region_, &rect, mode));
}

bool Region::CombineRegionRectI(const GpRect& rect, GpCombineMode mode) {
    return StoreStatus(binding::GdipCombineRegionRectI(region_, &rect, mode));
}

bool Region::CombineRegionRegion(const ImagingObject& region, GpCombineMode mode) {
    return StoreStatus(binding::GdipCombineRegionRegion(region_, region.GetHandle(), mode));
}

bool Region::CombineRegionPath(const ImagingObject& path, GpCombineMode mode) {
    return StoreStatus(binding::GdipCombineRegionPath(region_, path.GetHandle(), mode));
}

bool Region::TranslateRegion(float dx, float dy) {
    return StoreStatus(binding::GdipTranslateRegion(region_, dx, dy));
}

bool Region::TranslateRegionI(std::int32_t dx, std::int32_t dy) {
    return StoreStatus(binding::GdipTranslateRegionI(region_, dx, dy));
}

bool Region::TransformRegion(const ImagingObject& matrix) {
    return StoreStatus(binding::GdipTransformRegion(region_, matrix.GetHandle()));
}

// ---- Queries ----------------------------------------------------------------------

GpRectF Region::GetRegionBounds(const ImagingObject& graphics) {
    GpRectF bounds{};
    StoreStatus(binding::GdipGetRegionBounds(region_, graphics.GetHandle(), &bounds));
    return bounds;
}

GpRect Region::GetRegionBoundsI(const ImagingObject& graphics) {
    GpRect bounds{};
    StoreStatus(binding::GdipGetRegionBoundsI(region_, graphics.GetHandle(), &bounds));
    return bounds;
}

std::uint32_t Region::GetRegionDataSize() {
    UINT size = 0;
    StoreStatus(binding::GdipGetRegionDataSize(region_, &size));
    return size;
}

Bytes Region::GetRegionData(std::int32_t bufferSize, std::int32_t* sizeFilled) {
    // A negative size cannot be a buffer: the library is told there is no
    // room rather than handed a size its null buffer does not have.
    const std::int32_t room = bufferSize > 0 ? bufferSize : 0;
    Bytes buffer(static_cast<std::size_t>(room));
    BYTE* bytes = buffer.empty() ? nullptr : buffer.data();
    // The library counts in UINT; the caller's variable keeps its value
    // unless the library writes one.
    UINT filled = sizeFilled != nullptr ? static_cast<UINT>(*sizeFilled) : 0;
    StoreStatus(binding::GdipGetRegionData(region_, bytes, static_cast<UINT>(room),
                                           sizeFilled != nullptr ? &filled : nullptr));
    if (sizeFilled != nullptr) {
        *sizeFilled = static_cast<std::int32_t>(filled);
    }
    return buffer;
}

HRGN Region::GetRegionHRgn(const ImagingObject& graphics) {
    HRGN hrgn = 0;
    StoreStatus(binding::GdipGetRegionHRgn(region_, graphics.GetHandle(), &hrgn));
    return hrgn;
}

// ---- Tests ------------------------------------------------------------------------

bool Region::IsEmptyRegion(const ImagingObject& graphics) {
    BOOL result = 0;
    StoreStatus(binding::GdipIsEmptyRegion(region_, graphics.GetHandle(), &result));
    return result != 0;
}

bool Region::IsInfiniteRegion(const ImagingObject& graphics) {
    BOOL result = 0;
    StoreStatus(binding::GdipIsInfiniteRegion(region_, graphics.GetHandle(), &result));
    return result != 0;
}

bool Region::IsEqualRegion(const ImagingObject& region, const ImagingObject& graphics) {
    BOOL result = 0;
    StoreStatus(
        binding::GdipIsEqualRegion(region_, region.GetHandle(), graphics.GetHandle(), &result));
    return result != 0;
}

bool Region::IsVisibleRegionPoint(const GpPointF& point, const ImagingObject& graphics) {
    BOOL result = 0;
    StoreStatus(binding::GdipIsVisibleRegionPoint(region_, point.X, point.Y, graphics.GetHandle(),
                                                  &result));
    return result != 0;
}

bool Region::IsVisibleRegionPointI(const GpPoint& point, const ImagingObject& graphics) {
    BOOL result = 0;
    StoreStatus(binding::GdipIsVisibleRegionPointI(region_, point.X, point.Y, graphics.GetHandle(),
                                                   &result));
    return result != 0;
}

bool Region::IsVisibleRegionRect(const GpRectF& rect, const ImagingObject& graphics) {
    BOOL result = 0;
    StoreStatus(binding::GdipIsVisibleRegionRect(region_, rect.X, rect.Y, rect.Width, rect.Height,
                                                 graphics.GetHandle(), &result));
    return result != 0;
}

bool Region::IsVisibleRegionRectI(const GpRect& rect, const ImagingObject& graphics) {
    BOOL result = 0;
    StoreStatus(binding::GdipIsVisibleRegionRectI(region_, rect.X, rect.Y, rect.Width, rect.Height,
                                                  graphics.GetHandle(), &result));
    return result != 0;
}

// ---- Scan rectangles --------------------------------------------------------------

std::uint32_t Region::GetRegionScansCount(const ImagingObject& matrix) {
    UINT count = 0;
    StoreStatus(binding::GdipGetRegionScansCount(region_, &count, matrix.GetHandle()));
    return count;
}

template <typename Record, typename Scans>
std::int32_t Region::ReplaceWithScans(const ImagingObject& matrix, std::vector<Record>& rects,
                                      Scans&& scans) {
    const GpMatrix matrixHandle = matrix.GetHandle();
    UINT needed = 0;
    if (!StoreStatus(binding::GdipGetRegionScansCount(region_, &needed, matrixHandle))) {
        return 0;
    }
    // The count travels back as an INT; a larger one cannot be asked for.
    if (needed > static_cast<UINT>(std::numeric_limits<INT>::max())) {
        StoreStatus(ValueOverflow);
        return 0;
    }
    // The new records are one contiguous zeroed block already, so the
    // library writes straight into them.
    rects.assign(needed, Record{});
    INT count = static_cast<INT>(needed);
    StoreStatus(scans(rects.empty() ? nullptr : rects.data(), &count, matrixHandle));
    return count;
}

std::int32_t Region::GetRegionScans(const ImagingObject& matrix, std::vector<GpRectF>& rects) {
    return ReplaceWithScans(matrix, rects, [&](GpRectF* block, INT* count, GpMatrix handle) {
        return binding::GdipGetRegionScans(region_, block, count, handle);
    });
}

std::int32_t Region::GetRegionScansI(const ImagingObject& matrix, std::vector<GpRect>& rects) {
    return ReplaceWithScans(matrix, rects, [&](GpRect* block, INT* count, GpMatrix handle) {
        return binding::GdipGetRegionScansI(region_, block, count, handle);
    });
}

} // namespace vellumark::imaging
