/*
 * Serializes EMF+ object records (paths, bitmap images, solid and texture brushes, pens and
 * regions) to a ByteWriter and parses them back from byte spans. Every reader walks its bytes with
 * a bounds-checked Cursor, checks each count against the bytes left before it allocates, and
 * reports malformed or unsupported input as an error. Some records nest: a texture brush ends with
 * a bitmap image, and a pen ends with a brush. Readers that can be followed by more data report
 * through `consumed` how many bytes they used. Each writer emits fields in the same order its
 * reader expects them, so the two must change together.
 */
#include "metafile/emf_plus_objects.h"

#include "brush/solid_fill.h"
#include "brush/texture_fill.h"
#include "gdiplus/pixels/pixel_format.h"
#include "metafile/emf_plus_bitmap.h"
#include "metafile/metafile_format.h"
#include "path/shape_geometry.h"
#include "region/region_data.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace vellumark::gdiplus::metafile {

namespace px = pixels;

namespace {

constexpr std::uint32_t kBrushSolid = 0;
constexpr std::uint32_t kBrushTexture = 2;
constexpr std::uint32_t kBrushTransformFlag = 0x02;
constexpr std::uint32_t kImageBitmap = 1;
constexpr std::uint32_t kBitmapPixels = 0;
constexpr std::uint32_t kBitmapCompressed = 1;
constexpr std::uint32_t kFormat32bppArgb = 0x0026200A;

// Path point flags: C (16-bit integer points) and P (relative points) are
// read as the format defines; 0x2000 is where our writer keeps the winding
// fill mode, which the published layout has no field for.
constexpr std::uint16_t kPointsCompressed = 0x4000;
constexpr std::uint16_t kPointsRelative = 0x0800;
constexpr std::uint16_t kPathWinding = 0x2000;
constexpr std::uint8_t kTypeStart = 0;
constexpr std::uint8_t kTypeLine = 1;
constexpr std::uint8_t kTypeBezier = 3;
constexpr std::uint8_t kTypeMask = 0x07;
constexpr std::uint8_t kTypeClose = 0x80;

// Pen data flags.
enum : std::uint32_t {
    kPenTransform = 0x0001,
    kPenStartCap = 0x0002,
    kPenEndCap = 0x0004,
    kPenJoin = 0x0008,
    kPenMiterLimit = 0x0010,
    kPenLineStyle = 0x0020,
    kPenDashedLineCap = 0x0040,
    kPenDashOffset = 0x0080,
    kPenDashedLineData = 0x0100,
    kPenAlignment = 0x0200,
    kPenCompoundLineData = 0x0400,
    kPenCustomStartCap = 0x0800,
    kPenCustomEndCap = 0x1000,
};

Error malformed(const char* what) {
    return Error{InvalidParameter, what};
}

// A cursor that refuses to read past the data.
class Cursor {
public:
    explicit Cursor(Bytes data) : data_(data) {}
    bool has(std::size_t count) const { return data_.size() - at_ >= count; }
    // Once the cursor has failed, each read returns zero and it stays failed, so a caller can read
    // a run of fields and check failed() once at the end.
    std::uint32_t u32() { return take(4) ? u32At(data_, at_ - 4) : 0; }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint16_t u16() { return take(2) ? u16At(data_, at_ - 2) : 0; }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint8_t u8() { return take(1) ? data_[at_ - 1] : 0; }
    float f32() { return take(4) ? f32At(data_, at_ - 4) : 0.0F; }
    bool skip(std::size_t count) { return take(count); }
    Bytes rest() const { return data_.subspan(at_); }
    std::size_t position() const { return at_; }
    bool failed() const { return failed_; }

private:
    // A short read sets failed_ and does not move at_, so at_ never passes the data's size and the
    // subtraction in has() cannot wrap.
    bool take(std::size_t count) {
        if (failed_ || !has(count)) {
            failed_ = true;
            return false;
        }
        at_ += count;
        return true;
    }
    Bytes data_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

bool finite(float v) {
    return std::isfinite(v);
}

} // namespace

// ---- Paths

void writePath(ByteWriter& out, const QPainterPath& path) {
    std::vector<std::uint8_t> types;
    const int count = path.elementCount();
    // Header: version, point count, then a 16-bit flags word and 16 zero bits, which readPath
    // reads as two u16 fields.
    out.u32(kEmfPlusVersion);
    out.u32(static_cast<std::uint32_t>(count));
    out.u16(path.fillRule() == Qt::WindingFill ? kPathWinding : 0);
    out.u16(0);
    types.reserve(static_cast<std::size_t>(count));
    int figureStart = 0;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        out.f32(static_cast<float>(e.x));
        out.f32(static_cast<float>(e.y));
        switch (e.type) {
        case QPainterPath::MoveToElement:
            types.push_back(kTypeStart);
            figureStart = i;
            break;
        case QPainterPath::LineToElement:
            types.push_back(kTypeLine);
            break;
        // Qt stores a cubic as a CurveToElement followed by two CurveToDataElements, so each of
        // the three gets a Bezier type byte, and readPath consumes them as one triple.
        default:
            types.push_back(kTypeBezier);
            break;
        }
        // A figure that comes back to its start is closed: Qt closes
        // figures that way, and reading the flag back rebuilds the same
        // elements.
        const bool lastOfFigure =
            i + 1 == count || path.elementAt(i + 1).type == QPainterPath::MoveToElement;
        if (lastOfFigure && i - figureStart >= 2 && e.type == QPainterPath::LineToElement &&
            QPointF(e) == QPointF(path.elementAt(figureStart))) {
            types.back() |= kTypeClose;
        }
    }
    // After all the points come the type bytes, one per point, padded to a 4-byte boundary.
    out.append(types);
    out.padTo4();
}

