/*
 * Decides which adjustment set applies to each colour-adjust type. Every setter goes through edit,
 * which marks the type as having settings of its own whenever it sets a value. recolors and
 * recolor both resolve the type through effectiveAdjustments, so borrowing from the default type
 * and the no-op rule are decided in one place.
 */
#include "attributes/image_attributes.h"

#include <utility>

namespace vellumark::gdiplus {

const ColorAdjustments* ImageAttributes::effectiveAdjustments(ColorAdjustType type) const {
    // Out-of-range types get null here, while the setters' at() throws std::out_of_range instead.
    if (type < ColorAdjustTypeDefault || type >= ColorAdjustTypeCount) {
        return nullptr;
    }
    const TypeSettings& own = types_[index(type)];
    if (own.noOp) {
        return nullptr;
    }
    // The default type never borrows. Another type uses its own set once ownSettings is true, even
    // if every adjustment in it has since been cleared.
    if (type == ColorAdjustTypeDefault || own.ownSettings) {
        return &own.adjustments;
    }
    const TypeSettings& fallback = types_[index(ColorAdjustTypeDefault)];
    // A borrowing type also honours the default's no-op: with bitmap unset and default no-op,
    // bitmap gets null.
    return fallback.noOp ? nullptr : &fallback.adjustments;
}

bool ImageAttributes::recolors(ColorAdjustType type) const {
    const ColorAdjustments* adjustments = effectiveAdjustments(type);
    return adjustments != nullptr && adjustments->changesColors();
}

void ImageAttributes::recolor(QImage& pixels, ColorAdjustType type) const {
    if (const ColorAdjustments* adjustments = effectiveAdjustments(type)) {
        applyColorAdjustments(*adjustments, pixels);
    }
}

ColorAdjustments& ImageAttributes::edit(ColorAdjustType type, bool setting) {
    TypeSettings& settings = types_.at(index(type));
    // This only ever turns ownSettings on. Clearing with an empty value leaves it set; only reset
    // turns it off.
    settings.ownSettings = settings.ownSettings || setting;
    return settings.adjustments;
}

void ImageAttributes::setColorMatrix(ColorAdjustType type,
                                     std::optional<ColorMatrixSetting> matrix) {
    const bool setting = matrix.has_value();
    edit(type, setting).matrix = std::move(matrix);
}

void ImageAttributes::setThreshold(ColorAdjustType type, std::optional<float> threshold) {
    edit(type, threshold.has_value()).threshold = threshold;
}

void ImageAttributes::setGamma(ColorAdjustType type, std::optional<float> gamma) {
    edit(type, gamma.has_value()).gamma = gamma;
}

void ImageAttributes::setColorKey(ColorAdjustType type, std::optional<ColorKeySetting> key) {
    edit(type, key.has_value()).colorKey = key;
}

void ImageAttributes::setOutputChannel(ColorAdjustType type,
                                       std::optional<ColorChannelFlags> channel) {
    edit(type, channel.has_value()).outputChannel = channel;
}

void ImageAttributes::setRemapTable(ColorAdjustType type, std::vector<ColorMap> table) {
    const bool setting = !table.empty();
    edit(type, setting).remap = std::move(table);
}

} // namespace vellumark::gdiplus
