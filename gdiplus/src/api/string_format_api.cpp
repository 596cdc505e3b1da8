// Flat functions of string formats: creating, cloning and deleting them, and
// reading and changing their settings. The two generic formats are made on
// first request and then handed out again and again; the handle table
// reclaims them at shut-down like everything else, so a later start makes
// them afresh (a stale remembered handle is noticed and replaced).
#include "core/api_call.h"
#include "text/string_format.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

using vellumark::gdiplus::Error;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::StringFormat;
using vellumark::gdiplus::success;
using vellumark::gdiplus::TextFormatSettings;
using namespace vellumark::gdiplus::api;

namespace {

// Every published StringFormatFlags bit; any other bit is refused.
constexpr INT kPublishedFormatFlags =
    StringFormatFlagsDirectionRightToLeft | StringFormatFlagsDirectionVertical |
    StringFormatFlagsNoFitBlackBox | StringFormatFlagsDisplayFormatControl |
    StringFormatFlagsNoFontFallback | StringFormatFlagsMeasureTrailingSpaces |
    StringFormatFlagsNoWrap | StringFormatFlagsLineLimit | StringFormatFlagsNoClip;

// Masks off every published bit, so anything left is an unknown flag; a value with only
// DirectionVertical and NoWrap set passes, while any other bit fails before a format is created or
// changed.
Result<void> requireFormatFlags(INT flags) {
    if ((flags & ~kPublishedFormatFlags) != 0) {
        return invalidArgument("unknown string format flag");
    }
    return success();
}

// Shared by the horizontal and the line alignment setters; the value must lie within
// StringAlignmentNear and StringAlignmentFar as requireInRange bounds it.
Result<void> requireAlignment(StringAlignment align) {
    return requireInRange(align, StringAlignmentNear, StringAlignmentFar);
}

// The handles of the generic formats of the current start (0 before the
// first request). Read and written only under the library lock.
GpStringFormat genericDefaultHandle = 0;
// Both handles are only hints: handOutGeneric asks the handle table whether a remembered value
// still names a generic StringFormat before reusing it.
GpStringFormat genericTypographicHandle = 0;

// Writes the generic format remembered in `remembered` to `out`, making it
// first when there is none yet or the remembered handle went stale.
GpStatus handOutGeneric(GpStringFormat& remembered, TextFormatSettings (*settings)(),
                        GpStringFormat* out) {
    // Runs before guarded, so it happens even when the locked call fails.
    clearOutput(out);
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = requirePointer(out); !checked) {
            return checked;
        }
        // Zero means no format of this kind has been remembered yet; otherwise the table is asked
        // whether the handle still leads to a format.
        if (remembered != 0) {
            Result<StringFormat*> found = objects.find<StringFormat>(remembered);
            // The type lookup alone is not enough: the format found must also have been built as
            // generic, so an ordinary format found under the remembered value is never handed out.
            if (found && (*found)->generic()) {
                *out = remembered;
                return success();
            }
        }
        // The second constructor argument marks the new format as generic, which makes
        // GdipDeleteStringFormat leave it alone; settings is the factory passed in, genericDefault
        // or genericTypographic.
        if (auto published =
                publish(objects, std::make_unique<StringFormat>(settings(), true), out);
            !published) {
            // On failure remembered keeps its old value, so the next request tries again.
            return published;
        }
        // Remembered only after publish succeeded, so the handle written to out is the one later
        // requests reuse.
        remembered = *out;
        return success();
    });
}

// Runs `change` on the settings of the format behind `format` once `check`
// has passed.
template <typename Change>
GpStatus changeSettings(GpStringFormat format, Result<void> check, Change&& change) noexcept {
    // check is computed by the caller beforehand but is returned only from inside the callback
    // onObject runs for the format, so nothing in the settings changes when it failed.
    return onObject<StringFormat>(format, [&](StringFormat& object) -> Result<void> {
        if (!check) {
            return check;
        }
        // change gets the stored settings by reference, so its writes land directly in the format.
        change(object.settings());
        return success();
    });
}

// Stores `value` in one field of the format's settings once `check` has
// passed.
template <typename Field>
GpStatus setSetting(GpStringFormat format, Result<void> check, Field TextFormatSettings::*field,
                    Field value) noexcept {
    // field is a pointer to member such as &TextFormatSettings::align, so one template serves
    // every single-value setter.
    return changeSettings(format, check,
                          [&](TextFormatSettings& settings) { settings.*field = value; });
}

// Writes `read(settings)` to `*out` for the format behind `format`.
template <typename Out, typename Read>
GpStatus readSettings(GpStringFormat format, Out* out, Read&& read) noexcept {
    // queryObject is given out and whatever read returns; the format is reached only through a
    // const reference.
    return queryObject<StringFormat>(
        format, out, [&](const StringFormat& object) { return read(object.settings()); });
}

// Writes one field of the format's settings to `*out`.
template <typename Field>
GpStatus getSetting(GpStringFormat format, Field* out, Field TextFormatSettings::*field) noexcept {
    // Counterpart of setSetting: the same pointer to member picks the field copied out.
    return readSettings(format, out, [&](const TextFormatSettings& s) { return s.*field; });
}

} // namespace

