// Drawing calls from outside bytes: the input is a short program of flat
// calls on a small surface, with the extreme values where painting engines
// fail (huge, tiny, non-finite and near-singular numbers). Whatever the
// program, every call returns a status and the process neither crashes,
// hangs nor leaks.
//
// Input: a header of three bytes (the surface's pixel format, its width and
// height, both 1 to 64, and whether the drawing is recorded into an EMF+
// metafile that is then played onto the surface), then operations of one
// opcode byte and their operands. Numbers are one selector byte: below 192
// a small value ((b - 96) * 0.75), up to 239 an entry of kExtremes, above
// that the next four bytes as a float, NaNs included. Counts and texts are
// a length byte and that many items; a missing byte reads as zero.
#include "fuzz/fuzz_started_library.h"
#include "gdiplus/gdiplus.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

namespace {

// Caps the operations run on one input, however many bytes are left.
constexpr std::size_t kMaxOperations = 48;
// Costly calls (drawing shapes, text and images, region combines) among
// them: one may rightly take tens of milliseconds under the sanitizers, so
// a dozen keep the per-input time limit a judge of single calls rather
// than of their sum.
constexpr std::size_t kMaxCostlyOperations = 12;
// points() takes its count byte modulo 17, giving 0 to 16 points.
constexpr std::size_t kMaxPoints = 16;
constexpr std::size_t kMaxText = 24;

// The first header byte, modulo 5, picks the surface's format.
constexpr std::array<PixelFormat, 5> kFormats = {PixelFormat32bppARGB, PixelFormat32bppPARGB,
                                                 PixelFormat24bppRGB, PixelFormat16bppRGB565,
                                                 PixelFormat64bppARGB};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Selectors 192 to 239 give selector-192 from 0 to 47. Taken modulo 24, each entry has two
// selectors: for example, 192 and 216 both give 0.0f, and 203 gives NaN.
constexpr std::array<float, 24> kExtremes = {
    0.0f,   -0.0f,         0.5f,     1e-7f,  1e-30f,    1e10f,      -1e10f,   1e20f,
    -1e20f, 3.4e38f,       -3.4e38f, kNaN,   kInfinity, -kInfinity, 65535.5f, 1e9f,
    -1e9f,  2147483648.0f, 1e6f,     0.001f, 1.5e-45f,  4096.0f,    360.0f,   -720.0f};

// Characters that make text layout work: controls, breaks, marks, scripts
// in both directions, lone surrogate halves and a pair.
constexpr std::array<WCHAR, 16> kSpecialCharacters = {
    0x0000, '\n',   '\t',   '&',    0x200B, 0x05D0, 0x0627, 0x4E2D,
    0xD83D, 0xDE00, 0x0301, 0xFFFF, 0x00AD, 0x2028, 0x0E01, 0x1F1E};

// The chosen name is passed to family creation as it stands. If creation fails, the family and
// font handles stay 0 and later text calls get 0.
constexpr std::array<const char16_t*, 4> kFamilies = {u"DejaVu Sans", u"DejaVu Serif",
                                                      u"DejaVu Sans Mono", u"WenQuanYi Micro Hei"};

// A cursor over the input that each read consumes from the front. The order of reads is the
// meaning of the bytes, so every operation reads its operands in a fixed sequence.
class Program {
public:
    explicit Program(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool done() const { return bytes_.empty(); }
    // Past the end this yields 0, so a cut input still completes its last operation with zero
    // operands, and done() then ends the run.
    std::uint8_t byte() {
        if (bytes_.empty()) {
            return 0;
        }
        const std::uint8_t value = bytes_[0];
        bytes_ = bytes_.subspan(1);
        return value;
    }
    // A plain modulo of one byte: for example, choice(7) of 200 is 4.
    int choice(int options) { return byte() % options; }
    REAL real() {
        const std::uint8_t selector = byte();
        if (selector < 192) {
            // Small values run from -72 at selector 0, through 0 at 96, to 71.25 at 191, in steps
            // of 0.75.
            return static_cast<REAL>(selector - 96) * 0.75f;
        }
        if (selector < 240) {
            return kExtremes[static_cast<std::size_t>(selector - 192) % kExtremes.size()];
        }
        // Four bytes, first byte highest, give the float's bits, so any pattern is reachable: NaN
        // payloads, infinities and subnormals. Missing bytes count as zero bits.
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            bits = bits << 8 | byte();
        }
        REAL value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    ARGB colour() {
        // Four bytes, first byte highest, so the first read byte becomes the ARGB alpha.
        ARGB value = 0;
        for (int i = 0; i < 4; ++i) {
            value = value << 8 | byte();
        }
        return value;
    }
    std::vector<GpPointF> points() {
        std::vector<GpPointF> out(byte() % (kMaxPoints + 1));
        for (GpPointF& point : out) {
            point.X = real();
            point.Y = real();
        }
        return out;
    }
    // Braced initialisation is evaluated left to right, so a rect reads X, Y, Width and Height in
    // input order.
    GpRectF rect() { return {real(), real(), real(), real()}; }
    // Numbers in input order (the order of a call's arguments is not).
    template <std::size_t N> std::array<REAL, N> reals() {
        std::array<REAL, N> out{};
        for (REAL& value : out) {
            value = real();
        }
        return out;
    }
    std::vector<WCHAR> text() {
        // Bytes below 96 give ' ' + b, from 0x20 to 0x7F: for example, 33 gives 'A'. Other bytes
        // index the special table by b modulo 16, so 96 gives 0x0000 and 255 gives 0x1F1E.
        std::vector<WCHAR> out(byte() % (kMaxText + 1));
        for (WCHAR& unit : out) {
            const std::uint8_t b = byte();
            unit =
                b < 96
                    ? static_cast<WCHAR>(' ' + b)
                    : kSpecialCharacters[static_cast<std::size_t>(b) % kSpecialCharacters.size()];
        }
        return out;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// Every object an input makes, disposed of when it ends.
struct Objects {
    // Every handle starts at 0 and stays 0 when its creation fails. The destructor releases all
    // but graphics, which the entry point deletes itself inside the block.
    GpGraphics graphics = 0;
    GpPen pen = 0;
    GpBrush brush = 0;
    GpPath path = 0;
    GpRegion region = 0;
    GpFontFamily family = 0;
    GpFont font = 0;
    GpStringFormat format = 0;
    GpImageAttributes attributes = 0;
    GpBitmap picture = 0;
    // Tokens of successful saves, most recent last, so restores undo them in reverse order.
    std::vector<GraphicsState> states;

    Objects() = default;
    // Copying would release each handle twice, so copies are refused.
    Objects(const Objects&) = delete;
    Objects& operator=(const Objects&) = delete;
    ~Objects() {
        GdipDeletePen(pen);
        GdipDeleteBrush(brush);
        GdipDeletePath(path);
        GdipDeleteRegion(region);
        GdipDeleteFont(font);
        GdipDeleteFontFamily(family);
        GdipDeleteStringFormat(format);
        GdipDisposeImageAttributes(attributes);
        GdipDisposeImage(picture);
    }
};

GpMatrix matrixFrom(Program& program) {
    // Reads six reals in argument order. The result is 0 when creation fails, and each caller
    // deletes it after use.
    GpMatrix matrix = 0;
    const auto m = program.reals<6>();
    GdipCreateMatrix2(m[0], m[1], m[2], m[3], m[4], m[5], &matrix);
    return matrix;
}

void replaceBrush(Objects& objects, GpBrush brush) {
    // Releases the old brush before taking the new one. The Objects destructor then releases the
    // new one, so the caller gives up its handle.
    GdipDeleteBrush(objects.brush);
    objects.brush = brush;
}

void makeFont(Program& program, Objects& objects) {
    // Each handle is reset to 0 right after deletion, so a failed creation below never leaves the
    // destructor a released handle.
    GdipDeleteFont(objects.font);
    objects.font = 0;
    GdipDeleteFontFamily(objects.family);
    objects.family = 0;
    // Reads the family choice, then the size, style and unit, in that order. Style 0 to 15 covers
    // every combination of four style bits.
    const char16_t* name = kFamilies[static_cast<std::size_t>(program.choice(kFamilies.size()))];
    GdipCreateFontFamilyFromName(reinterpret_cast<const WCHAR*>(name), 0, &objects.family);
    const REAL size = program.real();
    const int style = program.choice(16);
    const int unit = program.choice(7);
    GdipCreateFont(objects.family, size, style, unit, &objects.font);
}

void shapeOperation(Program& program, Objects& objects, int which) {
    const GpGraphics g = objects.graphics;
    // run passes which % 14, so cases 0 to 12 and the default, region fill, are all reached. Each
    // uses the current brush or pen, whatever state earlier operations left them in.
    switch (which) {
    case 0: {
        const GpRectF r = program.rect();
        GdipFillRectangle(g, objects.brush, r.X, r.Y, r.Width, r.Height);
        break;
    }
    case 1: {
        const GpRectF r = program.rect();
        GdipFillEllipse(g, objects.brush, r.X, r.Y, r.Width, r.Height);
        break;
    }
    case 2: {
        const GpRectF r = program.rect();
        const auto angles = program.reals<2>();
        GdipFillPie(g, objects.brush, r.X, r.Y, r.Width, r.Height, angles[0], angles[1]);
        break;
    }
    case 3: {
        const std::vector<GpPointF> p = program.points();
        // The points are read in their own statement, so the fill-mode byte always follows them in
        // the input.
        GdipFillPolygon(g, objects.brush, p.data(), static_cast<INT>(p.size()),
                        static_cast<GpFillMode>(program.choice(2)));
        break;
    }
    case 4: {
        const std::vector<GpPointF> p = program.points();
        const REAL tension = program.real();
        GdipFillClosedCurve2(g, objects.brush, p.data(), static_cast<INT>(p.size()), tension,
                             static_cast<GpFillMode>(program.choice(2)));
        break;
    }
    case 5: {
        const std::vector<GpPointF> p = program.points();
        GdipDrawLines(g, objects.pen, p.data(), static_cast<INT>(p.size()));
        break;
    }
    case 6: {
        const std::vector<GpPointF> p = program.points();
        GdipDrawBeziers(g, objects.pen, p.data(), static_cast<INT>(p.size()));
        break;
    }
    case 7: {
        const std::vector<GpPointF> p = program.points();
        // The points are read in the statement before, so the tension always follows them.
        GdipDrawCurve2(g, objects.pen, p.data(), static_cast<INT>(p.size()), program.real());
        break;
    }
    case 8: {
        const GpRectF r = program.rect();
        const auto angles = program.reals<2>();
        GdipDrawArc(g, objects.pen, r.X, r.Y, r.Width, r.Height, angles[0], angles[1]);
        break;
    }
    case 9: {
        const GpRectF r = program.rect();
        GdipDrawEllipse(g, objects.pen, r.X, r.Y, r.Width, r.Height);
        break;
    }
    case 10: {
        const GpRectF r = program.rect();
        GdipDrawRectangle(g, objects.pen, r.X, r.Y, r.Width, r.Height);
        break;
    }
    case 11:
        GdipFillPath(g, objects.brush, objects.path);
        break;
    case 12:
        GdipDrawPath(g, objects.pen, objects.path);
        break;
    default:
        GdipFillRegion(g, objects.brush, objects.region);
        break;
    }
}

void pathOperation(Program& program, Objects& objects, int which) {
    const GpPath path = objects.path;
    // Every case edits the one path that shape cases 11 and 12, clip case 5 and region case 1
    // later use.
    switch (which) {
    case 0: {
        const auto v = program.reals<4>();
        GdipAddPathLine(path, v[0], v[1], v[2], v[3]);
        break;
    }
    case 1: {
        const auto v = program.reals<8>();
        GdipAddPathBezier(path, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        break;
    }
    case 2: {
        const GpRectF r = program.rect();
        const auto angles = program.reals<2>();
        GdipAddPathArc(path, r.X, r.Y, r.Width, r.Height, angles[0], angles[1]);
        break;
    }
    case 3: {
        const GpRectF r = program.rect();
        GdipAddPathEllipse(path, r.X, r.Y, r.Width, r.Height);
        break;
    }
    case 4: {
        const std::vector<GpPointF> p = program.points();
        GdipAddPathCurve2(path, p.data(), static_cast<INT>(p.size()), program.real());
        break;
    }
    case 5:
        GdipClosePathFigure(path);
        break;
    case 6:
        GdipStartPathFigure(path);
        break;
    default:
        GdipSetPathFillMode(path, static_cast<GpFillMode>(program.choice(2)));
        break;
    }
}

void penOperation(Program& program, Objects& objects, int which) {
    const GpPen pen = objects.pen;
    switch (which) {
    case 0:
        GdipSetPenWidth(pen, program.real());
        break;
    case 1:
        // Caps include the published anchor values (0x10 and up) and
        // values outside every range.
        {
            // Values 0 to 31 reach the anchor caps at 0x10 and up, and values between and beyond
            // the defined ones.
            const auto start = static_cast<GpLineCap>(program.byte() % 0x20);
            const auto end = static_cast<GpLineCap>(program.byte() % 0x20);
            GdipSetPenLineCap197819(pen, start, end, static_cast<GpDashCap>(program.choice(4)));
            break;
        }
    case 2:
        GdipSetPenLineJoin(pen, static_cast<GpLineJoin>(program.choice(5)));
        break;
    case 3:
        GdipSetPenDashStyle(pen, static_cast<GpDashStyle>(program.choice(7)));
        break;
    case 4: {
        // Zero to eight dashes. A zero count passes an empty vector's data with a count of 0.
        std::vector<REAL> dashes(program.byte() % 9);
        for (REAL& dash : dashes) {
            dash = program.real();
        }
        GdipSetPenDashArray(pen, dashes.data(), static_cast<INT>(dashes.size()));
        break;
    }
    case 5:
        GdipSetPenDashOffset(pen, program.real());
        break;
    case 6:
        GdipSetPenMiterLimit(pen, program.real());
        break;
    case 7:
        GdipSetPenMode(pen, static_cast<GpPenAlignment>(program.choice(3)));
        break;
    case 8:
        GdipSetPenUnit(pen, static_cast<GpUnit>(program.choice(8)));
        break;
    default:
        // Makes the pen paint with the current brush.
        GdipSetPenBrushFill(pen, objects.brush);
        break;
    }
}

void stateOperation(Program& program, Objects& objects, int which) {
    const GpGraphics g = objects.graphics;
    switch (which) {
    case 0: {
        const GpMatrix matrix = matrixFrom(program);
        GdipSetWorldTransform(g, matrix);
        GdipDeleteMatrix(matrix);
        break;
    }
    case 1: {
        const REAL angle = program.real();
        GdipRotateWorldTransform(g, angle, static_cast<GpMatrixOrder>(program.choice(2)));
        break;
    }
    case 2: {
        const auto v = program.reals<2>();
        GdipScaleWorldTransform(g, v[0], v[1], static_cast<GpMatrixOrder>(program.choice(2)));
        break;
    }
    case 3:
        GdipSetPageUnit(g, static_cast<GpUnit>(program.choice(8)));
        // Unit then scale, as two statements, so their bytes come in that order.
        GdipSetPageScale(g, program.real());
        break;
    case 4: {
        const GpRectF r = program.rect();
        GdipSetClipRect(g, r.X, r.Y, r.Width, r.Height,
                        static_cast<GpCombineMode>(program.choice(7)));
        break;
    }
    case 5:
        GdipSetClipPath(g, objects.path, static_cast<GpCombineMode>(program.choice(7)));
        break;
    case 6:
        GdipSetClipRegion(g, objects.region, static_cast<GpCombineMode>(program.choice(7)));
        break;
    case 7:
        GdipResetClip(g);
        break;
    case 8:
        GdipSetSmoothingMode(g, static_cast<GpSmoothingMode>(program.choice(6)));
        GdipSetPixelOffsetMode(g, static_cast<GpPixelOffsetMode>(program.choice(5)));
        break;
    case 9:
        GdipSetInterpolationMode(g, static_cast<GpInterpolationMode>(program.choice(8)));
        GdipSetCompositingMode(g, static_cast<GpCompositingMode>(program.choice(2)));
        GdipSetCompositingQuality(g, static_cast<GpCompositingQuality>(program.choice(5)));
        break;
    case 10:
        GdipSetTextRenderingHint(g, static_cast<GpTextRenderingHint>(program.choice(6)));
        GdipSetTextContrast(g, program.byte() % 14);
        break;
    case 11: {
        GraphicsState state = 0;
        // Only successful saves are kept, so case 12 never restores a token that was not handed
        // out.
        if (GdipSaveGraphics(g, &state) == Ok) {
            objects.states.push_back(state);
        }
        break;
    }
    case 12:
        // With no saved state, a restore reads no bytes and does nothing.
        if (!objects.states.empty()) {
            GdipRestoreGraphics(g, objects.states.back());
            objects.states.pop_back();
        }
        break;
    case 13: {
        // x is read in its own statement, so it comes before y. Both run from -128 to 127.
        const int x = program.byte() - 128;
        GdipSetRenderingOrigin(g, x, program.byte() - 128);
        break;
    }
    default: {
        const auto v = program.reals<2>();
        GdipTranslateClip(g, v[0], v[1]);
        break;
    }
    }
}

void regionOperation(Program& program, Objects& objects, int which) {
    // run passes which % 5. Every case acts on the one region that shape fills and clip case 6
    // also use.
    switch (which) {
    case 0: {
        const GpRectF r = program.rect();
        GdipCombineRegionRect(objects.region, &r, static_cast<GpCombineMode>(program.choice(7)));
        break;
    }
    case 1:
        GdipCombineRegionPath(objects.region, objects.path,
                              static_cast<GpCombineMode>(program.choice(7)));
        break;
    case 2: {
        const GpMatrix matrix = matrixFrom(program);
        GdipTransformRegion(objects.region, matrix);
        GdipDeleteMatrix(matrix);
        break;
    }
    case 3: {
        const GpMatrix matrix = matrixFrom(program);
        INT count = 0;
        // Scans are fetched only when the count, under the same matrix, fits the 64 rects
        // allocated here. Otherwise only the count is asked.
        std::vector<GpRectF> scans(64);
        UINT needed = 0;
        if (GdipGetRegionScansCount(objects.region, &needed, matrix) == Ok && needed <= 64) {
            GdipGetRegionScans(objects.region, scans.data(), &count, matrix);
        }
        GdipDeleteMatrix(matrix);
        break;
    }
    default: {
        BOOL visible = 0;
        const auto v = program.reals<2>();
        GdipIsVisibleRegionPoint(objects.region, v[0], v[1], objects.graphics, &visible);
        break;
    }
    }
}

void textOperation(Program& program, Objects& objects, int which) {
    const GpGraphics g = objects.graphics;
    switch (which) {
    case 0:
        makeFont(program, objects);
        break;
    case 1: {
        const int high = program.byte();
        // The high byte is read first, in its own statement. For example, 0x12 then 0x34 give the
        // flags 0x1234.
        GdipSetStringFormatFlags(objects.format, high << 8 | program.byte());
        GdipSetStringFormatAlign(objects.format, static_cast<StringAlignment>(program.choice(4)));
        GdipSetStringFormatLineAlign(objects.format,
                                     static_cast<StringAlignment>(program.choice(4)));
        GdipSetStringFormatTrimming(objects.format, static_cast<StringTrimming>(program.choice(7)));
        GdipSetStringFormatHotkeyPrefix(objects.format, program.choice(4));
        break;
    }
    case 2: {
        std::array<REAL, 4> stops{};
        for (REAL& stop : stops) {
            stop = program.real();
        }
        const REAL firstOffset = program.real();
        // Four stops are read whatever the count, and the count runs from 0 to 4, so it never
        // exceeds the array.
        GdipSetStringFormatTabStops(objects.format, firstOffset, program.choice(5), stops.data());
        break;
    }
    case 3: {
        const std::vector<WCHAR> text = program.text();
        const GpRectF r = program.rect();
        GdipDrawString(g, text.data(), static_cast<INT>(text.size()), objects.font, &r,
                       objects.format, objects.brush);
        break;
    }
    case 4: {
        const std::vector<WCHAR> text = program.text();
        const GpRectF r = program.rect();
        GpRectF box{};
        INT fitted = 0;
        INT lines = 0;
        GdipMeasureString(g, text.data(), static_cast<INT>(text.size()), objects.font, &r,
                          objects.format, &box, &fitted, &lines);
        break;
    }
    case 5: {
        const std::vector<WCHAR> text = program.text();
        // The braced list reads in order: first and length of range one, from 0 to 7, then of
        // range two, from -4 to 11. So negative starts and lengths are reached.
        const CharacterRange ranges[2] = {{program.byte() % 8, program.byte() % 8},
                                          {program.byte() % 16 - 4, program.byte() % 16 - 4}};
        GdipSetStringFormatMeasurableCharacterRanges(objects.format, 2, ranges);
        const GpRectF r = program.rect();
        std::array<GpRegion, 2> regions{};
        GdipCreateRegion(&regions[0]);
        GdipCreateRegion(&regions[1]);
        GdipMeasureCharacterRanges(g, text.data(), static_cast<INT>(text.size()), objects.font, &r,
                                   objects.format, 2, regions.data());
        GdipDeleteRegion(regions[0]);
        GdipDeleteRegion(regions[1]);
        break;
    }
    default: {
        const std::vector<WCHAR> text = program.text();
        // One position for each unit, and at least one, so empty text still passes a real array.
        std::vector<GpPointF> positions(std::max<std::size_t>(text.size(), 1));
        for (GpPointF& position : positions) {
            position = {program.real(), program.real()};
        }
        const INT flags = program.choice(16);
        // A 0 choice passes no matrix and reads no matrix bytes. The 0 handle then goes to
        // GdipDeleteMatrix as it stands.
        const GpMatrix matrix = program.choice(2) == 0 ? 0 : matrixFrom(program);
        GdipDrawDriverString(g, reinterpret_cast<const UINT16*>(text.data()),
                             static_cast<INT>(text.size()), objects.font, objects.brush,
                             positions.data(), flags, matrix);
        GdipDeleteMatrix(matrix);
        break;
    }
    }
}

void imageOperation(Program& program, Objects& objects, int which) {
    const GpGraphics g = objects.graphics;
    switch (which) {
    case 0: {
        const GpRectF d = program.rect();
        const GpRectF s = program.rect();
        GdipDrawImageRectRect(g, objects.picture, d.X, d.Y, d.Width, d.Height, s.X, s.Y, s.Width,
                              s.Height, static_cast<GpUnit>(program.choice(8)), objects.attributes,
                              nullptr, nullptr);
        break;
    }
    case 1: {
        const GpPointF points[3] = {{program.real(), program.real()},
                                    {program.real(), program.real()},
                                    {program.real(), program.real()}};
        const GpRectF s = program.rect();
        GdipDrawImagePointsRect(g, objects.picture, points, 3, s.X, s.Y, s.Width, s.Height,
                                UnitPixel, objects.attributes, nullptr, nullptr);
        break;
    }
    case 2: {
        ColorMatrix matrix{};
        // 25 reals fill the 5 x 5 colour matrix row by row.
        for (auto& row : matrix.m) {
            for (REAL& value : row) {
                value = program.real();
            }
        }
        const auto type = static_cast<ColorAdjustType>(program.choice(6));
        GdipSetImageAttributesColorMatrix(objects.attributes, type, 1, &matrix, nullptr,
                                          static_cast<ColorMatrixFlags>(program.choice(3)));
        break;
    }
    case 3: {
        const auto gammaType = static_cast<ColorAdjustType>(program.choice(6));
        GdipSetImageAttributesGamma(objects.attributes, gammaType, 1, program.real());
        const auto thresholdType = static_cast<ColorAdjustType>(program.choice(6));
        GdipSetImageAttributesThreshold(objects.attributes, thresholdType, 1, program.real());
        break;
    }
    case 4: {
        const auto wrap = static_cast<GpWrapMode>(program.choice(6));
        const ARGB border = program.colour();
        GdipSetImageAttributesWrapMode(objects.attributes, wrap, border, program.choice(2));
        break;
    }
    case 5: {
        GpTexture texture = 0;
        // A texture over the picture with a wrap mode from 0 to 5, then the matrix. It becomes the
        // brush, so later fills and text paint the picture, and a failed creation leaves the brush
        // 0.
        GdipCreateTexture(objects.picture, static_cast<GpWrapMode>(program.choice(6)), &texture);
        const GpMatrix matrix = matrixFrom(program);
        GdipSetTextureTransform(texture, matrix);
        GdipDeleteMatrix(matrix);
        replaceBrush(objects, texture);
        break;
    }
    case 6: {
        GpSolidFill solid = 0;
        GdipCreateSolidFill(program.colour(), &solid);
        replaceBrush(objects, solid);
        break;
    }
    default: {
        // A blur of the picture the texture and image draws use.
        static constexpr GUID kBlurEffect{
            0x633C80A4, 0x1843, 0x482B, {0x9E, 0xF2, 0xBE, 0x28, 0x34, 0xC5, 0xFD, 0xD4}};
        GpEffect effect = 0;
        if (GdipCreateEffect(kBlurEffect, &effect) == Ok) {
            struct {
                float radius;
                BOOL expandEdge;
            } parameters{program.real(), program.choice(2)};
            GdipSetEffectParameters(effect, &parameters, sizeof parameters);
            // The blur changes objects.picture itself. Later image draws and new textures
            // therefore see the blurred pixels, which is why the picture is cloned at creation.
            GdipBitmapApplyEffect(objects.picture, effect, nullptr, 0, nullptr, nullptr);
            GdipDeleteEffect(effect);
        }
        break;
    }
    }
}

void run(Program& program, Objects& objects) {
    // Each opcode splits into a family in its top three bits and a case in its low five. For
    // example, 0xC3 gives family 6, case 3, drawing a string. 0x45 gives family 2, case 5, closing
    // a figure.
    std::size_t costly = 0;
    for (std::size_t operation = 0; operation < kMaxOperations && !program.done(); ++operation) {
        const std::uint8_t opcode = program.byte();
        const int which = opcode & 0x1F;
        const int family = opcode >> 5;
        // Shapes, regions, text and images count as costly; paths, pens and graphics state do not.
        const bool costs = family <= 1 || family >= 5;
        // The count is raised before the test, so twelve costly operations run and the thirteenth
        // ends the input.
        if (costs && ++costly > kMaxCostlyOperations) {
            break;
        }
        switch (family) {
        case 0:
        case 1:
            // Family 0 and 1 both reach shapes, and the modulo folds the case: for example, case
            // 20 becomes 6, drawing Beziers.
            shapeOperation(program, objects, which % 14);
            break;
        case 2:
            pathOperation(program, objects, which % 8);
            break;
        case 3:
            penOperation(program, objects, which % 10);
            break;
        case 4:
            stateOperation(program, objects, which % 15);
            break;
        case 5:
            regionOperation(program, objects, which % 5);
            break;
        case 6:
            textOperation(program, objects, which % 7);
            break;
        default:
            imageOperation(program, objects, which % 8);
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vellumark::fuzz::StartLibraryOnce();
    // The header reads the format, width, height and recording choice in that order. makeFont then
    // reads its own bytes before the first opcode.
    Program program({data, size});
    const PixelFormat format = kFormats[static_cast<std::size_t>(program.choice(kFormats.size()))];
    // byte % 64 + 1 gives 1 to 64. For example, 200 gives 9.
    const INT width = 1 + program.byte() % 64;
    const INT height = 1 + program.byte() % 64;
    const bool recorded = program.choice(2) == 1;

    GpBitmap surface = 0;
    // Without a surface there is nothing to draw on, so the input ends here.
    if (GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &surface) != Ok) {
        return 0;
    }
    GpMetafile metafile = 0;
    {
        Objects objects;
        // A default pen, a half-transparent brush, an empty path and region and a plain format, so
        // every operation has objects to use from the start.
        GdipCreatePen1(0xFF204080, 1.5f, UnitPixel, &objects.pen);
        GpSolidFill solid = 0;
        GdipCreateSolidFill(0x80C04020, &solid);
        objects.brush = solid;
        GdipCreatePath(FillModeAlternate, &objects.path);
        GdipCreateRegion(&objects.region);
        GdipCreateStringFormat(0, 0, &objects.format);
        GdipCreateImageAttributes(&objects.attributes);
        std::array<ARGB, 16> pixels{};
        // Opaque pixels of varying colour: for example, i = 1 gives 0xFF10F0E1. The stride of 16
        // bytes is 4 pixels of 4 bytes each.
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = 0xFF000000u | static_cast<ARGB>(i * 0x10F0E1u);
        }
        GdipCreateBitmapFromScan0(4, 4, 16, PixelFormat32bppARGB,
                                  reinterpret_cast<BYTE*>(pixels.data()), &objects.picture);
        GpBitmap ownPicture = 0;
        // The first bitmap draws its pixels from the stack array here, which blur effects would
        // write into and which ends with this block. The clone keeps pixels of its own.
        GdipCloneImage(objects.picture, &ownPicture); // effects change it: no borrowed pixels
        GdipDisposeImage(objects.picture);
        objects.picture = ownPicture;
        makeFont(program, objects);

        if (recorded) {
            const GpRectF frame{0, 0, static_cast<REAL>(width), static_cast<REAL>(height)};
            // Records at the surface's size in pixels, so playback later maps the drawing onto the
            // whole surface.
            GdipRecordMetafile(0, EmfTypeEmfPlusDual, &frame, MetafileFrameUnitPixel, nullptr,
                               &metafile);
            GdipGetImageGraphicsContext(metafile, &objects.graphics);
        } else {
            GdipGetImageGraphicsContext(surface, &objects.graphics);
        }
        run(program, objects);
        // The graphics is deleted inside the block, so it is released before the objects it drew
        // with. For a metafile, this also ends the recording before playback below.
        GdipDeleteGraphics(objects.graphics);
    }
    if (metafile != 0) {
        GpGraphics onSurface = 0;
        if (GdipGetImageGraphicsContext(surface, &onSurface) == Ok) {
            // Plays the recorded calls onto the surface, stretched to its full size.
            GdipDrawImageRect(onSurface, metafile, 0, 0, static_cast<REAL>(width),
                              static_cast<REAL>(height));
            GdipDeleteGraphics(onSurface);
        }
        GdipDisposeImage(metafile);
    }
    GdipDisposeImage(surface);
    return 0;
}
