/*
 * Records drawing calls as an EMF file whose EMF+ records travel inside GDI comments, and in the
 * dual form also as classic EMF path fills. EMF+ records are built in pending_ between beginRecord
 * and endRecord, which patches their sizes, and flushEmfPlus wraps the batch into one comment in
 * body_. emfRecord flushes first, so the two streams keep their order. Before each drawing call
 * syncState writes only the page, world, clip and settings records that differ from written_;
 * state and container records drop written_, so the next call writes them all. finish wraps body_
 * in an EMF header sized from the drawn bounds or frame and an EOF record.
 */
#include "metafile/metafile_recorder.h"

#include "brush/solid_fill.h"
#include "metafile/emf_plus_objects.h"
#include "metafile/metafile_format.h"
#include "metafile/recorded_shape.h"

#include <cmath>

namespace vellumark::gdiplus {

using namespace metafile;

namespace {

// The object slots recordings use; each drawing call redefines the ones it
// needs just before it.
constexpr std::uint8_t kPathSlot = 0;
constexpr std::uint8_t kBrushSlot = 1;
constexpr std::uint8_t kPenSlot = 2;
constexpr std::uint8_t kImageSlot = 3;
constexpr std::uint8_t kClipSlot = 4;

// Set in a fill record's flags when its brush field holds an ARGB colour, not a slot number; fill
// chooses between the two.
constexpr std::uint16_t kSolidColorFlag = 0x8000;
// Comments carry EMF+ records in batches of about this many bytes.
constexpr std::size_t kCommentBatch = 60 * 1024;

// Classic EMF records for the dual form.
constexpr std::uint32_t kEmrPolyBezierTo = 5;
constexpr std::uint32_t kEmrPolyLineTo = 6;
constexpr std::uint32_t kEmrSetPolyFillMode = 19;
constexpr std::uint32_t kEmrMoveToEx = 27;
constexpr std::uint32_t kEmrSelectObject = 37;
constexpr std::uint32_t kEmrCreateBrushIndirect = 39;
constexpr std::uint32_t kEmrDeleteObject = 40;
constexpr std::uint32_t kEmrBeginPath = 59;
constexpr std::uint32_t kEmrEndPath = 60;
constexpr std::uint32_t kEmrCloseFigure = 61;
constexpr std::uint32_t kEmrFillPath = 62;
// Stock objects are selected by index with the high bit set; this is the null pen, so the classic
// path fills draw no outline.
constexpr std::uint32_t kNullPen = 0x80000008;
// Polygon fill modes for the classic EMF set-poly-fill-mode record, chosen from the Qt path's fill
// rule.
constexpr std::uint32_t kAlternate = 1;
constexpr std::uint32_t kWinding = 2;
// The reference device: 25 inches square at the recording resolution.
constexpr std::int32_t kDeviceMillimetres = 635;
// 25 inches is 635 mm, so this and kDeviceMillimetres describe the same device; at 96 dpi it is
// 2400 pixels across.
constexpr double kDeviceInches = 25.0;

// Moves ARGB's 0xAARRGGBB into a COLORREF's 0x00BBGGRR and drops alpha: 0xFF112233 gives
// 0x00332211.
std::uint32_t colorRef(ARGB color) {
    return ((color >> 16) & 0xFF) | (color & 0xFF00) | ((color & 0xFF) << 16);
}

// EMF coordinates are 32-bit integers: NaN becomes 0, values round half away from zero (2.5 to 3),
// and the clamp to ±1e9 keeps the cast in range.
std::int32_t toLogical(qreal v) {
    if (std::isnan(v)) {
        return 0;
    }
    return static_cast<std::int32_t>(std::clamp(std::round(v), -1.0e9, 1.0e9));
}

} // namespace

MetafileRecorder::MetafileRecorder(RecordingSettings settings) : settings_(std::move(settings)) {
    // Only EMF+ recordings start with the EMF+ header, flagged dual when classic records follow;
    // flushing it at once puts it in the first comment, straight after the EMF header.
    if (emfPlus()) {
        beginRecord(kEmfPlusHeader, dual() ? kEmfPlusHeaderDualFlag : 0);
        pending_.u32(kEmfPlusVersion);
        pending_.u32(kEmfPlusVideoDisplayFlag);
        pending_.i32(static_cast<std::int32_t>(std::lround(settings_.dpiX)));
        pending_.i32(static_cast<std::int32_t>(std::lround(settings_.dpiY)));
        endRecord();
        flushEmfPlus();
    }
}

// ---- Record framing

void MetafileRecorder::beginRecord(std::uint16_t type, std::uint16_t flags) {
    // A batch that has reached the threshold is flushed before a record starts, so records are
    // never split across comments and a batch overshoots only by its last record.
    if (pending_.size() >= kCommentBatch) {
        flushEmfPlus();
    }
    recordStart_ = pending_.size();
    pending_.u16(type);
    pending_.u16(flags);
    pending_.u32(0); // size, set by endRecord
    pending_.u32(0); // data size
}

void MetafileRecorder::endRecord() {
    // Data size is taken before padding and total size after: with the 12 bytes beginRecord
    // writes, 5 data bytes give size 20, and data size 5 when kEmfPlusRecordHeaderSize matches
    // those 12 bytes.
    const std::size_t dataSize = pending_.size() - recordStart_ - kEmfPlusRecordHeaderSize;
    pending_.padTo4();
    // Offsets 4 and 8 are the two zero fields beginRecord left after type and flags.
    pending_.patchU32(recordStart_ + 4, static_cast<std::uint32_t>(pending_.size() - recordStart_));
    pending_.patchU32(recordStart_ + 8, static_cast<std::uint32_t>(dataSize));
}

void MetafileRecorder::simpleRecord(std::uint16_t type, std::uint16_t flags) {
    beginRecord(type, flags);
    endRecord();
}

void MetafileRecorder::stateRecord(std::uint16_t type, UINT state) {
    // EMF-only recordings keep no EMF+ state, so saves, restores and containers leave nothing in
    // them.
    if (!emfPlus()) {
        return;
    }
    beginRecord(type, 0);
    pending_.u32(state);
    endRecord();
    // Playback's state now follows the nesting: write everything afresh.
    written_.reset();
}

// Starts an object record; flags carry the slot in the low byte and the object type in the high
// byte, so slot 2 with type 3 gives 0x0302. The caller writes the object and ends the record.
void MetafileRecorder::object(std::uint8_t id, std::uint8_t type) {
    beginRecord(kEmfPlusObject, static_cast<std::uint16_t>(id | (type << 8)));
}

// Wraps every pending EMF+ record in one GDI comment; an empty batch writes nothing, so repeated
// flushes add no records.
void MetafileRecorder::flushEmfPlus() {
    if (pending_.size() == 0) {
        return;
    }
    const std::size_t start = body_.size();
    body_.u32(kEmrGdiComment);
    body_.u32(0);
    // The +4 counts the EMF+ identifier written next as part of the comment data.
    body_.u32(static_cast<std::uint32_t>(pending_.size() + 4));
    body_.u32(kEmfPlusCommentIdentifier);
    body_.append(pending_.bytes());
    body_.padTo4();
    // The record size is patched after padding, so it always covers a multiple of 4 bytes.
    body_.patchU32(start + 4, static_cast<std::uint32_t>(body_.size() - start));
    pending_.clear();
    ++emfRecords_;
}

void MetafileRecorder::emfRecord(std::uint32_t type, std::span<const std::uint8_t> data) {
    // Flushing first keeps EMF+ records ahead of any classic record that follows them. No padding
    // is added here; the callers build data from 4-byte fields or pad it themselves.
    flushEmfPlus();
    body_.u32(type);
    body_.u32(static_cast<std::uint32_t>(kEmfRecordHeaderSize + data.size()));
    body_.append(data);
    ++emfRecords_;
}

// ---- State

void MetafileRecorder::syncState(const Graphics& surface) {
    if (!emfPlus()) {
        return;
    }
    // `fresh` holds at the start and after any state or container record, and then every transform
    // and the clip are written whatever their values.
    const bool fresh = !written_;
    WrittenState now{surface.worldTransform(), surface.pageUnit(), surface.pageScale(),
                     surface.clipVersion(), surface.settings()};
    if (fresh || written_->pageUnit != now.pageUnit || written_->pageScale != now.pageScale) {
        // The page unit travels in the flags and the scale as the record's one float.
        beginRecord(kEmfPlusSetPageTransform, static_cast<std::uint16_t>(now.pageUnit));
        pending_.f32(now.pageScale);
        endRecord();
    }
    if (fresh || written_->world != now.world) {
        beginRecord(kEmfPlusSetWorldTransform, 0);
        const QTransform& m = now.world;
        // Written in the order m11, m12, m21, m22, dx, dy, as floats.
        for (qreal v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}) {
            pending_.f32(static_cast<float>(v));
        }
        endRecord();
    }
    // The clip is compared by version, not by contents, so any clip change, even one back to the
    // same region, writes it again.
    if (fresh || written_->clipVersion != now.clipVersion) {
        if (surface.clip().isInfinite()) {
            simpleRecord(kEmfPlusResetClip, 0);
        } else {
            // Clip records are in world coordinates, the clip is kept in
            // device pixels: take it back through the transforms of now.
            Region world = surface.clip();
            // Example: with a world scale of 2, a device clip of 0..100 becomes 0..50 in world
            // units, which playback maps back through its own transforms.
            world.transform(surface.deviceTransform().inverted());
            object(kClipSlot, kObjectRegion);
            writeRegion(pending_, world);
            endRecord();
            // Combine mode in the high byte, region slot in the low byte.
            simpleRecord(kEmfPlusSetClipRegion,
                         static_cast<std::uint16_t>((CombineModeReplace << 8) | kClipSlot));
        }
    }
    // On a fresh start written_ is set with default settings first, because syncSettings compares
    // against written_->settings; so only settings that differ from RenderSettings{} are written.
    if (fresh) {
        written_ = now;
        written_->settings = RenderSettings{};
        syncSettings(now.settings);
    } else {
        syncSettings(now.settings);
    }
    // Overwrites the default settings set above, so the next call compares against what was really
    // written.
    written_ = now;
}

