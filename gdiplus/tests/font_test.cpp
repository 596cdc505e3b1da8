// Font families, collections and fonts against what the font files say.
#include "graphics_canvas.h"
#include "support/font_files.h"
#include "support/started_library.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace vellumark::gdiplus::testing {
namespace {

// UTF-8 as fontconfig gives names, to UTF-16 as the flat API takes them.
std::u16string utf16(const std::string& utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The length of each sequence comes from its lead byte alone: below 0x80 one byte, below
        // 0xE0 two, below 0xF0 three, otherwise four. Continuation bytes are not checked.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. For "é" (C3 A9): 0xC3 & 0x1F = 3, then 3 << 6 | 0x29 = 0xE9.
        char32_t point = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
        // A sequence cut short at the end of the string uses only the bytes present; i still
        // advances by the full length, which ends the loop.
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            point = point << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        }
        // Code points above the BMP become a surrogate pair. For U+1F600: 0xF600 >> 10 = 0x3D
        // gives 0xD83D, and 0xF600 & 0x3FF = 0x200 gives 0xDE00.
        if (point >= 0x10000) {
            point -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(point));
        }
        i += length;
    }
    return out;
}

class FontTest : public StartedLibrary {
protected:
    // Collection 0 means the installed fonts. A failed lookup records a failure and returns 0.
    GpFontFamily family(const std::u16string& name, GpFontCollection collection = 0) {
        GpFontFamily found = 0;
        EXPECT_EQ(GdipCreateFontFamilyFromName(wide(name).data(), collection, &found), Ok);
        return found;
    }

    // The zeroed buffer of LF_FACESIZE units guarantees a terminator, so the string stops at the
    // first null.
    static std::u16string nameOf(GpFontFamily family, LANGID language) {
        WCHAR name[LF_FACESIZE] = {};
        EXPECT_EQ(GdipGetFamilyName(family, name, language), Ok);
        return std::u16string(reinterpret_cast<const char16_t*>(name));
    }

    // Compares the regular-style metrics with the values FontFile reads from the font file. A
    // failed ASSERT returns only from this helper, so the calling test goes on.
    static void expectMetricsOf(GpFontFamily family, const FontFile& file) {
        UINT16 em = 0, ascent = 0, descent = 0, spacing = 0;
        ASSERT_EQ(GdipGetEmHeight(family, FontStyleRegular, &em), Ok);
        ASSERT_EQ(GdipGetCellAscent(family, FontStyleRegular, &ascent), Ok);
        ASSERT_EQ(GdipGetCellDescent(family, FontStyleRegular, &descent), Ok);
        ASSERT_EQ(GdipGetLineSpacing(family, FontStyleRegular, &spacing), Ok);
        EXPECT_EQ(em, file.emHeight());
        EXPECT_EQ(ascent, file.winAscent());
        EXPECT_EQ(descent, file.winDescent());
        EXPECT_EQ(spacing, file.lineSpacing());
    }
};

TEST_F(FontTest, FamilyMetricsAreTheFontFilesOwn) {
    expectMetricsOf(family(u"DejaVu Sans"), FontFile(kDejaVuSansPath));
    expectMetricsOf(family(u"WenQuanYi Micro Hei"), FontFile(kMicroHeiPath));
}

TEST_F(FontTest, FamiliesAreFoundByAnyOfTheirNamesAndNamedInALanguage) {
    // 0x0804, 0x0404 and 0x0409 are the standard Chinese (PRC), Chinese (Taiwan) and English (US)
    // LANGIDs. The test expects the simplified name, the traditional name and the English name
    // respectively.
    const GpFontFamily byChineseName = family(u"文泉驿微米黑");
    EXPECT_EQ(nameOf(byChineseName, 0), u"WenQuanYi Micro Hei");
    EXPECT_EQ(nameOf(byChineseName, 0x0804), u"文泉驿微米黑");
    EXPECT_EQ(nameOf(byChineseName, 0x0404), u"文泉驛微米黑");
    EXPECT_EQ(nameOf(byChineseName, 0x0409), u"WenQuanYi Micro Hei");
    expectMetricsOf(byChineseName, FontFile(kMicroHeiPath));
    // Lookup ignores case, and a language for which the family has no name of its own gets the
    // English name back.
    EXPECT_EQ(nameOf(family(u"dejavu SANS"), 0x0804), u"DejaVu Sans");

    // Starts nonzero so that the expected 0 proves a failed lookup clears its output.
    GpFontFamily missing = 7;
    EXPECT_EQ(GdipCreateFontFamilyFromName(wide(u"No Such Family 12345").data(), 0, &missing),
              FontFamilyNotFound);
    EXPECT_EQ(missing, 0u);
}

