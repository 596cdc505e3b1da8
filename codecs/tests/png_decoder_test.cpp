/*
 * Tests the PNG decoding behind DecodePicture, checking it against Qt's reader and against the
 * decoder's inflate path used on its own. Files written by Qt and by libpng in many colour types,
 * depths and interlacing modes must decode to Qt's pixels, allowing one step for 16-bit rounding.
 * Plain 8-bit RGB and RGBA files must be taken by DecodeWithInflatePath and give exactly the bytes
 * DecodePicture gives, while other files must be declined by that path and still decode. Damaged
 * files must fail with a set DecodeError, and PngChunksFitInFile must refuse non-image chunks that
 * claim more bytes than the file holds.
 */
#include "codecs/native/png_inflate_path.h"
#include "codecs/picture_decoder.h"
#include "codecs/png_memory_reading.h"
#include "codecs/tests/decode_expectations.h"
#include "codecs/tests/png_writer.h"
#include "codecs/tests/qt_reference.h"

#include <gtest/gtest.h>
#include <optional>
#include <png.h>
#include <string>
#include <vector>

namespace vellumark::codecs {
namespace {

using testing::DecodeWithQt;
using testing::EncodeWithQt;
using testing::MaxChannelDifference;
using testing::TestPattern;

// The inflate path on its own: the pixels of its one BGRA frame, or nothing
// when it leaves the file to libpng.
std::optional<std::vector<std::uint8_t>> DecodeWithInflatePathOnly(const testing::ByteVector& png) {
    // Every Allocate resizes the same vector to width*4 bytes a row, so the buffer holds one
    // tightly packed BGRA frame and can be compared byte for byte with DecodePicture's pixels.
    class Sink final : public native::FrameSink {
    public:
        std::optional<native::FrameBuffer> Allocate(std::size_t,
                                                    const native::NativeFrame& frame) override {
            pixels.resize(std::size_t{frame.width} * frame.height * 4);
            return native::FrameBuffer{pixels.data(), std::size_t{frame.width} * 4};
        }
        std::vector<std::uint8_t> pixels;
    } sink;
    native::NativePicture picture;
    // The allocator ties the sink to the picture; the inflate path gets its frame buffer through
    // it, not from the sink directly.
    native::FrameAllocator frames(sink, picture);
    const std::optional<DecodeError> outcome = native::DecodeWithInflatePath(png, frames);
    // An empty optional means the path declined the file and left it to libpng; any value means
    // the path decoded it itself, successfully or not.
    if (!outcome) {
        return std::nullopt;
    }
    // Every file these tests hand to the path is valid, so a path that takes a file must also
    // decode it.
    EXPECT_EQ(*outcome, DecodeError::None);
    return sink.pixels;
}

// Requires success, the Png format and Qt's width, then compares every channel with Qt's decoding
// of the same bytes.
void ExpectMatchesQt(const testing::ByteVector& png, const char* what) {
    ASSERT_FALSE(png.empty()) << what;
    const DecodeResult result = DecodePicture(png);
    ASSERT_EQ(result.error, DecodeError::None) << what;
    EXPECT_EQ(result.format, PictureFormat::Png);
    const QImage reference = DecodeWithQt(png);
    EXPECT_EQ(result.sourceWidth, static_cast<std::uint32_t>(reference.width())) << what;
    // 16-bit samples may round one step apart.
    EXPECT_LE(MaxChannelDifference(*result.image, reference), 1) << what;
}

TEST(PngDecoder, QtWrittenColourTypesMatchQt) {
    const QImage pattern = TestPattern(23, 17, true);
    QImage indexed = pattern.convertToFormat(QImage::Format_Indexed8);
    QList<QRgb> table = indexed.colorTable();
    // Alpha 0 goes to entries 0, 3, 6 and so on, so the indexed file needs a transparency table
    // for part of its palette.
    for (qsizetype i = 0; i < table.size(); i += 3) {
        table[i] = qRgba(qRed(table[i]), qGreen(table[i]), qBlue(table[i]), 0); // tRNS
    }
    indexed.setColorTable(table);
    const struct {
        const char* name;
        QImage image;
    } cases[] = {
        {"rgba8", pattern},
        {"rgb8", pattern.convertToFormat(QImage::Format_RGB32)},
        {"grey8", pattern.convertToFormat(QImage::Format_Grayscale8)},
        {"grey16", pattern.convertToFormat(QImage::Format_Grayscale16)},
        {"rgba16", pattern.convertToFormat(QImage::Format_RGBA64)},
        {"palette with tRNS", indexed},
        {"1-bit", pattern.convertToFormat(QImage::Format_Mono)},
    };
    for (const auto& c : cases) {
        ExpectMatchesQt(EncodeWithQt(c.image, "png"), c.name);
    }
}

TEST(PngDecoder, LibpngWrittenVariantsMatchQt) {
    using testing::PngSpec;
    // Fields are name, colour type, bit depth, interlaced and transparency key. For example, "grey
    // 4-bit with tRNS" is kGrey, depth 4, not interlaced, keyed.
    const PngSpec variants[] = {
        {"grey+alpha 8", PngSpec::kGreyAlpha, 8, false, false},
        {"grey+alpha 16", PngSpec::kGreyAlpha, 16, false, false},
        {"grey 2-bit", PngSpec::kGrey, 2, false, false},
        {"grey 4-bit with tRNS", PngSpec::kGrey, 4, false, true},
        {"rgb with tRNS colour key", PngSpec::kRgb, 8, false, true},
        {"interlaced rgba", PngSpec::kRgbAlpha, 8, true, false},
        {"interlaced grey 1-bit", PngSpec::kGrey, 1, true, false},
    };
    for (const PngSpec& variant : variants) {
        // At 13 x 11 the sub-byte depths end each row partway through a byte. For example, 13 grey
        // pixels at 2 bits take 26 bits, so the last byte of each row is only partly used.
        ExpectMatchesQt(testing::WritePng(variant, 13, 11), variant.name);
    }
}

// Plain 8-bit RGB and RGBA take the inflate path: every row filter, alone
// and mixed, must come out as libpng and Qt read it.
TEST(PngDecoder, InflatePathUndoesEveryRowFilter) {
    using testing::PngSpec;
    const struct {
        const char* name;
        int filters;
    } filters[] = {{"none", PNG_FILTER_NONE},   {"sub", PNG_FILTER_SUB},
                   {"up", PNG_FILTER_UP},       {"average", PNG_FILTER_AVG},
                   {"paeth", PNG_FILTER_PAETH}, {"mixed", PNG_ALL_FILTERS}};
    for (const PngSpec variant : {PngSpec{"rgb 8", PngSpec::kRgb, 8, false, false},
                                  PngSpec{"rgba 8", PngSpec::kRgbAlpha, 8, false, false}}) {
        for (const auto& filter : filters) {
            // At width 29 a row is 87 bytes for RGB and 116 for RGBA, with 7 rows, so each filter
            // is run over many full rows.
            const auto png = testing::WritePng(variant, 29, 7, filter.filters);
            const std::string what = std::string(variant.name) + ", " + filter.name;
            const auto direct = DecodeWithInflatePathOnly(png);
            ASSERT_TRUE(direct.has_value()) << what;
            ExpectMatchesQt(png, what.c_str());
            // Both results are BGRA with rows of width*4 bytes, so exact equality is possible
            // here, unlike the comparison with Qt.
            EXPECT_EQ(*direct, DecodePicture(png).image->pixels) << what;
        }
    }
}

// Files the inflate path does not take go to libpng, which decodes them.
TEST(PngDecoder, InflatePathLeavesOtherFilesToLibpng) {
    using testing::PngSpec;
    const PngSpec variants[] = {
        {"colour key", PngSpec::kRgb, 8, false, true},
        {"interlaced", PngSpec::kRgbAlpha, 8, true, false},
        {"16-bit", PngSpec::kRgbAlpha, 16, false, false},
        {"grey", PngSpec::kGrey, 8, false, false},
    };
    for (const PngSpec& variant : variants) {
        const auto png = testing::WritePng(variant, 9, 5);
        // Each variant falls outside plain 8-bit RGB or RGBA with no key and no interlacing, so
        // the path must decline it, and the fallback must still decode it.
        EXPECT_FALSE(DecodeWithInflatePathOnly(png).has_value()) << variant.name;
        EXPECT_EQ(DecodePicture(png).error, DecodeError::None) << variant.name;
    }
    auto cut = testing::WritePng({"rgba", PngSpec::kRgbAlpha, 8, false, false}, 9, 5);
    // Twelve bytes are exactly an empty chunk: 4 length, 4 type, 4 CRC. So only the IEND chunk is
    // removed.
    cut.resize(cut.size() - 12); // no IEND
    EXPECT_FALSE(DecodeWithInflatePathOnly(cut).has_value());
}

// Qt's reader garbles 16-bit RGB with a colour key, so the key is checked
// here directly: only the first pixel has the keyed colour.
TEST(PngDecoder, ColourKeyBecomesTransparent) {
    for (int depth : {8, 16}) {
        const auto png =
            testing::WritePng({"key", testing::PngSpec::kRgb, depth, false, true}, 4, 4);
        const DecodeResult result = DecodePicture(png);
        ASSERT_EQ(result.error, DecodeError::None) << depth;
        const auto& pixels = result.image->pixels;
        for (std::size_t i = 0; i < 16; ++i) {
            // The alpha byte of pixel i sits at offset i*4+3, since the 16 pixels of the 4 x 4
            // image are 4 bytes each.
            EXPECT_EQ(pixels[i * 4 + 3], i == 0 ? 0 : 255) << depth << " pixel " << i;
        }
    }
}

TEST(PngDecoder, BrokenFilesFail) {
    const auto good = EncodeWithQt(TestPattern(40, 30, true), "png");
    ASSERT_GT(good.size(), 100u);
    // Writes both width and height big-endian into IHDR at bytes 16 and 20 without rewriting the
    // CRC. For example, 100000 becomes 00 01 86 A0. The 100000 and zero cases expect their size
    // errors despite the stale CRC, and only 41 x 30 fails on the CRC alone.
    auto withHeight = [&](std::uint32_t width, std::uint32_t height) {
        auto bytes = good;
        for (int i = 0; i < 4; ++i) {
            bytes[16 + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(width >> (24 - 8 * i));
            bytes[20 + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(height >> (24 - 8 * i));
        }
        return bytes;
    };
    auto corrupted = good;
    // Flips bits of the middle byte. The comment places it inside IDAT, so decoding must end in
    // Malformed, not in a changed picture.
    corrupted[good.size() / 2] ^= 0x55; // inside IDAT: the CRC no longer matches
    const testing::FailureCase cases[] = {
        {"signature only", testing::ByteVector(good.begin(), good.begin() + 8),
         DecodeError::Malformed},
        {"cut in the image data", testing::ByteVector(good.begin(), good.end() - 40),
         DecodeError::Malformed},
        {"corrupt image data", corrupted, DecodeError::Malformed},
        {"100000 x 100000", withHeight(100000, 100000), DecodeError::OverLimit},
        {"zero width", withHeight(0, 30), DecodeError::Malformed},
        {"IHDR with a stale CRC", withHeight(41, 30), DecodeError::Malformed},
    };
    testing::ExpectFailures(cases);
}

// libpng allocates a text or profile chunk's buffer at the length it claims
// before reading it, so lengths beyond the file are refused up front.
TEST(PngDecoder, ChunksLongerThanTheFileAreRefusedBeforeLibpng) {
    const auto good = EncodeWithQt(TestPattern(8, 8, true), "png");
    // The signature takes 8 bytes, and IHDR takes 4 length, 4 type, 13 data and 4 CRC bytes, which
    // is 25; 8 + 25 = 33.
    constexpr std::size_t kAfterHeader = 33; // signature and IHDR
    // Inserts only a chunk's length and type after IHDR, with no data or CRC, so the claimed
    // length is measured against whatever follows.
    auto withChunk = [&](const char* type, std::size_t claimed) {
        auto bytes = good;
        const auto length = static_cast<std::uint32_t>(claimed);
        const std::uint8_t header[8] = {
            static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
            static_cast<std::uint8_t>(length >> 8),  static_cast<std::uint8_t>(length),
            static_cast<std::uint8_t>(type[0]),      static_cast<std::uint8_t>(type[1]),
            static_cast<std::uint8_t>(type[2]),      static_cast<std::uint8_t>(type[3])};
        bytes.insert(bytes.begin() + kAfterHeader, std::begin(header), std::end(header));
        return bytes;
    };
    EXPECT_TRUE(PngChunksFitInFile(good));
    EXPECT_FALSE(PngChunksFitInFile(withChunk("tEXt", 0x7200000A)));
    // After the 8 inserted bytes the chunk data starts at 41 in a file of good.size()+8 bytes.
    // That leaves good.size()-33 bytes, and the claim is one more.
    EXPECT_FALSE(PngChunksFitInFile(withChunk("iCCP", good.size() - kAfterHeader + 1)));
    EXPECT_EQ(DecodePicture(withChunk("tEXt", 0x7200000A)).error, DecodeError::Malformed);
    // Image data streams through libpng, and a file cut short is its to judge.
    EXPECT_TRUE(PngChunksFitInFile(withChunk("IDAT", 0x7200000A)));
    EXPECT_TRUE(PngChunksFitInFile({good.data(), good.size() - 10}));
    // Even 5 bytes, shorter than the signature, pass: the check refuses only over-long claims, not
    // short files.
    EXPECT_TRUE(PngChunksFitInFile({good.data(), 5}));
}

} // namespace
} // namespace vellumark::codecs
