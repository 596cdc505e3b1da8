// Bitmap's pixel access, effects and rotated copies.
#include "imaging/bitmap/bitmap.h"
#include "imaging/last_status.h"
#include "platform/binding/flat_api.h"

#include <algorithm>
#include <cmath>

namespace vellumark::imaging {

namespace {

// The value of pi the size computation has always used.
constexpr float kPi = 3.1415926535F;

} // namespace

bool Bitmap::BitmapLockBits(const GpRect& area, std::int32_t flags, PixelFormat format,
                            BitmapData& data) {
    return StoreStatus(
        binding::GdipBitmapLockBits(bitmap_, &area, static_cast<UINT>(flags), format, &data));
}

bool Bitmap::BitmapUnlockBits(BitmapData& data) {
    return StoreStatus(binding::GdipBitmapUnlockBits(bitmap_, &data));
}

ARGB Bitmap::BitmapGetPixel(std::int32_t x, std::int32_t y) {
    ARGB colour = 0;
    StoreStatus(binding::GdipBitmapGetPixel(bitmap_, x, y, &colour));
    return colour;
}

bool Bitmap::BitmapSetPixel(std::int32_t x, std::int32_t y, ARGB colour) {
    return StoreStatus(binding::GdipBitmapSetPixel(bitmap_, x, y, colour));
}

bool Bitmap::BitmapApplyEffect(Effect& effect, RECT* roi) {
    effect.FreeAuxData();
    void* aux = nullptr;
    INT auxSize = 0;
    StoreStatus(binding::GdipBitmapApplyEffect(bitmap_, effect.GetHandle(), roi,
                                               effect.WantsAuxData() ? 1 : 0, &aux, &auxSize));
    effect.SetAuxData(aux, auxSize);
    return LastStatus == Ok;
}

// The corners of the whole picture, from its centre: half the width and
// half the height, so that nothing of the picture falls outside the box.
void Bitmap::GetRotatedSize(float width, float height, std::int32_t angle, float& rotatedWidth,
                            float& rotatedHeight) {
    const float radians = static_cast<float>(angle) * kPi / 180.0F;
    const float sinA = std::sin(radians);
    const float cosA = std::cos(radians);
    const float a = width / 2.0F;
    const float b = height / 2.0F;
    struct Corner {
        float x;
        float y;
    };
    const auto turn = [&](Corner p) {
        return Corner{cosA * p.x + sinA * p.y, -sinA * p.x + cosA * p.y};
    };
    const Corner r0 = turn({-a, b});
    const Corner r1 = turn({a, b});
    const Corner r2 = turn({-a, -b});
    const Corner r3 = turn({a, -b});
    rotatedWidth = std::max(std::fabs(r3.x - r0.x), std::fabs(r2.x - r1.x));
    rotatedHeight = std::max(std::fabs(r3.y - r0.y), std::fabs(r2.y - r1.y));
}

bool Bitmap::CreateRotatedBitmap(float angle, ImagingObject& target, std::optional<ARGB> background,
                                 std::optional<GpInterpolationMode> interpolationMode,
                                 std::optional<GpSizeF> size) {
    UINT sourceWidth = 0;
    UINT sourceHeight = 0;
    binding::GdipGetImageWidth(bitmap_, &sourceWidth);
    binding::GdipGetImageHeight(bitmap_, &sourceHeight);
    const auto w = static_cast<float>(sourceWidth);
    const auto h = static_cast<float>(sourceHeight);
    float boxWidth = 0;
    float boxHeight = 0;
    if (size) {
        boxWidth = size->Width;
        boxHeight = size->Height;
    } else {
        GetRotatedSize(w, h, static_cast<std::int32_t>(angle), boxWidth, boxHeight);
    }

    GpBitmap rotated = 0;
    if (!StoreStatus(binding::GdipCreateBitmapFromScan0(static_cast<INT>(boxWidth),
                                                        static_cast<INT>(boxHeight), 0,
                                                        PixelFormat32bppARGB, nullptr, &rotated))) {
        return false;
    }
    REAL dpiX = 0;
    REAL dpiY = 0;
    binding::GdipGetImageHorizontalResolution(bitmap_, &dpiX);
    binding::GdipGetImageVerticalResolution(bitmap_, &dpiY);
    binding::GdipBitmapSetResolution(rotated, dpiX, dpiY);

    GpGraphics surface = 0;
    if (!StoreStatus(binding::GdipGetImageGraphicsContext(rotated, &surface))) {
        binding::GdipDisposeImage(rotated);
        return false;
    }
    const auto giveUp = [&] {
        binding::GdipDisposeImage(rotated);
        binding::GdipDeleteGraphics(surface);
        return false;
    };
    if (background) {
        GpSolidFill brush = 0;
        if (!StoreStatus(binding::GdipCreateSolidFill(*background, &brush))) {
            return giveUp();
        }
        binding::GdipFillRectangle(surface, brush, 0, 0, boxWidth, boxHeight);
        binding::GdipDeleteBrush(brush);
    }
    if (interpolationMode) {
        binding::GdipSetInterpolationMode(surface, *interpolationMode);
    }
    // Pixels as unit squares from their corners, so that turning about the
    // box's centre keeps every pixel inside the box (with pixel centres on
    // whole coordinates a quarter turn would move the picture half a pixel
    // each way and cut a row and a column).
    binding::GdipSetPixelOffsetMode(surface, PixelOffsetModeHalf);
    GpMatrix matrix = 0;
    if (!StoreStatus(binding::GdipCreateMatrix(&matrix))) {
        return giveUp();
    }
    const float cx = boxWidth / 2.0F;
    const float cy = boxHeight / 2.0F;
    binding::GdipTranslateMatrix(matrix, cx, cy, MatrixOrderPrepend);
    binding::GdipRotateMatrix(matrix, angle, MatrixOrderPrepend);
    binding::GdipTranslateMatrix(matrix, -cx, -cy, MatrixOrderPrepend);
    binding::GdipTranslateMatrix(matrix, (boxWidth - w) / 2.0F, (boxHeight - h) / 2.0F,
                                 MatrixOrderPrepend);
    binding::GdipSetWorldTransform(surface, matrix);
    StoreStatus(binding::GdipDrawImage(surface, bitmap_, 0, 0));
    binding::GdipResetWorldTransform(surface);
    binding::GdipDeleteMatrix(matrix);
    binding::GdipDeleteGraphics(surface);
    target.SetHandle(rotated);
    return LastStatus == Ok;
}

} // namespace vellumark::imaging
