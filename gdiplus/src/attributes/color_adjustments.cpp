#include "attributes/color_adjustments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vellumark::gdiplus {

namespace {

constexpr std::uint32_t red(std::uint32_t p) {
    return (p >> 16) & 0xFF;
}
constexpr std::uint32_t green(std::uint32_t p) {
    return (p >> 8) & 0xFF;
}
constexpr std::uint32_t blue(std::uint32_t p) {
    return p & 0xFF;
}
constexpr std::uint32_t alpha(std::uint32_t p) {
    return p >> 24;
}
constexpr std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

bool isIdentity(const ColorMatrixElements& m) {
    return m == identityColorMatrix();
}

// Replaces pixels listed in the table. The table is indexed by an
// open-addressing hash at most half full, so a lookup is a probe or two; a
// one-entry cache catches runs of one colour, which pictures are full of.
class RemapStage {
public:
    explicit RemapStage(const std::vector<ColorMap>& table) : table_(table) {
        std::size_t size = 2;
        while (size < table.size() * 2) {
            size *= 2;
        }
        mask_ = static_cast<std::uint32_t>(size - 1);
        while ((std::size_t{1} << bits_) < size) {
            ++bits_;
        }
        slots_.assign(size, 0);
        for (std::size_t i = 0; i < table.size(); ++i) {
            std::uint32_t slot = home(table[i].oldColor);
            while (slots_[slot] != 0) {
                slot = (slot + 1) & mask_;
            }
            slots_[slot] = static_cast<std::uint32_t>(i + 1);
        }
    }

    void run(std::uint32_t* pixels, int count) const {
        std::uint32_t lastIn = 0;
        std::uint32_t lastOut = lookup(0);
        for (int i = 0; i < count; ++i) {
            const std::uint32_t p = pixels[i];
            if (p != lastIn) {
                lastIn = p;
                lastOut = lookup(p);
            }
            pixels[i] = lastOut;
        }
    }

private:
    // Fibonacci hashing: the top bits of the product spread nearby colours.
    std::uint32_t home(std::uint32_t colour) const {
        return bits_ == 0 ? 0 : (colour * 2654435769u) >> (32 - bits_);
    }

    std::uint32_t lookup(std::uint32_t p) const {
        for (std::uint32_t slot = home(p); slots_[slot] != 0; slot = (slot + 1) & mask_) {
            const ColorMap& entry = table_[slots_[slot] - 1];
            if (entry.oldColor == p) {
                return entry.newColor;
            }
        }
        return p;
    }

    const std::vector<ColorMap>& table_;
    std::vector<std::uint32_t> slots_; // entry index + 1; 0 is an empty slot
    std::uint32_t mask_ = 0;
    unsigned bits_ = 0;
};

class ColorKeyStage {
public:
    explicit ColorKeyStage(const ColorKeySetting& key) : low_(key.low), high_(key.high) {}

    void run(std::uint32_t* pixels, int count) const {
        for (int i = 0; i < count; ++i) {
            const std::uint32_t p = pixels[i];
            if (inside(red(p), red(low_), red(high_)) &&
                inside(green(p), green(low_), green(high_)) &&
                inside(blue(p), blue(low_), blue(high_))) {
                pixels[i] = 0;
            }
        }
    }

private:
    static bool inside(std::uint32_t v, std::uint32_t low, std::uint32_t high) {
        return v >= low && v <= high;
    }

    std::uint32_t low_;
    std::uint32_t high_;
};

// Four floats in one register (a GCC and Clang vector extension): the
// matrix stage works on a whole pixel at once.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

// One matrix as four tables, one per input channel: entry v of table i is
// what input byte v of channel i adds to the four output bytes. A pixel then
// costs four loads and three additions. The translation row, scaled to
// bytes, is folded into the alpha table.
class ByteMatrix {
public:
    explicit ByteMatrix(const ColorMatrixElements& m) : tables_(4 * 256) {
        // Outputs are kept in ARGB32's memory order: blue, green, red, alpha.
        constexpr std::size_t kOutputOf[4] = {2, 1, 0, 3};
        for (std::size_t input = 0; input < 4; ++input) {
            for (std::size_t v = 0; v < 256; ++v) {
                Float4 entry{};
                for (std::size_t lane = 0; lane < 4; ++lane) {
                    const std::size_t out = kOutputOf[lane];
                    entry[lane] = static_cast<float>(v) * m[input][out] +
                                  (input == 3 ? m[4][out] * 255.0f : 0.0f);
                }
                tables_[input * 256 + v] = entry;
            }
        }
    }

