// The effects that change each channel on its own, through one lookup table
// per channel: colour lookup tables, brightness/contrast, levels, colour
// balance and colour curves. The formulas are ours (the published API gives
// only the parameters and their ranges); each is stated beside its table.
#include "effect/effect_kinds.h"
#include "effect/effect_record.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace vellumark::gdiplus {

ChannelTables identityTables() {
    ChannelTables tables{};
    for (std::uint32_t v = 0; v < 256; ++v) {
        const auto byte = static_cast<std::uint8_t>(v);
        tables.blue[v] = tables.green[v] = tables.red[v] = tables.alpha[v] = byte;
    }
    return tables;
}

void applyTables(const ChannelTables& tables, std::vector<std::uint32_t>& argb) {
    for (std::uint32_t& pixel : argb) {
        pixel = (std::uint32_t{tables.alpha[pixel >> 24]} << 24) |
                (std::uint32_t{tables.red[(pixel >> 16) & 0xFF]} << 16) |
                (std::uint32_t{tables.green[(pixel >> 8) & 0xFF]} << 8) | tables.blue[pixel & 0xFF];
    }
}

namespace {

// A table of f(x) for x = v / 255, f's result clamped to 0..1.
std::array<std::uint8_t, 256> tableOf(const std::function<double(double)>& f) {
    std::array<std::uint8_t, 256> table{};
    for (std::uint32_t v = 0; v < 256; ++v) {
        const double y = std::clamp(f(v / 255.0), 0.0, 1.0);
        table[v] = static_cast<std::uint8_t>(std::lround(y * 255.0));
    }
    return table;
}

// The same table for red, green and blue; alpha unchanged.
ChannelTables colourTables(const std::function<double(double)>& f) {
    ChannelTables tables = identityTables();
    tables.red = tables.green = tables.blue = tableOf(f);
    return tables;
}

bool within(INT value, INT lowest, INT highest) {
    return value >= lowest && value <= highest;
}

// Contrast about the middle: factor (100 + c) / 100 below 0, 100 / (100 - c)
// above (a step at 100).
double withContrast(double x, INT contrast) {
    const double factor =
        contrast <= 0 ? (100.0 + contrast) / 100.0 : 100.0 / std::max(100.0 - contrast, 0.5);
    return (x - 0.5) * factor + 0.5;
}

// Gamma 2^(-level / 100): a positive level lightens.
double withMidtone(double x, INT level) {
    return std::pow(x, std::exp2(-level / 100.0));
}

class ColorLutEffect final : public TableEffect<ColorLUTParams> {
public:
    ColorLutEffect() : TableEffect(neutral()) {}

private:
    static ColorLUTParams neutral() {
        ColorLUTParams params{};
        const ChannelTables identity = identityTables();
        std::memcpy(&params, &identity, sizeof params);
        return params;
    }
    bool valid(const ColorLUTParams&) const override { return true; }
    ChannelTables tables() const override {
        ChannelTables tables{};
        std::memcpy(&tables, &params(), sizeof tables);
        return tables;
    }
};

// Brightness adds level / 255 of full scale, then contrast as withContrast.
class BrightnessContrastEffect final : public TableEffect<BrightnessContrastParams> {
public:
    BrightnessContrastEffect() : TableEffect(BrightnessContrastParams{0, 0}) {}

private:
    bool valid(const BrightnessContrastParams& p) const override {
        return within(p.brightnessLevel, -255, 255) && within(p.contrastLevel, -100, 100);
    }
    ChannelTables tables() const override {
        const BrightnessContrastParams p = params();
        return colourTables(
            [p](double x) { return withContrast(x + p.brightnessLevel / 255.0, p.contrastLevel); });
    }
};

// Shadow..highlight percent of full scale stretched to the whole range,
// then the midtone gamma.
class LevelsEffect final : public TableEffect<LevelsParams> {
public:
    LevelsEffect() : TableEffect(LevelsParams{100, 0, 0}) {}

private:
    bool valid(const LevelsParams& p) const override {
        return within(p.highlight, 0, 100) && within(p.midtone, -100, 100) &&
               within(p.shadow, 0, 100) && p.shadow < p.highlight;
    }
    ChannelTables tables() const override {
        const LevelsParams p = params();
        return colourTables([p](double x) {
            const double black = p.shadow / 100.0;
            const double white = p.highlight / 100.0;
            return withMidtone(std::clamp((x - black) / (white - black), 0.0, 1.0), p.midtone);
        });
    }
};

// A channel moves amount percent of the way to full (positive) or to
// nothing (negative).
double balanced(double x, INT amount) {
    return amount >= 0 ? x + (1.0 - x) * amount / 100.0 : x + x * amount / 100.0;
}

class ColorBalanceEffect final : public TableEffect<ColorBalanceParams> {
public:
    ColorBalanceEffect() : TableEffect(ColorBalanceParams{0, 0, 0}) {}

private:
    bool valid(const ColorBalanceParams& p) const override {
        return within(p.cyanRed, -100, 100) && within(p.magentaGreen, -100, 100) &&
               within(p.yellowBlue, -100, 100);
    }
    ChannelTables tables() const override {
        const ColorBalanceParams p = params();
        ChannelTables tables = identityTables();
        tables.red = tableOf([&](double x) { return balanced(x, p.cyanRed); });
        tables.green = tableOf([&](double x) { return balanced(x, p.magentaGreen); });
        tables.blue = tableOf([&](double x) { return balanced(x, p.yellowBlue); });
        return tables;
    }
};

// The curves, with x and the result in 0..1 and v the adjust value:
//   exposure       x * 2^(v / 100)
//   density        x ^ 2^(-v / 100)      (positive: lighter)
//   contrast       withContrast
//   highlight      above the middle, towards white (v > 0) or the middle
//   shadow         below the middle, towards the middle (v > 0) or black
//   midtone        withMidtone
//   white point    x * 255 / v           (v in 1..255)
//   black point    (x - v / 255) * 255 / (255 - v)   (v in 0..254)
double curve(CurveAdjustments adjustment, INT v, double x) {
    const double amount = v / 100.0;
    switch (adjustment) {
    case AdjustExposure:
        return x * std::exp2(amount);
    case AdjustDensity:
        return std::pow(x, std::exp2(-amount));
    case AdjustContrast:
        return withContrast(x, v);
    case AdjustHighlight: {
        const double weight = std::max(0.0, (x - 0.5) * 2);
        return x + amount * weight * (v > 0 ? 1.0 - x : x - 0.5);
    }
    case AdjustShadow: {
        const double weight = std::max(0.0, (0.5 - x) * 2);
        return x + amount * weight * (v > 0 ? 0.5 - x : x);
    }
    case AdjustMidtone:
        return withMidtone(x, v);
    case AdjustWhiteSaturation:
        return x * 255.0 / v;
    default: // AdjustBlackSaturation
        return (x - v / 255.0) * 255.0 / (255.0 - v);
    }
}

class ColorCurveEffect final : public TableEffect<ColorCurveParams> {
public:
    ColorCurveEffect() : TableEffect(ColorCurveParams{AdjustExposure, CurveChannelAll, 0}) {}

private:
    bool valid(const ColorCurveParams& p) const override {
        if (!within(p.channel, CurveChannelAll, CurveChannelBlue)) {
            return false;
        }
        switch (p.adjustment) {
        case AdjustExposure:
        case AdjustDensity:
            return within(p.adjustValue, -255, 255);
        case AdjustContrast:
        case AdjustHighlight:
        case AdjustShadow:
        case AdjustMidtone:
            return within(p.adjustValue, -100, 100);
        case AdjustWhiteSaturation:
            return within(p.adjustValue, 1, 255);
        case AdjustBlackSaturation:
            return within(p.adjustValue, 0, 254);
        default:
            return false;
        }
    }
    ChannelTables tables() const override {
        const ColorCurveParams p = params();
        const auto table = tableOf([p](double x) { return curve(p.adjustment, p.adjustValue, x); });
        ChannelTables tables = identityTables();
        if (p.channel == CurveChannelAll || p.channel == CurveChannelRed) {
            tables.red = table;
        }
        if (p.channel == CurveChannelAll || p.channel == CurveChannelGreen) {
            tables.green = table;
        }
        if (p.channel == CurveChannelAll || p.channel == CurveChannelBlue) {
            tables.blue = table;
        }
        return tables;
    }
};

} // namespace

std::unique_ptr<Effect> makeColorLutEffect() {
    return std::make_unique<ColorLutEffect>();
}
std::unique_ptr<Effect> makeBrightnessContrastEffect() {
    return std::make_unique<BrightnessContrastEffect>();
}
std::unique_ptr<Effect> makeLevelsEffect() {
    return std::make_unique<LevelsEffect>();
}
std::unique_ptr<Effect> makeColorBalanceEffect() {
    return std::make_unique<ColorBalanceEffect>();
}
std::unique_ptr<Effect> makeColorCurveEffect() {
    return std::make_unique<ColorCurveEffect>();
}

} // namespace vellumark::gdiplus
