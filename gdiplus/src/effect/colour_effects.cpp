// The effects that change a pixel's colour as a whole: colour matrix, hue/
// saturation/lightness and tint. They work on straight ARGB and keep alpha.
#include "attributes/color_adjustments.h"
#include "effect/effect_kinds.h"
#include "effect/effect_record.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace vellumark::gdiplus {

namespace {

struct Rgb {
    double r;
    double g;
    double b;
};

Rgb rgbOf(std::uint32_t argb) {
    return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0};
}

std::uint32_t argbOf(std::uint32_t alpha, Rgb c) {
    const auto byte = [](double v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    return (alpha << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

// Rec. 601 luma, as grey everywhere else in the library.
double lumaOf(Rgb c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

// The fully saturated colour of a hue in degrees (0 red, 120 green, 240 blue).
Rgb hueColour(double degrees) {
    const double h = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0) / 60.0;
    const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
    switch (static_cast<int>(h)) {
    case 0:
        return {1, x, 0};
    case 1:
        return {x, 1, 0};
    case 2:
        return {0, 1, x};
    case 3:
        return {0, x, 1};
    case 4:
        return {x, 0, 1};
    default:
        return {1, 0, x};
    }
}

struct Hsl {
    double h; // degrees
    double s;
    double l;
};

Hsl hslOf(Rgb c) {
    const double high = std::max({c.r, c.g, c.b});
    const double low = std::min({c.r, c.g, c.b});
    Hsl out{0, 0, (high + low) / 2};
    const double span = high - low;
    if (span <= 0) {
        return out;
    }
    out.s = span / (1.0 - std::fabs(2 * out.l - 1));
    if (high == c.r) {
        out.h = 60 * std::fmod((c.g - c.b) / span + 6, 6.0);
    } else if (high == c.g) {
        out.h = 60 * ((c.b - c.r) / span + 2);
    } else {
        out.h = 60 * ((c.r - c.g) / span + 4);
    }
    return out;
}

Rgb rgbOf(Hsl c) {
    const double chroma = (1.0 - std::fabs(2 * c.l - 1)) * std::clamp(c.s, 0.0, 1.0);
    const Rgb pure = hueColour(c.h);
    const double low = c.l - chroma / 2;
    return {low + chroma * pure.r, low + chroma * pure.g, low + chroma * pure.b};
}

template <typename Change> void eachColour(std::vector<std::uint32_t>& argb, Change&& change) {
    for (std::uint32_t& pixel : argb) {
        pixel = argbOf(pixel >> 24, change(rgbOf(pixel)));
    }
}

// The published 5 x 5 matrix on (r, g, b, a, 1) rows, as image attributes
// apply it.
class ColorMatrixEffect final : public RecordEffect<ColorMatrix> {
public:
    ColorMatrixEffect() : RecordEffect(identity()) {}

    Result<void> apply(EffectPixels& pixels, std::vector<std::uint8_t>&) const override {
        ColorAdjustments adjustments;
        ColorMatrixSetting setting;
        std::memcpy(setting.color.data(), &params(), sizeof params());
        adjustments.matrix = setting;
        // QImage's ARGB32 is the same 0xAARRGGBB word.
        QImage image(reinterpret_cast<uchar*>(pixels.argb.data()), static_cast<int>(pixels.width),
                     static_cast<int>(pixels.height), static_cast<qsizetype>(pixels.width) * 4,
                     QImage::Format_ARGB32);
        applyColorAdjustments(adjustments, image);
        return success();
    }

private:
    static ColorMatrix identity() {
        ColorMatrix m{};
        const ColorMatrixElements elements = identityColorMatrix();
        std::memcpy(&m, elements.data(), sizeof m);
        return m;
    }
    bool valid(const ColorMatrix& m) const override {
        const auto* values = &m.m[0][0];
        return std::all_of(values, values + 25, [](float v) { return std::isfinite(v); });
    }
};

// Hue turns by the level in degrees; saturation scales by 1 + level / 100;
// lightness moves level percent of the way to white (positive) or black.
class HueSaturationLightnessEffect final : public RecordEffect<HueSaturationLightnessParams> {
public:
    HueSaturationLightnessEffect() : RecordEffect(HueSaturationLightnessParams{0, 0, 0}) {}

    Result<void> apply(EffectPixels& pixels, std::vector<std::uint8_t>&) const override {
        const HueSaturationLightnessParams p = params();
        if (p.hueLevel == 0 && p.saturationLevel == 0 && p.lightnessLevel == 0) {
            return success();
        }
        eachColour(pixels.argb, [&](Rgb c) {
            Hsl hsl = hslOf(c);
            hsl.h += p.hueLevel;
            hsl.s *= 1.0 + p.saturationLevel / 100.0;
            const double toward = p.lightnessLevel / 100.0;
            hsl.l += toward >= 0 ? (1.0 - hsl.l) * toward : hsl.l * toward;
            return rgbOf(hsl);
        });
        return success();
    }

private:
    bool valid(const HueSaturationLightnessParams& p) const override {
        return p.hueLevel >= -180 && p.hueLevel <= 180 && p.saturationLevel >= -100 &&
               p.saturationLevel <= 100 && p.lightnessLevel >= -100 && p.lightnessLevel <= 100;
    }
};

// Each colour moves amount percent of the way to the tint colour of its own
// luma (the hue's colour scaled to that luma); a negative amount tints with
// the opposite hue.
class TintEffect final : public RecordEffect<TintParams> {
public:
    TintEffect() : RecordEffect(TintParams{0, 0}) {}

    Result<void> apply(EffectPixels& pixels, std::vector<std::uint8_t>&) const override {
        const TintParams p = params();
        if (p.amount == 0) {
            return success();
        }
        const Rgb tint = hueColour(p.hue + (p.amount < 0 ? 180.0 : 0.0));
        const double tintLuma = lumaOf(tint);
        const double weight = std::abs(p.amount) / 100.0;
        eachColour(pixels.argb, [&](Rgb c) {
            const double scale = lumaOf(c) / tintLuma;
            return Rgb{c.r + (tint.r * scale - c.r) * weight, c.g + (tint.g * scale - c.g) * weight,
                       c.b + (tint.b * scale - c.b) * weight};
        });
        return success();
    }

private:
    bool valid(const TintParams& p) const override {
        return p.hue >= -180 && p.hue <= 180 && p.amount >= -100 && p.amount <= 100;
    }
};

} // namespace

std::unique_ptr<Effect> makeColorMatrixEffect() {
    return std::make_unique<ColorMatrixEffect>();
}
std::unique_ptr<Effect> makeHueSaturationLightnessEffect() {
    return std::make_unique<HueSaturationLightnessEffect>();
}
std::unique_ptr<Effect> makeTintEffect() {
    return std::make_unique<TintEffect>();
}

} // namespace vellumark::gdiplus