Result<QPainterPath> readPath(Bytes data) {
    Cursor in(data);
    // The version is read and ignored. The count is capped before any allocation.
    in.u32(); // version: any is read
    const std::uint32_t count = in.u32();
    const std::uint16_t flags = in.u16();
    in.u16();
    if (in.failed() || count > kMaxPathPoints) {
        return malformed("path header");
    }
    if ((flags & kPointsRelative) != 0) {
        return Error{NotImplemented, "relative path points"};
    }
    const std::size_t pointBytes = (flags & kPointsCompressed) != 0 ? 4 : 8;
    // Each point takes pointBytes plus one type byte. For example, 10 float points need 10*8 + 10
    // = 90 bytes after the header.
    if (!in.has(std::size_t{count} * pointBytes + count)) {
        return malformed("path points past the record");
    }
    std::vector<QPointF> points(count);
    for (QPointF& p : points) {
        if ((flags & kPointsCompressed) != 0) {
            // x is read into a local first because the order in which function arguments are
            // evaluated is unspecified, and x must be read before y.
            const std::int16_t x = in.i16();
            p = QPointF(x, in.i16());
        } else {
            const float x = in.f32();
            const float y = in.f32();
            // Only float points can be non-finite; 16-bit integer points always convert to finite
            // values.
            if (!finite(x) || !finite(y)) {
                return malformed("path point not finite");
            }
            p = QPointF(static_cast<qreal>(x), static_cast<qreal>(y));
        }
    }
    QPainterPath path;
    path.setFillRule((flags & kPathWinding) != 0 ? Qt::WindingFill : Qt::OddEvenFill);
    // An open figure stays open when stroked, even where it comes back to
    // its start.
    bool figureOpen = false;
    const auto endFigure = [&] {
        if (figureOpen) {
            geometry::keepOpenEndApart(path);
        }
        figureOpen = false;
    };
    // i advances by the number of points each type consumes. The earlier has() check covers every
    // type byte read here.
    for (std::uint32_t i = 0; i < count;) {
        const std::uint8_t type = in.u8();
        switch (type & kTypeMask) {
        case kTypeStart:
            endFigure();
            path.moveTo(points[i]);
            ++i;
            break;
        case kTypeLine:
            // A line type on the first point starts the figure, because there is no current point
            // to draw from.
            if (i == 0) {
                path.moveTo(points[i]);
            } else {
                path.lineTo(points[i]);
            }
            ++i;
            break;
        case kTypeBezier: {
            // A Bezier needs a current point (i > 0) as its start and three more points (i, i+1,
            // i+2).
            if (i + 2 >= count || i == 0) {
                return malformed("Bezier without its three points");
            }
            const std::uint8_t second = in.u8();
            const std::uint8_t third = in.u8();
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 3;
            // The figure counts as closed if either of the two extra type bytes carries the close
            // bit.
            figureOpen = ((second | third) & kTypeClose) == 0;
            if (!figureOpen) {
                path.closeSubpath();
            }
            // continue skips the close handling below, which would test only the first type byte
            // of the triple.
            continue;
        }
        default:
            return malformed("path point type");
        }
        figureOpen = (type & kTypeClose) == 0;
        if (!figureOpen) {
            path.closeSubpath();
        }
    }
    // Handles the last figure, which has no following start point to trigger endFigure.
    endFigure();
    return path;
}