// Writes one flags-only record for each setting that differs; written_ must already hold a value.
void MetafileRecorder::syncSettings(const RenderSettings& now) {
    const RenderSettings& was = written_->settings;
    if (now.smoothingMode != was.smoothingMode) {
        // Smoothing mode shifted left one, low bit set when antialiased: mode 4 antialiased gives
        // 9.
        simpleRecord(
            kEmfPlusSetAntiAliasMode,
            static_cast<std::uint16_t>((now.smoothingMode << 1) | (now.antialiased() ? 1 : 0)));
    }
    if (now.textRenderingHint != was.textRenderingHint) {
        simpleRecord(kEmfPlusSetTextRenderingHint,
                     static_cast<std::uint16_t>(now.textRenderingHint));
    }
    if (now.textContrast != was.textContrast) {
        simpleRecord(kEmfPlusSetTextContrast, static_cast<std::uint16_t>(now.textContrast));
    }
    if (now.interpolationMode != was.interpolationMode) {
        simpleRecord(kEmfPlusSetInterpolationMode,
                     static_cast<std::uint16_t>(now.interpolationMode));
    }
    if (now.pixelOffsetMode != was.pixelOffsetMode) {
        simpleRecord(kEmfPlusSetPixelOffsetMode, static_cast<std::uint16_t>(now.pixelOffsetMode));
    }
    if (now.compositingMode != was.compositingMode) {
        simpleRecord(kEmfPlusSetCompositingMode, static_cast<std::uint16_t>(now.compositingMode));
    }
    if (now.compositingQuality != was.compositingQuality) {
        simpleRecord(kEmfPlusSetCompositingQuality,
                     static_cast<std::uint16_t>(now.compositingQuality));
    }
    if (now.originX != was.originX || now.originY != was.originY) {
        beginRecord(kEmfPlusSetRenderingOrigin, 0);
        pending_.i32(now.originX);
        pending_.i32(now.originY);
        endRecord();
    }
}

