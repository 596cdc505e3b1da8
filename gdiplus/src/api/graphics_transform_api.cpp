// Flat functions of a surface's world transform and coordinate spaces.
#include "core/api_call.h"
#include "core/qt_geometry.h"
#include "graphics/graphics.h"
#include "matrix/matrix.h"

#include <QTransform>
#include <span>

using vellumark::gdiplus::Graphics;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::Matrix;
using vellumark::gdiplus::qtRotation;
using vellumark::gdiplus::qtScaling;
using vellumark::gdiplus::qtTranslation;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::success;
using namespace vellumark::gdiplus::api;

namespace {

// Drawing needs a way back from device pixels to world coordinates, so a
// world transform must be invertible.
Result<void> setWorld(Graphics& surface, const QTransform& world) {
    if (!world.isInvertible()) {
        return invalidArgument("world transform is not invertible");
    }
    surface.setWorldTransform(world);
    return success();
}

// Combines the operation `makeOperation` gives with the world transform.
template <typename MakeOperation>
GpStatus combineWorld(GpGraphics graphics, GpMatrixOrder order, MakeOperation&& makeOperation) {
    // The operation is made before the order is checked. An unknown matrix handle is therefore
    // reported ahead of a bad order.
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
        Result<QTransform> operation = makeOperation(objects);
        if (!operation) {
            return Result<void>(operation.error());
        }
        if (auto checked = requireMatrixOrder(order); !checked) {
            return checked;
        }
        // The world is combined on a `Matrix` copy and stored through `setWorld`. A combination
        // that is not invertible, such as a scale of 0, fails and leaves the world transform
        // unchanged.
        Matrix world(surface.worldTransform());
        world.combine(*operation, order);
        return setWorld(surface, world.transform());
    });
}

// The same for an operation made once `checks` pass.
GpStatus combineWorld(GpGraphics graphics, Result<void> checks, const QTransform& operation,
                      GpMatrixOrder order) {
    // `checks` and the ready-made operation are folded into the lambda form. That lets both
    // overloads share a single order check and a single store.
    return combineWorld(graphics, order, [&](HandleTable&) -> Result<QTransform> {
        return checks ? Result<QTransform>(operation) : Result<QTransform>(checks.error());
    });
}

// From a coordinate space to device pixels.
QTransform toDevice(const Graphics& surface, GpCoordinateSpace space) {
    // The world space reaches the device through both the world and page transforms, and the page
    // space through the page transform only. The device space and any other value get the
    // identity.
    switch (space) {
    case CoordinateSpaceWorld:
        return surface.deviceTransform();
    case CoordinateSpacePage:
        return surface.pageTransform();
    default:
        return {};
    }
}

// Maps `count` points at `points` from one space to another.
template <typename Point>
GpStatus transformPoints(GpGraphics graphics, GpCoordinateSpace destSpace,
                         GpCoordinateSpace srcSpace, Point* points, INT count) {
    return onObject<Graphics>(graphics, [&](Graphics& surface) -> Result<void> {
        if (auto checked =
                allOf({requireInRange(destSpace, CoordinateSpaceWorld, CoordinateSpaceDevice),
                       requireInRange(srcSpace, CoordinateSpaceWorld, CoordinateSpaceDevice),
                       requirePointer(points)});
            !checked) {
            return checked;
        }
        // A zero or negative count is refused before any transform is built.
        if (count <= 0) {
            return invalidArgument("no points");
        }
        bool invertible = false;
        // Points leave the source space for the device and then go back into the destination
        // space. The destination transform must therefore have an inverse.
        const QTransform fromDevice = toDevice(surface, destSpace).inverted(&invertible);
        if (!invertible) {
            return invalidArgument("destination space has no inverse");
        }
        // In `QTransform` products the left transform applies first. So points go from the source
        // space to the device and then to the destination. Going from world to device, the
        // destination is the identity and the product is just the device transform.
        const Matrix between(toDevice(surface, srcSpace) * fromDevice);
        const std::span<Point> block(points, static_cast<std::size_t>(count));
        // For integer points, `Matrix::map` returns its own result and the call reports it. For
        // float points that result is not used, and success is returned.
        if constexpr (std::is_same_v<Point, GpPoint>) {
            return between.map(block);
        } else {
            between.map(block);
            return success();
        }
    });
}

} // namespace

extern "C" {

// A matrix whose transform is not invertible is refused by `setWorld`, and the surface keeps its
// old world transform.
GpStatus GdipSetWorldTransform(GpGraphics graphics, GpMatrix matrix) {
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
        Result<Matrix*> source = objects.find<Matrix>(matrix);
        return source ? setWorld(surface, (*source)->transform()) : Result<void>(source.error());
    });
}

// The identity is always invertible, so `setWorld` succeeds here.
GpStatus GdipResetWorldTransform(GpGraphics graphics) {
    return onObject<Graphics>(graphics,
                              [](Graphics& surface) { return setWorld(surface, QTransform()); });
}

GpStatus GdipMultiplyWorldTransform(GpGraphics graphics, GpMatrix matrix, GpMatrixOrder order) {
    return combineWorld(graphics, order, [&](HandleTable& objects) -> Result<QTransform> {
        Result<Matrix*> source = objects.find<Matrix>(matrix);
        if (!source) {
            return source.error();
        }
        return (*source)->transform();
    });
}

GpStatus GdipTranslateWorldTransform(GpGraphics graphics, REAL dx, REAL dy, GpMatrixOrder order) {
    return combineWorld(graphics, requireFinite(dx, dy), qtTranslation(dx, dy), order);
}

GpStatus GdipScaleWorldTransform(GpGraphics graphics, REAL sx, REAL sy, GpMatrixOrder order) {
    return combineWorld(graphics, requireFinite(sx, sy), qtScaling(sx, sy), order);
}

// The rotation is built only for a finite angle. Otherwise the identity passed along is never
// used, because the failed check is reported first.
GpStatus GdipRotateWorldTransform(GpGraphics graphics, REAL angle, GpMatrixOrder order) {
    const Result<void> finite = requireFinite(angle);
    return combineWorld(graphics, finite, finite ? qtRotation(angle) : QTransform(), order);
}

// Only the world transform is copied into the matrix. The page transform is not part of it.
GpStatus GdipGetWorldTransform(GpGraphics graphics, GpMatrix matrix) {
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
        Result<Matrix*> target = objects.find<Matrix>(matrix);
        if (!target) {
            return Result<void>(target.error());
        }
        (*target)->setTransform(surface.worldTransform());
        return success();
    });
}

// The float and integer variants share the same range, pointer and count rules.
GpStatus GdipTransformPoints(GpGraphics graphics, GpCoordinateSpace destSpace,
                             GpCoordinateSpace srcSpace, GpPointF* points, INT count) {
    return transformPoints(graphics, destSpace, srcSpace, points, count);
}

GpStatus GdipTransformPointsI(GpGraphics graphics, GpCoordinateSpace destSpace,
                              GpCoordinateSpace srcSpace, GpPoint* points, INT count) {
    return transformPoints(graphics, destSpace, srcSpace, points, count);
}

} // extern "C"
