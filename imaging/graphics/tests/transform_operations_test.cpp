// Transforms about a centre point (three calls whose order and signs depend
// on the matrix order) and point conversion (the caller's records go out as
// one block and come back rewritten). Stand-ins show the calls; the library
// shows the geometry once it has the world transform.
#include "imaging/brush/tests/native_objects.h"
#include "imaging/graphics/graphics.h"
#include "imaging/graphics/tests/flat_stand_ins.h"
#include "imaging/graphics/tests/stand_in_surface.h"
#include "imaging/last_status.h"
#include "imaging/startup.h"
#include "platform/binding/call_spy.h"

#include <array>
#include <deque>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace vellumark::imaging {
namespace {

using binding::CallSpy;
using binding::FlatFunction;
using test_support::NativeObject;
using test_support::NumbersAfterTheFirst;
using test_support::ScanBitmap;
using test_support::StandIn;
using test_support::StandInSurface;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using Translate = StandIn<FlatFunction::GdipTranslateWorldTransform>;
using Scale = StandIn<FlatFunction::GdipScaleWorldTransform>;

struct ExpectedCall {
    std::string_view flat;
    std::vector<double> arguments;
};

struct AboutCase {
    std::string_view label;
    std::function<bool(Graphics&)> run;
    std::array<ExpectedCall, 3> calls;
};

std::ostream& operator<<(std::ostream& out, const AboutCase& about) {
    return out << about.label;
}

constexpr std::string_view kTranslate = "GdipTranslateWorldTransform";

const AboutCase kAboutCases[] = {
    {"RotateLeavingTheOrderOut",
     [](Graphics& g) {
         return g.RotateWorldTransformAt(90.0f, GpPointF{10.0f, 20.0f});
     },
     {{{kTranslate, {10, 20, 0}},
       {"GdipRotateWorldTransform", {90, 0}},
       {kTranslate, {-10, -20, 0}}}}},
    {"ScaleAppended",
     [](Graphics& g) {
         return g.ScaleWorldTransformAt(2.0f, 3.0f, GpPointF{10.0f, 20.0f}, MatrixOrderAppend);
     },
     {{{kTranslate, {-10, -20, 1}},
       {"GdipScaleWorldTransform", {2, 3, 1}},
       {kTranslate, {10, 20, 1}}}}},
    {"ScalePrepended",
     [](Graphics& g) {
         return g.ScaleWorldTransformAt(2.0f, 3.0f, GpPointF{-1.5f, 4.0f}, MatrixOrderPrepend);
     },
     {{{kTranslate, {-1.5, 4, 0}},
       {"GdipScaleWorldTransform", {2, 3, 0}},
       {kTranslate, {1.5, -4, 0}}}}},
    {"RotateAppendedAboutTheOrigin",
     [](Graphics& g) {
         return g.RotateWorldTransformAt(45.0f, GpPointF{0.0f, 0.0f}, MatrixOrderAppend);
     },
     {{{kTranslate, {0, 0, 1}}, {"GdipRotateWorldTransform", {45, 1}}, {kTranslate, {0, 0, 1}}}}},
};

class AboutAPoint : public StandInSurface, public ::testing::WithParamInterface<AboutCase> {};

TEST_P(AboutAPoint, MovesTheCentreToTheOriginAndBack) {
    CallSpy spy;

    EXPECT_TRUE(GetParam().run(surface));

    ASSERT_EQ(spy.Calls().size(), 3u);
    for (std::size_t index = 0; index < 3; ++index) {
        const ExpectedCall& expected = GetParam().calls[index];
        SCOPED_TRACE(index);
        EXPECT_EQ(spy.Calls()[index].Name(), expected.flat);
        EXPECT_EQ(spy.Calls()[index].Integer(0), test_support::kStandInSurface);
        EXPECT_THAT(NumbersAfterTheFirst(spy.Calls()[index]), ElementsAreArray(expected.arguments));
    }
}

INSTANTIATE_TEST_SUITE_P(Graphics, AboutAPoint, ::testing::ValuesIn(kAboutCases),
                         [](const ::testing::TestParamInfo<AboutCase>& about) {
                             return std::string(about.param.label);
                         });

using TransformOperations = StandInSurface;

TEST_F(TransformOperations, AboutAPointMakesAllThreeCallsAndTheLastOneDecides) {
    // The translations answer in turn from `answers`; the scaling fails.
    std::deque<GpStatus> answers;
    Translate::behaviour = [&](GpGraphics, REAL, REAL, GpMatrixOrder) {
        const GpStatus answer = answers.front();
        answers.pop_front();
        return answer;
    };
    Scale::answer = WrongState;
    const GpPointF centre{4.0f, 4.0f};

    answers = {InvalidParameter, Ok};
    {
        CallSpy spy;
        EXPECT_TRUE(surface.ScaleWorldTransformAt(2.0f, 2.0f, centre));
        EXPECT_EQ(spy.Calls().size(), 3u);
        EXPECT_EQ(LastStatus, Ok);
    }

    answers = {Ok, OutOfMemory};
    Scale::answer = Ok;
    {
        CallSpy spy;
        EXPECT_FALSE(surface.ScaleWorldTransformAt(2.0f, 2.0f, centre, MatrixOrderAppend));
        EXPECT_EQ(spy.Calls().size(), 3u);
        EXPECT_EQ(LastStatus, OutOfMemory);
    }
}

TEST_F(TransformOperations, NoPointsGoOutAsANullBlockWithCountZero) {
    std::vector<GpPointF> none;
    CallSpy spy;

    EXPECT_TRUE(surface.TransformPoints(CoordinateSpaceDevice, CoordinateSpaceWorld, none));

    ASSERT_THAT(spy.Names(), ElementsAre("GdipTransformPoints"));
    EXPECT_EQ(spy.Calls()[0].Pointer(3), nullptr);
    EXPECT_EQ(spy.Calls()[0].Integer(4), 0);
    EXPECT_THAT(none, IsEmpty());
}

TEST_F(TransformOperations, ConvertedPointsReachTheCallerEvenWhenTheCallFails) {
    // The library wrote into the block, then reported a failure.
    StandIn<FlatFunction::GdipTransformPoints>::behaviour =
        [](GpGraphics, GpCoordinateSpace, GpCoordinateSpace, GpPointF* block, INT count) {
            for (INT index = 0; index < count; ++index) {
                block[index].X += 5;
                block[index].Y += 5;
            }
            return WrongState;
        };
    std::array<GpPointF, 2> points{{{1, 1}, {2, 3}}};

    EXPECT_FALSE(surface.TransformPoints(CoordinateSpaceDevice, CoordinateSpaceWorld, points));

    EXPECT_EQ(LastStatus, WrongState);
    EXPECT_EQ(points[0].X, 6.0f);
    EXPECT_EQ(points[0].Y, 6.0f);
    EXPECT_EQ(points[1].X, 7.0f);
    EXPECT_EQ(points[1].Y, 8.0f);
}

// ---- With the library ---------------------------------------------------------

// A real surface on a 16 x 16 bitmap, for the library's own world transform.
class LibraryTransforms : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(ImagingStartup(), 0u);
        canvas_.emplace(16, 16, [](std::int32_t, std::int32_t) { return ARGB{0}; });
        ASSERT_TRUE(surface_.GetImageGraphicsContext(canvas_->Object()));
        // One page unit per device pixel, so the world transform alone moves
        // points between world and device.
        ASSERT_TRUE(surface_.SetPageUnit(UnitPixel));
    }
    void TearDown() override {
        if (canvas_.has_value()) {
            surface_.Destroy();
            canvas_.reset();
            ImagingShutdown();
        }
    }

    // Where the surface's world transform takes `point` on the device.
    GpPointF OnDevice(GpPointF point) {
        std::array<GpPointF, 1> points{point};
        EXPECT_TRUE(surface_.TransformPoints(CoordinateSpaceDevice, CoordinateSpaceWorld, points));
        return points[0];
    }

    std::optional<ScanBitmap> canvas_;
    Graphics surface_;
};

