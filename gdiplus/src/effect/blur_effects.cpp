// Blur and sharpen: both rest on the Gaussian of gaussian_blur.h and work
// on premultiplied pixels, so transparent neighbours add no colour.
#include "effect/effect_kinds.h"
#include "effect/effect_record.h"
#include "effect/gaussian_blur.h"

#include <algorithm>
#include <cmath>

namespace vellumark::gdiplus {

namespace {

// The largest radius either effect accepts; at 255 the kernel reaches 255 pixels each way.
constexpr float kMaxRadius = 255.0F;

// Rejects NaN, infinities and negative radii. A radius between 0 and 0.5 passes here, but
// gaussianBlur then leaves the pixels unchanged.
bool validRadius(float radius) {
    return std::isfinite(radius) && radius >= 0 && radius <= kMaxRadius;
}

class BlurEffect final : public RecordEffect<BlurParams> {
public:
    BlurEffect() : RecordEffect(BlurParams{0, 0}) {}

    bool premultiplied() const override { return true; }
    std::uint32_t expansion() const override {
        // The output grows by the radius rounded up only when expandEdge is set: radius 2.3 adds 3
        // pixels on each side. Otherwise the output keeps the input's size.
        return params().expandEdge != 0 ? static_cast<std::uint32_t>(std::ceil(params().radius))
                                        : 0;
    }
    Result<void> apply(EffectPixels& pixels, std::vector<std::uint8_t>&) const override {
        gaussianBlur(pixels.argb, pixels.width, pixels.height, params().radius);
        return success();
    }

private:
    bool valid(const BlurParams& p) const override { return validRadius(p.radius); }
};

// Unsharp masking: each channel moves away from its blurred value by
// amount percent of the difference.
class SharpenEffect final : public RecordEffect<SharpenParams> {
public:
    SharpenEffect() : RecordEffect(SharpenParams{0, 0}) {}

    bool premultiplied() const override { return true; }
    Result<void> apply(EffectPixels& pixels, std::vector<std::uint8_t>&) const override {
        // An amount of zero gives v + 0 * (v - s) = v for every channel, so the blur is skipped.
        if (params().amount == 0) {
            return success();
        }
        // The blur runs on a copy, so each pixel can compare its own value with its blurred value.
        std::vector<std::uint32_t> blurred = pixels.argb;
        gaussianBlur(blurred, pixels.width, pixels.height, params().radius);
        // Worked example: amount 50 gives 0.5. A channel of 200 whose blurred value is 160, under
        // alpha 255, becomes 200 + 0.5 * 40 = 220.
        const float amount = params().amount / 100.0F;
        for (std::size_t i = 0; i < pixels.argb.size(); ++i) {
            const std::uint32_t pixel = pixels.argb[i];
            const std::uint32_t soft = blurred[i];
            const auto alpha = static_cast<float>(pixel >> 24);
            // Alpha passes through unchanged; only the three colour channels are sharpened.
            std::uint32_t out = pixel & 0xFF000000u;
            for (std::uint32_t shift = 0; shift < 24; shift += 8) {
                const auto v = static_cast<float>((pixel >> shift) & 0xFF);
                const auto s = static_cast<float>((soft >> shift) & 0xFF);
                // Premultiplied channels may not pass their alpha.
                const float sharpened = std::clamp(v + amount * (v - s), 0.0F, alpha);
                out |= static_cast<std::uint32_t>(std::lround(sharpened)) << shift;
            }
            pixels.argb[i] = out;
        }
        return success();
    }

private:
    bool valid(const SharpenParams& p) const override {
        // Amount is a percentage from 0 to 100; NaN and infinities fail the isfinite check.
        return validRadius(p.radius) && std::isfinite(p.amount) && p.amount >= 0 && p.amount <= 100;
    }
};

} // namespace

std::unique_ptr<Effect> makeBlurEffect() {
    return std::make_unique<BlurEffect>();
}

std::unique_ptr<Effect> makeSharpenEffect() {
    return std::make_unique<SharpenEffect>();
}

} // namespace vellumark::gdiplus
