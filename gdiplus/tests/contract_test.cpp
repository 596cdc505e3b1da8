// The flat API's promise that no misuse of a handle crashes the process.
//
// One row per exported function. Every row is called before start-up, then
// with valid arguments, then with each handle argument replaced in turn by
// 0, a stale handle, made-up numbers and a handle of the wrong kind, and,
// where the function has them, with a null output pointer and with an
// out-of-range enumeration value. When a
// function is added to the header it must get a row here: the coverage test
// at the end fails otherwise.
#include "gdiplus/gdi.h"
#include "gdiplus/gdiplus.h"
#include "image_fixtures.h"
#include "metafile_fixtures.h"
#include "support/header_functions.h"
#include "support/started_library.h"

#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace vellumark::gdiplus::testing {
namespace {

// Tests, one row per exported function, that the flat API answers misuse with a status instead of
// crashing. Each Row in rows() pairs a function's name with the handle kinds it takes and a lambda
// that makes the call from an Args. The parameterised FlatApiContract fixture fills those handles
// with live objects from createLive, then swaps in zero, stale, wrong-kind and made-up handles, a
// null output or an out-of-range enumeration. Helpers such as metafileBytes, metafileFile and
// enhMetafileHandle build each shared input once in a function-local static and hand out the same
// object on every later call. The coverage test checks the row names against the functions the
// header declares.
const WCHAR kDejaVuSans[] = {'D', 'e', 'j', 'a', 'V', 'u', ' ', 'S', 'a', 'n', 's', 0};
const WCHAR kDejaVuSansFile[] = {'/', 'u', 's', 'r', '/', 's', 'h', 'a', 'r', 'e', '/', 'f',
                                 'o', 'n', 't', 's', '/', 't', 'r', 'u', 'e', 't', 'y', 'p',
                                 'e', '/', 'd', 'e', 'j', 'a', 'v', 'u', '/', 'D', 'e', 'j',
                                 'a', 'V', 'u', 'S', 'a', 'n', 's', '.', 't', 't', 'f', 0};

// Reads the font file once on first call. The vector is empty when the file cannot be opened,
// because the stream then yields no characters.
const std::vector<char>& dejaVuSansBytes() {
    static const std::vector<char> bytes = [] {
        std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(file), {});
    }();
    return bytes;
}
// Metafile inputs made without the library, so rows may use them before
// start-up too.
const std::vector<std::uint8_t>& metafileBytes() {
    // Built on first use and kept for the whole run, so every row reads the same bytes.
    static const std::vector<std::uint8_t> bytes = redSquareEmfPlus(true);
    return bytes;
}
const WCHAR* metafileFile() {
    // The name is a static string, so the returned pointer stays valid for the rest of the
    // process; the file is written only once.
    static const std::u16string name = writeTempFile("contract_picture.emf", metafileBytes());
    return reinterpret_cast<const WCHAR*>(name.c_str());
}
const WCHAR* wmfFile() {
    static const std::u16string name = writeTempFile("contract_picture.wmf", placeableWmf());
    return reinterpret_cast<const WCHAR*>(name.c_str());
}
const WCHAR* recordingFile() {
    // An empty file, written once, that rows can use as a path to record a metafile into.
    static const std::u16string name = writeTempFile("contract_recording.emf", {});
    return reinterpret_cast<const WCHAR*>(name.c_str());
}
// GDI metafile handles of the same pictures; GDI objects need no start.
HENHMETAFILE enhMetafileHandle() {
    // Created once and never deleted, so every row that asks gets the same GDI handle.
    static const HENHMETAFILE handle = GdiplusGdiSetEnhMetaFileBits(
        static_cast<UINT>(metafileBytes().size()), metafileBytes().data());
    return handle;
}
HMETAFILE wmfHandle() {
    static const std::vector<std::uint8_t> plain = [] {
        const std::vector<std::uint8_t> placeable = placeableWmf();
        // The plain bytes are the placeable fixture with its first 22 bytes dropped.
        return std::vector<std::uint8_t>(placeable.begin() + 22, placeable.end());
    }();
    static const HMETAFILE handle =
        GdiplusGdiSetMetaFileBitsEx(static_cast<UINT>(plain.size()), plain.data());
    return handle;
}
WmfPlaceableFileHeader wmfFrame() {
    return WmfPlaceableFileHeader{0x9AC6CDD7, 0, 0, 0, 40, 30, 96, 0, 0};
}
// Enumeration callback that counts the records it sees into the int that `count` points to. A null
// `count` is ignored, and returning 1 lets the enumeration go on.
BOOL countRecord(EmfPlusRecordType, UINT, UINT, const BYTE*, void* count) {
    if (count != nullptr) {
        ++*static_cast<int*>(count);
    }
    return 1;
}
// Enumerates the metafile onto the surface, playing its first record from
// inside the callback; the enumeration's status, or else the play's.
GpStatus playFirstRecordOnto(GpGraphics surface, GpMetafile metafile) {
    // The callback's only state. The status starts as GenericError, so if no record ever reaches
    // the callback, that is the result.
    struct Play {
        GpMetafile metafile;
        GpStatus status;
    } play{metafile, GenericError};
    const GpPointF at{0, 0};
    const GpStatus enumerated = GdipEnumerateMetafileDestPoint(
        surface, metafile, &at,
        [](EmfPlusRecordType type, UINT flags, UINT size, const BYTE* data, void* opaque) -> BOOL {
            auto* p = static_cast<Play*>(opaque);
            p->status = GdipPlayMetafileRecord(p->metafile, type, flags, size, data);
            // Returning 0 stops the enumeration after the first record, so exactly one record is
            // played.
            return 0;
        },
        &play, 0);
    // A failed enumeration wins; otherwise the result is whatever GdipPlayMetafileRecord returned
    // inside the callback.
    return enumerated != Ok ? enumerated : play.status;
}

