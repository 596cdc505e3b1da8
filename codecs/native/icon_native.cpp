// Format: https://learn.microsoft.com/previous-versions/ms997538(v=msdn.10)
// The directory's own width, height and depth bytes are often wrong (0 means
// 256, writers leave depth 0), so entries are measured from their image
// data instead.
#include "codecs/native/icon_native.h"

#include "codecs/byte_reader.h"
#include "codecs/checked_size.h"
#include "codecs/dib_reader.h"
#include "codecs/limits.h"
#include "codecs/native/bgra_fallback.h"
#include "codecs/native/png_native.h"
#include "codecs/signatures.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vellumark::codecs::native {

namespace {

constexpr std::size_t kDirectoryBytes = 6;
constexpr std::size_t kEntryBytes = 16;

struct Entry {
    std::span<const std::uint8_t> bytes; // the entry's image data
    bool isPng = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitsPerPixel = 0;
};

std::uint32_t PngChannels(std::uint8_t colourType) {
    switch (colourType) {
    case 2:
        return 3; // RGB
    case 4:
        return 2; // grey + alpha
    case 6:
        return 4; // RGBA
    default:
        return 1; // grey, palette
    }
}

// Size and depth of one entry's image, or nothing when it is unreadable.
std::optional<Entry> Measure(std::span<const std::uint8_t> bytes) {
    Entry entry;
    entry.bytes = bytes;
    ByteReader reader(bytes);
    if (signature::IsPng(bytes)) {
        entry.isPng = true;
        reader.Seek(16);
        const auto width = reader.U32BE();
        const auto height = reader.U32BE();
        const auto depth = reader.U8();
        const auto colourType = reader.U8();
        if (reader.failed() || *width == 0 || *height == 0) {
            return std::nullopt;
        }
        entry.width = *width;
        entry.height = *height;
        entry.bitsPerPixel = std::uint32_t{*depth} * PngChannels(*colourType);
        return entry;
    }
    const auto headerSize = reader.U32LE();
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (headerSize == 12u) {
        width = reader.U16LE().value_or(0);
        height = reader.U16LE().value_or(0);
        reader.Skip(2);
    } else {
        width = reader.I32LE().value_or(0);
        height = reader.I32LE().value_or(0);
        reader.Skip(2);
    }
    const auto bits = reader.U16LE();
    height = (height < 0 ? -height : height) / 2; // the AND mask's rows are counted too
    if (reader.failed() || width <= 0 || height == 0 || width > 0xFFFFFFFF || height > 0xFFFFFFFF) {
        return std::nullopt;
    }
    entry.width = static_cast<std::uint32_t>(width);
    entry.height = static_cast<std::uint32_t>(height);
    entry.bitsPerPixel = *bits;
    return entry;
}

// True when `candidate` shows better than `best`: larger, then deeper.
bool Better(const Entry& candidate, const Entry& best) {
    const std::uint64_t area = std::uint64_t{candidate.width} * candidate.height;
    const std::uint64_t bestArea = std::uint64_t{best.width} * best.height;
    return area > bestArea || (area == bestArea && candidate.bitsPerPixel > best.bitsPerPixel);
}

// Every readable entry of the directory, in directory order; a directory
// cut short gives the entries before the cut.
std::vector<Entry> Entries(std::span<const std::uint8_t> data) {
    std::vector<Entry> entries;
    if (!signature::IsIcon(data) && !signature::IsCursor(data)) {
        return entries;
    }
    ByteReader reader(data);
    reader.Seek(4);
    const std::uint32_t count =
        std::min<std::uint32_t>(reader.U16LE().value_or(0), kMaxIconEntries);
    for (std::uint32_t i = 0; i < count; ++i) {
        ByteReader field(data);
        field.Seek(kDirectoryBytes + std::size_t{i} * kEntryBytes + 8);
        const auto size = field.U32LE();
        const auto offset = field.U32LE();
        if (!size || !offset) {
            break; // the directory is cut short; use the entries before
        }
        if (*offset >= data.size()) {
            continue;
        }
        const auto bytes =
            data.subspan(*offset, std::min<std::size_t>(*size, data.size() - *offset));
        if (const auto entry = Measure(bytes)) {
            entries.push_back(*entry);
        }
    }
    return entries;
}

// The AND mask follows the colour rows: 1 bit a pixel, rows padded to 4
// bytes, stored in the same row order. A set bit is a transparent pixel.
DecodeError ApplyAndMask(const DibLayout& layout, Bgra8Image& image) {
    const auto colourBytes = DibPixelBytes(layout);
    const auto stride = RowBytes(layout.width, 1, 4);
    const auto maskBytes = stride ? CheckedProduct({*stride, layout.height}) : std::nullopt;
    if (!colourBytes || !maskBytes) {
        return DecodeError::Malformed;
    }
    ByteReader reader(layout.pixels);
    const auto mask = reader.At(*colourBytes, *maskBytes);
    if (!mask) {
        return DecodeError::Malformed;
    }
    for (std::uint32_t row = 0; row < layout.height; ++row) {
        const std::uint32_t y = layout.topDown ? row : layout.height - 1 - row;
        const std::uint8_t* bits = mask->data() + std::size_t{row} * *stride;
        for (std::uint32_t x = 0; x < layout.width; ++x) {
            if ((bits[x / 8] >> (7 - x % 8)) & 1) {
                image.pixels[(std::size_t{y} * layout.width + x) * 4 + 3] = 0;
            }
        }
    }
    return DecodeError::None;
}

bool AnyAlpha(const Bgra8Image& image) {
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 0) {
            return true;
        }
    }
    return false;
}

