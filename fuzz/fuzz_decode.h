// The body the per-format targets share: the format's decoder the way the
// imaging library drives it (every frame, metadata, stored layouts), then
// the picture boxes' BGRA view of the same bytes; both answers must be
// consistent.
#pragma once

#include "codecs/native/native_picture.h"
#include "codecs/picture_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

namespace vellumark::fuzz {

using FormatDecoder = codecs::DecodeError (*)(std::span<const std::uint8_t>,
                                              codecs::native::FrameSink&,
                                              codecs::native::NativePicture&,
                                              const codecs::native::DecodeRequest&);

// Frames in vectors, sized exactly to their rows, so that the sanitizer
// sees any write past what a frame may hold.
class VectorSink final : public codecs::native::FrameSink {
public:
    std::optional<codecs::native::FrameBuffer>
    Allocate(std::size_t, const codecs::native::NativeFrame& frame) override {
        const auto rowBytes = codecs::native::LayoutRowBytes(frame.layout, frame.width);
        if (!rowBytes) {
            std::abort(); // the allocator checks the row size first
        }
        frames_.emplace_back(*rowBytes * frame.height);
        return codecs::native::FrameBuffer{frames_.back().data(), *rowBytes};
    }

private:
    std::vector<std::vector<std::uint8_t>> frames_;
};

inline void DecodeWith(FormatDecoder decode, const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes{data, size};
    VectorSink sink;
    codecs::native::NativePicture picture;
    const codecs::DecodeError error = decode(bytes, sink, picture, {});
    if (error == codecs::DecodeError::None && picture.frames.empty()) {
        std::abort(); // a success must hand out a picture
    }
    const codecs::DecodeResult view = codecs::DecodePicture(bytes, {40, 40});
    if (view.image.has_value() != (view.error == codecs::DecodeError::None) ||
        (view.image &&
         view.image->pixels.size() != std::size_t{view.image->width} * view.image->height * 4)) {
        std::abort(); // a success must hand out a whole picture, and only then
    }
}

} // namespace vellumark::fuzz