// The published blur effect, live in every effect row.
constexpr GUID kBlurEffect = {
    0x633C80A4, 0x1843, 0x482B, {0x9E, 0xF2, 0xBE, 0x28, 0x34, 0xC5, 0xFD, 0xD4}};

// What a handle argument must be.
enum class HandleKind {
    Matrix,
    Brush,
    SolidFill,
    Image,
    Bitmap,
    Graphics,
    Texture,
    ImageAttributes,
    Pen,
    Path,
    Region,
    DeviceContext,
    CachedBitmap,
    StringFormat,
    FontFamily,
    Font,
    FontCollection,
    Effect,
    Metafile
};

// The arguments a row's call is made with.
struct Args {
    // One slot per handle argument, in the order of Row::handles, so a row may name at most three
    // handle kinds.
    std::array<GpHandle, 3> handles{};
    bool nullOutput = false;
    bool badEnum = false;

    // Rows route their output pointer through this, so that setting nullOutput turns it into
    // nullptr without touching each lambda.
    template <typename T> T* out(T& value) const { return nullOutput ? nullptr : &value; }
    // With badEnum set, the order passed is 2, the value these rows use as out of range.
    GpMatrixOrder order() const { return badEnum ? 2 : MatrixOrderAppend; }
    GpHandle h(std::size_t i) const { return handles[i]; }
};

// The row's name must match the header's function name: it becomes the test name and is checked by
// the coverage test. hasOutput and hasEnum say whether the call honours Args::nullOutput and
// Args::badEnum, and only then are those cases run.
struct Row {
    const char* name;
    std::vector<HandleKind> handles;
    bool hasOutput = false;
    bool hasEnum = false;
    GpStatus (*call)(const Args&) = nullptr;
};

std::ostream& operator<<(std::ostream& os, const Row& row) {
    return os << row.name;
}

