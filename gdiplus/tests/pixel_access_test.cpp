// Pixel locks in every format pair, caller buffers, single pixels, and what
// a locked bitmap refuses.
#include "image_fixtures.h"
#include "support/started_library.h"

#include <array>
#include <cstring>
#include <tuple>

namespace vellumark::gdiplus::testing {
namespace {

using PixelAccess = StartedLibrary;

// Fifteen formats, indexed, grey, 16-bit, 24-bit, 32-bit, 48-bit, 64-bit and CMYK. The round-trip
// test uses the list both for bitmaps and for locks, so it covers 15 x 15 = 225 pairs. The
// single-pixel test walks it once.
constexpr std::array<PixelFormat, 15> kFormats = {
    PixelFormat1bppIndexed,    PixelFormat4bppIndexed, PixelFormat8bppIndexed,
    PixelFormat16bppGrayScale, PixelFormat16bppRGB555, PixelFormat16bppRGB565,
    PixelFormat16bppARGB1555,  PixelFormat24bppRGB,    PixelFormat32bppRGB,
    PixelFormat32bppARGB,      PixelFormat32bppPARGB,  PixelFormat48bppRGB,
    PixelFormat64bppARGB,      PixelFormat64bppPARGB,  PixelFormat32bppCMYK};

// The format value holds its bits per pixel in its second byte, and the result rounds that many
// bits times the width up to whole bytes. For five pixels at 24 bits this is (120 + 7) / 8 = 15,
// and at 1 bit it is (5 + 7) / 8 = 1. Only a row's pixel bytes are counted, never a stride's
// padding.
std::size_t rowBytes(PixelFormat format, UINT width) {
    return (std::size_t{width} * ((static_cast<UINT>(format) >> 8) & 0xFF) + 7) / 8;
}

// The colours come out row-major, so entry y * width + x is pixel (x, y). This lets tests compare
// whole images and index single pixels. It goes through GdipBitmapGetPixel, so it reports failures
// on a locked bitmap.
std::vector<ARGB> pixelsOf(GpBitmap bitmap) {
    UINT width = 0;
    UINT height = 0;
    EXPECT_EQ(GdipGetImageWidth(bitmap, &width), Ok);
    EXPECT_EQ(GdipGetImageHeight(bitmap, &height), Ok);
    std::vector<ARGB> out;
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            ARGB colour = 0;
            EXPECT_EQ(GdipBitmapGetPixel(bitmap, static_cast<INT>(x), static_cast<INT>(y), &colour),
                      Ok);
            out.push_back(colour);
        }
    }
    return out;
}

// An ARGB bitmap whose pixels are `colours` cycled, row after row.
GpBitmap patterned(INT width, INT height, const std::vector<ARGB>& colours) {
    // Pixel i lands at column i % width and row i / width, taking colour i % colours.size(). In a
    // 4 x 3 bitmap with three colours, pixel (0, 2) is i = 8 and so gets colour 8 % 3 = 2.
    const GpBitmap bitmap = makeBitmap(width, height, PixelFormat32bppARGB);
    for (INT i = 0; i < width * height; ++i) {
        EXPECT_EQ(GdipBitmapSetPixel(bitmap, i % width, i / width,
                                     colours[static_cast<std::size_t>(i) % colours.size()]),
                  Ok);
    }
    return bitmap;
}

// A 5 x 3 bitmap in `format` holding `colours` cycled, written through a
// 32-bit ARGB lock.
GpBitmap patternIn(PixelFormat format, const std::vector<ARGB>& colours) {
    // The pixels are filled through a 32-bit ARGB write lock over the whole bitmap, not set one by
    // one. This way the indexed formats, which refuse GdipBitmapSetPixel, can be filled as well.
    const GpBitmap bitmap = makeBitmap(5, 3, format);
    BitmapData data{};
    EXPECT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data),
              Ok);
    for (UINT i = 0; i < 15; ++i) {
        // The stride steps from row to row, so padding at the end of a row is skipped. Pixel i
        // sits in row i / 5, at byte 4 * (i % 5) of that row.
        auto* row = static_cast<std::uint8_t*>(data.Scan0) + std::ptrdiff_t{data.Stride} * (i / 5);
        const ARGB colour = colours[i % colours.size()];
        // The copy is byte-wise, so nothing is assumed about the alignment of the locked memory.
        std::memcpy(row + 4 * (i % 5), &colour, 4);
    }
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    return bitmap;
}

