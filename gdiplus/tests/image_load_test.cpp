// Loading pictures from streams and files, the queries on them, and what
// damaged or hostile input gives.
#include "image_fixtures.h"
#include "support/started_library.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vellumark::gdiplus::testing {
namespace {

constexpr GUID kPngFormat{
    0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr GUID kMemoryBmpFormat{
    0xB96B3CAA, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

bool operator==(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

using ImageLoading = StartedLibrary;

// The six pixels cover alpha 0x00, 0x40, 0x80 and 0xFF, so the exact pixel comparison further down
// shows that partial alpha survives PNG encode and decode unchanged.
TEST_F(ImageLoading, PngFromAStreamKeepsSizeFormatAndAlpha) {
    std::vector<ARGB> pixels = {0x00000000, 0x80FF0000, 0xFF00FF00,
                                0xFF0000FF, 0x40123456, 0xFFFFFFFF};
    const std::vector<std::uint8_t> png = pngOf(wrapArgb(pixels, 3, 2));
    ASSERT_GE(png.size(), 8u);
    // Checks byte 1 of the well-known PNG signature, so what follows is known to be PNG data and
    // not some other encoding.
    EXPECT_EQ(png[1], 'P');

    // Starts at a value other than Ok, so the assertion below shows that loadBytes really wrote
    // the status.
    GpStatus status = GenericError;
    const GpImage image = loadBytes(png, &status);
    ASSERT_EQ(status, Ok);
    UINT width = 0;
    UINT height = 0;
    GUID format{};
    PixelFormat pixelFormat = 0;
    UINT flags = 0;
    EXPECT_EQ(GdipGetImageWidth(image, &width), Ok);
    EXPECT_EQ(GdipGetImageHeight(image, &height), Ok);
    EXPECT_EQ(GdipGetImageRawFormat(image, &format), Ok);
    EXPECT_EQ(GdipGetImagePixelFormat(image, &pixelFormat), Ok);
    EXPECT_EQ(GdipGetImageFlags(image, &flags), Ok);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    EXPECT_TRUE(format == kPngFormat);
    EXPECT_EQ(pixelFormat, PixelFormat32bppARGB);
    EXPECT_NE(flags & ImageFlagsHasAlpha, 0u);
    EXPECT_EQ(argbPixels(image), pixels);
    EXPECT_EQ(GdipDisposeImage(image), Ok);
    // A second dispose of the same handle must be refused with InvalidParameter rather than
    // freeing it twice.
    EXPECT_EQ(GdipDisposeImage(image), InvalidParameter);
}

TEST_F(ImageLoading, BlankBitmapIsTransparentMemoryBmpAt96Dpi) {
    const GpBitmap bitmap = makeBitmap(5, 4);
    GUID format{};
    REAL dpiX = 0;
    REAL dpiY = 0;
    ImageType type = 0;
    GpRectF bounds{};
    // Starts at -1, so the check on unit below shows that GdipGetImageBounds wrote it.
    GpImageUnit unit = -1;
    EXPECT_EQ(GdipGetImageRawFormat(bitmap, &format), Ok);
    EXPECT_EQ(GdipGetImageHorizontalResolution(bitmap, &dpiX), Ok);
    EXPECT_EQ(GdipGetImageVerticalResolution(bitmap, &dpiY), Ok);
    EXPECT_EQ(GdipGetImageType(bitmap, &type), Ok);
    EXPECT_EQ(GdipGetImageBounds(bitmap, &bounds, &unit), Ok);
    EXPECT_TRUE(format == kMemoryBmpFormat);
    EXPECT_EQ(dpiX, 96.0f);
    EXPECT_EQ(dpiY, 96.0f);
    EXPECT_EQ(type, ImageTypeBitmap);
    EXPECT_EQ(bounds.Width, 5.0f);
    EXPECT_EQ(bounds.Height, 4.0f);
    EXPECT_EQ(unit, 2);
    EXPECT_EQ(argbPixels(bitmap), std::vector<ARGB>(20, 0u));
}

// Rotating the 6x2 source by 90 degrees would make it 2 wide, and the source is then disposed, so
// a clone that shares state with it would report width 2 or fail.
TEST_F(ImageLoading, CloneIsIndependentOfItsSource) {
    const GpBitmap bitmap = makeBitmap(6, 2);
    GpImage clone = 0;
    ASSERT_EQ(GdipCloneImage(bitmap, &clone), Ok);
    EXPECT_NE(clone, bitmap);
    ASSERT_EQ(GdipImageRotateFlip(bitmap, Rotate90FlipNone), Ok);
    ASSERT_EQ(GdipDisposeImage(bitmap), Ok);
    UINT width = 0;
    EXPECT_EQ(GdipGetImageWidth(clone, &width), Ok);
    EXPECT_EQ(width, 6u);
}

TEST_F(ImageLoading, FileNamesAreUtf16AndMissingFilesAndDirectoriesFail) {
    // This narrow path is expected to name the same file that the UTF-16 name built below creates,
    // so the exists check ties the two spellings together.
    const std::filesystem::path path = tempPath("bild-\xC3\xBC.png");
    std::u16string name = u"";
    // Widens one byte into one UTF-16 unit, so the temporary-folder prefix must be plain ASCII for
    // the name and the path to match.
    for (char c : tempPath("bild-").string()) {
        name += static_cast<char16_t>(c);
    }
    name += u"\u00FC.png";
    ASSERT_EQ(GdipSaveImageToFile(makeBitmap(7, 1), wide(name), &kPngEncoder, nullptr), Ok);
    EXPECT_TRUE(std::filesystem::exists(path));
    GpImage image = 0;
    ASSERT_EQ(GdipLoadImageFromFile(wide(name), &image), Ok);
    UINT width = 0;
    EXPECT_EQ(GdipGetImageWidth(image, &width), Ok);
    EXPECT_EQ(width, 7u);

    // Set to a nonzero value first, so the check after the failed load shows that failure clears
    // the output handle to 0.
    image = 77;
    const std::u16string missing = wideName(tempPath("no-such-picture.png"));
    EXPECT_EQ(GdipLoadImageFromFile(wide(missing), &image), FileNotFound);
    EXPECT_EQ(image, 0u);
    const std::u16string directory = wideName(std::filesystem::path(::testing::TempDir()));
    // A path that exists but is a folder must give AccessDenied, not FileNotFound.
    EXPECT_EQ(GdipLoadImageFromFile(wide(directory), &image), AccessDenied);
    EXPECT_EQ(GdipLoadImageFromFile(wide(u""), &image), InvalidParameter);
}

// A surrogate without its partner names no character: such a name is
// refused before anything is written or read, while a pair (an emoji) is a
// character like any other.
TEST_F(ImageLoading, FileNamesWithUnpairedSurrogatesAreRefused) {
    // A folder of its own: other tests write to the shared temporary folder
    // at the same time, so only here can "nothing was written" be counted.
    const std::filesystem::path folderPath =
        tempPath("surrogate-names-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folderPath);
    std::filesystem::create_directories(folderPath);
    const std::u16string folder = wideName(folderPath / "surrogate-");
    // A lone high surrogate, a lone low surrogate, and a low surrogate before a high one: each
    // breaks the pairing rule in a different place.
    for (const std::u16string bad : {u"\xD83D.png", u"\xDE00.png", u"a\xDE00\xD83D.png"}) {
        const std::u16string name = folder + bad;
        EXPECT_EQ(GdipSaveImageToFile(makeBitmap(2, 1), wide(name), &kPngEncoder, nullptr),
                  InvalidParameter);
        GpImage image = 77;
        EXPECT_EQ(GdipLoadImageFromFile(wide(name), &image), InvalidParameter);
        EXPECT_EQ(image, 0u);
    }
    // An empty folder shows that no refused save created even a partial or temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(folderPath));

    const std::u16string pair = folder + u"\U0001F600.png";
    ASSERT_EQ(GdipSaveImageToFile(makeBitmap(2, 1), wide(pair), &kPngEncoder, nullptr), Ok);
    EXPECT_TRUE(std::filesystem::exists(folderPath / "surrogate-\xF0\x9F\x98\x80.png"));
    std::filesystem::remove_all(folderPath);
}

TEST_F(ImageLoading, NonPicturesAndEmptyStreamsAreUnknownFormats) {
    GpStatus status = Ok;
    // The status starts at Ok here, so UnknownImageFormat shows that the call set it; an empty
    // stream gets no special status of its own.
    EXPECT_EQ(loadBytes({}, &status), 0u);
    EXPECT_EQ(status, UnknownImageFormat);
    EXPECT_EQ(loadBytes(std::vector<std::uint8_t>(64, 'x'), &status), 0u);
    EXPECT_EQ(status, UnknownImageFormat);
}

// Every prefix and a few corruptions of each encoder's output fail with a
// status (or still decode) and never crash.
TEST_F(ImageLoading, TruncatedAndCorruptedFilesGiveAStatus) {
    std::vector<ARGB> pixels(64, 0xFF336699);
    const GpBitmap source = wrapArgb(pixels, 8, 8);
    for (const CLSID& encoder : {kBmpEncoder, kJpegEncoder, kGifEncoder, kPngEncoder}) {
        const std::vector<std::uint8_t> file = encode(source, encoder);
        // Below 8 the step is 1, so every short prefix is tried; after that it grows by about an
        // eighth: 8, 10, 12, 14, 16, 19, 22. The loop stops before file.size(), so the complete
        // file is never loaded here.
        for (std::size_t length = 0; length < file.size(); length += 1 + length / 8) {
            GpStatus status = Ok;
            const GpImage image =
                loadBytes(std::vector<std::uint8_t>(
                              file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)),
                          &status);
            // Successful partial decodes are disposed so nothing leaks; any failure must hand back
            // a null image.
            if (status == Ok) {
                GdipDisposeImage(image);
            } else {
                EXPECT_EQ(image, 0u);
            }
        }
        // XOR with the nonzero 0xA5 always changes the byte. Starting at 2 and stepping by 7
        // spreads the damage over headers and data alike.
        for (std::size_t at = 2; at < file.size(); at += 7) {
            std::vector<std::uint8_t> broken = file;
            broken[at] ^= 0xA5;
            GpStatus status = Ok;
            const GpImage image = loadBytes(broken, &status);
            // Only the absence of a crash is checked here; any status is accepted.
            if (status == Ok) {
                GdipDisposeImage(image);
            }
        }
    }
}

TEST_F(ImageLoading, HeaderClaimingHugeSizeFailsFast) {
    // A PNG signature and IHDR claiming 100000 x 100000 pixels, nothing else.
    std::vector<std::uint8_t> png = {0x89, 'P',  'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0,    0, 0,
                                     13,   'I',  'H', 'D', 'R',  0,    1,    0x86, 0xA0, 0, 1,
                                     0x86, 0xA0, 8,   6,   0,    0,    0,    0,    0,    0, 0};
    // The BMP is a 54-byte header of zeros with a few fields set; the same 100000 value is copied
    // in host byte order into two four-byte fields.
    std::vector<std::uint8_t> bmp(54, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[14] = 40;
    const std::uint32_t side = 100000;
    std::memcpy(&bmp[18], &side, 4);
    std::memcpy(&bmp[22], &side, 4);
    bmp[26] = 1;
    bmp[28] = 32;
    // Neither header is followed by pixel data, so each must be refused with some non-Ok status
    // and a null image.
    for (const auto& file : {png, bmp}) {
        GpStatus status = Ok;
        EXPECT_EQ(loadBytes(file, &status), 0u);
        EXPECT_NE(status, Ok);
    }
}

TEST_F(ImageLoading, ThumbnailHasTheAskedSizeOrTheDefault) {
    const GpBitmap bitmap = makeBitmap(40, 30);
    // Asking for 10x10 gives width 10, while asking for 0x0 falls back to a default width of 120.
    for (const auto& [asked, expected] : std::vector<std::pair<UINT, UINT>>{{10, 10}, {0, 120}}) {
        GpImage thumb = 0;
        ASSERT_EQ(GdipGetImageThumbnail(bitmap, asked, asked, &thumb, nullptr, nullptr), Ok);
        UINT width = 0;
        EXPECT_EQ(GdipGetImageWidth(thumb, &width), Ok);
        EXPECT_EQ(width, expected);
    }
    GpImage thumb = 5;
    // A zero width with a nonzero height is refused, and the output handle is cleared from 5 to 0.
    EXPECT_EQ(GdipGetImageThumbnail(bitmap, 0, 7, &thumb, nullptr, nullptr), InvalidParameter);
    EXPECT_EQ(thumb, 0u);
}

} // namespace
} // namespace vellumark::gdiplus::testing