const std::vector<Row>& rows() {
    using K = HandleKind;
    // Built once; the included row files continue the same brace list, so each of them must end
    // its last row with a comma.
    static const std::vector<Row> table = {
        // Matrix.
        {"GdipCreateMatrix",
         {},
         true,
         false,
         [](const Args& a) {
             GpMatrix m = 0;
             return GdipCreateMatrix(a.out(m));
         }},
        {"GdipCreateMatrix2",
         {},
         true,
         false,
         [](const Args& a) {
             GpMatrix m = 0;
             return GdipCreateMatrix2(1, 0, 0, 1, 0, 0, a.out(m));
         }},
        {"GdipCloneMatrix",
         {K::Matrix},
         true,
         false,
         [](const Args& a) {
             GpMatrix m = 0;
             return GdipCloneMatrix(a.h(0), a.out(m));
         }},
        {"GdipDeleteMatrix",
         {K::Matrix},
         false,
         false,
         [](const Args& a) { return GdipDeleteMatrix(a.h(0)); }},
        {"GdipSetMatrixElements",
         {K::Matrix},
         false,
         false,
         [](const Args& a) { return GdipSetMatrixElements(a.h(0), 1, 0, 0, 1, 0, 0); }},
        {"GdipGetMatrixElements",
         {K::Matrix},
         true,
         false,
         [](const Args& a) {
             std::array<REAL, 6> e{};
             // Array outputs cannot go through Args::out, so the null case is chosen here by hand;
             // the same applies to the point arrays below.
             return GdipGetMatrixElements(a.h(0), a.nullOutput ? nullptr : e.data());
         }},
        {"GdipMultiplyMatrix",
         {K::Matrix, K::Matrix},
         false,
         true,
         [](const Args& a) { return GdipMultiplyMatrix(a.h(0), a.h(1), a.order()); }},
        {"GdipTranslateMatrix",
         {K::Matrix},
         false,
         true,
         [](const Args& a) { return GdipTranslateMatrix(a.h(0), 1, 2, a.order()); }},
        {"GdipScaleMatrix",
         {K::Matrix},
         false,
         true,
         [](const Args& a) { return GdipScaleMatrix(a.h(0), 2, 3, a.order()); }},
        {"GdipRotateMatrix",
         {K::Matrix},
         false,
         true,
         [](const Args& a) { return GdipRotateMatrix(a.h(0), 30, a.order()); }},
        {"GdipInvertMatrix",
         {K::Matrix},
         false,
         false,
         [](const Args& a) { return GdipInvertMatrix(a.h(0)); }},
        {"GdipTransformMatrixPoints",
         {K::Matrix},
         true,
         false,
         [](const Args& a) {
             std::array<GpPointF, 2> pts{};
             return GdipTransformMatrixPoints(a.h(0), a.nullOutput ? nullptr : pts.data(), 2);
         }},
        {"GdipTransformMatrixPointsI",
         {K::Matrix},
         true,
         false,
         [](const Args& a) {
             std::array<GpPoint, 2> pts{};
             return GdipTransformMatrixPointsI(a.h(0), a.nullOutput ? nullptr : pts.data(), 2);
         }},
        {"GdipIsMatrixInvertible",
         {K::Matrix},
         true,
         false,
         [](const Args& a) {
             BOOL r = 0;
             return GdipIsMatrixInvertible(a.h(0), a.out(r));
         }},
        {"GdipIsMatrixIdentity",
         {K::Matrix},
         true,
         false,
         [](const Args& a) {
             BOOL r = 0;
             return GdipIsMatrixIdentity(a.h(0), a.out(r));
         }},
        // Brushes.
        {"GdipCreateSolidFill",
         {},
         true,
         false,
         [](const Args& a) {
             GpSolidFill b = 0;
             return GdipCreateSolidFill(0xFF112233, a.out(b));
         }},
        {"GdipGetSolidFillColor",
         {K::SolidFill},
         true,
         false,
         [](const Args& a) {
             ARGB c = 0;
             return GdipGetSolidFillColor(a.h(0), a.out(c));
         }},
        {"GdipSetSolidFillColor",
         {K::SolidFill},
         false,
         false,
         [](const Args& a) { return GdipSetSolidFillColor(a.h(0), 0x80FFFFFF); }},
        {"GdipCloneBrush",
         {K::Brush},
         true,
         false,
         [](const Args& a) {
             GpBrush b = 0;
             return GdipCloneBrush(a.h(0), a.out(b));
         }},
        {"GdipDeleteBrush",
         {K::Brush},
         false,
         false,
         [](const Args& a) { return GdipDeleteBrush(a.h(0)); }},
        {"GdipGetBrushType",
         {K::Brush},
         true,
         false,
         [](const Args& a) {
             GpBrushType t = 0;
             return GdipGetBrushType(a.h(0), a.out(t));
         }},
    // Images, bitmaps, encoders and property items.
#include "effect_contract_rows.inc"
#include "image_contract_rows.inc"
#include "pixel_access_contract_rows.inc"
    // Drawing surfaces, shapes, pens, paths, textures and image attributes.
#include "coordinate_clip_contract_rows.inc"
#include "graphics_contract_rows.inc"
    // Surfaces on device contexts and windows.
#include "surface_dc_contract_rows.inc"
    // Regions.
#include "draw_image_contract_rows.inc"
#include "image_attributes_contract_rows.inc"
#include "region_contract_rows.inc"
    // String formats.
#include "string_format_contract_rows.inc"
    // Font families, collections, fonts; drawing and measuring text.
#include "text_contract_rows.inc"
    // Metafiles.
#include "metafile_contract_rows.inc"
    };
    return table;
}

