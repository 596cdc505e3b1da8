// Region: the wrapper over a native region, an area of the plane built from
// rectangles, paths, GDI regions and other regions. Surfaces fill with it,
// clip to it and hand clips back in it (Graphics::FillRegion, SetClipRegion,
// GetClip).
//
// One class level holds the handle: SetNativeHandle stores it and calls
// nothing further, so the base's handle and the region handle are always
// equal. The place a derived level would take (SetDerivedHandle) is unused;
// the release operation is DeleteRegion.
//
// Conventions of every operation: each flat call's status goes to
// LastStatus; a boolean result is true when the last status is Ok; a query
// returns what the library wrote into a zeroed variable, whatever the status.
// Paths, matrices, surfaces and other regions are any objects whose
// GetHandle names one; an object holding nothing contributes 0. Combine
// modes pass unchanged (0 replace to 5 complement); left out, they
// intersect.
#pragma once

#include "imaging/imaging_object.h"
#include "platform/types.h"

#include <cstdint>
#include <gdiplus/gdiplus.h>
#include <vector>

namespace vellumark::imaging {

class Region : public ImagingObject {
public:
    Region() = default;
    ~Region() override;

    // Stores the region handle; nothing further.
    void SetNativeHandle(GpHandle handle) override;
    bool ReleaseNative() override;

    // False without a call (LastStatus untouched) when no region is held;
    // otherwise deletes it and clears the handles.
    virtual bool DeleteRegion();

    // Creation. Each stores the new region whatever the status (0 on
    // failure) and does not delete a region held before: release first.

    // The infinite region.
    virtual bool CreateRegion();
    virtual bool CreateRegionRect(const GpRectF& rect);
    virtual bool CreateRegionRectI(const GpRect& rect);
    virtual bool CreateRegionPath(const ImagingObject& path);
    // The area of a GDI region; the GDI region stays the caller's.
    virtual bool CreateRegionHrgn(HRGN hrgn);
    // Reads region data as GetRegionData writes it. `size` is passed as
    // given, whatever the length of `data`; empty data is a null block.
    virtual bool CreateRegionRgnData(const Bytes& data, std::int32_t size);
    // Hands an independent copy to `target`'s SetHandle (0 when the clone
    // fails); the target then owns it.
    virtual bool CloneRegion(ImagingObject& target);

    // Changes in place.
    virtual bool SetInfinite();
    virtual bool SetEmpty();
    virtual bool CombineRegionRect(const GpRectF& rect, GpCombineMode mode = CombineModeIntersect);
    virtual bool CombineRegionRectI(const GpRect& rect, GpCombineMode mode = CombineModeIntersect);
    virtual bool CombineRegionRegion(const ImagingObject& region,
                                     GpCombineMode mode = CombineModeIntersect);
    virtual bool CombineRegionPath(const ImagingObject& path,
                                   GpCombineMode mode = CombineModeIntersect);
    virtual bool TranslateRegion(float dx, float dy);
    virtual bool TranslateRegionI(std::int32_t dx, std::int32_t dy);
    virtual bool TransformRegion(const ImagingObject& matrix);

    // Queries. The bounds are in the surface's world coordinates; all zero
    // when the call fails.
    virtual GpRectF GetRegionBounds(const ImagingObject& graphics);
    virtual GpRect GetRegionBoundsI(const ImagingObject& graphics);
    // The bytes GetRegionData needs; 0 when the call fails.
    virtual std::uint32_t GetRegionDataSize();
    // bufferSize zeroed bytes that the library fills with the region's data
    // (a negative size is an empty buffer). When `sizeFilled` is given, the
    // library writes into it how many bytes it wrote.
    virtual Bytes GetRegionData(std::int32_t bufferSize, std::int32_t* sizeFilled = nullptr);
    // A new GDI region of the area in the surface's device pixels, owned by
    // the caller; 0 when the call fails.
    virtual HRGN GetRegionHRgn(const ImagingObject& graphics);

    // Tests: true exactly when the library answers yes; false on failure.
    virtual bool IsEmptyRegion(const ImagingObject& graphics);
    virtual bool IsInfiniteRegion(const ImagingObject& graphics);
    virtual bool IsEqualRegion(const ImagingObject& region, const ImagingObject& graphics);
    virtual bool IsVisibleRegionPoint(const GpPointF& point, const ImagingObject& graphics);
    virtual bool IsVisibleRegionPointI(const GpPoint& point, const ImagingObject& graphics);
    virtual bool IsVisibleRegionRect(const GpRectF& rect, const ImagingObject& graphics);
    virtual bool IsVisibleRegionRectI(const GpRect& rect, const ImagingObject& graphics);

    // Scan rectangles: the area after `matrix` as horizontal bands.
    // 0 when the call fails.
    virtual std::uint32_t GetRegionScansCount(const ImagingObject& matrix);
    // Replaces `rects` with the region's scan rectangles and returns how many
    // the library wrote. When counting fails, `rects` keeps its contents and
    // 0 comes back.
    virtual std::int32_t GetRegionScans(const ImagingObject& matrix, std::vector<GpRectF>& rects);
    virtual std::int32_t GetRegionScansI(const ImagingObject& matrix, std::vector<GpRect>& rects);

private:
    template <typename Record, typename Scans>
    std::int32_t ReplaceWithScans(const ImagingObject& matrix, std::vector<Record>& rects,
                                  Scans&& scans);

    GpRegion region_ = 0;
};

} // namespace vellumark::imaging
