// What a combine mode makes of a point's membership in its two operands:
// the truth region tests compare the library's combines against.
#pragma once

#include "gdiplus/gdiplus.h"

namespace vellumark::gdiplus::testing {

inline bool combinedTruth(GpCombineMode mode, bool a, bool b) {
    switch (mode) {
    case CombineModeReplace:
        return b;
    case CombineModeIntersect:
        return a && b;
    case CombineModeUnion:
        return a || b;
    case CombineModeXor:
        return a != b;
    case CombineModeExclude:
        return a && !b;
    default: // CombineModeComplement
        return b && !a;
    }
}

} // namespace vellumark::gdiplus::testing