void MetafileRecorder::writeRects(const std::vector<QRectF>& rects) {
    // Each rectangle becomes four floats: x, y, width, height.
    for (const QRectF& r : rects) {
        for (qreal v : {r.x(), r.y(), r.width(), r.height()}) {
            pending_.f32(static_cast<float>(v));
        }
    }
}

void MetafileRecorder::noteDrawn(const QRectF& deviceBounds) {
    // drawn_ stays empty until the first drawing, and finish tells an empty drawing from one at
    // the origin by that.
    drawn_ = drawn_ ? drawn_->united(deviceBounds) : deviceBounds;
}

// ---- Drawing

Result<void> MetafileRecorder::fill(const Graphics& surface, const QPainterPath& world,
                                    const Brush& brush) {
    // The device path gives both the bounds noted and the outline of the classic fill.
    const QPainterPath device = surface.deviceTransform().map(world);
    noteDrawn(device.boundingRect());
    // A solid brush goes inline as its colour; any other brush is written to kBrushSlot before
    // each fill.
    const bool solid = brush.kind() == SolidFill::kKind;
    const ARGB color = solid ? static_cast<const SolidFill&>(brush).color() : 0;
    if (emfPlus()) {
        syncState(surface);
        if (!solid) {
            object(kBrushSlot, kObjectBrush);
            if (Result<void> written = writeBrush(pending_, brush); !written) {
                return written;
            }
            endRecord();
        }
        const std::uint16_t solidFlag = solid ? kSolidColorFlag : 0;
        const std::uint32_t brushField = solid ? color : kBrushSlot;
        // Rectangles and ellipses get their compact records; any other shape is written as a path
        // object and filled by slot.
        const RecordedShape shape = classifyShape(world);
        switch (shape.kind) {
        case RecordedShape::Kind::Rectangles:
            beginRecord(kEmfPlusFillRects, solidFlag);
            pending_.u32(brushField);
            // FillRects carries a count before the rectangles; FillEllipse below has no count.
            pending_.u32(static_cast<std::uint32_t>(shape.rects.size()));
            writeRects(shape.rects);
            break;
        case RecordedShape::Kind::Ellipse:
            beginRecord(kEmfPlusFillEllipse, solidFlag);
            pending_.u32(brushField);
            writeRects(shape.rects);
            break;
        case RecordedShape::Kind::Path:
            object(kPathSlot, kObjectPath);
            writePath(pending_, world);
            endRecord();
            // FillPath takes the path slot from its flags and the brush from its data.
            beginRecord(kEmfPlusFillPath, static_cast<std::uint16_t>(solidFlag | kPathSlot));
            pending_.u32(brushField);
            break;
        }
        endRecord();
    }
    // The classic fill can only show a solid colour, so other brushes appear there as opaque grey.
    if (!emfPlus() || dual()) {
        emfFill(device, solid ? color : 0xFF808080);
    }
    return success();
}

