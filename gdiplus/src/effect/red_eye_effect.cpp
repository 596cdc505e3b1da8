// Red-eye correction: inside the caller's areas, a pixel whose red exceeds
// its green and blue together loses that red, which becomes the mean of
// green and blue. Its record is the only one of variable length: the count
// and a pointer to that many RECTs, which the effect copies.
#include "effect/effect_kinds.h"

#include <algorithm>
#include <cstring>

namespace vellumark::gdiplus {

namespace {

// More areas than any picture has eyes; keeps a copy below 1 MiB.
constexpr UINT kMaxAreas = 65536;

class RedEyeCorrectionEffect final : public Effect {
public:
    UINT parameterSize() const override {
        return static_cast<UINT>(sizeof(RedEyeCorrectionParams) + areas_.size() * sizeof(RECT));
    }

    Result<void> setParameters(std::span<const std::uint8_t> bytes) override {
        if (bytes.size() < sizeof(RedEyeCorrectionParams)) {
            return invalidArgument("parameter record of the wrong size");
        }
        RedEyeCorrectionParams record;
        std::memcpy(&record, bytes.data(), sizeof record);
        if (record.numberOfAreas > kMaxAreas ||
            bytes.size() != sizeof record + std::size_t{record.numberOfAreas} * sizeof(RECT) ||
            (record.numberOfAreas != 0 && record.areas == nullptr)) {
            return invalidArgument("red-eye areas do not match the record");
        }
        areas_.assign(record.areas, record.areas + record.numberOfAreas);
        return success();
    }

    void getParameters(std::span<std::uint8_t> out) const override {
        const RedEyeCorrectionParams record{static_cast<UINT>(areas_.size()),
                                            const_cast<RECT*>(areas_.data())};
        std::memcpy(out.data(), &record, sizeof record);
        if (!areas_.empty()) {
            std::memcpy(out.data() + sizeof record, areas_.data(), areas_.size() * sizeof(RECT));
        }
    }

    Result<void> apply(EffectPixels& pixels, std::vector<std::uint8_t>&) const override {
        const std::int64_t right = std::int64_t{pixels.left} + pixels.width;
        const std::int64_t bottom = std::int64_t{pixels.top} + pixels.height;
        for (const RECT& area : areas_) {
            // The area within the pixels at hand, in bitmap coordinates.
            const std::int64_t x0 = std::max<std::int64_t>(area.left, pixels.left);
            const std::int64_t y0 = std::max<std::int64_t>(area.top, pixels.top);
            const std::int64_t x1 = std::min<std::int64_t>(area.right, right);
            const std::int64_t y1 = std::min<std::int64_t>(area.bottom, bottom);
            for (std::int64_t y = y0; y < y1; ++y) {
                for (std::int64_t x = x0; x < x1; ++x) {
                    correct(pixels.argb[static_cast<std::size_t>((y - pixels.top) * pixels.width +
                                                                 (x - pixels.left))]);
                }
            }
        }
        return success();
    }

private:
    static void correct(std::uint32_t& pixel) {
        const std::uint32_t r = (pixel >> 16) & 0xFF;
        const std::uint32_t g = (pixel >> 8) & 0xFF;
        const std::uint32_t b = pixel & 0xFF;
        if (r > g + b) {
            pixel = (pixel & 0xFF00FFFFu) | (((g + b + 1) / 2) << 16);
        }
    }

    std::vector<RECT> areas_;
};

} // namespace

std::unique_ptr<Effect> makeRedEyeCorrectionEffect() {
    return std::make_unique<RedEyeCorrectionEffect>();
}

} // namespace vellumark::gdiplus
