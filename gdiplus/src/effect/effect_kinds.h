// Makers of the effects, one per published effect, for createEffect.
#pragma once

#include "effect/effect.h"

namespace vellumark::gdiplus {

// Declared in the order that publishedEffects lists the GUIDs; each maker returns a new,
// separately owned effect.
std::unique_ptr<Effect> makeBlurEffect();
std::unique_ptr<Effect> makeSharpenEffect();
std::unique_ptr<Effect> makeTintEffect();
// The only effect here built on Effect itself rather than RecordEffect, since its record varies in
// length.
std::unique_ptr<Effect> makeRedEyeCorrectionEffect();
std::unique_ptr<Effect> makeColorMatrixEffect();
std::unique_ptr<Effect> makeColorLutEffect();
std::unique_ptr<Effect> makeBrightnessContrastEffect();
std::unique_ptr<Effect> makeHueSaturationLightnessEffect();
std::unique_ptr<Effect> makeLevelsEffect();
std::unique_ptr<Effect> makeColorBalanceEffect();
std::unique_ptr<Effect> makeColorCurveEffect();

} // namespace vellumark::gdiplus
