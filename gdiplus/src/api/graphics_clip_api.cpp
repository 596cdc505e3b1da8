// Flat functions of a surface's clip and visibility tests.
//
// The clip is kept in device pixels: what a caller sets goes through the
// world and page transforms of the moment, and what a caller reads comes
// back through their inverse. GdipGetClip copies into a region the caller
// already has, as published; it never makes one.
#include "core/api_call.h"
#include "core/qt_geometry.h"
#include "gdi/gdi_objects.h"
#include "graphics/graphics.h"
#include "graphics/surface_raster.h"
#include "path/path.h"
#include "region/region.h"

#include <QPainterPath>
#include <QRectF>
#include <QRegion>
#include <QTransform>

using vellumark::gdiplus::GdiObjects;
using vellumark::gdiplus::Graphics;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::Path;
using vellumark::gdiplus::qtPoint;
using vellumark::gdiplus::qtRect;
using vellumark::gdiplus::RasterView;
using vellumark::gdiplus::Region;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::success;
using vellumark::gdiplus::surfaceRaster;
using namespace vellumark::gdiplus::api;

namespace {

// A world-space area as it lies on the device.
Region onDevice(const Graphics& surface, Region world) {
    // The region arrives by value, so mapping it here never changes the region the caller passed
    // in. The device transform takes world coordinates through both the world and the page
    // transforms.
    world.transform(surface.deviceTransform());
    return world;
}

// A device-space area in the world coordinates of the moment.
Result<Region> inWorld(const Graphics& surface, Region device) {
    // Reading the clip back needs the inverse of the device transform. If that transform is
    // singular, there is no single world point for a device pixel, so the call fails instead of
    // returning a collapsed area.
    bool invertible = false;
    const QTransform fromDevice = surface.deviceTransform().inverted(&invertible);
    if (!invertible) {
        return invalidArgument("coordinate spaces have no inverse");
    }
    device.transform(fromDevice);
    return device;
}

// Combines the device area `makeArea` gives into the clip with `mode`.
template <typename MakeArea>
GpStatus combineClip(GpGraphics graphics, GpCombineMode mode, MakeArea&& makeArea) {
    // The area is built before the mode is range-checked. A missing source handle inside
    // `makeArea` is therefore reported ahead of a bad combine mode.
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
        Result<Region> area = makeArea(surface, objects);
        if (!area) {
            return Result<void>(area.error());
        }
        if (auto checked = requireInRange(mode, CombineModeReplace, CombineModeComplement);
            !checked) {
            return checked;
        }
        // The clip is combined on a copy and stored only after `combineWithin` succeeds. A failed
        // combine therefore leaves the surface's clip as it was.
        Region clip = surface.clip();
        if (Result<void> combined = clip.combineWithin(*area, mode); !combined) {
            return combined;
        }
        surface.setClip(clip);
        return success();
    });
}

// `checks` carries the finiteness test of the caller's floats. The rectangle is always built, but
// it is turned into an area only when the checks pass.
GpStatus combineClipRect(GpGraphics graphics, const QRectF& rect, Result<void> checks,
                         GpCombineMode mode) {
    return combineClip(graphics, mode, [&](const Graphics& surface, HandleTable&) {
        // Under a rotating world transform, the world rectangle becomes a rotated area on the
        // device rather than a device rectangle.
        return checks ? Result<Region>(onDevice(surface, Region(rect)))
                      : Result<Region>(checks.error());
    });
}

// The surface's pixels, as a device area.
Result<QRectF> surfaceBox(const Graphics& surface, const HandleTable& objects) {
    // The pixel size comes from the surface's render target. A target that cannot be read fails
    // the whole query.
    Result<RasterView> raster = surfaceRaster(surface.surfaceTarget(), objects);
    if (!raster) {
        return raster.error();
    }
    // The box starts at the device origin. For example, a 640 by 480 target gives the box (0, 0,
    // 640, 480).
    return QRectF(0, 0, raster->width, raster->height);
}

// The drawing clip cut to the surface's pixels.
Result<Region> visibleClip(const Graphics& surface, const HandleTable& objects) {
    Result<QRectF> box = surfaceBox(surface, objects);
    if (!box) {
        return box.error();
    }
    // The drawing clip is intersected with the pixel box. Whatever the clip is, the result never
    // reaches past the surface's pixels.
    Region visible = surface.drawingClip();
    visible.combine(Region(*box), CombineModeIntersect);
    return visible;
}

