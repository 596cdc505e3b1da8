// A drawing surface on a bitmap or a device context: what it draws into, the
// rendering settings, the coordinate spaces (world transform, then page unit
// and scale, to device pixels), the clip and the stack of saved states.
//
// The surface names its bitmap or device context by handle and looks it up
// for every draw, so one disposed of while a surface is open makes later
// draws fail instead of touching freed pixels. A surface opened on a window
// owns the window's device context and gives it back when it goes; one whose
// device context is out (GdipGetDC) is busy until that comes back.
#pragma once

#include "core/object.h"
#include "core/result.h"
#include "gdi/device_context.h"
#include "gdi/owned_dc.h"
#include "gdiplus/gdiplus.h"
#include "graphics/render_settings.h"
#include "region/region.h"

#include <QRectF>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vellumark::gdiplus {

class Graphics final : public Object {
public:
    static constexpr ObjectKind kKind = ObjectKind::Graphics;

    Graphics(GpImage target, REAL dpiX, REAL dpiY) : target_{target, 0}, dpiX_(dpiX), dpiY_(dpiY) {}
    Graphics(SurfaceTarget target, REAL dpiX, REAL dpiY)
        : target_(target), dpiX_(dpiX), dpiY_(dpiY) {}

    ObjectKind kind() const override { return kKind; }
    bool busy() const override { return handedOutDc_.has_value(); }

    // The image drawn into; 0 for a surface on a device context.
    GpImage target() const { return target_.image; }
    // The image or device context drawn into.
    const SurfaceTarget& surfaceTarget() const { return target_; }

    // Takes ownership of the window device context the surface draws into.
    void ownWindowDc(OwnedDc dc) { windowDc_.emplace(std::move(dc)); }
    // The device context GdipGetDC handed out, 0 while none is out.
    HDC handedOutDc() const { return handedOutDc_ ? handedOutDc_->dc() : 0; }
    void handOutDc(OwnedDc dc) { handedOutDc_.emplace(std::move(dc)); }
    void takeBackDc() { handedOutDc_.reset(); }
    REAL dpiX() const { return dpiX_; }
    REAL dpiY() const { return dpiY_; }

    RenderSettings& settings() { return state_.settings; }
    const RenderSettings& settings() const { return state_.settings; }

    // ---- Coordinate spaces: world, then page, then device pixels.
    const QTransform& worldTransform() const { return state_.world; }
    // The caller checks that `world` is invertible.
    void setWorldTransform(const QTransform& world) { state_.world = world; }
    GpUnit pageUnit() const { return state_.pageUnit; }
    void setPageUnit(GpUnit unit) { state_.pageUnit = unit; }
    REAL pageScale() const { return state_.pageScale; }
    void setPageScale(REAL scale) { state_.pageScale = scale; }

    // Device pixels in one unit (not the world unit) at a resolution.
    static qreal pixelsPerUnit(GpUnit unit, REAL dpi);
    // World coordinates to page coordinates: the world transform, then the
    // mapping of the containers the state is in.
    QTransform worldToPage() const { return state_.world * state_.containerMapping; }
    // Page coordinates to device pixels.
    QTransform pageTransform() const;
    // World coordinates to device pixels.
    QTransform deviceTransform() const { return worldToPage() * pageTransform(); }

    // ---- Clip, in device pixels so that it stays put when the transform
    // changes. The infinite region means unclipped.
    // This state's own clip.
    const Region& clip() const { return state_.clip; }
    void setClip(const Region& clip);
    // What drawing is cut to: the clip within the clips of the containers
    // around this state.
    const Region& drawingClip() const { return state_.drawingClip; }
    // Changes whenever this state's clip is set, so a recorder can tell a
    // new clip without comparing areas.
    std::uint64_t clipVersion() const { return state_.clipVersion; }

    // ---- Saved states and containers, on one stack. Their numbers are
    // unique in the process, so a number from another surface is unknown.
    // Saves settings, transforms and clip.
    UINT save();
    // Saves the state, then starts a container: identity world transform,
    // no clip of its own, and `mapping` from its page space to the outer
    // world space.
    UINT beginContainer(const QTransform& mapping);
    // Goes back to a saved state or out of a container, dropping every
    // state and container begun after it. False, changing nothing, for a
    // number this surface does not hold (unknown, or used already).
    bool restore(UINT state);

    // The container mapping that puts `source` (in `unit`) onto
    // `destination` (in world coordinates); nothing when either has no area.
    std::optional<QTransform> containerMapping(const QRectF& destination, const QRectF& source,
                                               GpUnit unit) const;

private:
    struct State {
        RenderSettings settings;
        QTransform world;
        QTransform containerMapping;
        GpUnit pageUnit = UnitDisplay;
        REAL pageScale = 1.0F;
        Region clip;
        Region outerClip;
        Region drawingClip;
        std::uint64_t clipVersion = 0;
    };

    SurfaceTarget target_;
    REAL dpiX_;
    REAL dpiY_;
    State state_;
    std::vector<std::pair<UINT, State>> saved_;
    // Shared by every surface; the library lock guards it.
    static inline UINT nextStateId_ = 1;
    static inline std::uint64_t nextClipVersion_ = 1;
    // Declared last: given back first, before the rest of the surface goes.
    std::optional<OwnedDc> windowDc_;
    std::optional<OwnedDc> handedOutDc_;
};

} // namespace vellumark::gdiplus
