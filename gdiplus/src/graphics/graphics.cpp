#include "graphics/graphics.h"

#include <algorithm>

namespace vellumark::gdiplus {

qreal Graphics::pixelsPerUnit(GpUnit unit, REAL dpi) {
    switch (unit) {
    case UnitPoint:
        return static_cast<qreal>(dpi) / 72.0;
    case UnitInch:
        return static_cast<qreal>(dpi);
    case UnitDocument:
        return static_cast<qreal>(dpi) / 300.0;
    case UnitMillimeter:
        return static_cast<qreal>(dpi) / 25.4;
    default: // display units are pixels on a raster surface
        return 1.0;
    }
}

QTransform Graphics::pageTransform() const {
    const auto scale = static_cast<qreal>(state_.pageScale);
    return QTransform::fromScale(pixelsPerUnit(state_.pageUnit, dpiX_) * scale,
                                 pixelsPerUnit(state_.pageUnit, dpiY_) * scale);
}

void Graphics::setClip(const Region& clip) {
    state_.clip = clip;
    state_.clipVersion = nextClipVersion_++;
    state_.drawingClip = state_.outerClip;
    state_.drawingClip.combine(clip, CombineModeIntersect);
}

UINT Graphics::save() {
    UINT id = nextStateId_++;
    if (id == 0) { // after four billion states the numbers wrap; 0 is never one
        id = nextStateId_++;
    }
    saved_.emplace_back(id, state_);
    return id;
}

UINT Graphics::beginContainer(const QTransform& mapping) {
    const UINT id = save();
    state_.containerMapping = mapping * worldToPage();
    state_.world = QTransform();
    state_.outerClip = state_.drawingClip;
    state_.clip.setInfinite();
    state_.clipVersion = nextClipVersion_++;
    return id;
}

bool Graphics::restore(UINT state) {
    const auto found = std::find_if(saved_.begin(), saved_.end(),
                                    [state](const auto& entry) { return entry.first == state; });
    if (found == saved_.end()) {
        return false;
    }
    state_ = found->second;
    saved_.erase(found, saved_.end());
    return true;
}

std::optional<QTransform> Graphics::containerMapping(const QRectF& destination,
                                                     const QRectF& source, GpUnit unit) const {
    // Page units per `unit` along one axis; the world unit is the page unit.
    const auto pageUnitsPer = [&](REAL dpi) {
        return unit == UnitWorld ? 1.0 : pixelsPerUnit(unit, dpi) / pixelsPerUnit(pageUnit(), dpi);
    };
    const qreal kx = pageUnitsPer(dpiX_);
    const qreal ky = pageUnitsPer(dpiY_);
    const qreal sourceWidth = source.width() * kx;
    const qreal sourceHeight = source.height() * ky;
    if (sourceWidth == 0 || sourceHeight == 0 || destination.width() == 0 ||
        destination.height() == 0) {
        return std::nullopt;
    }
    return QTransform::fromTranslate(-source.x() * kx, -source.y() * ky) *
           QTransform::fromScale(destination.width() / sourceWidth,
                                 destination.height() / sourceHeight) *
           QTransform::fromTranslate(destination.x(), destination.y());
}

} // namespace vellumark::gdiplus