TEST_F(FontTest, GenericFamiliesAreInstalledFamilies) {
    GpFontFamily sans = 0, serif = 0, mono = 0;
    ASSERT_EQ(GdipGetGenericFontFamilySansSerif(&sans), Ok);
    ASSERT_EQ(GdipGetGenericFontFamilySerif(&serif), Ok);
    ASSERT_EQ(GdipGetGenericFontFamilyMonospace(&mono), Ok);
    // Each generic family must resolve again by its own name. Serif and monospace are not compared
    // with each other.
    for (GpFontFamily generic : {sans, serif, mono}) {
        GpFontFamily again = 0;
        EXPECT_EQ(GdipCreateFontFamilyFromName(wide(nameOf(generic, 0)).data(), 0, &again), Ok);
    }
    EXPECT_NE(nameOf(sans, 0), nameOf(mono, 0));
    EXPECT_NE(nameOf(sans, 0), nameOf(serif, 0));
}

TEST_F(FontTest, TheInstalledCollectionListsTheInstalledFamilies) {
    GpFontCollection installed = 0;
    ASSERT_EQ(GdipNewInstalledFontCollection(&installed), Ok);
    INT count = 0;
    ASSERT_EQ(GdipGetFontCollectionFamilyCount(installed, &count), Ok);
    // Needs at least two families, since two specific names are searched for below.
    ASSERT_GE(count, 2);
    std::vector<GpFontFamily> families(static_cast<std::size_t>(count));
    INT found = 0;
    ASSERT_EQ(GdipGetFontCollectionFamilyList(installed, count, families.data(), &found), Ok);
    EXPECT_EQ(found, count);
    std::vector<std::u16string> names;
    for (GpFontFamily listed : families) {
        names.push_back(nameOf(listed, 0));
    }
    EXPECT_NE(std::find(names.begin(), names.end(), u"DejaVu Sans"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u"WenQuanYi Micro Hei"), names.end());
    // The installed collection is not the caller's to delete or to add to.
    GpFontCollection copy = installed;
    EXPECT_EQ(GdipDeletePrivateFontCollection(&copy), InvalidParameter);
    EXPECT_EQ(GdipPrivateAddFontFile(installed, wideFromFile(kDejaVuSansPath).data()),
              InvalidParameter);
}

