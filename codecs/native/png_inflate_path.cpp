// Format: https://www.w3.org/TR/png/ (chunks, filters).
#include "codecs/native/png_inflate_path.h"

#include "codecs/byte_reader.h"
#include "codecs/limits.h"
#include "codecs/png_paeth.h"

#include <libdeflate.h>
#include <memory>
#include <optional>
#include <vector>

namespace vellumark::codecs::native {

namespace {

// The signature bytes are skipped here, not compared; reading starts at the first chunk's length
// field.
constexpr std::size_t kSignatureSize = 8;
constexpr std::uint32_t kIhdr = 0x49484452;
constexpr std::uint32_t kIdat = 0x49444154;
constexpr std::uint32_t kIend = 0x49454E44;
constexpr std::uint32_t kPlte = 0x504C5445;
constexpr std::uint32_t kTrns = 0x74524E53;

// Reads four bytes most significant first; it is used only on the IHDR body, which is checked to
// be 13 bytes long before this is called.
std::uint32_t ReadU32BE(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool IsCritical(std::uint32_t type) {
    return (type & 0x20000000u) == 0; // upper-case first letter
}

// Lets unique_ptr free the libdeflate decompressor on every return path of DecodeWithInflatePath.
struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The file's IHDR fields this path accepts, and its image data joined.
struct SimplePng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // 3 for colour type 2 (RGB) and 4 for colour type 6 (RGBA); these are the only colour types
    // ReadChunks accepts.
    std::size_t channels = 0;
    // The IDAT bodies concatenated in file order, because a single zlib stream may span several
    // IDAT chunks.
    std::vector<std::uint8_t> imageData;
};

// Walks the chunks, checking every CRC; false when libpng should decide.
bool ReadChunks(std::span<const std::uint8_t> data, SimplePng& png) {
    // Returns false on anything it does not handle, so that libpng decides both the outcome and
    // the error.
    ByteReader reader(data);
    reader.Seek(kSignatureSize);
    bool seenHeader = false;
    bool imageDataEnded = false;
    bool seenImageData = false;
    while (true) {
        // The start offset is kept so that the CRC can be taken from the type field onward.
        const std::size_t start = reader.position();
        const std::optional<std::uint32_t> length = reader.U32BE();
        const std::optional<std::uint32_t> type = reader.U32BE();
        // PNG limits a chunk length to 2^31 - 1; a failed read means the data ended before IEND.
        if (!length || !type || *length > 0x7FFFFFFFu) {
            return false; // no IEND: let libpng judge the cut file
        }
        const std::optional<std::span<const std::uint8_t>> body = reader.Bytes(*length);
        const std::optional<std::uint32_t> crc = reader.U32BE();
        // The CRC covers the type and the body but not the length, hence start + 4. Example: a
        // 13-byte IHDR at offset 8 is checked over bytes 12 to 28, which is 17 bytes.
        if (!body || !crc ||
            libdeflate_crc32(0, data.data() + start + 4, std::size_t{*length} + 4) != *crc) {
            return false;
        }
        const std::span<const std::uint8_t> bytes = *body;
        // The first chunk must be IHDR; every later chunk takes the branches below.
        if (!seenHeader) {
            // 8-bit samples, RGB (2) or RGBA (6), deflate, adaptive filters,
            // not interlaced.
            if (*type != kIhdr || bytes.size() != 13 || bytes[8] != 8 ||
                (bytes[9] != 2 && bytes[9] != 6) || bytes[10] != 0 || bytes[11] != 0 ||
                bytes[12] != 0) {
                return false;
            }
            png.width = ReadU32BE(bytes.data());
            png.height = ReadU32BE(bytes.data() + 4);
            // Colour type 6 carries alpha; colour type 2 is given opaque alpha later.
            png.channels = bytes[9] == 6 ? 4 : 3;
            seenHeader = true;
        } else if (*type == kIdat) {
            // An IDAT that follows some other chunk after image data has already begun.
            if (imageDataEnded) {
                return false; // image data must be consecutive
            }
            seenImageData = true;
            png.imageData.insert(png.imageData.end(), bytes.begin(), bytes.end());
        } else if (*type == kIend) {
            // IEND finishes the walk only when image data has been seen; anything after IEND is
            // not read.
            return seenImageData;
        } else {
            // Any non-IDAT chunk after image data closes that data. Before the first IDAT this
            // stays false.
            imageDataEnded = seenImageData;
            // tRNS (a colour key), any critical chunk other than PLTE, and a second IHDR send the
            // file to libpng. PLTE is passed over here because the samples are direct RGB.
            if (*type == kTrns || (IsCritical(*type) && *type != kPlte) || *type == kIhdr) {
                return false;
            }
        }
    }
}

// Undoes one row's filter (0 to 4, checked by the caller) in place;
// `previous` is the row above, already unfiltered, or null for the first row.
void Unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* previous,
              std::size_t length, std::size_t pixelBytes) {
    // Neighbours outside the image count as zero, as the PNG filters define: there is no row above
    // the first row and no pixel left of the first pixel.
    const auto up = [&](std::size_t i) -> std::uint8_t {
        return previous != nullptr ? previous[i] : 0;
    };
    const auto left = [&](std::size_t i) -> std::uint8_t {
        return i >= pixelBytes ? row[i - pixelBytes] : 0;
    };
    const auto upLeft = [&](std::size_t i) -> std::uint8_t {
        return i >= pixelBytes && previous != nullptr ? previous[i - pixelBytes] : 0;
    };
    switch (filter) {
    case 0: // None
        return;
    case 1:
        // Sub: the first pixel's bytes have a zero left neighbour and so stay as they are.
        for (std::size_t i = pixelBytes; i < length; ++i) {
            row[i] = static_cast<std::uint8_t>(row[i] + row[i - pixelBytes]);
        }
        return;
    case 2:
        // Up with no previous row adds zero, so the row is left unchanged.
        if (previous != nullptr) {
            for (std::size_t i = 0; i < length; ++i) {
                row[i] = static_cast<std::uint8_t>(row[i] + previous[i]);
            }
        }
        return;
    case 3:
        for (std::size_t i = 0; i < length; ++i) {
            // The sum is taken in int, so it cannot wrap before halving. Example: left 200 and up
            // 100 give 150, not a wrapped value.
            row[i] = static_cast<std::uint8_t>(row[i] + ((left(i) + up(i)) >> 1));
        }
        return;
    case 4:
        for (std::size_t i = 0; i < length; ++i) {
            row[i] = static_cast<std::uint8_t>(row[i] + PngPaeth(left(i), up(i), upLeft(i)));
        }
        return;
    }
}

} // namespace

