#include "text/digit_substitution.h"

#include <array>
#include <utility>

namespace vellumark::gdiplus {

char16_t nativeDigitZero(LANGID language) {
    // Primary language identifiers (the low ten bits of a LANGID), from
    // the published list, with the zero of each one's digits.
    static constexpr std::array<std::pair<std::uint16_t, char16_t>, 22> kZeros = {{
        {0x01, u'\u0660'}, // Arabic: Arabic-Indic
        {0x29, u'\u06F0'}, // Persian: extended Arabic-Indic
        {0x20, u'\u06F0'}, // Urdu
        {0x8C, u'\u06F0'}, // Dari
        {0x39, u'\u0966'}, // Hindi: Devanagari
        {0x4E, u'\u0966'}, // Marathi
        {0x4F, u'\u0966'}, // Sanskrit
        {0x57, u'\u0966'}, // Konkani
        {0x61, u'\u0966'}, // Nepali
        {0x45, u'\u09E6'}, // Bengali
        {0x46, u'\u0A66'}, // Punjabi: Gurmukhi
        {0x47, u'\u0AE6'}, // Gujarati
        {0x48, u'\u0B66'}, // Odia
        {0x49, u'\u0BE6'}, // Tamil
        {0x4A, u'\u0C66'}, // Telugu
        {0x4B, u'\u0CE6'}, // Kannada
        {0x4C, u'\u0D66'}, // Malayalam
        {0x1E, u'\u0E50'}, // Thai
        {0x54, u'\u0ED0'}, // Lao
        {0x51, u'\u0F20'}, // Tibetan
        {0x55, u'\u1040'}, // Burmese
        {0x53, u'\u17E0'}, // Khmer
    }};
    const std::uint16_t primary = language & 0x3FF;
    for (const auto& [id, zero] : kZeros) {
        if (id == primary) {
            return zero;
        }
    }
    return 0;
}

void substituteDigits(QString& text, LANGID language, StringDigitSubstitute substitute) {
    if (substitute != StringDigitSubstituteNational &&
        substitute != StringDigitSubstituteTraditional) {
        return;
    }
    const char16_t zero = nativeDigitZero(language);
    if (zero == 0) {
        return;
    }
    for (QChar& unit : text) {
        if (unit >= u'0' && unit <= u'9') {
            unit = QChar(static_cast<char16_t>(zero + (unit.unicode() - u'0')));
        }
    }
}

} // namespace vellumark::gdiplus
