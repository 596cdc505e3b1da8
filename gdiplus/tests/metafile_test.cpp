// Metafiles: loading hand-made EMF, EMF+ and WMF files, recording and
// reading the records back, playback compared pixel by pixel with drawing
// the same calls directly, destination mapping, and hostile files and
// callbacks.
#include "gdiplus/gdi.h"
#include "gdiplus/gdiplus.h"
#include "graphics_canvas.h"
#include "image_fixtures.h"
#include "metafile_fixtures.h"
#include "support/fake_stream.h"
#include "support/started_library.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vellumark::gdiplus::testing {
namespace {

// Opaque red as ARGB, with alpha in the top byte. Pixel checks compare against it exactly, so they
// probe well inside or well outside shapes.
constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kClear = 0x00000000;

// One record as the enumeration callback received it. The bytes are copied out so that whole
// listings can be compared after the enumeration returns.
struct SeenRecord {
    EmfPlusRecordType type;
    UINT flags;
    UINT size;
    std::vector<BYTE> data;
    bool operator==(const SeenRecord&) const = default;
};

struct Listing {
    std::vector<SeenRecord> records;
    // Count of records after which listRecord asks the enumeration to stop. SIZE_MAX means it
    // never stops.
    std::size_t stopAfter = SIZE_MAX;
};

// Appends each record and returns nonzero while fewer than stopAfter are stored. With stopAfter 2,
// the first call returns 1 because 1 < 2, and the second returns 0 because 2 < 2 fails, so exactly
// two records are listed. A null data pointer becomes an empty vector instead of being read.
BOOL listRecord(EmfPlusRecordType type, UINT flags, UINT size, const BYTE* data, void* opaque) {
    auto* listing = static_cast<Listing*>(opaque);
    listing->records.push_back(
        {type, flags, size,
         data == nullptr ? std::vector<BYTE>{} : std::vector<BYTE>(data, data + size)});
    return listing->records.size() < listing->stopAfter;
}

// State for playRecord: the metafile whose records are replayed, and the status of the most recent
// one. Earlier statuses are overwritten, so only the last record's result survives.
struct Playing {
    GpMetafile metafile;
    GpStatus lastStatus = Ok;
};

// Plays each enumerated record onto the enumeration's destination. It always returns 1, so the
// enumeration runs to the end even after a record fails.
BOOL playRecord(EmfPlusRecordType type, UINT flags, UINT size, const BYTE* data, void* opaque) {
    auto* playing = static_cast<Playing*>(opaque);
    playing->lastStatus = GdipPlayMetafileRecord(playing->metafile, type, flags, size, data);
    return 1;
}

// Record types in enumeration order, so a listing can be compared against an expected sequence in
// one check.
std::vector<EmfPlusRecordType> typesOf(const Listing& listing) {
    std::vector<EmfPlusRecordType> types;
    for (const SeenRecord& r : listing.records) {
        types.push_back(r.type);
    }
    return types;
}

// Fixture built on StartedLibrary. Its helpers load bytes as a metafile, wrap raw EMF+ records and
// draw them, list records without playing them, and record a metafile through a callable.
class Metafiles : public StartedLibrary {
protected:
    // Uses EXPECT rather than ASSERT, so a failed load returns a null handle and the calling test
    // goes on, reporting its later checks against that handle.
    GpMetafile load(const std::vector<std::uint8_t>& bytes) {
        FakeStream stream(bytes);
        GpMetafile metafile = 0;
        EXPECT_EQ(GdipCreateMetafileFromStream(stream.stream(), &metafile), Ok);
        return metafile;
    }

    // Draws a 20 x 20 EMF+ file of `records` (after its header, before its
    // end) one to one onto `canvas`; the draw's status.
    GpStatus drawEmfPlus(const std::vector<std::uint8_t>& records, Canvas& canvas) {
        // Appends the records after the EMF+ header and before the end record (type 0x4002, with
        // no flags and no data), then wraps them in an EMF file. It returns the draw's status, so
        // a record that fails shows up as a non-Ok status even when the other records painted.
        LittleEndian plus;
        plus.append(emfPlusHeader(false)).append(records).append(emfPlusRecord(0x4002, 0, {}));
        const GpMetafile metafile = load(EmfFile().emfPlus(plus.bytes).bytes());
        const GpStatus drawn = GdipDrawImageRectI(canvas.graphics, metafile, 0, 0, 20, 20);
        GdipDisposeImage(metafile);
        return drawn;
    }

    // Enumerates onto an 8 x 8 canvas without playing anything; the canvas only supplies a
    // destination. stopAfter is passed through to listRecord.
    Listing list(GpMetafile metafile, std::size_t stopAfter = SIZE_MAX) {
        Canvas canvas(8, 8);
        Listing listing;
        listing.stopAfter = stopAfter;
        const GpRectF to{0, 0, 8, 8};
        EXPECT_EQ(
            GdipEnumerateMetafileDestRect(canvas.graphics, metafile, &to, listRecord, &listing, 0),
            Ok);
        return listing;
    }

