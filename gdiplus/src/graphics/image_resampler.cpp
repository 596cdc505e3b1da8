#include "graphics/image_resampler.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace vellumark::gdiplus {

namespace {

// Taps of one output pixel along one axis: picture indices with weights,
// plus the weight that falls beyond a clamped edge (on the clamp colour).
struct Taps {
    int first = 0; // into AxisTaps::indices / weights
    int count = 0;
    float outside = 0.0F;
    float inside = 0.0F; // sum of the weights on picture pixels
};

struct AxisTaps {
    std::vector<Taps> pixels;
    std::vector<int> indices;
    std::vector<float> weights;
    int lowest = 0; // smallest picture index used
    int highest = -1;
};

AxisTaps axisTaps(const ResampleJob& job, const AxisPlacement& place, int first, int count,
                  int size, bool tile, bool flip) {
    AxisTaps axis;
    axis.pixels.resize(static_cast<std::size_t>(count));
    axis.lowest = size;
    const double radius = job.filter == ResampleFilter::Cubic ? 2.0 : 1.0;
    const bool nearest = job.filter == ResampleFilter::Nearest;
    const double widen =
        job.prefilter && !nearest ? std::max(1.0, 1.0 / std::fabs(place.scale)) : 1.0;
    const double reach = radius * widen;
    for (int o = 0; o < count; ++o) {
        const double centre = (first + o + 0.5 - place.offset) / place.scale;
        if (nearest) {
            Taps& taps = axis.pixels[static_cast<std::size_t>(o)];
            taps.first = static_cast<int>(axis.indices.size());
            // A centre on a pixel edge belongs to the pixel after it along
            // the device axis, which is the one before it in a mirror.
            const double pick = place.scale < 0.0 ? std::ceil(centre) - 1.0 : std::floor(centre);
            const double under =
                std::clamp(pick, -static_cast<double>(size), 2.0 * static_cast<double>(size));
            const int index = wrappedIndex(static_cast<int>(under), size, tile, flip);
            if (index < 0) {
                taps.outside = 1.0F;
                continue;
            }
            axis.indices.push_back(index);
            axis.weights.push_back(1.0F);
            axis.lowest = std::min(axis.lowest, index);
            axis.highest = std::max(axis.highest, index);
            taps.count = 1;
            taps.inside = 1.0F;
            continue;
        }
        // Beyond one picture width on either side nothing new is sampled,
        // which bounds the taps of extreme reductions.
        const int from = std::max(static_cast<int>(std::floor(centre - 0.5 - reach)), -size);
        const int to = std::min(static_cast<int>(std::ceil(centre - 0.5 + reach)), 2 * size);
        Taps& taps = axis.pixels[static_cast<std::size_t>(o)];
        taps.first = static_cast<int>(axis.indices.size());
        double total = 0.0;
        double outside = 0.0;
        const std::size_t start = axis.weights.size();
        for (int i = from; i <= to; ++i) {
            const double w = resampleKernel(job.filter, (i + 0.5 - centre) / widen);
            if (w == 0.0) {
                continue;
            }
            total += w;
            const int index = wrappedIndex(i, size, tile, flip);
            if (index < 0) {
                outside += w;
                continue;
            }
            axis.indices.push_back(index);
            axis.weights.push_back(static_cast<float>(w));
            axis.lowest = std::min(axis.lowest, index);
            axis.highest = std::max(axis.highest, index);
        }
        if (total == 0.0) {
            total = 1.0;
        }
        double inside = 0.0;
        for (std::size_t k = start; k < axis.weights.size(); ++k) {
            axis.weights[k] = static_cast<float>(static_cast<double>(axis.weights[k]) / total);
            inside += static_cast<double>(axis.weights[k]);
        }
        taps.count = static_cast<int>(axis.indices.size()) - taps.first;
        taps.outside = static_cast<float>(outside / total);
        taps.inside = static_cast<float>(inside);
    }
    return axis;
}

struct Source {
    const uchar* bits = nullptr;
    qsizetype stride = 0;
    int channels = 4;    // bytes a pixel: 4 (B, G, R, A) or 3 (B, G, R)
    bool opaque = false; // no alpha byte worth reading
};

// The hot loops, built twice: for the x86-64-v3 level (AVX2, FMA) when the
// processor has it, and for the baseline.
#if defined(__x86_64__) && defined(__GNUC__)
#define VELLUMARK_VECTOR_CLONES [[gnu::target_clones("arch=x86-64-v3", "default")]]
#else
#define VELLUMARK_VECTOR_CLONES
#endif

// Weighted sum of source rows into `acc`, a block of columns at a time so
// the running sums stay in the nearest cache across the taps.
VELLUMARK_VECTOR_CLONES
void sumRows(const uchar* const* lines, const float* weights, int taps, std::size_t n, float* acc) {
    constexpr std::size_t kBlock = 1024;
    for (std::size_t start = 0; start < n; start += kBlock) {
        const std::size_t end = std::min(n, start + kBlock);
        std::fill(acc + start, acc + end, 0.0F);
        for (int k = 0; k < taps; ++k) {
            const uchar* line = lines[k];
            const float w = weights[k];
            for (std::size_t i = start; i < end; ++i) {
                acc[i] += w * static_cast<float>(line[i]);
            }
        }
    }
}

// Four floats in one vector register (GCC's and Clang's vector extension).
using Quad = float __attribute__((vector_size(16)));

// Weighted sums along the row of four-channel columns, one output pixel
// each, into `sums` (four floats a pixel).
VELLUMARK_VECTOR_CLONES
void sumColumns(const float* quads, const AxisTaps& xs, float* sums) {
    const int lowest = xs.lowest;
    for (std::size_t o = 0; o < xs.pixels.size(); ++o) {
        const Taps& across = xs.pixels[o];
        Quad sum = {0.0F, 0.0F, 0.0F, 0.0F};
        const int* index = xs.indices.data() + across.first;
        const float* weight = xs.weights.data() + across.first;
        for (int k = 0; k < across.count; ++k) {
            Quad pixel;
            std::memcpy(&pixel, quads + static_cast<std::ptrdiff_t>(index[k] - lowest) * 4,
                        sizeof pixel);
            sum += weight[k] * pixel;
        }
        std::memcpy(sums + o * 4, &sum, sizeof sum);
    }
}

class RowResampler {
public:
    RowResampler(const Source& source, const AxisTaps& xs, const AxisTaps& ys,
                 const std::array<float, 4>& clamp, QImage& out)
        : source_(source), xs_(xs), ys_(ys), clamp_(clamp), out_(out) {
        const auto span = static_cast<std::size_t>(std::max(0, xs.highest - xs.lowest + 1));
        column_.resize(span * static_cast<std::size_t>(source.channels));
        if (source.channels != 4) {
            quads_.resize(span * 4);
        }
        sums_.resize(xs.pixels.size() * 4);
        std::size_t most = 0;
        for (const Taps& taps : ys.pixels) {
            most = std::max(most, static_cast<std::size_t>(taps.count));
        }
        lines_.reserve(most); // so run() never allocates, on either thread
    }

