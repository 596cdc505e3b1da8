// A measured box holds its own text: measuring a string, then measuring and
// drawing it again in the box that came back, lays out the same code
// points in the same lines at the same places. Fonts, fractional sizes,
// strings and widths are chosen so that the box's float rounds both ways.
#include "graphics_canvas.h"
#include "support/font_files.h"
#include "support/started_library.h"

#include <sstream>
#include <string>
#include <vector>

namespace vellumark::gdiplus::testing {
namespace {

class MeasuredBox : public StartedLibrary {};

struct Measured {
    GpRectF box{};
    INT fitted = 0;
    INT lines = 0;
};

Measured measure(GpGraphics graphics, const std::vector<WCHAR>& text, GpFont font,
                 const GpRectF& rect, GpStringFormat format) {
    Measured out;
    EXPECT_EQ(GdipMeasureString(graphics, text.data(), -1, font, &rect, format, &out.box,
                                &out.fitted, &out.lines),
              Ok);
    return out;
}

std::vector<std::uint32_t> drawn(const std::vector<WCHAR>& text, GpFont font, const GpRectF& rect,
                                 GpStringFormat format) {
    Canvas canvas(360, 160, PixelFormat32bppARGB, 0xFFFFFFFF);
    EXPECT_EQ(GdipDrawString(canvas.graphics, text.data(), -1, font, &rect, format,
                             solidBrush(0xFF000000)),
              Ok);
    return canvas.pixels;
}

TEST_F(MeasuredBox, HoldsTheTextItWasMeasuredFor) {
    const char16_t* families[] = {u"DejaVu Sans", u"DejaVu Serif", u"DejaVu Sans Mono",
                                  u"WenQuanYi Micro Hei"};
    const REAL sizes[] = {7.3F, 11, 12.07F, 13.5F, 16.9F};
    const std::u16string texts[] = {u"OK", u"The quick brown fox jumps over the lazy dog",
                                    u"Total: -9,000.00 (paid)", u"今天天气很好，我们去公园散步吧",
                                    u"Invoice 发票 No. 42 for 张三"};
    const REAL widths[] = {0, 61.3F, 97.3F};
    GpStringFormat generic[2] = {};
    ASSERT_EQ(GdipStringFormatGetGenericDefault(&generic[0]), Ok);
    ASSERT_EQ(GdipStringFormatGetGenericTypographic(&generic[1]), Ok);
    Canvas surface(4, 4);
    int cases = 0;
    int drawnCases = 0;
    for (const char16_t* name : families) {
        GpFontFamily family = 0;
        ASSERT_EQ(GdipCreateFontFamilyFromName(wide(name).data(), 0, &family), Ok);
        for (const REAL size : sizes) {
            GpFont font = 0;
            ASSERT_EQ(GdipCreateFont(family, size, FontStyleRegular, UnitPixel, &font), Ok);
            for (const std::u16string& text : texts) {
                const std::vector<WCHAR> units = wide(text);
                for (const REAL width : widths) {
                    for (GpStringFormat format : generic) {
                        SCOPED_TRACE(::testing::Message()
                                     << "family " << std::string(name, name + 3) << "..., size "
                                     << size << ", width " << width << ", text of " << text.size()
                                     << " units, format " << format);
                        const GpRectF rect{10, 5, width, 0};
                        const Measured first = measure(surface.graphics, units, font, rect, format);
                        const Measured again =
                            measure(surface.graphics, units, font, first.box, format);
                        ++cases;
                        EXPECT_EQ(again.fitted, first.fitted);
                        EXPECT_EQ(again.lines, first.lines);
                        EXPECT_NEAR(again.box.X, first.box.X, 1e-3);
                        EXPECT_NEAR(again.box.Width, first.box.Width, 1e-3);
                        EXPECT_NEAR(again.box.Height, first.box.Height, 1e-3);
                        // Drawn in the box, the glyphs land where they land
                        // in the rectangle they were measured in (unclipped,
                        // so ink beyond the box counts too).
                        if (first.box.X + first.box.Width < 350 && cases % 3 == 0) {
                            GpStringFormat unclipped = 0;
                            ASSERT_EQ(GdipCloneStringFormat(format, &unclipped), Ok);
                            INT flags = 0;
                            ASSERT_EQ(GdipGetStringFormatFlags(unclipped, &flags), Ok);
                            ASSERT_EQ(GdipSetStringFormatFlags(unclipped,
                                                               flags | StringFormatFlagsNoClip),
                                      Ok);
                            EXPECT_EQ(drawn(units, font, first.box, unclipped),
                                      drawn(units, font, rect, unclipped));
                            GdipDeleteStringFormat(unclipped);
                            ++drawnCases;
                        }
                    }
                }
            }
            GdipDeleteFont(font);
        }
        GdipDeleteFontFamily(family);
    }
    EXPECT_EQ(cases, 4 * 5 * 5 * 3 * 2);
    EXPECT_GT(drawnCases, 100);
}

// The cases that showed the fault: the box of a word in typographic format
// at 12.07 px, and a sentence wrapped at 97.3 in the default format at
// 11 px, laid out again in their boxes, keep every character.
TEST_F(MeasuredBox, KnownCasesKeepEveryCharacterInTheirBoxes) {
    GpFontFamily family = 0;
    ASSERT_EQ(GdipCreateFontFamilyFromName(wide(u"DejaVu Sans").data(), 0, &family), Ok);
    GpStringFormat typographic = 0;
    GpStringFormat plain = 0;
    ASSERT_EQ(GdipStringFormatGetGenericTypographic(&typographic), Ok);
    ASSERT_EQ(GdipStringFormatGetGenericDefault(&plain), Ok);
    struct Case {
        REAL size;
        std::u16string text;
        GpRectF rect;
        GpStringFormat format;
        INT lines;
    };
    const Case cases[] = {
        {12.07F, u"OK", {10, 5, 0, 0}, typographic, 1},
        {11, u"The quick brown fox jumps over the lazy dog", {0, 0, 97.3F, 0}, plain, 3},
    };
    Canvas surface(4, 4);
    for (const Case& c : cases) {
        GpFont font = 0;
        ASSERT_EQ(GdipCreateFont(family, c.size, FontStyleRegular, UnitPixel, &font), Ok);
        const std::vector<WCHAR> units = wide(c.text);
        const Measured first = measure(surface.graphics, units, font, c.rect, c.format);
        EXPECT_EQ(first.lines, c.lines);
        const Measured again = measure(surface.graphics, units, font, first.box, c.format);
        EXPECT_EQ(again.fitted, static_cast<INT>(c.text.size()));
        EXPECT_EQ(again.lines, c.lines);
    }
}

} // namespace
} // namespace vellumark::gdiplus::testing
