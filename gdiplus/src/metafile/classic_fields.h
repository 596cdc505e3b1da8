// Reading the fields EMF and WMF records share: points in 16- and 32-bit
// form and rectangles, each checked against the record's bytes.
#pragma once

#include "core/result.h"
#include "metafile/metafile_format.h"

#include <QPolygonF>
#include <QRectF>
#include <cstdint>
#include <span>

namespace vellumark::gdiplus::metafile {

// Device coordinates beyond this are held there when clips are built:
// far past any surface, where the infinite region ends, and inside what
// Qt's region arithmetic takes.
inline constexpr std::int32_t kFarDevice = 1 << 22;

inline Error malformedRecord(const char* what) {
    return Error{InvalidParameter, what};
}

// `count` (x, y) points of `bytes` each coordinate bytes wide (2 or 4),
// from `at`; InvalidParameter when they reach past the record.
inline Result<QPolygonF> pointsAt(std::span<const std::uint8_t> bytes, std::size_t at,
                                  std::uint64_t count, std::size_t coordinateBytes) {
    const std::size_t pointBytes = 2 * coordinateBytes;
    if (at > bytes.size() || count > (bytes.size() - at) / pointBytes) {
        return malformedRecord("point count past the record");
    }
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t p = at + static_cast<std::size_t>(i) * pointBytes;
        points.append(coordinateBytes == 2 ? QPointF(i16At(bytes, p), i16At(bytes, p + 2))
                                           : QPointF(i32At(bytes, p), i32At(bytes, p + 4)));
    }
    return points;
}

// A rectangle given by its edges (left, top, right, bottom).
inline QRectF edges(qreal left, qreal top, qreal right, qreal bottom) {
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace vellumark::gdiplus::metafile
