// Comparing 32-bit ARGB colours channel by channel, for pixel tests that
// state their tolerance in levels.
#pragma once

#include "gdiplus/gdiplus.h"

#include <algorithm>
#include <cstdlib>

namespace vellumark::gdiplus::testing {

// The channel at `shift` (0 blue, 8 green, 16 red, 24 alpha).
inline int channel(ARGB colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFF);
}

// The largest difference of any channel.
inline int difference(ARGB a, ARGB b) {
    int most = 0;
    for (int shift : {0, 8, 16, 24}) {
        most = std::max(most, std::abs(channel(a, shift) - channel(b, shift)));
    }
    return most;
}

} // namespace vellumark::gdiplus::testing
