// Flat functions that save and restore a surface's state and nest
// containers. A state number the surface does not hold (another surface's,
// or one used already) changes nothing and is not an error, as published.
#include "core/api_call.h"
#include "core/qt_geometry.h"
#include "graphics/graphics.h"

#include <QRectF>
#include <QTransform>

using vellumark::gdiplus::Graphics;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::qtRect;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::success;
using namespace vellumark::gdiplus::api;

namespace {

// Page units per `unit` along one axis; the world unit is the page unit.
qreal pageUnitsPer(const Graphics& surface, GpUnit unit, REAL dpi) {
    if (unit == UnitWorld) {
        return 1.0;
    }
    return Graphics::pixelsPerUnit(unit, dpi) / Graphics::pixelsPerUnit(surface.pageUnit(), dpi);
}

// The container mapping that puts `source` (in `unit`) onto `destination`
// (in the outer world coordinates).
Result<QTransform> containerMapping(const Graphics& surface, const QRectF& destination,
                                    const QRectF& source, GpUnit unit) {
    if (auto checked = allOf({requireFinite(destination.x(), destination.y(), destination.width(),
                                            destination.height(), source.x(), source.y(),
                                            source.width(), source.height()),
                              requireInRange(unit, UnitWorld, UnitMillimeter)});
        !checked) {
        return checked.error();
    }
    const qreal kx = pageUnitsPer(surface, unit, surface.dpiX());
    const qreal ky = pageUnitsPer(surface, unit, surface.dpiY());
    const qreal sourceWidth = source.width() * kx;
    const qreal sourceHeight = source.height() * ky;
    if (sourceWidth == 0 || sourceHeight == 0 || destination.width() == 0 ||
        destination.height() == 0) {
        return invalidArgument("container rectangles must have an area");
    }
    return QTransform::fromTranslate(-source.x() * kx, -source.y() * ky) *
           QTransform::fromScale(destination.width() / sourceWidth,
                                 destination.height() / sourceHeight) *
           QTransform::fromTranslate(destination.x(), destination.y());
}

template <typename Rect>
GpStatus beginContainer(GpGraphics graphics, const Rect* dstrect, const Rect* srcrect, GpUnit unit,
                        GraphicsContainer* state) {
    if (state != nullptr) {
        *state = 0;
    }
    return onObject<Graphics>(graphics, [&](Graphics& surface) -> Result<void> {
        if (auto checked =
                allOf({requirePointer(dstrect), requirePointer(srcrect), requirePointer(state)});
            !checked) {
            return checked;
        }
        Result<QTransform> mapping = containerMapping(
            surface, qtRect(dstrect->X, dstrect->Y, dstrect->Width, dstrect->Height),
            qtRect(srcrect->X, srcrect->Y, srcrect->Width, srcrect->Height), unit);
        if (!mapping) {
            return mapping.error();
        }
        *state = surface.beginContainer(*mapping);
        return success();
    });
}

GpStatus restore(GpGraphics graphics, UINT state) {
    return onObject<Graphics>(graphics, [&](Graphics& surface) {
        surface.restore(state);
        return success();
    });
}

} // namespace

extern "C" {

GpStatus GdipSaveGraphics(GpGraphics graphics, GraphicsState* state) {
    return queryObject<Graphics>(graphics, state, [](Graphics& s) { return s.save(); });
}

GpStatus GdipRestoreGraphics(GpGraphics graphics, GraphicsState state) {
    return restore(graphics, state);
}

GpStatus GdipBeginContainer(GpGraphics graphics, const GpRectF* dstrect, const GpRectF* srcrect,
                            GpUnit unit, GraphicsContainer* state) {
    return beginContainer(graphics, dstrect, srcrect, unit, state);
}

GpStatus GdipBeginContainerI(GpGraphics graphics, const GpRect* dstrect, const GpRect* srcrect,
                             GpUnit unit, GraphicsContainer* state) {
    return beginContainer(graphics, dstrect, srcrect, unit, state);
}

GpStatus GdipBeginContainer2(GpGraphics graphics, GraphicsContainer* state) {
    return queryObject<Graphics>(graphics, state,
                                 [](Graphics& s) { return s.beginContainer(QTransform()); });
}

GpStatus GdipEndContainer(GpGraphics graphics, GraphicsContainer state) {
    return restore(graphics, state);
}

} // extern "C"
