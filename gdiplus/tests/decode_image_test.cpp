// Loading real-world-shaped files through the flat API: native pixel
// formats, palettes, frames, resolution, flags and property items, and
// what damaged or hostile files give.
#include "image_fixtures.h"
#include "native_fixtures.h"
#include "stored_layout_fixtures.h"
#include "support/started_library.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace vellumark::gdiplus::testing {
namespace {

namespace fixtures = codecs::native::testing;

// Tests that files loaded through the flat API keep the pixel format their file stores, along with
// palettes, frames or pages, resolution, image flags and property items. Other tests check that
// edited property items survive saves as JPEG, TIFF and PNG and read back in Pillow, that JPEG
// turns on save reuse the file's coded blocks when they can, and that damaged or oversized input
// fails with a status. The small helpers formatOf, flagsOf and property wrap the getters, so each
// test compares plain values. loadBytes, encode and argbPixels come from the fixture headers.
// Every test runs under DecodedImages, so the library is started first.
constexpr GUID kTiffFormat{
    0xB96B3CB1, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr GUID kTimeDimension{
    0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};
constexpr GUID kPageDimension{
    0x7462DC86, 0x6180, 0x4C7E, {0x8E, 0x3F, 0xEE, 0x73, 0x33, 0xA7, 0xA4, 0x83}};

// Compares all 16 bytes; GUID's four fields leave no padding for memcmp to trip on.
bool sameGuid(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

PixelFormat formatOf(GpImage image) {
    PixelFormat format = 0;
    EXPECT_EQ(GdipGetImagePixelFormat(image, &format), Ok);
    return format;
}

UINT flagsOf(GpImage image) {
    UINT flags = 0;
    EXPECT_EQ(GdipGetImageFlags(image, &flags), Ok);
    return flags;
}

// The item's type and value bytes, or type 0 when the image lacks it.
std::pair<WORD, std::vector<std::uint8_t>> property(GpImage image, PROPID id) {
    UINT size = 0;
    if (GdipGetPropertyItemSize(image, id, &size) != Ok) {
        return {0, {}};
    }
    std::vector<std::uint8_t> block(size);
    auto* item = reinterpret_cast<PropertyItem*>(block.data());
    EXPECT_EQ(GdipGetPropertyItem(image, id, size, item), Ok);
    const auto* value = static_cast<const std::uint8_t*>(item->value);
    return {item->type, std::vector<std::uint8_t>(value, value + item->length)};
}

fixtures::PngFixture withResolutionAndGamma(fixtures::PngFixture png) {
    // 3937 pixels per metre divided by 39.37 inches per metre gives 100 dpi.
    png.pixelsPerMetre = 3937; // 100 dpi
    png.gammaTimes100000 = 45455;
    return png;
}

using DecodedImages = StartedLibrary;

TEST_F(DecodedImages, JpegIs24BitWithExifPropertiesAndItsResolution) {
    GpStatus status = GenericError;
    const GpImage image = loadBytes(fixtures::MakeJpegWithExif(), &status);
    ASSERT_EQ(status, Ok);
    EXPECT_EQ(formatOf(image), PixelFormat24bppRGB);
    const UINT flags = flagsOf(image);
    EXPECT_EQ(flags & (ImageFlagsReadOnly | ImageFlagsHasRealDPI | ImageFlagsHasRealPixelSize |
                       ImageFlagsColorSpaceYCBCR),
              ImageFlagsReadOnly | ImageFlagsHasRealDPI | ImageFlagsHasRealPixelSize |
                  ImageFlagsColorSpaceYCBCR);
    EXPECT_EQ(flags & (ImageFlagsHasAlpha | ImageFlagsColorSpaceRGB), 0u);
    REAL dpi = 0;
    EXPECT_EQ(GdipGetImageHorizontalResolution(image, &dpi), Ok);
    EXPECT_FLOAT_EQ(dpi, 300.0f);
    // Type 3 with the two little-endian bytes of the value 6.
    EXPECT_EQ(property(image, 0x0112), (std::pair<WORD, std::vector<std::uint8_t>>{3, {6, 0}}));
    EXPECT_EQ(property(image, 0x829A).first, 5);
    UINT count = 0;
    EXPECT_EQ(GdipGetPropertyCount(image, &count), Ok);
    // Six items in total in the loaded file.
    EXPECT_EQ(count, 6u);
    GdipDisposeImage(image);
}

// A property item with its value, for GdipSetPropertyItem.
struct OwnedItem {
    PROPID id;
    WORD type;
    std::vector<std::uint8_t> value;
};

// The terminating zero is counted in the length: "N" gives 2 bytes.
OwnedItem asciiItem(PROPID id, std::string_view text) {
    std::vector<std::uint8_t> value(text.begin(), text.end());
    value.push_back(0);
    return {id, PropertyTagTypeASCII, value};
}

// Writes each number as 4 little-endian bytes, in list order. The six-number GPS lists below
// therefore give 24 bytes, starting 52, 0, 0, 0, 1, 0, 0, 0.
OwnedItem rationalsItem(PROPID id, std::initializer_list<std::uint32_t> numbersThenDenominators) {
    std::vector<std::uint8_t> value;
    for (std::uint32_t n : numbersThenDenominators) {
        for (int shift = 0; shift < 32; shift += 8) {
            value.push_back(static_cast<std::uint8_t>(n >> shift));
        }
    }
    return {id, PropertyTagTypeRational, value};
}

void setItem(GpImage image, OwnedItem item) {
    // The length is the byte count of the value, not the number of elements.
    PropertyItem published{item.id, static_cast<std::uint32_t>(item.value.size()), item.type,
                           item.value.data()};
    ASSERT_EQ(GdipSetPropertyItem(image, &published), Ok);
}

// A camera's picture (make, orientation, exposure, from the file) with
// what an editor adds: artist, a new orientation, dates, flash and a GPS
// position.
GpImage editedCameraPicture() {
    // Only EXPECT is used, so a failed load goes on with handle 0 and the setItem asserts report
    // it.
    const GpImage image = loadBytes(fixtures::MakeJpegWithExif());
    EXPECT_NE(image, 0u);
    const OwnedItem added[] = {
        asciiItem(0x013B, "Ada Lovelace"),                // Artist
        {0x0112, PropertyTagTypeShort, {3, 0}},           // Orientation
        asciiItem(0x9003, "2026:12:13 23:52:04"),         // DateTimeOriginal
        asciiItem(0x0132, "2026:12:14 00:10:00"),         // DateTime
        {0x0000, PropertyTagTypeByte, {2, 3, 0, 0}},      // GpsVer
        asciiItem(0x0001, "N"),                           // GpsLatitudeRef
        rationalsItem(0x0002, {52, 1, 31, 1, 1234, 100}), // GpsLatitude
        asciiItem(0x0003, "E"),                           // GpsLongitudeRef
        rationalsItem(0x0004, {13, 1, 24, 1, 5678, 100}), // GpsLongitude
        {0x9209, PropertyTagTypeShort, {0x10, 0}},        // Flash
    };
    for (const OwnedItem& item : added) {
        setItem(image, item);
    }
    return image;
}

// Every format that carries metadata writes the items, and they read back
// as they were set; the pixel dimensions follow the saved picture.
TEST_F(DecodedImages, PropertyItemsSurviveSavesAsJpegTiffAndPng) {
    const GpImage image = editedCameraPicture();
    const PROPID kept[] = {0x010F, 0x829A, 0x013B, 0x0112, 0x9003, 0x0132,
                           0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x9209};
    // Each kept tag must read back from the saved file as it reads from the edited image,
    // including a tag that both lack.
    for (const CLSID& encoder : {kJpegEncoder, kTiffEncoder, kPngEncoder}) {
        const GpImage saved = loadBytes(encode(image, encoder));
        ASSERT_NE(saved, 0u);
        for (PROPID id : kept) {
            EXPECT_EQ(property(saved, id), property(image, id)) << std::hex << "tag 0x" << id;
        }
        // Sizes are the picture's (16 x 8), whatever the items said.
        EXPECT_EQ(property(saved, 0xA002),
                  (std::pair<WORD, std::vector<std::uint8_t>>{PropertyTagTypeLong, {16, 0, 0, 0}}));
        EXPECT_EQ(property(saved, 0xA003),
                  (std::pair<WORD, std::vector<std::uint8_t>>{PropertyTagTypeLong, {8, 0, 0, 0}}));
        GdipDisposeImage(saved);
    }
    // A plain load and save keeps what the file had.
    const GpImage plain = loadBytes(fixtures::MakeJpegWithExif());
    const GpImage resaved = loadBytes(encode(plain, kJpegEncoder));
    // Without edits, a JPEG re-save must keep these three items as the file had them.
    for (PROPID id : {0x010Fu, 0x0112u, 0x829Au}) {
        EXPECT_EQ(property(resaved, id), property(plain, id)) << std::hex << "tag 0x" << id;
    }
    GdipDisposeImage(resaved);
    GdipDisposeImage(plain);
    GdipDisposeImage(image);
}

// Pillow, an independent reader, finds the same tags in the same IFDs.
TEST_F(DecodedImages, SavedMetadataReadsBackInPillow) {
    const GpImage image = editedCameraPicture();
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                         ("saved-metadata-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string command = VELLUMARK_PILLOW_PYTHON " " VELLUMARK_PILLOW_METADATA_SCRIPT;
    for (const auto& [name, encoder] :
         {std::pair{"saved.jpg", kJpegEncoder}, std::pair{"saved.tif", kTiffEncoder},
          std::pair{"saved.png", kPngEncoder}}) {
        const std::filesystem::path path = folder / name;
        const std::u16string fileName = wideName(path);
        ASSERT_EQ(GdipSaveImageToFile(image, wide(fileName), &encoder, nullptr), Ok);
        command += " " + path.string();
    }
    // One command takes all three paths; the script's exit status is the whole verdict.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::filesystem::remove_all(folder);
    GdipDisposeImage(image);
}

// The quantisation tables (DQT segments) of a JPEG file, in order: the same
// tables as the source mean the blocks were moved, not encoded again.
std::vector<std::uint8_t> quantisationTables(const std::vector<std::uint8_t>& jpeg) {
    std::vector<std::uint8_t> tables;
    // Offset 2 skips the 2-byte start marker. Each segment is 0xFF, a marker byte and a big-endian
    // length that counts the two length bytes. Example: a DQT at 2 with length 67 is copied whole
    // (69 bytes), and the next segment starts at 71. The walk stops at the start-of-scan marker,
    // at a byte other than 0xFF, or when fewer than 4 bytes remain.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
        if (jpeg[at + 1] == 0xDB) {
            tables.insert(tables.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at),
                          jpeg.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
        }
        at += 2 + length;
    }
    return tables;
}

// The quantisation tables with each table transposed, as a quarter turn
// of a file's blocks transposes them: values are stored in zig-zag order.
std::vector<std::uint8_t> transposedTables(std::vector<std::uint8_t> tables) {
    // Maps zig-zag position i to the row-major index of that coefficient in the 8 by 8 block.
    static constexpr std::size_t kZigzag[64] = {
        0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
        41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
        30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    std::size_t at = 0;
    while (at + 4 <= tables.size()) {
        const std::size_t length = std::size_t{tables[at + 2]} << 8 | tables[at + 3];
        // 8-bit tables: a precision and id byte, then 64 values.
        for (std::size_t table = at + 4; table + 65 <= at + 2 + length; table += 65) {
            std::array<std::uint8_t, 64> natural{};
            for (std::size_t i = 0; i < 64; ++i) {
                // First pass: unpack the stored zig-zag values into row-major order.
                natural[kZigzag[i]] = tables[table + 1 + i];
            }
            for (std::size_t i = 0; i < 64; ++i) {
                const std::size_t row = kZigzag[i] / 8;
                const std::size_t column = kZigzag[i] % 8;
                // Second pass: the slot for (row, column) takes the value from (column, row),
                // written back in zig-zag order.
                tables[table + 1 + i] = natural[column * 8 + row];
            }
        }
        at += 2 + length;
    }
    return tables;
}

// A JPEG turned on save moves the file's blocks (its quantisation tables
// stay the source's) when the pixels are still the file's, no quality is
// asked for and the turned edges hold whole 16 x 16 blocks (a quarter turn
// transposes them); otherwise the turned pixels are encoded again. Either
// way the picture comes back turned.
TEST_F(DecodedImages, JpegTurnsMoveTheFilesBlocksWhereTheyCan) {
    constexpr GUID kEncoderTransformation{
        0x8D0EB2D1, 0xA58E, 0x4EA8, {0xAA, 0x14, 0x10, 0x80, 0x74, 0xB7, 0xB6, 0xF9}};
    constexpr GUID kEncoderQuality{
        0x1D5BE4B5, 0xFA4A, 0x452D, {0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB}};
    const struct {
        std::uint32_t transformation;
        RotateFlipType rotateFlip;
    } turns[] = {{EncoderValueTransformRotate90, Rotate90FlipNone},
                 {EncoderValueTransformRotate180, Rotate180FlipNone},
                 {EncoderValueTransformRotate270, Rotate270FlipNone},
                 {EncoderValueTransformFlipHorizontal, RotateNoneFlipX},
                 {EncoderValueTransformFlipVertical, RotateNoneFlipY}};
    // 32 by 16 pixels: both edges hold whole 16 by 16 blocks, so every turn can move blocks.
    const std::vector<std::uint8_t> whole = fixtures::MakeJpeg(32, 16, false, 0);
    const std::vector<std::uint8_t> sourceTables = quantisationTables(whole);
    ASSERT_FALSE(sourceTables.empty());
    for (auto turn : turns) {
        SCOPED_TRACE(turn.transformation);
        const GpImage image = loadBytes(whole);
        const EncoderParameters parameters =
            oneLongParameter(kEncoderTransformation, turn.transformation);
        const std::vector<std::uint8_t> file = encode(image, kJpegEncoder, &parameters);
        const bool quarter = turn.transformation == EncoderValueTransformRotate90 ||
                             turn.transformation == EncoderValueTransformRotate270;
        // The table bytes tell moved blocks from re-encoded ones: a quarter turn must give the
        // source tables transposed, the other turns the source tables unchanged.
        EXPECT_EQ(quantisationTables(file),
                  quarter ? transposedTables(sourceTables) : sourceTables);
        // Decoded, the moved blocks are the turned picture, up to the
        // rounding of the inverse DCT and of chroma upsampling.
        GpImage turnedFirst = 0;
        ASSERT_EQ(GdipCloneImage(image, &turnedFirst), Ok);
        ASSERT_EQ(GdipImageRotateFlip(turnedFirst, turn.rotateFlip), Ok);
        const std::vector<ARGB> expected = argbPixels(turnedFirst);
        const GpImage moved = loadBytes(file);
        const std::vector<ARGB> got = argbPixels(moved);
        ASSERT_EQ(got.size(), expected.size());
        int largest = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Only the red, green and blue bytes are compared; alpha is left out.
            for (int shift : {0, 8, 16}) {
                largest =
                    std::max(largest, std::abs(static_cast<int>((got[i] >> shift) & 0xFF) -
                                               static_cast<int>((expected[i] >> shift) & 0xFF)));
            }
        }
        EXPECT_LE(largest, 4);
        GdipDisposeImage(moved);
        GdipDisposeImage(turnedFirst);
        GdipDisposeImage(image);
    }

    // Encoded again: a width of partial blocks for a quarter turn back, a
    // changed pixel, a quality asked for.
    const std::vector<std::uint8_t> partial = fixtures::MakeJpeg(24, 16, false, 0);
    std::uint32_t back = EncoderValueTransformRotate270;
    const EncoderParameters turnBack = oneLongParameter(kEncoderTransformation, back);
    const GpImage narrow = loadBytes(partial);
    const std::vector<std::uint8_t> reencoded = encode(narrow, kJpegEncoder, &turnBack);
    EXPECT_NE(quantisationTables(reencoded), quantisationTables(partial));
    const GpImage narrowTurned = loadBytes(reencoded);
    UINT width = 0;
    EXPECT_EQ(GdipGetImageWidth(narrowTurned, &width), Ok);
    // A 24 by 16 picture turned a quarter is 16 wide.
    EXPECT_EQ(width, 16u);
    GdipDisposeImage(narrowTurned);
    GdipDisposeImage(narrow);

    const GpImage touched = loadBytes(whole);
    ASSERT_EQ(GdipBitmapSetPixel(touched, 3, 3, 0xFF00FF00), Ok);
    EXPECT_NE(quantisationTables(encode(touched, kJpegEncoder, &turnBack)), sourceTables);
    GdipDisposeImage(touched);

    const GpImage asked = loadBytes(whole);
    std::uint32_t quality = 50; // the source was made at 90
    EncoderParameter both[2] = {{kEncoderTransformation, 1, EncoderParameterValueTypeLong, &back},
                                {kEncoderQuality, 1, EncoderParameterValueTypeLong, &quality}};
    // sizeof(EncoderParameters) already holds one EncoderParameter, so adding one more makes room
    // for Count = 2. Both entries point at `back` and `quality`, which must stay alive until the
    // encode call returns.
    std::vector<std::uint8_t> block(sizeof(EncoderParameters) + sizeof(EncoderParameter));
    auto* withQuality = reinterpret_cast<EncoderParameters*>(block.data());
    withQuality->Count = 2;
    std::memcpy(withQuality->Parameter, both, sizeof both);
    EXPECT_NE(quantisationTables(encode(asked, kJpegEncoder, withQuality)), sourceTables);
    GdipDisposeImage(asked);
}

TEST_F(DecodedImages, GreyJpegIsIndexedWithAGreyPalette) {
    const GpImage image = loadBytes(fixtures::MakeJpeg(8, 8, true, 0));
    ASSERT_NE(image, 0u);
    EXPECT_EQ(formatOf(image), PixelFormat8bppIndexed);
    EXPECT_NE(flagsOf(image) & ImageFlagsColorSpaceGRAY, 0u);
    EXPECT_EQ(flagsOf(image) & ImageFlagsHasRealDPI, 0u);
    INT size = 0;
    EXPECT_EQ(GdipGetImagePaletteSize(image, &size), Ok);
    // An 8-byte palette header plus 256 four-byte entries: 1032 bytes.
    EXPECT_EQ(size, 8 + 4 * 256);
    GdipDisposeImage(image);
}

TEST_F(DecodedImages, PngKeepsItsDepthPaletteAndResolution) {
    struct Case {
        fixtures::PngFixture png;
        PixelFormat format;
    };
    const Case cases[] = {
        {fixtures::PngOf(3, 4), PixelFormat4bppIndexed},
        {fixtures::PngOf(3, 1), PixelFormat1bppIndexed},
        {fixtures::PngOf(2, 8), PixelFormat24bppRGB},
        {fixtures::PngOf(2, 16), PixelFormat48bppRGB},
        {fixtures::PngOf(6, 16), PixelFormat64bppARGB},
        {withResolutionAndGamma(fixtures::PngOf(6, 8)), PixelFormat32bppARGB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const GpImage image = loadBytes(fixtures::MakePng(c.png));
        ASSERT_NE(image, 0u);
        EXPECT_EQ(formatOf(image), c.format);
        REAL dpi = 0;
        EXPECT_EQ(GdipGetImageHorizontalResolution(image, &dpi), Ok);
        // Without a stored resolution the image reports 96 dpi and must not set the real-DPI flag.
        EXPECT_NEAR(dpi, c.png.pixelsPerMetre != 0 ? 100.0 : 96.0, 0.01);
        EXPECT_EQ((flagsOf(image) & ImageFlagsHasRealDPI) != 0, c.png.pixelsPerMetre != 0);
        // The item is present, with type 5, only when the fixture stored a gamma.
        EXPECT_EQ(property(image, 0x0301).first, c.png.gammaTimes100000 != 0 ? 5 : 0);
        GdipDisposeImage(image);
    }
}

TEST_F(DecodedImages, SixteenBitPngReadsBackAsItsColours) {
    fixtures::PngFixture png = fixtures::PngOf(2, 16);
    png.width = 3;
    png.height = 2;
    const GpImage image = loadBytes(fixtures::MakePng(png));
    ASSERT_NE(image, 0u);
    const std::vector<ARGB> pixels = argbPixels(image);
    ASSERT_EQ(pixels.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const int x = static_cast<int>(i % 3), y = static_cast<int>(i / 3);
        auto eight = [&](int channel) {
            // Scales a 16-bit sample to 8 bits with rounding. For example, 32768 gives (32768 *
            // 255 + 32767) / 65535 = 128, and 65535 gives 255. The check below allows 1 either
            // way.
            return (fixtures::PngSample(png, x, y, channel) * 255 + 32767) / 65535;
        };
        const ARGB expected = 0xFF000000u | eight(0) << 16 | eight(1) << 8 | eight(2);
        for (int shift : {0, 8, 16}) {
            EXPECT_NEAR(static_cast<int>(pixels[i] >> shift & 0xFF),
                        static_cast<int>(expected >> shift & 0xFF), 1)
                << i;
        }
    }
    GdipDisposeImage(image);
}

TEST_F(DecodedImages, AnimatedGifHasTimeFramesDelaysAndLoopCount) {
    const GpImage image = loadBytes(fixtures::MakeAnimatedGif());
    ASSERT_NE(image, 0u);
    UINT dimensions = 0;
    EXPECT_EQ(GdipImageGetFrameDimensionsCount(image, &dimensions), Ok);
    ASSERT_EQ(dimensions, 1u);
    GUID dimension{};
    EXPECT_EQ(GdipImageGetFrameDimensionsList(image, &dimension, 1), Ok);
    EXPECT_TRUE(sameGuid(dimension, kTimeDimension));
    UINT frames = 0;
    EXPECT_EQ(GdipImageGetFrameCount(image, &kTimeDimension, &frames), Ok);
    EXPECT_EQ(frames, 3u);
    // Three delays, each as a 4-byte little-endian long: 10, 20 and 30.
    EXPECT_EQ(property(image, kFrameDelayTag), (std::pair<WORD, std::vector<std::uint8_t>>{
                                                   4, {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0}}));
    EXPECT_EQ(property(image, 0x5101), (std::pair<WORD, std::vector<std::uint8_t>>{3, {3, 0}}));

    const std::vector<ARGB> first = argbPixels(image);
    ASSERT_EQ(GdipImageSelectActiveFrame(image, &kTimeDimension, 2), Ok);
    const std::vector<ARGB> third = argbPixels(image);
    ASSERT_EQ(first.size(), 30u);
    EXPECT_EQ(first[0], 0xFF000000u); // index 0: black
    EXPECT_EQ(third[0], 0xFF00FF00u); // index 2: green
    // Frames are counted from 0, so index 3 is one past the last of three.
    EXPECT_EQ(GdipImageSelectActiveFrame(image, &kTimeDimension, 3), InvalidParameter);
    GdipDisposeImage(image);
}

TEST_F(DecodedImages, TiffPagesAreFramesWithTheirOwnSizes) {
    GpStatus status = GenericError;
    const GpImage image = loadBytes(fixtures::MakeTwoPageTiff(), &status);
    ASSERT_EQ(status, Ok);
    GUID format{};
    EXPECT_EQ(GdipGetImageRawFormat(image, &format), Ok);
    EXPECT_TRUE(sameGuid(format, kTiffFormat));
    UINT pages = 0;
    EXPECT_EQ(GdipImageGetFrameCount(image, &kPageDimension, &pages), Ok);
    EXPECT_EQ(pages, 2u);
    UINT width = 0;
    EXPECT_EQ(GdipGetImageWidth(image, &width), Ok);
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(formatOf(image), PixelFormat24bppRGB);
    // Width and pixel format follow the page selected, not the file's first page.
    ASSERT_EQ(GdipImageSelectActiveFrame(image, &kPageDimension, 1), Ok);
    EXPECT_EQ(GdipGetImageWidth(image, &width), Ok);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(formatOf(image), PixelFormat32bppARGB); // stored with straight alpha
    GdipDisposeImage(image);
}

TEST_F(DecodedImages, BmpPcxAndTiffLoadInTheFormatTheirFileStores) {
    const struct {
        const char* name;
        fixtures::Bytes file;
        PixelFormat format;
        UINT paletteEntries;
        ARGB first, second;
    } cases[] = {
        {"bmp4", fixtures::MakeBmp({4, 0, {}, {0x000000, 0x123456}, {{0x10}}}),
         PixelFormat4bppIndexed, 2, 0xFF123456, 0xFF000000},
        {"bmp555", fixtures::MakeBmp({16, 0, {}, {}, {fixtures::Words16LE({0x7C00, 0x001F})}}),
         PixelFormat16bppRGB555, 0, 0xFFFF0000, 0xFF0000FF},
        {"bmp565",
         fixtures::MakeBmp(
             {16, 3, {0xF800, 0x07E0, 0x001F}, {}, {fixtures::Words16LE({0x07E0, 0})}}),
         PixelFormat16bppRGB565, 0, 0xFF00FF00, 0xFF000000},
        {"bmp1555",
         fixtures::MakeBmp(
             {16, 6, {0x7C00, 0x03E0, 0x001F, 0x8000}, {}, {fixtures::Words16LE({0x83E0, 0})}}),
         PixelFormat16bppARGB1555, 0, 0xFF00FF00, 0},
        {"bmp32", fixtures::MakeBmp({32, 0, {}, {}, {{1, 2, 3, 0, 4, 5, 6, 0}}}),
         PixelFormat32bppRGB, 0, 0xFF030201, 0xFF060504},
        {"pcx_monochrome", fixtures::MakePcx({3, 1, 1, 2, 1, {{0x40}}, {}}), PixelFormat1bppIndexed,
         2, 0xFF000000, 0xFFFFFFFF},
        {"tiff_grey8", fixtures::MakeTiff({1, 8, 1, false, 2, {{0x40, 0xC0}}, {}}),
         PixelFormat8bppIndexed, 256, 0xFF404040, 0xFFC0C0C0},
        {"tiff_rgb16",
         fixtures::MakeTiff({2, 16, 3, false, 1, {fixtures::Words16LE({0xFFFF, 0, 0})}, {}}),
         PixelFormat48bppRGB, 0, 0xFFFF0000, 0xFFFF0000},
        // Straight alpha keeps the colour of a nearly transparent pixel.
        {"tiff_rgba8",
         fixtures::MakeTiff({2, 8, 4, false, 2, {{206, 95, 94, 3, 1, 2, 3, 255}}, {}}),
         PixelFormat32bppARGB, 0, 0x03CE5F5E, 0xFF010203},
        {"tiff_rgba8_associated",
         fixtures::MakeTiff({2, 8, 4, true, 2, {{10, 20, 30, 255, 0, 0, 0, 0}}, {}}),
         PixelFormat32bppPARGB, 0, 0xFF0A141E, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GpImage image = loadBytes(c.file);
        ASSERT_NE(image, 0u);
        EXPECT_EQ(formatOf(image), c.format);
        INT size = 0;
        EXPECT_EQ(GdipGetImagePaletteSize(image, &size), Ok);
        // The palette size counts the 8-byte header even when there are no entries.
        const INT header = 8; // Flags and Count before the entries
        EXPECT_EQ(size, c.paletteEntries == 0 ? header : header + 4 * INT(c.paletteEntries));
        const std::vector<ARGB> pixels = argbPixels(image);
        EXPECT_EQ(pixels.at(0), c.first);
        // A single-pixel image compares its only pixel twice.
        EXPECT_EQ(pixels.at(pixels.size() > 1 ? 1 : 0), c.second);
        GdipDisposeImage(image);
    }
}

// A 32-bit entry keeps its alpha under the version-4 and version-5 bitmap
// headers too, with plain or bit-field compression.
TEST_F(DecodedImages, IconEntriesKeepAlphaUnderLaterBitmapHeaders) {
    // The two headers are longer than the 40-byte base header, so the four masks at offsets 40 to
    // 52 lie inside them.
    for (const std::uint32_t headerSize : {108u, 124u}) {
        for (const std::uint32_t compression : {0u, 3u}) {
            std::vector<std::uint8_t> entry(headerSize, 0);
            const auto put32 = [&entry](std::size_t at, std::uint32_t value) {
                for (int i = 0; i < 4; ++i) {
                    entry[at + static_cast<std::size_t>(i)] =
                        static_cast<std::uint8_t>(value >> (8 * i));
                }
            };
            put32(0, headerSize);
            put32(4, 2);              // width
            put32(8, 2);              // height: one colour row and one mask row
            put32(12, 1 | 32u << 16); // one plane, 32 bits
            put32(16, compression);
            put32(40, 0x00FF0000); // red, green, blue and alpha masks
            put32(44, 0x0000FF00);
            put32(48, 0x000000FF);
            put32(52, 0xFF000000);
            // Two pixels in the order blue, green, red, alpha; the first decodes to 0x801E140A and
            // the second has alpha 0.
            entry.insert(entry.end(), {10, 20, 30, 0x80, 40, 50, 60, 0x00});
            // One mask row for a 2-pixel-wide image, padded to 4 bytes.
            entry.insert(entry.end(), 4, 0); // the AND mask row
            // These 14 bytes plus the 8 appended below make 22, which is the entry offset written
            // next, so the entry data starts right after the directory.
            std::vector<std::uint8_t> file = {0, 0, 1, 0, 1, 0, 2, 1, 0, 0, 1, 0, 32, 0};
            const auto size = static_cast<std::uint32_t>(entry.size());
            file.insert(file.end(), {static_cast<std::uint8_t>(size),
                                     static_cast<std::uint8_t>(size >> 8), 0, 0, 22, 0, 0, 0});
            file.insert(file.end(), entry.begin(), entry.end());
            const GpImage icon = loadBytes(file);
            ASSERT_NE(icon, 0u) << headerSize << " " << compression;
            const std::vector<ARGB> pixels = argbPixels(icon);
            ASSERT_EQ(pixels.size(), 2u);
            EXPECT_EQ(pixels[0], 0x801E140Au) << headerSize << " " << compression;
            EXPECT_EQ(pixels[1] >> 24, 0u) << headerSize << " " << compression;
            GdipDisposeImage(icon);
        }
    }
}

TEST_F(DecodedImages, IconsHaveTheIconFormatAndEveryEntryAsAPage) {
    const GpImage icon = loadBytes(fixtures::MakeIcon({{16, 0xFF0000}, {32, 0x0000FF}}));
    ASSERT_NE(icon, 0u);
    GUID raw{};
    EXPECT_EQ(GdipGetImageRawFormat(icon, &raw), Ok);
    EXPECT_TRUE(sameGuid(
        raw, {0xB96B3CB5, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}}));
    EXPECT_EQ(formatOf(icon), PixelFormat32bppARGB);
    UINT pages = 0;
    EXPECT_EQ(GdipImageGetFrameCount(icon, &kPageDimension, &pages), Ok);
    EXPECT_EQ(pages, 2u);
    UINT width = 0;
    EXPECT_EQ(GdipGetImageWidth(icon, &width), Ok);
    // The first page is the 32-pixel entry, even though the fixture lists the 16-pixel entry
    // first; page 1 is the 16-pixel red one.
    EXPECT_EQ(width, 32u);
    EXPECT_EQ(GdipImageSelectActiveFrame(icon, &kPageDimension, 1), Ok);
    EXPECT_EQ(GdipGetImageWidth(icon, &width), Ok);
    EXPECT_EQ(width, 16u);
    EXPECT_EQ(argbPixels(icon).at(0), 0xFFFF0000u);
    GdipDisposeImage(icon);
}

TEST_F(DecodedImages, DamagedAndHostileFilesFailWithAStatus) {
    const auto firstHalf = [](const std::vector<std::uint8_t>& whole) {
        return std::vector<std::uint8_t>(whole.begin(),
                                         whole.begin() + static_cast<long>(whole.size() / 2));
    };
    const std::vector<std::uint8_t> wholes[] = {fixtures::MakeJpegWithExif(), fixtures::MakePng({}),
                                                fixtures::MakeTwoPageTiff()};
    for (const auto& whole : wholes) {
        GpStatus status = Ok;
        const GpImage image = loadBytes(firstHalf(whole), &status);
        // A truncated JPEG, PNG or TIFF gives OutOfMemory and no image.
        EXPECT_EQ(status, OutOfMemory);
        EXPECT_EQ(image, 0u);
    }
    // An animation cut short keeps the whole frames before the cut, as a
    // viewer shows a partly downloaded one.
    const std::vector<std::uint8_t> animation = fixtures::MakeAnimatedGif();
    const GpImage whole = loadBytes(animation);
    const GpImage partial = loadBytes(firstHalf(animation));
    ASSERT_NE(whole, 0u);
    ASSERT_NE(partial, 0u);
    UINT wholeFrames = 0;
    UINT partialFrames = 0;
    EXPECT_EQ(GdipImageGetFrameCount(whole, &kTimeDimension, &wholeFrames), Ok);
    EXPECT_EQ(GdipImageGetFrameCount(partial, &kTimeDimension, &partialFrames), Ok);
    EXPECT_GE(partialFrames, 1u);
    EXPECT_LT(partialFrames, wholeFrames);
    GdipDisposeImage(whole);
    GdipDisposeImage(partial);
    std::vector<std::uint8_t> huge = fixtures::MakePng({});
    // Offsets 16 and 20 are the width and height fields of the PNG header chunk. 100000 by 100000
    // is 10^10 pixels, which must fail with a status and not be allocated.
    fixtures::PutBE32(huge, 16, 100000);
    fixtures::PutBE32(huge, 20, 100000);
    GpStatus status = Ok;
    EXPECT_EQ(loadBytes(huge, &status), 0u);
    EXPECT_EQ(status, OutOfMemory);
}

} // namespace
} // namespace vellumark::gdiplus::testing
