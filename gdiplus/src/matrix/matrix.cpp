/*
 * Wraps a QTransform as an affine matrix and converts between the engine's REAL values and Qt's
 * qreal. Changes are made in place: combine() composes a new operation before or after the current
 * one, and invert() replaces the matrix with its inverse. The map() overloads apply the transform
 * to point spans. The integer overload rounds each result and writes the points back only if every
 * one fits in INT.
 */
#include "matrix/matrix.h"

#include "core/qt_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vellumark::gdiplus {

// Returns the six affine values in the order m11, m12, m21, m22, dx, dy, narrowed from qreal to
// REAL.
std::array<REAL, 6> Matrix::elements() const {
    const QTransform& t = transform_;
    return {static_cast<REAL>(t.m11()), static_cast<REAL>(t.m12()), static_cast<REAL>(t.m21()),
            static_cast<REAL>(t.m22()), static_cast<REAL>(t.dx()),  static_cast<REAL>(t.dy())};
}

QTransform Matrix::fromElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) {
    return QTransform(static_cast<qreal>(m11), static_cast<qreal>(m12), static_cast<qreal>(m21),
                      static_cast<qreal>(m22), static_cast<qreal>(dx), static_cast<qreal>(dy));
}

// Example: the current transform translates by (10,0) and the operation scales by 2. With prepend,
// the point (1,0) is scaled to (2,0) and then translated to (12,0). With append, it is translated
// to (11,0) and then scaled to (22,0).
void Matrix::combine(const QTransform& operation, GpMatrixOrder order) {
    // QTransform's a * b applies a first, then b.
    transform_ = order == MatrixOrderPrepend ? operation * transform_ : transform_ * operation;
}

// On a singular matrix the transform is left as it was and only the error is returned.
Result<void> Matrix::invert() {
    bool invertible = false;
    const QTransform inverse = transform_.inverted(&invertible);
    if (!invertible) {
        return invalidArgument("matrix is not invertible");
    }
    transform_ = inverse;
    return success();
}

void Matrix::map(std::span<GpPointF> points) const {
    for (GpPointF& point : points) {
        const QPointF mapped = transform_.map(qtPoint(point.X, point.Y));
        point.X = static_cast<REAL>(mapped.x());
        point.Y = static_cast<REAL>(mapped.y());
    }
}

// Rounds half up with floor(v + 0.5), so 2.5 becomes 3 and -2.5 becomes -2. Results are staged in
// `mapped`, so an overflow returns before any input point is changed.
Result<void> Matrix::map(std::span<GpPoint> points) const {
    constexpr double kLowest = std::numeric_limits<INT>::min();
    constexpr double kHighest = std::numeric_limits<INT>::max();
    std::vector<GpPoint> mapped(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF result = transform_.map(QPointF(points[i].X, points[i].Y));
        const double x = std::floor(result.x() + 0.5);
        const double y = std::floor(result.y() + 0.5);
        // Written as a negated conjunction so that a NaN coordinate fails every comparison and is
        // reported as an overflow.
        if (!(x >= kLowest && x <= kHighest && y >= kLowest && y <= kHighest)) {
            return Error{ValueOverflow, "transformed point out of integer range"};
        }
        mapped[i] = GpPoint{static_cast<INT>(x), static_cast<INT>(y)};
    }
    std::copy(mapped.begin(), mapped.end(), points.begin());
    return success();
}

} // namespace vellumark::gdiplus