TEST_F(LibraryTransforms, WorldPointsReachTheDeviceThroughTheTranslation) {
    ASSERT_TRUE(surface_.TranslateWorldTransform(5.0f, 5.0f));
    std::array<GpPoint, 1> whole{{{1, 1}}};

    const GpPointF moved = OnDevice({1.0f, 1.0f});
    EXPECT_TRUE(surface_.TransformPointsI(CoordinateSpaceDevice, CoordinateSpaceWorld, whole));

    EXPECT_FLOAT_EQ(moved.X, 6.0f);
    EXPECT_FLOAT_EQ(moved.Y, 6.0f);
    EXPECT_EQ(whole[0].X, 6);
    EXPECT_EQ(whole[0].Y, 6);
}

TEST_F(LibraryTransforms, ScalingAndRotatingAboutAPointKeepThatPoint) {
    for (const GpMatrixOrder order : {MatrixOrderPrepend, MatrixOrderAppend}) {
        SCOPED_TRACE(order);
        ASSERT_TRUE(surface_.ResetWorldTransform());
        // An earlier transform shows whether the centre is taken before or
        // after it: prepended, the centre is a world point; appended, a
        // point on the page.
        ASSERT_TRUE(surface_.TranslateWorldTransform(1.0f, 0.0f));

        EXPECT_TRUE(surface_.ScaleWorldTransformAt(2.0f, 2.0f, GpPointF{10.0f, 10.0f}, order));

        const GpPointF fixedWorld =
            order == MatrixOrderPrepend ? GpPointF{10, 10} : GpPointF{9, 10};
        const GpPointF centre = OnDevice(fixedWorld);
        EXPECT_FLOAT_EQ(centre.X, order == MatrixOrderPrepend ? 11.0f : 10.0f);
        EXPECT_FLOAT_EQ(centre.Y, 10.0f);
        const GpPointF beside = OnDevice({fixedWorld.X + 1, fixedWorld.Y});
        EXPECT_FLOAT_EQ(beside.X - centre.X, 2.0f);
    }

    ASSERT_TRUE(surface_.ResetWorldTransform());
    EXPECT_TRUE(surface_.RotateWorldTransformAt(90.0f, GpPointF{5.0f, 5.0f}));
    const GpPointF centre = OnDevice({5.0f, 5.0f});
    const GpPointF right = OnDevice({6.0f, 5.0f});
    EXPECT_NEAR(centre.X, 5.0f, 1e-4f);
    EXPECT_NEAR(centre.Y, 5.0f, 1e-4f);
    // Clockwise in a y-down space: one step right becomes one step down.
    EXPECT_NEAR(right.X, 5.0f, 1e-4f);
    EXPECT_NEAR(right.Y, 6.0f, 1e-4f);
}

TEST_F(LibraryTransforms, GetWorldTransformFillsTheCallersMatrix) {
    NativeObject matrix(::GdipDeleteMatrix);
    test_support::MakeMatrix(matrix);
    const GpHandle held = matrix.GetHandle();
    ASSERT_TRUE(surface_.TranslateWorldTransform(3.0f, -2.0f));

    EXPECT_TRUE(surface_.GetWorldTransform(matrix));

    EXPECT_EQ(matrix.GetHandle(), held);
    std::array<REAL, 6> elements{};
    ASSERT_EQ(::GdipGetMatrixElements(matrix.GetHandle(), elements.data()), Ok);
    EXPECT_THAT(elements, ElementsAre(1, 0, 0, 1, 3, -2));
}

} // namespace
} // namespace vellumark::imaging
