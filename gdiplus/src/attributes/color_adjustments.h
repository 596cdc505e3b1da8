// The colour adjustments of one colour-adjust type and the engine that
// applies them to pixels.
//
// Pixels are straight-alpha ARGB32 and go through the adjustments in the
// published order: remap table, colour key, colour matrix (grey matrix for
// greys, per the flags), threshold, gamma, output channel. The engine runs on
// every image drawn with attributes, so it works stage by stage over whole
// rows: per-channel stages (threshold and gamma) are folded into one lookup
// table, the remap table is searched as a sorted array, and the matrix is
// applied in floats with its translation row prescaled to bytes.
//
// No colour management: an output-channel colour profile is only a name
// kept with the settings; it changes no pixel.
#pragma once

#include "gdiplus/gdiplus.h"

#include <QImage>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::gdiplus {

namespace attribute_limits {
// The most entries a remap table may hold; ample for any recolouring and
// small enough that a table never costs more than half a megabyte.
inline constexpr std::size_t kMaxRemapEntries = 65536;
// The longest colour-profile name kept, in UTF-16 code units (the longest
// path the published API takes).
inline constexpr std::size_t kMaxProfileNameUnits = 32767;
// The most entries of a palette, as published.
inline constexpr std::size_t kMaxPaletteEntries = 256;
} // namespace attribute_limits

using ColorMatrixElements = std::array<std::array<float, 5>, 5>;

struct ColorMatrixSetting {
    ColorMatrixElements color{};
    // Used only with ColorMatrixFlagsAltGray.
    ColorMatrixElements gray{};
    ColorMatrixFlags flags = ColorMatrixFlagsDefault;
};

// An inclusive range of red, green and blue; alpha takes no part.
struct ColorKeySetting {
    ARGB low = 0;
    ARGB high = 0;
};

// Every adjustment one colour-adjust type can hold; an empty optional (or an
// empty remap table) is an adjustment that is not set.
struct ColorAdjustments {
    std::vector<ColorMap> remap; // sorted by old colour, each old colour once
    std::optional<ColorKeySetting> colorKey;
    std::optional<ColorMatrixSetting> matrix;
    std::optional<float> threshold;
    std::optional<float> gamma;
    std::optional<ColorChannelFlags> outputChannel;

    // Whether any adjustment would change a pixel.
    bool changesColors() const;
};

// The identity colour matrix.
ColorMatrixElements identityColorMatrix();

// The remap table to keep for the caller's entries: sorted by old colour;
// where an old colour is listed more than once the first entry wins.
std::vector<ColorMap> sortedRemapTable(const ColorMap* entries, std::size_t count);

// Applies the adjustments to the pixels in place. Pixels in another layout
// are first converted to straight-alpha ARGB32.
void applyColorAdjustments(const ColorAdjustments& adjustments, QImage& pixels);

} // namespace vellumark::gdiplus