Result<void> MetafileRecorder::stroke(const Graphics& surface, const QPainterPath& world,
                                      const Pen& pen) {
    // A recording with a frame shows only the frame: dashes beyond it go
    // into neither the EMF records nor the bounds (the EMF+ records keep
    // the whole path and pen).
    const QPainterPath outline =
        pen.outline(world, surface.deviceTransform(),
                    Graphics::pixelsPerUnit(pen.unit(), surface.dpiX()), settings_.frame);
    // The outline's bounds include the pen's width, so a thick line widens drawn_ beyond the path
    // itself.
    noteDrawn(outline.boundingRect());
    if (emfPlus()) {
        syncState(surface);
        // The pen is written afresh for every stroke, even when it has not changed.
        object(kPenSlot, kObjectPen);
        if (Result<void> written = writePen(pending_, pen); !written) {
            return written;
        }
        endRecord();
        const RecordedShape shape = classifyShape(world);
        switch (shape.kind) {
        case RecordedShape::Kind::Rectangles:
            beginRecord(kEmfPlusDrawRects, kPenSlot);
            pending_.u32(static_cast<std::uint32_t>(shape.rects.size()));
            writeRects(shape.rects);
            break;
        case RecordedShape::Kind::Ellipse:
            beginRecord(kEmfPlusDrawEllipse, kPenSlot);
            writeRects(shape.rects);
            break;
        case RecordedShape::Kind::Path:
            object(kPathSlot, kObjectPath);
            writePath(pending_, world);
            endRecord();
            // DrawPath takes the path slot from its flags and the pen slot from its data.
            beginRecord(kEmfPlusDrawPath, kPathSlot);
            pending_.u32(kPenSlot);
            break;
        }
        endRecord();
    }
    if (!emfPlus() || dual()) {
        // The classic form fills the stroke's outline with the pen brush's colour, or grey when
        // that brush is not solid.
        const Brush& brush = pen.brush();
        emfFill(outline, brush.kind() == SolidFill::kKind
                             ? static_cast<const SolidFill&>(brush).color()
                             : 0xFF808080);
    }
    return success();
}

