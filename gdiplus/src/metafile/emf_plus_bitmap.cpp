/*
 * Turns EmfPlus bitmap data into ARGB32 QImages. Raw pixels are converted row by row from their
 * pixel format, with a palette where one is given. Compressed images go through the image decoder
 * and a pixel-count check before their pixels are read out.
 */
#include "metafile/emf_plus_bitmap.h"

#include "codec/image_decoder.h"
#include "gdiplus/pixels/row_conversion.h"
#include "graphics/bitmap_raster.h"
#include "graphics/raster_image.h"

namespace vellumark::gdiplus::metafile {

Result<QImage> rawBitmapPicture(pixels::PixelFormat format, int width, int height,
                                std::size_t stride, std::span<const std::uint32_t> palette,
                                std::span<const std::uint8_t> pixels) {
    // A null image, from a zero or too large size or from lack of memory, is reported as
    // OutOfMemory.
    QImage picture(width, height, QImage::Format_ARGB32);
    if (picture.isNull()) {
        return Error{OutOfMemory, "bitmap pixels"};
    }
    for (int y = 0; y < height; ++y) {
        // QImage's ARGB32 rows are 32-bit 0xAARRGGBB values, as ARGB is.
        auto* out = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
        // Row y starts at y * stride, so pixels must hold height rows of stride bytes; subspan
        // does not check its range.
        if (!pixels::ReadArgbRow(format, pixels.subspan(std::size_t(y) * stride, stride), 0,
                                 palette, {out, std::size_t(width)})) {
            return Error{InvalidParameter, "bitmap row"};
        }
    }
    return picture;
}

Result<QImage> compressedBitmapPicture(std::span<const std::uint8_t> encoded,
                                       std::uint64_t maxPixels) {
    Result<std::unique_ptr<Bitmap>> decoded = decodeImage(encoded);
    if (!decoded) {
        return Error{InvalidParameter, "compressed bitmap not read"};
    }
    Bitmap& bitmap = **decoded;
    // The product is taken in 64 bits, so large dimensions cannot wrap below maxPixels.
    if (std::uint64_t(bitmap.width()) * bitmap.height() > maxPixels) {
        return Error{InvalidParameter, "compressed bitmap size"};
    }
    return readArgb(rasterOf(bitmap), QRect(0, 0, static_cast<int>(bitmap.width()),
                                            static_cast<int>(bitmap.height())));
}

} // namespace vellumark::gdiplus::metafile