    // A metafile of `type` recorded through `draw`, with a frame of
    // width x height pixels.
    template <typename Draw> GpMetafile record(EmfType type, INT width, INT height, Draw&& draw) {
        const GpRectF frame{0, 0, static_cast<REAL>(width), static_cast<REAL>(height)};
        GpMetafile metafile = 0;
        EXPECT_EQ(GdipRecordMetafile(0, type, &frame, MetafileFrameUnitPixel, nullptr, &metafile),
                  Ok);
        GpGraphics surface = 0;
        EXPECT_EQ(GdipGetImageGraphicsContext(metafile, &surface), Ok);
        draw(surface);
        EXPECT_EQ(GdipDeleteGraphics(surface), Ok);
        return metafile;
    }
};

// Loading through the generic image entry point must give a metafile image whose header, bounds,
// dimensions and drawing agree on a 20 x 20 frame at 96 dpi with red from (1, 1) to (6, 6).
TEST_F(Metafiles, AHandMadeEmfPlusFileLoadsAsAMetafileImageAndDraws) {
    FakeStream stream(redSquareEmfPlus());
    GpImage image = 0;
    ASSERT_EQ(GdipLoadImageFromStream(stream.stream(), &image), Ok);
    ImageType type = 0;
    GUID format{};
    EXPECT_EQ(GdipGetImageType(image, &type), Ok);
    EXPECT_EQ(type, ImageTypeMetafile);
    EXPECT_EQ(GdipGetImageRawFormat(image, &format), Ok);
    EXPECT_EQ(format.Data1, 0xB96B3CACu); // ImageFormatEMF

    MetafileHeader header{};
    ASSERT_EQ(GdipGetMetafileHeaderFromMetafile(image, &header), Ok);
    EXPECT_EQ(header.Type, MetafileTypeEmfPlusOnly);
    EXPECT_EQ(header.Version, 0xDBC01002u);
    EXPECT_FLOAT_EQ(header.DpiX, 96.0F);
    EXPECT_EQ(header.Width, 20);
    EXPECT_EQ(header.Height, 20);
    EXPECT_EQ(header.EmfHeader.dSignature, 0x464D4520u);
    EXPECT_EQ(header.LogicalDpiX, 96);
    // The header struct's size is pinned because later tests compare whole headers byte for byte
    // with memcmp.
    EXPECT_EQ(sizeof(MetafileHeader), 140u);

    GpRectF bounds{};
    GpImageUnit unit = 0;
    REAL width = 0;
    REAL height = 0;
    EXPECT_EQ(GdipGetImageBounds(image, &bounds, &unit), Ok);
    EXPECT_EQ(bounds.Width, 20.0F);
    EXPECT_EQ(unit, UnitPixel);
    EXPECT_EQ(GdipGetImageDimension(image, &width, &height), Ok);
    // 20 pixels at 96 dpi is 20 / 96 inch, and 20 / 96 * 2540 = 529.17 hundredths of a millimetre.
    EXPECT_NEAR(width, 20 * 2540.0 / 96, 0.01); // hundredths of a millimetre

    Canvas canvas(20, 20);
    ASSERT_EQ(GdipDrawImageRectI(canvas.graphics, image, 0, 0, 20, 20), Ok);
    // (1, 1) and (5, 5) lie inside the square. (0, 0) and (6, 6) stay clear, which shows the
    // square ends before pixel 6.
    EXPECT_EQ(canvas.at(1, 1), kRed);
    EXPECT_EQ(canvas.at(5, 5), kRed);
    EXPECT_EQ(canvas.at(0, 0), kClear);
    EXPECT_EQ(canvas.at(6, 6), kClear);
}

// One piece of an object split over several EmfPlusObject records: the
// continue flag, the object's total size, then this piece's size and bytes.
std::vector<std::uint8_t> objectPiece(std::uint16_t flags, std::size_t total,
                                      const std::vector<std::uint8_t>& piece) {
    // Piece bytes are rounded up to a multiple of four: 20 stays 20, 8 stays 8, and 21 would
    // become 24. The record size adds 16 bytes for the type, flags, size, total and piece-size
    // fields, so a 20-byte piece makes a 36-byte record.
    const std::size_t padded = (piece.size() + 3) / 4 * 4;
    LittleEndian out;
    // Setting 0x8000 in the flags marks the piece as continued. The object's type and slot stay in
    // the low bits.
    out.u16(0x4008).u16(flags | 0x8000).u32(static_cast<std::uint32_t>(16 + padded));
    out.u32(static_cast<std::uint32_t>(total)).u32(static_cast<std::uint32_t>(piece.size()));
    out.append(piece).bytes.resize(16 + padded, 0);
    return out.bytes;
}

// A path split over several object records is defined only when its pieces arrive consecutively
// and add up to the declared total. A fill through the path then shows whether the path was
// defined.
TEST_F(Metafiles, ObjectsSplitOverSeveralRecordsAreJoined) {
    // Path object 2: the square (1, 1) to (6, 6), 48 bytes in pieces of 20,
    // 20 and 8; filling it paints red.
    LittleEndian square;
    // Version, a point count of 4 and flags 0 take 12 bytes; four float points take 32; the four
    // point types packed in one u32 take 4. 12 + 32 + 4 = 48.
    square.u32(0xDBC01002).u32(4).u32(0);
    for (const auto& [x, y] : {std::pair{1, 1}, {6, 1}, {6, 6}, {1, 6}}) {
        square.f32(static_cast<float>(x)).f32(static_cast<float>(y));
    }
    square.u32(0x81010100); // Start, Line, Line, Line | CloseSubpath
    const std::vector<std::uint8_t>& object = square.bytes;
    ASSERT_EQ(object.size(), 48u);
    // Copies object bytes [from, to), so the cases can cut the 48 bytes at 20 and 40.
    const auto part = [&](std::size_t from, std::size_t to) {
        return std::vector<std::uint8_t>(object.begin() + static_cast<std::ptrdiff_t>(from),
                                         object.begin() + static_cast<std::ptrdiff_t>(to));
    };
    constexpr std::uint16_t kPath2 = 0x0300 | 2;
    LittleEndian red;
    red.u32(kRed);
    // Fill record with 0x8000 set, so its colour is the four inline red bytes, and with path slot
    // 2, the slot the pieces build.
    const std::vector<std::uint8_t> fill = emfPlusRecord(0x4014, 0x8000 | 2, red.bytes);
    // A complete object in slot 5, used to interrupt a run of pieces.
    const std::vector<std::uint8_t> otherObject = emfPlusRecord(0x4008, 0x0300 | 5, object);

    struct Case {
        const char* what;
        std::vector<std::vector<std::uint8_t>> pieces;
        bool painted;
    };
    // Two runs define path 2: one closed by an unflagged last piece, and one whose flagged pieces
    // exactly reach the total. Pieces adding to 48 against a total of 40 leave it undefined, and
    // so does another object arriving before the run completes.
    const Case cases[] = {
        {"the last piece without the flag",
         {objectPiece(kPath2, 48, part(0, 20)), objectPiece(kPath2, 48, part(20, 40)),
          emfPlusRecord(0x4008, kPath2, part(40, 48))},
         true},
        {"every piece flagged, complete at the total",
         {objectPiece(kPath2, 48, part(0, 20)), objectPiece(kPath2, 48, part(20, 48))},
         true},
        {"pieces beyond the total",
         {objectPiece(kPath2, 40, part(0, 20)), objectPiece(kPath2, 40, part(20, 48))},
         false},
        {"another object between the pieces",
         {objectPiece(kPath2, 48, part(0, 20)), otherObject,
          emfPlusRecord(0x4008, kPath2, part(20, 48))},
         false},
    };
    for (const Case& c : cases) {
        LittleEndian records;
        for (const std::vector<std::uint8_t>& piece : c.pieces) {
            records.append(piece);
        }
        // The fill always follows the pieces, so it sees whatever they left in slot 2.
        records.append(fill);
        Canvas canvas(20, 20);
        // An object left undefined fails the fill that uses it.
        EXPECT_EQ(drawEmfPlus(records.bytes, canvas), c.painted ? Ok : InvalidParameter) << c.what;
        // (3, 3) is inside the square and (8, 8) is outside it, so a painted case colours only the
        // square.
        EXPECT_EQ(canvas.at(3, 3), c.painted ? kRed : kClear) << c.what;
        EXPECT_EQ(canvas.at(8, 8), kClear) << c.what;
    }

    // Enumeration reports a piece's data from the total size on, and a
    // piece whose size runs past its record makes the file malformed.
    LittleEndian plus;
    // A file holding only the first piece, listed without playing, to show what enumeration hands
    // the callback for a continued record.
    plus.append(emfPlusHeader(false)).append(objectPiece(kPath2, 48, part(0, 20)));
    plus.append(emfPlusRecord(0x4002, 0, {}));
    const GpMetafile metafile = load(EmfFile().emfPlus(plus.bytes).bytes());
    const Listing listing = list(metafile);
    const auto found = std::find_if(listing.records.begin(), listing.records.end(),
                                    [](const SeenRecord& r) { return r.type == 0x4008; });
    ASSERT_NE(found, listing.records.end());
    const SeenRecord& piece = *found;
    EXPECT_EQ(piece.flags, 0x8000u | kPath2);
    // Data begins after the type, flags and size fields: 4 bytes of total (48), 4 of piece size
    // (20), then the 20 piece bytes, so 28 = 4 + 4 + 20.
    ASSERT_EQ(piece.size, 28u);
    EXPECT_EQ(piece.data[0], 48);
    EXPECT_EQ(piece.data[4], 20);
    EXPECT_EQ(piece.data[8], object[0]);
    GdipDisposeImage(metafile);

    std::vector<std::uint8_t> overlong = objectPiece(kPath2, 48, part(0, 20));
    // Byte 12 is the low byte of the piece-size field. A value of 21 exceeds the 20 bytes the
    // record carries, so loading must fail and leave the output handle 0.
    overlong[12] = 21;
    LittleEndian broken;
    broken.append(emfPlusHeader(false)).append(overlong).append(emfPlusRecord(0x4002, 0, {}));
    FakeStream stream(EmfFile().emfPlus(broken.bytes).bytes());
    GpMetafile refused = 0;
    EXPECT_EQ(GdipCreateMetafileFromStream(stream.stream(), &refused), GenericError);
    EXPECT_EQ(refused, 0u);
}

// A failing record does not stop the records after it. The fill through empty slot 7 makes the
// draw return InvalidParameter, yet the following rectangle still paints.
TEST_F(Metafiles, ARecordThatFailsCostsOnlyItselfAndIsReported) {
    // A fill through path slot 7, which holds nothing, then a red square.
    LittleEndian red;
    red.u32(kRed);
    LittleEndian square;
    // Inline colour, rectangle count 1, then x 1, y 1, width 5, height 5. The rectangle covers
    // pixels 1 to 5, so (3, 3) is red and (8, 8) is clear.
    square.u32(kRed).u32(1).f32(1).f32(1).f32(5).f32(5);
    LittleEndian records;
    records.append(emfPlusRecord(0x4014, 0x8000 | 7, red.bytes));
    records.append(emfPlusRecord(0x400A, 0x8000, square.bytes));
    Canvas canvas(20, 20);
    EXPECT_EQ(drawEmfPlus(records.bytes, canvas), InvalidParameter);
    EXPECT_EQ(canvas.at(3, 3), kRed);
    EXPECT_EQ(canvas.at(8, 8), kClear);
}

// One image object in each storage form is drawn through the same draw-image record. Bad palette
// or picture data must fail that draw and leave the canvas transparent.
TEST_F(Metafiles, BitmapObjectsInEveryStorageDrawThroughTheRectangleRecord) {
    // Image object 1, a 2 x 2 red bitmap, drawn by EmfPlusDrawImage (16-bit
    // destination rectangle) onto (4, 4, 8, 8).
    const auto imageObject = [](std::uint32_t format, std::uint32_t stride, std::uint32_t storage,
                                const std::vector<std::uint8_t>& bitmapData) {
        LittleEndian object;
        object.u32(0xDBC01002).u32(1); // version, bitmap
        object.u32(2).u32(2).u32(stride).u32(format).u32(storage);
        object.append(bitmapData);
        return emfPlusRecord(0x4008, 0x0500 | 1, object.bytes);
    };
    // Each row holds the bytes 00 00 FF 00 00 FF 00 00: two pixels, each blue 0, green 0, red FF,
    // then two padding bytes to reach the stride of 8.
    LittleEndian rgb24; // two rows of two BGR pixels, padded to 8 bytes
    for (int row = 0; row < 2; ++row) {
        rgb24.u16(0x0000).u16(0x00FF).u16(0xFF00).u16(0);
    }
    LittleEndian indexed; // palette: flags, one entry; then rows of index 0
    // Palette flags 0 and one entry, red. Then come two rows of four bytes each (stride 4), every
    // pixel index 0.
    indexed.u32(0).u32(1).u32(kRed).u32(0).u32(0);
    LittleEndian hugePalette;
    // The same layout, but it declares 300 palette entries while holding only one.
    hugePalette.u32(0).u32(300).u32(kRed).u32(0).u32(0);
    std::vector<ARGB> redPixels(4, kRed);
    const GpBitmap red = wrapArgb(redPixels, 2, 2);
    // A real PNG of the red bitmap for the compressed case. The source bitmap is disposed once its
    // bytes are taken.
    const std::vector<std::uint8_t> png = pngOf(red);
    GdipDisposeImage(red);

    LittleEndian draw;
    // 0xFFFFFFFF as the attributes id means none, per the line's own comment. The source rectangle
    // covers the whole 2 x 2 bitmap.
    draw.u32(0xFFFFFFFF).u32(2).f32(0).f32(0).f32(2).f32(2); // no attributes, pixels, source
    draw.u16(4).u16(4).u16(8).u16(8);
    // 0x4000 in the flags selects the 16-bit destination rectangle, and the low bits name image
    // slot 1.
    const std::vector<std::uint8_t> drawImage = emfPlusRecord(0x401A, 0x4000 | 1, draw.bytes);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> object;
        bool drawn;
    };
    const Case cases[] = {
        {"24bppRGB pixels", imageObject(0x00021808, 8, 0, rgb24.bytes), true},
        {"8bppIndexed pixels after their palette", imageObject(0x00030803, 4, 0, indexed.bytes),
         true},
        {"a compressed PNG", imageObject(0, 0, 1, png), true},
        {"a palette larger than the format holds", imageObject(0x00030803, 4, 0, hugePalette.bytes),
         false},
        {"a compressed picture that is none", imageObject(0, 0, 1, {1, 2, 3, 4}), false},
    };
    for (const Case& c : cases) {
        LittleEndian records;
        records.append(c.object).append(drawImage);
        Canvas canvas(20, 20);
        EXPECT_EQ(drawEmfPlus(records.bytes, canvas), c.drawn ? Ok : InvalidParameter) << c.what;
        // (8, 8) lies inside the destination, while (2, 2) and (14, 14) lie outside it, so a
        // refused object leaves all three transparent.
        EXPECT_EQ(canvas.at(8, 8), c.drawn ? kRed : kClear) << c.what;
        EXPECT_EQ(canvas.at(2, 2), kClear) << c.what;
        EXPECT_EQ(canvas.at(14, 14), kClear) << c.what;
    }
}

