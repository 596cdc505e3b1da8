// The encoder list, encoder parameters, and round trips through every
// encoder: saved pixels come back from the decoders.
#include "image_fixtures.h"
#include "support/started_library.h"

#include <cstring>

namespace vellumark::gdiplus::testing {
namespace {

using Encoders = StartedLibrary;

// Compares all 16 bytes, so every GUID field must match.
bool sameGuid(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::u16string text(const WCHAR* s) {
    // Reads a null-terminated string of 16-bit units and returns an empty string for null. This
    // relies on WCHAR being 16 bits wide.
    return s == nullptr ? u"" : std::u16string(reinterpret_cast<const char16_t*>(s));
}

TEST_F(Encoders, ListCarriesThePublishedDescriptions) {
    UINT count = 0;
    UINT size = 0;
    ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    // Exactly five encoders are expected. Index 0 is checked for its encoder flag, 1 is JPEG, 2 is
    // GIF with two signatures, and 4 is PNG.
    ASSERT_EQ(count, 5u);
    // Using uint64_t elements keeps the codec array 8-byte aligned. size / 8 + 1 rounds up, so the
    // buffer never falls short of `size`.
    std::vector<std::uint64_t> buffer(size / 8 + 1);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    ASSERT_EQ(GdipGetImageEncoders(count, size, codecs), Ok);
    EXPECT_EQ(sizeof(ImageCodecInfo), 104u);
    EXPECT_TRUE(sameGuid(codecs[4].Clsid, kPngEncoder));
    EXPECT_EQ(text(codecs[4].MimeType), u"image/png");
    EXPECT_EQ(text(codecs[1].FilenameExtension), u"*.JPG;*.JPEG;*.JPE;*.JFIF");
    EXPECT_EQ(codecs[2].SigCount, 2u);
    EXPECT_EQ(std::memcmp(codecs[2].SigPattern, "GIF89a", 6), 0);
    EXPECT_EQ(codecs[0].Flags & ImageCodecFlagsEncoder, ImageCodecFlagsEncoder);
    // Every pointer stays inside the caller's buffer.
    const auto* begin = reinterpret_cast<const std::uint8_t*>(buffer.data());
    for (UINT i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const std::uint8_t*>(codecs[i].CodecName);
        EXPECT_TRUE(name >= begin && name < begin + size);
        EXPECT_TRUE(codecs[i].SigMask + codecs[i].SigCount * codecs[i].SigSize <= begin + size);
    }
    // A buffer one byte short fails with GenericError rather than InvalidParameter.
    EXPECT_EQ(GdipGetImageEncoders(count, size - 1, codecs), GenericError);
}

TEST_F(Encoders, UnknownOrZeroEncoderIdFails) {
    FakeStream stream;
    const CLSID zero{};
    EXPECT_NE(GdipSaveImageToStream(makeBitmap(), stream.stream(), &zero, nullptr), Ok);
    // The failed save wrote nothing to the stream.
    EXPECT_TRUE(stream.bytes.empty());
}

TEST_F(Encoders, ParameterListDescribesJpegQuality) {
    const GpBitmap bitmap = makeBitmap();
    UINT size = 0;
    ASSERT_EQ(GdipGetEncoderParameterListSize(bitmap, &kJpegEncoder, &size), Ok);
    // The buffer is 8-byte aligned and rounded up, as in the encoder list test.
    std::vector<std::uint64_t> buffer(size / 8 + 1);
    auto* list = reinterpret_cast<EncoderParameters*>(buffer.data());
    ASSERT_EQ(GdipGetEncoderParameterList(bitmap, &kJpegEncoder, size, list), Ok);
    // These two checks fix the layout: a count followed by the parameter array starting at byte 8,
    // with entries of 32 bytes each.
    EXPECT_EQ(offsetof(EncoderParameters, Parameter), 8u);
    EXPECT_EQ(sizeof(EncoderParameter), 32u);
    ASSERT_EQ(list->Count, 2u);
    EXPECT_TRUE(sameGuid(list->Parameter[1].Guid, kEncoderQuality));
    EXPECT_EQ(list->Parameter[1].Type,
              static_cast<std::uint32_t>(EncoderParameterValueTypeLongRange));
    // A long-range value is two 32-bit numbers, the minimum then the maximum.
    const auto* range = static_cast<const std::uint32_t*>(list->Parameter[1].Value);
    EXPECT_EQ(range[0], 0u);
    EXPECT_EQ(range[1], 100u);
}

TEST_F(Encoders, JpegQualityChangesTheFileAndIsRangeChecked) {
    std::vector<ARGB> pixels(32 * 32);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Each pixel's colour is taken from its index, so neighbouring pixels differ and the
        // compressed size depends on quality.
        pixels[i] = 0xFF000000u | static_cast<ARGB>(i * 2654435761u >> 8);
    }
    const GpBitmap bitmap = wrapArgb(pixels, 32, 32);
    std::uint32_t low = 5;
    std::uint32_t high = 95;
    const EncoderParameters lowQuality = oneLongParameter(kEncoderQuality, low);
    const EncoderParameters highQuality = oneLongParameter(kEncoderQuality, high);
    // Quality 5 must give a smaller file than quality 95.
    EXPECT_LT(encode(bitmap, kJpegEncoder, &lowQuality).size(),
              encode(bitmap, kJpegEncoder, &highQuality).size());
    // 101 is one above the published range of 0 to 100.
    std::uint32_t tooHigh = 101;
    const EncoderParameters bad = oneLongParameter(kEncoderQuality, tooHigh);
    FakeStream stream;
    EXPECT_EQ(GdipSaveImageToStream(bitmap, stream.stream(), &kJpegEncoder, &bad),
              InvalidParameter);
}

// A transformation turns the picture before it is compressed: the file is
// the one the same picture, rotated or flipped first, gives. Sizes swap
// for the quarter turns; values outside the published five are refused.
TEST_F(Encoders, JpegTransformationTurnsThePicture) {
    constexpr GUID kEncoderTransformation{
        0x8D0EB2D1, 0xA58E, 0x4EA8, {0xAA, 0x14, 0x10, 0x80, 0x74, 0xB7, 0xB6, 0xF9}};
    std::vector<ARGB> pixels(8 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = 0xFF000000u | static_cast<ARGB>(i * 2654435761u >> 8);
    }
    const GpBitmap bitmap = wrapArgb(pixels, 8, 4);
    const struct {
        std::uint32_t transformation;
        RotateFlipType rotateFlip;
        UINT width;
    } cases[] = {{EncoderValueTransformRotate90, Rotate90FlipNone, 4},
                 {EncoderValueTransformRotate180, Rotate180FlipNone, 8},
                 {EncoderValueTransformRotate270, Rotate270FlipNone, 4},
                 {EncoderValueTransformFlipHorizontal, RotateNoneFlipX, 8},
                 {EncoderValueTransformFlipVertical, RotateNoneFlipY, 8}};
    // Each transformation must give a file byte-identical to encoding an image turned by the
    // matching RotateFlip first. Quarter turns of the 8 x 4 picture load back 4 wide.
    for (auto c : cases) {
        const EncoderParameters turn = oneLongParameter(kEncoderTransformation, c.transformation);
        const std::vector<std::uint8_t> file = encode(bitmap, kJpegEncoder, &turn);
        GpImage turnedFirst = 0;
        ASSERT_EQ(GdipCloneImage(bitmap, &turnedFirst), Ok);
        ASSERT_EQ(GdipImageRotateFlip(turnedFirst, c.rotateFlip), Ok);
        EXPECT_EQ(file, encode(turnedFirst, kJpegEncoder)) << c.transformation;
        const GpImage loaded = loadBytes(file);
        UINT width = 0;
        EXPECT_EQ(GdipGetImageWidth(loaded, &width), Ok);
        EXPECT_EQ(width, c.width) << c.transformation;
        GdipDisposeImage(loaded);
        GdipDisposeImage(turnedFirst);
    }
    // Values outside the five listed transformations are refused.
    for (std::uint32_t outside : {12u, 18u}) {
        const EncoderParameters bad = oneLongParameter(kEncoderTransformation, outside);
        FakeStream stream;
        EXPECT_EQ(GdipSaveImageToStream(bitmap, stream.stream(), &kJpegEncoder, &bad),
                  InvalidParameter);
    }
    GdipDisposeImage(bitmap);
}

// A TIFF colour depth is the depth stored: palettes for 1, 4 and 8 bits
// holding what the library's own conversion to that indexed format gives,
// RGB for 24 and RGBA for 32 bits exactly; an opaque grey picture is
// stored as grey levels at 8 bits and as the nearest of 16 greys at 4.
// Depths TIFF does not list are refused.
TEST_F(Encoders, TiffColorDepthIsTheDepthStored) {
    constexpr GUID kEncoderColorDepth{
        0x66087055, 0xAD66, 0x4C7C, {0x9A, 0x18, 0x38, 0xA2, 0x31, 0x0B, 0x83, 0x37}};
    std::vector<ARGB> colours(8 * 4);
    std::vector<ARGB> greys(8 * 4);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // Every third pixel is half transparent, so the 32-bit case must keep alpha while the
        // others drop it through conversion.
        colours[i] =
            (i % 3 == 0 ? 0x80000000u : 0xFF000000u) | static_cast<ARGB>(i * 2654435761u >> 8);
        // The greys run from 0 to 248 in steps of 8.
        greys[i] = 0xFF000000u | static_cast<ARGB>(i * 8) * 0x010101u;
    }
    const GpBitmap colour = wrapArgb(colours, 8, 4);
    const GpBitmap grey = wrapArgb(greys, 8, 4);
    const struct {
        std::uint32_t depth;
        PixelFormat stored;
    } cases[] = {{1, PixelFormat1bppIndexed},
                 {4, PixelFormat4bppIndexed},
                 {8, PixelFormat8bppIndexed},
                 {24, PixelFormat24bppRGB},
                 {32, PixelFormat32bppARGB}};
    for (auto c : cases) {
        const EncoderParameters depth = oneLongParameter(kEncoderColorDepth, c.depth);
        const GpImage loaded = loadBytes(encode(colour, kTiffEncoder, &depth));
        PixelFormat format = 0;
        EXPECT_EQ(GdipGetImagePixelFormat(loaded, &format), Ok);
        EXPECT_EQ(format, c.stored) << c.depth;
        GpBitmap converted = 0;
        // The expected pixels come from the library's own conversion of the same bitmap to the
        // stored format.
        ASSERT_EQ(GdipCloneBitmapAreaI(0, 0, 8, 4, c.stored, colour, &converted), Ok);
        EXPECT_EQ(argbPixels(loaded), argbPixels(converted)) << c.depth;
        GdipDisposeImage(converted);
        GdipDisposeImage(loaded);
    }
    for (std::uint32_t levels : {4u, 8u}) {
        const EncoderParameters depth = oneLongParameter(kEncoderColorDepth, levels);
        const GpImage loaded = loadBytes(encode(grey, kTiffEncoder, &depth));
        const std::vector<ARGB> read = argbPixels(loaded);
        ASSERT_EQ(read.size(), greys.size());
        for (std::size_t i = 0; i < greys.size(); ++i) {
            const std::uint32_t level = greys[i] & 0xFF;
            // At 4 bits each grey is rounded to the nearest of 16 levels, spaced 17 apart. For
            // example, 24 * 15 + 127 = 487, and 487 / 255 = 1, giving 17; 136 stays 136.
            const std::uint32_t expected = levels == 8 ? level : (level * 15 + 127) / 255 * 17;
            EXPECT_EQ(read[i], 0xFF000000u | expected * 0x010101u) << levels << " bits, " << i;
        }
        GdipDisposeImage(loaded);
    }
    // 2, 16 and 48 bits are not accepted depths and are refused.
    for (std::uint32_t unlisted : {2u, 16u, 48u}) {
        const EncoderParameters depth = oneLongParameter(kEncoderColorDepth, unlisted);
        FakeStream stream;
        EXPECT_EQ(GdipSaveImageToStream(colour, stream.stream(), &kTiffEncoder, &depth),
                  InvalidParameter)
            << unlisted;
    }
    GdipDisposeImage(grey);
    GdipDisposeImage(colour);
}

// One encoder and source format per case. The tolerance is the largest allowed difference per
// channel between saved and decoded pixels.
struct RoundTrip {
    const char* encoder;
    CLSID clsid;
    PixelFormat format;
    int tolerance; // per channel; 0 for lossless
};

// gtest uses this printer to name the failing case in its messages.
std::ostream& operator<<(std::ostream& os, const RoundTrip& c) {
    return os << c.encoder << " of 0x" << std::hex << c.format;
}

class EncoderRoundTrip : public StartedLibrary, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(EncoderRoundTrip, DecodesToTheSameSizeAndPixels) {
    const RoundTrip& c = GetParam();
    std::vector<ARGB> pixels(9 * 5);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Few distinct colours, so palette formats hold them exactly; lossy
        // formats get a smooth ramp, which they keep within their bound.
        const auto x = static_cast<ARGB>(i % 9);
        const auto y = static_cast<ARGB>(i / 9);
        // The lossy ramp has red x * 20 (0 to 160), green y * 30 (0 to 120) and blue fixed at
        // 0x80. The lossless cases use only three colours, so palette formats of 1, 4 and 8 bits
        // can hold them.
        pixels[i] = c.tolerance > 0 ? 0xFF000080 | (x * 20) << 16 | (y * 30) << 8
                    : i % 3 == 0    ? 0xFFFF0000
                    : i % 3 == 1    ? 0xFF0000FF
                                    : 0xFFFFFFFF;
    }
    // Only the lossless 32-bit ARGB case, the PNG one, gets a fully transparent pixel and a
    // half-transparent red, because its format keeps alpha.
    if (c.format == PixelFormat32bppARGB && c.tolerance == 0) {
        pixels[4] = 0x00000000;
        pixels[7] = 0x80FF0000;
    }
    GpBitmap source = 0;
    // Cloning into the tested format first makes the expected pixels include that format's own
    // rounding, such as 16-bit RGB565, so only the encoder's loss is measured.
    ASSERT_EQ(GdipCloneBitmapAreaI(0, 0, 9, 5, c.format, wrapArgb(pixels, 9, 5), &source), Ok);
    const std::vector<ARGB> expected = argbPixels(source);

