// The clip, the visibility tests, saved states and containers. All of them
// live in the native surface; this object keeps nothing of them.
#include "imaging/graphics/graphics.h"
#include "imaging/last_status.h"
#include "platform/binding/flat_api.h"

namespace vellumark::imaging {

// ---- Setting and moving the clip -----------------------------------------------

bool Graphics::SetClipGraphics(const ImagingObject& other, GpCombineMode mode) {
    return StoreStatus(binding::GdipSetClipGraphics(graphics_, other.GetHandle(), mode));
}

bool Graphics::SetClipPath(const ImagingObject& path, GpCombineMode mode) {
    return StoreStatus(binding::GdipSetClipPath(graphics_, path.GetHandle(), mode));
}

bool Graphics::SetClipRect(float x, float y, float width, float height, GpCombineMode mode) {
    return StoreStatus(binding::GdipSetClipRect(graphics_, x, y, width, height, mode));
}

bool Graphics::SetClipRectI(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                            GpCombineMode mode) {
    return StoreStatus(binding::GdipSetClipRectI(graphics_, x, y, width, height, mode));
}

bool Graphics::SetClipRegion(const ImagingObject& region, GpCombineMode mode) {
    return StoreStatus(binding::GdipSetClipRegion(graphics_, region.GetHandle(), mode));
}

bool Graphics::SetClipHrgn(HRGN hrgn, GpCombineMode mode) {
    return StoreStatus(binding::GdipSetClipHrgn(graphics_, hrgn, mode));
}

bool Graphics::ResetClip() {
    return StoreStatus(binding::GdipResetClip(graphics_));
}

bool Graphics::TranslateClip(float dx, float dy) {
    return StoreStatus(binding::GdipTranslateClip(graphics_, dx, dy));
}

bool Graphics::TranslateClipI(std::int32_t dx, std::int32_t dy) {
    return StoreStatus(binding::GdipTranslateClipI(graphics_, dx, dy));
}

// ---- Reading the clip -------------------------------------------------------------

bool Graphics::GetClip(ImagingObject& region) {
    // The library copies the clip into a region that exists already. Giving
    // the object a fresh one each time means the caller need not have made
    // one, and the copy never lands in a region someone else still uses.
    GpRegion fresh = 0;
    StoreStatus(binding::GdipCreateRegion(&fresh));
    region.SetHandle(fresh);
    return StoreStatus(binding::GdipGetClip(graphics_, region.GetHandle()));
}

GpRectF Graphics::GetClipBounds() {
    GpRectF bounds{};
    StoreStatus(binding::GdipGetClipBounds(graphics_, &bounds));
    return bounds;
}

GpRect Graphics::GetClipBoundsI() {
    GpRect bounds{};
    StoreStatus(binding::GdipGetClipBoundsI(graphics_, &bounds));
    return bounds;
}

GpRectF Graphics::GetVisibleClipBounds() {
    GpRectF bounds{};
    StoreStatus(binding::GdipGetVisibleClipBounds(graphics_, &bounds));
    return bounds;
}

GpRect Graphics::GetVisibleClipBoundsI() {
    GpRect bounds{};
    StoreStatus(binding::GdipGetVisibleClipBoundsI(graphics_, &bounds));
    return bounds;
}

// ---- Visibility tests ---------------------------------------------------------------

bool Graphics::IsClipEmpty() {
    BOOL result = 0;
    StoreStatus(binding::GdipIsClipEmpty(graphics_, &result));
    return result != 0;
}

bool Graphics::IsVisibleClipEmpty() {
    BOOL result = 0;
    StoreStatus(binding::GdipIsVisibleClipEmpty(graphics_, &result));
    return result != 0;
}

bool Graphics::IsVisiblePoint(float x, float y) {
    BOOL result = 0;
    StoreStatus(binding::GdipIsVisiblePoint(graphics_, x, y, &result));
    return result != 0;
}

bool Graphics::IsVisiblePointI(std::int32_t x, std::int32_t y) {
    BOOL result = 0;
    StoreStatus(binding::GdipIsVisiblePointI(graphics_, x, y, &result));
    return result != 0;
}

bool Graphics::IsVisibleRect(float x, float y, float width, float height) {
    BOOL result = 0;
    StoreStatus(binding::GdipIsVisibleRect(graphics_, x, y, width, height, &result));
    return result != 0;
}

bool Graphics::IsVisibleRectI(std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height) {
    BOOL result = 0;
    StoreStatus(binding::GdipIsVisibleRectI(graphics_, x, y, width, height, &result));
    return result != 0;
}

// ---- Saved states and containers -----------------------------------------------------

GraphicsState Graphics::SaveGraphics() {
    GraphicsState state = 0;
    StoreStatus(binding::GdipSaveGraphics(graphics_, &state));
    return state;
}

bool Graphics::RestoreGraphics(GraphicsState state) {
    return StoreStatus(binding::GdipRestoreGraphics(graphics_, state));
}

GraphicsContainer Graphics::BeginContainer(const GpRectF& destination, const GpRectF& source,
                                           GpUnit unit) {
    GraphicsContainer state = 0;
    StoreStatus(binding::GdipBeginContainer(graphics_, &destination, &source, unit, &state));
    return state;
}

GraphicsContainer Graphics::BeginContainerI(const GpRect& destination, const GpRect& source,
                                            GpUnit unit) {
    GraphicsContainer state = 0;
    StoreStatus(binding::GdipBeginContainerI(graphics_, &destination, &source, unit, &state));
    return state;
}

GraphicsContainer Graphics::BeginContainer2() {
    GraphicsContainer state = 0;
    StoreStatus(binding::GdipBeginContainer2(graphics_, &state));
    return state;
}

bool Graphics::EndContainer(GraphicsContainer state) {
    return StoreStatus(binding::GdipEndContainer(graphics_, state));
}

} // namespace vellumark::imaging
