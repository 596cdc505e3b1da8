// The state a classic metafile's records change between drawings, as a GDI
// device context keeps it: the mapping from logical coordinates to the
// metafile's device pixels (mapping mode, window and viewport, world
// transform), the selected pen, brush and font, colours and modes, the
// current position, the clip (in device pixels) and the path being built,
// plus the stack SaveDC and RestoreDC work on.
#pragma once

#include "core/result.h"
#include "metafile/gdi_objects.h"
#include "region/region.h"

#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QTransform>
#include <optional>
#include <vector>

namespace vellumark::gdiplus::metafile {

// Published mapping modes, background modes and fill modes.
inline constexpr std::uint32_t kMapText = 1;
inline constexpr std::uint32_t kMapLoMetric = 2;
inline constexpr std::uint32_t kMapHiMetric = 3;
inline constexpr std::uint32_t kMapLoEnglish = 4;
inline constexpr std::uint32_t kMapHiEnglish = 5;
inline constexpr std::uint32_t kMapTwips = 6;
inline constexpr std::uint32_t kMapIsotropic = 7;
inline constexpr std::uint32_t kMapAnisotropic = 8;
inline constexpr std::uint32_t kBkTransparent = 1;
inline constexpr std::uint32_t kBkOpaque = 2;
inline constexpr std::uint32_t kFillAlternate = 1;
inline constexpr std::uint32_t kFillWinding = 2;

struct GdiState {
    std::uint32_t mapMode = kMapText;
    QPointF windowOrigin;
    QSizeF windowExtent{1, 1};
    QPointF viewportOrigin;
    QSizeF viewportExtent{1, 1};
    QTransform world;

    GdiPen pen;
    GdiBrush brush;
    GdiFont font;
    std::uint32_t textColor = 0x000000;
    std::uint32_t backgroundColor = 0xFFFFFF;
    std::uint32_t backgroundMode = kBkOpaque;
    std::uint32_t textAlign = 0;
    std::uint32_t polyFillMode = kFillAlternate;

    QPointF position;
    // In device pixels; none while nothing clips.
    std::optional<Region> clip;
    // In logical coordinates, as the figures were given.
    QPainterPath path;
    bool buildingPath = false;
};

class GdiDeviceContext {
public:
    // SaveDC levels a metafile may hold at once.
    static constexpr std::size_t kMaxSavedLevels = 4096;

    // `dpiX`/`dpiY` are the device's resolution, for the metric mapping
    // modes.
    GdiDeviceContext(qreal dpiX, qreal dpiY) : dpiX_(dpiX), dpiY_(dpiY) {}

    GdiState& state() { return state_; }
    const GdiState& state() const { return state_; }

    // Logical coordinates to device pixels: world transform, then window to
    // viewport as the mapping mode has it.
    QTransform logicalToDevice() const;
    // Window to viewport alone (page space to device).
    QTransform pageToDevice() const;

    // Makes a pen, brush or font the selected one; other objects change
    // nothing.
    void select(const GdiObject& object);

    // InvalidParameter past kMaxSavedLevels.
    Result<void> save();
    // A negative level counts back from the newest save, a positive one is
    // the level SaveDC returned; InvalidParameter for a level not saved.
    Result<void> restore(std::int32_t level);

private:
    qreal dpiX_;
    qreal dpiY_;
    GdiState state_;
    std::vector<GdiState> saved_;
};

} // namespace vellumark::gdiplus::metafile
