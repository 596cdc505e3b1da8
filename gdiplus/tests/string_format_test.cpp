// String formats through the flat API: the settings each setter accepts and
// refuses, the defaults of new and generic formats, the generic formats'
// life across calls and across a restart of the library, clones, tab stops
// and measurable character ranges.
#include "gdiplus/gdiplus.h"
#include "support/started_library.h"

#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace vellumark::gdiplus::testing {
namespace {

// The flags a generic typographic format starts with; typographicSettings pairs them with trimming
// none to describe that format as a whole.
constexpr INT kTypographicFlags =
    StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit | StringFormatFlagsNoClip;

// The settings that the flat getters read, for whole-format comparisons.
struct Settings {
    // Each field starts at a value none of these tests expects a getter to return (-1, or 0xFFFF
    // for the language), so a getter that writes nothing shows up as a mismatch instead of passing
    // by luck.
    INT flags = -1;
    StringAlignment align = -1;
    StringAlignment lineAlign = -1;
    StringTrimming trimming = -1;
    INT hotkeyPrefix = -1;
    LANGID digitLanguage = 0xFFFF;
    StringDigitSubstitute digitSubstitute = -1;
    INT tabStopCount = -1;
    INT rangeCount = -1;

    // Defaulted equality compares all nine fields, which lets EXPECT_EQ check whole formats at
    // once; the operator<< below prints both sides when a comparison fails.
    bool operator==(const Settings&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Settings& s) {
    return os << "flags " << s.flags << " align " << s.align << " line align " << s.lineAlign
              << " trimming " << s.trimming << " hotkey " << s.hotkeyPrefix << " digits "
              << s.digitLanguage << "/" << s.digitSubstitute << " tab stops " << s.tabStopCount
              << " ranges " << s.rangeCount;
}

// Uses EXPECT rather than ASSERT so that one failing getter is recorded and the remaining fields
// are still read; a function returning a value cannot use ASSERT anyway.
Settings read(GpStringFormat format) {
    Settings s;
    EXPECT_EQ(GdipGetStringFormatFlags(format, &s.flags), Ok);
    EXPECT_EQ(GdipGetStringFormatAlign(format, &s.align), Ok);
    EXPECT_EQ(GdipGetStringFormatLineAlign(format, &s.lineAlign), Ok);
    EXPECT_EQ(GdipGetStringFormatTrimming(format, &s.trimming), Ok);
    EXPECT_EQ(GdipGetStringFormatHotkeyPrefix(format, &s.hotkeyPrefix), Ok);
    // The digit substitution getter fills two fields in one call: the language and the kind of
    // substitution.
    EXPECT_EQ(GdipGetStringFormatDigitSubstitution(format, &s.digitLanguage, &s.digitSubstitute),
              Ok);
    EXPECT_EQ(GdipGetStringFormatTabStopCount(format, &s.tabStopCount), Ok);
    EXPECT_EQ(GdipGetStringFormatMeasurableCharacterRangeCount(format, &s.rangeCount), Ok);
    return s;
}

// The settings a format made by GdipCreateStringFormat is expected to have: the given flags, near
// alignment on both axes, character trimming, no hotkey prefix, language 0 with user substitution,
// and no tab stops or ranges.
Settings newFormatSettings(INT flags) {
    // Aggregate initialisation fills the fields in declaration order, so this list must follow the
    // order of Settings.
    return {flags,
            StringAlignmentNear,
            StringAlignmentNear,
            StringTrimmingCharacter,
            HotkeyPrefixNone,
            0,
            StringDigitSubstituteUser,
            0,
            0};
}

Settings typographicSettings() {
    Settings s = newFormatSettings(kTypographicFlags);
    s.trimming = StringTrimmingNone;
    return s;
}

// Records a failure instead of aborting; the handle stays 0 unless the call writes one.
GpStringFormat genericDefault() {
    GpStringFormat format = 0;
    EXPECT_EQ(GdipStringFormatGetGenericDefault(&format), Ok);
    return format;
}

GpStringFormat genericTypographic() {
    GpStringFormat format = 0;
    EXPECT_EQ(GdipStringFormatGetGenericTypographic(&format), Ok);
    return format;
}

// Every test gets the library started by the base fixture and a fresh ordinary format in format_,
// made with no flags and language 0.
class StringFormatTest : public StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        // ASSERT stops the test here, so no test body runs with an unmade format.
        ASSERT_EQ(GdipCreateStringFormat(0, 0, &format_), Ok);
    }

