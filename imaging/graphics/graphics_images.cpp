// Drawing images and cached bitmaps. Each operation forwards to one flat
// function (the whole-image rectangle form asks the image for its size
// first); destination points travel as one block of three records.
#include "imaging/graphics/graphics.h"
#include "imaging/last_status.h"
#include "platform/binding/flat_api.h"

#include <array>
#include <cmath>
#include <limits>

namespace vellumark::imaging {

namespace {

// The source unit callers leave out: pixels.
GpUnit UnitOrPixel(std::optional<GpUnit> unit) {
    return unit.value_or(UnitPixel);
}

// Truncates toward zero, stopping at the ends of the 32-bit range (NaN
// gives 0) where a plain conversion would be undefined.
INT TruncatedToInt(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double kLowest = std::numeric_limits<INT>::min();
    constexpr double kHighest = std::numeric_limits<INT>::max();
    const double truncated = std::trunc(static_cast<double>(value));
    if (truncated <= kLowest) {
        return std::numeric_limits<INT>::min();
    }
    if (truncated >= kHighest) {
        return std::numeric_limits<INT>::max();
    }
    return static_cast<INT>(truncated);
}

template <typename Point> std::array<Point, 3> ThreePoints(Point first, Point second, Point third) {
    return {first, second, third};
}

} // namespace

bool Graphics::DrawImage(const ImagingObject& image, float x, float y) {
    return StoreStatus(binding::GdipDrawImage(graphics_, image.GetHandle(), x, y));
}

bool Graphics::DrawImageI(const ImagingObject& image, std::int32_t x, std::int32_t y) {
    return StoreStatus(binding::GdipDrawImageI(graphics_, image.GetHandle(), x, y));
}

bool Graphics::DrawCachedBitmap(const ImagingObject& cachedBitmap, float x, float y) {
    return StoreStatus(binding::GdipDrawCachedBitmap(graphics_, cachedBitmap.GetHandle(),
                                                     TruncatedToInt(x), TruncatedToInt(y)));
}

bool Graphics::DrawImageRectRect(Image& image, float x, float y, float width, float height,
                                 std::optional<GpUnit> srcUnit) {
    const GpImage handle = image.GetHandle();
    const std::uint32_t imageWidth = image.GetImageWidth();
    const std::uint32_t imageHeight = image.GetImageHeight();
    return StoreStatus(binding::GdipDrawImageRectRect(
        graphics_, handle, x, y, width, height, 0, 0, static_cast<REAL>(imageWidth),
        static_cast<REAL>(imageHeight), UnitOrPixel(srcUnit), 0, nullptr, nullptr));
}

bool Graphics::DrawImageRectRectI(Image& image, std::int32_t x, std::int32_t y, std::int32_t width,
                                  std::int32_t height, std::optional<GpUnit> srcUnit) {
    const GpImage handle = image.GetHandle();
    const std::uint32_t imageWidth = image.GetImageWidth();
    const std::uint32_t imageHeight = image.GetImageHeight();
    // The flat function takes INT; a size beyond it cannot come from the
    // library, which limits image sizes far below.
    return StoreStatus(binding::GdipDrawImageRectRectI(
        graphics_, handle, x, y, width, height, 0, 0, static_cast<INT>(imageWidth),
        static_cast<INT>(imageHeight), UnitOrPixel(srcUnit), 0, nullptr, nullptr));
}

bool Graphics::DrawImagePoints(const ImagingObject& image, float x1, float y1, float x2, float y2,
                               float x3, float y3) {
    auto points = ThreePoints(GpPointF{x1, y1}, GpPointF{x2, y2}, GpPointF{x3, y3});
    return PassRecords(RecordArray<GpPointF>(points), [&](GpPointF* block, INT count) {
        return binding::GdipDrawImagePoints(graphics_, image.GetHandle(), block, count);
    });
}

bool Graphics::DrawImagePointsI(const ImagingObject& image, std::int32_t x1, std::int32_t y1,
                                std::int32_t x2, std::int32_t y2, std::int32_t x3,
                                std::int32_t y3) {
    auto points = ThreePoints(GpPoint{x1, y1}, GpPoint{x2, y2}, GpPoint{x3, y3});
    return PassRecords(RecordArray<GpPoint>(points), [&](GpPoint* block, INT count) {
        return binding::GdipDrawImagePointsI(graphics_, image.GetHandle(), block, count);
    });
}

bool Graphics::DrawImagePointRect(const ImagingObject& image, float x, float y, float srcX,
                                  float srcY, float srcWidth, float srcHeight,
                                  std::optional<GpUnit> srcUnit) {
    return StoreStatus(binding::GdipDrawImagePointRect(
        graphics_, image.GetHandle(), x, y, srcX, srcY, srcWidth, srcHeight, UnitOrPixel(srcUnit)));
}

bool Graphics::DrawImagePointRectI(const ImagingObject& image, std::int32_t x, std::int32_t y,
                                   std::int32_t srcX, std::int32_t srcY, std::int32_t srcWidth,
                                   std::int32_t srcHeight, std::optional<GpUnit> srcUnit) {
    return StoreStatus(binding::GdipDrawImagePointRectI(
        graphics_, image.GetHandle(), x, y, srcX, srcY, srcWidth, srcHeight, UnitOrPixel(srcUnit)));
}

bool Graphics::DrawImageRectRect(const ImagingObject& image, float x, float y, float width,
                                 float height, float srcX, float srcY, float srcWidth,
                                 float srcHeight, std::optional<GpUnit> srcUnit,
                                 const ImagingObject& attributes) {
    return StoreStatus(binding::GdipDrawImageRectRect(
        graphics_, image.GetHandle(), x, y, width, height, srcX, srcY, srcWidth, srcHeight,
        UnitOrPixel(srcUnit), attributes.GetHandle(), nullptr, nullptr));
}

bool Graphics::DrawImageRectRectI(const ImagingObject& image, std::int32_t x, std::int32_t y,
                                  std::int32_t width, std::int32_t height, std::int32_t srcX,
                                  std::int32_t srcY, std::int32_t srcWidth, std::int32_t srcHeight,
                                  std::optional<GpUnit> srcUnit, const ImagingObject& attributes) {
    return StoreStatus(binding::GdipDrawImageRectRectI(
        graphics_, image.GetHandle(), x, y, width, height, srcX, srcY, srcWidth, srcHeight,
        UnitOrPixel(srcUnit), attributes.GetHandle(), nullptr, nullptr));
}

bool Graphics::DrawImagePointsRect(const ImagingObject& image, float x1, float y1, float x2,
                                   float y2, float x3, float y3, float srcX, float srcY,
                                   float srcWidth, float srcHeight, std::optional<GpUnit> srcUnit,
                                   const ImagingObject& attributes) {
    auto points = ThreePoints(GpPointF{x1, y1}, GpPointF{x2, y2}, GpPointF{x3, y3});
    return PassRecords(RecordArray<GpPointF>(points), [&](GpPointF* block, INT count) {
        return binding::GdipDrawImagePointsRect(graphics_, image.GetHandle(), block, count, srcX,
                                                srcY, srcWidth, srcHeight, UnitOrPixel(srcUnit),
                                                attributes.GetHandle(), nullptr, nullptr);
    });
}

bool Graphics::DrawImagePointsRectI(const ImagingObject& image, std::int32_t x1, std::int32_t y1,
                                    std::int32_t x2, std::int32_t y2, std::int32_t x3,
                                    std::int32_t y3, std::int32_t srcX, std::int32_t srcY,
                                    std::int32_t srcWidth, std::int32_t srcHeight,
                                    std::optional<GpUnit> srcUnit,
                                    const ImagingObject& attributes) {
    auto points = ThreePoints(GpPoint{x1, y1}, GpPoint{x2, y2}, GpPoint{x3, y3});
    return PassRecords(RecordArray<GpPoint>(points), [&](GpPoint* block, INT count) {
        return binding::GdipDrawImagePointsRectI(graphics_, image.GetHandle(), block, count, srcX,
                                                 srcY, srcWidth, srcHeight, UnitOrPixel(srcUnit),
                                                 attributes.GetHandle(), nullptr, nullptr);
    });
}

} // namespace vellumark::imaging
