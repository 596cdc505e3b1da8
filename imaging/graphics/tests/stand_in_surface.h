// A surface whose transform, clip and state functions are stand-ins
// (flat_stand_ins.h), for tests about what those operations pass and how
// they read the answer. The surface and the objects handed to it carry
// made-up handles that only the stand-ins ever see; the library is started
// for the few real calls some operations make (GetClip's new region).
#pragma once

#include "imaging/brush/tests/native_objects.h"
#include "imaging/graphics/graphics.h"
#include "imaging/graphics/tests/flat_stand_ins.h"
#include "imaging/startup.h"

#include <gdiplus/gdiplus.h>
#include <gtest/gtest.h>

namespace vellumark::imaging::test_support {

using binding::FlatFunction;

using SurfaceStandIns = StandIns<
    FlatFunction::GdipSetWorldTransform, FlatFunction::GdipGetWorldTransform,
    FlatFunction::GdipResetWorldTransform, FlatFunction::GdipMultiplyWorldTransform,
    FlatFunction::GdipTranslateWorldTransform, FlatFunction::GdipScaleWorldTransform,
    FlatFunction::GdipRotateWorldTransform, FlatFunction::GdipTransformPoints,
    FlatFunction::GdipTransformPointsI, FlatFunction::GdipSetClipGraphics,
    FlatFunction::GdipSetClipPath, FlatFunction::GdipSetClipRect, FlatFunction::GdipSetClipRectI,
    FlatFunction::GdipSetClipRegion, FlatFunction::GdipSetClipHrgn, FlatFunction::GdipResetClip,
    FlatFunction::GdipTranslateClip, FlatFunction::GdipTranslateClipI, FlatFunction::GdipGetClip,
    FlatFunction::GdipGetClipBounds, FlatFunction::GdipGetClipBoundsI,
    FlatFunction::GdipGetVisibleClipBounds, FlatFunction::GdipGetVisibleClipBoundsI,
    FlatFunction::GdipIsClipEmpty, FlatFunction::GdipIsVisibleClipEmpty,
    FlatFunction::GdipIsVisiblePoint, FlatFunction::GdipIsVisiblePointI,
    FlatFunction::GdipIsVisibleRect, FlatFunction::GdipIsVisibleRectI,
    FlatFunction::GdipSaveGraphics, FlatFunction::GdipRestoreGraphics,
    FlatFunction::GdipBeginContainer, FlatFunction::GdipBeginContainerI,
    FlatFunction::GdipBeginContainer2, FlatFunction::GdipEndContainer>;

// The made-up handles.
inline constexpr GpHandle kStandInSurface = 0x5101;
inline constexpr GpHandle kStandInMatrix = 0x5102;
inline constexpr GpHandle kStandInPath = 0x5103;
inline constexpr GpHandle kStandInRegion = 0x5104;
inline constexpr GpHandle kStandInOtherSurface = 0x5105;

class StandInSurface : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(ImagingStartup(), 0u);
        surface.SetHandle(kStandInSurface);
        matrix.SetHandle(kStandInMatrix);
        path.SetHandle(kStandInPath);
        region.SetHandle(kStandInRegion);
        otherSurface.SetHandle(kStandInOtherSurface);
    }
    void TearDown() override {
        // The made-up surface must never reach the library's delete.
        surface.SetHandle(0);
        ImagingShutdown();
    }

    // Declared first: made before any CallSpy of a test, and gone after it.
    SurfaceStandIns standIns;
    Graphics surface;
    // No release: the library never made them.
    NativeObject matrix;
    NativeObject path;
    NativeObject region;
    NativeObject otherSurface;
};

} // namespace vellumark::imaging::test_support
