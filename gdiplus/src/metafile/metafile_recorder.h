// Records what a surface on a metafile draws as EMF+ records (and, for a
// dual metafile, EMF records beside them that other programs can show).
//
// Drawing calls arrive as the shapes the surface would paint: a world-space
// path with a brush or a pen, a clear, a picture onto three points. Before
// each, the surface's state (world and page transforms, clip, rendering
// settings) is compared with what the records have set so far, and records
// are written for what changed. Saved states and containers are recorded
// as they happen, so playback rebuilds the same nesting.
#pragma once

#include "brush/brush.h"
#include "core/result.h"
#include "core/stream_ref.h"
#include "graphics/graphics.h"
#include "graphics/image_placement.h"
#include "metafile/record_writer.h"
#include "pen/pen.h"

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vellumark::gdiplus {

struct RecordingSettings {
    EmfType type = EmfTypeEmfPlusDual;
    // In pixels of the reference resolution; none to take what is drawn.
    std::optional<QRectF> frame;
    REAL dpiX = 96.0F;
    REAL dpiY = 96.0F;
    std::u16string description;
    // Where the finished picture goes, besides the metafile object.
    std::string fileName;
    StreamRef stream;
};

class MetafileRecorder {
public:
    explicit MetafileRecorder(RecordingSettings settings);

    const RecordingSettings& settings() const { return settings_; }

    Result<void> fill(const Graphics& surface, const QPainterPath& world, const Brush& brush);
    Result<void> stroke(const Graphics& surface, const QPainterPath& world, const Pen& pen);
    Result<void> clear(const Graphics& surface, ARGB color);
    // The picture's `source` rectangle (in its pixels) onto three world
    // points.
    Result<void> drawImage(const Graphics& surface, const QImage& picture,
                           const DestinationPoints& destination, const QRectF& source);

    // Writes the surface's state as it is now. Saves and containers need
    // it written first: playback saves what the records have set.
    void writeState(const Graphics& surface) { syncState(surface); }
    void save(UINT state);
    void restore(UINT state);
    void beginContainer(const QRectF& destination, const QRectF& source, GpUnit unit, UINT state);
    void beginContainerNoParams(UINT state);
    void endContainer(UINT state);
    void comment(std::span<const std::uint8_t> data);

    // The finished EMF.
    std::vector<std::uint8_t> finish();

private:
    struct WrittenState {
        QTransform world;
        GpUnit pageUnit = UnitDisplay;
        REAL pageScale = 1.0F;
        std::uint64_t clipVersion = 0;
        RenderSettings settings;
    };

    bool dual() const { return settings_.type == EmfTypeEmfPlusDual; }
    bool emfPlus() const { return settings_.type != EmfTypeEmfOnly; }

    void syncState(const Graphics& surface);
    void syncSettings(const RenderSettings& now);
    void beginRecord(std::uint16_t type, std::uint16_t flags);
    void endRecord();
    void simpleRecord(std::uint16_t type, std::uint16_t flags);
    void stateRecord(std::uint16_t type, UINT state);
    void object(std::uint8_t id, std::uint8_t type);
    void noteDrawn(const QRectF& deviceBounds);
    void writeRects(const std::vector<QRectF>& rects);

    // EMF records: a comment carrying the EMF+ records written since the
    // last one, and the classic drawing of a device-space area.
    void flushEmfPlus();
    void emfRecord(std::uint32_t type, std::span<const std::uint8_t> data);
    void emfFill(const QPainterPath& device, ARGB color);

    RecordingSettings settings_;
    metafile::ByteWriter body_;    // EMF records after the header
    metafile::ByteWriter pending_; // EMF+ records not yet in a comment
    std::size_t recordStart_ = 0;
    std::optional<WrittenState> written_;
    std::optional<QRectF> drawn_;
    std::uint32_t emfRecords_ = 0;
};

} // namespace vellumark::gdiplus
