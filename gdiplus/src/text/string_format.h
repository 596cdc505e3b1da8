// A string format: how text is laid out in its rectangle. The settings are
// a plain record so the layout engine can take them without the object; a
// null format handle lays out with the generic default's settings.
#pragma once

#include "core/object.h"
#include "gdiplus/gdiplus.h"

#include <utility>
#include <vector>

namespace vellumark::gdiplus {

struct TextFormatSettings {
    INT flags = 0;
    LANGID language = 0;
    StringAlignment align = StringAlignmentNear;
    StringAlignment lineAlign = StringAlignmentNear;
    StringTrimming trimming = StringTrimmingCharacter;
    HotkeyPrefix hotkeyPrefix = HotkeyPrefixNone;
    REAL firstTabOffset = 0.0F;
    // Distances, each from the stop before.
    std::vector<REAL> tabStops;
    LANGID digitLanguage = 0;
    StringDigitSubstitute digitSubstitute = StringDigitSubstituteUser;
    std::vector<CharacterRange> ranges;
    // Formats lay lines out with a sixth of the em size of padding at each
    // end; the generic typographic format and its clones have none.
    bool padded = true;

    bool has(INT flag) const { return (flags & flag) != 0; }

    static TextFormatSettings genericDefault() { return {}; }
    static TextFormatSettings genericTypographic() {
        TextFormatSettings settings;
        settings.flags =
            StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit | StringFormatFlagsNoClip;
        settings.trimming = StringTrimmingNone;
        settings.padded = false;
        return settings;
    }
};

class StringFormat final : public Object {
public:
    static constexpr ObjectKind kKind = ObjectKind::StringFormat;

    explicit StringFormat(TextFormatSettings settings, bool generic = false)
        : settings_(std::move(settings)), generic_(generic) {}

    ObjectKind kind() const override { return kKind; }

    TextFormatSettings& settings() { return settings_; }
    const TextFormatSettings& settings() const { return settings_; }
    // The generic formats are shared by the whole process and never deleted.
    bool generic() const { return generic_; }

private:
    TextFormatSettings settings_;
    bool generic_;
};

} // namespace vellumark::gdiplus
