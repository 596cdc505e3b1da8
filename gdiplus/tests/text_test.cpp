// Laying out, measuring and drawing text, against the font file's advances
// and metrics.
#include "graphics_canvas.h"
#include "support/font_files.h"
#include "support/started_library.h"

#include <cmath>
#include <string>

namespace vellumark::gdiplus::testing {
namespace {

// Text is drawn black on white, so any pixel that is not white counts as ink.
constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kBlack = 0xFF000000;
// The em size in pixels; every conversion from design units scales by kEm / emHeight.
constexpr double kEm = 20;

struct Box {
    // Default members make an empty box, which ink() also returns when nothing is drawn.
    INT left = 0, top = 0, right = -1, bottom = -1; // inclusive; empty when right < left
    bool empty() const { return right < left; }
};

// DejaVu Sans at 20 px plus both generic formats; the expected values come from file_, which
// FreeType reads from the same font file.
class TextTest : public StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        GpFontFamily family = 0;
        ASSERT_EQ(GdipCreateFontFamilyFromName(wide(u"DejaVu Sans").data(), 0, &family), Ok);
        ASSERT_EQ(
            GdipCreateFont(family, static_cast<REAL>(kEm), FontStyleRegular, UnitPixel, &font_),
            Ok);
        // The generic formats are shared objects, so the tests change settings only through clones
        // and use these two unchanged.
        ASSERT_EQ(GdipStringFormatGetGenericTypographic(&typographic_), Ok);
        ASSERT_EQ(GdipStringFormatGetGenericDefault(&default_), Ok);
    }

    // Pixels of the em size from design units of DejaVu Sans.
    double px(int designUnits) const { return designUnits * kEm / file_.emHeight(); }
    // width() sums the design advances of each UTF-16 unit and scales them: with an em height of
    // 2048 units, an advance of 1024 units is 10 px.
    double lineSpacing() const { return px(file_.lineSpacing()); }
    double width(const std::u16string& text) const { return px(file_.advances(text)); }

    // An ordinary format with the given flags; the helper does not delete it.
    GpStringFormat format(INT flags) {
        GpStringFormat made = 0;
        EXPECT_EQ(GdipCreateStringFormat(flags, 0, &made), Ok);
        return made;
    }

    // Measures on a 4 by 4 canvas, whose size plays no part in the expected results; fitted and
    // lines are written only when pointers are given.
    GpRectF measure(const std::u16string& text, GpRectF rect, GpStringFormat format,
                    INT* fitted = nullptr, INT* lines = nullptr) {
        Canvas canvas(4, 4);
        // Pre-filled with -1 so that any field the measurement leaves unwritten fails the
        // comparison.
        GpRectF box{-1, -1, -1, -1};
        const auto units = wide(text);
        // The length is passed as text.size(), so the NUL that wide() appends is not measured.
        EXPECT_EQ(GdipMeasureString(canvas.graphics, units.data(), static_cast<INT>(text.size()),
                                    font_, &rect, format, &box, fitted, lines),
                  Ok);
        return box;
    }

    // The bounds of every pixel that is not the background.
    static Box ink(const Canvas& canvas, ARGB background = kWhite) {
        // Starts inverted (left at width, top at height, right and bottom at -1) so the first ink
        // pixel sets all four sides; with no ink the box stays empty.
        Box box{canvas.width, canvas.height, -1, -1};
        for (INT y = 0; y < canvas.height; ++y) {
            for (INT x = 0; x < canvas.width; ++x) {
                if (canvas.at(x, y) != background) {
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                           std::max(box.bottom, y)};
                }
            }
        }
        return box;
    }

    void draw(Canvas& canvas, const std::u16string& text, GpRectF rect, GpStringFormat format,
              ARGB color = kBlack) {
        const auto units = wide(text);
        // A length of -1 ends the string at the NUL that wide() appends.
        EXPECT_EQ(GdipDrawString(canvas.graphics, units.data(), -1, font_, &rect, format,
                                 solidBrush(color)),
                  Ok);
    }

    FontFile file_{kDejaVuSansPath};
    GpFont font_ = 0;
    GpStringFormat typographic_ = 0;
    GpStringFormat default_ = 0;
};

TEST_F(TextTest, MeasuresAdvancesLineSpacingAndTheDefaultFormatsPadding) {
    INT fitted = 0, lines = 0;
    // A zero width and height set no limit; only the origin (10, 5) matters.
    const GpRectF unlimited{10, 5, 0, 0};
    GpRectF box = measure(u"0123", unlimited, typographic_, &fitted, &lines);
    EXPECT_NEAR(box.X, 10, 1e-3);
    EXPECT_NEAR(box.Y, 5, 1e-3);
    // With the typographic format, the width is the sum of the advances and the height is one line
    // spacing.
    EXPECT_NEAR(box.Width, width(u"0123"), 0.05);
    EXPECT_NEAR(box.Height, lineSpacing(), 1e-3);
    EXPECT_EQ(fitted, 4);
    EXPECT_EQ(lines, 1);
    // A sixth of the em on each side of the line.
    box = measure(u"0123", unlimited, default_);
    EXPECT_NEAR(box.X, 10, 1e-3);
    // The default format adds kEm / 6 on each side: 20 / 3, about 6.67 px in all.
    EXPECT_NEAR(box.Width, width(u"0123") + kEm / 3, 0.05);
    box = measure(u"", unlimited, default_, &fitted, &lines);
    // Empty text measures zero wide and counts as no lines at all.
    EXPECT_EQ(box.Width, 0);
    EXPECT_EQ(lines, 0);
    // Line feeds start lines; a carriage return before one goes with it.
    box = measure(u"01\r\n2\n345", unlimited, typographic_, &fitted, &lines);
    // "01\r\n2\n345" has 9 code units, and every one of them, CR and LF included, counts as
    // fitted; the widest line is "345".
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(fitted, 9);
    EXPECT_NEAR(box.Width, width(u"345"), 0.05);
    EXPECT_NEAR(box.Height, 3 * lineSpacing(), 1e-3);
}