// Writes the pixels of `pattern` into `target` (of the same format) at
// (1, 1) through a write lock in `lockFormat`, the lock's bytes made by a
// read lock of the pattern in that format.
void writeThroughLock(GpBitmap pattern, GpBitmap target, PixelFormat lockFormat) {
    // The pattern is always 5 x 3. Locking it in lockFormat gives bytes that are already in the
    // layout the target's write lock expects.
    const GpRect whole{0, 0, 5, 3};
    BitmapData source{};
    ASSERT_EQ(GdipBitmapLockBits(pattern, &whole, ImageLockModeRead, lockFormat, &source), Ok);
    // The area starts at (1, 1) and spans 5 x 3, so the target must be at least 6 x 4.
    const GpRect area{1, 1, 5, 3};
    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(target, &area, ImageLockModeWrite, lockFormat, &data), Ok);
    // The lock reports the requested width and format, not the bitmap's own. The row copy below
    // relies on both.
    ASSERT_EQ(data.Width, 5u);
    ASSERT_EQ(data.PixelFormat, lockFormat);
    for (UINT y = 0; y < 3; ++y) {
        // Only rowBytes are copied per row, because the two locks may have different strides.
        // Copying by stride could read past a shorter row or write padding into pixels.
        std::memcpy(static_cast<std::uint8_t*>(data.Scan0) + std::ptrdiff_t{data.Stride} * y,
                    static_cast<const std::uint8_t*>(source.Scan0) +
                        std::ptrdiff_t{source.Stride} * y,
                    rowBytes(lockFormat, 5));
    }
    ASSERT_EQ(GdipBitmapUnlockBits(target, &data), Ok);
    ASSERT_EQ(GdipBitmapUnlockBits(pattern, &source), Ok);
}

// Black and white survive every format, the indexed ones included (their
// default palettes hold both), so a round trip must give them back exactly.
TEST_F(PixelAccess, LocksRoundTripInEveryFormatPair) {
    // The cycle of three over rows of five puts different colours next to each other both along
    // and across rows. A lock that shifted a row or a column would therefore change some pixel.
    const std::vector<ARGB> blackAndWhite = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF};
    for (PixelFormat bitmapFormat : kFormats) {
        const GpBitmap pattern = patternIn(bitmapFormat, blackAndWhite);
        for (PixelFormat lockFormat : kFormats) {
            SCOPED_TRACE(::testing::Message()
                         << std::hex << "bitmap " << bitmapFormat << ", lock " << lockFormat);
            // A 7 x 4 target leaves a free column on each side and a free row at the top around
            // the 5 x 3 area at (1, 1). Pixels written outside the lock show up there.
            const GpBitmap target = makeBitmap(7, 4, bitmapFormat);
            // These are the pixels of the fresh bitmap, which are expected to stay unchanged
            // outside the locked area.
            const std::vector<ARGB> before = pixelsOf(target);
            writeThroughLock(pattern, target, lockFormat);
            const std::vector<ARGB> after = pixelsOf(target);
            for (std::size_t i = 0; i < after.size(); ++i) {
                const std::size_t x = i % 7;
                const std::size_t y = i / 7;
                // With a height of 4, y >= 1 covers rows 1 to 3, and x from 1 to 5 is the locked
                // span.
                const bool inside = x >= 1 && x <= 5 && y >= 1;
                // The target pixel (x, y) holds pattern pixel (x - 1, y - 1), whose colour index
                // is (row * 5 + column) % 3. For (3, 2) that is (1 * 5 + 2) % 3 = 1, which is
                // white.
                const ARGB expected =
                    inside ? blackAndWhite[((y - 1) * 5 + (x - 1)) % 3] : before[i];
                ASSERT_EQ(after[i], expected) << "pixel " << x << ", " << y;
            }
            EXPECT_EQ(GdipDisposeImage(target), Ok);
        }
    }
}

