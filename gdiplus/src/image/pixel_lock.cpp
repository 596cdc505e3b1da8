#include "image/pixel_lock.h"

#include "core/limits.h"
#include "image/area_conversion.h"
#include "image/pixel_surface.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace vellumark::gdiplus {

namespace {

// Numbers the locks of the process, so a record of an earlier lock of the
// same bitmap is not taken for the current one. The library lock guards it.
std::uint64_t nextLockId = 1;

PixelArea surfaceArea(const PixelSurface& surface, std::uint8_t* scan0, const LockRequest& r) {
    PixelArea area;
    area.format = surface.format();
    area.scan0 = scan0 + std::int64_t{surface.stride()} * r.y;
    area.stride = surface.stride();
    area.firstPixel = r.x;
    area.palette = surface.palette();
    return area;
}

// The surface's memory for a read (no unsharing) or a write.
std::uint8_t* surfaceMemory(PixelSurface& surface, bool write) {
    return write ? surface.scan0() : const_cast<std::uint8_t*>(std::as_const(surface).scan0());
}

// Bytes the pixels of one row of the lock take, unrounded.
std::uint64_t rowBytes(pixels::PixelFormat format, std::uint32_t width) {
    return (std::uint64_t{width} * pixels::BitsPerPixel(format) + 7) / 8;
}

} // namespace

Result<PixelLock> PixelLock::begin(PixelSurface& surface, const LockRequest& request,
                                   LockBuffer& spare) {
    PixelLock lock;
    lock.request_ = request;
    lock.id_ = nextLockId++;
    const bool read = (request.flags & ImageLockModeRead) != 0;
    const bool user = (request.flags & ImageLockModeUserInputBuf) != 0;
    const std::uint32_t bits = pixels::BitsPerPixel(request.format);

    // Indexed buffers share the bitmap's palette when it fits, so indices
    // mean the same colours on both sides.
    if (pixels::IsIndexed(request.format)) {
        lock.palette_ = pixels::IsIndexed(surface.format()) &&
                                surface.palette().size() <= pixels::PaletteCapacity(request.format)
                            ? surface.palette()
                            : defaultPalette(request.format);
    }

    if (user) {
        const std::int64_t magnitude = std::abs(std::int64_t{request.userStride});
        if (request.userScan0 == nullptr ||
            magnitude < static_cast<std::int64_t>(rowBytes(request.format, request.width))) {
            return invalidArgument("user buffer missing or its rows too short");
        }
        lock.scan0_ = request.userScan0;
        lock.stride_ = request.userStride;
    } else if (request.format == surface.format() && (std::uint64_t{request.x} * bits) % 8 == 0) {
        lock.direct_ = true;
        lock.stride_ = surface.stride();
        // Always the writable memory: it is the surface's alone from here on,
        // so nothing can move it while the caller holds its address.
        lock.scan0_ = surfaceMemory(surface, true) + std::int64_t{surface.stride()} * request.y +
                      std::uint64_t{request.x} * bits / 8;
        return lock;
    } else {
        const std::optional<std::int32_t> stride =
            pixels::MinimumStride(request.format, request.width);
        if (!stride || std::uint64_t(*stride) * request.height > limits::kMaxAllocationBytes) {
            return Error{OutOfMemory, "locked area too large"};
        }
        lock.stride_ = *stride;
        // A read fills every row at once; a write-only lock starts from zeros.
        const std::size_t bytes = std::size_t(*stride) * request.height;
        if (spare.bytes != nullptr && spare.size == bytes) {
            lock.buffer_ = std::exchange(spare, LockBuffer{});
            if (!read) {
                std::memset(lock.buffer_.bytes.get(), 0, bytes);
            }
        } else {
            lock.buffer_.bytes = read ? std::make_unique_for_overwrite<std::uint8_t[]>(bytes)
                                      : std::make_unique<std::uint8_t[]>(bytes);
            lock.buffer_.size = bytes;
        }
        lock.scan0_ = lock.buffer_.bytes.get();
    }

    if (read) {
        PixelArea to{request.format, lock.scan0_, lock.stride_, 0, lock.palette_};
        if (!convertArea(surfaceArea(surface, surfaceMemory(surface, false), request), to,
                         request.width, request.height)) {
            return Error{GenericError, "pixel conversion failed"};
        }
    }
    return lock;
}

void PixelLock::describe(BitmapData& data) const {
    data.Width = request_.width;
    data.Height = request_.height;
    data.Stride = stride_;
    data.PixelFormat = pixels::Value(request_.format);
    data.Scan0 = scan0_;
    data.Reserved = static_cast<ULONG_PTR>(id_);
}

bool PixelLock::matches(const BitmapData& data) const {
    return data.Reserved == static_cast<ULONG_PTR>(id_) && data.Scan0 == scan0_;
}

Result<void> PixelLock::end(PixelSurface& surface, LockBuffer& spare) {
    bool stored = true;
    if (!direct_ && (request_.flags & ImageLockModeWrite) != 0) {
        const PixelArea from{request_.format, scan0_, stride_, 0, palette_};
        stored = convertArea(from, surfaceArea(surface, surfaceMemory(surface, true), request_),
                             request_.width, request_.height);
    }
    const std::size_t surfaceBytes =
        static_cast<std::size_t>(std::abs(std::int64_t{surface.stride()})) * surface.height();
    if (buffer_.bytes != nullptr && buffer_.size <= surfaceBytes) {
        spare = std::move(buffer_);
    }
    if (!stored) {
        return Error{GenericError, "pixel conversion failed"};
    }
    return success();
}

} // namespace vellumark::gdiplus
