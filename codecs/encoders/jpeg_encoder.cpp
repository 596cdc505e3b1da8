/*
 * Encodes an EncoderImage as a JPEG in memory with libjpeg. EncodeJpeg checks the image and
 * options, wraps the EXIF block in its APP1 header and hands everything to Compress, which drives
 * libjpeg and recovers from its errors by longjmp. Rows in Bgra8, Bgr8 or Gray8 go to libjpeg as
 * they are; every other layout is first converted into a BGR scratch row.
 */
#include "jpeg_encoder.h"

#include "exif_block.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace vellumark::codecs {

namespace {

// libjpeg keeps only a pointer to `base`; as the first member its address is the struct's, so
// ErrorExit can cast back to reach `jump`.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Takes the place of libjpeg's default error exit, which would end the program, with a jump back
// to the setjmp in Compress.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(manager->jump, 1);
}

// Silences every libjpeg message, warnings included; errors still reach ErrorExit.
void Quiet(j_common_ptr) {}

// How rows reach libjpeg: straight from the caller's memory, or through a
// BGR scratch row.
J_COLOR_SPACE DirectColourSpace(PixelLayout layout) {
    switch (layout) {
    case PixelLayout::Bgra8:
        return JCS_EXT_BGRA;
    case PixelLayout::Bgr8:
        return JCS_EXT_BGR;
    case PixelLayout::Gray8:
        return JCS_GRAYSCALE;
    default:
        return JCS_UNKNOWN;
    }
}

// Scales a 16-bit sample, read in the machine's byte order, to 8 bits with rounding: 65535 gives
// 255, 257 gives 1, 32896 gives 128.
std::uint8_t Narrow(const std::uint8_t* sample) {
    std::uint16_t v = 0;
    std::memcpy(&v, sample, 2);
    return static_cast<std::uint8_t>((v * 255u + 32895u) >> 16);
}

void ToBgr(const EncoderImage& image, std::uint32_t y, std::uint8_t* out) {
    const auto row = ImageRow(image, y);
    for (std::uint32_t x = 0; x < image.width; ++x) {
        std::uint8_t* p = out + 3 * x;
        // Palette entries are ARGB with blue in the low byte, so the bytes go out blue, green,
        // red; alpha is dropped.
        if (IsIndexed(image.layout)) {
            const std::uint32_t argb = PaletteEntry(image, IndexAt(image.layout, row, x));
            p[0] = static_cast<std::uint8_t>(argb);
            p[1] = static_cast<std::uint8_t>(argb >> 8);
            p[2] = static_cast<std::uint8_t>(argb >> 16);
        } else {
            // 16-bit samples are stored red, green, blue (then alpha for Rgba16, skipped here), so
            // blue is read from offset 4.
            const std::size_t n = image.layout == PixelLayout::Rgba16 ? 8 : 6;
            const std::uint8_t* s = row.data() + n * x;
            p[0] = Narrow(s + 4);
            p[1] = Narrow(s + 2);
            p[2] = Narrow(s);
        }
    }
}

// EXIF lives in an APP1 segment whose data starts with this header; a
// segment's data is at most 65533 bytes (its length field counts itself).
constexpr int kExifMarker = JPEG_APP0 + 1;
constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::size_t kMaxMarkerBytes = 65533;

// Everything libjpeg may jump out of lives in this function, which holds
// only plain data, so the longjmp skips no destructor. On success the
// file is in *buffer (malloc'ed by libjpeg) and true is returned.
bool Compress(const EncoderImage& image, const JpegOptions& options, std::uint8_t* scratch,
              const ByteBuffer& exifSegment, unsigned char** buffer, unsigned long* size) {
    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = Quiet;
    // Every libjpeg error lands here; the struct is destroyed, and the caller still frees whatever
    // jpeg_mem_dest allocated.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buffer, size);
    const J_COLOR_SPACE direct = DirectColourSpace(image.layout);
    cinfo.image_width = image.width;
    cinfo.image_height = image.height;
    cinfo.in_color_space = direct == JCS_UNKNOWN ? JCS_EXT_BGR : direct;
    // The scratch row is 3-byte BGR, so each converted layout counts as three components.
    cinfo.input_components = direct == JCS_GRAYSCALE ? 1 : (direct == JCS_EXT_BGRA ? 4 : 3);
    jpeg_set_defaults(&cinfo);
    if (options.grayscale) {
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    }
    // Quality 0 passes EncodeJpeg's check and is written as 1.
    jpeg_set_quality(&cinfo, std::max(options.quality, 1), TRUE);
    const long dpiX = std::lround(image.dpiX);
    const long dpiY = std::lround(image.dpiY);
    // The density fields are 16-bit, so a resolution outside 1 to 65535 after rounding keeps what
    // jpeg_set_defaults set; 299.6 dpi becomes 300.
    if (dpiX > 0 && dpiY > 0 && dpiX <= 65535 && dpiY <= 65535) {
        cinfo.density_unit = 1; // dots per inch
        cinfo.X_density = static_cast<UINT16>(dpiX);
        cinfo.Y_density = static_cast<UINT16>(dpiY);
    }
    jpeg_start_compress(&cinfo, TRUE);
    // Markers can only be written after jpeg_start_compress and before the first scanline, which
    // puts APP1 after the headers it emits.
    if (!exifSegment.empty()) {
        jpeg_write_marker(&cinfo, kExifMarker, exifSegment.data(),
                          static_cast<unsigned int>(exifSegment.size()));
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::uint32_t y = cinfo.next_scanline;
        JSAMPROW row = scratch;
        if (direct != JCS_UNKNOWN) {
            row = const_cast<JSAMPROW>(ImageRow(image, y).data()); // libjpeg only reads it
        } else {
            ToBgr(image, y, scratch);
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

EncodeError EncodeJpeg(const EncoderImage& image, const JpegOptions& options, ByteBuffer& out) {
    if (const EncodeError error = ValidateImage(image); error != EncodeError::None) {
        return error;
    }
    if (options.quality < 0 || options.quality > 100) {
        return EncodeError::InvalidOptions;
    }
    if (image.width > JPEG_MAX_DIMENSION || image.height > JPEG_MAX_DIMENSION) {
        return EncodeError::OverLimit;
    }
    ByteBuffer scratch(std::size_t{image.width} * 3);
    ByteBuffer exifSegment;
    // 65533 - 6 = 65527 bytes at most, so header and block together fit one APP1 segment.
    if (const ByteBuffer block = BuildExifBlock(image, kMaxMarkerBytes - sizeof kExifHeader);
        !block.empty()) {
        exifSegment.assign(std::begin(kExifHeader), std::end(kExifHeader));
        exifSegment.insert(exifSegment.end(), block.begin(), block.end());
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = Compress(image, options, scratch.data(), exifSegment, &buffer, &size);
    if (ok) {
        out.assign(buffer, buffer + size);
    }
    std::free(buffer); // jpeg_mem_dest's buffer, also after a failure
    return ok ? EncodeError::None : EncodeError::CodecFailure;
}

} // namespace vellumark::codecs