TEST_F(TextTest, WrapsInsideTheRectangleAndStopsWhereItEnds) {
    const std::u16string text = u"0123 4567 8901";
    // One word and its space plus 1 px, so each line holds exactly one word and breaks after its
    // space.
    const REAL oneWord = static_cast<REAL>(width(u"0123 ") + 1);
    struct Case {
        const char* what;
        INT flags;
        REAL width, height;
        INT lines, fitted;
    };
    const REAL spacing = static_cast<REAL>(lineSpacing());
    for (const Case& c : {
             // The text has 14 units. A height of 1.5 lines shows a partial second line, fitting
             // "0123 4567 " (10 units); LineLimit keeps only the first whole line, "0123 " (5
             // units).
             Case{"one word a line", 0, oneWord, 0, 3, 14},
             Case{"no wrapping", StringFormatFlagsNoWrap, oneWord, 0, 1, 14},
             Case{"no width limit", 0, 0, 0, 1, 14},
             Case{"partial last line shown", 0, oneWord, 1.5F * spacing, 2, 10},
             Case{"only whole lines", StringFormatFlagsLineLimit, oneWord, 1.5F * spacing, 1, 5},
         }) {
        INT lines = 0, fitted = 0;
        const GpStringFormat chosen = format(c.flags);
        // Trimming none, with NoFitBlackBox added to each case's flags, so only the advances
        // decide where lines break.
        ASSERT_EQ(GdipSetStringFormatTrimming(chosen, StringTrimmingNone), Ok);
        ASSERT_EQ(GdipSetStringFormatFlags(chosen, c.flags | StringFormatFlagsNoFitBlackBox), Ok);
        const GpRectF box =
            measure(text, GpRectF{0, 0, c.width, c.height}, chosen, &fitted, &lines);
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(fitted, c.fitted) << c.what;
        // The width bound is checked only for cases that set one.
        if (c.width > 0) {
            EXPECT_LE(box.Width, c.width + 1e-3F) << c.what;
        }
    }
}

TEST_F(TextTest, AlignsAlongAndAcrossLines) {
    const GpRectF rect{10, 20, 200, 100};
    const double w = width(u"0123");
    const double h = lineSpacing();
    struct Case {
        StringAlignment align, lineAlign;
        INT flags;
        double x, y;
    };
    for (const Case& c : {
             // Centred: x = 10 + (200 - w) / 2 and y = 20 + (100 - h) / 2; far alignment puts the
             // right edge at 210 and the bottom at 120.
             Case{StringAlignmentNear, StringAlignmentNear, 0, 10, 20},
             Case{StringAlignmentCenter, StringAlignmentCenter, 0, 10 + (200 - w) / 2,
                  20 + (100 - h) / 2},
             Case{StringAlignmentFar, StringAlignmentFar, 0, 210 - w, 120 - h},
             // Right-to-left text starts at the right.
             Case{StringAlignmentNear, StringAlignmentNear, StringFormatFlagsDirectionRightToLeft,
                  210 - w, 20},
             Case{StringAlignmentFar, StringAlignmentNear, StringFormatFlagsDirectionRightToLeft,
                  10, 20},
         }) {
        GpStringFormat chosen = 0;
        ASSERT_EQ(GdipCloneStringFormat(typographic_, &chosen), Ok);
        // The case's flags replace the cloned flags entirely.
        ASSERT_EQ(GdipSetStringFormatFlags(chosen, c.flags), Ok);
        ASSERT_EQ(GdipSetStringFormatAlign(chosen, c.align), Ok);
        ASSERT_EQ(GdipSetStringFormatLineAlign(chosen, c.lineAlign), Ok);
        const GpRectF box = measure(u"0123", rect, chosen);
        EXPECT_NEAR(box.X, c.x, 0.05) << c.align << "/" << c.lineAlign << "/" << c.flags;
        EXPECT_NEAR(box.Y, c.y, 0.05) << c.align << "/" << c.lineAlign << "/" << c.flags;
    }
    // With no width, centring is about the rectangle's left edge.
    GpStringFormat centred = 0;
    ASSERT_EQ(GdipCloneStringFormat(typographic_, &centred), Ok);
    ASSERT_EQ(GdipSetStringFormatAlign(centred, StringAlignmentCenter), Ok);
    // With width 0 there is nothing to centre within, so the line is centred on x = 50: X = 50 - w
    // / 2.
    EXPECT_NEAR(measure(u"0123", GpRectF{50, 0, 0, 0}, centred).X, 50 - w / 2, 0.05);
}

TEST_F(TextTest, TrimsLinesThatDoNotFit) {
    const std::u16string text = u"0123456789 0123456789 0123456789";
    // 100 px is much narrower than the 32 units of text, so every trimming mode except none must
    // cut.
    const REAL limit = 100;
    struct Case {
        StringTrimming trimming;
        bool cut; // fewer code units shown than the text has
    };
    for (const Case& c :
         {Case{StringTrimmingNone, false}, Case{StringTrimmingCharacter, true},
          Case{StringTrimmingWord, true}, Case{StringTrimmingEllipsisCharacter, true},
          Case{StringTrimmingEllipsisWord, true}}) {
        // NoWrap keeps the text on one line, so only trimming can shorten it.
        const GpStringFormat chosen = format(StringFormatFlagsNoWrap);
        ASSERT_EQ(GdipSetStringFormatTrimming(chosen, c.trimming), Ok);
        INT fitted = 0;
        const GpRectF box = measure(text, GpRectF{0, 0, limit, 40}, chosen, &fitted);
        // Even untrimmed, the measured box may not be wider than the rectangle.
        EXPECT_LE(box.Width, limit + 1e-3F) << c.trimming;
        // fitted falls below 32 exactly for the modes that trim.
        EXPECT_EQ(fitted < static_cast<INT>(text.size()), c.cut) << c.trimming;
        Canvas canvas(160, 40);
        ASSERT_EQ(GdipGraphicsClear(canvas.graphics, kWhite), Ok);
        draw(canvas, text, GpRectF{0, 0, limit, 40}, chosen);
        // Drawn ink also ends at or before column 100, since Box.right is inclusive.
        EXPECT_LE(ink(canvas).right, static_cast<INT>(limit)) << c.trimming;
    }
    // The character trimming keeps as many characters as fit, the ellipsis
    // forms leave room for the ellipsis.
    GpStringFormat characters = format(StringFormatFlagsNoWrap);
    GpStringFormat ellipsis = format(StringFormatFlagsNoWrap);
    ASSERT_EQ(GdipSetStringFormatTrimming(characters, StringTrimmingCharacter), Ok);
    ASSERT_EQ(GdipSetStringFormatTrimming(ellipsis, StringTrimmingEllipsisCharacter), Ok);
    INT byCharacter = 0, byEllipsis = 0;
    measure(text, GpRectF{0, 0, limit, 40}, characters, &byCharacter);
    measure(text, GpRectF{0, 0, limit, 40}, ellipsis, &byEllipsis);
    // The ordinary format loses kEm / 3 to padding, leaving about 93.33 px for the characters.
    const double room = static_cast<double>(limit) - kEm / 3;
    // byCharacter is the longest prefix that fits: it fits the room, and one more character
    // overflows it.
    EXPECT_LE(width(text.substr(0, static_cast<std::size_t>(byCharacter))), room + 0.05);
    EXPECT_GT(width(text.substr(0, static_cast<std::size_t>(byCharacter) + 1)), room);
    // The ellipsis form keeps fewer characters, leaving room for the ellipsis itself.
    EXPECT_LT(byEllipsis, byCharacter);
}

