// The flat API started once for the whole fuzzing process: libFuzzer calls
// the entry point millions of times, and objects from one input never
// outlive it.
#pragma once

#include "gdiplus/gdiplus.h"

#include <cstdlib>

namespace vellumark::fuzz {

inline void StartLibraryOnce() {
    static const ULONG_PTR token = [] {
        const GdiplusStartupInput input{1, nullptr, 0, 0};
        ULONG_PTR started = 0;
        if (GdiplusStartup(&started, &input, nullptr) != Ok) {
            std::abort();
        }
        return started;
    }();
    (void)token;
}

} // namespace vellumark::fuzz