Result<void> MetafileRecorder::clear(const Graphics& surface, ARGB color) {
    // A clear covers everything, but only a frame gives it bounds; without one it leaves drawn_ as
    // it was, and no classic record is written for it.
    if (settings_.frame) {
        noteDrawn(*settings_.frame);
    }
    if (emfPlus()) {
        syncState(surface);
        beginRecord(kEmfPlusClear, 0);
        pending_.u32(color);
        endRecord();
    }
    return success();
}

Result<void> MetafileRecorder::drawImage(const Graphics& surface, const QImage& picture,
                                         const DestinationPoints& destination,
                                         const QRectF& source) {
    const QTransform device = surface.deviceTransform();
    QPolygonF corners;
    for (const QPointF& p : destination) {
        corners << device.map(p);
    }
    // The fourth corner completes the parallelogram: (0,0), (10,0) and (0,5) give (10,5), so
    // rotated or sheared images are bounded by all four corners.
    corners << device.map(destination[1] + destination[2] - destination[0]);
    noteDrawn(corners.boundingRect());
    // EMF-only recordings note the bounds but keep no image.
    if (!emfPlus()) {
        return success();
    }
    syncState(surface);
    object(kImageSlot, kObjectImage);
    writeBitmapImage(pending_, picture);
    endRecord();
    beginRecord(kEmfPlusDrawImagePoints, kImageSlot);
    pending_.u32(0); // no image attributes
    // The source rectangle that follows is in pixels.
    pending_.i32(UnitPixel);
    for (qreal v : {source.x(), source.y(), source.width(), source.height()}) {
        pending_.f32(static_cast<float>(v));
    }
    // Three destination points follow: the corners at top-left, top-right and bottom-left.
    pending_.u32(3);
    for (const QPointF& p : destination) {
        pending_.f32(static_cast<float>(p.x()));
        pending_.f32(static_cast<float>(p.y()));
    }
    endRecord();
    return success();
}

// ---- States, containers, comments

void MetafileRecorder::save(UINT state) {
    stateRecord(kEmfPlusSave, state);
}

void MetafileRecorder::restore(UINT state) {
    stateRecord(kEmfPlusRestore, state);
}

void MetafileRecorder::beginContainer(const QRectF& destination, const QRectF& source, GpUnit unit,
                                      UINT state) {
    if (!emfPlus()) {
        return;
    }
    // The unit of the source rectangle travels in the high byte of the flags.
    beginRecord(kEmfPlusBeginContainer, static_cast<std::uint16_t>(unit << 8));
    for (const QRectF& r : {destination, source}) {
        for (qreal v : {r.x(), r.y(), r.width(), r.height()}) {
            pending_.f32(static_cast<float>(v));
        }
    }
    pending_.u32(state);
    endRecord();
    // Like stateRecord, this drops written_, but the record also carries the two rectangles, so it
    // is built here.
    written_.reset();
}

