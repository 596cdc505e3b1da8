#include "graphics/texture_picture.h"

#include "graphics/bitmap_raster.h"
#include "graphics/raster_image.h"

#include <cstring>
#include <memory>
#include <utility>

namespace vellumark::gdiplus {

namespace {

using LentPixels = std::shared_ptr<const std::uint8_t[]>;

// Qt calls this once, when the last copy of the lent picture goes.
void returnPixels(void* lent) {
    const std::unique_ptr<LentPixels> last(static_cast<LentPixels*>(lent));
}

// A read-only picture of `area` over the surface's own memory, which it keeps
// alive; null when the memory is the caller's or Qt has no such layout. Qt
// never writes through a picture made from const data.
QImage lentPicture(const PixelSurface& surface, const QRect& area) {
    const QImage::Format format = paintableFormat(surface.format());
    LentPixels pixels = surface.sharedPixels();
    if (format == QImage::Format_Invalid || pixels == nullptr || surface.stride() <= 0) {
        return {};
    }
    const std::size_t bytesPerPixel = pixels::BitsPerPixel(surface.format()) / 8;
    const std::uint8_t* first = surface.row(static_cast<std::uint32_t>(area.top())).data() +
                                bytesPerPixel * static_cast<std::size_t>(area.left());
    auto lent = std::make_unique<LentPixels>(std::move(pixels));
    QImage picture(first, area.width(), area.height(), surface.stride(), format, returnPixels,
                   lent.get());
    if (!picture.isNull()) {
        static_cast<void>(lent.release()); // the picture owns it now
    }
    return picture;
}

} // namespace

Result<QImage> texturePicture(Bitmap& bitmap, const QRect& area) {
    // Formats Qt paints from natively are lent, not copied: the brush keeps
    // the bitmap's own pixels (a 24-bit photo stays 3 bytes a pixel and is
    // not duplicated), and the bitmap takes a copy of its own only if it is
    // written to while the brush lives.
    if (QImage lent = lentPicture(std::as_const(bitmap).pixels(), area); !lent.isNull()) {
        return lent;
    }
    const RasterView raster = rasterOf(bitmap);
    // Caller memory, which may change under the brush, is copied; other
    // layouts are converted.
    const QImage shared = wrapRaster(raster);
    if (!shared.isNull()) {
        QImage copy = shared.copy(area);
        if (copy.isNull()) {
            return Error{OutOfMemory, "no memory for the texture"};
        }
        return copy;
    }
    return readArgb(raster, area);
}

Result<std::unique_ptr<Bitmap>> bitmapFromPicture(const QImage& picture) {
    Result<std::unique_ptr<Bitmap>> bitmap = Bitmap::createBlank(
        static_cast<std::uint32_t>(picture.width()), static_cast<std::uint32_t>(picture.height()),
        pixels::PixelFormat::Format32bppARGB);
    if (!bitmap) {
        return bitmap;
    }
    const QImage argb = picture.format() == QImage::Format_ARGB32
                            ? picture
                            : picture.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) {
        return Error{OutOfMemory, "no memory for the texture's image"};
    }
    PixelSurface& surface = (*bitmap)->pixels();
    const auto rowBytes = static_cast<std::size_t>(argb.width()) * 4;
    for (int y = 0; y < argb.height(); ++y) {
        std::memcpy(surface.row(static_cast<std::uint32_t>(y)).data(), argb.constScanLine(y),
                    rowBytes);
    }
    return bitmap;
}

} // namespace vellumark::gdiplus
