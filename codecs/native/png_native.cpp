// libpng reports fatal errors through a longjmp back to the setjmp in the
// functions below; those functions hold no object whose destructor the
// jump could skip.
#include "codecs/native/png_native.h"

#include "codecs/byte_reader.h"
#include "codecs/limits.h"
#include "codecs/native/exif_properties.h"
#include "codecs/native/frame_allocator.h"
#include "codecs/native/native_limits.h"
#include "codecs/native/png_inflate_path.h"
#include "codecs/native/property_items.h"
#include "codecs/png_memory_reading.h"

#include <cstring>
#include <memory>
#include <png.h>
#include <string_view>

namespace vellumark::codecs::native {

namespace {

// Owns the libpng read and info structures and frees both in its destructor. DecodePng holds it
// through a unique_ptr, so every return path, including failures, releases them. `input` is the
// memory cursor that ReadPngFromMemory advances through the file.
struct Session {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngMemorySource input;

    ~Session() { png_destroy_read_struct(&png, &info, nullptr); }
};

// What the header says, read before any pixel memory is asked for.
struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    bool hasTrns = false;
};

// Any libpng error during png_read_info jumps back to this setjmp, and the header is then reported
// as unreadable.
bool ReadHeader(Session& s, Header& header) {
    if (setjmp(png_jmpbuf(s.png))) {
        return false;
    }
    png_set_read_fn(s.png, &s.input, ReadPngFromMemory);
    // The limits are set before png_read_info, so that libpng applies them while it reads the
    // header and chunks.
    png_set_user_limits(s.png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(s.png, kMaxPropertyBytes);
    png_set_crc_action(s.png, PNG_CRC_DEFAULT, PNG_CRC_DEFAULT);
    png_read_info(s.png, s.info);
    png_get_IHDR(s.png, s.info, &header.width, &header.height, &header.bitDepth, &header.colourType,
                 nullptr, nullptr, nullptr);
    // Recorded so that both layout choices can add alpha or mark transparent entries.
    header.hasTrns = png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
    return true;
}

// Builds ARGB entries from PLTE, taking alpha from tRNS where present. Example: four colours and
// two tRNS alphas give entries 2 and 3 alpha 255.
std::vector<std::uint32_t> PaletteOf(Session& s) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(s.png, s.info, &colours, &count);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_get_tRNS(s.png, s.info, &alphas, &alphaCount, nullptr);
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < count && colours != nullptr; ++i) {
        const std::uint32_t alpha = alphas != nullptr && i < alphaCount ? alphas[i] : 255u;
        palette.push_back(alpha << 24 | std::uint32_t{colours[i].red} << 16 |
                          std::uint32_t{colours[i].green} << 8 | colours[i].blue);
    }
    return palette;
}

// 2^depth greys; a tRNS grey value is transparent.
std::vector<std::uint32_t> GreyPalette(Session& s, int depth, bool hasTrns) {
    // Example: depth 4 gives 16 levels with grey = i × 17; depth 1 gives 0 and 255; depth 8 gives
    // grey = i.
    const std::uint32_t levels = 1u << depth;
    std::vector<std::uint32_t> palette(levels);
    for (std::uint32_t i = 0; i < levels; ++i) {
        const std::uint32_t grey = i * 255u / (levels - 1);
        palette[i] = 0xFF000000u | grey << 16 | grey << 8 | grey;
    }
    png_color_16p key = nullptr;
    if (hasTrns && png_get_tRNS(s.png, s.info, nullptr, nullptr, &key) && key != nullptr &&
        key->gray < levels) {
        // Clearing the top byte makes that one entry fully transparent. A key outside the
        // palette's range is ignored.
        palette[key->gray] &= 0x00FFFFFFu;
    }
    return palette;
}

// 1 and 4 bits stay packed as stored; 2-bit indices, which have no
// format of their own, are unpacked to one byte each.
NativeLayout IndexedLayout(Session& s, int bitDepth) {
    if (bitDepth == 2) {
        // Without png_set_packing, libpng would hand out 2-bit indices four to a byte, which no
        // layout describes.
        png_set_packing(s.png);
    }
    return bitDepth == 1   ? NativeLayout::Indexed1
           : bitDepth == 4 ? NativeLayout::Indexed4
                           : NativeLayout::Indexed8;
}