    std::uint32_t apply(std::uint32_t p) const {
        const Float4* t = tables_.data();
        const Float4 sum = t[red(p)] + t[256 + green(p)] + t[512 + blue(p)] + t[768 + alpha(p)];
        return toPixel(sum);
    }

private:
    // Rounds four byte values to a pixel, clamped to 0..255; NaN (from
    // infinities of opposite sign) gives 0.
    static std::uint32_t toPixel(Float4 sum) {
        const Float4 half = {0.5f, 0.5f, 0.5f, 0.5f};
#if defined(__SSE2__)
        // max(0, x) keeps a NaN x, which truncates to INT_MIN and then
        // saturates to 0 in the packs; min(255, x) likewise.
        const __m128 clamped = _mm_max_ps(_mm_setzero_ps(), _mm_min_ps(_mm_set1_ps(255.0f), sum));
        const __m128i words = _mm_cvttps_epi32(_mm_add_ps(clamped, half));
        const __m128i shorts = _mm_packs_epi32(words, words);
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(shorts, shorts)));
#else
        const Float4 zero{};
        const Float4 top = {255.0f, 255.0f, 255.0f, 255.0f};
        const Int4 positive = sum > zero;
        sum = reinterpret_cast<Float4>(reinterpret_cast<Int4>(sum) & positive);
        const Int4 below = sum < top;
        sum = reinterpret_cast<Float4>((reinterpret_cast<Int4>(sum) & below) |
                                       (reinterpret_cast<Int4>(top) & ~below));
        const Int4 bytes = __builtin_convertvector(sum + half, Int4);
        return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
               static_cast<std::uint32_t>(bytes[2]) << 16 |
               static_cast<std::uint32_t>(bytes[3]) << 24;
#endif
    }

    std::vector<Float4> tables_;
};

class MatrixStage {
public:
    explicit MatrixStage(const ColorMatrixSetting& setting)
        : color_(setting.color), gray_(setting.gray), flags_(setting.flags) {}

    void run(std::uint32_t* pixels, int count) const {
        if (flags_ == ColorMatrixFlagsDefault) {
            for (int i = 0; i < count; ++i) {
                pixels[i] = color_.apply(pixels[i]);
            }
            return;
        }
        const bool skipGrays = flags_ == ColorMatrixFlagsSkipGrays;
        for (int i = 0; i < count; ++i) {
            const std::uint32_t p = pixels[i];
            if (!isGray(p)) {
                pixels[i] = color_.apply(p);
            } else if (!skipGrays) {
                pixels[i] = gray_.apply(p);
            }
        }
    }

private:
    static bool isGray(std::uint32_t p) { return red(p) == green(p) && green(p) == blue(p); }

    ByteMatrix color_;
    ByteMatrix gray_;
    ColorMatrixFlags flags_;
};

// Threshold and gamma act on red, green and blue alike, one after the other,
// so together they are one table.
class ChannelTableStage {
public:
    ChannelTableStage(std::optional<float> threshold, std::optional<float> gamma) {
        for (std::size_t v = 0; v < table_.size(); ++v) {
            double x = static_cast<double>(v) / 255.0;
            if (threshold) {
                x = static_cast<double>(v) > static_cast<double>(*threshold) * 255.0 ? 1.0 : 0.0;
            }
            if (gamma) {
                x = std::pow(x, static_cast<double>(*gamma));
            }
            table_[v] = static_cast<std::uint8_t>(std::lround(std::clamp(x, 0.0, 1.0) * 255.0));
        }
    }

    void run(std::uint32_t* pixels, int count) const {
        for (int i = 0; i < count; ++i) {
            const std::uint32_t p = pixels[i];
            pixels[i] = argb(alpha(p), table_[red(p)], table_[green(p)], table_[blue(p)]);
        }
    }

private:
    std::array<std::uint8_t, 256> table_{};
};

// How much C, M or Y ink a pixel takes, for every brightest component b
// (1 - K) and every distance d = b - component: (1 - c - K) / (1 - K) in
// bytes, rounded. Built once; 64 KiB.
const std::vector<std::uint8_t>& inkTable() {
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(256 * 256, 0);
        for (std::uint32_t b = 1; b < 256; ++b) {
            for (std::uint32_t d = 0; d <= b; ++d) {
                t[b * 256 + d] = static_cast<std::uint8_t>((d * 255 + b / 2) / b);
            }
        }
        return t; // black (b = 0) is all K: no cyan, magenta or yellow
    }();
    return table;
}

