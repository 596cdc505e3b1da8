// One lock of a bitmap's pixels (GdipBitmapLockBits to GdipBitmapUnlockBits).
//
// A lock in the surface's own format whose rectangle starts on a byte hands
// out the surface's memory itself, so the caller reads and writes the pixels
// in place and the unlock has nothing to do. Any other lock works on a
// buffer: the lock's own, or the caller's (ImageLockModeUserInputBuf). A
// read lock fills it from the surface; a write lock stores it back when it
// ends. The lock remembers its own geometry and never trusts the caller's
// record for it, so a record changed between lock and unlock cannot make
// the unlock read or write outside either memory.
#pragma once

#include "core/result.h"
#include "gdiplus/gdiplus.h"
#include "gdiplus/pixels/pixel_format.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vellumark::gdiplus {

class PixelSurface;

struct LockRequest {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    UINT flags = 0;
    pixels::PixelFormat format = pixels::PixelFormat::Format32bppARGB;
    // Only with ImageLockModeUserInputBuf.
    std::uint8_t* userScan0 = nullptr;
    std::int32_t userStride = 0;
};

// The buffer a converted lock leaves behind for the next lock of the same
// size: a bitmap locked again and again (a filter run row by row, an editor
// redrawing) would otherwise fault in fresh pages every time, which costs
// more than the conversion. It is kept only while it is no larger than the
// bitmap's own pixels.
struct LockBuffer {
    std::shared_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

class PixelLock {
public:
    // The request's rectangle lies inside the surface and its flags and
    // format are valid (the caller checked); InvalidParameter for user
    // memory that is missing or has rows too short for the width. A spare
    // buffer of the right size is taken instead of new memory.
    static Result<PixelLock> begin(PixelSurface& surface, const LockRequest& request,
                                   LockBuffer& spare);

    // Fills the published record; `id` goes into Reserved so the unlock can
    // tell this lock's record from any other.
    void describe(BitmapData& data) const;
    bool matches(const BitmapData& data) const;
    // Stores a write lock's buffer back into the surface, then leaves the
    // lock's own buffer in `spare` when it is worth keeping.
    Result<void> end(PixelSurface& surface, LockBuffer& spare);

private:
    PixelLock() = default;

    LockRequest request_;
    std::uint8_t* scan0_ = nullptr;
    std::int32_t stride_ = 0;
    bool direct_ = false;
    std::uint64_t id_ = 0;
    LockBuffer buffer_;
    std::vector<std::uint32_t> palette_;
};

} // namespace vellumark::gdiplus