// Without the flag, trailing spaces take no room, so far- and centre-aligned
// text keeps to its edge; with it, they do.
TEST_F(TextTest, TrailingSpacesTakeRoomOnlyWhenMeasured) {
    const GpRectF rect{0, 0, 200, 40};
    // The width of three spaces, the most that measuring trailing spaces can add.
    const double spaces = width(u"   ");
    for (const INT wrapping : {INT{0}, INT{StringFormatFlagsNoWrap}}) {
        for (const bool measured : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << "wrapping flags " << wrapping << ", measured " << measured);
            GpStringFormat chosen = 0;
            ASSERT_EQ(GdipCloneStringFormat(typographic_, &chosen), Ok);
            ASSERT_EQ(
                GdipSetStringFormatFlags(
                    chosen, wrapping | (measured ? StringFormatFlagsMeasureTrailingSpaces : 0)),
                Ok);
            // Unlimited rectangles, so only the trailing spaces can make the two widths differ.
            const GpRectF plain = measure(u"HHHH", GpRectF{0, 0, 0, 0}, chosen);
            const GpRectF spaced = measure(u"HHHH   ", GpRectF{0, 0, 0, 0}, chosen);
            EXPECT_NEAR(static_cast<double>(spaced.Width),
                        static_cast<double>(plain.Width) + (measured ? spaces : 0.0), 0.05);

            // Far alignment: when the spaces take room, they push the ink of "HHHH" left by their
            // width.
            ASSERT_EQ(GdipSetStringFormatAlign(chosen, StringAlignmentFar), Ok);
            Canvas without(220, 40), with(220, 40);
            ASSERT_EQ(GdipGraphicsClear(without.graphics, kWhite), Ok);
            ASSERT_EQ(GdipGraphicsClear(with.graphics, kWhite), Ok);
            draw(without, u"HHHH", rect, chosen);
            draw(with, u"HHHH   ", rect, chosen);
            // The shift in whole pixels, allowed 1 px of rounding against the width of the spaces.
            const int shift = ink(without).right - ink(with).right;
            EXPECT_NEAR(shift, measured ? spaces : 0.0, 1.0);
        }
    }
}

// DejaVu Sans's "J" starts its ink before its origin and "f" ends it past
// its advance: by default a line moves and breaks so that their ink stays
// in the rectangle; with NoFitBlackBox the advances alone count.
TEST_F(TextTest, InkOfALinesEndsStaysInsideUnlessNoFitBlackBox) {
    // Bearings in design units; a negative left means ink before the origin, and a negative right
    // means ink past the advance.
    const FontFile::Bearings j = file_.bearings(U'J');
    const FontFile::Bearings f = file_.bearings(U'f');
    // Guards the font assumptions that the rest of the test depends on.
    ASSERT_LT(j.left, 0);
    ASSERT_LT(f.right, 0);
    const GpStringFormat fitted = format(0);
    const GpStringFormat unfitted = format(StringFormatFlagsNoFitBlackBox);
    const GpRectF unlimited{0, 0, 0, 0};
    const auto inked = static_cast<double>(measure(u"Jf", unlimited, fitted).Width);
    const auto advanced = static_cast<double>(measure(u"Jf", unlimited, unfitted).Width);
    // The fitted width exceeds the advances by both overhangs together, converted to pixels.
    EXPECT_NEAR(inked - advanced, px(static_cast<int>(-j.left - f.right)), 0.05);
    // The formats from format() are ordinary, so the width includes the kEm / 3 of padding.
    EXPECT_NEAR(advanced, width(u"Jf") + kEm / 3, 0.05);

    // A rectangle as wide as the advances (and the padding) holds the line
    // only when its ink may overhang.
    const GpRectF tight{0, 0, static_cast<REAL>(advanced), 100};
    INT lines = 0;
    measure(u"Jf", tight, fitted, nullptr, &lines);
    // The fitted line needs its overhangs as well, so at the tight width it breaks into two lines.
    EXPECT_EQ(lines, 2);
    measure(u"Jf", tight, unfitted, nullptr, &lines);
    EXPECT_EQ(lines, 1);

    // Drawn large at the near and far edges of the rectangle: the fitted
    // ink stays inside, and without the fit the line moves out by the
    // overhang the font gives.
    GpFontFamily family = 0;
    GpFont large = 0;
    ASSERT_EQ(GdipGetFamily(font_, &family), Ok);
    ASSERT_EQ(GdipCreateFont(family, 100, FontStyleRegular, UnitPixel, &large), Ok);
    // Converts design units to pixels of the 100 px font.
    const double scale = 100.0 / file_.emHeight();
    const GpRectF rect{40, 10, 200, 140};
    // A sixth of the 100 px em: about 16.67 px.
    const double padding = 100.0 / 6;
    const auto inkOf = [&](const std::u16string& text, StringAlignment align, bool overhang) {
        // NoClip keeps ink that overhangs the rectangle from being cut away.
        const GpStringFormat chosen =
            format(StringFormatFlagsNoClip | (overhang ? StringFormatFlagsNoFitBlackBox : 0));
        EXPECT_EQ(GdipSetStringFormatAlign(chosen, align), Ok);
        Canvas canvas(300, 160);
        EXPECT_EQ(GdipGraphicsClear(canvas.graphics, kWhite), Ok);
        const auto units = wide(text);
        EXPECT_EQ(GdipDrawString(canvas.graphics, units.data(), -1, large, &rect, chosen,
                                 solidBrush(kBlack)),
                  Ok);
        // Each format made for a drawing is deleted right after it.
        GdipDeleteStringFormat(chosen);
        return ink(canvas);
    };
    const Box fittedJ = inkOf(u"J", StringAlignmentNear, false);
    const Box overhangingJ = inkOf(u"J", StringAlignmentNear, true);
    // The fitted "J" starts its ink no earlier than the rectangle's left edge plus the padding,
    // with 1 px of slack.
    EXPECT_GE(fittedJ.left, static_cast<double>(rect.X) + padding - 1);
    // Without the fit the "J" moves left by its left overhang at this size.
    EXPECT_NEAR(fittedJ.left - overhangingJ.left, -j.left * scale, 1.0);
    const Box fittedF = inkOf(u"f", StringAlignmentFar, false);
    const Box overhangingF = inkOf(u"f", StringAlignmentFar, true);
    // The fitted "f" ends its ink within the padding before the right edge; without the fit it
    // reaches further right by its right overhang.
    EXPECT_LE(fittedF.right + 1, static_cast<double>(rect.X + rect.Width) - padding + 1);
    EXPECT_NEAR(overhangingF.right - fittedF.right, -f.right * scale, 1.0);
    GdipDeleteFont(large);
}

