/*
 * Builds bitmaps from a new zeroed surface or a list of frames and answers clone, flag, lock and
 * frame queries on the active frame, which pixels() picks from frames_ by active_. lockBits and
 * unlockBits must alternate: lock_ holds the one outstanding lock and a spare buffer reused by
 * later locks. selectFrame refuses to switch while locked, so a lock keeps describing the frame it
 * was taken on.
 */
#include "image/bitmap.h"

namespace vellumark::gdiplus {

Result<std::unique_ptr<Bitmap>> Bitmap::createBlank(std::uint32_t width, std::uint32_t height,
                                                    pixels::PixelFormat format) {
    Result<PixelSurface> surface = PixelSurface::allocate(width, height, format);
    if (!surface) {
        return surface.error();
    }
    return std::make_unique<Bitmap>(std::move(*surface));
}

Bitmap::Bitmap(std::vector<PixelSurface> frames, const GUID& dimension)
    : frames_(std::move(frames)), dimension_(dimension) {}

Bitmap::Bitmap(PixelSurface surface) {
    frames_.push_back(std::move(surface));
}

std::unique_ptr<Image> Bitmap::cloneImage() const {
    // The private defaulted copy copies each frame through PixelSurface's copy constructor, while
    // the empty slot copy constructors leave the clone unlocked and without a save session.
    return std::unique_ptr<Bitmap>(new Bitmap(*this));
}

UINT Bitmap::flags() const {
    const pixels::PixelFormat format = pixels().format();
    UINT result = decodedFlags_;
    // Indexed formats report alpha only when some palette entry's top byte is below 0xFF; for
    // example 0x80FF0000 sets the flag.
    if (pixels::HasAlpha(format)) {
        result |= ImageFlagsHasAlpha;
    } else if (pixels::IsIndexed(format)) {
        for (std::uint32_t entry : pixels().palette()) {
            if ((entry >> 24) != 0xFF) {
                result |= ImageFlagsHasAlpha;
                break;
            }
        }
    }
    // A colour space the decoder found wins; otherwise only 16bpp grey and 32bpp CMYK formats
    // differ from RGB.
    if ((decodedFlags_ & (ImageFlagsColorSpaceCMYK | ImageFlagsColorSpaceGRAY |
                          ImageFlagsColorSpaceYCBCR | ImageFlagsColorSpaceYCCK)) == 0) {
        result |= format == pixels::PixelFormat::Format16bppGrayScale ? ImageFlagsColorSpaceGRAY
                  : format == pixels::PixelFormat::Format32bppCMYK    ? ImageFlagsColorSpaceCMYK
                                                                      : ImageFlagsColorSpaceRGB;
    }
    if (hasRealDpi()) {
        result |= ImageFlagsHasRealDPI;
    }
    return result;
}

Result<void> Bitmap::lockBits(const LockRequest& request, BitmapData& data) {
    if (locked()) {
        return Error{WrongState, "bitmap already locked"};
    }
    Result<PixelLock> lock = PixelLock::begin(pixels(), request, lock_.spare);
    if (!lock) {
        return lock.error();
    }
    lock->describe(data);
    lock_.lock.emplace(std::move(*lock));
    return success();
}

Result<void> Bitmap::unlockBits(const BitmapData& data) {
    if (!locked()) {
        return Error{WrongState, "bitmap not locked"};
    }
    // A record from an earlier lock carries another id in Reserved, so it is rejected and the
    // current lock stays out.
    if (!lock_.lock->matches(data)) {
        return invalidArgument("not the record of this bitmap's lock");
    }
    // The lock ends even when storing back fails: the caller cannot retry.
    Result<void> stored = lock_.lock->end(pixels(), lock_.spare);
    lock_.lock.reset();
    return stored;
}

Result<void> Bitmap::refuseWhileLocked() const {
    if (locked()) {
        return Error{ObjectBusy, "bitmap locked"};
    }
    return success();
}

Result<void> Bitmap::selectFrame(const GUID& dimension, std::size_t index) {
    if (Result<void> free = refuseWhileLocked(); !free) {
        return free;
    }
    if (!sameGuid(dimension, dimension_) || index >= frames_.size()) {
        return invalidArgument("no such frame");
    }
    active_ = index;
    return success();
}

} // namespace vellumark::gdiplus