// Thumbnails, a PNG save and a texture brush all turn the metafile into pixels, and each must show
// the same red square.
TEST_F(Metafiles, ThumbnailsTexturesAndSavedPicturesAreTheMetafilesDrawing) {
    // 20 x 20 pixels, red over (1, 1) to (6, 6), transparent elsewhere.
    const GpMetafile metafile = load(redSquareEmfPlus());
    // Starts from a non-transparent sentinel, so a failed GdipBitmapGetPixel cannot pass as clear.
    const auto pixel = [](GpImage image, INT x, INT y) {
        ARGB colour = 0x12345678;
        EXPECT_EQ(GdipBitmapGetPixel(image, x, y, &colour), Ok);
        return colour;
    };

    GpImage thumbnail = 0;
    // Halving 20 to 10 scales the square (1..6) to about (0.5..3), so (1, 1) is red and (7, 7) is
    // clear.
    ASSERT_EQ(GdipGetImageThumbnail(metafile, 10, 10, &thumbnail, nullptr, nullptr), Ok);
    UINT width = 0;
    EXPECT_EQ(GdipGetImageWidth(thumbnail, &width), Ok);
    EXPECT_EQ(width, 10u);
    EXPECT_EQ(pixel(thumbnail, 1, 1), kRed);
    EXPECT_EQ(pixel(thumbnail, 7, 7), kClear);
    GdipDisposeImage(thumbnail);

    // The PNG is reloaded as an image so its pixels can be read. It must keep the full 20 x 20
    // size.
    FakeStream png;
    ASSERT_EQ(GdipSaveImageToStream(metafile, png.stream(), &kPngEncoder, nullptr), Ok);
    FakeStream reading(png.bytes);
    GpImage saved = 0;
    ASSERT_EQ(GdipLoadImageFromStream(reading.stream(), &saved), Ok);
    EXPECT_EQ(GdipGetImageWidth(saved, &width), Ok);
    EXPECT_EQ(width, 20u);
    EXPECT_EQ(pixel(saved, 3, 3), kRed);
    EXPECT_EQ(pixel(saved, 10, 10), kClear);
    GdipDisposeImage(saved);

    GpTexture texture = 0;
    // The clamped texture is expected to paint the red square at (3, 3) and leave (10, 10) clear.
    ASSERT_EQ(GdipCreateTexture(metafile, WrapModeClamp, &texture), Ok);
    Canvas canvas(20, 20);
    ASSERT_EQ(GdipFillRectangleI(canvas.graphics, texture, 0, 0, 20, 20), Ok);
    EXPECT_EQ(canvas.at(3, 3), kRed);
    EXPECT_EQ(canvas.at(10, 10), kClear);
    GdipDeleteBrush(texture);
    GdipDisposeImage(metafile);

    // A recording has no drawing yet.
    GpImage early = 5;
    GpGraphics surface = 0;
    const GpRectF frame{0, 0, 10, 10};
    GpMetafile open = 0;
    ASSERT_EQ(
        GdipRecordMetafile(0, EmfTypeEmfPlusOnly, &frame, MetafileFrameUnitPixel, nullptr, &open),
        Ok);
    ASSERT_EQ(GdipGetImageGraphicsContext(open, &surface), Ok);
    // While the recording's surface is open the metafile has no finished drawing, so the thumbnail
    // is refused with WrongState.
    EXPECT_EQ(GdipGetImageThumbnail(open, 4, 4, &early, nullptr, nullptr), WrongState);
    EXPECT_EQ(early, 0u);
    EXPECT_EQ(GdipDeleteGraphics(surface), Ok);
    GdipDisposeImage(open);
}