// Functions with lifecycle semantics of their own, tested in startup_test.
const std::set<std::string> kLifecycleFunctions = {"GdiplusStartup", "GdiplusShutdown", "GdipAlloc",
                                                   "GdipFree"};
// Functions that fail by design on this platform, tested in their own suites.
const std::set<std::string> kAlwaysFailing = {"GdipCreateBitmapFromResource"};

// Surfaces, textures, attributes, pens, paths, regions and string formats; 0
// for other kinds.
GpHandle createLiveDrawingObject(HandleKind kind) {
    // Kinds that createLive handles itself (matrix, brush, solid fill, image, bitmap) reach the
    // default and come back 0, which tells the caller to use its own fallback.
    GpHandle handle = 0;
    switch (kind) {
    case HandleKind::Graphics:
        EXPECT_EQ(GdipGetImageGraphicsContext(makeBitmap(), &handle), Ok);
        break;
    case HandleKind::Texture:
        EXPECT_EQ(GdipCreateTexture(makeBitmap(), WrapModeTile, &handle), Ok);
        break;
    case HandleKind::ImageAttributes:
        EXPECT_EQ(GdipCreateImageAttributes(&handle), Ok);
        break;
    case HandleKind::Pen:
        EXPECT_EQ(GdipCreatePen1(0xFF000000, 1, UnitWorld, &handle), Ok);
        break;
    case HandleKind::Path:
        EXPECT_EQ(GdipCreatePath(FillModeAlternate, &handle), Ok);
        // The ellipse makes the path non-empty for rows that query or draw it.
        EXPECT_EQ(GdipAddPathEllipse(handle, 0, 0, 3, 2), Ok);
        break;
    case HandleKind::Region: {
        const GpRect rect{0, 0, 4, 3};
        EXPECT_EQ(GdipCreateRegionRectI(&rect, &handle), Ok);
        break;
    }
    case HandleKind::DeviceContext:
        handle = GdiplusGdiCreateCompatibleDC(0);
        EXPECT_NE(handle, 0u);
        break;
    case HandleKind::CachedBitmap: {
        // A cached bitmap needs a surface, so one is created by recursion and left alive. The Font
        // case below does the same with a font family.
        const GpGraphics surface = createLiveDrawingObject(HandleKind::Graphics);
        EXPECT_EQ(GdipCreateCachedBitmap(makeBitmap(), surface, &handle), Ok);
        break;
    }
    case HandleKind::StringFormat:
        EXPECT_EQ(GdipCreateStringFormat(0, 0, &handle), Ok);
        break;
    case HandleKind::FontFamily:
        EXPECT_EQ(GdipCreateFontFamilyFromName(kDejaVuSans, 0, &handle), Ok);
        break;
    case HandleKind::Font: {
        const GpFontFamily family = createLiveDrawingObject(HandleKind::FontFamily);
        EXPECT_EQ(GdipCreateFont(family, 12, FontStyleRegular, UnitPixel, &handle), Ok);
        break;
    }
    case HandleKind::FontCollection:
        EXPECT_EQ(GdipNewPrivateFontCollection(&handle), Ok);
        EXPECT_EQ(GdipPrivateAddFontFile(handle, kDejaVuSansFile), Ok);
        break;
    case HandleKind::Effect:
        EXPECT_EQ(GdipCreateEffect(kBlurEffect, &handle), Ok);
        break;
    case HandleKind::Metafile: {
        FakeStream stream(metafileBytes());
        EXPECT_EQ(GdipCreateMetafileFromStream(stream.stream(), &handle), Ok);
        break;
    }
    default:
        break;
    }
    return handle;
}

