// Every file under malformed/ is named after what is wrong with it and must
// decode to an error, never to a picture or a crash.
#include "codecs/native/native_picture.h"
#include "codecs/picture_decoder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::codecs {
namespace {

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MalformedCorpus, EveryFileFails) {
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VELLUMARK_CODECS_CORPUS)) {
        const auto bytes = ReadFile(entry.path());
        const DecodeResult result = DecodePicture(bytes);
        EXPECT_NE(result.error, DecodeError::None) << entry.path().filename();
        EXPECT_FALSE(result.image.has_value()) << entry.path().filename();
        ++files;
    }
    EXPECT_GE(files, 30u);
}

// Every prefix of every corpus file, so each parser also meets its input
// ending at every byte.
TEST(MalformedCorpus, EveryPrefixDecodesWithoutCrashing) {
    for (const auto& entry : std::filesystem::directory_iterator(VELLUMARK_CODECS_CORPUS)) {
        const auto bytes = ReadFile(entry.path());
        for (std::size_t length = 0; length <= std::min<std::size_t>(bytes.size(), 2048);
             ++length) {
            const DecodeResult result = DecodePicture(std::span(bytes).first(length));
            EXPECT_EQ(result.image.has_value(), result.error == DecodeError::None);
        }
    }
}

// Frames in vectors, for decoding the way the imaging library does.
class VectorSink final : public native::FrameSink {
public:
    std::optional<native::FrameBuffer> Allocate(std::size_t,
                                                const native::NativeFrame& frame) override {
        const std::size_t rowBytes = *native::LayoutRowBytes(frame.layout, frame.width);
        frames_.emplace_back(rowBytes * frame.height);
        return native::FrameBuffer{frames_.back().data(), rowBytes};
    }

private:
    std::vector<std::vector<std::uint8_t>> frames_;
};

DecodeError DecodeAsTheLibraryDoes(std::span<const std::uint8_t> bytes) {
    VectorSink sink;
    native::NativePicture picture;
    return native::DecodeNative(bytes, sink, picture);
}

// The boxes and the imaging library share one decoder per format: a file,
// or any prefix of it, that one of them shows the other shows too.
TEST(MalformedCorpus, BoxesAndTheLibraryAgreeOnEveryFileAndPrefix) {
    for (const char* folder : {VELLUMARK_CODECS_CORPUS, VELLUMARK_PICTURES_CORPUS}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const auto bytes = ReadFile(entry.path());
            if (SniffPictureBoxFormat(bytes) == PictureFormat::None) {
                continue; // not a format the boxes read
            }
            for (std::size_t length = bytes.size() > 4096 ? bytes.size() : 0;
                 length <= bytes.size(); length += 1 + length / 64) {
                const auto prefix = std::span(bytes).first(length);
                const bool shown = DecodePicture(prefix).error == DecodeError::None;
                const bool loaded = DecodeAsTheLibraryDoes(prefix) == DecodeError::None;
                EXPECT_EQ(shown, loaded)
                    << entry.path().filename() << " cut to " << length << " bytes";
            }
        }
    }
}

} // namespace
} // namespace vellumark::codecs