DecodeError DecodeDibEntry(std::span<const std::uint8_t> bytes, Bgra8Image& out) {
    DibLayout layout;
    const DecodeError parsed = ParseDib(bytes, std::nullopt, true, layout);
    if (parsed != DecodeError::None) {
        return parsed;
    }
    const bool direct32 = layout.bitsPerPixel == 32 && layout.compression == DibCompression::Rgb;
    if (direct32) {
        // In icons the fourth byte of a 32-bit pixel is alpha.
        layout.compression = DibCompression::BitFields;
        layout.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    }
    if (layout.compression == DibCompression::Rle8 || layout.compression == DibCompression::Rle4) {
        return DecodeError::Unsupported; // no writer puts RLE in icons
    }
    const DecodeError decoded = DecodeDibPixels(layout, out);
    if (decoded != DecodeError::None) {
        return decoded;
    }
    if (layout.bitsPerPixel == 32 && AnyAlpha(out)) {
        return DecodeError::None; // the alpha channel replaces the mask
    }
    if (layout.bitsPerPixel == 32) {
        // Old 32-bit icons leave alpha zero and rely on the mask alone.
        for (std::size_t i = 3; i < out.pixels.size(); i += 4) {
            out.pixels[i] = 255;
        }
    }
    return ApplyAndMask(layout, out);
}

// Takes a PNG entry's one frame as 32-bit BGRA, so that a broken entry
// leaves nothing behind in the icon's frames.
class EntrySink final : public FrameSink {
public:
    std::optional<FrameBuffer> Allocate(std::size_t index, const NativeFrame& frame) override {
        if (index != 0 || frame.layout != NativeLayout::Bgra32 ||
            AllocateBgra(frame.width, frame.height, image) != DecodeError::None) {
            return std::nullopt;
        }
        return FrameBuffer{image.pixels.data(), std::size_t{frame.width} * 4};
    }

    Bgra8Image image;
};

DecodeError DecodeEntry(const Entry& entry, Bgra8Image& image) {
    if (!WithinPixelLimits(entry.width, entry.height)) {
        return DecodeError::OverLimit;
    }
    if (!entry.isPng) {
        return DecodeDibEntry(entry.bytes, image);
    }
    DecodeRequest request;
    request.allFrames = false;
    request.metadata = false;
    request.preferBgra = true;
    EntrySink sink;
    NativePicture picture;
    const DecodeError decoded = DecodePng(entry.bytes, sink, picture, request);
    if (decoded == DecodeError::None) {
        image = std::move(sink.image);
    }
    return decoded;
}

} // namespace

DecodeError DecodeIcon(std::span<const std::uint8_t> data, FrameSink& sink, NativePicture& out,
                       const DecodeRequest& request) {
    std::vector<Entry> entries = Entries(data);
    if (entries.empty()) {
        return DecodeError::Malformed;
    }
    const auto best = std::max_element(entries.begin(), entries.end(),
                                       [](const Entry& a, const Entry& b) { return Better(b, a); });
    std::rotate(entries.begin(), best, best + 1);
    if (!request.allFrames) {
        entries.resize(1);
    }
    out.format = NativeFormat::Icon;
    out.dimension = FrameDimension::Page;
    FrameAllocator frames(sink, out);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Bgra8Image image;
        const DecodeError decoded = DecodeEntry(entries[i], image);
        if (decoded == DecodeError::None) {
            if (const DecodeError added = AddBgraFrame(image, NativeLayout::Bgra32, frames);
                added != DecodeError::None) {
                return added;
            }
        } else if (i == 0) {
            return decoded; // only the best entry must be readable
        }
    }
    return DecodeError::None;
}

} // namespace vellumark::codecs::native