// ---- Images

void writeBitmapImage(ByteWriter& out, const QImage& picture) {
    // Any input format is converted to 32-bit ARGB, so the record always declares that single
    // pixel format. Each row is written as exactly width*4 bytes, which matches the declared
    // stride.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    out.u32(kEmfPlusVersion);
    out.u32(kImageBitmap);
    out.i32(argb.width());
    out.i32(argb.height());
    out.i32(argb.width() * 4);
    out.u32(kFormat32bppArgb);
    out.u32(kBitmapPixels);
    for (int y = 0; y < argb.height(); ++y) {
        out.append(Bytes(argb.constScanLine(y), static_cast<std::size_t>(argb.width()) * 4));
    }
}

Result<QImage> readImage(Bytes data, std::size_t* consumed) {
    Cursor in(data);
    // The version is ignored. Only bitmap images are accepted; any other image type returns
    // NotImplemented.
    in.u32();
    const std::uint32_t type = in.u32();
    if (type != kImageBitmap) {
        return Error{NotImplemented, "only bitmap images are read from EMF+ objects"};
    }
    const std::int32_t width = in.i32();
    const std::int32_t height = in.i32();
    const std::int32_t stride = in.i32();
    const std::uint32_t format = in.u32();
    const std::uint32_t storage = in.u32();
    if (in.failed()) {
        return malformed("bitmap header");
    }
    if (storage == kBitmapCompressed) {
        // The picture runs to the end of the object; its own header sizes it.
        Result<QImage> picture = compressedBitmapPicture(in.rest(), kMaxImagePixels);
        // A compressed picture is taken to fill the rest of the span, so consumed is the whole
        // input.
        if (picture && consumed != nullptr) {
            *consumed = data.size();
        }
        return picture;
    }
    if (storage != kBitmapPixels) {
        return malformed("bitmap storage type");
    }
    const std::optional<px::PixelFormat> known =
        px::ToPixelFormat(static_cast<std::int32_t>(format));
    if (width <= 0 || height <= 0 ||
        std::uint64_t(width) * std::uint64_t(height) > kMaxImagePixels || !known) {
        return malformed("bitmap size or format");
    }
    // This is the smallest row, rounded up to whole bytes. For example, 10 pixels at 1 bit per
    // pixel give (10 + 7) / 8 = 2 bytes, so a stride of 2 or more passes.
    const std::uint64_t rowBytes = (std::uint64_t(width) * px::BitsPerPixel(*known) + 7) / 8;
    if (stride <= 0 || std::uint64_t(stride) < rowBytes) {
        return malformed("bitmap stride");
    }
    // Indexed pixels come after their palette: style flags, count, colours.
    std::vector<std::uint32_t> palette;
    if (px::IsIndexed(*known)) {
        in.u32();
        const std::uint32_t count = in.u32();
        // The first word is skipped. The palette size is limited to what the pixel format can
        // index and is checked against the bytes left.
        if (in.failed() || count > px::PaletteCapacity(*known) || !in.has(std::size_t{count} * 4)) {
            return malformed("bitmap palette");
        }
        palette.resize(count);
        for (std::uint32_t& colour : palette) {
            colour = in.u32();
        }
    }
    // All height rows are counted at the full stride, including the last one.
    const std::size_t pixelBytes = std::size_t(stride) * std::size_t(height);
    if (!in.has(pixelBytes)) {
        return malformed("bitmap pixels past the record");
    }
    Result<QImage> picture =
        rawBitmapPicture(*known, width, height, std::size_t(stride), palette, in.rest());
    if (picture && consumed != nullptr) {
        *consumed = in.position() + pixelBytes;
    }
    return picture;
}