// Writes `write(world bounds of the area `area` gives)` to `rect`.
template <typename Rect, typename Area, typename Write>
GpStatus clipBounds(GpGraphics graphics, Rect* rect, Area&& area, Write&& write) {
    // A null output pointer is rejected before any area is built or inverted.
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
        if (auto checked = requirePointer(rect); !checked) {
            return checked;
        }
        Result<Region> device = area(surface, objects);
        if (!device) {
            return Result<void>(device.error());
        }
        // The world bounds are taken from the area after the inverse mapping, not from the device
        // bounds. Under a rotation, this gives the box around the rotated area in world units.
        Result<Region> world = inWorld(surface, *device);
        if (!world) {
            return Result<void>(world.error());
        }
        // `write` may still fail, for example when whole-unit rounding fails. In that case `*rect`
        // keeps whatever it held.
        return write(world->bounds(), *rect);
    });
}

// The bounds narrow from `qreal` to `REAL`. Very large or very precise device values lose
// precision here.
Result<void> writeBounds(const QRectF& bounds, GpRectF& rect) {
    rect = {static_cast<REAL>(bounds.x()), static_cast<REAL>(bounds.y()),
            static_cast<REAL>(bounds.width()), static_cast<REAL>(bounds.height())};
    return success();
}

// Rounding to whole units is left to `wholeUnitBounds`. On its failure the error is passed on and
// `rect` is not written.
Result<void> writeWholeBounds(const QRectF& bounds, GpRect& rect) {
    Result<QRect> whole = vellumark::gdiplus::wholeUnitBounds(bounds);
    if (!whole) {
        return whole.error();
    }
    rect = {whole->x(), whole->y(), whole->width(), whole->height()};
    return success();
}

// The stored clip is returned as is, in device pixels. It is not cut to the surface, unlike
// `visibleClip`.
Result<Region> ownClip(const Graphics& surface, const HandleTable&) {
    return surface.clip();
}

// Writes `test(surface, drawing clip, surface box)` to `*result` once
// `checks` pass. Tests ask the clip and the box apart, so that a query
// never combines (or rebuilds) a clip that may be a large area.
template <typename Test>
GpStatus visibilityTest(GpGraphics graphics, BOOL* result, Result<void> checks, Test&& test) {
    // `requirePointer(result)` is evaluated as an argument, so both checks have run before `allOf`
    // decides. `*result` is written only once both pass and the surface box is known.
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
        if (auto checked = allOf({checks, requirePointer(result)}); !checked) {
            return checked;
        }
        Result<QRectF> box = surfaceBox(surface, objects);
        if (!box) {
            return Result<void>(box.error());
        }
        *result = test(surface, surface.drawingClip(), *box) ? 1 : 0;
        return success();
    });
}

// The point is mapped to the device and then tested against the box and the clip separately.
bool pointVisible(const Graphics& surface, const Region& clip, const QRectF& box,
                  const QPointF& world) {
    const QPointF device = surface.deviceTransform().map(world);
    // `QRectF::contains` counts points on the right and bottom edges as inside, so the two strict
    // comparisons make the box half-open. On a 640-pixel-wide surface, device x 639.5 passes but x
    // 640 does not.
    return box.contains(device) && device.x() < box.right() && device.y() < box.bottom() &&
           clip.contains(device);
}

// The result is true when any part of the rectangle lies on a visible pixel, not only when all of
// it does.
bool rectVisible(const Graphics& surface, const Region& clip, const QRectF& box,
                 const QRectF& world) {
    const QTransform device = surface.deviceTransform();
    // Up to `TxScale` the transform only translates and scales, so `mapRect` gives the exact
    // device rectangle. `normalized()` first turns a negative width or height into a positive one.
    if (device.type() <= QTransform::TxScale) {
        return clip.intersects(device.mapRect(world.normalized()) & box);
    }
    // Rotation, shear or projection turns the rectangle into a general area. That area is cut by
    // the box and then by the clip, and any pixel left makes it visible.
    Region area = onDevice(surface, Region(world));
    area.combine(Region(box), CombineModeIntersect);
    area.combine(clip, CombineModeIntersect);
    return !area.isEmpty();
}