    // The fixture never deletes this format.
    GpStringFormat format_ = 0;
};

// One setting: its setter and getter, values it takes and values it refuses.
struct SetterCase {
    // Becomes the suffix of the test's name, so it must be a valid gtest parameter name.
    const char* name;
    // Setter and getter are both wrapped to take and give INT, so every setting runs through one
    // test body.
    std::function<GpStatus(GpStringFormat, INT)> set;
    std::function<INT(GpStringFormat)> get;
    // Applied in order; the last entry is the value the refusals must leave in place, so the list
    // may not be empty.
    std::vector<INT> accepted;
    // Each of these must be answered with InvalidParameter.
    std::vector<INT> refused;
};

std::ostream& operator<<(std::ostream& os, const SetterCase& c) {
    return os << c.name;
}

// Turns a flat getter with an out-pointer into a function that returns the value.
template <typename Getter> std::function<INT(GpStringFormat)> reader(Getter getter) {
    return [getter](GpStringFormat format) {
        // Pre-filled with a value no getter should give, so an output that was never written fails
        // the comparison.
        INT value = -12345;
        EXPECT_EQ(getter(format, &value), Ok);
        return value;
    };
}

// One case per flat setter; the accepted lists are also the order in which the values are set.
const SetterCase kSetters[] = {
    {"Flags",
     GdipSetStringFormatFlags,
     reader(GdipGetStringFormatFlags),
     {0, StringFormatFlagsDirectionRightToLeft, StringFormatFlagsDisplayFormatControl,
      StringFormatFlagsNoFontFallback | StringFormatFlagsMeasureTrailingSpaces, 0x7C27},
     {0x8, 0x10, 0x40, 0x200, 0x8000, 0x7C27 | 0x100, -1}},
    {"Align",
     GdipSetStringFormatAlign,
     reader(GdipGetStringFormatAlign),
     {StringAlignmentCenter, StringAlignmentFar, StringAlignmentNear},
     {-1, 3}},
    {"LineAlign",
     GdipSetStringFormatLineAlign,
     reader(GdipGetStringFormatLineAlign),
     {StringAlignmentFar, StringAlignmentNear, StringAlignmentCenter},
     {-1, 3}},
    {"Trimming",
     GdipSetStringFormatTrimming,
     reader(GdipGetStringFormatTrimming),
     {StringTrimmingNone, StringTrimmingWord, StringTrimmingEllipsisPath},
     {-1, 6}},
    {"HotkeyPrefix",
     GdipSetStringFormatHotkeyPrefix,
     reader(GdipGetStringFormatHotkeyPrefix),
     {HotkeyPrefixShow, HotkeyPrefixHide, HotkeyPrefixNone},
     {-1, 3}},
    {"DigitSubstitution",
     [](GpStringFormat f, INT v) { return GdipSetStringFormatDigitSubstitution(f, 0x0401, v); },
     [](GpStringFormat f) {
         // The matching setter fixes the language at 0x0401 so that only the substitution varies;
         // the getter reads the substitution alone, passing null for the language.
         StringDigitSubstitute value = -12345;
         EXPECT_EQ(GdipGetStringFormatDigitSubstitution(f, nullptr, &value), Ok);
         return value;
     },
     {StringDigitSubstituteNone, StringDigitSubstituteTraditional, StringDigitSubstituteNational},
     {-1, 4}},
};

// Combines the started-library fixture and its fresh format with one SetterCase per instantiation.
class StringFormatSetters : public StringFormatTest,
                            public ::testing::WithParamInterface<SetterCase> {};

TEST_P(StringFormatSetters, KeepAcceptedValuesAndRefuseTheRestWithoutChange) {
    const SetterCase& c = GetParam();
    // Every accepted value must read back exactly right after being set, which also shows a
    // setting can be changed again and again.
    for (const INT value : c.accepted) {
        EXPECT_EQ(c.set(format_, value), Ok) << value;
        EXPECT_EQ(c.get(format_), value);
    }
    // The value the refusals must not disturb, e.g. StringAlignmentNear for Align.
    const INT kept = c.accepted.back();
    for (const INT value : c.refused) {
        // A refused value must answer InvalidParameter and leave the last accepted value readable:
        // for Align, after -1 and 3 are refused the getter still gives StringAlignmentNear.
        EXPECT_EQ(c.set(format_, value), InvalidParameter) << value;
        EXPECT_EQ(c.get(format_), kept) << "after refusing " << value;
    }
}

