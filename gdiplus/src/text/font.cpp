/*
 * Creates fonts from a family's metrics and layout font, and converts the em size to device pixels
 * and to a surface's world units.
 */
#include "text/font.h"

#include "graphics/graphics.h"

namespace vellumark::gdiplus {

Result<Font> Font::create(const FontFamily& family, REAL emSize, INT style, GpUnit unit) {
    Result<DesignMetrics> metrics = family.metrics(style);
    if (!metrics) {
        return metrics.error();
    }
    return Font(family.data(), emSize, style, unit, *metrics,
                family.cachedQtFont(style, kLayoutPixelSize));
}

// World units count as pixels, so the size passes through unchanged; other units scale by pixels
// per unit at the given resolution.
qreal Font::emPixels(REAL dpi) const {
    if (unit_ == UnitWorld) {
        return static_cast<qreal>(emSize_);
    }
    return static_cast<qreal>(emSize_) * Graphics::pixelsPerUnit(unit_, dpi);
}

qreal Font::emWorld(const Graphics& graphics) const {
    if (unit_ == UnitWorld) {
        return static_cast<qreal>(emSize_);
    }
    // Dividing the em in pixels by the pixels one page unit covers (at the vertical resolution,
    // times the page scale) gives world units; e.g. an em of 16 pixels with a page unit covering 2
    // pixels is 8.
    const qreal pixelsPerPageUnit = Graphics::pixelsPerUnit(graphics.pageUnit(), graphics.dpiY()) *
                                    static_cast<qreal>(graphics.pageScale());
    return emPixels(graphics.dpiY()) / pixelsPerPageUnit;
}

} // namespace vellumark::gdiplus