// Every colour type as 8-bit B, G, R, A, transparency included.
NativeFrame ChooseBgra(Session& s, const Header& h) {
    if (h.colourType == PNG_COLOR_TYPE_PALETTE) {
        // The steps run in this order: palette and low-depth grey become 8-bit RGB, tRNS becomes
        // alpha, 16 bits scale to 8, grey is widened to RGB, channels swap to BGR, and only files
        // still lacking alpha get an opaque filler byte after the samples.
        png_set_palette_to_rgb(s.png);
    }
    if (h.colourType == PNG_COLOR_TYPE_GRAY && h.bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(s.png);
    }
    if (h.hasTrns) {
        png_set_tRNS_to_alpha(s.png);
    }
    if (h.bitDepth == 16) {
        png_set_scale_16(s.png);
    }
    if ((h.colourType & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_gray_to_rgb(s.png);
    }
    png_set_bgr(s.png);
    png_set_add_alpha(s.png, 0xFF, PNG_FILLER_AFTER);
    return {h.width, h.height, NativeLayout::Bgra32, {}};
}

// Sets libpng's transformations and answers the frame they produce.
NativeFrame ChooseLayout(Session& s, const Header& h, bool preferBgra) {
    if (preferBgra) {
        return ChooseBgra(s, h);
    }
    // The Bgra32 value is only a placeholder; every path below sets the layout.
    NativeFrame frame{h.width, h.height, NativeLayout::Bgra32, {}};
    const bool sixteen = h.bitDepth == 16;
    switch (h.colourType) {
    case PNG_COLOR_TYPE_PALETTE:
        frame.palette = PaletteOf(s);
        frame.layout = IndexedLayout(s, h.bitDepth);
        return frame;
    case PNG_COLOR_TYPE_GRAY:
        // Grey at 8 bits or fewer becomes indexed with a synthetic palette; 16-bit grey has no
        // indexed form, so it is widened to 16-bit RGB.
        if (!sixteen) {
            frame.palette = GreyPalette(s, h.bitDepth, h.hasTrns);
            frame.layout = IndexedLayout(s, h.bitDepth);
            return frame;
        }
        png_set_gray_to_rgb(s.png);
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(s.png);
        break;
    default:
        break;
    }
    // Alpha comes either from the colour type or from a tRNS key that libpng expands into an alpha
    // channel.
    const bool alpha = (h.colourType & PNG_COLOR_MASK_ALPHA) != 0 || h.hasTrns;
    if (h.hasTrns) {
        png_set_tRNS_to_alpha(s.png);
    }
    png_set_bgr(s.png);
    if (sixteen) {
        png_set_swap(s.png); // PNG samples are big-endian; rows are little-endian
        frame.layout = alpha ? NativeLayout::Bgra64 : NativeLayout::Bgr48;
    } else {
        frame.layout = alpha ? NativeLayout::Bgra32 : NativeLayout::Bgr24;
    }
    return frame;
}

// Reads every row; `rowBytes` is what the frame's layout holds, which the
// transformations must produce exactly.
bool ReadRows(Session& s, std::vector<png_bytep>& rows, std::size_t rowBytes) {
    // png_read_update_info applies the chosen transformations. The row-size check ensures libpng
    // writes exactly the bytes the sink allocated per row, and interlace handling makes
    // png_read_image deliver whole deinterlaced rows.
    if (setjmp(png_jmpbuf(s.png))) {
        return false;
    }
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    if (png_get_rowbytes(s.png, s.info) != rowBytes) {
        return false;
    }
    png_read_image(s.png, rows.data());
    return true;
}

// The chunks after the image data, for their metadata. A file cut short or
// damaged there still has every row, so it keeps its picture.
void ReadEnd(Session& s) {
    // A libpng error in the trailing chunks only stops the metadata read; the rows are already
    // complete.
    if (setjmp(png_jmpbuf(s.png))) {
        return;
    }
    png_read_end(s.png, s.info);
}

// Keywords with a published tag of their own; other text is not kept.
std::uint32_t TagForKeyword(std::string_view keyword) {
    struct Mapping {
        std::string_view keyword;
        std::uint32_t tag;
    };
    static constexpr Mapping kMappings[] = {
        {"Title", kTagImageTitle},
        {"Author", kTagArtist},
        {"Description", kTagImageDescription},
        {"Copyright", kTagCopyright},
        {"Software", kTagSoftwareUsed},
        {"Creation Time", kTagDateTime},
    };
    for (const Mapping& mapping : kMappings) {
        if (mapping.keyword == keyword) {
            return mapping.tag;
        }
    }
    // 0 means the keyword has no tag, and ReadMetadata skips it.
    return 0;
}

void ReadMetadata(Session& s, NativePicture& out) {
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    // A zero resolution on either axis adds neither the items nor a resolution.
    if (png_get_pHYs(s.png, s.info, &resX, &resY, &unit) && resX != 0 && resY != 0) {
        const std::uint8_t unitByte = static_cast<std::uint8_t>(unit);
        AddProperty(out, BytesItem(kTagPixelUnit, kTypeByte, {&unitByte, 1}));
        AddProperty(out, LongItem(kTagPixelPerUnitX, {&resX, 1}));
        AddProperty(out, LongItem(kTagPixelPerUnitY, {&resY, 1}));
        if (unit == PNG_RESOLUTION_METER) {
            // Pixels per metre to pixels per inch. Example: 3780 × 0.0254 ≈ 96.01.
            out.dpiX = resX * 0.0254;
            out.dpiY = resY * 0.0254;
            out.realDpi = true;
        }
    }
    png_fixed_point gamma = 0;
    // Example: a stored 45455 gives the item 100000/45455, about 2.2.
    if (png_get_gAMA_fixed(s.png, s.info, &gamma) && gamma > 0) {
        // The file stores 1/gamma; the item is the display gamma.
        AddProperty(out, RationalItem(kTagGamma, 100000, static_cast<std::uint32_t>(gamma)));
    }
    int intent = 0;
    if (png_get_sRGB(s.png, s.info, &intent)) {
        const std::uint8_t intentByte = static_cast<std::uint8_t>(intent);
        AddProperty(out, BytesItem(kTagSrgbRenderingIntent, kTypeByte, {&intentByte, 1}));
    }
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(s.png, s.info, &name, &compression, &profile, &profileLength) &&
        profile != nullptr) {
        AddProperty(out, BytesItem(kTagIccProfile, kTypeUndefined, {profile, profileLength}));
    }
    png_uint_32 exifLength = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(s.png, s.info, &exifLength, &exif) && exif != nullptr) {
        // The chunk holds what a JPEG's APP1 segment holds after its header.
        std::vector<std::uint8_t> payload{'E', 'x', 'i', 'f', 0, 0};
        payload.insert(payload.end(), exif, exif + exifLength);
        ReadExifProperties(payload, out);
    }
    png_textp texts = nullptr;
    const int count = png_get_text(s.png, s.info, &texts, nullptr);
    for (int i = 0; i < count && texts != nullptr; ++i) {
        // Text with a null key gets no tag and is not kept.
        const std::uint32_t tag = texts[i].key ? TagForKeyword(texts[i].key) : 0;
        if (tag != 0 && texts[i].text != nullptr) {
            AddProperty(out, AsciiItem(tag, {texts[i].text, texts[i].text_length}));
        }
    }
}