// Shows one CMYK channel as a grey: K = 1 - max(R, G, B) and
// C = (1 - R - K) / (1 - K) (M from green, Y from blue); the grey is
// 1 - ink, so no ink is white.
class OutputChannelStage {
public:
    explicit OutputChannelStage(ColorChannelFlags channel) : channel_(channel) {}

    void run(std::uint32_t* pixels, int count) const {
        const std::uint8_t* ink = inkTable().data();
        const unsigned shift = channel_ == ColorChannelFlagsC   ? 16
                               : channel_ == ColorChannelFlagsM ? 8
                                                                : 0;
        for (int i = 0; i < count; ++i) {
            const std::uint32_t p = pixels[i];
            const std::uint32_t brightest = std::max({red(p), green(p), blue(p)});
            const std::uint32_t grey =
                channel_ == ColorChannelFlagsK
                    ? brightest
                    : 255u - ink[brightest * 256 + brightest - ((p >> shift) & 0xFF)];
            pixels[i] = argb(alpha(p), grey, grey, grey);
        }
    }

private:
    ColorChannelFlags channel_;
};

} // namespace

bool ColorAdjustments::changesColors() const {
    return !remap.empty() || colorKey ||
           (matrix && !(isIdentity(matrix->color) &&
                        (matrix->flags != ColorMatrixFlagsAltGray || isIdentity(matrix->gray)))) ||
           threshold || gamma || outputChannel;
}

ColorMatrixElements identityColorMatrix() {
    ColorMatrixElements m{};
    for (std::size_t i = 0; i < 5; ++i) {
        m[i][i] = 1.0f;
    }
    return m;
}

std::vector<ColorMap> sortedRemapTable(const ColorMap* entries, std::size_t count) {
    std::vector<ColorMap> table(entries, entries + count);
    const auto byOldColor = [](const ColorMap& a, const ColorMap& b) {
        return a.oldColor < b.oldColor;
    };
    std::stable_sort(table.begin(), table.end(), byOldColor);
    const auto sameOldColor = [](const ColorMap& a, const ColorMap& b) {
        return a.oldColor == b.oldColor;
    };
    table.erase(std::unique(table.begin(), table.end(), sameOldColor), table.end());
    return table;
}

void applyColorAdjustments(const ColorAdjustments& adjustments, QImage& pixels) {
    if (pixels.isNull() || !adjustments.changesColors()) {
        return;
    }
    if (pixels.format() != QImage::Format_ARGB32) {
        pixels.convertTo(QImage::Format_ARGB32);
        if (pixels.format() != QImage::Format_ARGB32) {
            return; // out of memory: the pixels stay as they were
        }
    }
    // Stages that are not set stay null; each row goes through the rest in
    // order while it is in cache.
    const ColorAdjustments& a = adjustments;
    const auto remap = a.remap.empty() ? nullptr : std::make_unique<const RemapStage>(a.remap);
    const auto key = a.colorKey ? std::make_unique<const ColorKeyStage>(*a.colorKey) : nullptr;
    const bool plainIdentity =
        a.matrix && a.matrix->flags == ColorMatrixFlagsDefault && isIdentity(a.matrix->color);
    const auto matrix =
        a.matrix && !plainIdentity ? std::make_unique<const MatrixStage>(*a.matrix) : nullptr;
    const auto table = a.threshold || a.gamma
                           ? std::make_unique<const ChannelTableStage>(a.threshold, a.gamma)
                           : nullptr;
    const auto channel =
        a.outputChannel ? std::make_unique<const OutputChannelStage>(*a.outputChannel) : nullptr;

    const int width = pixels.width();
    for (int y = 0; y < pixels.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.scanLine(y));
        if (row == nullptr) {
            return; // a shared picture could not be detached
        }
        if (remap) {
            remap->run(row, width);
        }
        if (key) {
            key->run(row, width);
        }
        if (matrix) {
            matrix->run(row, width);
        }
        if (table) {
            table->run(row, width);
        }
        if (channel) {
            channel->run(row, width);
        }
    }
}

} // namespace vellumark::gdiplus
