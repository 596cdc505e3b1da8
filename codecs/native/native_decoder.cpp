/*
 * Chooses a decoder for a picture by its leading signature bytes and passes it the data, the
 * caller's frame sink and the request unchanged. SniffNativeFormat identifies the format, and
 * DecodeNative clears the output picture before dispatching, so each format decoder starts from
 * default fields. BitsPerPixel and LayoutRowBytes give the packed size of one pixel and of one
 * tight row in each layout, which decoders and sinks use to size row memory.
 */
#include "codecs/checked_size.h"
#include "codecs/native/bmp_native.h"
#include "codecs/native/gif_native.h"
#include "codecs/native/icon_native.h"
#include "codecs/native/jpeg_native.h"
#include "codecs/native/native_picture.h"
#include "codecs/native/pcx_native.h"
#include "codecs/native/png_native.h"
#include "codecs/native/tiff_native.h"
#include "codecs/signatures.h"

namespace vellumark::codecs::native {

// Packed bits of one pixel; the three 16-bit layouts have the same size even though they split the
// channels differently.
std::uint32_t BitsPerPixel(NativeLayout layout) {
    switch (layout) {
    case NativeLayout::Indexed1:
        return 1;
    case NativeLayout::Indexed4:
        return 4;
    case NativeLayout::Indexed8:
        return 8;
    case NativeLayout::Rgb555:
    case NativeLayout::Rgb565:
    case NativeLayout::Argb1555:
        return 16;
    case NativeLayout::Bgr24:
        return 24;
    case NativeLayout::Bgrx32:
    case NativeLayout::Bgra32:
    case NativeLayout::Pbgra32:
    case NativeLayout::Cmyk32:
        return 32;
    case NativeLayout::Bgr48:
        return 48;
    case NativeLayout::Bgra64:
        return 64;
    }
    // Reached only for a value outside the named layouts.
    return 0;
}

std::optional<std::size_t> LayoutRowBytes(NativeLayout layout, std::uint32_t width) {
    // Example: Bgr24 at width 10 is 10 × 24 = 240 bits, which is 30 bytes.
    return RowBytes(width, BitsPerPixel(layout), 1);
}

NativeFormat SniffNativeFormat(std::span<const std::uint8_t> data) {
    // TIFF is tested on its own and first, because none of the picture-box formats mapped below is
    // TIFF; the size check keeps the signature test inside the data.
    if (data.size() >= 8 && signature::IsTiff(data)) {
        return NativeFormat::Tiff;
    }
    switch (SniffPictureBoxFormat(data)) {
    case PictureFormat::Jpeg:
        return NativeFormat::Jpeg;
    case PictureFormat::Png:
        return NativeFormat::Png;
    case PictureFormat::Gif:
        return NativeFormat::Gif;
    case PictureFormat::Bmp:
        return NativeFormat::Bmp;
    // Icons and cursors share one decoder.
    case PictureFormat::Icon:
    case PictureFormat::Cursor:
        return NativeFormat::Icon;
    case PictureFormat::Pcx:
        return NativeFormat::Pcx;
    default:
        return NativeFormat::None;
    }
}

DecodeError DecodeNative(std::span<const std::uint8_t> data, FrameSink& sink, NativePicture& out,
                         const DecodeRequest& request) {
    // Cleared first, so nothing from an earlier decode into the same object survives into this
    // one.
    out = NativePicture{};
    switch (SniffNativeFormat(data)) {
    case NativeFormat::Jpeg:
        return DecodeJpeg(data, sink, out, request);
    case NativeFormat::Png:
        return DecodePng(data, sink, out, request);
    case NativeFormat::Gif:
        return DecodeGif(data, sink, out, request);
    case NativeFormat::Bmp:
        return DecodeBmp(data, sink, out, request);
    case NativeFormat::Icon:
        return DecodeIcon(data, sink, out, request);
    case NativeFormat::Pcx:
        return DecodePcx(data, sink, out, request);
    case NativeFormat::Tiff:
        return DecodeTiff(data, sink, out, request);
    case NativeFormat::None:
        break;
    }
    // An unrecognised signature ends here without any decoder running.
    return DecodeError::NotAPicture;
}

} // namespace vellumark::codecs::native