// libpng refuses an over-wide header without saying why; the IHDR fields
// (right after the signature and the chunk's length and type) tell.
bool ClaimsOversize(std::span<const std::uint8_t> data) {
    ByteReader reader(data);
    // Offset 16 is the eight signature bytes plus the chunk length and type. Data too short to
    // hold both fields answers false.
    reader.Seek(16);
    const auto width = reader.U32BE();
    const auto height = reader.U32BE();
    return width && height && (*width > kMaxPictureSide || *height > kMaxPictureSide);
}

} // namespace

DecodeError DecodePng(std::span<const std::uint8_t> data, FrameSink& sink, NativePicture& out,
                      const DecodeRequest& request) {
    // The fast path is used only when BGRA is wanted and no metadata, because it reads no
    // ancillary chunks.
    if (request.preferBgra && !request.metadata) {
        out.format = NativeFormat::Png;
        FrameAllocator frames(sink, out);
        if (const std::optional<DecodeError> decoded = DecodeWithInflatePath(data, frames)) {
            return *decoded;
        }
        // Reset after the fast path declines, so that libpng starts from a clean picture; nothing
        // was allocated on that path.
        out = NativePicture{};
    }
    // Kept on the heap and owned by unique_ptr. The setjmp calls sit only in the helper functions,
    // so DecodePng's own objects are never jumped over.
    auto session = std::make_unique<Session>();
    Session& s = *session;
    s.input.data = data;
    s.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, LeavePngOnError, IgnorePngWarning);
    s.info = s.png ? png_create_info_struct(s.png) : nullptr;
    // Failing to create either structure is treated as out of memory; a null read struct leaves
    // the info structure null as well.
    if (s.info == nullptr) {
        return DecodeError::OverLimit;
    }
    // Checked before libpng reads, so an oversize header reports OverLimit rather than Malformed.
    if (ClaimsOversize(data)) {
        return DecodeError::OverLimit;
    }
    if (!PngChunksFitInFile(data)) {
        return DecodeError::Malformed;
    }
    Header header;
    if (!ReadHeader(s, header)) {
        return DecodeError::Malformed;
    }
    out.format = NativeFormat::Png;
    out.colourSpace = ColourSpace::Rgb;
    NativeFrame frame = ChooseLayout(s, header, request.preferBgra);
    // The first three layouts are the indexed ones; a palette file that yields no colours is
    // refused before any memory is asked for.
    if (frame.layout <= NativeLayout::Indexed8 && header.colourType == PNG_COLOR_TYPE_PALETTE &&
        frame.palette.empty()) {
        return DecodeError::Malformed;
    }
    if (request.metadata) {
        // This first read covers the chunks that come before the image data.
        ReadMetadata(s, out);
    }
    const std::optional<std::size_t> rowBytes = LayoutRowBytes(frame.layout, frame.width);
    // A row length that overflows is refused before the sink is asked for memory.
    if (!rowBytes) {
        return DecodeError::OverLimit;
    }

    FrameBuffer buffer;
    FrameAllocator frames(sink, out);
    if (const DecodeError added = frames.Add(std::move(frame), buffer);
        added != DecodeError::None) {
        return added;
    }
    // Row pointers into the sink's memory, so libpng writes each row straight to its final place.
    std::vector<png_bytep> rows(header.height);
    for (std::uint32_t y = 0; y < header.height; ++y) {
        rows[y] = buffer.scan0 + y * buffer.stride;
    }
    if (!ReadRows(s, rows, *rowBytes)) {
        return DecodeError::Malformed;
    }
    if (request.metadata) {
        ReadEnd(s);
        ReadMetadata(s, out); // text chunks after the image data count too
    }
    return DecodeError::None;
}

} // namespace vellumark::codecs::native