// Colours, with channels in their places, between the 8-bit RGB formats.
TEST_F(PixelAccess, ColoursRoundTripBetweenTheEightBitRgbFormats) {
    // Each channel of each colour differs from the others, so a swapped or shifted channel changes
    // the value read back.
    const std::vector<ARGB> colours = {0xFF123456, 0xFFFEDCBA, 0xFF00FF80, 0xFF7F0001};
    const std::array<PixelFormat, 3> formats = {PixelFormat24bppRGB, PixelFormat32bppRGB,
                                                PixelFormat32bppARGB};
    for (PixelFormat bitmapFormat : formats) {
        const GpBitmap pattern = patternIn(bitmapFormat, colours);
        for (PixelFormat lockFormat : formats) {
            SCOPED_TRACE(::testing::Message() << std::hex << bitmapFormat << " " << lockFormat);
            const GpBitmap target = makeBitmap(7, 4, bitmapFormat);
            writeThroughLock(pattern, target, lockFormat);
            const std::vector<ARGB> after = pixelsOf(target);
            // Target (1, 1) is pattern pixel 0. Target (5, 3) is pattern pixel (4, 2), index 14,
            // whose colour is 14 % 4 = 2, that is 0xFF00FF80.
            EXPECT_EQ(after[1 * 7 + 1], colours[0]);
            EXPECT_EQ(after[1 * 7 + 2], colours[1]);
            EXPECT_EQ(after[3 * 7 + 5], colours[14 % 4]);
        }
    }
}

// Areas of 8 MiB and more are stored with streaming stores; a 24-bit lock
// of a bitmap this size goes that way in both directions. The width is odd
// so rows end between the four-pixel steps.
TEST_F(PixelAccess, LargeLocksConvertExactlyBothWays) {
    // At 24 bits, 2049 x 1400 x 3 = 8,605,800 bytes, just over 8 MiB, which is 8,388,608 bytes. A
    // width of 2049 leaves one pixel after the last full group of four.
    constexpr INT kWidth = 2049;
    constexpr INT kHeight = 1400;
    const GpBitmap bitmap = makeBitmap(kWidth, kHeight, PixelFormat32bppARGB);
    // Each channel mixes x and y in its own way, masked to 8 bits. A pixel moved within a row or
    // between rows therefore reads as a different colour.
    const auto colourAt = [](UINT x, UINT y) {
        return 0xFF000000u | ((x * 7 + y) & 0xFF) << 16 | ((x ^ y) & 0xFF) << 8 |
               ((x + y * 3) & 0xFF);
    };
    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeWrite, PixelFormat24bppRGB, &data),
              Ok);
    for (UINT y = 0; y < data.Height; ++y) {
        auto* row = static_cast<std::uint8_t*>(data.Scan0) + std::ptrdiff_t{data.Stride} * y;
        for (UINT x = 0; x < data.Width; ++x) {
            const ARGB c = colourAt(x, y);
            // A 24-bit pixel is stored blue, green, red, from the lowest byte of the colour to the
            // third.
            row[3 * x] = static_cast<std::uint8_t>(c);
            row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(c >> 16);
        }
    }
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    // The spot checks take in both ends of row 0, a column near the right edge and the last row,
    // where a row that ends partway through a step would go wrong.
    for (const auto& [x, y] : std::vector<std::pair<INT, INT>>{
             {0, 0}, {1, 0}, {3, 7}, {kWidth - 1, 0}, {kWidth - 2, 900}, {1024, kHeight - 1}}) {
        ARGB colour = 0;
        ASSERT_EQ(GdipBitmapGetPixel(bitmap, x, y, &colour), Ok);
        EXPECT_EQ(colour, colourAt(static_cast<UINT>(x), static_cast<UINT>(y))) << x << ", " << y;
    }
    // Every pixel, through the bitmap's own memory.
    ASSERT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data),
              Ok);
    // This is a lock in the bitmap's own 32-bit format, so every pixel is checked without going
    // through GdipBitmapGetPixel.
    std::size_t wrongInMemory = 0;
    for (UINT y = 0; y < data.Height; ++y) {
        const auto* row = reinterpret_cast<const ARGB*>(
            static_cast<const std::uint8_t*>(data.Scan0) + std::ptrdiff_t{data.Stride} * y);
        for (UINT x = 0; x < data.Width; ++x) {
            // A comparison adds as 0 or 1, so this counts mismatched pixels.
            wrongInMemory += row[x] != colourAt(x, y);
        }
    }
    EXPECT_EQ(wrongInMemory, 0u);
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    // And out again through a read lock.
    ASSERT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat24bppRGB, &data),
              Ok);
    std::size_t wrong = 0;
    for (UINT y = 0; y < data.Height; ++y) {
        const auto* row =
            static_cast<const std::uint8_t*>(data.Scan0) + std::ptrdiff_t{data.Stride} * y;
        for (UINT x = 0; x < data.Width; ++x) {
            const ARGB c = colourAt(x, y);
            wrong += row[3 * x] != static_cast<std::uint8_t>(c) ||
                     row[3 * x + 1] != static_cast<std::uint8_t>(c >> 8) ||
                     row[3 * x + 2] != static_cast<std::uint8_t>(c >> 16);
        }
    }
    EXPECT_EQ(wrong, 0u);
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
}