INSTANTIATE_TEST_SUITE_P(EverySetting, StringFormatSetters, ::testing::ValuesIn(kSetters),
                         [](const ::testing::TestParamInfo<SetterCase>& param) {
                             // Names each test after its case, e.g.
                             // EverySetting/StringFormatSetters.KeepAcceptedValuesAndRefuseTheRestWithoutChange/Align.
                             return std::string(param.param.name);
                         });

TEST_F(StringFormatTest, NewFormatsHaveThePublishedDefaults) {
    EXPECT_EQ(read(format_), newFormatSettings(0));

    GpStringFormat flagged = 0;
    ASSERT_EQ(
        GdipCreateStringFormat(StringFormatFlagsNoWrap | StringFormatFlagsNoClip, 0x0409, &flagged),
        Ok);
    // The creation flags come back as given, and the language passed at creation shows in no
    // getter: the digit language still reads 0.
    EXPECT_EQ(read(flagged), newFormatSettings(StringFormatFlagsNoWrap | StringFormatFlagsNoClip));

    // Starts non-zero so the next check proves a refused creation writes 0 to the handle instead
    // of leaving it alone.
    GpStringFormat refused = 77;
    EXPECT_EQ(GdipCreateStringFormat(0x8, 0, &refused), InvalidParameter);
    EXPECT_EQ(refused, 0u);
}

TEST_F(StringFormatTest, GenericFormatsStartWithTheirOwnSettings) {
    EXPECT_EQ(read(genericDefault()), newFormatSettings(0));
    EXPECT_EQ(read(genericTypographic()), typographicSettings());
    // The two generic formats are distinct objects.
    EXPECT_NE(genericDefault(), genericTypographic());
}

TEST_F(StringFormatTest, GenericFormatsAreOneObjectEachWhoseChangesPersist) {
    const GpStringFormat typographic = genericTypographic();
    // Changes are made through the handles before they are deleted.
    ASSERT_EQ(GdipSetStringFormatAlign(typographic, StringAlignmentFar), Ok);
    const GpStringFormat plain = genericDefault();
    ASSERT_EQ(GdipSetStringFormatFlags(plain, StringFormatFlagsNoWrap), Ok);

    // Deleting them answers Ok and changes nothing.
    EXPECT_EQ(GdipDeleteStringFormat(typographic), Ok);
    EXPECT_EQ(GdipDeleteStringFormat(plain), Ok);

    // After the deletes, each getter still returns the same handle, and the settings changed
    // earlier are still there.
    EXPECT_EQ(genericTypographic(), typographic);
    EXPECT_EQ(genericDefault(), plain);
    Settings changedTypographic = typographicSettings();
    changedTypographic.align = StringAlignmentFar;
    EXPECT_EQ(read(typographic), changedTypographic);
    EXPECT_EQ(read(plain), newFormatSettings(StringFormatFlagsNoWrap));
}

TEST_F(StringFormatTest, GenericFormatsAreMadeAfreshAfterARestart) {
    const GpStringFormat before = genericDefault();
    ASSERT_EQ(GdipSetStringFormatTrimming(before, StringTrimmingWord), Ok);
    const GpStringFormat typographicBefore = genericTypographic();

    // The fixture's token is replaced with that of the new session, so the fixture keeps the live
    // one.
    GdiplusShutdown(token_);
    token_ = startLibrary();

    // A handle from before the restart is refused.
    EXPECT_EQ(GdipSetStringFormatTrimming(before, StringTrimmingNone), InvalidParameter)
        << "the old handle went stale with the shut-down";
    const GpStringFormat after = genericDefault();
    const GpStringFormat typographicAfter = genericTypographic();
    // New handles come back, and the earlier trimming change is gone.
    EXPECT_NE(after, before);
    EXPECT_NE(typographicAfter, typographicBefore);
    EXPECT_EQ(read(after), newFormatSettings(0));
    EXPECT_EQ(read(typographicAfter), typographicSettings());
    // From then on, the new handle is again returned on every call.
    EXPECT_EQ(genericDefault(), after);
}