TEST_F(Metafiles, EnumerationReportsEveryRecordInFileOrderAndStopsWhenAsked) {
    // The argument true gives the file whose EMF+ header record has flags 1, which the line below
    // calls dual. Expected order: EMF header (1), EMF+ header, rectangle fill, EMF+ end, EMF
    // end-of-file (14).
    const GpMetafile metafile = load(redSquareEmfPlus(true));
    const Listing all = list(metafile);
    EXPECT_EQ(typesOf(all), (std::vector<EmfPlusRecordType>{1, 0x4001, 0x400A, 0x4002, 14}));
    EXPECT_EQ(all.records[1].flags, 1u); // dual
    // Sizes count only the bytes after the type, flags and size fields: header 16, rectangle fill
    // 24, end 0 with no data.
    EXPECT_EQ(all.records[1].size, 16u);
    EXPECT_EQ(all.records[2].flags, 0x8000u);
    EXPECT_EQ(all.records[2].size, 24u);
    EXPECT_EQ(all.records[3].size, 0u);
    EXPECT_TRUE(all.records[3].data.empty());

    // listRecord returns 0 on reaching the limit, so stopping after 2 or after 1 lists exactly
    // that many records.
    EXPECT_EQ(list(metafile, 2).records.size(), 2u);
    EXPECT_EQ(list(metafile, 1).records.size(), 1u);
}

// The placeable file takes its 40 x 30 frame at 96 from its 22-byte placeable header. Without that
// header, the frame comes from the window extent, or from a header the caller supplies.
TEST_F(Metafiles, PlaceableAndPlainWmfFilesLoadWithTheirFrames) {
    const std::vector<std::uint8_t> placeable = placeableWmf();
    const GpMetafile withHeader = load(placeable);
    MetafileHeader header{};
    ASSERT_EQ(GdipGetMetafileHeaderFromMetafile(withHeader, &header), Ok);
    EXPECT_EQ(header.Type, MetafileTypeWmfPlaceable);
    EXPECT_EQ(header.Width, 40);
    EXPECT_EQ(header.Height, 30);
    EXPECT_EQ(header.DpiX, 96.0F);
    EXPECT_EQ(header.WmfHeader.mtHeaderSize, 9);
    GUID format{};
    EXPECT_EQ(GdipGetImageRawFormat(withHeader, &format), Ok);
    EXPECT_EQ(format.Data1, 0xB96B3CADu); // ImageFormatWMF
    EXPECT_EQ(typesOf(list(withHeader)),
              (std::vector<EmfPlusRecordType>{0x1020B, 0x1020C, 0x1041B, 0x10000}));

    // Dropping the first 22 bytes removes the placeable header and leaves a plain WMF that starts
    // with its own header.
    const std::vector<std::uint8_t> plain(placeable.begin() + 22, placeable.end());
    const GpMetafile withoutHeader = load(plain);
    ASSERT_EQ(GdipGetMetafileHeaderFromMetafile(withoutHeader, &header), Ok);
    EXPECT_EQ(header.Type, MetafileTypeWmf);
    EXPECT_EQ(header.Width, 40); // from the window extent
    EXPECT_EQ(header.Height, 30);

    // A plain file takes the frame the caller gives.
    const std::u16string name = writeTempFile("plain.wmf", plain);
    // Fields in order: key, handle, a bounding box with left 0, top 0, right 80 and bottom 60, 192
    // units per inch, reserved and checksum. The resulting header reports width 80 and DpiX 192.
    WmfPlaceableFileHeader given{0x9AC6CDD7, 0, 0, 0, 80, 60, 192, 0, 0};
    GpMetafile framed = 0;
    ASSERT_EQ(GdipCreateMetafileFromWmfFile(wide(name), &given, &framed), Ok);
    ASSERT_EQ(GdipGetMetafileHeaderFromMetafile(framed, &header), Ok);
    EXPECT_EQ(header.Type, MetafileTypeWmfPlaceable);
    EXPECT_EQ(header.Width, 80);
    EXPECT_EQ(header.DpiX, 192.0F);
    // With the key cleared, the supplied header is rejected and the same call fails with
    // InvalidParameter.
    given.Key = 0;
    EXPECT_EQ(GdipCreateMetafileFromWmfFile(wide(name), &given, &framed), InvalidParameter);
    // An EMF is not a WMF file.
    const std::u16string emf = writeTempFile("not_a.wmf", redSquareEmfPlus());
    EXPECT_EQ(GdipCreateMetafileFromWmfFile(wide(emf), nullptr, &framed), GenericError);
}

// Bytes of the red-square file with one little-endian field overwritten.
std::vector<std::uint8_t> withField(std::size_t at, std::uint32_t value) {
    std::vector<std::uint8_t> bytes = redSquareEmfPlus();
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return bytes;
}

TEST_F(Metafiles, MalformedFilesGetAStatusAndNothingElse) {
    // The comment record starts at 88; its EMF+ records at 104.
    const std::vector<std::uint8_t> whole = redSquareEmfPlus();
    // Each case breaks one length rule at the stated offset. Cases: a header size beyond the file;
    // a record size that is zero, beyond the file or not a multiple of four; nested sizes
    // overrunning their container; a cut at byte 100, inside the comment record starting at 88.
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> broken = {
        {"header size past the end", withField(4, 0x10000)},
        {"record size zero", withField(92, 0)},
        {"record size past the end", withField(92, 0x7FFFFFF0)},
        {"record size not a multiple of four", withField(92, 0x41)},
        {"comment size past its record", withField(96, 0x1000)},
        {"EMF+ record size past its comment", withField(104 + 4, 0x1000)},
        {"EMF+ data size past its record", withField(104 + 8, 0x100)},
        {"truncated", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 100)},
    };
    for (const auto& [what, bytes] : broken) {
        FakeStream stream(bytes);
        GpMetafile metafile = 0;
        // Both the full loader and the header-only reader must refuse each file with GenericError,
        // each reading its own fresh stream. The loader must also leave its output at 0.
        EXPECT_EQ(GdipCreateMetafileFromStream(stream.stream(), &metafile), GenericError) << what;
        EXPECT_EQ(metafile, 0u) << what;
        FakeStream again(bytes);
        MetafileHeader header{};
        EXPECT_EQ(GdipGetMetafileHeaderFromStream(again.stream(), &header), GenericError) << what;
    }
    // A byte count far past the end reads to the end of what is there.
    const GpMetafile claimsGigabytes = load(withField(48, 0xFFFFFFF0));
    EXPECT_EQ(list(claimsGigabytes).records.size(), 5u);
}

