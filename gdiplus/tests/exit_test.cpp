// A program may return from main without shutting the library down: whatever
// it leaves alive, of every kind, its exit is clean (no crash, no hang, no
// leak report), and a recording left open does not write over the file it
// was to replace. Each kind runs in a child process of its own.
#include "gdiplus/gdiplus.h"
#include "support/font_files.h"
#include "support/started_library.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace vellumark::gdiplus::testing {
namespace {

// Effect identifier that the "effect" child passes to GdipCreateEffect; it is used exactly as
// written.
constexpr GUID kBlurEffect = {
    0x633C80A4, 0x1843, 0x482B, {0x9E, 0xF2, 0xBE, 0x28, 0x34, 0xC5, 0xFD, 0xD4}};

// Creates an 8x8 ARGB bitmap from no caller buffer (stride 0) and hands it back undeleted, because
// the children are meant to exit with it alive; on failure the EXPECT records it and 0 is
// returned.
GpBitmap someBitmap() {
    GpBitmap bitmap = 0;
    EXPECT_EQ(GdipCreateBitmapFromScan0(8, 8, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    return bitmap;
}

// The bitmap under this graphics is never kept in a variable, so both the surface and its bitmap
// stay alive until the process exits.
GpGraphics someSurface() {
    GpGraphics graphics = 0;
    EXPECT_EQ(GdipGetImageGraphicsContext(someBitmap(), &graphics), Ok);
    return graphics;
}

// Collection 0 makes the lookup go to the installed fonts; the family returned is never deleted.
GpFontFamily installedFamily() {
    GpFontFamily family = 0;
    EXPECT_EQ(GdipCreateFontFamilyFromName(wide(u"DejaVu Sans").data(), 0, &family), Ok);
    return family;
}

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector, since
// the iterator built on a closed filebuf already equals the end iterator.
std::vector<char> contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Pairs a label, streamed into the failure message, with an action that creates objects and keeps
// no handle to free them.
struct LeftAlive {
    const char* kind;
    std::function<void()> make;
};

// The fixture adds nothing of its own; everything this test needs comes from StartedLibrary and
// the helpers above.
class ExitWithoutShutdown : public StartedLibrary {};

TEST_F(ExitWithoutShutdown, LeavesEveryKindOfObjectBehindCleanly) {
    // In the threadsafe style each child re-runs this test body from the top up to its own
    // EXPECT_EXIT. So every child rewrites the earlier file and records a played file named after
    // its own process id before running its action.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The name is fixed, so it is the same in the parent and in every child; the check at the end
    // relies on that.
    const std::string recorded =
        (std::filesystem::temp_directory_path() / "vellumark_exit_recording.emf").string();
    {
        // Known contents that an open recording flushed at exit would overwrite, which the check
        // after the loop would then catch.
        std::ofstream earlier(recorded, std::ios::binary);
        earlier << "an earlier file";
    }
    // A finished recording for the child that loads and plays a metafile.
    const std::string played = (std::filesystem::temp_directory_path() /
                                ("vellumark_exit_played_" + std::to_string(::getpid()) + ".emf"))
                                   .string();
    {
        const GpRectF frame{0, 0, 20, 20};
        GpMetafile metafile = 0;
        // Each byte of the path becomes one UTF-16 unit, which carries the path intact only when
        // it is ASCII. The reference device is 0 and the frame is 20x20 in pixel units.
        ASSERT_EQ(GdipRecordMetafileFileName(
                      wide(std::u16string(played.begin(), played.end())).data(), 0,
                      EmfTypeEmfPlusDual, &frame, MetafileFrameUnitPixel, nullptr, &metafile),
                  Ok);
        GpGraphics recording = 0;
        ASSERT_EQ(GdipGetImageGraphicsContext(metafile, &recording), Ok);
        EXPECT_EQ(GdipGraphicsClear(recording, 0xFF0000FF), Ok);
        // Unlike the "recording left open" child, both the graphics and then the metafile are
        // released here, so a finished file is left for playback.
        GdipDeleteGraphics(recording);
        GdipDisposeImage(metafile);
    }
    // Every action drops its handles on purpose. Several of them chain helpers, so one child
    // leaves several kinds alive at once, for example a bitmap plus a texture brush.
    const std::vector<LeftAlive> kinds = {
        {"bitmap", [] { someBitmap(); }},
        {"surface", [] { someSurface(); }},
        {"solid brush",
         [] {
             GpSolidFill brush = 0;
             EXPECT_EQ(GdipCreateSolidFill(0xFF112233, &brush), Ok);
         }},
        {"texture brush",
         [] {
             GpTexture brush = 0;
             EXPECT_EQ(GdipCreateTexture(someBitmap(), WrapModeTile, &brush), Ok);
         }},
        {"pen",
         [] {
             GpPen pen = 0;
             EXPECT_EQ(GdipCreatePen1(0xFF000000, 2, UnitPixel, &pen), Ok);
         }},
        {"path",
         [] {
             GpPath path = 0;
             EXPECT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
             EXPECT_EQ(GdipAddPathEllipse(path, 0, 0, 10, 10), Ok);
         }},
        {"region",
         [] {
             GpRegion region = 0;
             EXPECT_EQ(GdipCreateRegion(&region), Ok);
         }},
        {"matrix",
         [] {
             GpMatrix matrix = 0;
             EXPECT_EQ(GdipCreateMatrix(&matrix), Ok);
         }},
        {"installed family and font",
         [] {
             GpFont font = 0;
             EXPECT_EQ(GdipCreateFont(installedFamily(), 12, FontStyleBold, UnitPixel, &font), Ok);
         }},
        {"private collection from a file, its family and font",
         [] {
             GpFontCollection collection = 0;
             EXPECT_EQ(GdipNewPrivateFontCollection(&collection), Ok);
             EXPECT_EQ(GdipPrivateAddFontFile(collection, wideFromFile(kDejaVuSansPath).data()),
                       Ok);
             GpFontFamily family = 0;
             EXPECT_EQ(
                 GdipCreateFontFamilyFromName(wide(u"DejaVu Sans").data(), collection, &family),
                 Ok);
             GpFont font = 0;
             EXPECT_EQ(GdipCreateFont(family, 12, FontStyleRegular, UnitPixel, &font), Ok);
         }},
        {"private collection from memory",
         [] {
             const std::vector<char> bytes = contentsOf(kDejaVuSansPath);
             GpFontCollection collection = 0;
             EXPECT_EQ(GdipNewPrivateFontCollection(&collection), Ok);
             EXPECT_EQ(
                 GdipPrivateAddMemoryFont(collection, bytes.data(), static_cast<INT>(bytes.size())),
                 Ok);
         }},
        {"string format",
         [] {
             GpStringFormat format = 0;
             EXPECT_EQ(GdipCreateStringFormat(0, 0, &format), Ok);
         }},
        {"image attributes",
         [] {
             GpImageAttributes attributes = 0;
             EXPECT_EQ(GdipCreateImageAttributes(&attributes), Ok);
         }},
        {"effect",
         [] {
             GpEffect effect = 0;
             EXPECT_EQ(GdipCreateEffect(kBlurEffect, &effect), Ok);
         }},
        {"cached bitmap",
         [] {
             GpCachedBitmap cached = 0;
             EXPECT_EQ(GdipCreateCachedBitmap(someBitmap(), someSurface(), &cached), Ok);
         }},
        {"text drawn, fonts cached",
         [] {
             GpFont font = 0;
             EXPECT_EQ(GdipCreateFont(installedFamily(), 12, FontStyleRegular, UnitPixel, &font),
                       Ok);
             const GpRectF rect{0, 0, 40, 20};
             GpSolidFill brush = 0;
             EXPECT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
             // A length of -1 takes the string up to its terminator; the string format argument is
             // 0.
             EXPECT_EQ(GdipDrawString(someSurface(), wide(u"Ab").data(), -1, font, &rect, 0, brush),
                       Ok);
         }},
        {"metafile loaded from a file and played",
         [&played] {
             GpMetafile metafile = 0;
             EXPECT_EQ(GdipCreateMetafileFromFile(
                           wide(std::u16string(played.begin(), played.end())).data(), &metafile),
                       Ok);
             EXPECT_EQ(GdipDrawImageRect(someSurface(), metafile, 0, 0, 8, 8), Ok);
         }},
        {"recording left open",
         [&recorded] {
             const GpRectF frame{0, 0, 20, 20};
             GpMetafile metafile = 0;
             EXPECT_EQ(GdipRecordMetafileFileName(
                           wide(std::u16string(recorded.begin(), recorded.end())).data(), 0,
                           EmfTypeEmfPlusDual, &frame, MetafileFrameUnitPixel, nullptr, &metafile),
                       Ok);
             GpGraphics recording = 0;
             EXPECT_EQ(GdipGetImageGraphicsContext(metafile, &recording), Ok);
             // The graphics and metafile stay open when std::exit runs, so the file under
             // recording is never finished by the program.
             EXPECT_EQ(GdipGraphicsClear(recording, 0xFF00FF00), Ok);
         }},
    };
    // Each child runs one action and then std::exit(0). It passes only on exit code 0, and the
    // empty pattern accepts any stderr output; a crash or any other code fails with the kind's
    // label.
    for (const LeftAlive& left : kinds) {
        EXPECT_EXIT(
            {
                left.make();
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << left.kind;
    }
    // Read after every child has ended: the text written earlier must still be there, so no open
    // recording replaced the file.
    const std::vector<char> after = contentsOf(recorded);
    EXPECT_EQ(std::string(after.begin(), after.end()), "an earlier file");
    // Removes this process's two files.
    std::remove(recorded.c_str());
    std::remove(played.c_str());
}

} // namespace
} // namespace vellumark::gdiplus::testing
