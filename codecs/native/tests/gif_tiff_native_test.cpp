/*
 * Checks the native GIF and TIFF decoders against fixtures made by the project's own encoders, and
 * checks the TIFF metadata reader against libexif. Each decode runs through DecodeNative into a
 * VectorSink. Pixels are read back with PixelAt from the sink's padded buffers, so one check
 * covers both the frame description and the stored bytes.
 */
#include "codecs/native/exif_properties.h"
#include "codecs/native/native_picture.h"
#include "codecs/native/property_items.h"
#include "codecs/native/tiff_metadata.h"
#include "native_fixtures.h"
#include "native_test_support.h"

#include <gtest/gtest.h>
#include <span>
#include <vector>

namespace vellumark::codecs::native::testing {
namespace {

TEST(GifNative, AnimationKeepsEveryFrameWithDelaysAndLoopCount) {
    VectorSink sink;
    NativePicture picture;
    ASSERT_EQ(DecodeNative(MakeAnimatedGif(), sink, picture), DecodeError::None);
    EXPECT_EQ(picture.format, NativeFormat::Gif);
    EXPECT_EQ(picture.dimension, FrameDimension::Time);
    ASSERT_EQ(picture.frames.size(), 3u);
    for (const NativeFrame& frame : picture.frames) {
        EXPECT_EQ(frame.width, 6u);
        EXPECT_EQ(frame.height, 5u);
        EXPECT_EQ(frame.layout, NativeLayout::Bgra32);
    }
    const PropertyItem* delays = FindProperty(picture, kTagFrameDelay);
    ASSERT_NE(delays, nullptr);
    EXPECT_EQ(delays->type, kTypeLong);
    // The fixture gives its frames delays of 10, 20 and 30 centiseconds. They come back as one
    // LONG item holding four little-endian bytes per frame, in frame order.
    EXPECT_EQ(delays->value, (std::vector<std::uint8_t>{10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0}));
    const PropertyItem* loops = FindProperty(picture, kTagLoopCount);
    ASSERT_NE(loops, nullptr);
    EXPECT_EQ(loops->type, kTypeShort);
    EXPECT_EQ(loops->value, (std::vector<std::uint8_t>{3, 0}));
}

TEST(GifNative, TransparentPixelsShowThePreviousFrame) {
    VectorSink sink;
    NativePicture picture;
    ASSERT_EQ(DecodeNative(MakeAnimatedGif(), sink, picture), DecodeError::None);
    ASSERT_EQ(picture.frames.size(), 3u);
    const Rgba16 colours[] = {{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    // Frame f stores palette index (i + f) % 4 at pixel i, read row by row over the 6x5 frame. For
    // example, i = 2 is green in frame 0. In frame 1 it is index 3, so it still shows green. In
    // frame 2 it is index 0, black, and frame 2 has no transparent index.
    for (std::uint32_t i = 0; i < 30; ++i) {
        const std::uint32_t x = i % 6, y = i / 6;
        EXPECT_EQ(PixelAt(picture.frames[0], sink.frames[0], sink.strides[0], x, y),
                  colours[i % 4]);
        // Frame 1 keys out index 3, where frame 0 showed index 2.
        const Rgba16 second = (i + 1) % 4 == 3 ? colours[i % 4] : colours[(i + 1) % 4];
        EXPECT_EQ(PixelAt(picture.frames[1], sink.frames[1], sink.strides[1], x, y), second);
        EXPECT_EQ(PixelAt(picture.frames[2], sink.frames[2], sink.strides[2], x, y),
                  colours[(i + 2) % 4]);
    }
}

TEST(TiffNative, PagesBecomeFramesWithTheFirstPagesResolution) {
    VectorSink sink;
    NativePicture picture;
    const Bytes tiff = MakeTwoPageTiff();
    ASSERT_FALSE(tiff.empty());
    ASSERT_EQ(DecodeNative(tiff, sink, picture), DecodeError::None);
    EXPECT_EQ(picture.format, NativeFormat::Tiff);
    EXPECT_EQ(picture.dimension, FrameDimension::Page);
    ASSERT_EQ(picture.frames.size(), 2u);
    EXPECT_EQ(picture.frames[0].width, 5u);
    EXPECT_EQ(picture.frames[0].height, 4u);
    EXPECT_EQ(picture.frames[0].layout, NativeLayout::Bgr24);
    EXPECT_EQ(picture.frames[1].width, 3u);
    EXPECT_EQ(picture.frames[1].layout, NativeLayout::Bgra32); // stored with straight alpha
    // Page 0 was written at 150 dpi and page 1 at 72, so a dpiX of 150 shows that the resolution
    // comes from the first page only.
    EXPECT_TRUE(picture.realDpi);
    EXPECT_DOUBLE_EQ(picture.dpiX, 150.0);
    // The fixture's first page holds byte i = i * 11 in B, G, R order.
    for (std::uint32_t i = 0; i < 20; ++i) {
        // The mask matches the fixture's truncation to uint8_t: k = 24 gives 264 & 0xFF = 8.
        const auto byte = [&](std::uint32_t k) { return (k * 11) & 0xFFu; };
        EXPECT_EQ(PixelAt(picture.frames[0], sink.frames[0], sink.strides[0], i % 5, i / 5),
                  (Rgba16{byte(3 * i + 2), byte(3 * i + 1), byte(3 * i), 255}));
    }
}

// The TIFF metadata reader and libexif read the same big-endian IFDs alike:
// the descriptive tag, the orientation and the EXIF IFD's exposure, each
// turned little-endian. Every prefix of the block reads without harm and
// gives a subset of the same items.
TEST(TiffNative, MetadataReaderAgreesWithLibexif) {
    const Bytes jpeg = MakeJpegWithExif();
    // The APP1 segment follows the SOI marker: its length, "Exif\0\0", then
    // the TIFF-structured block.
    const std::size_t segmentLength = std::size_t{jpeg[4]} << 8 | jpeg[5];
    // The APP1 marker sits at offsets 2 and 3, so its length is read from offsets 4 and 5. That
    // length counts its own two bytes, so the payload starting at offset 6 is segmentLength - 2
    // long. The payload still starts with the six-byte Exif header, which the libexif reader gets
    // and the TIFF reader does not.
    const std::span<const std::uint8_t> payload(jpeg.data() + 6, segmentLength - 2);
    const std::span<const std::uint8_t> tiff = payload.subspan(6);

    NativePicture byLibexif;
    ReadExifProperties(payload, byLibexif);
    NativePicture ours;
    ReadTiffMetadata(tiff, ours);
    std::vector<std::uint32_t> ids;
    for (const PropertyItem& item : ours.properties) {
        ids.push_back(item.id);
        const PropertyItem* reference = FindProperty(byLibexif, item.id);
        ASSERT_NE(reference, nullptr) << item.id;
        EXPECT_EQ(item.type, reference->type) << item.id;
        EXPECT_EQ(item.value, reference->value) << item.id;
    }
    // The TIFF reader gives exactly these three tags, in this order: Make, Orientation and
    // ExposureTime. The resolution tags in IFD0 produce no property item.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0x010F, 0x0112, 0x829A}));

    // Lengths 0 through size - 1 cover every cut, including cuts inside IFD entries and inside the
    // rational that the exposure tag points to. Each item read from a prefix must equal the whole
    // block's item byte for byte.
    for (std::size_t length = 0; length < tiff.size(); ++length) {
        NativePicture part;
        ReadTiffMetadata(tiff.first(length), part);
        for (const PropertyItem& item : part.properties) {
            const PropertyItem* whole = FindProperty(ours, item.id);
            ASSERT_NE(whole, nullptr);
            EXPECT_EQ(item.value, whole->value);
        }
    }
}

} // namespace
} // namespace vellumark::codecs::native::testing