// Format controls draw nothing and take no room, unless they are to be
// shown, when each shows as one white square.
TEST_F(TextTest, DisplayFormatControlShowsInvisibleControls) {
    // Shown controls are drawn with this glyph, so the font must have it.
    ASSERT_NE(file_.glyph(U'\u25A1'), 0U);
    // Three format controls between four letters, seven code units in all.
    const std::u16string text = u"a\u200Bb\u200Ec\u00ADd";
    const GpRectF unlimited{0, 0, 0, 0};
    const auto hidden = static_cast<double>(measure(text, unlimited, typographic_).Width);
    GpStringFormat shown = 0;
    ASSERT_EQ(GdipCloneStringFormat(typographic_, &shown), Ok);
    ASSERT_EQ(GdipSetStringFormatFlags(shown, StringFormatFlagsNoFitBlackBox |
                                                  StringFormatFlagsDisplayFormatControl),
              Ok);
    INT fitted = 0;
    // Shown, each of the three controls adds the width of one square, and all seven units are
    // fitted.
    const auto visible = static_cast<double>(measure(text, unlimited, shown, &fitted).Width);
    EXPECT_NEAR(hidden, width(u"abcd"), 0.05);
    EXPECT_NEAR(visible, width(u"abcd\u25A1\u25A1\u25A1"), 0.05);
    EXPECT_EQ(fitted, static_cast<INT>(text.size()));

    // The square's ink lies between "a" and "b".
    Canvas canvas(200, 40);
    ASSERT_EQ(GdipGraphicsClear(canvas.graphics, kWhite), Ok);
    // "a" at x = 10 with one control after it; the square's ink must end past the advance of "a".
    draw(canvas, u"a\u200B", GpRectF{10, 5, 0, 0}, shown);
    const Box square = ink(canvas);
    ASSERT_FALSE(square.empty());
    EXPECT_GT(square.right, 10 + width(u"a") + 1);
}

// Cuts fall between whole characters, and word trimming cuts where the
// line breaker may break: between words, and between ideographs.
TEST_F(TextTest, TrimmingCutsBetweenWholeCharactersAndWords) {
    // Four characters beyond U+FFFF, each two UTF-16 units, so eight units in all.
    const std::u16string faces = u"\U0001F600\U0001F600\U0001F600\U0001F600";
    const std::u16string oneFace = u"\U0001F600";
    const GpRectF single = measure(oneFace, GpRectF{0, 0, 0, 0}, typographic_);
    for (const StringTrimming trimming : {StringTrimmingCharacter, StringTrimmingWord}) {
        GpStringFormat chosen = 0;
        ASSERT_EQ(GdipCloneStringFormat(typographic_, &chosen), Ok);
        ASSERT_EQ(GdipSetStringFormatFlags(chosen, StringFormatFlagsNoWrap), Ok);
        ASSERT_EQ(GdipSetStringFormatTrimming(chosen, trimming), Ok);
        INT fitted = 0;
        // Room for 3.5 characters: both modes keep three whole characters, 6 units, and never cut
        // inside a pair.
        measure(faces, GpRectF{0, 0, 3.5F * single.Width, 40}, chosen, &fitted);
        EXPECT_EQ(fitted, 6) << "trimming " << trimming;
    }

    GpStringFormat words = 0;
    ASSERT_EQ(GdipCloneStringFormat(typographic_, &words), Ok);
    ASSERT_EQ(GdipSetStringFormatFlags(words, StringFormatFlagsNoWrap), Ok);
    ASSERT_EQ(GdipSetStringFormatTrimming(words, StringTrimmingWord), Ok);
    INT fitted = 0;
    // Room for "0123 45": word trimming keeps "0123".
    const REAL room = static_cast<REAL>(width(u"0123 45"));
    measure(u"0123 4567 89", GpRectF{0, 0, room, 40}, words, &fitted);
    EXPECT_EQ(fitted, 4);

    // Every ideograph may end a line: the ellipsis form keeps those that fit.
    const std::u16string chinese = u"今天天气很好我们去公园散步";
    ASSERT_EQ(GdipSetStringFormatTrimming(words, StringTrimmingEllipsisWord), Ok);
    // The width of four ideographs plus an ellipsis, with 0.5 px of slack, is the room given.
    const GpRectF four =
        measure(chinese.substr(0, 4) + u"\u2026", GpRectF{0, 0, 0, 0}, typographic_);
    measure(chinese, GpRectF{0, 0, four.Width + 0.5F, 40}, words, &fitted);
    EXPECT_EQ(fitted, 4);
}

// A height of FLT_MAX (or any height larger than the text needs) lays the
// whole text out, along or across the lines.
TEST_F(TextTest, HugeRectanglesLayOutEverything) {
    // 12 units; at a width of 300 the first paragraph fits one line, so the line feed makes two.
    const std::u16string text = u"0123 4567\n89";
    // One huge height and one just below FLT_MAX.
    for (const REAL huge : {5e20F, 3.4e38F}) {
        for (const INT flags : {INT{0}, INT{StringFormatFlagsDirectionVertical}}) {
            SCOPED_TRACE(::testing::Message() << huge << ", flags " << flags);
            GpStringFormat chosen = 0;
            ASSERT_EQ(GdipCloneStringFormat(typographic_, &chosen), Ok);
            ASSERT_EQ(GdipSetStringFormatFlags(chosen, flags), Ok);
            INT fitted = 0, lines = 0;
            measure(text, GpRectF{0, 0, 300, huge}, chosen, &fitted, &lines);
            EXPECT_EQ(fitted, static_cast<INT>(text.size()));
            EXPECT_EQ(lines, 2);
            // Huge in both directions, everything still fits.
            measure(text, GpRectF{0, 0, huge, huge}, chosen, &fitted, &lines);
            EXPECT_EQ(fitted, static_cast<INT>(text.size()));
        }
    }
    Canvas canvas(120, 40);
    ASSERT_EQ(GdipGraphicsClear(canvas.graphics, kWhite), Ok);
    // Drawing with a height near FLT_MAX still draws ink.
    draw(canvas, u"0123", GpRectF{0, 0, 120, 3.4e38F}, typographic_);
    EXPECT_FALSE(ink(canvas).empty());
}

