// Format: ZSoft "PCX Technical Reference Manual" (header layout, the 0xC0
// run marker, the 0x0C marker before the 256-colour palette).
#include "codecs/native/pcx_native.h"

#include "codecs/byte_reader.h"
#include "codecs/checked_size.h"
#include "codecs/limits.h"
#include "codecs/native/frame_allocator.h"
#include "codecs/signatures.h"

#include <array>
#include <cstring>
#include <vector>

namespace vellumark::codecs::native {

namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr std::uint8_t kPaletteMarker = 0x0C;
constexpr std::size_t kTrailingPaletteBytes = 1 + 256 * 3;
// One run (two bytes) expands to at most 63 bytes.
constexpr std::size_t kLongestRun = 63;

// The default 16-colour EGA palette (R, G, B) that version 3 files imply.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kEgaPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

bool SupportedLayout(std::uint32_t bits, std::uint32_t planes) {
    if (bits == 8) {
        return planes == 1 || planes == 3 || planes == 4;
    }
    return bits == 1 && (planes == 1 || planes == 4);
}

// Expands the run-length stream one scan line (all planes) at a time; a
// run may carry on into the next line, as some writers let it.
class RunLengthStream {
public:
    explicit RunLengthStream(std::span<const std::uint8_t> data) : data_(data) {}

    bool Fill(std::span<std::uint8_t> line) {
        for (std::uint8_t& byte : line) {
            while (runLeft_ == 0) {
                if (position_ >= data_.size()) {
                    return false;
                }
                const std::uint8_t code = data_[position_++];
                if ((code & 0xC0) != 0xC0) {
                    value_ = code;
                    runLeft_ = 1;
                } else {
                    if (position_ >= data_.size()) {
                        return false;
                    }
                    value_ = data_[position_++];
                    runLeft_ = code & 0x3Fu;
                }
            }
            byte = value_;
            --runLeft_;
        }
        return true;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
    std::uint8_t value_ = 0;
    std::uint32_t runLeft_ = 0;
};

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitsPerPlane = 0;
    std::uint32_t planes = 0;
    std::uint32_t bytesPerLine = 0;
    std::uint32_t version = 0;
};

// Reads and checks the 128-byte header: sizes, limits, supported layouts.
DecodeError ReadHeader(std::span<const std::uint8_t> data, Header& header) {
    if (!signature::IsPcx(data)) {
        return DecodeError::NotAPicture;
    }
    ByteReader reader(data);
    reader.Skip(1);
    header.version = reader.U8().value_or(0);
    reader.Skip(1);
    header.bitsPerPlane = reader.U8().value_or(0);
    const auto xMin = reader.U16LE();
    const auto yMin = reader.U16LE();
    const auto xMax = reader.U16LE();
    const auto yMax = reader.U16LE();
    reader.Seek(65);
    header.planes = reader.U8().value_or(0);
    header.bytesPerLine = reader.U16LE().value_or(0);
    if (reader.failed() || data.size() < kHeaderBytes || *xMax < *xMin || *yMax < *yMin) {
        return DecodeError::Malformed;
    }
    header.width = std::uint32_t{*xMax} - *xMin + 1;
    header.height = std::uint32_t{*yMax} - *yMin + 1;
    if (!WithinPixelLimits(header.width, header.height)) {
        return DecodeError::OverLimit;
    }
    if (!SupportedLayout(header.bitsPerPlane, header.planes)) {
        return DecodeError::Unsupported;
    }
    const auto needed = RowBytes(header.width, header.bitsPerPlane, 1);
    if (!needed || header.bytesPerLine < *needed) {
        return DecodeError::Malformed;
    }
    return DecodeError::None;
}

// The colour of palette index `index` (R, G, B) for the 1-bit layouts,
// which carry no palette: black and white for one plane, the 16 EGA colours
// for four.
std::array<std::uint8_t, 3> ImpliedColour(const Header& header, unsigned int index) {
    return header.planes == 1 ? kEgaPalette[(index & 1u) * 15] : kEgaPalette[index & 15u];
}

// Checks that the data can fill the picture at all, then calls `allocate`
// (whose failure ends the read), then expands every scan line (all planes,
// bytesPerLine each) in order and hands it to `line` with its row.
// `palette` gets the 256 R, G, B triples of an 8-bit one-plane file before
// `allocate` runs, and stays empty otherwise.
template <class Allocate, class Visit>
DecodeError ReadLines(std::span<const std::uint8_t> data, const Header& header,
                      std::span<const std::uint8_t>& palette, Allocate allocate, Visit line) {
    std::span<const std::uint8_t> encoded = data.subspan(kHeaderBytes);
    palette = {};
    if (header.bitsPerPlane == 8 && header.planes == 1) {
        if (encoded.size() < kTrailingPaletteBytes ||
            encoded[encoded.size() - kTrailingPaletteBytes] != kPaletteMarker) {
            return DecodeError::Malformed;
        }
        palette = encoded.last(kTrailingPaletteBytes - 1);
        encoded = encoded.first(encoded.size() - kTrailingPaletteBytes);
    }
    // Refuse before anything is allocated when even the longest runs could
    // not fill the picture from the bytes there are.
    const auto lineBytes = CheckedProduct({header.planes, header.bytesPerLine});
    const auto totalBytes = lineBytes ? CheckedProduct({*lineBytes, header.height}) : std::nullopt;
    const auto reachable = CheckedProduct({encoded.size(), kLongestRun});
    if (!totalBytes || !reachable || *reachable / 2 + kLongestRun < *totalBytes) {
        return DecodeError::Malformed;
    }
    if (const DecodeError allocated = allocate(); allocated != DecodeError::None) {
        return allocated;
    }
    std::vector<std::uint8_t> scanLine(*lineBytes);
    RunLengthStream stream(encoded);
    for (std::uint32_t y = 0; y < header.height; ++y) {
        if (!stream.Fill(scanLine)) {
            return DecodeError::Malformed;
        }
        line(y, scanLine);
    }
    return DecodeError::None;
}

std::uint32_t Argb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0xFF000000u | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

NativeLayout LayoutOf(const Header& header) {
    if (header.bitsPerPlane == 1) {
        return header.planes == 1 ? NativeLayout::Indexed1 : NativeLayout::Indexed4;
    }
    switch (header.planes) {
    case 1:
        return NativeLayout::Indexed8;
    case 3:
        return NativeLayout::Bgr24;
    default:
        return NativeLayout::Bgra32;
    }
}

// Writes one expanded scan line (planes one after another) as a row of
// `layout`.
void WriteRow(const Header& header, NativeLayout layout, std::span<const std::uint8_t> line,
              std::uint8_t* row) {
    const std::size_t plane = header.bytesPerLine;
    switch (layout) {
    case NativeLayout::Indexed1:
    case NativeLayout::Indexed8:
        std::memcpy(row, line.data(), *LayoutRowBytes(layout, header.width));
        return;
    case NativeLayout::Indexed4:
        // Bit x of plane p is bit p of pixel x's index; two pixels a byte.
        for (std::uint32_t x = 0; x < header.width; ++x) {
            unsigned int index = 0;
            for (std::uint32_t p = 0; p < 4; ++p) {
                index |= ((unsigned{line[p * plane + x / 8]} >> (7 - x % 8)) & 1u) << p;
            }
            std::uint8_t& byte = row[x / 2];
            byte = static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : (byte & 0xF0u) | index);
        }
        return;
    default: {
        const std::size_t step = layout == NativeLayout::Bgr24 ? 3 : 4;
        for (std::uint32_t x = 0; x < header.width; ++x) {
            std::uint8_t* pixel = row + x * step;
            pixel[0] = line[2 * plane + x];
            pixel[1] = line[plane + x];
            pixel[2] = line[x];
            if (step == 4) {
                pixel[3] = line[3 * plane + x];
            }
        }
        return;
    }
    }
}

} // namespace

