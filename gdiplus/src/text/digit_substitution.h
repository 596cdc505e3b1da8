// Digit substitution: the ASCII digits of a string drawn in the digits of
// the string format's language. National and traditional substitution use
// the digits of the language's own script (Arabic-Indic for Arabic,
// extended Arabic-Indic for Persian and Urdu, Devanagari for Hindi and its
// neighbours, Thai, Lao, ...); a language without digits of its own keeps
// the ASCII ones. "User" follows the user's digit settings, which this
// platform does not have, and so, like "none", substitutes nothing. Every
// substitute is one UTF-16 unit, so positions in the text stay as they are.
#pragma once

#include "gdiplus/gdiplus.h"

#include <QString>

namespace vellumark::gdiplus {

// The zero of the language's own digits, or 0 when it has none.
char16_t nativeDigitZero(LANGID language);

void substituteDigits(QString& text, LANGID language, StringDigitSubstitute substitute);

} // namespace vellumark::gdiplus