TEST_F(TextTest, HotKeyPrefixesHideTheAmpersandAndUnderlineWhenShown) {
    const GpRectF rect{0, 0, 0, 0};
    for (HotkeyPrefix prefix : {HotkeyPrefixShow, HotkeyPrefixHide}) {
        GpStringFormat chosen = 0;
        ASSERT_EQ(GdipCloneStringFormat(typographic_, &chosen), Ok);
        ASSERT_EQ(GdipSetStringFormatHotkeyPrefix(chosen, prefix), Ok);
        // A lone "&" is dropped and "&&" becomes one "&", so both modes measure as "01&2".
        EXPECT_NEAR(measure(u"&01&&2", rect, chosen).Width, width(u"01&2"), 0.05) << prefix;
    }
    // The typographic format has no hotkey prefix, so "&" stays as text.
    EXPECT_NEAR(measure(u"&01", rect, typographic_).Width, width(u"&01"), 0.05);

    // Shown, the marked character is underlined: ink below the baseline.
    Canvas shown(60, 40), hidden(60, 40);
    for (auto [canvas, prefix] :
         {std::pair{&shown, HotkeyPrefixShow}, std::pair{&hidden, HotkeyPrefixHide}}) {
        GpStringFormat chosen = 0;
        ASSERT_EQ(GdipCloneStringFormat(typographic_, &chosen), Ok);
        ASSERT_EQ(GdipSetStringFormatHotkeyPrefix(chosen, prefix), Ok);
        ASSERT_EQ(GdipGraphicsClear(canvas->graphics, kWhite), Ok);
        // The "&" marks the first "o".
        draw(*canvas, u"&oo", GpRectF{2, 2, 0, 0}, chosen);
    }
    // The underline runs under the first 'o' only, along its bottom.
    const auto inkIn = [](const Canvas& canvas, INT x0, INT x1) {
        int count = 0;
        for (INT y = 0; y < canvas.height; ++y) {
            for (INT x = x0; x < x1; ++x) {
                count += canvas.at(x, y) != kWhite ? 1 : 0;
            }
        }
        return count;
    };
    // The right edge of the first "o", drawn from x = 2.
    const INT firstO = 2 + static_cast<INT>(width(u"o"));
    // The underline adds more than 5 ink pixels under the first "o"; 2 px past it, both drawings
    // match.
    EXPECT_GT(inkIn(shown, 2, firstO), inkIn(hidden, 2, firstO) + 5);
    EXPECT_EQ(inkIn(shown, firstO + 2, 60), inkIn(hidden, firstO + 2, 60));
}

TEST_F(TextTest, DrawsInsideTheLayoutRectangleAndClip) {
    const std::u16string text = u"0123456789 0123456789 0123456789 0123456789";
    const GpRectF rect{20, 10, 100, 40};
    Canvas canvas(200, 120);
    ASSERT_EQ(GdipGraphicsClear(canvas.graphics, kWhite), Ok);
    // Passing 0 as the format; the ink must lie within the rectangle, whose inclusive right and
    // bottom are 119 and 49.
    draw(canvas, text, rect, 0);
    Box box = ink(canvas);
    ASSERT_FALSE(box.empty());
    EXPECT_GE(box.left, 20);
    EXPECT_GE(box.top, 10);
    EXPECT_LE(box.right, 119);
    EXPECT_LE(box.bottom, 49);

    // Without clipping the lines that did not fit are drawn below.
    ASSERT_EQ(GdipGraphicsClear(canvas.graphics, kWhite), Ok);
    // With NoClip, lines that do not fit are drawn below the rectangle.
    draw(canvas, text, rect, format(StringFormatFlagsNoClip));
    EXPECT_GT(ink(canvas).bottom, 49);

    // The surface's clip cuts too.
    ASSERT_EQ(GdipGraphicsClear(canvas.graphics, kWhite), Ok);
    // A clip of 50 by 30 from the origin cuts the ink to columns up to 49 and rows up to 29.
    ASSERT_EQ(GdipSetClipRectI(canvas.graphics, 0, 0, 50, 30, CombineModeReplace), Ok);
    draw(canvas, text, rect, 0);
    box = ink(canvas);
    ASSERT_FALSE(box.empty());
    EXPECT_LE(box.right, 49);
    EXPECT_LE(box.bottom, 29);
}

TEST_F(TextTest, FollowsTheWorldTransformAndTheBrush) {
    Canvas plain(160, 60), moved(160, 60);
    for (Canvas* canvas : {&plain, &moved}) {
        ASSERT_EQ(GdipGraphicsClear(canvas->graphics, kWhite), Ok);
    }
    // A whole-pixel translation moves every side of the ink by exactly 40 and 10.
    ASSERT_EQ(GdipTranslateWorldTransform(moved.graphics, 40, 10, MatrixOrderAppend), Ok);
    draw(plain, u"0123", GpRectF{0, 0, 0, 0}, 0);
    draw(moved, u"0123", GpRectF{0, 0, 0, 0}, 0);
    const Box a = ink(plain), b = ink(moved);
    EXPECT_EQ(b.left - a.left, 40);
    EXPECT_EQ(b.top - a.top, 10);
    EXPECT_EQ(b.right - a.right, 40);

    // A texture paints text with its own pixels.
    std::vector<std::uint32_t> red(16, 0xFFFF0000);
    GpBitmap picture = 0;
    // 4 by 4 pixels of 4 bytes each, hence a stride of 16 bytes.
    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 4, 16, PixelFormat32bppARGB,
                                        reinterpret_cast<BYTE*>(red.data()), &picture),
              Ok);
    GpTexture texture = 0;
    ASSERT_EQ(GdipCreateTexture(picture, WrapModeTile, &texture), Ok);
    Canvas painted(160, 60);
    ASSERT_EQ(GdipGraphicsClear(painted.graphics, kWhite), Ok);
    const auto units = wide(u"0123");
    const GpRectF rect{0, 0, 0, 0};
    ASSERT_EQ(GdipDrawString(painted.graphics, units.data(), -1, font_, &rect, 0, texture), Ok);
    int redPixels = 0;
    for (std::uint32_t pixel : painted.pixels) {
        redPixels += pixel == 0xFFFF0000 ? 1 : 0;
        // Red and white agree on green and blue, so any blend of the two has equal blue and green;
        // any other colour fails.
        EXPECT_EQ(pixel & 0xFF, (pixel >> 8) & 0xFF) << "only red and white mix";
    }
    // Some pixels must be fully covered by the texture's red.
    EXPECT_GT(redPixels, 10);
}