TEST_F(PixelAccess, ALockInTheBitmapsOwnFormatHandsOutItsMemory) {
    std::vector<ARGB> memory(4 * 3, 0xFF000000);
    // The test expects Scan0 to point into this vector, so the vector must outlive the bitmap.
    const GpBitmap bitmap = wrapArgb(memory, 4, 3);
    const GpRect area{1, 2, 2, 1};
    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(bitmap, &area, ImageLockModeRead | ImageLockModeWrite,
                                 PixelFormat32bppARGB, &data),
              Ok);
    // The area's origin (1, 2) is element 2 * 4 + 1 of the row-major memory. The stride of 16 is
    // the full 4-pixel row, not the 2-pixel area.
    EXPECT_EQ(data.Scan0, &memory[2 * 4 + 1]);
    EXPECT_EQ(data.Stride, 16);
    // Element 1 of the area's only row is bitmap pixel (2, 2), read back below.
    static_cast<ARGB*>(data.Scan0)[1] = 0xFF00FF00;
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    ARGB colour = 0;
    ASSERT_EQ(GdipBitmapGetPixel(bitmap, 2, 2, &colour), Ok);
    EXPECT_EQ(colour, 0xFF00FF00u);
}

TEST_F(PixelAccess, ConvertedReadLocksHoldThePixelsAndWriteNothingBack) {
    // The second colour is half transparent. A 24-bit lock has no alpha, and pixel 0 is opaque.
    const GpBitmap bitmap = patterned(3, 2, {0xFF102030, 0x80405060});
    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat24bppRGB, &data),
              Ok);
    EXPECT_EQ(data.Width, 3u);
    EXPECT_EQ(data.Height, 2u);
    // Three 24-bit pixels take 9 bytes, and the stride rounds this up to a multiple of 4, giving
    // 12.
    EXPECT_EQ(data.Stride, 12);
    const auto* bytes = static_cast<std::uint8_t*>(data.Scan0);
    EXPECT_EQ(bytes[0], 0x30); // blue first
    EXPECT_EQ(bytes[2], 0x10);
    // The whole first row, padding included, is overwritten. A lock that is only for reading must
    // discard this, so pixel 0 keeps its colour.
    std::memset(data.Scan0, 0xEE, 12);
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    EXPECT_EQ(pixelsOf(bitmap)[0], 0xFF102030u);
}