// ---- Brushes

Result<void> writeBrush(ByteWriter& out, const Brush& brush) {
    out.u32(kEmfPlusVersion);
    if (brush.kind() == SolidFill::kKind) {
        out.u32(kBrushSolid);
        // The colour is written as the 32-bit ARGB value, with no further fields.
        out.u32(static_cast<const SolidFill&>(brush).color());
        return success();
    }
    if (brush.kind() == TextureFill::kKind) {
        const auto& texture = static_cast<const TextureFill&>(brush);
        out.u32(kBrushTexture);
        const QTransform& m = texture.transform();
        // An identity transform is left out, and its flag stays clear so the reader keeps a
        // default QTransform.
        const bool transformed = !m.isIdentity();
        out.u32(transformed ? kBrushTransformFlag : 0);
        out.i32(texture.wrapMode());
        if (transformed) {
            // The order m11, m12, m21, m22, dx, dy matches the QTransform constructor arguments in
            // readBrush.
            for (qreal v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}) {
                out.f32(static_cast<float>(v));
            }
        }
        // The image follows with no size field. Readers find its end through readImage's consumed.
        writeBitmapImage(out, texture.picture());
        return success();
    }
    return Error{NotImplemented, "brush kind without an EMF+ form"};
}

Result<std::unique_ptr<Brush>> readBrush(Bytes data, std::size_t* consumed) {
    Cursor in(data);
    // The version is ignored.
    in.u32();
    const std::uint32_t type = in.u32();
    if (type == kBrushSolid) {
        const ARGB color = in.u32();
        if (in.failed()) {
            return malformed("solid brush");
        }
        if (consumed != nullptr) {
            *consumed = in.position();
        }
        return std::unique_ptr<Brush>(std::make_unique<SolidFill>(color));
    }
    if (type == kBrushTexture) {
        const std::uint32_t flags = in.u32();
        const std::int32_t wrap = in.i32();
        QTransform m;
        if ((flags & kBrushTransformFlag) != 0) {
            float v[6];
            for (float& f : v) {
                f = in.f32();
            }
            m = QTransform(static_cast<qreal>(v[0]), static_cast<qreal>(v[1]),
                           static_cast<qreal>(v[2]), static_cast<qreal>(v[3]),
                           static_cast<qreal>(v[4]), static_cast<qreal>(v[5]));
        }
        // A truncated transform or wrap field shows up here through failed(), since the reads
        // before it returned zeros.
        if (in.failed() || wrap < WrapModeTile || wrap > WrapModeClamp) {
            return malformed("texture brush");
        }
        std::size_t imageBytes = 0;
        // The image starts at the cursor's position, so the brush's total is that position plus
        // the image's bytes.
        Result<QImage> picture = readImage(in.rest(), &imageBytes);
        if (!picture) {
            return picture.error();
        }
        auto brush = std::make_unique<TextureFill>(std::move(*picture), wrap);
        brush->setTransform(m);
        if (consumed != nullptr) {
            *consumed = in.position() + imageBytes;
        }
        return std::unique_ptr<Brush>(std::move(brush));
    }
    return Error{NotImplemented, "EMF+ brush type not read"};
}

