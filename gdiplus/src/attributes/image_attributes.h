// Image attributes: how an image is sampled when it is drawn or used as a
// texture (the wrap mode and its clamp colour) and how its colours are
// adjusted, per colour-adjust type.
//
// Each of the five types (default, bitmap, brush, pen, text) keeps its own
// adjustments. As published, a type with no setting of its own uses the
// default type's; once any adjustment is set for a type, the default's no
// longer apply to it, until the type is reset. A no-op turns off every
// adjustment that would apply to its type and leaves the settings in place
// for when it is cleared. Callers check the type's range first.
#pragma once

#include "attributes/color_adjustments.h"
#include "core/object.h"
#include "gdiplus/gdiplus.h"

#include <QImage>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::gdiplus {

class ImageAttributes final : public Object {
public:
    static constexpr ObjectKind kKind = ObjectKind::ImageAttributes;

    ObjectKind kind() const override { return kKind; }
    std::unique_ptr<ImageAttributes> clone() const {
        return std::make_unique<ImageAttributes>(*this);
    }
    ImageAttributes() = default;
    ImageAttributes(const ImageAttributes&) = default;

    GpWrapMode wrapMode() const { return wrapMode_; }
    ARGB clampColor() const { return clampColor_; }
    void setWrapMode(GpWrapMode mode, ARGB clampColor) {
        wrapMode_ = mode;
        clampColor_ = clampColor;
    }

    // Whether the adjustments that apply to `type` change any colour.
    bool recolors(ColorAdjustType type) const;
    // Applies the adjustments of `type` to straight-alpha ARGB32 pixels
    // (QImage::Format_ARGB32) in place.
    void recolor(QImage& pixels, ColorAdjustType type) const;

    // The adjustments that apply to `type` now; null when none do (a
    // no-op, or a type out of range).
    const ColorAdjustments* effectiveAdjustments(ColorAdjustType type) const;

    // Setters: a value sets the adjustment for the type (a setting of its
    // own), no value clears it.
    void setColorMatrix(ColorAdjustType type, std::optional<ColorMatrixSetting> matrix);
    void setThreshold(ColorAdjustType type, std::optional<float> threshold);
    void setGamma(ColorAdjustType type, std::optional<float> gamma);
    void setColorKey(ColorAdjustType type, std::optional<ColorKeySetting> key);
    void setOutputChannel(ColorAdjustType type, std::optional<ColorChannelFlags> channel);
    // An empty table clears the remap table.
    void setRemapTable(ColorAdjustType type, std::vector<ColorMap> table);
    void setNoOp(ColorAdjustType type, bool noOp) { types_.at(index(type)).noOp = noOp; }
    // Back to the state of new attributes for this type.
    void reset(ColorAdjustType type) { types_.at(index(type)) = TypeSettings{}; }

    bool cachedBackground() const { return cachedBackground_; }
    void setCachedBackground(bool enabled) { cachedBackground_ = enabled; }

private:
    struct TypeSettings {
        ColorAdjustments adjustments;
        bool ownSettings = false; // set once any adjustment is made for the type
        bool noOp = false;
    };

    static std::size_t index(ColorAdjustType type) { return static_cast<std::size_t>(type); }
    // The adjustments of the type, to change; `setting` says whether the
    // change sets something (making the settings the type's own).
    ColorAdjustments& edit(ColorAdjustType type, bool setting);

    GpWrapMode wrapMode_ = WrapModeClamp;
    ARGB clampColor_ = 0;
    std::array<TypeSettings, ColorAdjustTypeCount> types_{};
    bool cachedBackground_ = false;
};

} // namespace vellumark::gdiplus
