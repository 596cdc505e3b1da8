// libjpeg reports fatal errors through error_exit, which must not return;
// we leave it with longjmp. Every function that calls setjmp below holds no
// object with a destructor that a longjmp could skip; state that must
// survive the jump lives in the heap-held Session.
#include "codecs/native/jpeg_native.h"

#include "codecs/jpeg_error_handling.h"
#include "codecs/limits.h"
#include "codecs/native/exif_properties.h"
#include "codecs/native/frame_allocator.h"
#include "codecs/native/property_items.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>

namespace vellumark::codecs::native {

namespace {

// Exif data travels in APP1 and ICC profiles in APP2 segments.
constexpr int kIccMarker = JPEG_APP0 + 2;
constexpr int kExifMarker = JPEG_APP0 + 1;

using Session = JpegReadSession;

// Runs up to the header; setjmp comes first so a libjpeg error anywhere in StartJpegRead or
// jpeg_read_header lands back here as false.
bool ReadHeader(Session& s, std::span<const std::uint8_t> data, bool metadata) {
    if (setjmp(s.errors.jump)) {
        return false;
    }
    StartJpegRead(s, data);
    // Markers must be requested before jpeg_read_header, which is when libjpeg reads them; 0xFFFF
    // keeps each in full, as no marker can be longer.
    if (metadata) {
        jpeg_save_markers(&s.info, kExifMarker, 0xFFFF);
        jpeg_save_markers(&s.info, kIccMarker, 0xFFFF);
    }
    return jpeg_read_header(&s.info, TRUE) == JPEG_HEADER_OK;
}

// The ICC profile, which may span several APP2 markers; libjpeg-turbo
// assembles it. The profile is malloc'ed by libjpeg and freed here.
void ReadIccProfile(Session& s, NativePicture& out) {
    JOCTET* profile = nullptr;
    unsigned int length = 0;
    if (setjmp(s.errors.jump)) {
        return;
    }
    if (jpeg_read_icc_profile(&s.info, &profile, &length) && profile != nullptr) {
        AddProperty(out, BytesItem(kTagIccProfile, kTypeUndefined, {profile, length}));
    }
    // free on a null pointer does nothing, so this also covers the no-profile case.
    std::free(profile);
}

// Passes the first APP1 marker that begins with the Exif header to ReadExifProperties; later ones
// are ignored. Needs ReadHeader to have saved the markers.
void ReadExif(const Session& s, NativePicture& out) {
    static constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    for (jpeg_saved_marker_ptr marker = s.info.marker_list; marker != nullptr;
         marker = marker->next) {
        if (marker->marker == kExifMarker && marker->data_length > sizeof kExifHeader &&
            std::memcmp(marker->data, kExifHeader, sizeof kExifHeader) == 0) {
            ReadExifProperties({marker->data, marker->data_length}, out);
            return;
        }
    }
}

// JFIF density when it is in real units, else the EXIF resolution tags.
void ReadResolution(const Session& s, NativePicture& out) {
    const jpeg_decompress_struct& info = s.info;
    // JFIF unit 1 is dots per inch, 2 dots per centimetre; unit 0 gives only an aspect ratio and
    // falls through to the EXIF tags.
    if (info.saw_JFIF_marker && (info.density_unit == 1 || info.density_unit == 2) &&
        info.X_density != 0 && info.Y_density != 0) {
        // Centimetre densities become inches: 118 dots/cm gives 299.72 dpi.
        const double scale = info.density_unit == 2 ? 2.54 : 1.0;
        out.dpiX = info.X_density * scale;
        out.dpiY = info.Y_density * scale;
        out.realDpi = true;
        // Mirrors the JFIF density as resolution tags only when EXIF brought none; TIFF unit 3 is
        // centimetres, 2 inches.
        if (FindProperty(out, kTagXResolution) == nullptr) {
            const std::uint16_t unit = info.density_unit == 2 ? 3 : 2;
            AddProperty(out, RationalItem(kTagXResolution, info.X_density, 1));
            AddProperty(out, RationalItem(kTagYResolution, info.Y_density, 1));
            AddProperty(out, ShortItem(kTagResolutionUnit, {&unit, 1}));
        }
        return;
    }
    // These are the EXIF tags ReadExif added, so DecodeJpeg must call it first.
    const PropertyItem* x = FindProperty(out, kTagXResolution);
    const PropertyItem* y = FindProperty(out, kTagYResolution);
    const PropertyItem* unit = FindProperty(out, kTagResolutionUnit);
    // A missing or unreadable tag reads as 0, which the checks below refuse.
    const double dpiX = x ? RationalValue(*x).value_or(0.0) : 0.0;
    const double dpiY = y ? RationalValue(*y).value_or(0.0) : 0.0;
    // A missing unit is taken as inches.
    const std::uint16_t unitValue = unit ? ShortValue(*unit).value_or(2) : 2;
    if (dpiX > 0 && dpiY > 0 && std::isfinite(dpiX) && std::isfinite(dpiY) &&
        (unitValue == 2 || unitValue == 3)) {
        const double scale = unitValue == 3 ? 2.54 : 1.0;
        out.dpiX = dpiX * scale;
        out.dpiY = dpiY * scale;
        out.realDpi = true;
    }
}

// Fixes the output colour space and scale: the smallest of 1/8, 2/8, 4/8
// and 8/8 whose output still covers the requested minimum, else full size.
bool ChooseOutput(Session& s, J_COLOR_SPACE space, const DecodeRequest& request) {
    // With no minimum set, the loop runs through to 8/8 and leaves full size; with minWidth 400 on
    // a 4000-pixel-wide image, 1/8 gives 500 and stops there. If no step covers the minimum, 8/8
    // remains.
    if (setjmp(s.errors.jump)) {
        return false;
    }
    s.info.out_color_space = space;
    const bool scaling = request.minWidth != 0 || request.minHeight != 0;
    s.info.scale_denom = 8;
    for (unsigned int numerator : {1u, 2u, 4u, 8u}) {
        s.info.scale_num = numerator;
        jpeg_calc_output_dimensions(&s.info);
        const bool wideEnough = request.minWidth == 0 || s.info.output_width >= request.minWidth;
        const bool tallEnough = request.minHeight == 0 || s.info.output_height >= request.minHeight;
        if (scaling && wideEnough && tallEnough) {
            break;
        }
    }
    return true;
}

bool StartOutput(Session& s) {
    if (setjmp(s.errors.jump)) {
        return false;
    }
    jpeg_start_decompress(&s.info);
    return true;
}

// Rows go straight into the caller's memory, several per call as libjpeg
// prefers.
bool ReadRows(Session& s, FrameBuffer buffer) {
    if (setjmp(s.errors.jump)) {
        return false;
    }
    // Up to 16 row pointers per call, each into the caller's buffer at its own stride.
    JSAMPROW rows[16];
    while (s.info.output_scanline < s.info.output_height) {
        const JDIMENSION first = s.info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, s.info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i) {
            rows[i] = buffer.scan0 + std::size_t{first + i} * buffer.stride;
        }
        // A call that returns no rows would otherwise loop forever.
        if (jpeg_read_scanlines(&s.info, rows, count) == 0) {
            return false;
        }
    }
    // Reading can finish with the error handler's truncated flag set; that frame is then reported
    // as a failure.
    return !s.errors.truncated;
}

std::vector<std::uint32_t> GreyPalette() {
    std::vector<std::uint32_t> palette(256);
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Entry i is opaque grey i, e.g. 128 gives 0xFF808080.
        palette[i] = 0xFF000000u | i << 16 | i << 8 | i;
    }
    return palette;
}

} // namespace