    void run(int row) {
        const Taps& vertical = ys_.pixels[static_cast<std::size_t>(row)];
        const int channels = source_.channels;
        lines_.clear();
        for (int k = 0; k < vertical.count; ++k) {
            const int j = ys_.indices[static_cast<std::size_t>(vertical.first + k)];
            lines_.push_back(source_.bits + source_.stride * j + xs_.lowest * channels);
        }
        sumRows(lines_.data(), ys_.weights.data() + vertical.first, vertical.count, column_.size(),
                column_.data());
        const float* quads = column_.data();
        if (channels != 4) {
            for (std::size_t i = 0, q = 0; i < column_.size(); i += 3, q += 4) {
                quads_[q] = column_[i];
                quads_[q + 1] = column_[i + 1];
                quads_[q + 2] = column_[i + 2];
                quads_[q + 3] = 0.0F;
            }
            quads = quads_.data();
        }
        sumColumns(quads, xs_, sums_.data());

        // Every column gets the same share of the clamp colour from rows
        // beyond the edge; a picture without alpha is opaque where it is.
        std::array<float, 4> columnBase{};
        for (std::size_t c = 0; c < 4; ++c) {
            columnBase[c] = vertical.outside * clamp_[c];
        }
        if (source_.opaque) {
            columnBase[3] += vertical.inside * 255.0F;
        }
        auto* target = reinterpret_cast<QRgb*>(out_.scanLine(row));
        for (std::size_t o = 0; o < xs_.pixels.size(); ++o) {
            const Taps& across = xs_.pixels[o];
            const float* sum = sums_.data() + o * 4;
            std::array<int, 4> v{};
            for (std::size_t c = 0; c < 4; ++c) {
                const float own = c == 3 && source_.opaque ? 0.0F : sum[c];
                const float value =
                    own + across.inside * columnBase[c] + across.outside * clamp_[c];
                v[c] = static_cast<int>(std::clamp(value, 0.0F, 255.0F) + 0.5F);
            }
            const int a = v[3];
            target[o] = qRgba(std::min(v[2], a), std::min(v[1], a), std::min(v[0], a), a);
        }
    }

private:
    const Source& source_;
    const AxisTaps& xs_;
    const AxisTaps& ys_;
    const std::array<float, 4>& clamp_;
    QImage& out_;
    std::vector<float> column_;
    std::vector<float> quads_;
    std::vector<float> sums_;
    std::vector<const uchar*> lines_;
};

// Outputs at least this large are split between two threads.
constexpr qint64 kThreadedPixels = 64 * 1024;
// Rows between two calls of the abort callback.
constexpr int kRowsPerCallback = 32;

} // namespace

