// Plays metafile records onto a surface. The player opens a container on
// the surface, so the surface's own world transform and clip apply around
// everything played, and closes it when it goes. Inside, it keeps the
// recorded graphics state itself (world and page transforms, the mappings
// of recorded containers, their clips) and gives the surface one world
// transform: recorded world, then the containers' mappings, then the
// recorded page transform, then the map of the metafile's pixels onto the
// destination. Objects live in the player's table of 64 slots.
//
// Classic records go to the EMF or WMF player (emf_player.h, wmf_player.h):
// all of them in EMF and WMF files; in EMF+ files only the EMF records that
// follow an EmfPlusGetDC record, up to the next EMF+ record.
//
// The player names the surface by handle and looks it up for every record,
// so a callback that deletes the surface mid-enumeration makes later
// records fail instead of touching freed memory.
#pragma once

#include "attributes/image_attributes.h"
#include "brush/brush.h"
#include "core/handle_table.h"
#include "core/result.h"
#include "graphics/graphics.h"
#include "graphics/image_placement.h"
#include "metafile/continued_object.h"
#include "metafile/metafile_format.h"
#include "pen/pen.h"
#include "region/region.h"

#include <QImage>
#include <QPainterPath>
#include <QTransform>
#include <array>
#include <memory>
#include <span>
#include <utility>
#include <variant>
#include <vector>

namespace vellumark::gdiplus {

namespace metafile {
class EmfPlayer;
class WmfPlayer;
} // namespace metafile

class MetafilePlayer {
public:
    // `toDestination` maps metafile pixels to the surface's world
    // coordinates; the header gives the metafile's type, resolution and
    // object table size.
    MetafilePlayer(HandleTable& objects, GpGraphics surface, const QTransform& toDestination,
                   const MetafileHeader& header, const QRectF& frame);
    ~MetafilePlayer();
    MetafilePlayer(const MetafilePlayer&) = delete;
    MetafilePlayer& operator=(const MetafilePlayer&) = delete;

    // Plays one record as enumeration reports it. EMF+ records this player
    // does not draw, and EMF records an EMF+ file does not use, are skipped.
    Result<void> play(EmfPlusRecordType type, UINT flags, std::span<const std::uint8_t> data);

private:
    using Slot = std::variant<std::monostate, QPainterPath, std::unique_ptr<Brush>,
                              std::unique_ptr<Pen>, Region, QImage>;
    // What the recorded state holds besides what the surface keeps.
    struct RecordedState {
        QTransform world;
        // From the current container's page space to the metafile's page
        // space: the mappings of the containers open, with the world
        // transforms they began in.
        QTransform containers;
        GpUnit pageUnit = UnitDisplay;
        REAL pageScale = 1.0F;
        // Device-space clips: the one the current container began inside,
        // and its own.
        Region outerClip;
        Region ownClip;
    };
    struct SavedLevel {
        UINT surfaceState = 0;
        RecordedState recorded;
    };

    Result<Graphics*> surface() const;
    Result<void> playEmfPlus(Graphics& surface, std::uint16_t type, std::uint16_t flags,
                             std::span<const std::uint8_t> data);
    Result<void> defineObject(std::uint16_t flags, std::span<const std::uint8_t> data);
    Result<void> fillPath(Graphics& surface, const QPainterPath& path, std::uint16_t flags,
                          std::uint32_t brushField);
    Result<void> strokePath(Graphics& surface, const QPainterPath& path, std::uint32_t penId);
    Result<void> clipWith(Graphics& surface, const Region& world, std::uint16_t flags);
    void applyClip(Graphics& surface);
    Result<QTransform> containerMapping(std::span<const std::uint8_t> data,
                                        std::uint16_t flags) const;
    Result<void> drawImagePoints(Graphics& surface, std::uint16_t flags,
                                 std::span<const std::uint8_t> data);
    Result<void> drawImageRect(Graphics& surface, std::uint16_t flags,
                               std::span<const std::uint8_t> data);
    // Draws image object `imageId`'s `source` area onto the three points.
    Result<void> placeImage(Graphics& surface, std::uint8_t imageId, const QRectF& source,
                            const DestinationPoints& points);
    // Sets the surface's world transform from the recorded one.
    void applyWorld(Graphics& surface);

    template <typename T> Result<const T*> slot(std::uint32_t id) const;

    HandleTable& objects_;
    GpGraphics surfaceHandle_;
    std::unique_ptr<metafile::EmfPlayer> emf_;
    std::unique_ptr<metafile::WmfPlayer> wmf_;
    bool emfPlusFile_ = false;
    // Whether the last EMF+ record was EmfPlusGetDC.
    bool afterGetDC_ = false;
    UINT container_ = 0;
    REAL dpiX_;
    REAL dpiY_;
    QRectF frame_;
    std::array<Slot, metafile::kEmfPlusObjectSlots> slots_;
    // An object whose records are still coming.
    metafile::ContinuedObject continued_;
    QTransform toDestination_;
    RecordedState recorded_;
    // By the recorded state number, in the order they were saved.
    std::vector<std::pair<UINT, SavedLevel>> saved_;
};

} // namespace vellumark::gdiplus