DecodeError DecodeJpeg(std::span<const std::uint8_t> data, FrameSink& sink, NativePicture& out,
                       const DecodeRequest& request) {
    auto session = std::make_unique<Session>();
    Session& s = *session;
    if (!ReadHeader(s, data, request.metadata)) {
        // s.errors.tooBig separates a header refused for size, reported as OverLimit, from any
        // other header failure, reported as Malformed.
        return s.errors.tooBig ? DecodeError::OverLimit : DecodeError::Malformed;
    }
    if (s.info.image_width == 0 || s.info.image_height == 0) {
        return DecodeError::Malformed;
    }
    if (!WithinPixelLimits(s.info.image_width, s.info.image_height)) {
        return DecodeError::OverLimit; // before any reduced scale hides the size
    }
    out.format = NativeFormat::Jpeg;
    // Full-size dimensions recorded before scaling; FrameAllocator leaves them as they are.
    out.sourceWidth = s.info.image_width;
    out.sourceHeight = s.info.image_height;
    // BGR is the default for YCbCr, RGB and any other colour space.
    NativeFrame frame{s.info.image_width, s.info.image_height, NativeLayout::Bgr24, {}};
    J_COLOR_SPACE outSpace = JCS_EXT_BGR;
    switch (s.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        frame.layout = NativeLayout::Indexed8;
        frame.palette = GreyPalette();
        outSpace = JCS_GRAYSCALE;
        out.colourSpace = ColourSpace::Gray;
        break;
    case JCS_CMYK:
    // libjpeg turns YCCK into CMYK when CMYK output is asked for, so both share the Cmyk32 layout
    // while colourSpace keeps the stored model.
    case JCS_YCCK:
        frame.layout = NativeLayout::Cmyk32;
        outSpace = JCS_CMYK;
        out.colourSpace =
            s.info.jpeg_color_space == JCS_CMYK ? ColourSpace::Cmyk : ColourSpace::Ycck;
        break;
    case JCS_YCbCr:
        out.colourSpace = ColourSpace::Ycbcr;
        break;
    default:
        out.colourSpace = ColourSpace::Rgb;
        break;
    }
    // CMYK stays as is because libjpeg has no CMYK-to-RGB conversion.
    if (request.preferBgra && outSpace != JCS_CMYK) {
        // libjpeg-turbo writes BGRA as fast as BGR, greys included.
        frame.layout = NativeLayout::Bgra32;
        // A grey palette has no use in a BGRA frame.
        frame.palette.clear();
        outSpace = JCS_EXT_BGRA;
    }
    if (request.metadata) {
        // ReadExif runs first so ReadResolution below can fall back to its tags.
        ReadExif(s, out);
        ReadIccProfile(s, out);
    }
    ReadResolution(s, out);
    if (!ChooseOutput(s, outSpace, request)) {
        return DecodeError::Malformed;
    }
    // Frame size follows the chosen scale, not the stored size.
    frame.width = s.info.output_width;
    frame.height = s.info.output_height;

    FrameBuffer buffer;
    FrameAllocator frames(sink, out);
    if (const DecodeError added = frames.Add(std::move(frame), buffer);
        added != DecodeError::None) {
        return added;
    }
    // jpeg_start_decompress recomputes the output size; the buffer was sized from ChooseOutput's
    // figures, so a mismatch would let ReadRows write past it.
    if (!StartOutput(s) || s.info.output_width != out.frames.back().width ||
        s.info.output_height != out.frames.back().height || !ReadRows(s, buffer)) {
        return DecodeError::Malformed;
    }
    if (outSpace == JCS_CMYK && s.info.saw_Adobe_marker) {
        // Adobe writers store inks inverted (0 = full ink).
        const std::size_t rowBytes = std::size_t{s.info.output_width} * 4;
        for (std::uint32_t y = 0; y < s.info.output_height; ++y) {
            std::uint8_t* row = buffer.scan0 + y * buffer.stride;
            for (std::size_t i = 0; i < rowBytes; ++i) {
                row[i] = static_cast<std::uint8_t>(255 - row[i]);
            }
        }
    }
    return DecodeError::None;
}

} // namespace vellumark::codecs::native