// Caller buffers top-down and bottom-up: the record's Scan0 is row 0.
TEST_F(PixelAccess, UserBuffersWorkWithPositiveAndNegativeStrides) {
    // A 4-pixel 24-bit row needs 12 bytes. A stride of 16 leaves 4 bytes of padding that must stay
    // untouched.
    for (const INT stride : {16, -16}) {
        SCOPED_TRACE(stride);
        const GpBitmap bitmap = patterned(4, 3, {0xFF010203, 0xFF040506, 0xFF070809});
        std::vector<std::uint8_t> buffer(16 * 3, 0xAA);
        // With a stride of -16, row 0 is the last 16 bytes, at offset 32, and row 2 is at 32 - 2 *
        // 16 = 0. Both layouts stay inside the 48-byte buffer.
        std::uint8_t* row0 = stride > 0 ? buffer.data() : buffer.data() + 32;
        BitmapData data{};
        data.Scan0 = row0;
        data.Stride = stride;
        const GpRect area{0, 0, 4, 3};
        ASSERT_EQ(
            GdipBitmapLockBits(bitmap, &area,
                               ImageLockModeRead | ImageLockModeWrite | ImageLockModeUserInputBuf,
                               PixelFormat24bppRGB, &data),
            Ok);
        EXPECT_EQ(data.Scan0, row0);
        EXPECT_EQ(data.Stride, stride);
        // Row 2, pixel 0 is pattern entry 8 % 3 = 2: bytes 09 08 07.
        const std::uint8_t* row2 = row0 + 2 * stride;
        EXPECT_EQ(row2[0], 0x09);
        EXPECT_EQ(row2[2], 0x07);
        // Byte 12 is the first byte after the row's three 3-byte pixels.
        EXPECT_EQ(row0[12], 0xAA); // padding beyond the row untouched
        // Byte 0 is the blue of 0xFF010203. Setting it to 0xFF checks that the user buffer is
        // written back on unlock.
        row0[0] = 0xFF;            // pixel (0, 0) becomes 0xFF0102FF
        ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
        ARGB colour = 0;
        ASSERT_EQ(GdipBitmapGetPixel(bitmap, 0, 0, &colour), Ok);
        EXPECT_EQ(colour, 0xFF0102FFu);
    }
}

TEST_F(PixelAccess, BadLocksAreRefusedAndLeaveThePixelsAlone) {
    const GpBitmap bitmap = patterned(4, 3, {0xFF112233, 0x80445566});
    const std::vector<ARGB> before = pixelsOf(bitmap);
    std::vector<std::uint8_t> small(64);
    struct Case {
        const char* what;
        GpRect rect;
        UINT flags;
        PixelFormat format;
        void* userScan0;
        INT userStride;
    };
    const UINT rw = ImageLockModeRead | ImageLockModeWrite;
    const UINT user = rw | ImageLockModeUserInputBuf;
    // Each case breaks a single rule, so each refusal is tested on its own. The rules are: the
    // area fits in the 4 x 3 bitmap with a non-negative origin and non-zero size; read or write is
    // requested and no unknown flag is set; the format is known; and a user buffer is present with
    // a stride, of either sign, of at least one row, which is 12 bytes for four 24-bit pixels and
    // 16 for four 32-bit ones.
    const std::vector<Case> cases = {
        {"outside right", {2, 0, 3, 1}, rw, PixelFormat32bppARGB, nullptr, 0},
        {"outside bottom", {0, 2, 1, 2}, rw, PixelFormat32bppARGB, nullptr, 0},
        {"negative origin", {-1, 0, 2, 2}, rw, PixelFormat32bppARGB, nullptr, 0},
        {"empty", {0, 0, 0, 2}, rw, PixelFormat32bppARGB, nullptr, 0},
        {"no read or write", {0, 0, 1, 1}, 0, PixelFormat32bppARGB, nullptr, 0},
        {"unknown flag", {0, 0, 1, 1}, rw | 8, PixelFormat32bppARGB, nullptr, 0},
        {"only user buffer",
         {0, 0, 1, 1},
         ImageLockModeUserInputBuf,
         PixelFormat32bppARGB,
         small.data(),
         16},
        {"format 0", {0, 0, 1, 1}, rw, 0, nullptr, 0},
        {"made-up format", {0, 0, 1, 1}, rw, 0x0026200C, nullptr, 0},
        {"user stride too small", {0, 0, 4, 2}, user, PixelFormat24bppRGB, small.data(), 11},
        {"user negative stride too small",
         {0, 0, 4, 2},
         user,
         PixelFormat32bppARGB,
         small.data() + 32,
         -12},
        {"no user memory", {0, 0, 4, 2}, user, PixelFormat32bppARGB, nullptr, 16},
    };
    for (const Case& c : cases) {
        BitmapData data{};
        data.Scan0 = c.userScan0;
        data.Stride = c.userStride;
        EXPECT_EQ(GdipBitmapLockBits(bitmap, &c.rect, c.flags, c.format, &data), InvalidParameter)
            << c.what;
    }
    const GpRect whole{0, 0, 4, 3};
    EXPECT_EQ(GdipBitmapLockBits(bitmap, &whole, ImageLockModeRead, PixelFormat32bppARGB, nullptr),
              InvalidParameter);
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, nullptr), InvalidParameter);
    BitmapData never{};
    // A record that never held a lock, on an unlocked bitmap, is refused with WrongState, not
    // InvalidParameter.
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &never), WrongState);
    EXPECT_EQ(pixelsOf(bitmap), before);
}

