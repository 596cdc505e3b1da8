// Callers' coordinates are single precision (REAL) or whole numbers; Qt's
// geometry is qreal (double). Widening either is exact. These helpers mark
// where coordinates cross over, so that every other float-to-double
// conversion still stands out to the compiler.
#pragma once

#include "gdiplus/gdiplus.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

namespace vellumark::gdiplus {

template <typename Coordinate> QPointF qtPoint(Coordinate x, Coordinate y) {
    return {static_cast<qreal>(x), static_cast<qreal>(y)};
}

template <typename Coordinate>
QRectF qtRect(Coordinate x, Coordinate y, Coordinate width, Coordinate height) {
    return {static_cast<qreal>(x), static_cast<qreal>(y), static_cast<qreal>(width),
            static_cast<qreal>(height)};
}

inline QTransform qtTranslation(REAL dx, REAL dy) {
    return QTransform::fromTranslate(static_cast<qreal>(dx), static_cast<qreal>(dy));
}

inline QTransform qtScaling(REAL sx, REAL sy) {
    return QTransform::fromScale(static_cast<qreal>(sx), static_cast<qreal>(sy));
}

// Degrees, clockwise on screen (y grows downwards).
inline QTransform qtRotation(REAL degrees) {
    return QTransform().rotate(static_cast<qreal>(degrees));
}

} // namespace vellumark::gdiplus