DecodeError DecodePcx(std::span<const std::uint8_t> data, FrameSink& sink, NativePicture& out,
                      const DecodeRequest&) {
    Header header;
    if (const DecodeError read = ReadHeader(data, header); read != DecodeError::None) {
        return read;
    }
    out.format = NativeFormat::Pcx;
    const NativeLayout layout = LayoutOf(header);
    FrameAllocator frames(sink, out);
    FrameBuffer buffer;
    std::span<const std::uint8_t> palette;
    const auto allocate = [&] {
        NativeFrame frame{header.width, header.height, layout, {}};
        if (!palette.empty()) {
            for (std::size_t i = 0; i + 2 < palette.size(); i += 3) {
                frame.palette.push_back(Argb(palette[i], palette[i + 1], palette[i + 2]));
            }
        } else if (header.bitsPerPlane == 1) {
            for (unsigned int i = 0; i < (header.planes == 1 ? 2u : 16u); ++i) {
                const auto rgb = ImpliedColour(header, i);
                frame.palette.push_back(Argb(rgb[0], rgb[1], rgb[2]));
            }
        }
        return frames.Add(std::move(frame), buffer);
    };
    return ReadLines(data, header, palette, allocate,
                     [&](std::uint32_t y, std::span<const std::uint8_t> line) {
                         WriteRow(header, layout, line, buffer.scan0 + y * buffer.stride);
                     });
}

} // namespace vellumark::codecs::native
