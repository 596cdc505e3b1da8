#include "graphics/affine_sampler.h"

#include "core/parallel_rows.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <utility>

namespace vellumark::gdiplus {

namespace {

// Rows between two calls of the abort callback.
constexpr int kRowsPerCallback = 32;

// Up to four taps along one axis: the first picture index and its weights.
struct AxisTaps {
    int first = 0;
    int count = 0;
    std::array<float, 4> weights{};
};

AxisTaps tapsAt(ResampleFilter filter, double position) {
    AxisTaps taps;
    switch (filter) {
    case ResampleFilter::Nearest:
        taps.first = static_cast<int>(std::floor(position));
        taps.count = 1;
        taps.weights[0] = 1.0F;
        break;
    case ResampleFilter::Triangle: {
        const double u = position - 0.5;
        const double base = std::floor(u);
        const double f = u - base;
        taps.first = static_cast<int>(base);
        taps.count = 2;
        taps.weights = {static_cast<float>(1.0 - f), static_cast<float>(f), 0.0F, 0.0F};
        break;
    }
    case ResampleFilter::Cubic: {
        const double u = position - 0.5;
        const double base = std::floor(u);
        const double f = u - base;
        taps.first = static_cast<int>(base) - 1;
        taps.count = 4;
        for (int k = 0; k < 4; ++k) {
            taps.weights[static_cast<std::size_t>(k)] =
                static_cast<float>(resampleKernel(ResampleFilter::Cubic, f + 1.0 - k));
        }
        break;
    }
    }
    return taps;
}

class PointSampler {
public:
    PointSampler(const QImage& premultiplied, const AffineJob& job)
        : picture_(premultiplied), job_(job), width_(premultiplied.width()),
          height_(premultiplied.height()), tile_(job.edges.wrap != WrapModeClamp),
          flipX_(flipsX(job.edges.wrap)), flipY_(flipsY(job.edges.wrap)),
          clamp_(job.edges.premultipliedClamp()) {}

    // The premultiplied colour at a picture point.
    QRgb at(QPointF point) const {
        const AxisTaps across = tapsAt(job_.filter, point.x());
        const AxisTaps down = tapsAt(job_.filter, point.y());
        std::array<float, 4> sum{};
        const bool inside = across.first >= 0 && across.first + across.count <= width_ &&
                            down.first >= 0 && down.first + down.count <= height_;
        for (int j = 0; j < down.count; ++j) {
            const int row =
                inside ? down.first + j : wrappedIndex(down.first + j, height_, tile_, flipY_);
            const auto* line =
                row < 0 ? nullptr : reinterpret_cast<const QRgb*>(picture_.constScanLine(row));
            const float wy = down.weights[static_cast<std::size_t>(j)];
            for (int i = 0; i < across.count; ++i) {
                const float w = wy * across.weights[static_cast<std::size_t>(i)];
                QRgb pixel = clamp_;
                if (inside) {
                    pixel = line[across.first + i];
                } else if (const int column = wrappedIndex(across.first + i, width_, tile_, flipX_);
                           line != nullptr && column >= 0) {
                    pixel = line[column];
                }
                sum[0] += w * static_cast<float>(qBlue(pixel));
                sum[1] += w * static_cast<float>(qGreen(pixel));
                sum[2] += w * static_cast<float>(qRed(pixel));
                sum[3] += w * static_cast<float>(qAlpha(pixel));
            }
        }
        std::array<int, 4> v{};
        for (std::size_t c = 0; c < 4; ++c) {
            v[c] = static_cast<int>(std::clamp(sum[c], 0.0F, 255.0F) + 0.5F);
        }
        const int a = v[3];
        return qRgba(std::min(v[2], a), std::min(v[1], a), std::min(v[0], a), a);
    }

private:
    const QImage& picture_;
    const AffineJob& job_;
    int width_;
    int height_;
    bool tile_;
    bool flipX_;
    bool flipY_;
    QRgb clamp_;
};

// Whether a point lies in the rectangle, its left and top edges included.
bool inside(const QRectF& rect, QPointF point) {
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() &&
           point.y() < rect.bottom();
}

// The columns of a device row whose centres (start + step * column) may
// land inside the rectangle, widened by a column each way; the exact test
// is made per pixel.
std::pair<int, int> columnsInside(QPointF start, QPointF step, const QRectF& rect, int columns) {
    double from = 0;
    double to = columns;
    const auto limit = [&](double origin, double delta, double low, double high) {
        if (delta == 0) {
            if (origin < low || origin >= high) {
                to = from - 1;
            }
            return;
        }
        double a = (low - origin) / delta;
        double b = (high - origin) / delta;
        if (a > b) {
            std::swap(a, b);
        }
        from = std::max(from, a);
        to = std::min(to, b);
    };
    limit(start.x(), step.x(), rect.left(), rect.right());
    limit(start.y(), step.y(), rect.top(), rect.bottom());
    if (to < from) {
        return {0, 0};
    }
    return {std::max(0, static_cast<int>(std::floor(from)) - 1),
            std::min(columns, static_cast<int>(std::ceil(to)) + 1)};
}

} // namespace

Result<QImage> sampleAffine(const QImage& picture, const AffineJob& job) {
    bool invertible = false;
    const QTransform toPicture = job.toDevice.inverted(&invertible);
    if (!invertible) {
        return Error{InvalidParameter, "the placement cannot be inverted"};
    }
    const QImage premultiplied = picture.format() == QImage::Format_ARGB32_Premultiplied
                                     ? picture
                                     : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(job.output.size(), QImage::Format_ARGB32_Premultiplied);
    if (premultiplied.isNull() || out.isNull()) {
        return Error{OutOfMemory, "no memory for the sampled pixels"};
    }
    out.fill(Qt::transparent);
    if (premultiplied.width() == 0 || premultiplied.height() == 0) {
        return out;
    }
    const PointSampler sampler(premultiplied, job);
    std::atomic<bool> aborted = false;
    const int width = job.output.width();
    forRowBands(static_cast<std::uint32_t>(job.output.height()), static_cast<std::uint64_t>(width),
                [&](std::uint32_t firstRow, std::uint32_t endRow) {
                    for (auto row = static_cast<int>(firstRow); row < static_cast<int>(endRow);
                         ++row) {
                        if (aborted.load(std::memory_order_relaxed)) {
                            return;
                        }
                        // Only the first band calls back: the callback is
                        // the caller's, on the caller's thread.
                        if (firstRow == 0 && job.callback != nullptr &&
                            row % kRowsPerCallback == 0 && job.callback(job.callbackData) != 0) {
                            aborted = true;
                            return;
                        }
                        auto* target = reinterpret_cast<QRgb*>(out.scanLine(row));
                        const double y = job.output.top() + row + 0.5;
                        const double x = job.output.left() + 0.5;
                        const QPointF start = toPicture.map(QPointF(x, y));
                        const QPointF step = toPicture.map(QPointF(x + 1, y)) - start;
                        const auto [from, to] = columnsInside(start, step, job.drawn, width);
                        for (int column = from; column < to; ++column) {
                            const QPointF point = toPicture.map(QPointF(x + column, y));
                            if (inside(job.drawn, point)) {
                                target[column] = sampler.at(point);
                            }
                        }
                    }
                });
    if (aborted) {
        return Error{Aborted, "drawing aborted by the callback"};
    }
    return out;
}

} // namespace vellumark::gdiplus
