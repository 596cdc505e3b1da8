// The published resampling kernels, computed here from their definitions
// for reference images: the triangle of bilinear filtering and the cubic
// convolution kernel with a = -0.5.
#pragma once

#include <algorithm>
#include <cmath>

namespace vellumark::gdiplus::testing {

inline double cubicKernel(double t) {
    t = std::fabs(t);
    constexpr double a = -0.5;
    if (t < 1) {
        return ((a + 2) * t - (a + 3)) * t * t + 1;
    }
    if (t < 2) {
        return (((t - 5) * t + 8) * t - 4) * a;
    }
    return 0;
}

inline double triangleKernel(double t) {
    return std::max(0.0, 1 - std::fabs(t));
}

} // namespace vellumark::gdiplus::testing
