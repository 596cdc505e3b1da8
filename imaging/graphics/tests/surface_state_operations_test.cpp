// Every transform, clip and state operation reaches its own flat function,
// once, with this surface first, then its arguments in the library's order
// (defaults filled in where the caller left them out), and reports the
// status it got back.
#include "imaging/graphics/graphics.h"
#include "imaging/graphics/tests/flat_stand_ins.h"
#include "imaging/graphics/tests/stand_in_surface.h"
#include "imaging/last_status.h"
#include "platform/binding/call_spy.h"

#include <array>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::imaging {
namespace {

using binding::CallSpy;
using test_support::NumbersAfterTheFirst;
using test_support::StandInSurface;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct Tools {
    Graphics& surface;
    const ImagingObject& matrix;
    const ImagingObject& path;
    const ImagingObject& region;
    const ImagingObject& otherSurface;
};

// An operation with a boolean result gives it; a query gives nothing, its
// value being whatever the library wrote (nothing, from a stand-in).
using Run = std::function<std::optional<bool>(Tools&)>;

template <typename Operation> Run Reports(Operation operation) {
    return [operation](Tools& t) -> std::optional<bool> { return operation(t); };
}
template <typename Operation> Run Queries(Operation operation) {
    return [operation](Tools& t) -> std::optional<bool> {
        operation(t);
        return std::nullopt;
    };
}

struct StateCase {
    std::string_view label;
    std::string_view flat;
    Run run;
    // The numeric arguments after the surface; pointers are not listed.
    std::vector<double> arguments;
};

std::ostream& operator<<(std::ostream& out, const StateCase& state) {
    return out << state.label;
}

constexpr double kMatrix = test_support::kStandInMatrix;
constexpr double kPath = test_support::kStandInPath;
constexpr double kRegion = test_support::kStandInRegion;
constexpr double kOtherSurface = test_support::kStandInOtherSurface;

const StateCase kStates[] = {
    // World transform; the order defaults to prepend (0).
    {"SetWorldTransform",
     "GdipSetWorldTransform",
     Reports([](Tools& t) { return t.surface.SetWorldTransform(t.matrix); }),
     {kMatrix}},
    {"GetWorldTransform",
     "GdipGetWorldTransform",
     Reports([](Tools& t) { return t.surface.GetWorldTransform(t.matrix); }),
     {kMatrix}},
    {"ResetWorldTransform",
     "GdipResetWorldTransform",
     Reports([](Tools& t) { return t.surface.ResetWorldTransform(); }),
     {}},
    {"MultiplyWorldTransform",
     "GdipMultiplyWorldTransform",
     Reports([](Tools& t) { return t.surface.MultiplyWorldTransform(t.matrix); }),
     {kMatrix, 0}},
    {"MultiplyWorldTransformAppend",
     "GdipMultiplyWorldTransform",
     Reports(
         [](Tools& t) { return t.surface.MultiplyWorldTransform(t.matrix, MatrixOrderAppend); }),
     {kMatrix, 1}},
    {"TranslateWorldTransform",
     "GdipTranslateWorldTransform",
     Reports([](Tools& t) { return t.surface.TranslateWorldTransform(3.0f, -4.5f); }),
     {3, -4.5, 0}},
    {"ScaleWorldTransform",
     "GdipScaleWorldTransform",
     Reports([](Tools& t) { return t.surface.ScaleWorldTransform(2.0f, 0.5f, MatrixOrderAppend); }),
     {2, 0.5, 1}},
    {"RotateWorldTransform",
     "GdipRotateWorldTransform",
     Reports([](Tools& t) { return t.surface.RotateWorldTransform(30.0f); }),
     {30, 0}},
    {"TransformPoints",
     "GdipTransformPoints",
     Reports([](Tools& t) {
         std::array<GpPointF, 2> points{{{1, 2}, {3, 4}}};
         return t.surface.TransformPoints(CoordinateSpaceDevice, CoordinateSpaceWorld, points);
     }),
     {CoordinateSpaceDevice, CoordinateSpaceWorld, 2}},
    {"TransformPointsI",
     "GdipTransformPointsI",
     Reports([](Tools& t) {
         std::array<GpPoint, 3> points{{{1, 2}, {3, 4}, {5, 6}}};
         return t.surface.TransformPointsI(CoordinateSpacePage, CoordinateSpaceDevice, points);
     }),
     {CoordinateSpacePage, CoordinateSpaceDevice, 3}},

    // Clip; the combine mode defaults to replace (0).
    {"SetClipGraphics",
     "GdipSetClipGraphics",
     Reports([](Tools& t) { return t.surface.SetClipGraphics(t.otherSurface); }),
     {kOtherSurface, 0}},
    {"SetClipPath",
     "GdipSetClipPath",
     Reports([](Tools& t) { return t.surface.SetClipPath(t.path, CombineModeXor); }),
     {kPath, CombineModeXor}},
    {"SetClipRect",
     "GdipSetClipRect",
     Reports([](Tools& t) { return t.surface.SetClipRect(1.5f, 2, 3, 4); }),
     {1.5, 2, 3, 4, 0}},
    {"SetClipRectIntersect",
     "GdipSetClipRect",
     Reports([](Tools& t) { return t.surface.SetClipRect(1, 2, 3, 4, CombineModeIntersect); }),
     {1, 2, 3, 4, 1}},
    {"SetClipRectI",
     "GdipSetClipRectI",
     Reports([](Tools& t) { return t.surface.SetClipRectI(1, 2, 3, 4, CombineModeUnion); }),
     {1, 2, 3, 4, CombineModeUnion}},
    {"SetClipRegion",
     "GdipSetClipRegion",
     Reports([](Tools& t) { return t.surface.SetClipRegion(t.region); }),
     {kRegion, 0}},
    {"SetClipHrgn",
     "GdipSetClipHrgn",
     Reports([](Tools& t) { return t.surface.SetClipHrgn(0x2A); }),
     {0x2A, 0}},
    {"ResetClip", "GdipResetClip", Reports([](Tools& t) { return t.surface.ResetClip(); }), {}},
    {"TranslateClip",
     "GdipTranslateClip",
     Reports([](Tools& t) { return t.surface.TranslateClip(1.5f, -2.0f); }),
     {1.5, -2}},
    {"TranslateClipI",
     "GdipTranslateClipI",
     Reports([](Tools& t) { return t.surface.TranslateClipI(5, -6); }),
     {5, -6}},
    {"GetClipBounds",
     "GdipGetClipBounds",
     Queries([](Tools& t) { t.surface.GetClipBounds(); }),
     {}},
    {"GetClipBoundsI",
     "GdipGetClipBoundsI",
     Queries([](Tools& t) { t.surface.GetClipBoundsI(); }),
     {}},
    {"GetVisibleClipBounds",
     "GdipGetVisibleClipBounds",
     Queries([](Tools& t) { t.surface.GetVisibleClipBounds(); }),
     {}},
    {"GetVisibleClipBoundsI",
     "GdipGetVisibleClipBoundsI",
     Queries([](Tools& t) { t.surface.GetVisibleClipBoundsI(); }),
     {}},
    {"IsClipEmpty", "GdipIsClipEmpty", Queries([](Tools& t) { t.surface.IsClipEmpty(); }), {}},
    {"IsVisibleClipEmpty",
     "GdipIsVisibleClipEmpty",
     Queries([](Tools& t) { t.surface.IsVisibleClipEmpty(); }),
     {}},
    {"IsVisiblePoint",
     "GdipIsVisiblePoint",
     Queries([](Tools& t) { t.surface.IsVisiblePoint(1.5f, 2.5f); }),
     {1.5, 2.5}},
    {"IsVisiblePointI",
     "GdipIsVisiblePointI",
     Queries([](Tools& t) { t.surface.IsVisiblePointI(1, -2); }),
     {1, -2}},
    {"IsVisibleRect",
     "GdipIsVisibleRect",
     Queries([](Tools& t) { t.surface.IsVisibleRect(1.5f, 2, 3, 4); }),
     {1.5, 2, 3, 4}},
    {"IsVisibleRectI",
     "GdipIsVisibleRectI",
     Queries([](Tools& t) { t.surface.IsVisibleRectI(1, 2, 3, 4); }),
     {1, 2, 3, 4}},

    // Saved states and containers; the container unit defaults to world (0).
    {"SaveGraphics", "GdipSaveGraphics", Queries([](Tools& t) { t.surface.SaveGraphics(); }), {}},
    {"RestoreGraphics",
     "GdipRestoreGraphics",
     Reports([](Tools& t) { return t.surface.RestoreGraphics(9); }),
     {9}},
    {"BeginContainer",
     "GdipBeginContainer",
     Queries([](Tools& t) {
         t.surface.BeginContainer(GpRectF{0, 0, 8, 8}, GpRectF{0, 0, 4, 4});
     }),
     {UnitWorld}},
    {"BeginContainerI",
     "GdipBeginContainerI",
     Queries([](Tools& t) {
         t.surface.BeginContainerI(GpRect{0, 0, 8, 8}, GpRect{0, 0, 4, 4}, UnitPixel);
     }),
     {UnitPixel}},
    {"BeginContainer2",
     "GdipBeginContainer2",
     Queries([](Tools& t) { t.surface.BeginContainer2(); }),
     {}},
    {"EndContainer",
     "GdipEndContainer",
     Reports([](Tools& t) { return t.surface.EndContainer(9); }),
     {9}},
};

class SurfaceStateOperations : public StandInSurface,
                               public ::testing::WithParamInterface<StateCase> {};

TEST_P(SurfaceStateOperations, ReachItsFlatFunctionAndReportItsStatus) {
    const StateCase& state = GetParam();
    Tools tools{surface, matrix, path, region, otherSurface};

    for (const GpStatus answer : {Ok, WrongState}) {
        SCOPED_TRACE(answer);
        standIns.Answer(answer);
        LastStatus = Aborted;
        CallSpy spy;

        const std::optional<bool> reported = state.run(tools);

        EXPECT_EQ(LastStatus, answer);
        if (reported.has_value()) {
            EXPECT_EQ(*reported, answer == Ok);
        }
        ASSERT_THAT(spy.Names(), ElementsAre(state.flat));
        EXPECT_EQ(spy.Calls()[0].Integer(0), test_support::kStandInSurface);
        EXPECT_THAT(NumbersAfterTheFirst(spy.Calls()[0]), ElementsAreArray(state.arguments));
    }
}

INSTANTIATE_TEST_SUITE_P(Graphics, SurfaceStateOperations, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<StateCase>& state) {
                             return std::string(state.param.label);
                         });

} // namespace
} // namespace vellumark::imaging
