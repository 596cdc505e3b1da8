/*
 * Turns or mirrors a JPEG without decoding it, then puts the caller's EXIF block in place of the
 * file's own. TurnJpegLosslessly reads the header for size and subsampling, refuses sizes that
 * would leave partial MCU blocks on an edge the turn moves, and lets TurboJPEG move the blocks.
 * ReplaceExif then rewrites the leading APPn segments of the copied output.
 */
#include "jpeg_lossless.h"

#include <cstring>
#include <memory>
#include <turbojpeg.h>

namespace vellumark::codecs {

namespace {

// These deleters release the TurboJPEG handle and its output buffer on every return path.
struct TransformerCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};

struct TurboBufferFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

int OperationOf(JpegTurn turn) {
    switch (turn) {
    case JpegTurn::Rotate90:
        return TJXOP_ROT90;
    case JpegTurn::Rotate180:
        return TJXOP_ROT180;
    case JpegTurn::Rotate270:
        return TJXOP_ROT270;
    case JpegTurn::FlipHorizontal:
        return TJXOP_HFLIP;
    case JpegTurn::FlipVertical:
        return TJXOP_VFLIP;
    }
    // Reached only for a value outside the listed enumerators.
    return TJXOP_NONE;
}

// Whether the edges the turn moves hold whole MCU blocks (TurboJPEG's
// "perfect" transforms): the right edge for a horizontal mirror and a
// quarter turn back, the bottom edge for a vertical mirror and a quarter
// turn, both for a half turn.
bool WholeBlocks(JpegTurn turn, int width, int height, int mcuWidth, int mcuHeight) {
    // With 4:2:0 subsampling the MCU is 16 by 16: a 1000 by 800 picture can be mirrored vertically
    // (800 % 16 == 0) but not horizontally (1000 % 16 == 8).
    const bool wholeAcross = width % mcuWidth == 0;
    const bool wholeDown = height % mcuHeight == 0;
    switch (turn) {
    case JpegTurn::FlipHorizontal:
    case JpegTurn::Rotate270:
        return wholeAcross;
    case JpegTurn::FlipVertical:
    case JpegTurn::Rotate90:
        return wholeDown;
    case JpegTurn::Rotate180:
        return wholeAcross && wholeDown;
    }
    return false;
}

constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::size_t kMaxSegmentData = 65533;

bool IsExifSegment(const ByteBuffer& file, std::size_t at, std::size_t length) {
    // A segment's length counts its own two bytes, so at least 8 means the six header bytes at at
    // + 4 lie inside it.
    return file[at + 1] == 0xE1 && length >= 2 + sizeof kExifHeader &&
           std::memcmp(&file[at + 4], kExifHeader, sizeof kExifHeader) == 0;
}

// Drops the EXIF segments between SOI and the first frame or scan marker,
// and puts one holding `exifBlock` after SOI and any APP0 (JFIF) segment.
// False when the markers do not parse; TurboJPEG's own output always does.
bool ReplaceExif(ByteBuffer& file, std::span<const std::uint8_t> exifBlock) {
    if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) {
        return false;
    }
    std::size_t insertAt = 2;
    std::size_t at = 2;
    // Only APPn and COM segments (0xE0 to 0xFE) are looked at; the first other marker, or a byte
    // that is not 0xFF, ends the search.
    while (at + 4 <= file.size() && file[at] == 0xFF && file[at + 1] >= 0xE0 &&
           file[at + 1] <= 0xFE) {
        const std::size_t length = std::size_t{file[at + 2]} << 8 | file[at + 3];
        // Rejects a segment that runs past the end of the file; at + 4 <= size keeps the
        // subtraction from wrapping.
        if (length < 2 || length > file.size() - at - 2) {
            return false;
        }
        if (IsExifSegment(file, at, length)) {
            file.erase(file.begin() + static_cast<std::ptrdiff_t>(at),
                       file.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
            // The next segment has moved to `at`, so it is examined without advancing.
            continue;
        }
        // Only APP0 segments directly after SOI move the insertion point: a JFIF APP0 of length 16
        // at offset 2 sets it to 20.
        if (file[at + 1] == 0xE0 && at == insertAt) {
            insertAt = at + 2 + length;
        }
        at += 2 + length;
    }
    if (exifBlock.empty()) {
        return true;
    }
    if (exifBlock.size() + sizeof kExifHeader > kMaxSegmentData) {
        return true; // the encoders never build one this large
    }
    // A 100-byte block gives 2 + 6 + 100 = 108, written big-endian as 0x00 0x6C.
    const std::size_t length = 2 + sizeof kExifHeader + exifBlock.size();
    ByteBuffer segment{0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                       static_cast<std::uint8_t>(length & 0xFF)};
    segment.insert(segment.end(), std::begin(kExifHeader), std::end(kExifHeader));
    segment.insert(segment.end(), exifBlock.begin(), exifBlock.end());
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(insertAt), segment.begin(),
                segment.end());
    return true;
}

} // namespace

EncodeError TurnJpegLosslessly(std::span<const std::uint8_t> jpeg, JpegTurn turn,
                               std::span<const std::uint8_t> exifBlock, ByteBuffer& out) {
    const std::unique_ptr<void, TransformerCloser> transformer(tjInitTransform());
    if (!transformer || jpeg.empty()) {
        return EncodeError::CodecFailure;
    }
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(transformer.get(), jpeg.data(), jpeg.size(), &width, &height,
                            &subsampling, &colourspace) != 0) {
        return EncodeError::CodecFailure;
    }
    // The check comes before transforming so these sizes give Unsupported; TJXOPT_PERFECT makes
    // TurboJPEG itself fail on them too.
    if (subsampling < 0 || subsampling >= TJ_NUMSAMP ||
        !WholeBlocks(turn, width, height, tjMCUWidth[subsampling], tjMCUHeight[subsampling])) {
        return EncodeError::Unsupported;
    }
    tjtransform transform{};
    transform.op = OperationOf(turn);
    transform.options = TJXOPT_PERFECT;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int failed =
        tjTransform(transformer.get(), jpeg.data(), jpeg.size(), 1, &buffer, &size, &transform, 0);
    // Taken before the check, so a buffer TurboJPEG allocated is freed even when the call failed.
    const std::unique_ptr<unsigned char, TurboBufferFree> owned(buffer);
    if (failed != 0 || buffer == nullptr) {
        return EncodeError::CodecFailure;
    }
    ByteBuffer turned(buffer, buffer + size);
    if (!ReplaceExif(turned, exifBlock)) {
        return EncodeError::CodecFailure;
    }
    out = std::move(turned);
    return EncodeError::None;
}

} // namespace vellumark::codecs
