/*
 * Decodes one picture file into a straight-alpha Bgra8Image for the picture boxes. DecodePicture
 * first sniffs the leading bytes and stops with NotAPicture when no signature matches. Otherwise
 * it asks the native decoder for only the first frame, with no metadata and BGRA preferred, and
 * passes the caller's minimum sizes through. The native decoder gets its pixel memory from
 * BgraSink::Allocate, and Finish is called only after a successful decode. The source width and
 * height are copied into the result even when decoding fails.
 */
#include "codecs/picture_decoder.h"

#include "codecs/checked_size.h"
#include "codecs/limits.h"
#include "codecs/native/bgra_conversion.h"
#include "codecs/native/native_picture.h"
#include "codecs/signatures.h"

#include <vector>

namespace vellumark::codecs {

namespace {

// The picture boxes look at no picture shorter than this.
constexpr std::size_t kMinimumSniffBytes = 8;

// Takes the one frame the boxes ask for. A frame decoded as Bgra32 lands in
// the image itself; any other layout lands beside it and is converted once
// the decoder is done.
class BgraSink final : public native::FrameSink {
public:
    // Only frame 0 is accepted, so a decoder that asks for a second frame gets nullopt.
    // AllocateBgra sizes the output image before any layout is looked at, so a zero side or an
    // over-limit size is refused here as well.
    std::optional<native::FrameBuffer> Allocate(std::size_t index,
                                                const native::NativeFrame& frame) override {
        if (index != 0 || AllocateBgra(frame.width, frame.height, image_) != DecodeError::None) {
            return std::nullopt;
        }
        if (frame.layout == native::NativeLayout::Bgra32) {
            // Bgra32 rows are written straight into the final image, so the stride must be exactly
            // width * 4 to match Bgra8Image.
            return native::FrameBuffer{image_.pixels.data(), std::size_t{frame.width} * 4};
        }
        const auto rowBytes = native::LayoutRowBytes(frame.layout, frame.width);
        // A layout with no known row size, or a row size times height that overflows, gets no
        // buffer.
        const auto bytes = rowBytes ? CheckedProduct({*rowBytes, frame.height}) : std::nullopt;
        if (!bytes) {
            return std::nullopt;
        }
        // stored_ holds exactly rowBytes * height bytes. Finish relies on this to recover rowBytes
        // by division.
        stored_.resize(*bytes);
        return native::FrameBuffer{stored_.data(), *rowBytes};
    }

    // Must follow a decode in which Allocate succeeded for this same frame. Height is non-zero
    // there because AllocateBgra refuses a zero side.
    Bgra8Image Finish(const native::NativeFrame& frame) {
        if (frame.layout != native::NativeLayout::Bgra32) {
            // For example, a 10-row frame with 30-byte rows stores 300 bytes, and 300 / 10 gives
            // back 30.
            const std::size_t rowBytes = stored_.size() / frame.height;
            for (std::uint32_t y = 0; y < frame.height; ++y) {
                native::ConvertRowToBgra(frame, stored_.data() + y * rowBytes,
                                         image_.pixels.data() + std::size_t{y} * frame.width * 4);
            }
        }
        // Moves the image out, so only the first call returns the pixels.
        return std::move(image_);
    }

private:
    Bgra8Image image_;
    std::vector<std::uint8_t> stored_;
};

} // namespace

PictureFormat SniffPictureBoxFormat(std::span<const std::uint8_t> data) {
    // With fewer than eight bytes the answer is None, even if a short signature such as FF D8
    // matches. The checks run in a fixed order and the first match wins.
    if (data.size() < kMinimumSniffBytes) {
        return PictureFormat::None;
    }
    if (signature::IsJpeg(data)) {
        return PictureFormat::Jpeg;
    }
    if (signature::IsBmp(data)) {
        return PictureFormat::Bmp;
    }
    if (signature::IsPng(data)) {
        return PictureFormat::Png;
    }
    if (signature::IsIcon(data)) {
        return PictureFormat::Icon;
    }
    if (signature::IsCursor(data)) {
        return PictureFormat::Cursor;
    }
    if (signature::IsGif(data)) {
        return PictureFormat::Gif;
    }
    if (signature::IsPcx(data)) {
        return PictureFormat::Pcx;
    }
    return PictureFormat::None;
}

DecodeError AllocateBgra(std::uint32_t width, std::uint32_t height, Bgra8Image& out) {
    // The zero-side check comes before the limit check, so a 0 x 100000 request reports Malformed,
    // not OverLimit.
    if (width == 0 || height == 0) {
        return DecodeError::Malformed;
    }
    if (!WithinPixelLimits(width, height)) {
        return DecodeError::OverLimit;
    }
    // Three-way product width * height * 4. A null result means it overflowed size_t.
    const auto bytes = CheckedProduct({width, height, 4});
    if (!bytes) {
        return DecodeError::OverLimit;
    }
    out.width = width;
    out.height = height;
    // Every pixel is zeroed, so any pixel a decoder never writes stays transparent black.
    out.pixels.assign(*bytes, 0);
    return DecodeError::None;
}

DecodeResult DecodePicture(std::span<const std::uint8_t> data, const DecodeOptions& options) {
    DecodeResult result;
    result.format = SniffPictureBoxFormat(data);
    if (result.format == PictureFormat::None) {
        result.error = DecodeError::NotAPicture;
        return result;
    }
    native::DecodeRequest request;
    request.allFrames = false;
    request.metadata = false;
    request.preferBgra = true;
    request.minWidth = options.minWidth;
    request.minHeight = options.minHeight;
    BgraSink sink;
    native::NativePicture picture;
    result.error = native::DecodeNative(data, sink, picture, request);
    result.sourceWidth = picture.sourceWidth;
    result.sourceHeight = picture.sourceHeight;
    // frames.front() is taken only on success, when the sink has accepted frame 0.
    if (result.error == DecodeError::None) {
        result.image = sink.Finish(picture.frames.front());
    }
    return result;
}

} // namespace vellumark::codecs