double resampleKernel(ResampleFilter filter, double t) {
    t = std::fabs(t);
    if (filter != ResampleFilter::Cubic) {
        return t < 1.0 ? 1.0 - t : 0.0;
    }
    constexpr double a = -0.5;
    if (t < 1.0) {
        return ((a + 2.0) * t - (a + 3.0)) * t * t + 1.0;
    }
    if (t < 2.0) {
        return (((t - 5.0) * t + 8.0) * t - 4.0) * a;
    }
    return 0.0;
}

Result<QImage> resample(const QImage& picture, const ResampleJob& job) {
    QImage converted;
    Source source;
    switch (picture.format()) {
    case QImage::Format_ARGB32_Premultiplied:
        converted = picture;
        break;
    case QImage::Format_RGB32:
        converted = picture;
        source.opaque = true;
        break;
    case QImage::Format_BGR888:
        converted = picture;
        source.channels = 3;
        source.opaque = true;
        break;
    default:
        converted = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (converted.isNull()) {
            return Error{OutOfMemory, "no memory for the converted picture"};
        }
    }
    source.bits = converted.constBits();
    source.stride = converted.bytesPerLine();

    QImage out(job.output.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) {
        return Error{OutOfMemory, "no memory for the resampled pixels"};
    }
    const bool tile = job.edges.wrap != WrapModeClamp;
    const AxisTaps xs = axisTaps(job, job.x, job.output.left(), job.output.width(),
                                 converted.width(), tile, flipsX(job.edges.wrap));
    const AxisTaps ys = axisTaps(job, job.y, job.output.top(), job.output.height(),
                                 converted.height(), tile, flipsY(job.edges.wrap));
    const QRgb clampColor = job.edges.premultipliedClamp();
    const std::array<float, 4> clamp = {
        static_cast<float>(qBlue(clampColor)), static_cast<float>(qGreen(clampColor)),
        static_cast<float>(qRed(clampColor)), static_cast<float>(qAlpha(clampColor))};

    std::atomic<bool> aborted = false;
    const int rows = job.output.height();
    // Both row resamplers take their scratch here, so the helper thread
    // allocates nothing and cannot fail.
    RowResampler first(source, xs, ys, clamp, out);
    RowResampler second(source, xs, ys, clamp, out);
    const auto runRows = [&](RowResampler& resampler, int from, int to, bool callsBack) {
        for (int row = from; row < to && !aborted.load(std::memory_order_relaxed); ++row) {
            if (callsBack && job.callback != nullptr && (row - from) % kRowsPerCallback == 0 &&
                job.callback(job.callbackData) != 0) {
                aborted = true;
                break;
            }
            resampler.run(row);
        }
    };
    const qint64 pixels = static_cast<qint64>(rows) * job.output.width();
    if (pixels >= kThreadedPixels && rows >= 2 && std::thread::hardware_concurrency() > 1) {
        const int middle = rows / 2;
        std::thread helper([&] { runRows(second, middle, rows, false); });
        runRows(first, 0, middle, true);
        helper.join();
    } else {
        runRows(first, 0, rows, true);
    }
    if (aborted) {
        return Error{Aborted, "drawing aborted by the callback"};
    }
    return out;
}

} // namespace vellumark::gdiplus
