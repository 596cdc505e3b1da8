// A Gaussian blur of premultiplied 32-bit ARGB pixels, separable: each
// output row is the weighted sum of the rows around it (vertical pass),
// then of the pixels around each pixel in that sum (horizontal pass), so
// no intermediate picture is kept. Weights are 14-bit fixed point and the
// vertical sum keeps 7 bits below the byte, so rounding between the passes
// costs at most 1/256 of a level.
// Edges repeat the outermost pixels. Rows are shared between two threads.
#pragma once

#include <cstdint>
#include <vector>

namespace vellumark::gdiplus {

// The standard deviation that a blur radius stands for: the kernel reaches
// three deviations.
constexpr float deviationOfRadius(float radius) {
    return radius / 3.0F;
}

// Blurs width x height pixels (row-major) with a kernel reaching `radius`
// pixels each way; a radius below half a pixel changes nothing.
void gaussianBlur(std::vector<std::uint32_t>& argb, std::uint32_t width, std::uint32_t height,
                  float radius);

} // namespace vellumark::gdiplus