void MetafileRecorder::beginContainerNoParams(UINT state) {
    stateRecord(kEmfPlusBeginContainerNoParams, state);
}

void MetafileRecorder::endContainer(UINT state) {
    stateRecord(kEmfPlusEndContainer, state);
}

void MetafileRecorder::comment(std::span<const std::uint8_t> data) {
    if (!emfPlus()) {
        // An EMF-only recording keeps the comment as a plain GDI comment.
        ByteWriter out;
        // The GDI comment's data is its byte count, the bytes, then padding to 4.
        out.u32(static_cast<std::uint32_t>(data.size()));
        out.append(data);
        out.padTo4();
        emfRecord(kEmrGdiComment, out.bytes());
        return;
    }
    beginRecord(kEmfPlusComment, 0);
    pending_.append(data);
    endRecord();
}

// ---- Classic EMF drawing of the dual form: the device-space area filled
// with a solid brush, in whole pixels.

void MetafileRecorder::emfFill(const QPainterPath& device, ARGB color) {
    // Draws one solid fill: set fill mode, create brush at handle 1, select it with the null pen,
    // build the path, fill it, delete handle 1. Handle 1 is the one brush finish counts in the
    // header.
    ByteWriter data;
    data.u32(device.fillRule() == Qt::WindingFill ? kWinding : kAlternate);
    emfRecord(kEmrSetPolyFillMode, data.bytes());
    data.clear();
    data.u32(1);
    data.u32(0); // BS_SOLID
    data.u32(colorRef(color));
    data.u32(0);
    emfRecord(kEmrCreateBrushIndirect, data.bytes());
    data.clear();
    data.u32(1);
    emfRecord(kEmrSelectObject, data.bytes());
    data.clear();
    data.u32(kNullPen);
    emfRecord(kEmrSelectObject, data.bytes());
    emfRecord(kEmrBeginPath, {});

    // Whole-pixel bounds that enclose the path, used by each poly record and by the fill.
    const QRect box = device.boundingRect().toAlignedRect();
    const auto bounds = [&](ByteWriter& out) {
        out.i32(box.left());
        out.i32(box.top());
        out.i32(box.right());
        out.i32(box.bottom());
    };
    const int count = device.elementCount();
    for (int i = 0; i < count;) {
        const QPainterPath::Element e = device.elementAt(i);
        data.clear();
        if (e.type == QPainterPath::MoveToElement) {
            // A new figure closes the one before it; the final figure is closed after the loop.
            if (i > 0) {
                emfRecord(kEmrCloseFigure, {});
            }
            data.i32(toLogical(e.x));
            data.i32(toLogical(e.y));
            emfRecord(kEmrMoveToEx, data.bytes());
            ++i;
            continue;
        }
        // A run of lines, or of curves, in one record.
        const bool curve = e.type == QPainterPath::CurveToElement;
        int end = i;
        while (end < count &&
               (device.elementAt(end).type == QPainterPath::MoveToElement) == false &&
               (device.elementAt(end).type == QPainterPath::LineToElement) == !curve) {
            end += curve ? 3 : 1;
        }
        // A curve step can pass the end of the path, so the run is cut back to the element count.
        end = std::min(end, count);
        bounds(data);
        data.u32(static_cast<std::uint32_t>(end - i));
        for (int k = i; k < end; ++k) {
            data.i32(toLogical(device.elementAt(k).x));
            data.i32(toLogical(device.elementAt(k).y));
        }
        emfRecord(curve ? kEmrPolyBezierTo : kEmrPolyLineTo, data.bytes());
        i = end;
    }
    // An empty path writes an empty begin/end pair and still fills it.
    if (count > 0) {
        emfRecord(kEmrCloseFigure, {});
    }
    emfRecord(kEmrEndPath, {});
    data.clear();
    bounds(data);
    emfRecord(kEmrFillPath, data.bytes());
    data.clear();
    data.u32(1);
    emfRecord(kEmrDeleteObject, data.bytes());
}