std::optional<DecodeError> DecodeWithInflatePath(std::span<const std::uint8_t> data,
                                                 FrameAllocator& frames) {
    SimplePng png;
    // Every refusal up to the frame allocation answers nothing, including zero sizes and pictures
    // beyond the pixel limits.
    if (data.size() < kSignatureSize || !ReadChunks(data, png) || png.width == 0 ||
        png.height == 0 || !WithinPixelLimits(png.width, png.height)) {
        return std::nullopt;
    }
    // Example: width 100 RGBA gives 400 bytes of samples and a stride of 401 bytes.
    const std::size_t rowBytes = std::size_t{png.width} * png.channels;
    const std::size_t stride = rowBytes + 1; // each row starts with its filter byte
    // A scratch buffer of its own; sink memory is not requested until the data has inflated and
    // checked out.
    std::vector<std::uint8_t> raw(stride * png.height);
    const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    if (decompressor == nullptr) {
        return std::nullopt;
    }
    std::size_t produced = 0;
    // Output that would exceed raw fails inside libdeflate, and shorter output fails the size
    // check, so only an exact fit goes on.
    if (libdeflate_zlib_decompress(decompressor.get(), png.imageData.data(), png.imageData.size(),
                                   raw.data(), raw.size(), &produced) != LIBDEFLATE_SUCCESS ||
        produced != raw.size()) {
        return std::nullopt;
    }
    // Every filter byte is checked before the frame exists, so that a file
    // this path doubts is still wholly libpng's.
    for (std::size_t y = 0; y < png.height; ++y) {
        if (raw[y * stride] > 4) {
            return std::nullopt;
        }
    }
    FrameBuffer buffer;
    // From here on the frame exists, so a failure is returned as the outcome instead of being
    // handed back to libpng.
    if (const DecodeError added =
            frames.Add({png.width, png.height, NativeLayout::Bgra32, {}}, buffer);
        added != DecodeError::None) {
        return added;
    }
    const std::uint8_t* previous = nullptr;
    for (std::size_t y = 0; y < png.height; ++y) {
        std::uint8_t* row = raw.data() + y * stride;
        // Unfiltering in place means the next row's `previous` points at bytes that are already
        // reconstructed.
        Unfilter(row[0], row + 1, previous, rowBytes, png.channels);
        const std::uint8_t* source = row + 1;
        std::uint8_t* target = buffer.scan0 + y * buffer.stride;
        for (std::size_t x = 0; x < png.width; ++x, source += png.channels, target += 4) {
            // RGB(A) sample order becomes B, G, R, A; RGB files get full alpha because colour keys
            // never reach this path.
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            target[3] = png.channels == 4 ? source[3] : 0xFF;
        }
        previous = row + 1;
    }
    return DecodeError::None;
}

} // namespace vellumark::codecs::native
