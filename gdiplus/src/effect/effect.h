// Effect objects: one class per published effect GUID, each owning its
// parameter record. An effect works on 32-bit ARGB pixels of an area that
// the caller has read out of a bitmap and stores back afterwards, so the
// effects know nothing of pixel formats, regions of interest or locks.
//
// Parameters arrive as the caller's bytes; each effect checks their size and
// ranges before it keeps them, so a bad record never replaces good ones.
#pragma once

#include "core/object.h"
#include "core/result.h"
#include "gdiplus/gdiplus.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vellumark::gdiplus {

// Pixels of one area, row-major, `width` a row; premultiplied or straight
// as the effect asked (Effect::premultiplied).
struct EffectPixels {
    std::vector<std::uint32_t> argb;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Where the area sits in the bitmap, for effects that work on places.
    std::int32_t left = 0;
    std::int32_t top = 0;
};

class Effect : public Object {
public:
    static constexpr ObjectKind kKind = ObjectKind::Effect;
    ObjectKind kind() const override { return kKind; }

    // Bytes of the parameter record as GdipGetEffectParameterSize reports.
    virtual UINT parameterSize() const = 0;
    // `bytes` is the caller's record, of the caller's stated size.
    virtual Result<void> setParameters(std::span<const std::uint8_t> bytes) = 0;
    // Writes parameterSize() bytes.
    virtual void getParameters(std::span<std::uint8_t> out) const = 0;

    // Whether the effect wants premultiplied pixels (filters that mix
    // neighbours) or straight ones (colour adjustments).
    virtual bool premultiplied() const { return false; }
    // Pixels a new bitmap made by the effect grows by on every side.
    virtual std::uint32_t expansion() const { return 0; }
    // Works on the pixels in place. The auxiliary data, if the effect has
    // any, goes to `aux` (left empty otherwise).
    virtual Result<void> apply(EffectPixels& pixels, std::vector<std::uint8_t>& aux) const = 0;

protected:
    Effect() = default;
};

// The effect of a published GUID; InvalidParameter for any other.
Result<std::unique_ptr<Effect>> createEffect(const GUID& guid);
// The published effect GUIDs, in this order: blur, sharpen, tint, red-eye
// correction, colour matrix, colour lookup tables, brightness/contrast,
// hue/saturation/lightness, levels, colour balance, colour curve.
std::span<const GUID> publishedEffects();

} // namespace vellumark::gdiplus