TEST_F(StringFormatTest, ClonesAreIndependentOrdinaryFormats) {
    const GpStringFormat typographic = genericTypographic();
    const std::array<REAL, 2> stops = {8, 16};
    // First offset 4 and two stops, set on the shared generic format.
    ASSERT_EQ(GdipSetStringFormatTabStops(typographic, 4, 2, stops.data()), Ok);
    GpStringFormat clone = 0;
    ASSERT_EQ(GdipCloneStringFormat(typographic, &clone), Ok);
    ASSERT_NE(clone, typographic);

    Settings copied = typographicSettings();
    // The clone carries the source's tab stops along with all of its typographic settings.
    copied.tabStopCount = 2;
    EXPECT_EQ(read(clone), copied);

    // The clone and the source are changed separately; neither may see the other's change.
    ASSERT_EQ(GdipSetStringFormatFlags(clone, 0), Ok);
    // A count of 0 with a null array clears the stops.
    ASSERT_EQ(GdipSetStringFormatTabStops(clone, 0, 0, nullptr), Ok);
    ASSERT_EQ(GdipSetStringFormatLineAlign(typographic, StringAlignmentCenter), Ok);
    Settings source = copied;
    source.lineAlign = StringAlignmentCenter;
    EXPECT_EQ(read(typographic), source);
    Settings changedClone = copied;
    changedClone.flags = 0;
    changedClone.tabStopCount = 0;
    EXPECT_EQ(read(clone), changedClone);

    // A clone of a generic format is deleted like any other.
    EXPECT_EQ(GdipDeleteStringFormat(clone), Ok);
    // The second delete is refused because the handle is no longer valid.
    EXPECT_EQ(GdipDeleteStringFormat(clone), InvalidParameter);
    // The generic source stays usable after its clone is deleted.
    EXPECT_EQ(GdipSetStringFormatLineAlign(typographic, StringAlignmentNear), Ok);
}

