// Flat functions that read and write a bitmap's pixels: locks and single
// pixels.
#include "core/api_call.h"
#include "gdiplus/pixels/row_conversion.h"
#include "image/bitmap.h"

#include <cstring>

using vellumark::gdiplus::Bitmap;
using vellumark::gdiplus::Error;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::LockRequest;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::success;
using namespace vellumark::gdiplus::api;
namespace px = vellumark::gdiplus::pixels;

namespace {

// Any bit outside these three makes the lock fail with InvalidParameter.
constexpr UINT kKnownLockFlags = ImageLockModeRead | ImageLockModeWrite | ImageLockModeUserInputBuf;

// Single pixels: WrongState while a lock is out (the lock may hold a copy
// that the unlock will store over the pixel), InvalidParameter outside.
Result<void> checkPixel(const Bitmap& bitmap, INT x, INT y) {
    // The lock is checked before the coordinates, so a locked bitmap reports WrongState even for a
    // pixel outside it.
    if (bitmap.locked()) {
        return Error{WrongState, "bitmap locked"};
    }
    // Negative values are rejected before the unsigned casts, so -1 cannot wrap into a large index
    // that might pass.
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= bitmap.width() ||
        static_cast<std::uint32_t>(y) >= bitmap.height()) {
        return invalidArgument("pixel outside the bitmap");
    }
    return success();
}

} // namespace

extern "C" {

GpStatus GdipBitmapLockBits(GpBitmap bitmap, const GpRect* rect, UINT flags, PixelFormat format,
                            BitmapData* lockedBitmapData) {
    // Every check on the caller's data is made before the bitmap is touched.
    return onObject<Bitmap>(bitmap, [&](Bitmap& target) -> Result<void> {
        if (auto checked = requirePointer(lockedBitmapData); !checked) {
            return checked;
        }
        // At least one of read or write is required. A lock with only ImageLockModeUserInputBuf
        // set is refused.
        if ((flags & ~kKnownLockFlags) != 0 ||
            (flags & (ImageLockModeRead | ImageLockModeWrite)) == 0) {
            return invalidArgument("unknown lock flags");
        }
        const std::optional<px::PixelFormat> known = px::ToPixelFormat(format);
        if (!known) {
            return invalidArgument("not a published pixel format");
        }
        const GpRect whole{0, 0, static_cast<INT>(target.width()),
                           static_cast<INT>(target.height())};
        // A null rect means the whole bitmap.
        const GpRect area = rect != nullptr ? *rect : whole;
        // The extent is compared as Width > whole.Width - X, not X + Width > whole.Width, so it
        // cannot overflow; X is already known to be non-negative. For a bitmap 100 wide, X = 90
        // passes with Width 10 and fails with Width 11.
        if (area.X < 0 || area.Y < 0 || area.Width <= 0 || area.Height <= 0 ||
            area.Width > whole.Width - area.X || area.Height > whole.Height - area.Y) {
            return invalidArgument("rectangle empty or outside the bitmap");
        }
        LockRequest request;
        request.x = static_cast<std::uint32_t>(area.X);
        request.y = static_cast<std::uint32_t>(area.Y);
        request.width = static_cast<std::uint32_t>(area.Width);
        request.height = static_cast<std::uint32_t>(area.Height);
        request.flags = flags;
        request.format = *known;
        // With a user buffer, the incoming BitmapData is read as input. Its Scan0 and Stride name
        // the caller's memory before lockBits fills the structure in.
        if ((flags & ImageLockModeUserInputBuf) != 0) {
            request.userScan0 = static_cast<std::uint8_t*>(lockedBitmapData->Scan0);
            request.userStride = lockedBitmapData->Stride;
        }
        // lockBits writes the lock's description back into the caller's BitmapData.
        return target.lockBits(request, *lockedBitmapData);
    });
}

GpStatus GdipBitmapUnlockBits(GpBitmap bitmap, BitmapData* lockedBitmapData) {
    return onObject<Bitmap>(bitmap, [&](Bitmap& target) -> Result<void> {
        if (auto checked = requirePointer(lockedBitmapData); !checked) {
            return checked;
        }
        // The caller's BitmapData goes back to the bitmap, which ends the lock.
        return target.unlockBits(*lockedBitmapData);
    });
}

GpStatus GdipBitmapGetPixel(GpBitmap bitmap, INT x, INT y, ARGB* color) {
    return onObject<Bitmap>(bitmap, [&](const Bitmap& source) -> Result<void> {
        // Both checks are built before allOf runs, so both always run. Locked and out-of-range
        // pixels fail here, before any read.
        if (auto checked = allOf({requirePointer(color), checkPixel(source, x, y)}); !checked) {
            return checked;
        }
        const auto& surface = source.pixels();
        const std::span<const std::uint8_t> row = surface.row(static_cast<std::uint32_t>(y));
        const auto column = static_cast<std::uint32_t>(x);
        std::uint32_t pixel = 0;
        // The 32-bit formats directly: callers read whole pictures this way.
        switch (surface.format()) {
        case px::PixelFormat::Format32bppARGB:
            // The stored 32-bit word is copied out as it is. memcpy avoids assuming that the row
            // is aligned for a uint32_t.
            std::memcpy(&pixel, row.data() + 4 * std::size_t{column}, 4);
            break;
        case px::PixelFormat::Format32bppRGB:
            std::memcpy(&pixel, row.data() + 4 * std::size_t{column}, 4);
            // The format's high byte is not used, so alpha is forced to 255.
            pixel |= 0xFF000000u;
            break;
        default:
            // Any other format, indexed ones included, is read through the row converter with the
            // surface's palette, one pixel at the given column.
            if (!px::ReadArgbRow(surface.format(), row, column, surface.palette(), {&pixel, 1})) {
                return Error{GenericError, "pixel conversion failed"};
            }
            break;
        }
        *color = pixel;
        return success();
    });
}

GpStatus GdipBitmapSetPixel(GpBitmap bitmap, INT x, INT y, ARGB color) {
    return onObject<Bitmap>(bitmap, [&](Bitmap& target) -> Result<void> {
        if (auto checked = checkPixel(target, x, y); !checked) {
            return checked;
        }
        auto& surface = target.pixels();
        // Indexed formats are refused, because a colour cannot be written there without choosing a
        // palette entry.
        if (px::IsIndexed(surface.format())) {
            return invalidArgument("single pixels of an indexed bitmap are not set");
        }
        const std::uint32_t pixel = color;
        // Writes exactly one pixel at column x of row y. The palette argument is null, which is
        // only reached for formats that are not indexed.
        if (!px::WriteArgbRow(surface.format(), {&pixel, 1}, nullptr,
                              surface.row(static_cast<std::uint32_t>(y)),
                              static_cast<std::uint32_t>(x))) {
            return Error{GenericError, "pixel conversion failed"};
        }
        return success();
    });
}

} // extern "C"