// Deletes a surface, attributes, pen, path, region or string format; false for
// other kinds.
bool deleteDrawingObject(HandleKind kind, GpHandle handle) {
    // Texture, Brush, SolidFill, Matrix, Image and Bitmap return false here, and createStale
    // deletes those itself.
    switch (kind) {
    case HandleKind::Graphics:
        EXPECT_EQ(GdipDeleteGraphics(handle), Ok);
        return true;
    case HandleKind::ImageAttributes:
        EXPECT_EQ(GdipDisposeImageAttributes(handle), Ok);
        return true;
    case HandleKind::Pen:
        EXPECT_EQ(GdipDeletePen(handle), Ok);
        return true;
    case HandleKind::Path:
        EXPECT_EQ(GdipDeletePath(handle), Ok);
        return true;
    case HandleKind::Region:
        EXPECT_EQ(GdipDeleteRegion(handle), Ok);
        return true;
    case HandleKind::DeviceContext:
        EXPECT_EQ(GdiplusGdiDeleteDC(handle), 1);
        return true;
    case HandleKind::CachedBitmap:
        EXPECT_EQ(GdipDeleteCachedBitmap(handle), Ok);
        return true;
    case HandleKind::StringFormat:
        EXPECT_EQ(GdipDeleteStringFormat(handle), Ok);
        return true;
    case HandleKind::FontFamily:
        EXPECT_EQ(GdipDeleteFontFamily(handle), Ok);
        return true;
    case HandleKind::Font:
        EXPECT_EQ(GdipDeleteFont(handle), Ok);
        return true;
    case HandleKind::FontCollection:
        // The collection delete takes the handle's address, unlike the other delete calls.
        EXPECT_EQ(GdipDeletePrivateFontCollection(&handle), Ok);
        return true;
    case HandleKind::Effect:
        EXPECT_EQ(GdipDeleteEffect(handle), Ok);
        return true;
    case HandleKind::Metafile:
        EXPECT_EQ(GdipDisposeImage(handle), Ok);
        return true;
    default:
        return false;
    }
}

// Images and bitmaps get a frame delay item, so each bitmap this makes carries at least one
// property item.
GpHandle createLive(HandleKind kind) {
    GpHandle handle = 0;
    if (kind == HandleKind::Image || kind == HandleKind::Bitmap) {
        handle = makeBitmap();
        std::uint32_t delay = 10;
        PropertyItem item{kFrameDelayTag, 4, PropertyTagTypeLong, &delay};
        EXPECT_EQ(GdipSetPropertyItem(handle, &item), Ok);
        return handle;
    }
    // A non-zero result means the kind was a drawing object. If its creation left the handle 0,
    // the code also falls through to a solid fill, and the failed EXPECT has already been
    // recorded.
    if (GpHandle drawing = createLiveDrawingObject(kind)) {
        return drawing;
    }
    if (kind == HandleKind::Matrix) {
        EXPECT_EQ(GdipCreateMatrix(&handle), Ok);
    } else {
        EXPECT_EQ(GdipCreateSolidFill(0xFF000000, &handle), Ok);
    }
    return handle;
}

// A live handle of some other kind than `kind` accepts.
GpHandle createWrongKind(HandleKind kind) {
    // A matrix handle for every kind except Matrix, which gets a solid fill instead.
    return createLive(kind == HandleKind::Matrix ? HandleKind::SolidFill : HandleKind::Matrix);
}

// Makes a live handle of the kind and deletes it, then returns the number that no longer names an
// object.
GpHandle createStale(HandleKind kind) {
    const GpHandle handle = createLive(kind);
    if (deleteDrawingObject(kind, handle)) {
        return handle;
    }
    // Textures land in the brush branch, since deleteDrawingObject does not take them.
    const GpStatus deleted = kind == HandleKind::Matrix ? GdipDeleteMatrix(handle)
                             : kind == HandleKind::Image || kind == HandleKind::Bitmap
                                 ? GdipDisposeImage(handle)
                                 : GdipDeleteBrush(handle);
    EXPECT_EQ(deleted, Ok);
    return handle;
}