TEST_F(StringFormatTest, TabStopsRoundTripAndShortReadsWriteOnlyWhatWasAskedFor) {
    const std::array<REAL, 3> stops = {10, 20.5F, 40};
    ASSERT_EQ(GdipSetStringFormatTabStops(format_, 3.25F, 3, stops.data()), Ok);
    INT count = 0;
    ASSERT_EQ(GdipGetStringFormatTabStopCount(format_, &count), Ok);
    EXPECT_EQ(count, 3);

    constexpr REAL kUntouched = -99;
    // Asking for 0 writes no stops, 2 writes two, 3 all of them, and 5 (more than stored) still
    // writes only three.
    for (const INT asked : {0, 2, 3, 5}) {
        SCOPED_TRACE(asked);
        REAL first = kUntouched;
        std::array<REAL, 5> written{};
        written.fill(kUntouched);
        // The first offset is written on every call, even when no stops are asked for.
        ASSERT_EQ(GdipGetStringFormatTabStops(format_, asked, &first, written.data()), Ok);
        EXPECT_EQ(first, 3.25F);
        for (INT i = 0; i < 5; ++i) {
            // For asked = 5: indices 0 to 2 expect 10, 20.5 and 40, while indices 3 and 4 must
            // still hold -99.
            const REAL expected =
                i < asked && i < 3 ? stops[static_cast<std::size_t>(i)] : kUntouched;
            EXPECT_EQ(written[static_cast<std::size_t>(i)], expected) << "stop " << i;
        }
    }

    REAL first = 0;
    REAL one = 0;
    // A negative count, or a null output when anything is to be written, is refused.
    EXPECT_EQ(GdipGetStringFormatTabStops(format_, -1, &first, &one), InvalidParameter);
    EXPECT_EQ(GdipGetStringFormatTabStops(format_, 1, &first, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetStringFormatTabStops(format_, 1, nullptr, &one), InvalidParameter);
    // With a count of 0, a null array of stops is accepted.
    EXPECT_EQ(GdipGetStringFormatTabStops(format_, 0, &first, nullptr), Ok);
}

TEST_F(StringFormatTest, RefusedTabStopsLeaveTheOldOnes) {
    const std::array<REAL, 2> stops = {10, 20};
    ASSERT_EQ(GdipSetStringFormatTabStops(format_, 1, 2, stops.data()), Ok);
    // One NaN among otherwise finite stops is enough to refuse the whole call.
    const std::array<REAL, 2> notANumber = {5, std::numeric_limits<REAL>::quiet_NaN()};

    // A negative count, a null array with a positive count, a NaN stop and an infinite first
    // offset are each refused.
    EXPECT_EQ(GdipSetStringFormatTabStops(format_, 0, -1, stops.data()), InvalidParameter);
    EXPECT_EQ(GdipSetStringFormatTabStops(format_, 0, 2, nullptr), InvalidParameter);
    EXPECT_EQ(GdipSetStringFormatTabStops(format_, 0, 2, notANumber.data()), InvalidParameter);
    EXPECT_EQ(GdipSetStringFormatTabStops(format_, std::numeric_limits<REAL>::infinity(), 2,
                                          stops.data()),
              InvalidParameter);

    REAL first = 0;
    std::array<REAL, 2> kept{};
    ASSERT_EQ(GdipGetStringFormatTabStops(format_, 2, &first, kept.data()), Ok);
    // The first offset 1 and stops 10 and 20 have survived all four refusals.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(kept, stops);

    // No stops at all is a valid setting, with or without an array.
    ASSERT_EQ(GdipSetStringFormatTabStops(format_, 2, 0, nullptr), Ok);
    INT count = -1;
    ASSERT_EQ(GdipGetStringFormatTabStopCount(format_, &count), Ok);
    EXPECT_EQ(count, 0);
}

TEST_F(StringFormatTest, CharacterRangesUpToTheLimit) {
    // One range more than the limit, so the overflowing call has an array of that length to read;
    // range i covers only character i.
    std::vector<CharacterRange> ranges(GDIP_MAX_CHARACTER_RANGES + 1);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        ranges[i] = CharacterRange{static_cast<INT>(i), 1};
    }
    // Reads the count and records any failure; -1 stands out if nothing is written.
    const auto rangeCount = [&] {
        INT count = -1;
        EXPECT_EQ(GdipGetStringFormatMeasurableCharacterRangeCount(format_, &count), Ok);
        return count;
    };

    // Each successful call replaces the earlier ranges: the count goes from 3 to the limit.
    ASSERT_EQ(GdipSetStringFormatMeasurableCharacterRanges(format_, 3, ranges.data()), Ok);
    EXPECT_EQ(rangeCount(), 3);
    ASSERT_EQ(GdipSetStringFormatMeasurableCharacterRanges(format_, GDIP_MAX_CHARACTER_RANGES,
                                                           ranges.data()),
              Ok);
    EXPECT_EQ(rangeCount(), GDIP_MAX_CHARACTER_RANGES);

    // A count above the limit answers ValueOverflow, unlike a negative count or a null array,
    // which answer InvalidParameter.
    EXPECT_EQ(GdipSetStringFormatMeasurableCharacterRanges(format_, GDIP_MAX_CHARACTER_RANGES + 1,
                                                           ranges.data()),
              ValueOverflow);
    EXPECT_EQ(GdipSetStringFormatMeasurableCharacterRanges(format_, -1, ranges.data()),
              InvalidParameter);
    EXPECT_EQ(GdipSetStringFormatMeasurableCharacterRanges(format_, 2, nullptr), InvalidParameter);
    // None of the three refusals changed the ranges set before them.
    EXPECT_EQ(rangeCount(), GDIP_MAX_CHARACTER_RANGES) << "refusals change nothing";

    // Zero ranges with a null array is accepted and clears them.
    ASSERT_EQ(GdipSetStringFormatMeasurableCharacterRanges(format_, 0, nullptr), Ok);
    EXPECT_EQ(rangeCount(), 0);
}

TEST_F(StringFormatTest, DigitSubstitutionReadsEitherPartAlone) {
    ASSERT_EQ(GdipSetStringFormatDigitSubstitution(format_, 0x0401, StringDigitSubstituteNational),
              Ok);
    LANGID language = 0;
    StringDigitSubstitute substitute = -1;
    // Either out-pointer may be null on its own.
    EXPECT_EQ(GdipGetStringFormatDigitSubstitution(format_, &language, nullptr), Ok);
    EXPECT_EQ(language, 0x0401);
    EXPECT_EQ(GdipGetStringFormatDigitSubstitution(format_, nullptr, &substitute), Ok);
    EXPECT_EQ(substitute, StringDigitSubstituteNational);
    // Only when both are null is the call refused.
    EXPECT_EQ(GdipGetStringFormatDigitSubstitution(format_, nullptr, nullptr), InvalidParameter);
}

} // namespace
} // namespace vellumark::gdiplus::testing
