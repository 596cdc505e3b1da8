// The text operations: the string and length each one hands its flat
// function whatever form the text comes in, the order of the other
// arguments, the driver-string flags and positions, and how character-range
// measuring makes, hands out and cleans up native regions. The four text
// functions are stand-ins; regions come from the library itself.
#include "imaging/brush/tests/native_objects.h"
#include "imaging/graphics/graphics.h"
#include "imaging/graphics/tests/flat_stand_ins.h"
#include "imaging/last_status.h"
#include "imaging/region/region.h"
#include "imaging/startup.h"
#include "platform/binding/call_spy.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::imaging {
namespace {

using binding::CallSpy;
using binding::FlatFunction;
using binding::RecordedCall;
using test_support::NativeObject;
using test_support::StandIn;
using test_support::StandIns;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using TextStandIns =
    StandIns<FlatFunction::GdipDrawString, FlatFunction::GdipMeasureString,
             FlatFunction::GdipMeasureCharacterRanges, FlatFunction::GdipDrawDriverString>;

constexpr GpHandle kSurface = 0x7101;
constexpr GpHandle kFont = 0x7102;
constexpr GpHandle kBrush = 0x7103;
constexpr GpHandle kFormat = 0x7104;
constexpr GpHandle kMatrix = 0x7105;

bool IsTextFunction(std::string_view name) {
    return name == "GdipDrawString" || name == "GdipMeasureString" ||
           name == "GdipMeasureCharacterRanges" || name == "GdipDrawDriverString";
}

// What a text function received as its string: the address (null or not),
// the length, and the code units that far.
struct SeenString {
    bool null = true;
    std::int64_t length = -1;
    std::vector<std::uint16_t> units;
};

// The regions the caller's array holds, by handle.
std::vector<GpHandle> HandlesOf(const std::vector<Region>& regions) {
    std::vector<GpHandle> handles;
    for (const Region& region : regions) {
        handles.push_back(region.GetHandle());
    }
    return handles;
}

// `count` Region objects, each holding a new native region.
std::vector<Region> LiveRegions(std::size_t count) {
    std::vector<Region> regions(count);
    for (Region& region : regions) {
        EXPECT_TRUE(region.CreateRegion());
    }
    return regions;
}

std::vector<GpHandle> HandlesCalled(const CallSpy& spy, std::string_view name,
                                    std::size_t argument) {
    std::vector<GpHandle> handles;
    for (const RecordedCall& call : spy.Calls()) {
        if (call.Name() == name) {
            handles.push_back(static_cast<GpHandle>(call.Integer(argument)));
        }
    }
    return handles;
}

class TextOperations : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(ImagingStartup(), 0u);
        surface.SetHandle(kSurface);
        font.SetHandle(kFont);
        brush.SetHandle(kBrush);
        format.SetHandle(kFormat);
        matrix.SetHandle(kMatrix);
    }
    void TearDown() override {
        // The made-up surface must never reach the library's delete.
        surface.SetHandle(0);
        ImagingShutdown();
    }

    // Runs all four operations on `text` (a Text or a WideText) and returns
    // the string each handed to its flat function, in operation order.
    template <typename AnyText> std::vector<SeenString> StringsPassed(const AnyText& text) {
        std::vector<SeenString> seen;
        CallSpy spy;
        spy.OnCall([&](const RecordedCall& call) {
            if (!IsTextFunction(call.Name())) {
                return;
            }
            SeenString string;
            const auto* units = static_cast<const std::uint16_t*>(call.Pointer(1));
            string.null = units == nullptr;
            string.length = call.Integer(2);
            if (units != nullptr) {
                string.units.assign(units, units + string.length);
            }
            seen.push_back(string);
        });
        GpRectF box{};
        std::vector<Region> regions;
        std::array<GpPointF, 4> positions{};
        EXPECT_TRUE(surface.DrawString(text, font, brush, layout, format));
        EXPECT_TRUE(surface.MeasureString(text, font, layout, format, box));
        EXPECT_TRUE(surface.MeasureCharacterRanges(text, font, layout, format, 1, regions));
        EXPECT_TRUE(surface.DrawDriverString(text, font, brush, positions, std::nullopt, matrix));
        return seen;
    }

    // Declared first: made before any CallSpy of a test, and gone after it.
    TextStandIns standIns;
    Graphics surface;
    NativeObject font;
    NativeObject brush;
    NativeObject format;
    NativeObject matrix;
    const GpRectF layout{1, 2, 300, 40};
};

