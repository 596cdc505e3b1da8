// The PNG Paeth predictor (https://www.w3.org/TR/png/, filter type 4): of
// left, up and up-left, the one nearest to left + up - up-left, ties going
// in that order. Shared by the encoder's filters and the decoder's unfilter.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace vellumark::codecs {

inline std::uint8_t PngPaeth(std::uint8_t left, std::uint8_t up, std::uint8_t upLeft) {
    const int estimate = int{left} + int{up} - int{upLeft};
    const int toLeft = std::abs(estimate - int{left});
    const int toUp = std::abs(estimate - int{up});
    const int toUpLeft = std::abs(estimate - int{upLeft});
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return left;
    }
    return toUp <= toUpLeft ? up : upLeft;
}

} // namespace vellumark::codecs
