#include "graphics/cached_bitmap.h"

#include <algorithm>
#include <cstring>

namespace vellumark::gdiplus {

namespace {

bool opaque(const QImage& premultiplied) {
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        if (!std::all_of(row, row + premultiplied.width(),
                         [](QRgb pixel) { return qAlpha(pixel) == 255; })) {
            return false;
        }
    }
    return true;
}

} // namespace

Result<std::unique_ptr<CachedBitmap>> CachedBitmap::create(const Bitmap& bitmap) {
    const std::vector<std::uint32_t> argb = bitmap.readArgb(true);
    const auto width = static_cast<int>(bitmap.width());
    const auto height = static_cast<int>(bitmap.height());
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) {
        return Error{OutOfMemory, "no memory for the cached bitmap"};
    }
    const auto rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
    for (int y = 0; y < height; ++y) {
        std::memcpy(picture.scanLine(y),
                    argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                    rowBytes);
    }
    if (opaque(picture)) {
        // Every alpha byte is 0xFF already, which is what Qt's RGB32 holds.
        picture.reinterpretAsFormat(QImage::Format_RGB32);
    }
    return std::make_unique<CachedBitmap>(std::move(picture));
}

} // namespace vellumark::gdiplus
