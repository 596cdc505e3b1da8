/*
 * Turns a radius into integer Gaussian weights, then blurs every row into a new buffer that
 * finally replaces the caller's pixels. gaussianBlur splits the height into bands through
 * forRowBands, and each band gets its own RowBlur, whose scratch buffers are reused from row to
 * row. Every band reads the unchanged source and writes only its own rows of the target. Per row,
 * the vertical pass sums the clamped rows above and below into 16-bit values carrying 7 extra
 * bits, and the horizontal pass sums neighbours along that row and shifts back to bytes.
 */
#include "effect/gaussian_blur.h"

#include "core/parallel_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vellumark::gdiplus {

namespace {

// Weights, sums of two neighbours and the vertical pass's result all fit in
// 16 bits, so every product is a 16 x 16 -> 32-bit multiply, which SSE2
// does eight at a time (a 32-bit multiply it lacks).
constexpr std::uint32_t kWeightBits = 14;
// 16384 represents a weight of 1.0.
constexpr std::uint32_t kWeightOne = 1u << kWeightBits;
// The vertical sum keeps 7 more bits than a byte (at most 255 * 128, so two
// of them still fit in 16 bits): shift by 14 - 7.
constexpr std::uint32_t kExtraBits = 7;
// The vertical result is a byte scaled by 2^7. Multiplying it again by weights summing to 2^14
// gives a byte scaled by 2^21, which the horizontal shift removes.
constexpr std::uint32_t kVerticalShift = kWeightBits - kExtraBits;
constexpr std::uint32_t kHorizontalShift = kWeightBits + kExtraBits;

// Weights from the centre out, summing (centre once, the others twice) to
// exactly kWeightOne.
std::vector<std::uint16_t> kernelWeights(float radius) {
    // Worked example: radius 1.5 gives reach 2 and deviation 0.5. The weights come out as 1744 at
    // k = 1 and 4 at k = 2, leaving 16384 - 3496 = 12888 for the centre.
    const auto reach = static_cast<std::uint32_t>(std::ceil(radius));
    const auto deviation = static_cast<double>(deviationOfRadius(radius));
    std::vector<double> exact(reach + 1);
    double total = 0;
    for (std::uint32_t k = 0; k <= reach; ++k) {
        exact[k] = std::exp(-0.5 * (k * k) / (deviation * deviation));
        total += k == 0 ? exact[k] : 2 * exact[k];
    }
    std::vector<std::uint16_t> weights(reach + 1);
    std::uint32_t sum = 0;
    for (std::uint32_t k = 1; k <= reach; ++k) {
        weights[k] = static_cast<std::uint16_t>(std::lround(exact[k] / total * kWeightOne));
        sum += 2u * weights[k];
    }
    // The centre takes whatever the rounded side weights leave, so the total is exactly
    // kWeightOne. The min keeps the subtraction from wrapping if the rounded sides ever exceed it.
    weights[0] = static_cast<std::uint16_t>(kWeightOne - std::min(sum, kWeightOne));
    return weights;
}

class RowBlur {
public:
    RowBlur(const std::vector<std::uint16_t>& weights, std::uint32_t width)
        : weights_(weights), reach_(static_cast<std::uint32_t>(weights.size() - 1)),
          channels_(std::size_t{width} * 4), vertical_(channels_),
          padded_(channels_ + 8 * std::size_t{reach_}), accumulator_(channels_) {}