TEST_F(TextTest, AliasedHintsDrawWholePixelsAndAntiAliasedOnesBlend) {
    for (GpTextRenderingHint hint :
         {TextRenderingHintSingleBitPerPixel, TextRenderingHintSingleBitPerPixelGridFit,
          TextRenderingHintAntiAlias, TextRenderingHintClearTypeGridFit}) {
        Canvas canvas(120, 40);
        ASSERT_EQ(GdipGraphicsClear(canvas.graphics, kWhite), Ok);
        ASSERT_EQ(GdipSetTextRenderingHint(canvas.graphics, hint), Ok);
        draw(canvas, u"0123 Ag", GpRectF{2, 2, 0, 0}, 0);
        int black = 0, grey = 0;
        for (std::uint32_t pixel : canvas.pixels) {
            black += pixel == kBlack ? 1 : 0;
            grey += pixel != kBlack && pixel != kWhite ? 1 : 0;
        }
        // Only the single-bit hints may draw without grey; every hint must draw more than 20 pure
        // black pixels.
        const bool aliased = hint == TextRenderingHintSingleBitPerPixel ||
                             hint == TextRenderingHintSingleBitPerPixelGridFit;
        EXPECT_GT(black, 20) << hint;
        EXPECT_EQ(grey == 0, aliased) << hint;
    }
}

// Larger contrast values must make the anti-aliased text strictly darker overall.
TEST_F(TextTest, TextContrastReshapesTheEdgesOfAntiAliasedGlyphs) {
    std::vector<long> darkness;
    for (UINT contrast : {0u, 4u, 12u}) {
        Canvas canvas(120, 40);
        ASSERT_EQ(GdipGraphicsClear(canvas.graphics, kWhite), Ok);
        ASSERT_EQ(GdipSetTextRenderingHint(canvas.graphics, TextRenderingHintAntiAlias), Ok);
        ASSERT_EQ(GdipSetTextContrast(canvas.graphics, contrast), Ok);
        draw(canvas, u"0123 Ag", GpRectF{2, 2, 0, 0}, 0);
        long sum = 0;
        for (std::uint32_t pixel : canvas.pixels) {
            // Black text on white: how far blue falls below 255 measures the ink.
            sum += 255 - static_cast<long>(pixel & 0xFF);
        }
        darkness.push_back(sum);
    }
    EXPECT_LT(darkness[0], darkness[1]);
    EXPECT_LT(darkness[1], darkness[2]);
}

TEST_F(TextTest, CharacterRangesCoverTheirCharacters) {
    Canvas canvas(4, 4);
    GpStringFormat chosen = 0;
    ASSERT_EQ(GdipCloneStringFormat(typographic_, &chosen), Ok);
    // {3, 0} is empty, and {9, -2} ends at 9 and covers units 7 and 8.
    const CharacterRange ranges[] = {{0, 4}, {5, 2}, {3, 0}, {9, -2}};
    ASSERT_EQ(GdipSetStringFormatMeasurableCharacterRanges(chosen, 4, ranges), Ok);
    // The measurement writes into regions that exist already, so they are created first.
    GpRegion regions[4] = {};
    for (GpRegion& region : regions) {
        ASSERT_EQ(GdipCreateRegion(&region), Ok);
    }
    const auto text = wide(u"0123 4567");
    const GpRectF rect{10, 20, 0, 0};
    ASSERT_EQ(GdipMeasureCharacterRanges(canvas.graphics, text.data(), -1, font_, &rect, chosen, 4,
                                         regions),
              Ok);
    GpRectF bounds{};
    ASSERT_EQ(GdipGetRegionBounds(regions[0], canvas.graphics, &bounds), Ok);
    EXPECT_NEAR(bounds.X, 10, 0.05);
    EXPECT_NEAR(bounds.Y, 20, 0.05);
    EXPECT_NEAR(bounds.Width, width(u"0123"), 0.05);
    // Ranges are measured on the layout: the first spans from the origin, one line high and as
    // wide as "0123".
    EXPECT_NEAR(bounds.Height, lineSpacing(), 0.05);
    ASSERT_EQ(GdipGetRegionBounds(regions[1], canvas.graphics, &bounds), Ok);
    EXPECT_NEAR(bounds.X, 10 + width(u"0123 "), 0.05);
    EXPECT_NEAR(bounds.Width, width(u"45"), 0.05);
    BOOL empty = 0;
    ASSERT_EQ(GdipIsEmptyRegion(regions[2], canvas.graphics, &empty), Ok);
    EXPECT_TRUE(empty);
    // A negative length counts back: {9, -2} is "67".
    ASSERT_EQ(GdipGetRegionBounds(regions[3], canvas.graphics, &bounds), Ok);
    EXPECT_NEAR(bounds.X, 10 + width(u"0123 45"), 0.05);

    // A range over two lines covers both.
    const CharacterRange across[] = {{2, 5}};
    ASSERT_EQ(GdipSetStringFormatMeasurableCharacterRanges(chosen, 1, across), Ok);
    // One word a line, so {2, 5}, "23 45", runs across two lines.
    const GpRectF narrow{0, 0, static_cast<REAL>(width(u"0123 ") + 1), 0};
    ASSERT_EQ(GdipMeasureCharacterRanges(canvas.graphics, text.data(), -1, font_, &narrow, chosen,
                                         1, regions),
              Ok);
    ASSERT_EQ(GdipGetRegionBounds(regions[0], canvas.graphics, &bounds), Ok);
    EXPECT_NEAR(bounds.Height, 2 * lineSpacing(), 0.05);

    // Ranges past the text, and a region count that does not match.
    const CharacterRange past[] = {{8, 3}};
    ASSERT_EQ(GdipSetStringFormatMeasurableCharacterRanges(chosen, 1, past), Ok);
    EXPECT_EQ(GdipMeasureCharacterRanges(canvas.graphics, text.data(), -1, font_, &rect, chosen, 1,
                                         regions),
              InvalidParameter);
    // Two regions for one range are refused.
    EXPECT_EQ(GdipMeasureCharacterRanges(canvas.graphics, text.data(), -1, font_, &rect, chosen, 2,
                                         regions),
              InvalidParameter);
}

