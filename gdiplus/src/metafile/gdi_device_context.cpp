/*
 * Maps a classic metafile's logical coordinates to device pixels and manages the device context's
 * selected objects and SaveDC stack. pageToDevice builds the window-to-viewport transform from the
 * mapping mode, and logicalToDevice places the world transform before it. save pushes a copy of
 * the whole state, and restore brings back a chosen level and drops every level saved after it.
 */
#include "metafile/gdi_device_context.h"

#include <cmath>

namespace vellumark::gdiplus::metafile {

namespace {

constexpr qreal kMmPerInch = 25.4;

// Inches per logical unit of the fixed mapping modes.
qreal inchesPerUnit(std::uint32_t mode) {
    switch (mode) {
    case kMapLoMetric:
        return 0.1 / kMmPerInch;
    case kMapHiMetric:
        return 0.01 / kMmPerInch;
    case kMapLoEnglish:
        return 0.01;
    case kMapHiEnglish:
        return 0.001;
    case kMapTwips:
        return 1.0 / 1440.0;
    default:
        return 0;
    }
}

} // namespace

QTransform GdiDeviceContext::pageToDevice() const {
    const GdiState& s = state_;
    qreal scaleX = 1;
    qreal scaleY = 1;
    if (const qreal inches = inchesPerUnit(s.mapMode); inches > 0) {
        // The fixed modes have y growing upwards.
        scaleX = inches * dpiX_;
        scaleY = -inches * dpiY_;
    } else if (s.mapMode == kMapIsotropic || s.mapMode == kMapAnisotropic) {
        const bool usable = s.windowExtent.width() != 0 && s.windowExtent.height() != 0;
        // A zero window extent leaves the scale at 1 rather than dividing by zero.
        if (usable) {
            scaleX = s.viewportExtent.width() / s.windowExtent.width();
            scaleY = s.viewportExtent.height() / s.windowExtent.height();
        }
        if (usable && s.mapMode == kMapIsotropic) {
            // One scale both ways: the smaller, keeping each direction.
            const qreal both = std::min(std::abs(scaleX), std::abs(scaleY));
            scaleX = std::copysign(both, scaleX);
            scaleY = std::copysign(both, scaleY);
        }
    }
    // Qt applies the left factor first: shift by minus the window origin, then scale, then shift
    // by the viewport origin.
    return QTransform::fromTranslate(-s.windowOrigin.x(), -s.windowOrigin.y()) *
           QTransform::fromScale(scaleX, scaleY) *
           QTransform::fromTranslate(s.viewportOrigin.x(), s.viewportOrigin.y());
}

QTransform GdiDeviceContext::logicalToDevice() const {
    // The world transform is applied first, then the page mapping.
    return state_.world * pageToDevice();
}

void GdiDeviceContext::select(const GdiObject& object) {
    if (const auto* pen = std::get_if<GdiPen>(&object)) {
        state_.pen = *pen;
    } else if (const auto* brush = std::get_if<GdiBrush>(&object)) {
        state_.brush = *brush;
    } else if (const auto* font = std::get_if<GdiFont>(&object)) {
        state_.font = *font;
    }
}

Result<void> GdiDeviceContext::save() {
    if (saved_.size() >= kMaxSavedLevels) {
        return Error{InvalidParameter, "too many saved device context levels"};
    }
    saved_.push_back(state_);
    return success();
}

Result<void> GdiDeviceContext::restore(std::int32_t level) {
    // Levels count from 1, the first SaveDC.
    const auto depth = static_cast<std::int64_t>(saved_.size());
    // Level -1 on a stack of 3 targets level 3, the newest save. Level 2 restores the second save
    // and leaves one saved entry.
    const std::int64_t target = level < 0 ? depth + level + 1 : level;
    if (level == 0 || target < 1 || target > depth) {
        return Error{InvalidParameter, "restore of a level not saved"};
    }
    state_ = std::move(saved_[static_cast<std::size_t>(target - 1)]);
    saved_.resize(static_cast<std::size_t>(target - 1));
    return success();
}

} // namespace vellumark::gdiplus::metafile