TEST_F(PixelAccess, OneLockAtATimeAndOnlyItsOwnRecordUnlocks) {
    const GpBitmap bitmap = makeBitmap(4, 3, PixelFormat32bppARGB);
    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeWrite, PixelFormat24bppRGB, &data),
              Ok);
    // Four 24-bit pixels take 12 bytes, already a multiple of 4. So 36 bytes cover all three rows,
    // and the write-back makes every pixel 0xFF404040.
    std::memset(data.Scan0, 0x40, 12 * 3);
    BitmapData second{};
    EXPECT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat24bppRGB, &second),
              WrongState);
    BitmapData forged = data;
    // The changed Reserved field is enough for the record to be refused, and the bitmap stays
    // locked for the unlock below.
    forged.Reserved += 1;
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &forged), InvalidParameter);
    // A record whose geometry was changed still unlocks by the lock's own.
    BitmapData changed = data;
    // These are ignored: the write-back uses the lock's own width and stride, which is why all
    // twelve pixels come out right.
    changed.Width = 1000;
    changed.Stride = 1;
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &changed), Ok);
    // The lock was already released through the changed copy, so the original record now finds no
    // lock.
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), WrongState);
    EXPECT_EQ(pixelsOf(bitmap), std::vector<ARGB>(12, 0xFF404040));
}

TEST_F(PixelAccess, ALockedBitmapRefusesWhatWouldWorkBehindTheLock) {
    const GpBitmap bitmap = makeBitmap(4, 3, PixelFormat32bppARGB);
    // This graphics object is made before the lock, to show that one that already exists is
    // refused as well.
    GpGraphics onIt = 0;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &onIt), Ok);
    const GpBitmap canvas = makeBitmap(8, 8, PixelFormat32bppARGB);
    GpGraphics onCanvas = 0;
    ASSERT_EQ(GdipGetImageGraphicsContext(canvas, &onCanvas), Ok);
    GpSolidFill brush = 0;
    ASSERT_EQ(GdipCreateSolidFill(0xFFFF0000, &brush), Ok);

    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data),
              Ok);
    ARGB colour = 0;
    // Single pixels are refused with WrongState, while drawing, copying, saving and disposing give
    // ObjectBusy.
    EXPECT_EQ(GdipBitmapGetPixel(bitmap, 0, 0, &colour), WrongState);
    EXPECT_EQ(GdipBitmapSetPixel(bitmap, 0, 0, 0xFFFFFFFF), WrongState);
    GpGraphics another = 0;
    EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &another), ObjectBusy);
    EXPECT_EQ(GdipFillRectangleI(onIt, brush, 0, 0, 2, 2), ObjectBusy);
    EXPECT_EQ(GdipDrawImageI(onCanvas, bitmap, 0, 0), ObjectBusy);
    GpTexture texture = 0;
    EXPECT_EQ(GdipCreateTexture(bitmap, WrapModeTile, &texture), ObjectBusy);
    GpCachedBitmap cached = 0;
    EXPECT_EQ(GdipCreateCachedBitmap(bitmap, onCanvas, &cached), ObjectBusy);
    FakeStream stream;
    EXPECT_EQ(GdipSaveImageToStream(bitmap, stream.stream(), &kPngEncoder, nullptr), ObjectBusy);
    EXPECT_EQ(GdipImageRotateFlip(bitmap, Rotate90FlipNone), ObjectBusy);
    EXPECT_EQ(GdipDisposeImage(bitmap), ObjectBusy);
    // Copies too: under a converted write lock they would copy the pixels
    // as they were before it.
    GpImage copy = 5;
    EXPECT_EQ(GdipCloneImage(bitmap, &copy), ObjectBusy);
    EXPECT_EQ(copy, 0u);
    GpBitmap area = 5;
    EXPECT_EQ(GdipCloneBitmapAreaI(0, 0, 2, 2, PixelFormat32bppARGB, bitmap, &area), ObjectBusy);
    EXPECT_EQ(area, 0u);
    GpImage thumbnail = 5;
    EXPECT_EQ(GdipGetImageThumbnail(bitmap, 2, 2, &thumbnail, nullptr, nullptr), ObjectBusy);
    EXPECT_EQ(thumbnail, 0u);
    HBITMAP gdiBitmap = 5;
    EXPECT_EQ(GdipCreateHBITMAPFromBitmap(bitmap, &gdiBitmap, 0), ObjectBusy);
    EXPECT_EQ(gdiBitmap, 0u);
    // Queries that do not touch the pixels still answer.
    UINT width = 0;
    EXPECT_EQ(GdipGetImageWidth(bitmap, &width), Ok);

    // Once unlocked, the same drawing calls succeed again, and the bitmap can be disposed.
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    EXPECT_EQ(GdipFillRectangleI(onIt, brush, 0, 0, 2, 2), Ok);
    EXPECT_EQ(GdipDrawImageI(onCanvas, bitmap, 0, 0), Ok);
    EXPECT_EQ(GdipDeleteGraphics(onIt), Ok);
    EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
}

