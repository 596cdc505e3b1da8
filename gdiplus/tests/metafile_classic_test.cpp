// Classic metafile records: hand-made EMF and WMF files drawn onto a
// bitmap one metafile pixel to one bitmap pixel, checked at probe pixels;
// and malformed fields that must fail their record with InvalidParameter
// while every other record plays.
#include "gdiplus/gdiplus.h"
#include "graphics_canvas.h"
#include "metafile_fixtures.h"
#include "support/fake_stream.h"
#include "support/started_library.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vellumark::gdiplus::testing {
namespace {

constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kBlue = 0xFF0000FF;
constexpr ARGB kGreen = 0xFF00FF00;
constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kClear = 0x00000000;
// COLORREFs (0x00BBGGRR).
constexpr std::int32_t kRedRef = 0x0000FF;
constexpr std::int32_t kBlueRef = 0xFF0000;
constexpr std::int32_t kGreenRef = 0x00FF00;
constexpr std::int32_t kNullPen = static_cast<std::int32_t>(0x80000008);

// EMR_* record types used here.
enum : std::uint32_t {
    // Each value is written by EmfFile::emf as the first 32-bit field of a record, ahead of the
    // record's total size; the list is not in numeric order.
    kPolyline16 = 87,
    kPolyBezierTo16 = 88,
    kMoveToEx = 27,
    kArcTo = 55,
    kLineTo = 54,
    kBeginPath = 59,
    kEndPath = 60,
    kCloseFigure = 61,
    kFillPath = 62,
    kExtCreatePen = 95,
    kPolygon16 = 86,
    kPolyPolygon16 = 91,
    kSetWindowExtEx = 9,
    kExcludeClipRect = 29,
    kSetWorldTransform = 35,
    kSetViewportExtEx = 11,
    kSetMapMode = 17,
    kSetBkMode = 18,
    kSetTextColor = 24,
    kIntersectClipRect = 30,
    kSaveDC = 33,
    kRestoreDC = 34,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrushIndirect = 39,
    kEllipse = 42,
    kRectangle = 43,
    kStretchDIBits = 81,
    kExtCreateFontIndirectW = 82,
    kExtTextOutW = 84,
};

// data is only the record's body: EmfFile::emf prepends the type and a size of 8 plus the body
// length, so data never holds the 8-byte header.
struct EmfRecord {
    std::uint32_t type;
    std::vector<std::uint8_t> data;
};

// x and y are bitmap pixels, which equal metafile units because each test draws onto a canvas the
// same size as the metafile frame; color is compared exactly, with no tolerance for antialiasing.
struct Probe {
    INT x;
    INT y;
    ARGB color;
};

// Slot 1 a solid red brush, slot 2 a solid blue one, both selectable;
// the null pen selected so fills show alone.
std::vector<EmfRecord> redAndBlueBrushes() {
    // Each brush record is the slot, then the brush's three fields with the COLORREF in the
    // middle; slots 1 and 2 stay below the table of four that emfOf sets, and each brush is
    // created before it is selected.
    return {{kCreateBrushIndirect, fields({1, 0, kRedRef, 0})},
            {kCreateBrushIndirect, fields({2, 0, kBlueRef, 0})},
            {kSelectObject, fields({1})},
            {kSelectObject, fields({kNullPen})}};
}

// handles(4) gives an object table of four entries with slot 0 the file's own, so records may use
// slots 1 to 3; the malformed cases rely on 4 and 7 falling past it. The 20 by 20 default matches
// the 20 by 20 canvases, so shapes land one unit per pixel.
std::vector<std::uint8_t> emfOf(std::vector<EmfRecord> records, std::int32_t width = 20,
                                std::int32_t height = 20) {
    EmfFile file(width, height);
    file.handles(4);
    for (const EmfRecord& r : records) {
        file.emf(r.type, r.data);
    }
    return file.bytes();
}

// a is taken by value, so the left list is copied and extended while the caller's stays untouched;
// order is kept, which lets set-up records such as redAndBlueBrushes come before the shapes that
// use them.
std::vector<EmfRecord> operator+(std::vector<EmfRecord> a, const std::vector<EmfRecord>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// With VELLUMARK_WRITE_METAFILE_CORPUS naming a folder, the fixtures are
// written to its <target>/ folders as the fuzz targets' seeds.
void seed(const char* target, std::string name, const std::vector<std::uint8_t>& bytes) {
    // Without the variable the function returns at once, so an ordinary test run writes no files.
    const char* folder = std::getenv("VELLUMARK_WRITE_METAFILE_CORPUS");
    if (folder == nullptr) {
        return;
    }
    // Every byte that is not an ASCII letter or digit in the default C locale becomes an
    // underscore and letters are lowercased: "16-bit polygon and poly-polygon" gives
    // 16_bit_polygon_and_poly_polygon, and each of the two UTF-8 bytes of the é in Bézier becomes
    // its own underscore.
    for (char& c : name) {
        // The cast to unsigned char keeps bytes above 0x7F from reaching isalnum and tolower as
        // negative values, which those functions do not accept.
        const auto byte = static_cast<unsigned char>(c);
        c = std::isalnum(byte) != 0 ? static_cast<char>(std::tolower(byte)) : '_';
    }
    const std::filesystem::path directory = std::filesystem::path(folder) / target;
    // create_directories also makes missing parent folders and succeeds when they already exist,
    // so every test can seed into the same target.
    std::filesystem::create_directories(directory);
    // The temporary stream opens with truncation, so a rerun overwrites a seed of the same name
    // instead of appending to it.
    std::ofstream(directory / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

class ClassicMetafiles : public StartedLibrary {
protected:
    // gtest's ASSERT macros only compile in functions returning void, so creation is checked with
    // EXPECT; a failure is recorded and the test goes on with whatever handle came back.
    GpMetafile load(const std::vector<std::uint8_t>& bytes) {
        FakeStream stream(bytes);
        GpMetafile metafile = 0;
        EXPECT_EQ(GdipCreateMetafileFromStream(stream.stream(), &metafile), Ok);
        return metafile;
    }

    // The status GdipPlayMetafileRecord gives each record, in file order.
    std::vector<GpStatus> playEach(GpMetafile metafile) {
        // The canvas only gives the enumeration a Graphics to run against; nothing drawn on it is
        // read back.
        Canvas canvas(20, 20);
        // The callback lambda captures nothing, so it converts to a plain function pointer; the
        // metafile and the growing status list reach it through this struct, passed as the opaque
        // pointer.
        struct Context {
            GpMetafile metafile;
            std::vector<GpStatus> statuses;
        } context{metafile, {}};
        const GpRectF to{0, 0, 20, 20};
        EXPECT_EQ(GdipEnumerateMetafileDestRect(
                      canvas.graphics, metafile, &to,
                      [](EmfPlusRecordType type, UINT flags, UINT size, const BYTE* data,
                         void* opaque) -> BOOL {
                          auto* c = static_cast<Context*>(opaque);
                          c->statuses.push_back(
                              GdipPlayMetafileRecord(c->metafile, type, flags, size, data));
                          // A nonzero return asks the enumeration to continue, so every record,
                          // header and EOF included, gets a status.
                          return 1;
                      },
                      &context, 0),
                  Ok);
        return context.statuses;
    }
};

TEST_F(ClassicMetafiles, EmfRecordsDrawWhereTheirStateSays) {
    // dib24 takes rows top first and stores them bottom-up: red and white on top, blue and green
    // below. Stretched onto (4, 4) at 8 by 8, each source pixel covers a 4 by 4 block, so red
    // fills x 4 to 7, y 4 to 7, white x 8 to 11 on those rows, and (3, 3) and (12, 12) stay clear.
    const std::vector<std::uint8_t> dib =
        dib24(2, {{0xFF0000, 0xFFFFFF}, {0x0000FF, 0x00FF00}}); // top row first
    // Records run in list order, so a brush or state record only affects shapes after it. In the
    // anisotropic case the window extent 10 against the viewport extent 20 doubles every
    // coordinate, so the rectangle (1, 1, 4, 4) covers pixels 2 to 7 and (8, 8) stays clear, while
    // under the default mode the same rectangle ends before pixel 5.
    const struct Case {
        const char* what;
        // In the clip case IntersectClipRect (0, 0, 10, 20) keeps only the part of the rectangle
        // (2, 2, 18, 18) left of x 10, so (9, 15) is red and (11, 5) clear; in the SaveDC case
        // RestoreDC with -1 undoes both the blue brush and the 5 by 5 clip, so the later rectangle
        // is red even at (15, 15).
        std::vector<EmfRecord> records;
        // The geometric pen's 4 on, 4 off dash starts at x 0, giving ink at x 0 to 3, 8 to 11 and
        // 16 to 19 and gaps at 4 to 7 and 12 to 15, as the probes at 1, 5, 9, 13 and 17 check; in
        // the poly-polygon case the counts 4 and 4 split eight points into two squares with (14,
        // 16) in the gap.
        std::vector<Probe> probes;
    } cases[] = {
        {"rectangle and ellipse with solid brushes",
         redAndBlueBrushes() + std::vector<EmfRecord>{{kRectangle, fields({2, 2, 8, 8})},
                                                      {kSelectObject, fields({2})},
                                                      {kEllipse, fields({10, 10, 18, 18})}},
         {{4, 4, kRed},
          {7, 7, kRed},
          {9, 9, kClear},
          {14, 14, kBlue},
          {10, 10, kClear},
          {17, 10, kClear}}},
        {"polyline with a pen",
         {{kCreatePen, fields({1, 0, 0, 0, kGreenRef})},
          {kSelectObject, fields({1})},
          {kPolyline16, poly16({2, 10, 17, 10})}},
         {{3, 10, kGreen}, {16, 10, kGreen}, {10, 5, kClear}, {10, 14, kClear}}},
        {"16-bit polygon and poly-polygon",
         redAndBlueBrushes() +
             std::vector<EmfRecord>{
                 {kPolygon16, poly16({1, 1, 9, 1, 9, 9, 1, 9})},
                 {kSelectObject, fields({2})},
                 {kPolyPolygon16, polyPoly16({4, 4}, {11, 11, 14, 11, 14, 14, 11, 14, 15, 15, 19,
                                                      15, 19, 19, 15, 19})}},
         {{5, 5, kRed}, {12, 12, kBlue}, {17, 17, kBlue}, {14, 16, kClear}, {10, 10, kClear}}},
        {"anisotropic window scaled onto the viewport",
         redAndBlueBrushes() + std::vector<EmfRecord>{{kSetMapMode, fields({8})},
                                                      {kSetWindowExtEx, fields({10, 10})},
                                                      {kSetViewportExtEx, fields({20, 20})},
                                                      {kRectangle, fields({1, 1, 4, 4})}},
         {{2, 2, kRed}, {7, 7, kRed}, {1, 1, kClear}, {8, 8, kClear}}},
        {"MM_TEXT ignores the window extent",
         redAndBlueBrushes() + std::vector<EmfRecord>{{kSetWindowExtEx, fields({10, 10})},
                                                      {kSetViewportExtEx, fields({20, 20})},
                                                      {kRectangle, fields({1, 1, 4, 4})}},
         {{2, 2, kRed}, {5, 5, kClear}}},
        {"clip rectangle",
         redAndBlueBrushes() + std::vector<EmfRecord>{{kIntersectClipRect, fields({0, 0, 10, 20})},
                                                      {kRectangle, fields({2, 2, 18, 18})}},
         {{5, 5, kRed}, {9, 15, kRed}, {11, 5, kClear}, {15, 15, kClear}}},
        {"RestoreDC brings back the brush and clip of SaveDC",
         redAndBlueBrushes() + std::vector<EmfRecord>{{kSaveDC, {}},
                                                      {kSelectObject, fields({2})},
                                                      {kIntersectClipRect, fields({0, 0, 5, 5})},
                                                      {kRestoreDC, fields({-1})},
                                                      {kRectangle, fields({2, 2, 18, 18})}},
         {{3, 3, kRed}, {15, 15, kRed}}},
        // Inkscape writes its shapes so: a figure of single segments, each
        // going on from the current position.
        {"a path bracket of line segments is one figure",
         redAndBlueBrushes() + std::vector<EmfRecord>{{kBeginPath, {}},
                                                      {kMoveToEx, fields({3, 3})},
                                                      {kLineTo, fields({16, 3})},
                                                      {kLineTo, fields({16, 16})},
                                                      {kLineTo, fields({3, 16})},
                                                      {kCloseFigure, {}},
                                                      {kEndPath, {}},
                                                      {kFillPath, fields({3, 3, 16, 16})}},
         {{5, 5, kRed}, {14, 14, kRed}, {10, 4, kRed}, {1, 1, kClear}, {18, 10, kClear}}},
        {"a path bracket of Bézier pieces is one figure, the middle filled",
         redAndBlueBrushes() +
             std::vector<EmfRecord>{
                 {kBeginPath, {}},
                 {kMoveToEx, fields({18, 10})},
                 {kPolyBezierTo16, poly16({18, 14, 14, 18, 10, 18})},
                 {kPolyBezierTo16, poly16({6, 18, 2, 14, 2, 10})},
                 {kPolyBezierTo16, poly16({2, 6, 6, 2, 10, 2, 14, 2, 18, 6, 18, 10})},
                 {kCloseFigure, {}},
                 {kEndPath, {}},
                 {kFillPath, fields({2, 2, 18, 18})}},
         {{10, 10, kRed}, {7, 10, kRed}, {10, 4, kRed}, {16, 10, kRed}, {1, 1, kClear}}},
        {"ARCTO draws from the current position on into the figure",
         redAndBlueBrushes() +
             std::vector<EmfRecord>{{kBeginPath, {}},
                                    {kMoveToEx, fields({10, 10})},
                                    {kArcTo, fields({2, 2, 18, 18, 18, 10, 10, 18})},
                                    {kCloseFigure, {}},
                                    {kEndPath, {}},
                                    {kFillPath, fields({2, 2, 18, 18})}},
         // Counter-clockwise from (18, 10) to (10, 18): the upper left
         // three quarters, with the centre as the figure's corner.
         {{5, 5, kRed}, {15, 5, kRed}, {5, 14, kRed}, {12, 12, kClear}, {14, 14, kClear}}},
        {"a geometric pen's user style dashes the line in logical units",
         {{kExtCreatePen,
           // PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_USERSTYLE, 2 wide, green, 4 on 4 off.
           fields({1, 0, 0, 0, 0, 0x10207, 2, 0, kGreenRef, 0, 2, 4, 4})},
          {kSelectObject, fields({1})},
          {kPolyline16, poly16({0, 10, 20, 10})}},
         {{1, 10, kGreen},
          {3, 10, kGreen},
          {5, 10, kClear},
          {7, 10, kClear},
          {9, 10, kGreen},
          {13, 10, kClear},
          {17, 10, kGreen},
          {10, 13, kClear}}},
        {"StretchDIBits of a 2 x 2 24-bit bitmap",
         {{kStretchDIBits, stretchDibits(4, 4, 8, 8, 2, 2, dib)}},
         {{4, 4, kRed},
          {11, 4, kWhite},
          {4, 11, kBlue},
          {11, 11, kGreen},
          {3, 3, kClear},
          {12, 12, kClear}}},
    };
    // The same bytes are built twice, once for the optional seed and once to load.
    for (const Case& c : cases) {
        seed("emf", c.what, emfOf(c.records));
        const GpMetafile metafile = load(emfOf(c.records));
        // A fresh canvas per case keeps one case's pixels out of the next; drawing to (0, 0, 20,
        // 20) matches emfOf's default frame, one unit to one pixel.
        Canvas canvas(20, 20);
        // EXPECT rather than ASSERT lets the remaining cases run after one fails, and streaming
        // c.what names the failing case.
        EXPECT_EQ(GdipDrawImageRectI(canvas.graphics, metafile, 0, 0, 20, 20), Ok) << c.what;
        for (const Probe& p : c.probes) {
            EXPECT_EQ(canvas.at(p.x, p.y), p.color) << c.what << " at " << p.x << ", " << p.y;
        }
        GdipDisposeImage(metafile);
    }
}

TEST_F(ClassicMetafiles, TextOutDrawsInTheTextColourInsideItsBox) {
    // The metafile is 40 by 20, wider than the default, and the canvas and destination below use
    // the same size so text still lands one unit to one pixel.
    const std::vector<std::uint8_t> file =
        emfOf({{kExtCreateFontIndirectW, fontRecord(1, -12, u"")},
               {kSelectObject, fields({1})},
               {kSetTextColor, fields({kRedRef})},
               {kSetBkMode, fields({1})},
               {kExtTextOutW, textRecord(4, 4, u"HH")}},
              40, 20);
    seed("emf", "text_out", file);
    const GpMetafile metafile = load(file);
    Canvas canvas(40, 20);
    ASSERT_EQ(GdipDrawImageRectI(canvas.graphics, metafile, 0, 0, 40, 20), Ok);
    // Two 12-pixel capitals from the top-left corner (4, 4): ink within
    // (3..24, 4..17), none elsewhere, and the stems nearly opaque.
    int inside = 0;
    int outside = 0;
    int solid = 0;
    for (INT y = 0; y < 20; ++y) {
        for (INT x = 0; x < 40; ++x) {
            const ARGB p = canvas.at(x, y);
            if (p == kClear) {
                continue;
            }
            // Masking with 0xFFFF keeps the green and blue bytes, which must be zero: any inked
            // pixel, however faint at a glyph edge, may carry only alpha and red.
            EXPECT_EQ(p & 0x0000FFFF, 0u) << "only red ink, at " << x << ", " << y;
            (x >= 3 && x <= 24 && y >= 4 && y <= 17 ? inside : outside) += 1;
            // Alpha of at least 0xC0, 192 of 255, counts as solid; needing more than 8 such pixels
            // shows the stems were drawn near opaque and not only as faint edges.
            solid += (p >> 24) >= 0xC0 ? 1 : 0;
        }
    }
    // More than 20 inked pixels inside the box and none outside check together both that text was
    // drawn and where.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(solid, 8);
}

// The third WmfFile argument, 2, sizes the object table for the brush and the null pen, which take
// slots 0 and 1 in creation order and are then selected by those numbers.
TEST_F(ClassicMetafiles, APlaceableWmfDrawsItsRectangleWithItsObjects) {
    // Bounds 40 x 30; the window 20 x 15 maps onto them, doubling.
    const std::vector<std::uint8_t> file =
        WmfFile(40, 30, 2)
            .record(0x020B, {0, 0})             // SetWindowOrg
            .record(0x020C, {15, 20})           // SetWindowExt(y, x)
            .record(0x02FC, {0, kRedRef, 0, 0}) // CreateBrushIndirect: slot 0
            .record(0x02FA, {5, 0, 0, 0, 0})    // CreatePenIndirect(null): slot 1
            .record(0x012D, {0})                // SelectObject
            .record(0x012D, {1})                // SelectObject
            .record(0x041B, {10, 15, 5, 5})     // Rectangle(b, r, t, l)
            .bytes();
    seed("wmf", "placeable_rectangle", file);
    const GpMetafile metafile = load(file);
    Canvas canvas(40, 30);
    ASSERT_EQ(GdipDrawImageRectI(canvas.graphics, metafile, 0, 0, 40, 30), Ok);
    // Rectangle's parameters run bottom, right, top, left, so in window units it spans x 5 to 15
    // and y 5 to 10; doubled, it covers pixels 10 to 29 across and 10 to 19 down, checked at both
    // corners and one pixel past them.
    EXPECT_EQ(canvas.at(10, 10), kRed);
    EXPECT_EQ(canvas.at(29, 19), kRed);
    EXPECT_EQ(canvas.at(9, 9), kClear);
    EXPECT_EQ(canvas.at(30, 20), kClear);
}

TEST_F(ClassicMetafiles, MalformedFieldsFailTheirRecordAndNothingElse) {
    const std::vector<std::uint8_t> dib = dib24(2, {{0xFF0000, 0xFF0000}, {0xFF0000, 0xFF0000}});
    // stretchDibits writes 18 four-byte fields before appending the DIB, so byte 72 is the first
    // byte of the DIB header's size, stored little-endian.
    std::vector<std::uint8_t> lyingHeader = stretchDibits(0, 0, 4, 4, 2, 2, dib);
    lyingHeader[72] = 0xE8; // biSize 1000, past the record
    lyingHeader[73] = 0x03;
    // Byte 52 is the low byte of the fourteenth field, the bits size: each 2-pixel row holds 6
    // bytes padded to 8, so the bits are 16 bytes, and 4 leaves half a row.
    std::vector<std::uint8_t> shortBits = stretchDibits(0, 0, 4, 4, 2, 2, dib);
    shortBits[52] = 4; // cbBits: fewer than two rows
    // poly16 writes 16 bytes of bounds and then the point count, so byte 16 is the count's low
    // byte; 200 points are claimed over only the two points, 8 bytes, that follow.
    std::vector<std::uint8_t> tooManyPoints = poly16({1, 1, 5, 5});
    tooManyPoints[16] = 200;
    // Each case is one bad record, placed between the shared brush set-up and a valid rectangle.
    // "object created past the table" uses slot 4 in a table of four, slots 0 to 3; "figure counts
    // past the point count" claims 3 plus 9 points over only 3.
    const struct Case {
        const char* what;
        EmfRecord record;
    } cases[] = {
        {"object index past the table", {kSelectObject, fields({7})}},
        {"object created past the table", {kCreatePen, fields({4, 0, 0, 0, 0})}},
        {"stock object that does not exist",
         {kSelectObject, fields({static_cast<int>(0x800000FF)})}},
        {"point count past the record", {kPolyline16, tooManyPoints}},
        {"figure counts past the point count",
         {kPolyPolygon16, polyPoly16({3, 9}, {1, 1, 2, 2, 3, 3})}},
        {"bitmap header lying about its size", {kStretchDIBits, lyingHeader}},
        {"bitmap bits shorter than the picture", {kStretchDIBits, shortBits}},
        {"restore without a save", {kRestoreDC, fields({-1})}},
        {"record without its fields", {kRectangle, fields({1, 2})}},
    };
    // Every file has the same shape, so one fixed expectation fits all cases: only the sixth
    // status, the bad record's, is InvalidParameter, and the rectangle after it still reports Ok,
    // showing that playback goes on past it.
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> file =
            emfOf(redAndBlueBrushes() + std::vector<EmfRecord>{c.record} +
                  std::vector<EmfRecord>{{kRectangle, fields({1, 1, 5, 5})}});
        seed("emf", std::string("malformed_") + c.what, file);
        const GpMetafile metafile = load(file);
        // Header, four set-up records, the bad one, a rectangle, EOF.
        EXPECT_EQ(playEach(metafile),
                  (std::vector<GpStatus>{Ok, Ok, Ok, Ok, Ok, InvalidParameter, Ok, Ok}))
            << c.what;
        GdipDisposeImage(metafile);
    }

    // WmfFile(20, 20, 1) has a one-entry table that the brush fills at slot 0, so slot 1 never
    // exists; the poly count 9 is followed by two points; 0xFFFF is -1 as a signed 16-bit value, a
    // restore with no save before it.
    const struct WmfCase {
        const char* what;
        std::uint16_t function;
        std::vector<std::uint16_t> params;
    } wmfCases[] = {
        {"slot never created", 0x012D, {1}},
        {"point count past the record", 0x0324, {9, 1, 1, 2, 2}},
        {"restore without a save", 0x0127, {0xFFFF}},
    };
    for (const WmfCase& c : wmfCases) {
        const std::vector<std::uint8_t> file = WmfFile(20, 20, 1)
                                                   .record(0x02FC, {0, kRedRef, 0, 0})
                                                   .record(c.function, c.params)
                                                   .record(0x041B, {5, 5, 1, 1})
                                                   .bytes();
        seed("wmf", std::string("malformed_") + c.what, file);
        const GpMetafile metafile = load(file);
        // Unlike the EMF list, this one has no entry before the brush record: four statuses for
        // brush, bad record, rectangle and EOF.
        EXPECT_EQ(playEach(metafile), (std::vector<GpStatus>{Ok, InvalidParameter, Ok, Ok}))
            << c.what;
        GdipDisposeImage(metafile);
    }
}

TEST_F(ClassicMetafiles, ExtremeButWellFormedValuesPlay) {
    // The six floats fill a world transform that multiplies x by 100000 and y by 0.00001,
    // flattening any glyph to nearly no height.
    LittleEndian squash;
    squash.f32(1e5F).f32(0).f32(0).f32(1e-5F).f32(0).f32(0);
    // Text cases carry no probes; only their statuses and the draw call's Ok are checked. In the
    // clip case ExcludeClipRect (10, 10, 1409286162, 64) cuts out everything right of x 10 and
    // below y 10 on the canvas, so the rectangle (2, 2, 18, 18) shows at (5, 5) but not at (15,
    // 15).
    const struct Case {
        const char* what;
        std::vector<EmfRecord> records;
        std::vector<Probe> probes;
    } cases[] = {
        // Found by fuzzing: glyphs stretched flat made Qt's glyph cache
        // fail; such text is not drawn.
        {"text squashed flat",
         {{kSetWorldTransform, squash.bytes},
          {kExtCreateFontIndirectW, fontRecord(1, 65524, u"")},
          {kSelectObject, fields({1})},
          {kExtTextOutW, textRecord(0, 0, u"HH")}},
         {}},
        {"font of the most negative height",
         {{kExtCreateFontIndirectW, fontRecord(1, INT32_MIN, u"")},
          {kSelectObject, fields({1})},
          {kExtTextOutW, textRecord(0, 0, u"HH")}},
         {}},
        // Found by fuzzing: a clip edge far off the surface leaked in Qt's
        // region arithmetic; such edges are held at the surface's far side.
        {"clip edge far off the surface",
         redAndBlueBrushes() +
             std::vector<EmfRecord>{{kExcludeClipRect, fields({10, 10, 1409286162, 64})},
                                    {kRectangle, fields({2, 2, 18, 18})}},
         {{5, 5, kRed}, {15, 15, kClear}}},
    };
    // Each metafile is first played record by record and then drawn whole, so both routes meet the
    // extreme values; these cases are not written as seeds.
    for (const Case& c : cases) {
        const GpMetafile metafile = load(emfOf(c.records));
        const std::vector<GpStatus> statuses = playEach(metafile);
        // The expected vector is built to whatever length came back, so this checks that each
        // record gave Ok without fixing how many records there were.
        EXPECT_EQ(statuses, std::vector<GpStatus>(statuses.size(), Ok)) << c.what;
        Canvas canvas(20, 20);
        EXPECT_EQ(GdipDrawImageRectI(canvas.graphics, metafile, 0, 0, 20, 20), Ok) << c.what;
        for (const Probe& p : c.probes) {
            EXPECT_EQ(canvas.at(p.x, p.y), p.color) << c.what << " at " << p.x << ", " << p.y;
        }
        GdipDisposeImage(metafile);
    }
}

TEST_F(ClassicMetafiles, EmfPlusFilesPlayTheirEmfRecordsOnlyAfterGetDC) {
    // A dual file's classic rectangle draws nothing; the same rectangle
    // after EmfPlusGetDC draws.
    const auto fileWith = [](bool getDC) {
        LittleEndian plus;
        plus.append(emfPlusHeader(true));
        if (getDC) {
            plus.append(emfPlusRecord(0x4004, 0, {}));
        }
        EmfFile file;
        file.handles(4).emfPlus(plus.bytes);
        for (const EmfRecord& r : redAndBlueBrushes()) {
            file.emf(r.type, r.data);
        }
        file.emf(kRectangle, fields({2, 2, 8, 8}));
        return file.bytes();
    };
    // The lambda is called twice per pass, once for the seed and once to load, building identical
    // bytes each time.
    for (const bool getDC : {false, true}) {
        seed("emf", getDC ? "emf_plus_get_dc" : "emf_plus_dual", fileWith(getDC));
        const GpMetafile metafile = load(fileWith(getDC));
        Canvas canvas(20, 20);
        ASSERT_EQ(GdipDrawImageRectI(canvas.graphics, metafile, 0, 0, 20, 20), Ok);
        // (4, 4) lies inside the rectangle, so red shows that the classic records played and
        // transparent that they were skipped; streaming getDC prints 0 or 1 to name the pass.
        EXPECT_EQ(canvas.at(4, 4), getDC ? kRed : kClear) << getDC;
        GdipDisposeImage(metafile);
    }
}

} // namespace
} // namespace vellumark::gdiplus::testing