// ---- Pens

Result<void> writePen(ByteWriter& out, const Pen& pen) {
    // Flags are set only for values that differ from the listed defaults, so a default pen writes
    // just version, type, flags, unit and width before its brush.
    std::uint32_t flags = 0;
    const auto flagIf = [&flags](bool condition, std::uint32_t flag) {
        flags |= condition ? flag : 0u;
    };
    flagIf(pen.startCap != LineCapFlat, kPenStartCap);
    flagIf(pen.endCap != LineCapFlat, kPenEndCap);
    flagIf(pen.lineJoin != LineJoinMiter, kPenJoin);
    flagIf(pen.miterLimit != 10.0F, kPenMiterLimit);
    flagIf(pen.dashStyle() != DashStyleSolid, kPenLineStyle);
    flagIf(pen.dashCap != DashCapFlat, kPenDashedLineCap);
    flagIf(pen.dashOffset() != 0.0F, kPenDashOffset);
    // A custom style sets both the line-style flag and the dash-data flag, so the style and its
    // lengths are written together.
    flagIf(pen.dashStyle() == DashStyleCustom, kPenDashedLineData);
    flagIf(pen.alignment != PenAlignmentCenter, kPenAlignment);

    out.u32(kEmfPlusVersion);
    out.u32(0); // type, always 0
    out.u32(flags);
    out.i32(pen.unit());
    out.f32(pen.penWidth());
    if ((flags & kPenStartCap) != 0) {
        out.i32(pen.startCap);
    }
    if ((flags & kPenEndCap) != 0) {
        out.i32(pen.endCap);
    }
    if ((flags & kPenJoin) != 0) {
        out.i32(pen.lineJoin);
    }
    if ((flags & kPenMiterLimit) != 0) {
        out.f32(pen.miterLimit);
    }
    if ((flags & kPenLineStyle) != 0) {
        out.i32(pen.dashStyle());
    }
    if ((flags & kPenDashedLineCap) != 0) {
        out.i32(pen.dashCap);
    }
    if ((flags & kPenDashOffset) != 0) {
        out.f32(pen.dashOffset());
    }
    if ((flags & kPenDashedLineData) != 0) {
        out.u32(static_cast<std::uint32_t>(pen.dashPattern().size()));
        for (REAL length : pen.dashPattern()) {
            out.f32(length);
        }
    }
    if ((flags & kPenAlignment) != 0) {
        out.i32(pen.alignment);
    }
    // The brush comes last with no size field, and readPen parses it from the remaining bytes.
    return writeBrush(out, pen.brush());
}

