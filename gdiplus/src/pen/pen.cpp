/*
 * Implements the pen's copy, the setters that keep its dash style and dash array in step, and
 * outline(), which copies the pen's settings into a StrokeStyle and leaves the shape to
 * strokeOutline. A published style replaces the dash array, while an explicit array marks the
 * style custom. outline() chooses the space to stroke in. A world-unit pen at least a device pixel
 * wide strokes the untransformed line and maps the result to the device. Every other pen strokes
 * the already mapped line, at a width of at least one pixel.
 */
#include "pen/pen.h"

#include "pen/stroke_outline.h"

#include <algorithm>
#include <cmath>

namespace vellumark::gdiplus {

namespace {

// The published dash patterns, in pen widths.
std::vector<REAL> publishedPattern(GpDashStyle style) {
    // Styles without a published pattern, solid among them, give an empty array, which
    // strokeOutline treats as a solid line.
    switch (style) {
    case DashStyleDash:
        return {3, 1};
    case DashStyleDot:
        return {1, 1};
    case DashStyleDashDot:
        return {3, 1, 1, 1};
    case DashStyleDashDotDot:
        return {3, 1, 1, 1, 1, 1};
    default:
        return {};
    }
}

} // namespace

// The brush is cloned because brush_ is a unique_ptr, so each pen owns a brush of its own.
Pen::Pen(const Pen& other)
    : Object(other), startCap(other.startCap), endCap(other.endCap), dashCap(other.dashCap),
      lineJoin(other.lineJoin), miterLimit(other.miterLimit), alignment(other.alignment),
      brush_(other.brush_->clone()), width_(other.width_), unit_(other.unit_),
      dashStyle_(other.dashStyle_), dashPattern_(other.dashPattern_),
      dashOffset_(other.dashOffset_) {}

void Pen::setDashStyle(GpDashStyle style) {
    dashStyle_ = style;
    // Choosing custom after a published style leaves that style's array in place, so Dash followed
    // by Custom still dashes 3, 1.
    if (style != DashStyleCustom) {
        dashPattern_ = publishedPattern(style);
    }
}

void Pen::setDashPattern(std::vector<REAL> pattern) {
    dashPattern_ = std::move(pattern);
    dashStyle_ = DashStyleCustom;
}

QPainterPath Pen::outline(const QPainterPath& world, const QTransform& device, qreal pixelsPerUnit,
                          const std::optional<QRectF>& visible, bool aliased) const {
    StrokeStyle style;
    style.startCap = startCap;
    style.endCap = endCap;
    style.dashCap = dashCap;
    style.join = lineJoin;
    style.miterLimit = static_cast<qreal>(miterLimit);
    if (dashStyle_ != DashStyleSolid) {
        style.dashPattern.assign(dashPattern_.begin(), dashPattern_.end());
        style.dashOffset = static_cast<qreal>(dashOffset_);
    }
    style.inset = alignment == PenAlignmentInset;
    // A world-unit pen scales with the world transform, so it strokes in
    // world space; any other unit is a fixed size on the device.
    const qreal scale = std::sqrt(std::abs(device.determinant()));
    const bool inWorld = unit_ == UnitWorld;
    const auto width = static_cast<qreal>(width_);
    const qreal deviceWidth = inWorld ? width * scale : width * pixelsPerUnit;
    const bool hairline = aliased && !(deviceWidth > 1.0);
    // For example, a 0.5-unit world pen under a 4x scale is 2 pixels wide, so it strokes at width
    // 0.5 in world space. A thinner world pen falls through to the device branch, where the
    // one-pixel minimum can apply.
    if (inWorld && !hairline && deviceWidth >= 1.0) {
        style.width = width;
        style.pixelsPerUnit = scale;
        bool invertible = false;
        const QTransform toWorld = device.inverted(&invertible);
        // visible is in device pixels but strokeOutline wants centre-line coordinates, so it is
        // mapped back. A singular transform sets no window, so no dashes are left out.
        if (visible && invertible) {
            style.visible = toWorld.mapRect(*visible);
        }
        return device.map(strokeOutline(world, style));
    }
    // The centre line is already in pixels here, so pixelsPerUnit keeps its default of 1. A
    // 0.3-pixel pen strokes 1 pixel wide.
    style.width = std::max<qreal>(deviceWidth, 1.0);
    style.hairline = hairline;
    style.visible = visible;
    return strokeOutline(device.map(world), style);
}

} // namespace vellumark::gdiplus
