// The world transform and the conversions between coordinate spaces.
#include "imaging/graphics/graphics.h"
#include "imaging/last_status.h"
#include "platform/binding/flat_api.h"

namespace vellumark::imaging {

bool Graphics::SetWorldTransform(const ImagingObject& matrix) {
    return StoreStatus(binding::GdipSetWorldTransform(graphics_, matrix.GetHandle()));
}

bool Graphics::GetWorldTransform(const ImagingObject& matrix) {
    return StoreStatus(binding::GdipGetWorldTransform(graphics_, matrix.GetHandle()));
}

bool Graphics::ResetWorldTransform() {
    return StoreStatus(binding::GdipResetWorldTransform(graphics_));
}

bool Graphics::MultiplyWorldTransform(const ImagingObject& matrix, GpMatrixOrder order) {
    return StoreStatus(binding::GdipMultiplyWorldTransform(graphics_, matrix.GetHandle(), order));
}

bool Graphics::TranslateWorldTransform(float dx, float dy, GpMatrixOrder order) {
    return StoreStatus(binding::GdipTranslateWorldTransform(graphics_, dx, dy, order));
}

bool Graphics::ScaleWorldTransform(float sx, float sy, GpMatrixOrder order) {
    return StoreStatus(binding::GdipScaleWorldTransform(graphics_, sx, sy, order));
}

template <typename Middle>
bool Graphics::TransformAbout(const GpPointF& centre, GpMatrixOrder order, Middle&& middle) {
    // Prepended operations act in reverse order of the calls, appended ones
    // in call order; either way a point is moved by -centre first, then
    // scaled or rotated, then moved back.
    const bool prepend = order == MatrixOrderPrepend;
    const float firstX = prepend ? centre.X : -centre.X;
    const float firstY = prepend ? centre.Y : -centre.Y;
    StoreStatus(binding::GdipTranslateWorldTransform(graphics_, firstX, firstY, order));
    StoreStatus(middle());
    return StoreStatus(binding::GdipTranslateWorldTransform(graphics_, -firstX, -firstY, order));
}

bool Graphics::ScaleWorldTransformAt(float sx, float sy, const GpPointF& centre,
                                     GpMatrixOrder order) {
    return TransformAbout(
        centre, order, [&] { return binding::GdipScaleWorldTransform(graphics_, sx, sy, order); });
}

bool Graphics::RotateWorldTransform(float angle, GpMatrixOrder order) {
    return StoreStatus(binding::GdipRotateWorldTransform(graphics_, angle, order));
}

bool Graphics::RotateWorldTransformAt(float angle, const GpPointF& centre, GpMatrixOrder order) {
    return TransformAbout(
        centre, order, [&] { return binding::GdipRotateWorldTransform(graphics_, angle, order); });
}

bool Graphics::TransformPoints(GpCoordinateSpace destination, GpCoordinateSpace source,
                               RecordArray<GpPointF> points) {
    return PassRecords(points, [&](GpPointF* block, INT count) {
        return binding::GdipTransformPoints(graphics_, destination, source, block, count);
    });
}

bool Graphics::TransformPointsI(GpCoordinateSpace destination, GpCoordinateSpace source,
                                RecordArray<GpPoint> points) {
    return PassRecords(points, [&](GpPoint* block, INT count) {
        return binding::GdipTransformPointsI(graphics_, destination, source, block, count);
    });
}

} // namespace vellumark::imaging