// A WideText of the given UTF-16 code units, taken as they are.
WideText Wide(std::initializer_list<std::uint16_t> units) {
    WideText text;
    for (const std::uint16_t unit : units) {
        text.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        text.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return text;
}

TEST_F(TextOperations, TextIsConvertedAndCountedInCodeUnits) {
    struct Case {
        const char* text;
        std::vector<std::uint16_t> units;
    };
    const Case cases[] = {
        {"ab", {'a', 'b'}},
        {"", {}},
        // Two characters of the basic plane and one beyond it (a pair).
        {"今天\xF0\x9F\x98\x80", {0x4ECA, 0x5929, 0xD83D, 0xDE00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<SeenString> seen = StringsPassed(Text(c.text));
        ASSERT_EQ(seen.size(), 4u);
        for (const SeenString& string : seen) {
            EXPECT_FALSE(string.null) << "a converted text always has its terminator";
            EXPECT_EQ(string.length, static_cast<std::int64_t>(c.units.size()));
            EXPECT_THAT(string.units, ElementsAreArray(c.units));
        }
    }
}

TEST_F(TextOperations, WideTextEndsAtItsFirstNulAndNeverPastItsBuffer) {
    struct Case {
        const char* label;
        WideText text;
        bool null;
        std::vector<std::uint16_t> units;
    };
    WideText oddByte = Wide({'a', 'b'});
    oddByte.push_back('c');
    const Case cases[] = {
        {"a NUL b NUL", Wide({'a', 0, 'b', 0}), false, {'a'}},
        {"empty", WideText{}, true, {}},
        {"terminator alone", Wide({0}), false, {}},
        {"no terminator", Wide({'x', 'y', 'z'}), false, {'x', 'y', 'z'}},
        {"an odd last byte", oddByte, false, {'a', 'b'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<SeenString> seen = StringsPassed(c.text);
        ASSERT_EQ(seen.size(), 4u);
        for (const SeenString& string : seen) {
            EXPECT_EQ(string.null, c.null);
            EXPECT_EQ(string.length, static_cast<std::int64_t>(c.units.size()));
            EXPECT_THAT(string.units, ElementsAreArray(c.units));
        }
    }
}

TEST_F(TextOperations, DrawAndMeasureStringPassTheirArgumentsInTheLibrarysOrder) {
    const WideText text = Wide({'h', 'i', 0});
    GpRectF box{};
    for (const GpStatus answer : {Ok, WrongState}) {
        SCOPED_TRACE(answer);
        standIns.Answer(answer);
        LastStatus = Aborted;
        CallSpy spy;

        EXPECT_EQ(surface.DrawString(text, font, brush, layout, format), answer == Ok);
        EXPECT_EQ(LastStatus, answer);
        EXPECT_EQ(surface.MeasureString(text, font, layout, format, box), answer == Ok);
        EXPECT_EQ(LastStatus, answer);

        ASSERT_THAT(spy.Names(), ElementsAre("GdipDrawString", "GdipMeasureString"));
        const RecordedCall& draw = spy.Calls()[0];
        EXPECT_EQ(draw.Integer(0), kSurface);
        EXPECT_EQ(draw.Pointer(1), text.data()) << "the caller's own buffer";
        EXPECT_EQ(draw.Integer(3), kFont);
        EXPECT_EQ(draw.Pointer(4), &layout);
        EXPECT_EQ(draw.Integer(5), kFormat);
        EXPECT_EQ(draw.Integer(6), kBrush);
        const RecordedCall& measure = spy.Calls()[1];
        EXPECT_EQ(measure.Integer(0), kSurface);
        EXPECT_EQ(measure.Integer(3), kFont);
        EXPECT_EQ(measure.Pointer(4), &layout);
        EXPECT_EQ(measure.Integer(5), kFormat);
        EXPECT_EQ(measure.Pointer(6), &box);
        EXPECT_EQ(measure.Pointer(7), nullptr);
        EXPECT_EQ(measure.Pointer(8), nullptr);
    }
}

TEST_F(TextOperations, MeasureStringFillsTheCallersBox) {
    StandIn<FlatFunction::GdipMeasureString>::behaviour = [](GpGraphics, const WCHAR*, INT length,
                                                             GpFont, const GpRectF*, GpStringFormat,
                                                             GpRectF* box, INT*, INT*) {
        *box = GpRectF{1, 2, 10.5F * static_cast<REAL>(length), 12};
        return Ok;
    };
    GpRectF box{};

    EXPECT_TRUE(surface.MeasureString(Text("abc"), font, layout, format, box));

    EXPECT_EQ(box.X, 1);
    EXPECT_EQ(box.Y, 2);
    EXPECT_EQ(box.Width, 31.5F);
    EXPECT_EQ(box.Height, 12);
}

TEST_F(TextOperations, DrawDriverStringFlagsDefaultToCharacterMapLookup) {
    std::array<GpPointF, 2> positions = {GpPointF{1, 2}, GpPointF{3, 4}};
    for (const GpStatus answer : {Ok, WrongState}) {
        SCOPED_TRACE(answer);
        standIns.Answer(answer);
        CallSpy spy;

        EXPECT_EQ(
            surface.DrawDriverString(Text("ab"), font, brush, positions, std::nullopt, matrix),
            answer == Ok);
        EXPECT_EQ(LastStatus, answer);
        EXPECT_EQ(surface.DrawDriverString(Text("ab"), font, brush, positions, 0, matrix),
                  answer == Ok);
        EXPECT_EQ(surface.DrawDriverString(Text("ab"), font, brush, positions,
                                           DriverStringOptionsRealizedAdvance, matrix),
                  answer == Ok);

        ASSERT_EQ(spy.Calls().size(), 3u);
        for (const RecordedCall& call : spy.Calls()) {
            EXPECT_EQ(call.Name(), "GdipDrawDriverString");
            EXPECT_EQ(call.Integer(0), kSurface);
            EXPECT_EQ(call.Integer(3), kFont);
            EXPECT_EQ(call.Integer(4), kBrush);
            EXPECT_EQ(call.Integer(7), kMatrix);
            EXPECT_EQ(call.arguments.size(), 8u) << "no count follows the positions";
        }
        EXPECT_EQ(spy.Calls()[0].Integer(6), DriverStringOptionsCmapLookup);
        EXPECT_EQ(spy.Calls()[1].Integer(6), 0);
        EXPECT_EQ(spy.Calls()[2].Integer(6), DriverStringOptionsRealizedAdvance);
    }
}

TEST_F(TextOperations, DrawDriverStringPassesThePositionsAsOneBlockAtLeastAsLongAsTheText) {
    std::vector<std::vector<std::pair<REAL, REAL>>> blocks;
    StandIn<FlatFunction::GdipDrawDriverString>::behaviour =
        [&](GpGraphics, const UINT16*, INT length, GpFont, GpBrush, const GpPointF* positions, INT,
            GpMatrix) {
            std::vector<std::pair<REAL, REAL>> block;
            for (INT i = 0; i < length; ++i) {
                block.emplace_back(positions[i].X, positions[i].Y);
            }
            blocks.push_back(block);
            return Ok;
        };
    std::array<GpPointF, 3> three = {GpPointF{1, 2}, GpPointF{3, 4}, GpPointF{5, 6}};
    GpPointF one{7, 8};

    EXPECT_TRUE(surface.DrawDriverString(Text("abc"), font, brush, three, std::nullopt, matrix));
    // Too few positions: the rest of the block is zero rather than memory
    // beyond it.
    EXPECT_TRUE(surface.DrawDriverString(Text("abc"), font, brush, one, std::nullopt, matrix));

    using P = std::pair<REAL, REAL>;
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_THAT(blocks[0], ElementsAre(P{1, 2}, P{3, 4}, P{5, 6}));
    EXPECT_THAT(blocks[1], ElementsAre(P{7, 8}, P{0, 0}, P{0, 0}));
    EXPECT_EQ(one.X, 7) << "the caller's record is copied back unchanged";
}

TEST_F(TextOperations, MeasureCharacterRangesRefusesCountsBelowOneWithoutACall) {
    std::vector<Region> regions = LiveRegions(2);
    const std::vector<GpHandle> before = HandlesOf(regions);
    for (const std::int32_t count : {0, -1}) {
        SCOPED_TRACE(count);
        LastStatus = Ok;
        CallSpy spy;

        EXPECT_FALSE(
            surface.MeasureCharacterRanges(Text("ab"), font, layout, format, count, regions));

        EXPECT_EQ(LastStatus, InvalidParameter);
        EXPECT_THAT(spy.Calls(), IsEmpty());
        EXPECT_EQ(HandlesOf(regions), before);
    }
}

TEST_F(TextOperations, MeasureCharacterRangesGivesExactlyCountRegionsWhateverTheArrayHeld) {
    for (const std::size_t held : {0u, 1u, 3u, 5u}) {
        SCOPED_TRACE(held);
        std::vector<Region> regions = LiveRegions(held);
        const std::vector<GpHandle> old = HandlesOf(regions);
        std::vector<GpRegion> measuredInto;
        StandIn<FlatFunction::GdipMeasureCharacterRanges>::behaviour =
            [&](GpGraphics, const WCHAR*, INT, GpFont, const GpRectF*, GpStringFormat, INT count,
                GpRegion* regionArray) {
                measuredInto.assign(regionArray, regionArray + count);
                return Ok;
            };
        CallSpy spy;

        EXPECT_TRUE(surface.MeasureCharacterRanges(Text("abc"), font, layout, format, 3, regions));

        const std::vector<std::string_view> names = spy.Names();
        ASSERT_EQ(names.size(), 4u + held);
        EXPECT_THAT(std::vector(names.begin(), names.begin() + 4),
                    ElementsAre("GdipCreateRegion", "GdipCreateRegion", "GdipCreateRegion",
                                "GdipMeasureCharacterRanges"));
        const RecordedCall& measure = spy.Calls()[3];
        EXPECT_EQ(measure.Integer(0), kSurface);
        EXPECT_EQ(measure.Integer(3), kFont);
        EXPECT_EQ(measure.Pointer(4), &layout);
        EXPECT_EQ(measure.Integer(5), kFormat);
        EXPECT_EQ(measure.Integer(6), 3);

        // Each object owns the region measured into at its place.
        ASSERT_EQ(regions.size(), 3u);
        EXPECT_EQ(HandlesOf(regions), measuredInto);
        for (const GpHandle handle : HandlesOf(regions)) {
            EXPECT_NE(handle, 0u);
            EXPECT_EQ(std::count(old.begin(), old.end(), handle), 0);
        }
        // The old objects were released as they went.
        EXPECT_EQ(HandlesCalled(spy, "GdipDeleteRegion", 0), old);
        for (const GpHandle handle : old) {
            EXPECT_EQ(::GdipDeleteRegion(handle), InvalidParameter) << "already deleted";
        }
    }
}

TEST_F(TextOperations, MeasureCharacterRangesFailingPartWayLeavesTheArrayAndCleansUp) {
    std::vector<Region> regions = LiveRegions(2);
    const std::vector<GpHandle> before = HandlesOf(regions);

    // The second region cannot be made, of a count far beyond anything the
    // library could make: only the one made is held, and deleted again.
    {
        StandIns<FlatFunction::GdipCreateRegion> creation;
        std::vector<GpRegion> made;
        StandIn<FlatFunction::GdipCreateRegion>::behaviour = [&](GpRegion* region) {
            if (!made.empty()) {
                return OutOfMemory;
            }
            const GpStatus status = ::GdipCreateRegion(region);
            made.push_back(*region);
            return status;
        };
        CallSpy spy;

        EXPECT_FALSE(surface.MeasureCharacterRanges(
            Text("abc"), font, layout, format, std::numeric_limits<std::int32_t>::max(), regions));

        EXPECT_EQ(LastStatus, OutOfMemory) << "the cleanup leaves the status alone";
        ASSERT_THAT(spy.Names(),
                    ElementsAre("GdipCreateRegion", "GdipCreateRegion", "GdipDeleteRegion"));
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(spy.Calls()[2].Integer(0), made[0]);
        EXPECT_EQ(::GdipDeleteRegion(made[0]), InvalidParameter) << "already deleted";
        EXPECT_EQ(HandlesOf(regions), before);
    }

    // Every region is made, but the measurement fails.
    standIns.Answer(WrongState);
    CallSpy spy;

    EXPECT_FALSE(surface.MeasureCharacterRanges(Text("abc"), font, layout, format, 3, regions));

    EXPECT_EQ(LastStatus, WrongState);
    EXPECT_EQ(HandlesOf(regions), before);
    const std::vector<GpHandle> deleted = HandlesCalled(spy, "GdipDeleteRegion", 0);
    EXPECT_EQ(deleted.size(), 3u) << "the three new regions are deleted again";
    for (const GpHandle handle : deleted) {
        EXPECT_EQ(std::count(before.begin(), before.end(), handle), 0);
        EXPECT_EQ(::GdipDeleteRegion(handle), InvalidParameter) << "already deleted";
    }
}

} // namespace
} // namespace vellumark::imaging