TEST_F(TextTest, CjkTextFallsBackToTheCjkFamilyUnlessTold) {
    const FontFile microHei(kMicroHeiPath);
    // Two ideographs at the advance of the fallback font, scaled to the em size.
    const double fallbackWidth = 2 * microHei.advance(U'中') * kEm / microHei.emHeight();
    EXPECT_NEAR(measure(u"中中", GpRectF{0, 0, 0, 0}, typographic_).Width, fallbackWidth, 0.05);

    GpStringFormat noFallback = 0;
    ASSERT_EQ(GdipCloneStringFormat(typographic_, &noFallback), Ok);
    ASSERT_EQ(GdipSetStringFormatFlags(noFallback, StringFormatFlagsNoFontFallback), Ok);
    // Glyph of character 0: the box DejaVu draws for a missing character.
    const double missingWidth = 2 * px(file_.advance(0)); // DejaVu's missing-glyph box
    EXPECT_NEAR(measure(u"中中", GpRectF{0, 0, 0, 0}, noFallback).Width, missingWidth, 0.05);

    Canvas canvas(80, 40);
    ASSERT_EQ(GdipGraphicsClear(canvas.graphics, kWhite), Ok);
    draw(canvas, u"今天", GpRectF{2, 2, 0, 0}, 0);
    // Drawn with format 0; ink wider than 30 px means the characters were drawn by the fallback
    // font.
    EXPECT_GT(ink(canvas).right - ink(canvas).left, 30);
}

// National and traditional substitution draw ASCII digits as the digits of
// the format's language, with their advances in the font file and the
// pixels of those digits written out; "user" and "none" leave them, as
// does a language without digits of its own.
TEST_F(TextTest, DigitSubstitutionDrawsTheLanguagesDigits) {
    struct Case {
        LANGID language;
        StringDigitSubstitute substitute;
        std::u16string shown;
    };
    const Case cases[] = {
        {0x0401, StringDigitSubstituteNational, u"\u0662\u0660\u0662\u0666"},    // Arabic
        {0x0429, StringDigitSubstituteTraditional, u"\u06F2\u06F0\u06F2\u06F6"}, // Persian
        {0x0401, StringDigitSubstituteNone, u"2026"},
        {0x0401, StringDigitSubstituteUser, u"2026"},
        {0x0409, StringDigitSubstituteNational, u"2026"}, // English
    };
    for (const Case& c : cases) {
        // Combines the language and the substitution into one trace value per case.
        SCOPED_TRACE(c.language * 10 + c.substitute);
        GpStringFormat substituting = format(0);
        ASSERT_EQ(GdipSetStringFormatDigitSubstitution(substituting, c.language, c.substitute), Ok);
        // The ordinary format pads kEm / 6 on each side.
        EXPECT_NEAR(measure(u"2026", GpRectF{0, 0, 0, 0}, substituting).Width,
                    width(c.shown) + 2 * kEm / 6, 0.05);
        Canvas substituted(120, 40, PixelFormat32bppARGB, kWhite);
        Canvas written(120, 40, PixelFormat32bppARGB, kWhite);
        draw(substituted, u"2026", GpRectF{2, 2, 0, 0}, substituting);
        GpStringFormat plain = format(0);
        draw(written, c.shown, GpRectF{2, 2, 0, 0}, plain);
        // Substituted digits must match, pixel for pixel, the digits written out.
        EXPECT_EQ(substituted.pixels, written.pixels);
        GdipDeleteStringFormat(plain);
        GdipDeleteStringFormat(substituting);
    }
}

TEST_F(TextTest, RightToLeftScriptsRunFromTheRight) {
    Canvas canvas(4, 4);
    GpStringFormat rightToLeft = format(StringFormatFlagsDirectionRightToLeft);
    // The first and the fourth character of the Hebrew word.
    const CharacterRange ranges[] = {{0, 1}, {3, 1}};
    ASSERT_EQ(GdipSetStringFormatMeasurableCharacterRanges(rightToLeft, 2, ranges), Ok);
    GpRegion regions[2] = {};
    for (GpRegion& region : regions) {
        ASSERT_EQ(GdipCreateRegion(&region), Ok);
    }
    const auto hebrew = wide(u"שלום");
    const GpRectF rect{0, 0, 200, 0};
    ASSERT_EQ(GdipMeasureCharacterRanges(canvas.graphics, hebrew.data(), -1, font_, &rect,
                                         rightToLeft, 2, regions),
              Ok);
    GpRectF first{}, last{};
    ASSERT_EQ(GdipGetRegionBounds(regions[0], canvas.graphics, &first), Ok);
    ASSERT_EQ(GdipGetRegionBounds(regions[1], canvas.graphics, &last), Ok);
    // In a right-to-left line the first character lies right of the last.
    EXPECT_GT(first.X, last.X);
    // The first character ends at the right edge less the padding: 200 - 10 / 3.
    EXPECT_NEAR(first.X + first.Width, 200 - kEm / 6, 0.05);
}

TEST_F(TextTest, VerticalTextRunsDownTheRectangle) {
    GpStringFormat vertical = 0;
    ASSERT_EQ(GdipCloneStringFormat(typographic_, &vertical), Ok);
    ASSERT_EQ(GdipSetStringFormatFlags(vertical, StringFormatFlagsDirectionVertical), Ok);
    const GpRectF box = measure(u"0123", GpRectF{10, 10, 100, 100}, vertical);
    // Across the page the box is one line spacing; down it, the advances.
    EXPECT_NEAR(box.Width, lineSpacing(), 0.05);
    EXPECT_NEAR(box.Height, width(u"0123"), 0.05);
    // The rectangle's right edge is 10 + 100.
    EXPECT_NEAR(box.X + box.Width, 110, 0.05); // the first line is on the right
}

TEST_F(TextTest, RefusesBadStringsAndArguments) {
    Canvas canvas(4, 4);
    const auto text = wide(u"ab");
    const GpRectF rect{0, 0, 10, 10};
    // A NaN width makes the rectangle unusable.
    const GpRectF notFinite{0, 0, NAN, 10};
    GpRectF box{};
    GpMatrix matrix = 0;
    ASSERT_EQ(GdipCreateMatrix(&matrix), Ok);
    EXPECT_EQ(
        GdipMeasureString(canvas.graphics, nullptr, 2, font_, &rect, 0, &box, nullptr, nullptr),
        InvalidParameter);
    EXPECT_EQ(GdipMeasureString(canvas.graphics, text.data(), -2, font_, &rect, 0, &box, nullptr,
                                nullptr),
              InvalidParameter);
    EXPECT_EQ(GdipMeasureString(canvas.graphics, text.data(), 2, font_, &notFinite, 0, &box,
                                nullptr, nullptr),
              InvalidParameter);
    // A matrix handle given where the format goes is refused.
    EXPECT_EQ(GdipMeasureString(canvas.graphics, text.data(), 2, font_, &rect, matrix, &box,
                                nullptr, nullptr),
              InvalidParameter);
    // A null text of length 0 is accepted.
    EXPECT_EQ(
        GdipMeasureString(canvas.graphics, nullptr, 0, font_, &rect, 0, &box, nullptr, nullptr),
        Ok);
    // -1 ends the text at its NUL.
    const auto cut = wide(std::u16string(u"01\0"
                                         u"23",
                                         5));
    const GpRectF unlimited{0, 0, 0, 0};
    INT fitted = 0;
    // With -1 the NUL after "01" ends the text, so only 2 units fit.
    ASSERT_EQ(GdipMeasureString(canvas.graphics, cut.data(), -1, font_, &unlimited, 0, &box,
                                &fitted, nullptr),
              Ok);
    EXPECT_EQ(fitted, 2);
}

