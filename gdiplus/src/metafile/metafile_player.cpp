/*
 * Plays parsed metafile records onto a Graphics object found by handle in the shared HandleTable.
 * The constructor picks a WMF or an EMF sub-player and opens a container on the surface, so the
 * destructor can undo all of the playback's changes with one restore. play sends WMF-tagged types
 * to the WMF player and plain EMF types to the EMF player; in an EMF+ file, EMF types play only
 * after a GetDC record. EMF+ types go to playEmfPlus, which keeps the recorded transform, page,
 * container and clip state in recorded_ and rebuilds the surface transform and clip from it.
 * Objects that EMF+ records define live in slots_, and save and container levels live in saved_.
 */
#include "metafile/metafile_player.h"

#include "brush/solid_fill.h"
#include "graphics/image_drawing.h"
#include "graphics/surface_drawing.h"
#include "image/bitmap.h"
#include "metafile/classic_fields.h"
#include "metafile/emf_player.h"
#include "metafile/emf_plus_objects.h"
#include "metafile/metafile.h"
#include "metafile/metafile_recorder.h"
#include "metafile/wmf_player.h"
#include "path/shape_geometry.h"

#include <algorithm>
#include <cmath>

namespace vellumark::gdiplus {

using namespace metafile;

namespace {

// In fill records, this flag means the brush field holds an ARGB colour instead of an object id.
constexpr std::uint16_t kSolidColorFlag = 0x8000;
// Under this flag, rectangles and points are 16-bit integers instead of 32-bit REALs.
constexpr std::uint16_t kCompressedFlag = 0x4000;
// Relative (delta-encoded) points; drawImagePoints refuses them.
constexpr std::uint16_t kRelativeFlag = 0x0800;
// Saved states and containers a metafile may hold open at once.
constexpr std::size_t kMaxSavedStates = 4096;

Error malformed(const char* what) {
    return Error{InvalidParameter, what};
}

// True only when every value is finite; for an empty list it is true.
bool finite(std::initializer_list<float> values) {
    for (float v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

// The low byte of an EMF+ record's flags is the object id that it uses or defines.
std::uint8_t objectId(std::uint16_t flags) {
    return static_cast<std::uint8_t>(flags & 0xFF);
}

// A REAL field as Qt's coordinate type.
qreal realAt(std::span<const std::uint8_t> data, std::size_t at) {
    return static_cast<qreal>(f32At(data, at));
}

// Reads x, y, width and height as four consecutive REALs.
QRectF rectAt(std::span<const std::uint8_t> data, std::size_t at) {
    return QRectF(realAt(data, at), realAt(data, at + 4), realAt(data, at + 8),
                  realAt(data, at + 12));
}

bool finiteRect(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

// The count at `at`, then that many rectangles: REALs, or 16-bit integers
// under the compressed flag.
Result<std::vector<QRectF>> readRects(std::span<const std::uint8_t> data, std::size_t at,
                                      std::uint16_t flags) {
    // Each compressed rectangle is four int16 values (8 bytes); an uncompressed one is four REALs
    // (16 bytes).
    const bool compressed = (flags & kCompressedFlag) != 0;
    const std::size_t size = compressed ? 8 : 16;
    if (data.size() < at + 4) {
        return malformed("rectangles record");
    }
    const std::uint32_t count = u32At(data, at);
    // Dividing instead of multiplying keeps a huge count from overflowing. For example, with 40
    // bytes of data and at 4, (40 − 4 − 4) / 16 allows at most 2 full rectangles.
    if (count > (data.size() - at - 4) / size) {
        return malformed("rectangle count past the record");
    }
    std::vector<QRectF> rects;
    rects.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t p = at + 4 + std::size_t{i} * size;
        const QRectF r = compressed ? QRectF(i16At(data, p), i16At(data, p + 2), i16At(data, p + 4),
                                             i16At(data, p + 6))
                                    : rectAt(data, p);
        // One non-finite rectangle rejects the whole record, so nothing is drawn from it.
        if (!finiteRect(r)) {
            return malformed("rectangle not finite");
        }
        rects.push_back(r);
    }
    return rects;
}

// One rectangle at `at`, REALs or 16-bit integers.
Result<QRectF> readOneRect(std::span<const std::uint8_t> data, std::size_t at,
                           std::uint16_t flags) {
    const bool compressed = (flags & kCompressedFlag) != 0;
    if (data.size() < at + (compressed ? 8 : 16)) {
        return malformed("rectangle past the record");
    }
    const QRectF r = compressed ? QRectF(i16At(data, at), i16At(data, at + 2), i16At(data, at + 4),
                                         i16At(data, at + 6))
                                : rectAt(data, at);
    if (!finiteRect(r)) {
        return malformed("rectangle not finite");
    }
    return r;
}

} // namespace

// emfPlusFile_ decides later whether plain EMF records are drawn. The sub-player matches the
// header type, so exactly one of wmf_ and emf_ is set.
MetafilePlayer::MetafilePlayer(HandleTable& objects, GpGraphics surface,
                               const QTransform& toDestination, const MetafileHeader& header,
                               const QRectF& frame)
    : objects_(objects), surfaceHandle_(surface),
      emfPlusFile_(header.Type == MetafileTypeEmfPlusOnly ||
                   header.Type == MetafileTypeEmfPlusDual),
      dpiX_(header.DpiX), dpiY_(header.DpiY), frame_(frame), toDestination_(toDestination) {
    if (header.Type == MetafileTypeWmf || header.Type == MetafileTypeWmfPlaceable) {
        wmf_ = std::make_unique<WmfPlayer>(objects, surface, toDestination, header, frame);
    } else {
        emf_ = std::make_unique<EmfPlayer>(objects, surface, toDestination, header);
    }
    // If the surface handle is no longer valid, nothing is opened here, and the destructor then
    // finds nothing to restore.
    if (Result<Graphics*> target = this->surface()) {
        Graphics& g = **target;
        // Played onto a recording, the container is recorded too: the
        // records that follow are relative to it.
        MetafileRecorder* recorder = recorderOf(g, objects_);
        if (recorder != nullptr) {
            // The recording receives the surface's current state before the container opens.
            recorder->writeState(g);
        }
        // The container starts with an identity transform, and the destructor restores container_.
        // Everything playback changes on the surface is scoped to it.
        container_ = g.beginContainer(QTransform());
        if (recorder != nullptr) {
            recorder->beginContainerNoParams(container_);
        }
        // A metafile plays with the settings it recorded, from the defaults.
        g.settings() = RenderSettings{};
        // Sets the first transform from recorded_'s starting page unit and scale, through
        // toDestination_.
        applyWorld(g);
    }
}

MetafilePlayer::~MetafilePlayer() {
    // Looks the surface up again, so a Graphics deleted during playback is skipped instead of
    // being used.
    if (Result<Graphics*> target = surface()) {
        (*target)->restore(container_);
        if (MetafileRecorder* recorder = recorderOf(**target, objects_)) {
            recorder->endContainer(container_);
        }
    }
}

// The handle is resolved on every call, not cached as a pointer, so a deleted surface shows up as
// WrongState.
Result<Graphics*> MetafilePlayer::surface() const {
    Result<Graphics*> found = objects_.find<Graphics>(surfaceHandle_);
    if (!found) {
        return Error{WrongState, "the playback surface is gone"};
    }
    return found;
}

void MetafilePlayer::applyWorld(Graphics& surface) {
    const qreal scale = static_cast<qreal>(recorded_.pageScale);
    const QTransform page =
        QTransform::fromScale(Graphics::pixelsPerUnit(recorded_.pageUnit, dpiX_) * scale,
                              Graphics::pixelsPerUnit(recorded_.pageUnit, dpiY_) * scale);
    // Qt maps points by the left factor first: world transform, then container mappings, then page
    // units and scale, then the placement in the destination.
    const QTransform world = recorded_.world * recorded_.containers * page * toDestination_;
    // A singular transform, such as a zero page scale in a container mapping, leaves the surface's
    // previous transform in place.
    if (world.isInvertible()) {
        surface.setWorldTransform(world);
    }
}

Result<void> MetafilePlayer::play(EmfPlusRecordType type, UINT flags,
                                  std::span<const std::uint8_t> data) {
    Result<Graphics*> target = surface();
    if (!target) {
        return target.error();
    }
    // WMF records carry kWmfRecordBase, so their types sort above every EMF and EMF+ type. The low
    // 16 bits are the WMF function.
    if (type >= static_cast<EmfPlusRecordType>(kWmfRecordBase)) {
        return wmf_ ? wmf_->play(static_cast<std::uint16_t>(type & 0xFFFF), data) : success();
    }
    // Types outside the EMF+ range are plain EMF records. In an EMF+ file they are drawn only
    // while the last EMF+ record was GetDC, which is how a dual file avoids drawing its content
    // twice.
    if (type < 0x4000 || type > 0x40FF) {
        const bool plays = emf_ && (!emfPlusFile_ || afterGetDC_);
        return plays ? emf_->play(static_cast<std::uint32_t>(type), data) : success();
    }
    // Every EMF+ record resets this flag, so EMF drawing after a GetDC lasts only until the next
    // EMF+ record.
    afterGetDC_ = type == kEmfPlusGetDC;
    return playEmfPlus(**target, static_cast<std::uint16_t>(type),
                       static_cast<std::uint16_t>(flags), data);
}

// Returns the object in slot `id` if it holds a T. Brushes and pens are held through unique_ptr,
// other objects by value. An empty slot, or one with a different type, is an error.
template <typename T> Result<const T*> MetafilePlayer::slot(std::uint32_t id) const {
    if (id >= slots_.size()) {
        return malformed("object id out of range");
    }
    const Slot& held = slots_[id];
    if constexpr (std::is_same_v<T, Brush> || std::is_same_v<T, Pen>) {
        if (const auto* object = std::get_if<std::unique_ptr<T>>(&held)) {
            return object->get();
        }
    } else if (const auto* object = std::get_if<T>(&held)) {
        return object;
    }
    return malformed("record uses an object it has not defined");
}

Result<void> MetafilePlayer::defineObject(std::uint16_t flags,
                                          std::span<const std::uint8_t> record) {
    // The id is checked against the slot table before any piece is buffered, so a bad id fails on
    // the first piece.
    const std::uint8_t id = objectId(flags);
    if (id >= slots_.size()) {
        return malformed("object id out of range");
    }
    // continued_ joins the pieces of a continued object. It yields nothing until the last piece
    // arrives, then yields the whole data.
    Result<std::optional<std::span<const std::uint8_t>>> whole = continued_.take(flags, record);
    if (!whole) {
        return whole.error();
    }
    if (!*whole) {
        return success(); // the object goes on in the next record
    }
    const std::span<const std::uint8_t> data = **whole;
    // Bits 8–14 of the flags give the object type.
    switch ((flags >> 8) & 0x7F) {
    case kObjectBrush: {
        Result<std::unique_ptr<Brush>> brush = readBrush(data);
        if (!brush) {
            return brush.error();
        }
        slots_[id] = std::move(*brush);
        return success();
    }
    case kObjectPen: {
        Result<std::unique_ptr<Pen>> pen = readPen(data);
        if (!pen) {
            return pen.error();
        }
        slots_[id] = std::move(*pen);
        return success();
    }
    case kObjectPath: {
        Result<QPainterPath> path = readPath(data);
        if (!path) {
            return path.error();
        }
        slots_[id] = std::move(*path);
        return success();
    }
    case kObjectRegion: {
        Result<Region> region = readRegion(data);
        if (!region) {
            return region.error();
        }
        slots_[id] = std::move(*region);
        return success();
    }
    case kObjectImage: {
        Result<QImage> image = readImage(data);
        if (!image) {
            return image.error();
        }
        slots_[id] = std::move(*image);
        return success();
    }
    default:
        // Fonts, formats, attributes and caps are not drawn with here;
        // a record using the slot finds nothing there.
        slots_[id] = std::monostate{};
        return success();
    }
}

Result<void> MetafilePlayer::fillPath(Graphics& surface, const QPainterPath& path,
                                      std::uint16_t flags, std::uint32_t brushField) {
    Result<SurfaceDrawing> drawing = SurfaceDrawing::open(surface, objects_);
    if (!drawing) {
        return drawing.error();
    }
    // A solid-colour flag makes brushField an ARGB value, which gets a temporary solid fill.
    // Otherwise brushField is a slot id.
    if ((flags & kSolidColorFlag) != 0) {
        return drawing->fill(path, SolidFill(brushField));
    }
    Result<const Brush*> brush = slot<Brush>(brushField);
    if (!brush) {
        return brush.error();
    }
    return drawing->fill(path, **brush);
}

Result<void> MetafilePlayer::strokePath(Graphics& surface, const QPainterPath& path,
                                        std::uint32_t penId) {
    // The pen is looked up before the drawing is opened, so an undefined pen fails without opening
    // a drawing.
    Result<const Pen*> pen = slot<Pen>(penId);
    if (!pen) {
        return pen.error();
    }
    Result<SurfaceDrawing> drawing = SurfaceDrawing::open(surface, objects_);
    if (!drawing) {
        return drawing.error();
    }
    return drawing->stroke(path, **pen);
}

Result<void> MetafilePlayer::clipWith(Graphics& surface, const Region& world, std::uint16_t flags) {
    // Bits 8–11 of the flags give the combine mode.
    const GpCombineMode mode = (flags >> 8) & 0x0F;
    if (mode < CombineModeReplace || mode > CombineModeComplement) {
        return malformed("clip combine mode");
    }
    // The recorded clip is kept in device space. The world region is mapped there with the
    // transform in force, so later transform records do not move it.
    Region device = world;
    device.transform(surface.deviceTransform());
    device.holdWithin(kFarDevice);
    if (Result<void> combined = recorded_.ownClip.combineWithin(device, mode); !combined) {
        return combined;
    }
    // The combined clip is applied only when the combine succeeds. On failure the surface clip is
    // left as it was.
    applyClip(surface);
    return success();
}

// The effective clip is the clip inherited from the enclosing container, intersected with the clip
// set inside it.
void MetafilePlayer::applyClip(Graphics& surface) {
    Region clip = recorded_.outerClip;
    clip.combine(recorded_.ownClip, CombineModeIntersect);
    surface.setClip(clip);
}

Result<void> MetafilePlayer::drawImagePoints(Graphics& surface, std::uint16_t flags,
                                             std::span<const std::uint8_t> data) {
    // Relative points are reported as NotImplemented instead of being read.
    if ((flags & kRelativeFlag) != 0) {
        return Error{NotImplemented, "relative image points"};
    }
    const bool compressed = (flags & kCompressedFlag) != 0;
    const std::size_t pointSize = compressed ? 4 : 8;
    // The layout is image attributes id, unit at 4, source rectangle at 8, point count at 24 and
    // points at 28. Exactly three points are needed. Uncompressed, that is at least 28 + 3 × 8 =
    // 52 bytes.
    if (data.size() < 28 || u32At(data, 24) != 3 || data.size() < 28 + 3 * pointSize) {
        return malformed("image points record");
    }
    const GpUnit unit = i32At(data, 4);
    const QRectF source = rectAt(data, 8);
    // The unit is only range-checked; the source rectangle is used in the image's own units.
    if (!finiteRect(source) || unit < UnitWorld || unit > UnitMillimeter) {
        return malformed("image source rectangle");
    }
    DestinationPoints points;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t at = 28 + i * pointSize;
        points[i] = compressed ? QPointF(i16At(data, at), i16At(data, at + 2))
                               : QPointF(realAt(data, at), realAt(data, at + 4));
        if (!std::isfinite(points[i].x()) || !std::isfinite(points[i].y())) {
            return malformed("image point");
        }
    }
    // The image object id comes from the flags, not from the record data.
    return placeImage(surface, objectId(flags), source, points);
}

Result<void> MetafilePlayer::drawImageRect(Graphics& surface, std::uint16_t flags,
                                           std::span<const std::uint8_t> data) {
    if (data.size() < 24) {
        return malformed("image record");
    }
    const GpUnit unit = i32At(data, 4);
    const QRectF source = rectAt(data, 8);
    if (!finiteRect(source) || unit < UnitWorld || unit > UnitMillimeter) {
        return malformed("image source rectangle");
    }
    // The destination rectangle follows the same 24-byte prefix as in drawImagePoints, and its
    // encoding follows the compressed flag.
    Result<QRectF> destination = readOneRect(data, 24, flags);
    if (!destination) {
        return destination.error();
    }
    return placeImage(surface, objectId(flags), source, rectDestination(*destination));
}

Result<void> MetafilePlayer::placeImage(Graphics& surface, std::uint8_t imageId,
                                        const QRectF& source, const DestinationPoints& points) {
    Result<const QImage*> image = slot<QImage>(imageId);
    if (!image) {
        return image.error();
    }
    // On a recording surface, the image is handed to the recorder with its points and source, not
    // drawn into pixels.
    if (MetafileRecorder* recorder = recorderOf(surface, objects_)) {
        return recorder->drawImage(surface, **image, points, source);
    }
    // The image is converted to 32-bit ARGB, so the pixel surface can use its bits with the
    // image's own row stride.
    QImage picture = (*image)->convertToFormat(QImage::Format_ARGB32);
    Result<PixelSurface> pixels = PixelSurface::borrow(
        static_cast<std::uint32_t>(picture.width()), static_cast<std::uint32_t>(picture.height()),
        pixels::PixelFormat::Format32bppARGB, static_cast<std::int32_t>(picture.bytesPerLine()),
        picture.bits());
    if (!pixels) {
        return pixels.error();
    }
    Bitmap bitmap(std::move(*pixels));
    ImageDrawRequest request;
    request.destination = points;
    request.source = source;
    // picture is still in scope here, so the bits the bitmap was built over remain valid for this
    // call.
    return drawImage(surface, objects_, bitmap, request);
}

Result<QTransform> MetafilePlayer::containerMapping(std::span<const std::uint8_t> data,
                                                    std::uint16_t flags) const {
    // The destination rectangle is at 0 and the source at 16. The source unit is in bits 8–15 of
    // the flags.
    const QRectF destination = rectAt(data, 0);
    const QRectF source = rectAt(data, 16);
    const GpUnit unit = (flags >> 8) & 0xFF;
    if (!finiteRect(destination) || !finiteRect(source) || unit < UnitWorld ||
        unit > UnitMillimeter) {
        return malformed("container record");
    }
    // The source in page units, as the recording surface took it.
    const auto pageUnitsPer = [&](REAL dpi) {
        // This is the factor from the source unit to the current page unit: 1 for world units or
        // when the two units are the same.
        return unit == UnitWorld ? 1.0
                                 : Graphics::pixelsPerUnit(unit, dpi) /
                                       Graphics::pixelsPerUnit(recorded_.pageUnit, dpi);
    };
    const qreal sourceWidth = source.width() * pageUnitsPer(dpiX_);
    const qreal sourceHeight = source.height() * pageUnitsPer(dpiY_);
    // A zero-width or zero-height source would divide by zero in the scale below.
    if (sourceWidth == 0 || sourceHeight == 0) {
        return malformed("container without area");
    }
    // Maps the source rectangle onto the destination rectangle. For example, source (10, 10, 100,
    // 50) and destination (0, 0, 200, 100) in the same unit send (10, 10) to (0, 0) and (110, 60)
    // to (200, 100).
    return QTransform::fromTranslate(-source.x() * pageUnitsPer(dpiX_),
                                     -source.y() * pageUnitsPer(dpiY_)) *
           QTransform::fromScale(destination.width() / sourceWidth,
                                 destination.height() / sourceHeight) *
           QTransform::fromTranslate(destination.x(), destination.y());
}

Result<void> MetafilePlayer::playEmfPlus(Graphics& surface, std::uint16_t type, std::uint16_t flags,
                                         std::span<const std::uint8_t> data) {
    switch (type) {
    case kEmfPlusObject:
        return defineObject(flags, data);
    case kEmfPlusClear: {
        if (data.size() < 4) {
            return malformed("clear record");
        }
        // Clear sets the frame's pixels, blending nothing.
        const QTransform world = surface.worldTransform();
        const RenderSettings settings = surface.settings();
        surface.setWorldTransform(toDestination_);
        surface.settings().compositingMode = CompositingModeSourceCopy;
        QPainterPath frame;
        frame.addRect(frame_);
        Result<void> done = fillPath(surface, frame, kSolidColorFlag, u32At(data, 0));
        surface.settings() = settings;
        surface.setWorldTransform(world);
        return done;
    }
    case kEmfPlusFillPath: {
        Result<const QPainterPath*> path = slot<QPainterPath>(objectId(flags));
        // The path comes from the flags' object id, and the brush field is the first four bytes of
        // data. A missing path reports its own error ahead of a short record.
        if (!path || data.size() < 4) {
            return path ? Result<void>(malformed("fill path record")) : Result<void>(path.error());
        }
        return fillPath(surface, **path, flags, u32At(data, 0));
    }
    case kEmfPlusDrawPath: {
        Result<const QPainterPath*> path = slot<QPainterPath>(objectId(flags));
        if (!path || data.size() < 4) {
            return path ? Result<void>(malformed("draw path record")) : Result<void>(path.error());
        }
        return strokePath(surface, **path, u32At(data, 0));
    }
    case kEmfPlusFillRects: {
        // In FillRects the brush field comes first, so the rectangle count starts at offset 4.
        // DrawRects takes its pen from the flags and its count from offset 0.
        Result<std::vector<QRectF>> rects = readRects(data, 4, flags);
        if (!rects) {
            return rects.error();
        }
        return fillPath(surface, geometry::rectangles(*rects), flags, u32At(data, 0));
    }
    case kEmfPlusDrawRects: {
        Result<std::vector<QRectF>> rects = readRects(data, 0, flags);
        if (!rects) {
            return rects.error();
        }
        return strokePath(surface, geometry::rectangles(*rects), objectId(flags));
    }
    case kEmfPlusFillEllipse: {
        // The brush field takes the first four bytes, so the ellipse bounds start at offset 4.
        Result<QRectF> bounds = readOneRect(data, 4, flags);
        if (!bounds) {
            return bounds.error();
        }
        return fillPath(surface, geometry::ellipse(*bounds), flags, u32At(data, 0));
    }
    case kEmfPlusDrawEllipse: {
        Result<QRectF> bounds = readOneRect(data, 0, flags);
        if (!bounds) {
            return bounds.error();
        }
        return strokePath(surface, geometry::ellipse(*bounds), objectId(flags));
    }
    case kEmfPlusDrawImagePoints:
        return drawImagePoints(surface, flags, data);
    case kEmfPlusDrawImage:
        return drawImageRect(surface, flags, data);
    case kEmfPlusSetWorldTransform: {
        if (data.size() < 24) {
            return malformed("world transform record");
        }
        // Six REALs in the order m11, m12, m21, m22, dx, dy, matching QTransform's affine
        // constructor.
        const float m[6] = {f32At(data, 0),  f32At(data, 4),  f32At(data, 8),
                            f32At(data, 12), f32At(data, 16), f32At(data, 20)};
        if (!finite({m[0], m[1], m[2], m[3], m[4], m[5]})) {
            return malformed("world transform not finite");
        }
        recorded_.world = QTransform(static_cast<qreal>(m[0]), static_cast<qreal>(m[1]),
                                     static_cast<qreal>(m[2]), static_cast<qreal>(m[3]),
                                     static_cast<qreal>(m[4]), static_cast<qreal>(m[5]));
        // Only recorded_.world changes. The container and page parts are kept, and the surface
        // transform is rebuilt from all of them.
        applyWorld(surface);
        return success();
    }
    case kEmfPlusResetWorldTransform:
        recorded_.world = QTransform();
        applyWorld(surface);
        return success();
    case kEmfPlusSetPageTransform: {
        // The unit is in the low byte of the flags and the scale is the first REAL. A record too
        // short to hold the scale gets scale 0, which fails the check.
        const GpUnit unit = flags & 0xFF;
        const float scale = data.size() >= 4 ? f32At(data, 0) : 0.0F;
        if (unit < UnitWorld || unit > UnitMillimeter || !std::isfinite(scale) || scale <= 0.0F) {
            return malformed("page transform record");
        }
        // A world page unit is taken as pixels.
        recorded_.pageUnit = unit == UnitWorld ? UnitPixel : unit;
        recorded_.pageScale = scale;
        applyWorld(surface);
        return success();
    }
    case kEmfPlusResetClip:
        // Only the clip set inside the current container is cleared; the inherited clip still
        // applies.
        recorded_.ownClip.setInfinite();
        applyClip(surface);
        return success();
    case kEmfPlusOffsetClip: {
        if (data.size() < 8 || !finite({f32At(data, 0), f32At(data, 4)})) {
            return malformed("offset clip record");
        }
        const QTransform device = surface.deviceTransform();
        // Mapping both the offset and the origin and taking the difference keeps only the linear
        // part of the device transform. For example, scale 2 with translation 50: (3, 4) maps to
        // (56, 58), the origin to (50, 50), so the clip moves by (6, 8).
        const QPointF by =
            device.map(QPointF(realAt(data, 0), realAt(data, 4))) - device.map(QPointF(0, 0));
        recorded_.ownClip.translate(by.x(), by.y());
        applyClip(surface);
        return success();
    }
    case kEmfPlusSetClipRect: {
        // The rectangle is read only when the data holds it; the check below rejects the other
        // case.
        const QRectF r = data.size() >= 16 ? rectAt(data, 0) : QRectF();
        if (data.size() < 16 || !finiteRect(r)) {
            return malformed("clip rectangle record");
        }
        return clipWith(surface, Region(r), flags);
    }
    case kEmfPlusSetClipPath: {
        Result<const QPainterPath*> path = slot<QPainterPath>(objectId(flags));
        if (!path) {
            return path.error();
        }
        return clipWith(surface, Region(**path), flags);
    }
    case kEmfPlusSetClipRegion: {
        Result<const Region*> region = slot<Region>(objectId(flags));
        if (!region) {
            return region.error();
        }
        return clipWith(surface, **region, flags);
    }
    case kEmfPlusSetAntiAliasMode:
        // The smoothing mode is in bits 1–7 of the flags.
        surface.settings().setSmoothingMode((flags >> 1) & 0x7F);
        return success();
    case kEmfPlusSetTextRenderingHint:
        // These values come from the flags, and each is clamped to its highest allowed value, not
        // rejected.
        surface.settings().textRenderingHint = std::min<GpTextRenderingHint>(flags & 0xFF, 5);
        return success();
    case kEmfPlusSetTextContrast:
        surface.settings().textContrast =
            std::min<UINT>(flags & 0xFFF, RenderSettings::kMaxTextContrast);
        return success();
    case kEmfPlusSetInterpolationMode:
        surface.settings().setInterpolationMode(std::min<GpInterpolationMode>(flags & 0xFF, 7));
        return success();
    case kEmfPlusSetPixelOffsetMode:
        surface.settings().pixelOffsetMode = std::min<GpPixelOffsetMode>(flags & 0xFF, 4);
        return success();
    case kEmfPlusSetCompositingMode:
        // Only the lowest bit is used, so the mode is one of two values.
        surface.settings().compositingMode = flags & 0x01;
        return success();
    case kEmfPlusSetCompositingQuality:
        surface.settings().compositingQuality = std::min<GpCompositingQuality>(flags & 0xFF, 4);
        return success();
    case kEmfPlusSetRenderingOrigin:
        if (data.size() < 8) {
            return malformed("rendering origin record");
        }
        surface.settings().originX = i32At(data, 0);
        surface.settings().originY = i32At(data, 4);
        return success();
    case kEmfPlusSave:
    case kEmfPlusBeginContainerNoParams:
    case kEmfPlusBeginContainer: {
        // BeginContainer carries two rectangles before its state id. Save and
        // BeginContainerNoParams carry the id first. The stack bound keeps a file from holding
        // open more than kMaxSavedStates levels.
        const std::size_t idAt = type == kEmfPlusBeginContainer ? 32 : 0;
        if (data.size() < idAt + 4 || saved_.size() >= kMaxSavedStates) {
            return malformed("state record");
        }
        // Captures the surface state and the recorded state before any container changes, so
        // Restore or EndContainer returns to exactly this point.
        const SavedLevel level{surface.save(), recorded_};
        if (type != kEmfPlusSave) {
            QTransform mapping;
            if (type == kEmfPlusBeginContainer) {
                Result<QTransform> fromRects = containerMapping(data, flags);
                if (!fromRects) {
                    // The surface save just taken is undone before the error is returned, so a bad
                    // container record leaves the surface as it was.
                    surface.restore(level.surfaceState);
                    return fromRects.error();
                }
                mapping = *fromRects;
            }
            // A container starts with no transform and no clip of its own,
            // inside the clip of the moment.
            recorded_.containers = mapping * recorded_.world * recorded_.containers;
            recorded_.world = QTransform();
            // The surface's current clip becomes the clip inherited by the container.
            recorded_.outerClip = surface.clip();
            recorded_.ownClip.setInfinite();
            applyWorld(surface);
        }
        const UINT recordedState = u32At(data, idAt);
        // A repeated state id replaces its earlier entry. The new entry goes at the end, so saved_
        // stays in save order, oldest first.
        std::erase_if(saved_, [&](const auto& entry) { return entry.first == recordedState; });
        saved_.emplace_back(recordedState, level);
        return success();
    }
    case kEmfPlusRestore:
    case kEmfPlusEndContainer: {
        // A record too short to hold an id is treated as an unknown id.
        const auto found = data.size() < 4
                               ? saved_.end()
                               : std::find_if(saved_.begin(), saved_.end(), [&](const auto& entry) {
                                     return entry.first == u32At(data, 0);
                                 });
        if (found == saved_.end()) {
            return success(); // an unknown state changes nothing
        }
        const SavedLevel level = found->second;
        surface.restore(level.surfaceState);
        // recorded_ is restored together with the surface, so transforms and clips computed later
        // start from the saved values.
        recorded_ = level.recorded;
        // States saved after this one are gone with it.
        saved_.erase(found, saved_.end());
        return success();
    }
    // Other EMF+ record types, text among them, are skipped without error.
    default:
        return success();
    }
}

} // namespace vellumark::gdiplus