class FlatApiContract : public StartedLibrary, public ::testing::WithParamInterface<Row> {
protected:
    // Each call creates fresh live objects, so no test step sees an object that an earlier call
    // deleted or changed.
    Args validArgs() const {
        Args args;
        for (std::size_t i = 0; i < GetParam().handles.size(); ++i) {
            args.handles[i] = createLive(GetParam().handles[i]);
        }
        return args;
    }

    // Calls the row with handle argument `index` replaced by `bad`.
    GpStatus callWithHandle(std::size_t index, GpHandle bad) const {
        // All the other handle arguments stay valid, so a failure can only come from the one
        // replaced handle.
        Args args = validArgs();
        args.handles[index] = bad;
        return GetParam().call(args);
    }
};

// The handles are made while the library runs and used after shutdown. The library is then started
// again and the new token stored in token_, where the shutdown call read it.
TEST_P(FlatApiContract, AnswersGdiplusNotInitializedBeforeStartUp) {
    const Args args = validArgs();
    GdiplusShutdown(token_);
    EXPECT_EQ(GetParam().call(args), GdiplusNotInitialized);
    token_ = startLibrary();
}

TEST_P(FlatApiContract, SucceedsWithValidArguments) {
    EXPECT_EQ(GetParam().call(validArgs()), Ok);
}

// For every handle slot, each bad value is tried in turn with the others valid; `live` only
// supplies the number that "next generation" is made from.
TEST_P(FlatApiContract, RejectsMisuseWithInvalidParameter) {
    for (std::size_t i = 0; i < GetParam().handles.size(); ++i) {
        const HandleKind kind = GetParam().handles[i];
        const GpHandle live = createLive(kind);
        const std::vector<std::pair<const char*, GpHandle>> bad = {
            {"zero", 0},
            {"stale", createStale(kind)},
            {"wrong kind", createWrongKind(kind)},
            {"all bits", 0xFFFFFFFFu},
            {"small number", 1},
            {"next generation", live + (1u << 20)},
        };
        for (const auto& [what, handle] : bad) {
            EXPECT_EQ(callWithHandle(i, handle), InvalidParameter)
                << "handle argument " << i << ": " << what;
        }
    }
    // The null-output and out-of-range-enumeration cases each start from fresh valid handles.
    if (GetParam().hasOutput) {
        Args args = validArgs();
        args.nullOutput = true;
        EXPECT_EQ(GetParam().call(args), InvalidParameter) << "null output";
    }
    if (GetParam().hasEnum) {
        Args args = validArgs();
        args.badEnum = true;
        EXPECT_EQ(GetParam().call(args), InvalidParameter) << "enumeration out of range";
    }
}

// The row name becomes the test name, so names must be unique and usable as test identifiers.
INSTANTIATE_TEST_SUITE_P(EveryFunction, FlatApiContract, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& param) {
                             return std::string(param.param.name);
                         });

TEST(FlatApiContractCoverage, EveryDeclaredFunctionHasARow) {
    // Lifecycle and always-failing functions count as covered without rows. A row that repeats one
    // of them, or another row, fails the insert check below.
    std::set<std::string> covered = kLifecycleFunctions;
    covered.insert(kAlwaysFailing.begin(), kAlwaysFailing.end());
    for (const Row& row : rows()) {
        EXPECT_TRUE(covered.insert(row.name).second) << "duplicate row " << row.name;
    }
    const std::set<std::string> declared = headerFunctions(VELLUMARK_GDIPLUS_HEADER);
    // An empty list from headerFunctions would let every check below pass without testing
    // anything.
    ASSERT_FALSE(declared.empty());
    for (const std::string& name : declared) {
        EXPECT_TRUE(covered.count(name)) << name << " has no row in the contract table";
    }
    // The reverse direction catches rows, or exclusion-list entries, whose function the header no
    // longer declares.
    for (const std::string& name : covered) {
        EXPECT_TRUE(declared.count(name)) << name << " is not declared in the header";
    }
}

} // namespace
} // namespace vellumark::gdiplus::testing