// The device distance that (dx, dy) in world units makes.
QPointF deviceDistance(const Graphics& surface, qreal dx, qreal dy) {
    // Subtracting the mapped origin drops the translation part and keeps the scale and rotation.
    // For example, with a scale of 2 and a shift of (10, 0), (3, 4) maps to (16, 8) and the origin
    // to (10, 0), a distance of (6, 8).
    const QTransform device = surface.deviceTransform();
    return device.map(QPointF(dx, dy)) - device.map(QPointF(0, 0));
}

// The clip is stored in device pixels, so a world offset must become a device offset before it
// moves the clip.
GpStatus translateClip(GpGraphics graphics, Result<void> checks, qreal dx, qreal dy) {
    return onObject<Graphics>(graphics, [&](Graphics& surface) {
        if (!checks) {
            return checks;
        }
        // Under a rotated world transform, the clip moves along the rotated direction, not the
        // device axes.
        const QPointF distance = deviceDistance(surface, dx, dy);
        Region clip = surface.clip();
        clip.translate(distance.x(), distance.y());
        surface.setClip(clip);
        return success();
    });
}

} // namespace

extern "C" {

// The other surface's drawing clip is already in device pixels, so it is used without any mapping.
// The target surface's own transforms do not apply to it.
GpStatus GdipSetClipGraphics(GpGraphics graphics, GpGraphics srcgraphics,
                             GpCombineMode combineMode) {
    return combineClip(graphics, combineMode,
                       [&](const Graphics&, HandleTable& objects) -> Result<Region> {
                           Result<Graphics*> source = objects.find<Graphics>(srcgraphics);
                           if (!source) {
                               return source.error();
                           }
                           return (*source)->drawingClip();
                       });
}

GpStatus GdipSetClipRect(GpGraphics graphics, REAL x, REAL y, REAL width, REAL height,
                         GpCombineMode combineMode) {
    // `qtRect` is built even when `requireFinite` fails. The rectangle is simply never used then.
    return combineClipRect(graphics, qtRect(x, y, width, height),
                           requireFinite(x, y, width, height), combineMode);
}

GpStatus GdipSetClipRectI(GpGraphics graphics, INT x, INT y, INT width, INT height,
                          GpCombineMode combineMode) {
    // Integers are always finite, so no check is needed.
    return combineClipRect(graphics, qtRect(x, y, width, height), success(), combineMode);
}

GpStatus GdipSetClipPath(GpGraphics graphics, GpPath path, GpCombineMode combineMode) {
    return combineClip(graphics, combineMode,
                       [&](const Graphics& surface, HandleTable& objects) -> Result<Region> {
                           Result<Path*> source = objects.find<Path>(path);
                           if (!source) {
                               return source.error();
                           }
                           // The outline goes to the device before it
                           // becomes an area, so no flattening is magnified.
                           return Region(surface.deviceTransform().map((*source)->toPainterPath()));
                       });
}

// The region is taken as world coordinates of the moment and copied. The caller's region object is
// left untouched.
GpStatus GdipSetClipRegion(GpGraphics graphics, GpRegion region, GpCombineMode combineMode) {
    return combineClip(graphics, combineMode,
                       [&](const Graphics& surface, HandleTable& objects) -> Result<Region> {
                           Result<Region*> source = objects.find<Region>(region);
                           if (!source) {
                               return source.error();
                           }
                           return onDevice(surface, **source);
                       });
}

GpStatus GdipSetClipHrgn(GpGraphics graphics, HRGN hRgn, GpCombineMode combineMode) {
    return combineClip(graphics, combineMode, [&](const Graphics&, HandleTable&) -> Result<Region> {
        // A GDI region is already in device pixels.
        const QRegion* area = GdiObjects::instance().region(hRgn);
        // A handle that the GDI object table does not know as a region is refused.
        if (area == nullptr) {
            return invalidArgument("not a GDI region");
        }
        return Region(*area);
    });
}

// A default `Region` replaces the clip outright, with no transform or combine step.
GpStatus GdipResetClip(GpGraphics graphics) {
    return onObject<Graphics>(graphics, [](Graphics& surface) {
        surface.setClip(Region());
        return success();
    });
}

// `REAL` widens to `qreal` only after the finiteness check has been made. The values are used only
// if that check passes.
GpStatus GdipTranslateClip(GpGraphics graphics, REAL dx, REAL dy) {
    return translateClip(graphics, requireFinite(dx, dy), static_cast<qreal>(dx),
                         static_cast<qreal>(dy));
}

GpStatus GdipTranslateClipI(GpGraphics graphics, INT dx, INT dy) {
    return translateClip(graphics, success(), dx, dy);
}

// The target region is looked up first. It is overwritten only after the inverse mapping succeeds,
// so on any failure it keeps its old contents.
GpStatus GdipGetClip(GpGraphics graphics, GpRegion region) {
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
        Result<Region*> target = objects.find<Region>(region);
        if (!target) {
            return Result<void>(target.error());
        }
        Result<Region> world = inWorld(surface, surface.clip());
        if (!world) {
            return Result<void>(world.error());
        }
        **target = *world;
        return success();
    });
}