    // Output row y from the source rows around it.
    void blurRow(const std::uint8_t* source, std::uint32_t height, std::uint32_t y,
                 std::uint8_t* out) {
        const auto rowAt = [&](std::int64_t r) {
            // Rows outside the picture clamp to the first or last row, which repeats the edge.
            const std::int64_t clamped = std::clamp<std::int64_t>(r, 0, height - 1);
            return source + static_cast<std::size_t>(clamped) * channels_;
        };
        verticalPass(rowAt, y);
        horizontalPass(out);
    }

private:
    template <typename RowAt> void verticalPass(const RowAt& rowAt, std::uint32_t y) {
        std::uint32_t* acc = accumulator_.data();
        const std::uint8_t* centre = rowAt(y);
        const std::uint16_t w0 = weights_[0];
        for (std::size_t i = 0; i < channels_; ++i) {
            acc[i] = static_cast<std::uint32_t>(w0 * static_cast<std::uint16_t>(centre[i]));
        }
        for (std::uint32_t k = 1; k <= reach_; ++k) {
            const std::uint8_t* above = rowAt(std::int64_t{y} - k);
            const std::uint8_t* below = rowAt(std::int64_t{y} + k);
            const std::uint16_t w = weights_[k];
            for (std::size_t i = 0; i < channels_; ++i) {
                // Two bytes sum to at most 510, and 16384 * 510 still fits the 32-bit accumulator.
                const auto pair = static_cast<std::uint16_t>(above[i] + below[i]);
                acc[i] += static_cast<std::uint32_t>(w * pair);
            }
        }
        std::uint16_t* sum = vertical_.data();
        for (std::size_t i = 0; i < channels_; ++i) {
            // Rounds to nearest before shifting by 7. The result is at most 255 * 128 = 32640, so
            // two of them still fit in 16 bits.
            sum[i] = static_cast<std::uint16_t>((acc[i] + (1u << (kVerticalShift - 1))) >>
                                                kVerticalShift);
        }
    }

    void horizontalPass(std::uint8_t* out) {
        // The row with its edge pixels repeated reach_ times each side.
        const std::size_t edge = 4 * std::size_t{reach_};
        std::uint16_t* padded = padded_.data();
        for (std::size_t i = 0; i < edge; i += 4) {
            // Each 8-byte copy moves one pixel's four 16-bit channels: the first pixel goes into
            // every left pad slot and the last pixel into every right one.
            std::memcpy(padded + i, vertical_.data(), 8);
            std::memcpy(padded + edge + channels_ + i, vertical_.data() + channels_ - 4, 8);
        }
        std::memcpy(padded + edge, vertical_.data(), channels_ * 2);
        std::uint32_t* acc = accumulator_.data();
        const std::uint16_t* centre = padded + edge;
        const std::uint16_t w0 = weights_[0];
        for (std::size_t i = 0; i < channels_; ++i) {
            acc[i] = static_cast<std::uint32_t>(w0 * centre[i]);
        }
        for (std::uint32_t k = 1; k <= reach_; ++k) {
            const std::uint16_t* left = centre - 4 * std::size_t{k};
            const std::uint16_t* right = centre + 4 * std::size_t{k};
            const std::uint16_t w = weights_[k];
            for (std::size_t i = 0; i < channels_; ++i) {
                const auto pair = static_cast<std::uint16_t>(left[i] + right[i]);
                acc[i] += static_cast<std::uint32_t>(w * pair);
            }
        }
        for (std::size_t i = 0; i < channels_; ++i) {
            // Rounds to nearest and shifts out both the weight bits and the 7 extra bits, giving a
            // byte again.
            out[i] = static_cast<std::uint8_t>((acc[i] + (1u << (kHorizontalShift - 1))) >>
                                               kHorizontalShift);
        }
    }

    const std::vector<std::uint16_t>& weights_;
    std::uint32_t reach_;
    std::size_t channels_;
    std::vector<std::uint16_t> vertical_;
    std::vector<std::uint16_t> padded_;
    std::vector<std::uint32_t> accumulator_;
};

} // namespace

void gaussianBlur(std::vector<std::uint32_t>& argb, std::uint32_t width, std::uint32_t height,
                  float radius) {
    // Written as a negation so that a NaN radius also returns without change.
    if (!(radius >= 0.5F) || width == 0 || height == 0) {
        return;
    }
    const std::vector<std::uint16_t> weights = kernelWeights(radius);
    // A separate target is needed because each row reads its neighbours from the source; blurring
    // in place would feed already-blurred rows into later ones.
    std::vector<std::uint32_t> blurred(argb.size());
    const auto* source = reinterpret_cast<const std::uint8_t*>(argb.data());
    auto* target = reinterpret_cast<std::uint8_t*>(blurred.data());
    forRowBands(height, width, [&](std::uint32_t first, std::uint32_t end) {
        // One RowBlur per band, because its vectors are scratch space that bands running side by
        // side must not share.
        RowBlur rows(weights, width);
        for (std::uint32_t y = first; y < end; ++y) {
            rows.blurRow(source, height, y, target + std::size_t{y} * width * 4);
        }
    });
    argb.swap(blurred);
}

} // namespace vellumark::gdiplus