TEST_F(Metafiles, PlayedRecordsCheckTheirDataAndObjects) {
    // A fill through a path slot that holds nothing, and a truncated
    // object, each fail with InvalidParameter while the rest plays.
    LittleEndian fillPath;
    fillPath.u32(kRed);
    LittleEndian truncatedPath;
    // Version, then a point count of 1000 and flags 0 with no point data, so the object is far
    // shorter than its count requires.
    truncatedPath.u32(0xDBC01002).u32(1000).u32(0);
    LittleEndian plus;
    plus.append(emfPlusHeader(false))
        .append(emfPlusRecord(0x4014, 0x8000 | 7, fillPath.bytes))
        .append(emfPlusRecord(0x4008, 0x0300 | 2, truncatedPath.bytes))
        .append(emfPlusRecord(0x4002, 0, {}));
    const GpMetafile metafile = load(EmfFile().emfPlus(plus.bytes).bytes());
    Canvas canvas(20, 20);
    std::vector<GpStatus> statuses;
    // Carries the metafile and the status list through the callback's one opaque pointer. The
    // captureless lambda below converts to the plain function pointer the API takes.
    struct Context {
        GpMetafile metafile;
        std::vector<GpStatus>* statuses;
    } context{metafile, &statuses};
    const GpRectF to{0, 0, 20, 20};
    ASSERT_EQ(GdipEnumerateMetafileDestRect(
                  canvas.graphics, metafile, &to,
                  [](EmfPlusRecordType type, UINT flags, UINT size, const BYTE* data,
                     void* opaque) -> BOOL {
                      auto* c = static_cast<Context*>(opaque);
                      c->statuses->push_back(
                          GdipPlayMetafileRecord(c->metafile, type, flags, size, data));
                      return 1;
                  },
                  &context, 0),
              Ok);
    // One status per record: the EMF and EMF+ headers play Ok, the fill through empty slot 7 and
    // the truncated path each fail, and the EMF+ end and EMF end play Ok.
    EXPECT_EQ(statuses,
              (std::vector<GpStatus>{Ok, Ok, InvalidParameter, InvalidParameter, Ok, Ok}));
    // Outside an enumeration nothing plays.
    const BYTE color[4] = {0, 0, 0xFF, 0xFF};
    // Playing outside an enumeration is refused with WrongState, while null data with a size of 4
    // is refused with InvalidParameter.
    EXPECT_EQ(GdipPlayMetafileRecord(metafile, 0x4009, 0, 4, color), WrongState);
    EXPECT_EQ(GdipPlayMetafileRecord(metafile, 0x4009, 0, 4, nullptr), InvalidParameter);
}

TEST_F(Metafiles, CallbacksMayDisposeOfTheMetafileOrTheSurface) {
    const GpMetafile metafile = load(redSquareEmfPlus());
    Canvas canvas(20, 20);
    const GpRectF to{0, 0, 20, 20};
    // A null callback is refused, and nothing is enumerated.
    EXPECT_EQ(GdipEnumerateMetafileDestRect(canvas.graphics, metafile, &to, nullptr, nullptr, 0),
              InvalidParameter);
    struct Context {
        GpMetafile metafile;
        GpGraphics surface;
        std::vector<GpStatus> statuses;
    } context{metafile, canvas.graphics, {}};
    EXPECT_EQ(GdipEnumerateMetafileDestRect(
                  canvas.graphics, metafile, &to,
                  [](EmfPlusRecordType type, UINT flags, UINT size, const BYTE* data,
                     void* opaque) -> BOOL {
                      auto* c = static_cast<Context*>(opaque);
                      // The surface is deleted while the EMF+ header is handled, before that
                      // record plays. The metafile is disposed right after the rectangle fill
                      // plays, yet the enumeration must still finish with Ok.
                      if (type == 0x4001) {
                          EXPECT_EQ(GdipDeleteGraphics(c->surface), Ok);
                      }
                      c->statuses.push_back(
                          GdipPlayMetafileRecord(c->metafile, type, flags, size, data));
                      if (type == 0x400A) {
                          EXPECT_EQ(GdipDisposeImage(c->metafile), Ok);
                      }
                      return 1;
                  },
                  &context, 0),
              Ok);
    // Once the surface is gone records fail; once the metafile is, the
    // handle is stale.
    ASSERT_EQ(context.statuses.size(), 5u);
    // Index 2 is the rectangle fill, played after its surface was deleted. Index 3 is the record
    // that follows, played through the handle just disposed.
    EXPECT_EQ(context.statuses[2], WrongState);
    EXPECT_EQ(context.statuses[3], InvalidParameter);
    // The callback already deleted this graphics, so the canvas's handle is cleared.
    canvas.graphics = 0;
}

TEST_F(Metafiles, DestinationFormsMapTheFrame) {
    const GpMetafile metafile = load(redSquareEmfPlus()); // red on (1..6) of 20 x 20
    struct Case {
        const char* what;
        std::function<GpStatus(GpGraphics, Playing&)> enumerate;
        std::vector<std::pair<INT, INT>> red;
        std::vector<std::pair<INT, INT>> clear;
    };
    // Each case lists pixels that must be red or clear after the 20 x 20 frame is mapped. The
    // square covers frame pixels 1 to 5.
    const std::vector<Case> cases = {
        {"rectangle at twice the size",
         [&](GpGraphics g, Playing& p) {
             // Scale 2 and offset 10 map the square 1..6 to 12..22, so (12, 12) and (21, 21) are
             // red and (11, 11) and (22, 22) are clear.
             const GpRectF to{10, 10, 40, 40};
             return GdipEnumerateMetafileDestRect(g, metafile, &to, playRecord, &p, 0);
         },
         {{12, 12}, {21, 21}},
         {{11, 11}, {22, 22}}},
        {"integer rectangle",
         [&](GpGraphics g, Playing& p) {
             const GpRect to{0, 0, 20, 20};
             return GdipEnumerateMetafileDestRectI(g, metafile, &to, playRecord, &p, 0);
         },
         {{1, 1}, {5, 5}},
         {{0, 0}, {6, 6}}},
        {"point at its physical size",
         [&](GpGraphics g, Playing& p) {
             // The expected pixels imply a scale of one: the square lands at 31 to 35 across and 6
             // to 10 down, offset by (30, 5).
             const GpPointF at{30, 5};
             return GdipEnumerateMetafileDestPoint(g, metafile, &at, playRecord, &p, 0);
         },
         {{31, 6}, {35, 10}},
         {{30, 5}, {36, 11}}},
        {"mirrored parallelogram",
         [&](GpGraphics g, Playing& p) {
             // The points give upper-left, upper-right and lower-left. Upper-left at x 40 and
             // upper-right at x 20 flip x, so frame x maps to 40 - x: frame 1..6 covers 34..39,
             // pixels 34 to 38 are red, and 33 and 39 stay clear.
             const GpPointF to[3] = {{40, 0}, {20, 0}, {40, 20}};
             return GdipEnumerateMetafileDestPoints(g, metafile, to, 3, playRecord, &p, 0);
         },
         {{38, 1}, {34, 5}},
         {{39, 1}, {33, 5}}},
        {"source rectangle in pixels onto a rectangle",
         [&](GpGraphics g, Playing& p) {
             // The source rectangle (1, 1, 5, 5) is exactly the red square, stretched by 2 onto 10
             // x 10. Every pixel from (0, 0) to (9, 9) is red, and (10, 10) lies outside the
             // destination.
             const GpRect to{0, 0, 10, 10};
             const GpRect from{1, 1, 5, 5};
             return GdipEnumerateMetafileSrcRectDestRectI(g, metafile, &to, &from, UnitPixel,
                                                          playRecord, &p, 0);
         },
         {{0, 0}, {9, 9}},
         {{10, 10}}},
    };
    for (const Case& c : cases) {
        Canvas canvas(60, 60);
        Playing playing{metafile};
        ASSERT_EQ(c.enumerate(canvas.graphics, playing), Ok) << c.what;
        // playRecord keeps only the last status, so this checks that the final record played Ok.
        EXPECT_EQ(playing.lastStatus, Ok) << c.what;
        for (auto [x, y] : c.red) {
            EXPECT_EQ(canvas.at(x, y), kRed) << c.what << " at " << x << "," << y;
        }
        for (auto [x, y] : c.clear) {
            EXPECT_EQ(canvas.at(x, y), kClear) << c.what << " at " << x << "," << y;
        }
    }
}