TEST_F(PixelAccess, SinglePixelsInEveryFormat) {
    for (PixelFormat format : kFormats) {
        SCOPED_TRACE(::testing::Message() << std::hex << format);
        const GpBitmap bitmap = makeBitmap(3, 2, format);
        ARGB colour = 0x12345678;
        const bool indexed = (format & 0x00010000) != 0; // the published indexed flag
        // Indexed formats refuse a single colour to be set, while every other format stores white.
        EXPECT_EQ(GdipBitmapSetPixel(bitmap, 2, 1, 0xFFFFFFFF), indexed ? InvalidParameter : Ok);
        ASSERT_EQ(GdipBitmapGetPixel(bitmap, 2, 1, &colour), Ok);
        // Indexed pixels start at entry 0 of the default palette, black.
        EXPECT_EQ(colour, indexed ? 0xFF000000u : 0xFFFFFFFFu);
        // Each point lies one step past an edge of the 3 x 2 bitmap: left, right, below and above.
        for (const auto& [x, y] :
             std::vector<std::pair<INT, INT>>{{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
            EXPECT_EQ(GdipBitmapGetPixel(bitmap, x, y, &colour), InvalidParameter);
            EXPECT_EQ(GdipBitmapSetPixel(bitmap, x, y, 0xFF00FF00), InvalidParameter);
        }
        EXPECT_EQ(GdipBitmapGetPixel(bitmap, 0, 0, nullptr), InvalidParameter);
    }
}

TEST_F(PixelAccess, SinglePixelsConvertToAndFromTheStoredFormat) {
    const std::vector<std::tuple<PixelFormat, ARGB, ARGB>> cases = {
        {PixelFormat24bppRGB, 0x80123456, 0xFF123456},      // alpha dropped
        {PixelFormat16bppRGB565, 0xFFFF0000, 0xFFFF0000},   // full red survives 5 bits
        {PixelFormat16bppARGB1555, 0x7F00FF00, 0x0000FF00}, // alpha below half: clear
        {PixelFormat32bppPARGB, 0x00FFFFFF, 0x00000000},    // nothing left to unpremultiply
        {PixelFormat32bppARGB, 0x01020304, 0x01020304},     // stored as given
    };
    // Each colour is set and read back at (1, 1), so what is read is the colour after conversion
    // to the stored format and back.
    for (const auto& [format, written, read] : cases) {
        const GpBitmap bitmap = makeBitmap(2, 2, format);
        ASSERT_EQ(GdipBitmapSetPixel(bitmap, 1, 1, written), Ok);
        ARGB colour = 0;
        ASSERT_EQ(GdipBitmapGetPixel(bitmap, 1, 1, &colour), Ok);
        EXPECT_EQ(colour, read) << std::hex << format;
    }
}

} // namespace
} // namespace vellumark::gdiplus::testing