// Bounds of the stored clip in world units, not cut to the surface.
GpStatus GdipGetClipBounds(GpGraphics graphics, GpRectF* rect) {
    return clipBounds(graphics, rect, ownClip, writeBounds);
}

// The same bounds rounded to whole units by `wholeUnitBounds`.
GpStatus GdipGetClipBoundsI(GpGraphics graphics, GpRect* rect) {
    return clipBounds(graphics, rect, ownClip, writeWholeBounds);
}

// Emptiness is tested on the device clip, so no inverse is needed. A singular transform does not
// fail this call, unlike the bounds queries.
GpStatus GdipIsClipEmpty(GpGraphics graphics, BOOL* result) {
    return queryObject<Graphics>(graphics, result,
                                 [](const Graphics& s) { return s.clip().isEmpty() ? 1 : 0; });
}

// Bounds of the clip after cutting it to the surface's pixels, in world units.
GpStatus GdipGetVisibleClipBounds(GpGraphics graphics, GpRectF* rect) {
    return clipBounds(graphics, rect, visibleClip, writeBounds);
}

GpStatus GdipGetVisibleClipBoundsI(GpGraphics graphics, GpRect* rect) {
    return clipBounds(graphics, rect, visibleClip, writeWholeBounds);
}

// The visible clip is combined in full here, unlike the point and rectangle tests. A target that
// cannot be read fails the call, and no inverse is needed.
GpStatus GdipIsVisibleClipEmpty(GpGraphics graphics, BOOL* result) {
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
        if (auto checked = requirePointer(result); !checked) {
            return checked;
        }
        Result<Region> visible = visibleClip(surface, objects);
        if (!visible) {
            return Result<void>(visible.error());
        }
        *result = visible->isEmpty() ? 1 : 0;
        return success();
    });
}

// `x` and `y` are captured by reference and mapped only after the checks pass.
GpStatus GdipIsVisiblePoint(GpGraphics graphics, REAL x, REAL y, BOOL* result) {
    return visibilityTest(graphics, result, requireFinite(x, y),
                          [&](const Graphics& surface, const Region& clip, const QRectF& box) {
                              return pointVisible(surface, clip, box, qtPoint(x, y));
                          });
}

// Integer coordinates are always finite, so only the pointer is checked.
GpStatus GdipIsVisiblePointI(GpGraphics graphics, INT x, INT y, BOOL* result) {
    return visibilityTest(graphics, result, success(),
                          [&](const Graphics& surface, const Region& clip, const QRectF& box) {
                              return pointVisible(surface, clip, box, qtPoint(x, y));
                          });
}

// A non-finite corner or size is refused before any mapping.
GpStatus GdipIsVisibleRect(GpGraphics graphics, REAL x, REAL y, REAL width, REAL height,
                           BOOL* result) {
    return visibilityTest(graphics, result, requireFinite(x, y, width, height),
                          [&](const Graphics& surface, const Region& clip, const QRectF& box) {
                              return rectVisible(surface, clip, box, qtRect(x, y, width, height));
                          });
}

// Same as `GdipIsVisibleRect` with integer input, which needs no finiteness check.
GpStatus GdipIsVisibleRectI(GpGraphics graphics, INT x, INT y, INT width, INT height,
                            BOOL* result) {
    return visibilityTest(graphics, result, success(),
                          [&](const Graphics& surface, const Region& clip, const QRectF& box) {
                              return rectVisible(surface, clip, box, qtRect(x, y, width, height));
                          });
}

} // extern "C"
