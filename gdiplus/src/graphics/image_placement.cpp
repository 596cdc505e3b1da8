#include "graphics/image_placement.h"

#include <cmath>

namespace vellumark::gdiplus {

Result<QPointF> imagePixelsPerUnit(GpUnit unit, REAL dpiX, REAL dpiY) {
    const auto per = [&](qreal inches) {
        return QPointF(static_cast<qreal>(dpiX) / inches, static_cast<qreal>(dpiY) / inches);
    };
    switch (unit) {
    case UnitWorld:
    case UnitPixel:
        return QPointF(1.0, 1.0);
    case UnitDisplay:
        return per(96.0);
    case UnitPoint:
        return per(72.0);
    case UnitInch:
        return per(1.0);
    case UnitDocument:
        return per(300.0);
    case UnitMillimeter:
        return per(25.4);
    default:
        return invalidArgument("source unit out of range");
    }
}

Result<QRectF> sourceInPixels(const QRectF& source, GpUnit unit, REAL dpiX, REAL dpiY) {
    Result<QPointF> scale = imagePixelsPerUnit(unit, dpiX, dpiY);
    if (!scale) {
        return scale.error();
    }
    return QRectF(source.x() * scale->x(), source.y() * scale->y(), source.width() * scale->x(),
                  source.height() * scale->y());
}

DestinationPoints physicalDestination(const Graphics& surface, QPointF at, QSizeF pixels,
                                      REAL imageDpiX, REAL imageDpiY) {
    // Device pixels the image covers, then back through the page unit and
    // scale (the world transform applies to the result like to any point).
    const qreal deviceWidth =
        pixels.width() * static_cast<qreal>(surface.dpiX()) / static_cast<qreal>(imageDpiX);
    const qreal deviceHeight =
        pixels.height() * static_cast<qreal>(surface.dpiY()) / static_cast<qreal>(imageDpiY);
    const qreal perUnitX = Graphics::pixelsPerUnit(surface.pageUnit(), surface.dpiX()) *
                           static_cast<qreal>(surface.pageScale());
    const qreal perUnitY = Graphics::pixelsPerUnit(surface.pageUnit(), surface.dpiY()) *
                           static_cast<qreal>(surface.pageScale());
    const QSizeF size(deviceWidth / perUnitX, deviceHeight / perUnitY);
    return rectDestination(QRectF(at, size));
}

DestinationPoints rectDestination(const QRectF& rect) {
    return {rect.topLeft(), QPointF(rect.x() + rect.width(), rect.y()),
            QPointF(rect.x(), rect.y() + rect.height())};
}

std::optional<QTransform> sourceToWorld(const QRectF& source, const DestinationPoints& to) {
    if (!(source.width() > 0 && source.height() > 0)) {
        return std::nullopt;
    }
    const QPointF across = (to[1] - to[0]) / source.width();
    const QPointF down = (to[2] - to[0]) / source.height();
    const QTransform scaled(across.x(), across.y(), down.x(), down.y(), 0, 0);
    const QPointF origin = to[0] - scaled.map(source.topLeft());
    const QTransform map(across.x(), across.y(), down.x(), down.y(), origin.x(), origin.y());
    const qreal det = map.determinant();
    if (!std::isfinite(det) || det == 0 || !std::isfinite(origin.x()) ||
        !std::isfinite(origin.y())) {
        return std::nullopt;
    }
    return map;
}

} // namespace vellumark::gdiplus