// Legacy names reach their own faces: text in "DejaVu Sans Condensed" and
// "DejaVu Sans Light" is as wide as those files say, not as the regular
// face's.
TEST_F(FontTest, FacesAreReachedByTheirLegacyNames) {
    struct Face {
        const char16_t* name;
        const char* file;
    };
    // Digits, which the fonts do not kern.
    const std::u16string text = u"0123456789";
    for (const Face face : {Face{u"DejaVu Sans", kDejaVuSansPath},
                            Face{u"DejaVu Sans Condensed",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf"},
                            Face{u"DejaVu Sans Light",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf"}}) {
        SCOPED_TRACE(face.file);
        const FontFile file(face.file);
        const GpFontFamily found = family(face.name);
        EXPECT_EQ(nameOf(found, 0), face.name);
        expectMetricsOf(found, file);
        GpFont font = 0;
        // At 64 pixels the expected width is the sum of advances × 64 / em; for example, 10240
        // design units on a 2048-unit em gives 320 pixels.
        ASSERT_EQ(GdipCreateFont(found, 64, FontStyleRegular, UnitPixel, &font), Ok);
        GpStringFormat typographic = 0;
        // The typographic format is used so the measured box can be compared with bare advances.
        ASSERT_EQ(GdipStringFormatGetGenericTypographic(&typographic), Ok);
        Canvas canvas(4, 4);
        // A zero-size layout rectangle places no limit on the text.
        const GpRectF unlimited{0, 0, 0, 0};
        GpRectF box{};
        ASSERT_EQ(GdipMeasureString(canvas.graphics, wide(text).data(), -1, font, &unlimited,
                                    typographic, &box, nullptr, nullptr),
                  Ok);
        EXPECT_NEAR(box.Width, file.advances(text) * 64.0 / file.emHeight(), 0.05);
    }
    // Guards the loop: if the condensed and regular advances were equal, the width check could not
    // tell the faces apart.
    EXPECT_NE(FontFile("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf").advances(text),
              FontFile(kDejaVuSansPath).advances(text));
}

// Fontconfig's own list is the reference: every family name it knows with a
// TrueType or OpenType face is found and listed once among the installed
// families (by one of its names); a name whose faces are all Type 1 or
// bitmaps is refused as not TrueType.
TEST_F(FontTest, TheInstalledListAndNameLookupFollowOneRule) {
    GpFontCollection installed = 0;
    ASSERT_EQ(GdipNewInstalledFontCollection(&installed), Ok);
    INT count = 0;
    ASSERT_EQ(GdipGetFontCollectionFamilyCount(installed, &count), Ok);
    std::vector<GpFontFamily> listed(static_cast<std::size_t>(count));
    ASSERT_EQ(GdipGetFontCollectionFamilyList(installed, count, listed.data(), &count), Ok);
    std::set<std::u16string> listedNames;
    for (GpFontFamily family : listed) {
        // set::insert returns false in .second for a repeat, so a family listed twice fails here.
        EXPECT_TRUE(listedNames.insert(nameOf(family, 0)).second)
            << "listed twice: " << std::string(nameOf(family, 0).begin(), nameOf(family, 0).end());
    }

    // Each name fontconfig lists, with whether one of its faces is usable.
    std::map<std::u16string, bool> names;
    // A null configuration means fontconfig's current one; FcSetSystem selects the system fonts
    // rather than application fonts.
    FcFontSet* system = FcConfigGetFonts(nullptr, FcSetSystem);
    ASSERT_NE(system, nullptr);
    for (int i = 0; i < system->nfont; ++i) {
        FcChar8* format = nullptr;
        // The result is ignored; a pattern with no format leaves format null, which gives an empty
        // kind and counts as unusable.
        FcPatternGetString(system->fonts[i], FC_FONTFORMAT, 0, &format);
        const std::string kind = format != nullptr ? reinterpret_cast<char*>(format) : "";
        const bool usable = kind == "TrueType" || kind == "CFF";
        FcChar8* family = nullptr;
        // A pattern can carry several family names, such as localized ones, and each becomes a
        // key. With |=, one usable face makes the name usable whatever order the faces come in,
        // starting from the map's default of false.
        for (int n = 0;
             FcPatternGetString(system->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            names[utf16(reinterpret_cast<char*>(family))] |= usable;
        }
    }
    ASSERT_GT(names.size(), 3u);
    for (const auto& [name, usable] : names) {
        // The trace gives the name's length and first code unit rather than the name itself.
        SCOPED_TRACE(::testing::Message() << "family of " << name.size() << " units starting "
                                          << static_cast<int>(name.front()));
        GpFontFamily found = 0;
        const GpStatus status = GdipCreateFontFamilyFromName(wide(name).data(), 0, &found);
        if (!usable) {
            EXPECT_EQ(status, NotTrueTypeFont);
            continue;
        }
        ASSERT_EQ(status, Ok);
        // The set holds each name once, so this checks that the family's own name appears in the
        // installed list.
        EXPECT_EQ(listedNames.count(nameOf(found, 0)), 1u);
        // Some families have only a bold or an italic face.
        INT style = FontStyleRegular;
        BOOL available = 0;
        while (style <= FontStyleBoldItalic &&
               (GdipIsStyleAvailable(found, style, &available) != Ok || available == 0)) {
            ++style;
        }
        ASSERT_LE(style, FontStyleBoldItalic);
        UINT16 em = 0;
        EXPECT_EQ(GdipGetEmHeight(found, style, &em), Ok);
        GpFont font = 0;
        EXPECT_EQ(GdipCreateFont(found, 12, style, UnitPixel, &font), Ok);
        // Font and family are released on every pass, since the loop runs once per fontconfig
        // name.
        GdipDeleteFont(font);
        GdipDeleteFontFamily(found);
    }
    // The condensed face is expected as a family of its own, not folded into DejaVu Sans.
    EXPECT_EQ(listedNames.count(u"DejaVu Sans Condensed"), 1u);
}

// A family whose only faces are Type 1 cannot be used: it is refused when
// it is created, not at its first metric. The child process sees a font
// configuration holding only the Type 1 files of the URW fonts.
TEST_F(FontTest, FamiliesOfType1FacesAloneAreRefusedAtCreation) {
    // The threadsafe style runs the child as a fresh process, and setenv happens only there, so
    // the parent's font configuration is untouched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path type1Folder = "/usr/share/fonts/type1/urw-base35";
    if (!std::filesystem::exists(type1Folder / "NimbusSans-Regular.t1")) {
        GTEST_SKIP() << "the URW Type 1 fonts are not installed";
    }
    // The configuration lists only the Type 1 folder and the DejaVu TrueType folder, with its
    // cache in the temporary directory.
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / "vellumark_type1_fonts.conf";
    {
        std::ofstream out(config);
        out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
            << "<fontconfig><dir>" << type1Folder.string() << "</dir><dir>"
            << "/usr/share/fonts/truetype/dejavu</dir><cachedir>"
            << (std::filesystem::temp_directory_path() / "vellumark_type1_cache").string()
            << "</cachedir></fontconfig>\n";
    }
    const std::string file = config.string();
    // The child exits 0 only if Nimbus Sans is refused as not TrueType while DejaVu Sans is still
    // accepted.
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", file.c_str(), 1);
            GpFontFamily found = 0;
            const GpStatus nimbus =
                GdipCreateFontFamilyFromName(wide(u"Nimbus Sans").data(), 0, &found);
            const GpStatus dejaVu =
                GdipCreateFontFamilyFromName(wide(u"DejaVu Sans").data(), 0, &found);
            std::exit(nimbus == NotTrueTypeFont && dejaVu == Ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    std::filesystem::remove(config);
}

TEST_F(FontTest, PrivateCollectionsHoldTheirOwnFacesOnly) {
    GpFontCollection collection = 0;
    ASSERT_EQ(GdipNewPrivateFontCollection(&collection), Ok);
    // Only the bold file is added, so the collection holds one family with a single face.
    ASSERT_EQ(GdipPrivateAddFontFile(collection, wideFromFile(kDejaVuSansBoldPath).data()), Ok);
    INT count = 0;
    ASSERT_EQ(GdipGetFontCollectionFamilyCount(collection, &count), Ok);
    EXPECT_EQ(count, 1);
    const GpFontFamily boldOnly = family(u"DejaVu Sans", collection);
    BOOL available = 1;
    ASSERT_EQ(GdipIsStyleAvailable(boldOnly, FontStyleRegular, &available), Ok);
    EXPECT_EQ(available, 0);
    // The test expects the bold face to satisfy bold-italic with underline, although regular is
    // unavailable.
    ASSERT_EQ(GdipIsStyleAvailable(boldOnly, FontStyleBoldItalic | FontStyleUnderline, &available),
              Ok);
    EXPECT_EQ(available, 1);
    GpFont font = 0;
    // A refused font leaves the output handle at 0.
    EXPECT_EQ(GdipCreateFont(boldOnly, 12, FontStyleRegular, UnitPixel, &font), FontStyleNotFound);
    EXPECT_EQ(font, 0u);
    UINT16 ascent = 0;
    EXPECT_EQ(GdipGetCellAscent(boldOnly, FontStyleRegular, &ascent), FontStyleNotFound);
    ASSERT_EQ(GdipCreateFont(boldOnly, 12, FontStyleBold, UnitPixel, &font), Ok);

    GpFontFamily missing = 0;
    EXPECT_EQ(GdipCreateFontFamilyFromName(wide(u"DejaVu Serif").data(), collection, &missing),
              FontFamilyNotFound);
    // Families and fonts outlive the collection they came from.
    ASSERT_EQ(GdipDeletePrivateFontCollection(&collection), Ok);
    EXPECT_EQ(collection, 0u);
    ASSERT_EQ(GdipGetCellAscent(boldOnly, FontStyleBold, &ascent), Ok);
    EXPECT_EQ(ascent, FontFile(kDejaVuSansBoldPath).winAscent());
    REAL size = 0;
    EXPECT_EQ(GdipGetFontSize(font, &size), Ok);
}

TEST_F(FontTest, PrivateCollectionsRefuseWhatIsNotAFont) {
    GpFontCollection collection = 0;
    ASSERT_EQ(GdipNewPrivateFontCollection(&collection), Ok);
    std::ifstream file(kDejaVuSansPath, std::ios::binary);
    const std::vector<char> font(std::istreambuf_iterator<char>(file), {});
    ASSERT_GT(font.size(), 1000u);
    std::vector<char> hostile = font;
    // The first 12 bytes, the sfnt offset table, stay intact; bytes 12 to 411 become 0xFF.
    std::memset(hostile.data() + 12, 0xFF, 400); // a table directory of nonsense

    const std::string text = "plain text, not a font at all";
    EXPECT_EQ(GdipPrivateAddMemoryFont(collection, text.data(), static_cast<INT>(text.size())),
              NotTrueTypeFont);
    // Only the first 64 bytes of a real font, which must be refused as well.
    EXPECT_EQ(GdipPrivateAddMemoryFont(collection, font.data(), 64), NotTrueTypeFont);
    EXPECT_EQ(
        GdipPrivateAddMemoryFont(collection, hostile.data(), static_cast<INT>(hostile.size())),
        NotTrueTypeFont);
    EXPECT_EQ(GdipPrivateAddFontFile(collection, wideFromFile("/no/such/font.ttf").data()),
              FileNotFound);
    // Starts at -1 so a call that wrote nothing would show. A count of 0 proves none of the four
    // refusals left a partial family behind.
    INT count = -1;
    ASSERT_EQ(GdipGetFontCollectionFamilyCount(collection, &count), Ok);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(GdipPrivateAddMemoryFont(collection, font.data(), static_cast<INT>(font.size())), Ok);
    ASSERT_EQ(GdipGetFontCollectionFamilyCount(collection, &count), Ok);
    EXPECT_EQ(count, 1);
}

// A font's height is the family's line spacing at its em size, in pixels at
// a resolution or in a surface's page units.
TEST_F(FontTest, SizesAndHeightsFollowTheUnit) {
    const FontFile file(kDejaVuSansPath);
    // Height equals size × pixels per unit × this ratio; 3 points at 96 DPI is 4 pixels, so its
    // height is 4 × spacing.
    const double spacing = static_cast<double>(file.lineSpacing()) / file.emHeight();
    const GpFontFamily dejaVu = family(u"DejaVu Sans");
    struct Case {
        GpUnit unit;
        double pixelsPerUnitAt96;
    };
    // World is expected to scale like pixels; document units are 1/300 inch and millimetres are
    // 1/25.4 inch.
    for (const Case& c :
         {Case{UnitWorld, 1}, Case{UnitPixel, 1}, Case{UnitPoint, 96.0 / 72}, Case{UnitInch, 96},
          Case{UnitDocument, 96.0 / 300}, Case{UnitMillimeter, 96 / 25.4}}) {
        GpFont font = 0;
        ASSERT_EQ(GdipCreateFont(dejaVu, 3, FontStyleItalic, c.unit, &font), Ok) << c.unit;
        REAL size = 0, height = 0;
        GpUnit unit = -1;
        INT style = -1;
        EXPECT_EQ(GdipGetFontSize(font, &size), Ok);
        EXPECT_EQ(GdipGetFontUnit(font, &unit), Ok);
        EXPECT_EQ(GdipGetFontStyle(font, &style), Ok);
        // Exact comparison works because 3 is exactly representable as a float.
        EXPECT_EQ(size, 3.0F);
        EXPECT_EQ(unit, c.unit);
        EXPECT_EQ(style, FontStyleItalic);
        ASSERT_EQ(GdipGetFontHeightGivenDPI(font, 96, &height), Ok);
        EXPECT_NEAR(height, 3 * c.pixelsPerUnitAt96 * spacing, 1e-3) << c.unit;
    }
    GpFont font = 0;
    // Refused: the display unit, a zero size, and style bit 0x10, which lies past the defined
    // style flags.
    EXPECT_EQ(GdipCreateFont(dejaVu, 12, FontStyleRegular, UnitDisplay, &font), InvalidParameter);
    EXPECT_EQ(GdipCreateFont(dejaVu, 0, FontStyleRegular, UnitPixel, &font), InvalidParameter);
    EXPECT_EQ(GdipCreateFont(dejaVu, 12, 0x10, UnitPixel, &font), InvalidParameter);

    // On a surface measuring in points, a 12-point font is 12 points high
    // times the spacing, whatever the resolution.
    Canvas canvas(8, 8);
    ASSERT_EQ(GdipSetPageUnit(canvas.graphics, UnitPoint), Ok);
    ASSERT_EQ(GdipCreateFont(dejaVu, 12, FontStyleRegular, UnitPoint, &font), Ok);
    REAL height = 0;
    // The height comes out in the surface's page units, here points, so the resolution drops out.
    ASSERT_EQ(GdipGetFontHeight(font, canvas.graphics, &height), Ok);
    EXPECT_NEAR(height, 12 * spacing, 1e-3);
}

TEST_F(FontTest, LogicalFontsRoundTrip) {
    LOGFONTW wideLogical{};
    // A negative height is the em size, so -20 gives a size of 20; weight 700 with italic is
    // expected to give bold-italic.
    wideLogical.lfHeight = -20;
    wideLogical.lfWeight = 700;
    wideLogical.lfItalic = 1;
    const auto name = wide(u"DejaVu Sans");
    // The structure was zero-initialized, so a name shorter than the field keeps its terminator.
    std::copy(name.begin(), name.end(), wideLogical.lfFaceName);
    GpFont font = 0;
    ASSERT_EQ(GdipCreateFontFromLogfontW(0, &wideLogical, &font), Ok);
    REAL size = 0;
    INT style = 0;
    EXPECT_EQ(GdipGetFontSize(font, &size), Ok);
    EXPECT_EQ(GdipGetFontStyle(font, &style), Ok);
    EXPECT_EQ(size, 20.0F);
    EXPECT_EQ(style, FontStyleBoldItalic);

    Canvas canvas(8, 8);
    LOGFONTW back{};
    ASSERT_EQ(GdipGetLogFontW(font, canvas.graphics, &back), Ok);
    EXPECT_EQ(back.lfHeight, -20);
    EXPECT_EQ(back.lfWeight, 700);
    EXPECT_EQ(back.lfItalic, 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(back.lfFaceName)), u"DejaVu Sans");

    // The narrow forms carry UTF-8 names; a positive height is the cell.
    LOGFONTA narrow{};
    const FontFile file(kMicroHeiPath);
    // A positive height is the cell, ascent plus descent. Setting it equal to the cell's design
    // units makes size = height × em / (ascent + descent) = em.
    narrow.lfHeight = file.winAscent() + file.winDescent(); // one pixel per design unit
    // The UTF-8 name is 6 characters of 3 bytes each, 18 bytes plus the terminator, which fits the
    // narrow face-name field.
    std::strcpy(narrow.lfFaceName, "文泉驿微米黑");
    ASSERT_EQ(GdipCreateFontFromLogfontA(0, &narrow, &font), Ok);
    EXPECT_EQ(GdipGetFontSize(font, &size), Ok);
    EXPECT_NEAR(size, file.emHeight(), 1e-2);
    LOGFONTA narrowBack{};
    // With a graphics of 0, the name comes back in English even though the font was created by its
    // Chinese name.
    ASSERT_EQ(GdipGetLogFontA(font, 0, &narrowBack), Ok);
    EXPECT_STREQ(narrowBack.lfFaceName, "WenQuanYi Micro Hei");
}

} // namespace
} // namespace vellumark::gdiplus::testing