    GpStatus status = GenericError;
    // `status` receives the result of loading, so a decoder failure is reported here rather than
    // as a size mismatch.
    const GpImage decoded = loadBytes(encode(source, c.clsid), &status);
    ASSERT_EQ(status, Ok);
    const std::vector<ARGB> actual = argbPixels(decoded);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // Compares every channel, alpha included, against the case's tolerance.
        for (int shift : {0, 8, 16, 24}) {
            const int a = static_cast<int>((actual[i] >> shift) & 0xFF);
            const int e = static_cast<int>((expected[i] >> shift) & 0xFF);
            EXPECT_LE(std::abs(a - e), c.tolerance) << "pixel " << i << " shift " << shift;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEncoder, EncoderRoundTrip,
                         ::testing::Values(RoundTrip{"png", kPngEncoder, PixelFormat32bppARGB, 0},
                                           RoundTrip{"png", kPngEncoder, PixelFormat24bppRGB, 0},
                                           RoundTrip{"png", kPngEncoder, PixelFormat8bppIndexed, 0},
                                           RoundTrip{"png", kPngEncoder, PixelFormat1bppIndexed, 0},
                                           RoundTrip{"png", kPngEncoder, PixelFormat64bppARGB, 0},
                                           RoundTrip{"bmp", kBmpEncoder, PixelFormat32bppRGB, 0},
                                           RoundTrip{"bmp", kBmpEncoder, PixelFormat24bppRGB, 0},
                                           RoundTrip{"bmp", kBmpEncoder, PixelFormat4bppIndexed, 0},
                                           RoundTrip{"bmp", kBmpEncoder, PixelFormat16bppRGB565, 0},
                                           RoundTrip{"gif", kGifEncoder, PixelFormat8bppIndexed, 0},
                                           RoundTrip{"gif", kGifEncoder, PixelFormat24bppRGB, 0},
                                           RoundTrip{"jpeg", kJpegEncoder, PixelFormat24bppRGB, 24},
                                           RoundTrip{"jpeg", kJpegEncoder, PixelFormat32bppARGB,
                                                     24}),
                         [](const ::testing::TestParamInfo<RoundTrip>& trip) {
                             // The index keeps names unique when the same encoder appears in
                             // several cases, for example png_0 to png_4.
                             return std::string(trip.param.encoder) + "_" +
                                    std::to_string(trip.index);
                         });

TEST_F(Encoders, MultiFrameTiffGrowsWithEachAddAndEndsWithFlush) {
    FakeStream stream;
    const GpBitmap first = makeBitmap(4, 4);
    std::uint32_t multi = EncoderValueMultiFrame;
    const EncoderParameters begin = oneLongParameter(kEncoderSaveFlag, multi);
    // The save that begins a multi-frame file writes the first page straight away.
    ASSERT_EQ(GdipSaveImageToStream(first, stream.stream(), &kTiffEncoder, &begin), Ok);
    const std::size_t onePage = stream.bytes.size();
    ASSERT_GT(onePage, 8u);
    // A little-endian TIFF file starts with the byte 'I'.
    EXPECT_EQ(stream.bytes[0], 'I');

    std::uint32_t page = EncoderValueFrameDimensionPage;
    const EncoderParameters add = oneLongParameter(kEncoderSaveFlag, page);
    ASSERT_EQ(GdipSaveAddImage(first, makeBitmap(8, 8), &add), Ok);
    EXPECT_GT(stream.bytes.size(), onePage);

    std::uint32_t flush = EncoderValueFlush;
    const EncoderParameters end = oneLongParameter(kEncoderSaveFlag, flush);
    // The flush ends the save. After it, adding a page is refused with WrongState.
    EXPECT_EQ(GdipSaveAdd(first, &end), Ok);
    EXPECT_EQ(GdipSaveAdd(first, &add), WrongState);
}

// A plain save reads the bitmap where it lies; a multi-frame save outlives
// the call, so the pages it has must not change with the bitmaps it took
// them from, nor vanish with them.
TEST_F(Encoders, MultiFrameSaveKeepsItsPagesAsTheyWereWhenAdded) {
    FakeStream stream;
    std::vector<ARGB> firstPixels(4, 0xFF112233);
    const GpBitmap first = wrapArgb(firstPixels, 2, 2);
    std::uint32_t multi = EncoderValueMultiFrame;
    const EncoderParameters begin = oneLongParameter(kEncoderSaveFlag, multi);
    ASSERT_EQ(GdipSaveImageToStream(first, stream.stream(), &kTiffEncoder, &begin), Ok);
    // This changes the first bitmap's pixels after it was saved. Page 0 must still hold the old
    // colour.
    firstPixels.assign(4, 0xFF445566);

    std::vector<ARGB> secondPixels(4, 0xFF778899);
    const GpBitmap second = wrapArgb(secondPixels, 2, 2);
    std::uint32_t page = EncoderValueFrameDimensionPage;
    const EncoderParameters add = oneLongParameter(kEncoderSaveFlag, page);
    ASSERT_EQ(GdipSaveAddImage(first, second, &add), Ok);
    // The second bitmap is disposed and its buffer then overwritten. Page 1 must keep the colour
    // it had when it was added.
    ASSERT_EQ(GdipDisposeImage(second), Ok);
    secondPixels.assign(4, 0xFFAABBCC);
    const GpBitmap third = makeBitmap(2, 2);
    ASSERT_EQ(GdipSaveAddImage(first, third, &add), Ok); // rewrites every page
    endMultiFrameSave(first);

    const GpImage file = loadBytes(stream.bytes);
    ASSERT_NE(file, 0u);
    UINT pages = 0;
    ASSERT_EQ(GdipImageGetFrameCount(file, &kFrameDimensionPage, &pages), Ok);
    // The file must hold three pages.
    ASSERT_EQ(pages, 3u);
    EXPECT_EQ(argbPixels(file), std::vector<ARGB>(4, 0xFF112233));
    ASSERT_EQ(GdipImageSelectActiveFrame(file, &kFrameDimensionPage, 1), Ok);
    EXPECT_EQ(argbPixels(file), std::vector<ARGB>(4, 0xFF778899));
    // `first` is disposed only after the save has ended.
    for (const GpImage image : {file, static_cast<GpImage>(first), static_cast<GpImage>(third)}) {
        ASSERT_EQ(GdipDisposeImage(image), Ok);
    }
}

TEST_F(Encoders, SaveAddWithoutABeginningSaveIsWrongState) {
    std::uint32_t page = EncoderValueFrameDimensionPage;
    const EncoderParameters add = oneLongParameter(kEncoderSaveFlag, page);
    // A bitmap that never began a multi-frame save cannot add pages.
    EXPECT_EQ(GdipSaveAdd(makeBitmap(), &add), WrongState);
}

} // namespace
} // namespace vellumark::gdiplus::testing