// ---- The finished file

std::vector<std::uint8_t> MetafileRecorder::finish() {
    if (emfPlus()) {
        // The end-of-file record goes into the last comment before the classic header is built
        // around body_.
        simpleRecord(kEmfPlusEndOfFile, 0);
        flushEmfPlus();
    }
    const QRectF drawn = drawn_.value_or(QRectF());
    // Without a frame the drawn bounds serve as the frame, and an empty QRectF when nothing was
    // drawn.
    const QRectF frame = settings_.frame.value_or(drawn);
    // EMF frames are in hundredths of a millimetre: 2540 / dpi is that unit per pixel, about 26.46
    // at 96 dpi.
    const double mmPerPixelX = 2540.0 / static_cast<double>(settings_.dpiX);
    const double mmPerPixelY = 2540.0 / static_cast<double>(settings_.dpiY);

    std::u16string description = settings_.description;
    // A non-empty description is followed by two NULs; an empty one stays empty and its offset
    // below is 0.
    if (!description.empty()) {
        description.append(2, u'\0');
    }
    // The description is counted in bytes and rounded up to 4: five characters are 10 bytes,
    // stored in 12.
    const std::size_t headerSize =
        kEmfHeaderWithMicrometersSize + ((description.size() * 2 + 3) / 4) * 4;
    // Five 4-byte fields, as written at the end.
    constexpr std::size_t kEofSize = 20;
    const std::size_t total = headerSize + body_.size() + kEofSize;

    ByteWriter out;
    out.u32(kEmrHeader);
    out.u32(static_cast<std::uint32_t>(headerSize));
    if (drawn_) {
        const QRect box = drawn.toAlignedRect();
        out.i32(box.left());
        out.i32(box.top());
        out.i32(box.right());
        out.i32(box.bottom());
    } else {
        // An inverted rectangle marks bounds with nothing drawn.
        for (std::int32_t v : {0, 0, -1, -1}) {
            out.i32(v);
        }
    }
    out.i32(toLogical(frame.left() * mmPerPixelX));
    out.i32(toLogical(frame.top() * mmPerPixelY));
    out.i32(toLogical(frame.right() * mmPerPixelX));
    out.i32(toLogical(frame.bottom() * mmPerPixelY));
    out.u32(kEmfSignature);
    out.u32(kEmfVersion);
    out.u32(static_cast<std::uint32_t>(total));
    // The count adds the header and EOF records to the ones body_ holds.
    out.u32(emfRecords_ + 2);
    out.u16(2); // handle table: the reserved slot and the one brush
    out.u16(0);
    // Description length in characters, NULs included.
    out.u32(static_cast<std::uint32_t>(description.size()));
    out.u32(description.empty() ? 0 : static_cast<std::uint32_t>(kEmfHeaderWithMicrometersSize));
    out.u32(0); // palette entries
    // 25 inches at the recording resolution: 96 dpi gives 2400 pixels.
    const auto devicePixels = [](REAL dpi) {
        return static_cast<std::int32_t>(std::lround(kDeviceInches * static_cast<double>(dpi)));
    };
    out.i32(devicePixels(settings_.dpiX));
    out.i32(devicePixels(settings_.dpiY));
    out.i32(kDeviceMillimetres);
    out.i32(kDeviceMillimetres);
    out.u32(0); // no pixel format
    out.u32(0);
    out.u32(0); // not OpenGL
    // The same 635 mm device size again, in micrometres: 635000.
    out.i32(kDeviceMillimetres * 1000);
    out.i32(kDeviceMillimetres * 1000);
    for (char16_t c : description) {
        out.u16(c);
    }
    // Pads the description's UTF-16 text so body_ starts on a 4-byte boundary, matching
    // headerSize.
    out.padTo4();
    out.append(body_.bytes());
    out.u32(kEmrEof);
    out.u32(kEofSize);
    out.u32(0);  // palette entries
    out.u32(16); // where they would be
    out.u32(kEofSize);
    return std::move(out.bytes());
}

} // namespace vellumark::gdiplus
