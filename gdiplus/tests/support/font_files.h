// The fonts the text tests use, and what their files say about themselves,
// read with FreeType so that expectations come from the font, not from the
// code under test. The README's set-up installs both families.
#pragma once

#include "gdiplus/gdiplus.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vellumark::gdiplus::testing {

inline constexpr const char* kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDejaVuSansBoldPath =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kMicroHeiPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// UTF-16 with its NUL, as the flat API takes names and strings.
inline std::vector<WCHAR> wide(const std::u16string& text) {
    std::vector<WCHAR> units(text.begin(), text.end());
    units.push_back(0);
    return units;
}

inline std::vector<WCHAR> wideFromFile(const char* path) {
    const std::string name(path);
    std::vector<WCHAR> units(name.begin(), name.end());
    units.push_back(0);
    return units;
}

// One face of a font file, opened with FreeType.
class FontFile {
public:
    explicit FontFile(const char* path) {
        EXPECT_EQ(FT_Init_FreeType(&library_), 0);
        EXPECT_EQ(FT_New_Face(library_, path, 0, &face_), 0) << path;
    }
    ~FontFile() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    int emHeight() const { return face_->units_per_EM; }
    int winAscent() const { return os2()->usWinAscent; }
    int winDescent() const { return os2()->usWinDescent; }
    // The larger of the Windows cell and hhea's ascender, descender and gap.
    int lineSpacing() const {
        const auto* hhea =
            static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
        return std::max(winAscent() + winDescent(),
                        hhea->Ascender - hhea->Descender + hhea->Line_Gap);
    }
    // The advance of a character in design units.
    int advance(char32_t character) const {
        FT_Fixed advance = 0;
        EXPECT_EQ(FT_Get_Advance(face_, glyph(character), FT_LOAD_NO_SCALE, &advance), 0);
        return static_cast<int>(advance);
    }
    int advances(const std::u16string& text) const {
        int sum = 0;
        for (char16_t unit : text) {
            sum += advance(unit);
        }
        return sum;
    }
    unsigned glyph(char32_t character) const { return FT_Get_Char_Index(face_, character); }
    // How far a character's ink starts after its origin and ends before its
    // advance, in design units: negative where the ink reaches beyond.
    struct Bearings {
        double left = 0;
        double right = 0;
    };
    Bearings bearings(char32_t character) const {
        EXPECT_EQ(FT_Load_Glyph(face_, glyph(character), FT_LOAD_NO_SCALE), 0);
        const FT_Glyph_Metrics& m = face_->glyph->metrics;
        return {static_cast<double>(m.horiBearingX),
                static_cast<double>(m.horiAdvance - m.horiBearingX - m.width)};
    }

private:
    const TT_OS2* os2() const {
        return static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

} // namespace vellumark::gdiplus::testing