TEST_F(TextTest, AMegabyteOfTextIsLaidOutOnlyAsFarAsItShows) {
    std::u16string text;
    // 200 000 copies of the 5-unit "word ", exactly 1 000 000 units.
    while (text.size() < 1'000'000) {
        text += u"word ";
    }
    INT fitted = 0, lines = 0;
    measure(text, GpRectF{0, 0, 300, 200}, default_, &fitted, &lines);
    // The default format shows a partial last line, so the line count rounds 200 / lineSpacing up;
    // the 1e-4 keeps an exact multiple from counting one line more.
    EXPECT_EQ(lines, static_cast<INT>(std::ceil(200 / lineSpacing() - 1e-4)));
    EXPECT_LT(fitted, 1000);
    // Unlimited, every paragraph is a line.
    for (std::size_t at = 99; at + 1 < text.size(); at += 100) {
        text[at] = u'\n';
    }
    measure(text, GpRectF{0, 0, 0, 0}, typographic_, &fitted, &lines);
    EXPECT_EQ(lines, 10'000);
    EXPECT_EQ(fitted, static_cast<INT>(text.size()));
}

TEST_F(TextTest, DriverStringsPlaceEachGlyphWhereTold) {
    Canvas canvas(160, 60);
    const UINT16 text[] = {'0', '1', '2', '3'};
    const GpPointF start[] = {{10, 30}};
    GpRectF box{};
    // CmapLookup maps characters to glyphs, and RealizedAdvance places each glyph one advance
    // after the last, starting from the single point on the baseline.
    ASSERT_EQ(GdipMeasureDriverString(
                  canvas.graphics, text, 4, font_, start,
                  DriverStringOptionsCmapLookup | DriverStringOptionsRealizedAdvance, 0, &box),
              Ok);
    EXPECT_NEAR(box.X, 10, 1e-3);
    // The box starts one Windows ascent above the baseline and is one Windows cell high.
    EXPECT_NEAR(box.Y, 30 - px(file_.winAscent()), 1e-3);
    EXPECT_NEAR(box.Width, width(u"0123"), 0.05);
    EXPECT_NEAR(box.Height, px(file_.winAscent() + file_.winDescent()), 1e-3);

    // Glyph indices instead of characters, one position each, and a matrix.
    const UINT16 glyphs[] = {static_cast<UINT16>(file_.glyph('0')),
                             static_cast<UINT16>(file_.glyph('1'))};
    // Without RealizedAdvance each glyph sits at its own position.
    const GpPointF positions[] = {{10, 30}, {50, 30}};
    GpMatrix doubled = 0;
    ASSERT_EQ(GdipCreateMatrix2(2, 0, 0, 2, 0, 0, &doubled), Ok);
    ASSERT_EQ(
        GdipMeasureDriverString(canvas.graphics, glyphs, 2, font_, positions, 0, doubled, &box),
        Ok);
    EXPECT_NEAR(box.X, 20, 1e-3);
    // The run spans from x = 10 to 50 plus the advance of "1"; the matrix doubles that, and X
    // doubles to 20.
    EXPECT_NEAR(box.Width, 2 * (40 + width(u"1")), 0.1);

    ASSERT_EQ(GdipGraphicsClear(canvas.graphics, kWhite), Ok);
    // Drawn without a matrix, the ink of "0" starts within 3 px of x = 10 and goes at most 1 px
    // below the baseline.
    ASSERT_EQ(GdipDrawDriverString(canvas.graphics, glyphs, 2, font_, solidBrush(kBlack), positions,
                                   0, 0),
              Ok);
    const Box drawn = ink(canvas);
    EXPECT_GE(drawn.left, 10);
    EXPECT_LE(drawn.left, 13);
    EXPECT_LE(drawn.bottom, 31);
    EXPECT_GE(drawn.right, 50);
}

// Vertical driver strings turn their glyphs a quarter clockwise and run down
// the page; what is drawn stays inside what is measured.
TEST_F(TextTest, VerticalDriverStringsDrawWhereTheyMeasure) {
    const UINT16 text[] = {'H', 'H', 'H', 'H'};
    const GpPointF start[] = {{40, 10}};
    const INT options = DriverStringOptionsCmapLookup | DriverStringOptionsRealizedAdvance;
    Canvas canvas(80, 120);
    GpRectF box{};
    ASSERT_EQ(GdipMeasureDriverString(canvas.graphics, text, 4, font_, start,
                                      options | DriverStringOptionsVertical, 0, &box),
              Ok);
    // One Windows cell across, centred on the starting x of 40.
    const double cell = px(file_.winAscent() + file_.winDescent());
    EXPECT_NEAR(box.Width, cell, 1e-3);
    EXPECT_NEAR(box.X, 40 - cell / 2, 1e-3);
    EXPECT_NEAR(box.Y, 10, 1e-3);
    // Down the page the box is as long as the four advances.
    EXPECT_NEAR(box.Height, width(u"HHHH"), 0.05);

    ASSERT_EQ(GdipGraphicsClear(canvas.graphics, kWhite), Ok);
    ASSERT_EQ(GdipDrawDriverString(canvas.graphics, text, 4, font_, solidBrush(kBlack), start,
                                   options | DriverStringOptionsVertical, 0),
              Ok);
    const Box drawn = ink(canvas);
    ASSERT_FALSE(drawn.empty());
    // The drawn ink stays within the measured box, rounded outwards to whole pixels.
    EXPECT_GE(drawn.left, static_cast<INT>(std::floor(box.X)));
    EXPECT_LE(drawn.right, static_cast<INT>(std::ceil(box.X + box.Width)));
    EXPECT_GE(drawn.top, static_cast<INT>(std::floor(box.Y)));
    EXPECT_LE(drawn.bottom, static_cast<INT>(std::ceil(box.Y + box.Height)));
    // Turned: the run is taller than wide, where upright it is wider.
    EXPECT_GT(drawn.bottom - drawn.top, 2 * (drawn.right - drawn.left));
}

} // namespace
} // namespace vellumark::gdiplus::testing