extern "C" {

// formatAttributes becomes the flags and language the language of the new format; every other
// setting keeps the default of a freshly constructed TextFormatSettings.
GpStatus GdipCreateStringFormat(INT formatAttributes, LANGID language, GpStringFormat* format) {
    clearOutput(format);
    return guarded([&](HandleTable& objects) -> Result<void> {
        // Both the output pointer and the flags are checked before any format is created.
        if (auto checked = allOf({requirePointer(format), requireFormatFlags(formatAttributes)});
            !checked) {
            return checked;
        }
        TextFormatSettings settings;
        settings.flags = formatAttributes;
        settings.language = language;
        // publish registers the new format in the table and writes its handle to format.
        return publish(objects, std::make_unique<StringFormat>(std::move(settings)), format);
    });
}

// Repeated calls return the same handle while the remembered format stays in the table.
GpStatus GdipStringFormatGetGenericDefault(GpStringFormat* format) {
    return handOutGeneric(genericDefaultHandle, &TextFormatSettings::genericDefault, format);
}

GpStatus GdipStringFormatGetGenericTypographic(GpStringFormat* format) {
    return handOutGeneric(genericTypographicHandle, &TextFormatSettings::genericTypographic,
                          format);
}

GpStatus GdipDeleteStringFormat(GpStringFormat format) {
    return guarded([&](HandleTable& objects) -> Result<void> {
        // A handle find cannot resolve as a StringFormat is reported with find's error, before the
        // generic test.
        Result<StringFormat*> found = objects.find<StringFormat>(format);
        if (!found) {
            return found.error();
        }
        // The generic formats outlive every caller: deleting one is a no-op.
        if ((*found)->generic()) {
            return success();
        }
        // erase is given the expected kind along with the handle.
        return objects.erase(format, StringFormat::kKind);
    });
}

GpStatus GdipCloneStringFormat(GpStringFormat format, GpStringFormat* newFormat) {
    // Cleared before onObject, so a bad source handle still leaves newFormat cleared.
    clearOutput(newFormat);
    return onObject<StringFormat>(
        format, [&](StringFormat& source, HandleTable& objects) -> Result<void> {
            // Checked only once the source is found, so a bad source handle is reported ahead of a
            // null newFormat.
            if (auto checked = requirePointer(newFormat); !checked) {
                return checked;
            }
            // A clone is an ordinary format, even when cloned from a generic one.
            return publish(objects, std::make_unique<StringFormat>(source.settings()), newFormat);
        });
}

GpStatus GdipSetStringFormatFlags(GpStringFormat format, INT flags) {
    // The flags are checked first; a refused value leaves the old flags in place.
    return setSetting(format, requireFormatFlags(flags), &TextFormatSettings::flags, flags);
}

GpStatus GdipGetStringFormatFlags(GpStringFormat format, INT* flags) {
    return getSetting(format, flags, &TextFormatSettings::flags);
}

GpStatus GdipSetStringFormatAlign(GpStringFormat format, StringAlignment align) {
    return setSetting(format, requireAlignment(align), &TextFormatSettings::align, align);
}

GpStatus GdipGetStringFormatAlign(GpStringFormat format, StringAlignment* align) {
    return getSetting(format, align, &TextFormatSettings::align);
}

GpStatus GdipSetStringFormatLineAlign(GpStringFormat format, StringAlignment align) {
    // Same range as the horizontal alignment, stored in the separate lineAlign field.
    return setSetting(format, requireAlignment(align), &TextFormatSettings::lineAlign, align);
}

GpStatus GdipGetStringFormatLineAlign(GpStringFormat format, StringAlignment* align) {
    return getSetting(format, align, &TextFormatSettings::lineAlign);
}

GpStatus GdipSetStringFormatTrimming(GpStringFormat format, StringTrimming trimming) {
    // Only values within StringTrimmingNone and StringTrimmingEllipsisPath are stored.
    return setSetting(format,
                      requireInRange(trimming, StringTrimmingNone, StringTrimmingEllipsisPath),
                      &TextFormatSettings::trimming, trimming);
}

GpStatus GdipGetStringFormatTrimming(GpStringFormat format, StringTrimming* trimming) {
    return getSetting(format, trimming, &TextFormatSettings::trimming);
}

GpStatus GdipSetStringFormatHotkeyPrefix(GpStringFormat format, INT hotkeyPrefix) {
    // Although hotkeyPrefix arrives as a plain INT, it is still bounded by HotkeyPrefixNone and
    // HotkeyPrefixHide before it is stored.
    return setSetting(format, requireInRange(hotkeyPrefix, HotkeyPrefixNone, HotkeyPrefixHide),
                      &TextFormatSettings::hotkeyPrefix, hotkeyPrefix);
}

GpStatus GdipGetStringFormatHotkeyPrefix(GpStringFormat format, INT* hotkeyPrefix) {
    return getSetting(format, hotkeyPrefix, &TextFormatSettings::hotkeyPrefix);
}

GpStatus GdipSetStringFormatTabStops(GpStringFormat format, REAL firstTabOffset, INT count,
                                     const REAL* tabStops) {
    return onObject<StringFormat>(format, [&](StringFormat& object) -> Result<void> {
        // Checks run in order: negative count, missing array, non-finite values; a null array is
        // accepted when count is 0 and yields an empty list.
        if (count < 0) {
            return invalidArgument("negative tab stop count");
        }
        if (count > 0 && tabStops == nullptr) {
            return invalidArgument("null tab stops");
        }
        // The stops are copied into a vector first, so the stored list no longer depends on the
        // caller's array.
        std::vector<REAL> stops(tabStops, tabStops + count);
        // A single NaN or infinity among the offset and the stops refuses the whole call.
        const bool finite =
            std::isfinite(firstTabOffset) &&
            std::all_of(stops.begin(), stops.end(), [](REAL stop) { return std::isfinite(stop); });
        if (!finite) {
            return invalidArgument("non-finite tab stop");
        }
        // Offset and stops are replaced together only after every check passed, so a failing call
        // leaves both as they were.
        object.settings().firstTabOffset = firstTabOffset;
        object.settings().tabStops = std::move(stops);
        return success();
    });
}

GpStatus GdipGetStringFormatTabStops(GpStringFormat format, INT count, REAL* firstTabOffset,
                                     REAL* tabStops) {
    return onObject<StringFormat>(format, [&](StringFormat& object) -> Result<void> {
        if (count < 0) {
            return invalidArgument("negative tab stop count");
        }
        // firstTabOffset is required even when count is 0; tabStops may be null only then.
        if (firstTabOffset == nullptr || (count > 0 && tabStops == nullptr)) {
            return invalidArgument("null output");
        }
        const TextFormatSettings& settings = object.settings();
        // Writes min(count, stored) stops: with 3 stored, count 5 writes 3 and leaves the caller's
        // last two entries untouched, while count 2 writes only the first 2.
        const std::size_t written =
            std::min(static_cast<std::size_t>(count), settings.tabStops.size());
        *firstTabOffset = settings.firstTabOffset;
        std::copy_n(settings.tabStops.begin(), written, tabStops);
        return success();
    });
}

GpStatus GdipGetStringFormatTabStopCount(GpStringFormat format, INT* count) {
    // Lets a caller size the array it passes to GdipGetStringFormatTabStops.
    return readSettings(format, count, [](const TextFormatSettings& s) {
        return static_cast<INT>(s.tabStops.size());
    });
}

GpStatus GdipSetStringFormatDigitSubstitution(GpStringFormat format, LANGID language,
                                              StringDigitSubstitute substitute) {
    // Language and substitute are stored together, and only when substitute lies within
    // StringDigitSubstituteUser and StringDigitSubstituteTraditional; the language itself is not
    // checked.
    return changeSettings(
        format,
        requireInRange(substitute, StringDigitSubstituteUser, StringDigitSubstituteTraditional),
        [&](TextFormatSettings& settings) {
            settings.digitLanguage = language;
            settings.digitSubstitute = substitute;
        });
}

GpStatus GdipGetStringFormatDigitSubstitution(GpStringFormat format, LANGID* language,
                                              StringDigitSubstitute* substitute) {
    return onObject<StringFormat>(format, [&](StringFormat& object) -> Result<void> {
        // Either output may be null, for a caller that wants only the other.
        if (language == nullptr && substitute == nullptr) {
            // Only the case with both outputs null is refused.
            return invalidArgument("null outputs");
        }
        if (language != nullptr) {
            *language = object.settings().digitLanguage;
        }
        if (substitute != nullptr) {
            *substitute = object.settings().digitSubstitute;
        }
        return success();
    });
}

GpStatus GdipGetStringFormatMeasurableCharacterRangeCount(GpStringFormat format, INT* count) {
    // Pairs with GdipMeasureCharacterRanges, which needs exactly this many regions.
    return readSettings(format, count, [](const TextFormatSettings& s) {
        return static_cast<INT>(s.ranges.size());
    });
}

GpStatus GdipSetStringFormatMeasurableCharacterRanges(GpStringFormat format, INT rangeCount,
                                                      const CharacterRange* ranges) {
    return onObject<StringFormat>(format, [&](StringFormat& object) -> Result<void> {
        if (rangeCount < 0) {
            return invalidArgument("negative range count");
        }
        // Reported with ValueOverflow, a status apart from the invalidArgument errors around it,
        // and tested after the negative count.
        if (rangeCount > GDIP_MAX_CHARACTER_RANGES) {
            return Error{ValueOverflow, "too many character ranges"};
        }
        if (rangeCount > 0 && ranges == nullptr) {
            return invalidArgument("null ranges");
        }
        // assign replaces the previous ranges, and a count of 0 clears them; the ranges are
        // checked against text only in GdipMeasureCharacterRanges.
        object.settings().ranges.assign(ranges, ranges + rangeCount);
        return success();
    });
}

} // extern "C"