TEST_F(Metafiles, ARecordingReadsBackRecordByRecord) {
    // Three fills, a save and restore, and a comment, recorded EMF+ only into a 16 x 16 frame.
    const GpMetafile metafile = record(EmfTypeEmfPlusOnly, 16, 16, [](GpGraphics g) {
        EXPECT_EQ(GdipFillRectangleI(g, solidBrush(kRed), 1, 1, 4, 4), Ok);
        EXPECT_EQ(GdipFillEllipseI(g, solidBrush(kRed), 2, 2, 6, 4), Ok);
        const GpPoint triangle[3] = {{0, 0}, {8, 0}, {0, 8}};
        EXPECT_EQ(GdipFillPolygonI(g, solidBrush(kRed), triangle, 3, FillModeAlternate), Ok);
        GraphicsState state = 0;
        EXPECT_EQ(GdipSaveGraphics(g, &state), Ok);
        EXPECT_EQ(GdipRestoreGraphics(g, state), Ok);
        const BYTE note[5] = {'h', 'e', 'l', 'l', 'o'};
        EXPECT_EQ(GdipComment(g, sizeof note, note), Ok);
    });
    const Listing listing = list(metafile);
    // The state is written before the first drawing: page and world
    // transforms, clip.
    EXPECT_EQ(typesOf(listing),
              (std::vector<EmfPlusRecordType>{1, 0x4001, 0x4030, 0x402A, 0x4031, 0x400A, 0x400E,
                                              0x4008, 0x4014, 0x4025, 0x4026, 0x4003, 0x4002, 14}));
    EXPECT_EQ(listing.records[1].flags, 0u);      // EMF+ only
    EXPECT_EQ(listing.records[5].flags, 0x8000u); // a solid colour
    EXPECT_EQ(listing.records[5].size, 24u);      // colour, count, one rectangle
    // kRed 0xFFFF0000 stored little-endian gives the file bytes 00 00 FF FF: blue first, alpha
    // last.
    EXPECT_EQ(
        std::vector<BYTE>(listing.records[5].data.begin(), listing.records[5].data.begin() + 4),
        (std::vector<BYTE>{0x00, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(listing.records[6].size, 20u);      // colour, bounds
    EXPECT_EQ(listing.records[7].flags, 0x0300u); // a path in slot 0
    EXPECT_EQ(listing.records[8].flags, 0x8000u); // solid colour, path 0
    // The comment's data keeps exactly its five bytes, with no padding in what enumeration
    // reports.
    EXPECT_EQ(listing.records[11].data, (std::vector<BYTE>{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(listing.records[11].size, 5u);
    // The save and restore records carry the same state data, which is how a restore names the
    // save it undoes.
    EXPECT_EQ(listing.records[9].data, listing.records[10].data); // the same state

    MetafileHeader header{};
    ASSERT_EQ(GdipGetMetafileHeaderFromMetafile(metafile, &header), Ok);
    EXPECT_EQ(header.Type, MetafileTypeEmfPlusOnly);
    EXPECT_EQ(header.Width, 16);
    EXPECT_EQ(header.Height, 16);

    // A dual recording carries classic records beside the EMF+ ones.
    const GpMetafile dual = record(EmfTypeEmfPlusDual, 16, 16, [](GpGraphics g) {
        EXPECT_EQ(GdipFillRectangleI(g, solidBrush(kRed), 1, 1, 4, 4), Ok);
    });
    const std::vector<EmfPlusRecordType> dualTypes = typesOf(list(dual));
    EXPECT_EQ(dualTypes[1], 0x4001);
    // A dual recording also holds classic EMF records, among them type 62.
    EXPECT_NE(std::find(dualTypes.begin(), dualTypes.end(), 62), dualTypes.end()); // EMR_FILLPATH
}

TEST_F(Metafiles, RecordingSurfacesAreOneEachAndOnlyForRecordings) {
    const GpRectF frame{0, 0, 10, 10};
    GpMetafile metafile = 0;
    ASSERT_EQ(GdipRecordMetafile(0, EmfTypeEmfPlusDual, &frame, MetafileFrameUnitPixel, nullptr,
                                 &metafile),
              Ok);
    GpGraphics first = 0;
    GpGraphics second = 0;
    ASSERT_EQ(GdipGetImageGraphicsContext(metafile, &first), Ok);
    // One surface per recording: a second request fails while the first is open.
    EXPECT_EQ(GdipGetImageGraphicsContext(metafile, &second), WrongState);
    Canvas canvas(10, 10);
    // Drawing is refused until the recording has finished.
    EXPECT_EQ(GdipDrawImageI(canvas.graphics, metafile, 0, 0), WrongState);
    EXPECT_EQ(GdipDeleteGraphics(first), Ok);
    // Deleting the surface closes the recording for good: no new surface is granted, but the
    // metafile now draws.
    EXPECT_EQ(GdipGetImageGraphicsContext(metafile, &second), WrongState);
    EXPECT_EQ(GdipDrawImageI(canvas.graphics, metafile, 0, 0), Ok);
    // A frame unit of 1 and an EmfType of 2 are both refused.
    EXPECT_EQ(GdipRecordMetafile(0, EmfTypeEmfPlusDual, &frame, 1, nullptr, &metafile),
              InvalidParameter);
    EXPECT_EQ(GdipRecordMetafile(0, 2, &frame, MetafileFrameUnitPixel, nullptr, &metafile),
              InvalidParameter);
}

// A recording that could never be saved says so when it starts, before any
// drawing call reports Ok, and leaves no file behind.
TEST_F(Metafiles, RecordingToAFileThatCannotBeWrittenIsRefusedAtTheStart) {
    const GpRectF frame{0, 0, 1, 1};
    const std::filesystem::path folder = tempPath("not a folder for recordings");
    std::filesystem::create_directories(folder);
    // Two unwritable targets: a path inside a folder that does not exist, and the folder itself.
    for (const std::filesystem::path& path : {folder / "missing" / "x.emf", folder}) {
        SCOPED_TRACE(path.string());
        const std::u16string name = wideName(path);
        // Starts at 1, so the check below proves that the failing call writes 0.
        GpMetafile recorded = 1;
        EXPECT_EQ(GdipRecordMetafileFileName(wide(name), 0, EmfTypeEmfPlusDual, &frame,
                                             MetafileFrameUnitInch, nullptr, &recorded),
                  AccessDenied);
        EXPECT_EQ(recorded, 0u);
    }
    // Neither attempt created anything in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(folder);
}

TEST_F(Metafiles, RecordingsToFilesAndStreamsLoadBackTheSame) {
    const std::filesystem::path path = tempPath("recorded.emf");
    const std::u16string name = wideName(path);
    const GpRectF frame{0, 0, 1, 1};
    const WCHAR description[] = {'t', 'e', 's', 't', 0};
    GpMetafile recorded = 0;
    ASSERT_EQ(GdipRecordMetafileFileName(wide(name), 0, EmfTypeEmfPlusDual, &frame,
                                         MetafileFrameUnitInch, description, &recorded),
              Ok);
    GpGraphics surface = 0;
    ASSERT_EQ(GdipGetImageGraphicsContext(recorded, &surface), Ok);
    EXPECT_EQ(GdipFillRectangleI(surface, solidBrush(kRed), 10, 10, 20, 20), Ok);
    ASSERT_EQ(GdipDeleteGraphics(surface), Ok);

    MetafileHeader fromObject{};
    MetafileHeader fromFile{};
    ASSERT_EQ(GdipGetMetafileHeaderFromMetafile(recorded, &fromObject), Ok);
    ASSERT_EQ(GdipGetMetafileHeaderFromFile(wide(name), &fromFile), Ok);
    // The header read from the written file must equal the in-memory one byte for byte.
    EXPECT_EQ(std::memcmp(&fromObject, &fromFile, sizeof fromFile), 0);
    // A frame of one inch at 96 dpi gives a width of 96 pixels.
    EXPECT_EQ(fromFile.Width, 96); // one inch at 96 dpi
    EXPECT_EQ(fromFile.Type, MetafileTypeEmfPlusDual);
    EXPECT_GT(fromFile.EmfHeader.nDescription, 0u);

    GpMetafile loaded = 0;
    ASSERT_EQ(GdipCreateMetafileFromFile(wide(name), &loaded), Ok);
    const Listing a = list(recorded);
    const Listing b = list(loaded);
    // Listings compare type, flags, size and data, so the recording in memory and its file must
    // match record for record.
    EXPECT_EQ(a.records, b.records);

    // The same calls with the same frame and description, recorded into a stream, must write
    // exactly the bytes the file holds.
    FakeStream stream;
    GpMetafile streamed = 0;
    ASSERT_EQ(GdipRecordMetafileStream(stream.stream(), 0, EmfTypeEmfPlusDual, &frame,
                                       MetafileFrameUnitInch, description, &streamed),
              Ok);
    ASSERT_EQ(GdipGetImageGraphicsContext(streamed, &surface), Ok);
    EXPECT_EQ(GdipFillRectangleI(surface, solidBrush(kRed), 10, 10, 20, 20), Ok);
    ASSERT_EQ(GdipDeleteGraphics(surface), Ok);
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> fileBytes((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(stream.bytes, fileBytes);
}

TEST_F(Metafiles, RecordedFilesAreEmfThatOtherProgramsDraw) {
    // Skips when the external converter is absent. Otherwise each recorded EMF is converted to
    // SVG, which must contain the red fill.
    const char* const converter = "/usr/bin/emf2svg-conv";
    if (!std::filesystem::exists(converter)) {
        GTEST_SKIP() << converter << " is not installed (Debian package emf2svg)";
    }
    // Both the EMF-only and the dual recordings must be readable by the converter.
    for (const EmfType type : {EmfTypeEmfOnly, EmfTypeEmfPlusDual}) {
        SCOPED_TRACE(type);
        const std::filesystem::path emf = tempPath("for_others.emf");
        const std::filesystem::path svg = tempPath("for_others.svg");
        // Removes any SVG from an earlier run, so a failed conversion cannot pass on old output.
        std::filesystem::remove(svg);
        const std::u16string name = wideName(emf);
        const GpRectF frame{0, 0, 64, 64};
        GpMetafile recorded = 0;
        ASSERT_EQ(GdipRecordMetafileFileName(wide(name), 0, type, &frame, MetafileFrameUnitPixel,
                                             nullptr, &recorded),
                  Ok);
        GpGraphics surface = 0;
        ASSERT_EQ(GdipGetImageGraphicsContext(recorded, &surface), Ok);
        EXPECT_EQ(GdipFillRectangleI(surface, solidBrush(kRed), 4, 4, 20, 20), Ok);
        ASSERT_EQ(GdipDeleteGraphics(surface), Ok);

        const std::string command = std::string(converter) + " -i " + emf.string() + " -o " +
                                    svg.string() + " > /dev/null 2>&1";
        // The converter's console output is discarded; only its exit status and the SVG it writes
        // are checked.
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream file(svg);
        const std::string drawing((std::istreambuf_iterator<char>(file)), {});
        EXPECT_NE(drawing.find("fill=\"#FF0000\""), std::string::npos) << drawing;
    }
}

TEST_F(Metafiles, GdiMetafileHandlesCarryTheBytesBothWays) {
    const std::vector<std::uint8_t> emf = redSquareEmfPlus();
    const auto size = static_cast<UINT>(emf.size());
    // Two handles to the same bytes. kept is passed below with 0 and stays the caller's; taken is
    // passed with 1 and goes away with its metafile.
    const HENHMETAFILE kept = GdiplusGdiSetEnhMetaFileBits(size, emf.data());
    const HENHMETAFILE taken = GdiplusGdiSetEnhMetaFileBits(size, emf.data());
    ASSERT_NE(kept, 0u);
    ASSERT_NE(taken, 0u);
    // A null buffer asks for the size, and a buffer one byte short returns 0.
    EXPECT_EQ(GdiplusGdiGetEnhMetaFileBits(kept, 0, nullptr), size);
    std::vector<BYTE> small(size - 1);
    EXPECT_EQ(GdiplusGdiGetEnhMetaFileBits(kept, size - 1, small.data()), 0u);
    // Bytes that are not an EMF make no handle; a WMF handle wants a WMF.
    EXPECT_EQ(GdiplusGdiSetEnhMetaFileBits(3, emf.data()), 0u);
    EXPECT_EQ(GdiplusGdiSetMetaFileBitsEx(size, emf.data()), 0u);

    GpMetafile fromKept = 0;
    GpMetafile fromTaken = 0;
    ASSERT_EQ(GdipCreateMetafileFromEmf(kept, 0, &fromKept), Ok);
    ASSERT_EQ(GdipCreateMetafileFromEmf(taken, 1, &fromTaken), Ok);
    MetafileHeader fromHandle{};
    MetafileHeader fromBytes{};
    ASSERT_EQ(GdipGetMetafileHeaderFromEmf(kept, &fromHandle), Ok);
    ASSERT_EQ(GdipGetMetafileHeaderFromMetafile(load(emf), &fromBytes), Ok);
    // The header from a handle must equal, byte for byte, the header from loading the same bytes.
    EXPECT_EQ(std::memcmp(&fromHandle, &fromBytes, sizeof fromBytes), 0);
    EXPECT_EQ(GdipDisposeImage(fromKept), Ok);
    EXPECT_EQ(GdipDisposeImage(fromTaken), Ok);
    EXPECT_EQ(GdiplusGdiGetEnhMetaFileBits(kept, 0, nullptr), size) << "still the caller's";
    EXPECT_EQ(GdiplusGdiGetEnhMetaFileBits(taken, 0, nullptr), 0u) << "deleted with the metafile";
    EXPECT_EQ(GdiplusGdiDeleteEnhMetaFile(kept), 1);

    // An EMF handle from a metafile spends the metafile.
    const GpMetafile spent = load(emf);
    HENHMETAFILE handedOut = 0;
    ASSERT_EQ(GdipGetHemfFromMetafile(spent, &handedOut), Ok);
    std::vector<BYTE> copy(size);
    EXPECT_EQ(GdiplusGdiGetEnhMetaFileBits(handedOut, size, copy.data()), size);
    EXPECT_EQ(copy, std::vector<BYTE>(emf.begin(), emf.end()));
    MetafileHeader header{};
    EXPECT_EQ(GdipGetMetafileHeaderFromMetafile(spent, &header), ObjectBusy);
    // As an argument too: drawing, enumerating, thumbnails and textures
    // refuse it, and nothing is drawn.
    Canvas canvas(8, 8);
    EXPECT_EQ(GdipDrawImageRectI(canvas.graphics, spent, 0, 0, 8, 8), ObjectBusy);
    const GpRectF whole{0, 0, 8, 8};
    EXPECT_EQ(GdipEnumerateMetafileDestRect(
                  canvas.graphics, spent, &whole,
                  [](EmfPlusRecordType, UINT, UINT, const BYTE*, void*) -> BOOL { return 1; },
                  nullptr, 0),
              ObjectBusy);
    // All 64 pixels are still zero: the refused draw and enumeration left the canvas untouched.
    EXPECT_EQ(canvas.pixels, std::vector<std::uint32_t>(64, 0u));
    GpImage thumbnail = 0;
    EXPECT_EQ(GdipGetImageThumbnail(spent, 4, 4, &thumbnail, nullptr, nullptr), ObjectBusy);
    GpTexture texture = 0;
    EXPECT_EQ(GdipCreateTexture(spent, WrapModeTile, &texture), ObjectBusy);
    EXPECT_EQ(GdipDisposeImage(spent), Ok);
    // The handed-out handle outlives the metafile and must be deleted on its own.
    EXPECT_EQ(GdiplusGdiDeleteEnhMetaFile(handedOut), 1);

    // A WMF handle needs its frame from a placeable header.
    const std::vector<std::uint8_t> placeable = placeableWmf();
    const std::vector<std::uint8_t> plain(placeable.begin() + 22, placeable.end());
    const HMETAFILE wmf =
        GdiplusGdiSetMetaFileBitsEx(static_cast<UINT>(plain.size()), plain.data());
    ASSERT_NE(wmf, 0u);
    GpMetafile fromWmf = 0;
    // A plain WMF handle carries no frame, so creating a metafile from it without a placeable
    // header fails.
    EXPECT_EQ(GdipCreateMetafileFromWmf(wmf, 0, nullptr, &fromWmf), InvalidParameter);
    const WmfPlaceableFileHeader frame{0x9AC6CDD7, 0, 0, 0, 40, 30, 96, 0, 0};
    ASSERT_EQ(GdipCreateMetafileFromWmf(wmf, 1, &frame, &fromWmf), Ok);
    ASSERT_EQ(GdipGetMetafileHeaderFromMetafile(fromWmf, &header), Ok);
    EXPECT_EQ(header.Type, MetafileTypeWmfPlaceable);
    EXPECT_EQ(header.Width, 40);
    // A WMF-based metafile cannot hand out an EMF handle.
    EXPECT_EQ(GdipGetHemfFromMetafile(fromWmf, &handedOut), WrongState);
}

// How many pixels differ, and where the first one is.
std::pair<int, std::string> differences(const Canvas& a, const Canvas& b) {
    // Scans every pixel within a's size, so b must be at least as large. differing++ == 0 is true
    // only for the first mismatch, whose "x,y" is kept.
    int differing = 0;
    std::string first;
    for (INT y = 0; y < a.height; ++y) {
        for (INT x = 0; x < a.width; ++x) {
            if (a.at(x, y) != b.at(x, y) && differing++ == 0) {
                first = std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return {differing, first};
}

// The same drawing calls, on a bitmap directly and through a metafile.
void drawScene(GpGraphics g) {
    // Covers antialiasing, a dashed pen with round joins, a rotated and clipped fill inside a
    // saved state, a container, a winding path, a flipped texture, an image and a cached bitmap,
    // so playback is compared across many kinds of record.
    GpPen pen = 0;
    GpPath path = 0;
    EXPECT_EQ(GdipSetSmoothingMode(g, SmoothingModeAntiAlias), Ok);
    EXPECT_EQ(GdipFillRectangle(g, solidBrush(0xFF2060C0), 2.5F, 3.0F, 30.0F, 20.0F), Ok);
    EXPECT_EQ(GdipCreatePen1(0xC0E04010, 3.0F, UnitPixel, &pen), Ok);
    EXPECT_EQ(GdipSetPenDashStyle(pen, DashStyleDash), Ok);
    EXPECT_EQ(GdipSetPenLineJoin(pen, LineJoinRound), Ok);
    EXPECT_EQ(GdipDrawEllipse(g, pen, 10, 10, 40, 30), Ok);
    GraphicsState state = 0;
    EXPECT_EQ(GdipSaveGraphics(g, &state), Ok);
    EXPECT_EQ(GdipRotateWorldTransform(g, 20, MatrixOrderPrepend), Ok);
    EXPECT_EQ(GdipSetClipRectI(g, 20, 0, 40, 40, CombineModeReplace), Ok);
    EXPECT_EQ(GdipFillEllipse(g, solidBrush(0x8040A040), 15, 5, 40, 25), Ok);
    EXPECT_EQ(GdipRestoreGraphics(g, state), Ok);
    // A transform set just before a container must reach the recording
    // before the container does.
    EXPECT_EQ(GdipTranslateWorldTransform(g, 1.5F, -1.0F, MatrixOrderAppend), Ok);
    // The container maps the outer 64 x 64 rectangle onto the inner 32 x 32 one at (32, 32), so
    // drawing inside it is halved and shifted.
    const GpRectF inner{32, 32, 32, 32};
    const GpRectF outer{0, 0, 64, 64};
    GraphicsContainer container = 0;
    EXPECT_EQ(GdipBeginContainer(g, &inner, &outer, UnitPixel, &container), Ok);
    EXPECT_EQ(GdipSetPageUnit(g, UnitPoint), Ok);
    EXPECT_EQ(GdipCreatePath(FillModeWinding, &path), Ok);
    EXPECT_EQ(GdipAddPathBezier(path, 0, 0, 40, 0, 0, 40, 40, 40), Ok);
    EXPECT_EQ(GdipAddPathEllipse(path, 5, 5, 20, 20), Ok);
    EXPECT_EQ(GdipFillPath(g, solidBrush(0xFF800080), path), Ok);
    EXPECT_EQ(GdipEndContainer(g, container), Ok);
    std::vector<ARGB> tile = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    GpTexture texture = 0;
    EXPECT_EQ(GdipCreateTexture(wrapArgb(tile, 2, 2), WrapModeTileFlipXY, &texture), Ok);
    EXPECT_EQ(GdipFillRectangleI(g, texture, 40, 2, 20, 10), Ok);
    EXPECT_EQ(GdipDrawImageRectI(g, wrapArgb(tile, 2, 2), 44, 44, 16, 16), Ok);
    GpCachedBitmap cached = 0;
    // The world transform is reset, so the cached bitmap is created and drawn at (3, 58) without
    // the earlier translation.
    EXPECT_EQ(GdipResetWorldTransform(g), Ok);
    EXPECT_EQ(GdipCreateCachedBitmap(wrapArgb(tile, 2, 2), g, &cached), Ok);
    EXPECT_EQ(GdipDrawCachedBitmap(g, cached, 3, 58), Ok);
}

// The same scene drawn directly and played from a dual recording at 1:1 must match in every pixel.
TEST_F(Metafiles, PlayingARecordingDrawsWhatTheCallsDrawDirectly) {
    Canvas direct(64, 64);
    drawScene(direct.graphics);

    const GpMetafile metafile = record(EmfTypeEmfPlusDual, 64, 64, drawScene);
    Canvas played(64, 64);
    ASSERT_EQ(GdipDrawImageRectI(played.graphics, metafile, 0, 0, 64, 64), Ok);
    const auto [differing, first] = differences(direct, played);
    EXPECT_EQ(differing, 0) << "first at " << first;
    // Shows the scene drew something, so the two canvases cannot match merely by both being empty.
    EXPECT_NE(direct.at(10, 10), kClear); // the scene drew something
}

TEST_F(Metafiles, AMetafileDrawnIntoARecordingPlaysBackAsDrawnDirectly) {
    const GpMetafile inner = record(EmfTypeEmfPlusOnly, 64, 64, drawScene);
    // Translates by (5, 3), clips, draws the inner metafile scaled from 64 to 48, then fills a red
    // square after it.
    const auto drawInner = [&](GpGraphics g) {
        EXPECT_EQ(GdipTranslateWorldTransform(g, 5, 3, MatrixOrderPrepend), Ok);
        EXPECT_EQ(GdipSetClipRectI(g, 0, 0, 50, 60, CombineModeReplace), Ok);
        EXPECT_EQ(GdipDrawImageRectI(g, inner, 0, 0, 48, 48), Ok);
        EXPECT_EQ(GdipFillRectangleI(g, solidBrush(kRed), 40, 40, 6, 6), Ok);
    };
    Canvas direct(64, 64);
    drawInner(direct.graphics);
    const GpMetafile outer = record(EmfTypeEmfPlusOnly, 64, 64, drawInner);
    Canvas played(64, 64);
    ASSERT_EQ(GdipDrawImageRectI(played.graphics, outer, 0, 0, 64, 64), Ok);
    const auto [differing, first] = differences(direct, played);
    EXPECT_EQ(differing, 0) << "first at " << first;
    // After the (5, 3) translation the square at 40..46 falls on 45..51 across and 43..49 down.
    // (47, 45) is therefore red only if the fill plays after the nested metafile under the outer
    // transform.
    EXPECT_EQ(played.at(47, 45), kRed); // drawn after the inner metafile, outside its container
}

} // namespace
} // namespace vellumark::gdiplus::testing