Result<std::unique_ptr<Pen>> readPen(Bytes data) {
    constexpr std::uint32_t kMaxDashes = 1024;
    Cursor in(data);
    // The version and pen type are read and ignored.
    in.u32();
    in.u32();
    const std::uint32_t flags = in.u32();
    const std::int32_t unit = in.i32();
    const float width = in.f32();
    if (in.failed() || unit < UnitWorld || unit > UnitMillimeter || !finite(width) ||
        width < 0.0F) {
        return malformed("pen header");
    }
    if ((flags & (kPenCompoundLineData | kPenCustomStartCap | kPenCustomEndCap)) != 0) {
        return Error{NotImplemented, "compound lines and custom caps in EMF+ pens"};
    }
    if ((flags & kPenTransform) != 0) {
        // Six floats of transform are skipped. writePen never sets this flag.
        in.skip(24);
    }
    // The pen starts with no brush. The brush is read and attached last, after every other field
    // has passed its checks.
    auto pen = std::make_unique<Pen>(nullptr, width, unit);
    const auto ranged = [&](std::int32_t value, std::int32_t low, std::int32_t high) {
        return value >= low && value <= high;
    };
    // The optional fields are read in writePen's order. They are assigned unchecked, then
    // validated together below, because a failed cursor has already returned zeros for them.
    if ((flags & kPenStartCap) != 0) {
        pen->startCap = in.i32();
    }
    if ((flags & kPenEndCap) != 0) {
        pen->endCap = in.i32();
    }
    if ((flags & kPenJoin) != 0) {
        pen->lineJoin = in.i32();
    }
    if ((flags & kPenMiterLimit) != 0) {
        pen->miterLimit = in.f32();
    }
    GpDashStyle style = DashStyleSolid;
    if ((flags & kPenLineStyle) != 0) {
        style = in.i32();
    }
    if ((flags & kPenDashedLineCap) != 0) {
        pen->dashCap = in.i32();
    }
    if ((flags & kPenDashOffset) != 0) {
        pen->setDashOffset(in.f32());
    }
    std::vector<REAL> dashes;
    if ((flags & kPenDashedLineData) != 0) {
        const std::uint32_t count = in.u32();
        // There must be at least one dash and at most kMaxDashes, and every length must fit in the
        // bytes left.
        if (count == 0 || count > kMaxDashes || !in.has(std::size_t{count} * 4)) {
            return malformed("pen dashes");
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const float length = in.f32();
            if (!finite(length) || length <= 0.0F) {
                return malformed("pen dash length");
            }
            dashes.push_back(length);
        }
    }
    if ((flags & kPenAlignment) != 0) {
        pen->alignment = in.i32();
    }
    // Caps are valid in either of two ranges: the plain caps, or the anchor caps.
    const bool capsKnown = (ranged(pen->startCap, LineCapFlat, LineCapTriangle) ||
                            ranged(pen->startCap, LineCapNoAnchor, LineCapArrowAnchor)) &&
                           (ranged(pen->endCap, LineCapFlat, LineCapTriangle) ||
                            ranged(pen->endCap, LineCapNoAnchor, LineCapArrowAnchor));
    if (in.failed() || !capsKnown || !ranged(pen->lineJoin, LineJoinMiter, LineJoinMiterClipped) ||
        !ranged(style, DashStyleSolid, DashStyleCustom) ||
        !ranged(pen->dashCap, DashCapFlat, DashCapTriangle) || !finite(pen->miterLimit) ||
        !finite(pen->dashOffset()) ||
        !ranged(pen->alignment, PenAlignmentCenter, PenAlignmentInset)) {
        return malformed("pen data");
    }
    // Dash lengths read without the custom style are dropped, and the style alone is applied.
    if (style == DashStyleCustom) {
        if (dashes.empty()) {
            return malformed("custom dashes without data");
        }
        pen->setDashPattern(std::move(dashes));
    } else {
        pen->setDashStyle(style);
    }
    // The brush occupies the rest of the record.
    Result<std::unique_ptr<Brush>> brush = readBrush(in.rest());
    if (!brush) {
        return brush.error();
    }
    pen->setBrush(std::move(*brush));
    return pen;
}

// ---- Regions: the region data record without its size and checksum.

void writeRegion(ByteWriter& out, const Region& region) {
    const std::vector<std::uint8_t> record = encodeRegionData(region);
    // The first 8 bytes of the encoded region data (its size and checksum) are dropped.
    out.append(Bytes(record).subspan(8));
}

Result<Region> readRegion(Bytes data) {
    // The 8-byte header is rebuilt before decoding. The size field counts the 4 checksum bytes
    // plus the data, so 20 data bytes give a size of 24. The checksum bytes stay zero.
    std::vector<std::uint8_t> record(8 + data.size());
    const auto size = static_cast<std::uint32_t>(data.size() + 4);
    for (int i = 0; i < 4; ++i) {
        // The size is written little-endian, one byte at a time.
        record[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    std::copy(data.begin(), data.end(), record.begin() + 8);
    return decodeRegionData(record);
}

} // namespace vellumark::gdiplus::metafile
