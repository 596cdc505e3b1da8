/*
 * Turns each EMF record into state changes on a device context or drawing calls on a canvas. play
 * dispatches on the record type and checks the length of the record's fixed part. It then writes
 * GdiState fields directly, creates entries in the object table, or hands parsed geometry to
 * ClassicCanvas; the longer records go to helpers that also check the counts and offsets inside
 * them. The device context, object table and canvas are built in the constructor, and the canvas
 * is given the device context, so selections, transforms and clips set by one record apply to the
 * drawing records after it.
 */
#include "metafile/emf_player.h"

#include "metafile/classic_fields.h"
#include "metafile/metafile_dib.h"
#include "metafile/metafile_format.h"

#include <QRegion>
#include <algorithm>
#include <cmath>

namespace vellumark::gdiplus::metafile {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Record types (EMR_*).
enum EmfRecord : std::uint32_t {
    kPolyBezier = 2,
    kPolygon = 3,
    kPolyline = 4,
    kPolyBezierTo = 5,
    kPolylineTo = 6,
    kPolyPolyline = 7,
    kPolyPolygon = 8,
    kSetWindowExtEx = 9,
    kSetWindowOrgEx = 10,
    kSetViewportExtEx = 11,
    kSetViewportOrgEx = 12,
    kSetMapMode = 17,
    kSetBkMode = 18,
    kSetPolyFillMode = 19,
    kSetTextAlign = 22,
    kSetTextColor = 24,
    kSetBkColor = 25,
    kOffsetClipRgn = 26,
    kMoveToEx = 27,
    kExcludeClipRect = 29,
    kIntersectClipRect = 30,
    kScaleViewportExtEx = 31,
    kScaleWindowExtEx = 32,
    kSaveDC = 33,
    kRestoreDC = 34,
    kSetWorldTransform = 35,
    kModifyWorldTransform = 36,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrushIndirect = 39,
    kDeleteObject = 40,
    kAngleArc = 41,
    kEllipse = 42,
    kRectangle = 43,
    kRoundRect = 44,
    kArc = 45,
    kChord = 46,
    kPie = 47,
    kCreatePalette = 49,
    kLineTo = 54,
    kArcTo = 55,
    kBeginPath = 59,
    kEndPath = 60,
    kCloseFigure = 61,
    kFillPath = 62,
    kStrokeAndFillPath = 63,
    kStrokePath = 64,
    kSelectClipPath = 67,
    kAbortPath = 68,
    kExtSelectClipRgn = 75,
    kBitBlt = 76,
    kStretchBlt = 77,
    kSetDIBitsToDevice = 80,
    kStretchDIBits = 81,
    kExtCreateFontIndirectW = 82,
    kExtTextOutA = 83,
    kExtTextOutW = 84,
    kPolyBezier16 = 85,
    kPolygon16 = 86,
    kPolyline16 = 87,
    kPolyBezierTo16 = 88,
    kPolylineTo16 = 89,
    kPolyPolyline16 = 90,
    kPolyPolygon16 = 91,
    kCreateMonoBrush = 93,
    kCreateDIBPatternBrushPt = 94,
    kExtCreatePen = 95,
};

// Offsets in records count from the record's start; the data passed here
// starts after its 8-byte type and size.
std::optional<Bytes> atRecordOffset(Bytes data, std::uint32_t offset, std::uint64_t size) {
    // Offsets below the 8-byte header would point into the type and size fields, which data no
    // longer holds. Example: offset 8 with size 40 becomes bytes 0 to 40 of data; sliceOf decides
    // whether that slice fits.
    if (offset < kEmfRecordHeaderSize) {
        return std::nullopt;
    }
    return sliceOf(data, offset - kEmfRecordHeaderSize, size);
}

// These readers do no bounds check of their own; every caller checks the record's length first.
QPointF pointAt(Bytes data, std::size_t at) {
    return QPointF(i32At(data, at), i32At(data, at + 4));
}

QRectF rectAt(Bytes data, std::size_t at) {
    return edges(i32At(data, at), i32At(data, at + 4), i32At(data, at + 8), i32At(data, at + 12));
}

QSizeF sizeAt(Bytes data, std::size_t at) {
    return QSizeF(i32At(data, at), i32At(data, at + 4));
}

// The six floats are eM11, eM12, eM21, eM22, eDx and eDy, and they map in order onto QTransform's
// m11, m12, m21, m22, dx and dy. Rejecting NaN and infinity keeps them out of the world transform
// and every later mapping.
Result<QTransform> xformAt(Bytes data, std::size_t at) {
    const float m[6] = {f32At(data, at),      f32At(data, at + 4),  f32At(data, at + 8),
                        f32At(data, at + 12), f32At(data, at + 16), f32At(data, at + 20)};
    for (float v : m) {
        if (!std::isfinite(v)) {
            return malformedRecord("transform not finite");
        }
    }
    return QTransform(static_cast<qreal>(m[0]), static_cast<qreal>(m[1]), static_cast<qreal>(m[2]),
                      static_cast<qreal>(m[3]), static_cast<qreal>(m[4]), static_cast<qreal>(m[5]));
}

// Data holds xNum, xDenom, yNum and yDenom. Each side is multiplied by its numerator and divided
// by its denominator in floating point, so width 100 with 3 over 2 becomes 150. A zero denominator
// fails before the extent changes.
Result<void> scaleExtent(QSizeF& extent, Bytes data) {
    const std::int32_t xNum = i32At(data, 0);
    const std::int32_t xDenom = i32At(data, 4);
    const std::int32_t yNum = i32At(data, 8);
    const std::int32_t yDenom = i32At(data, 12);
    if (xDenom == 0 || yDenom == 0) {
        return malformedRecord("extent scaled by a zero denominator");
    }
    extent = QSizeF(extent.width() * xNum / xDenom, extent.height() * yNum / yDenom);
    return success();
}

} // namespace

// dc_ is declared before canvas_, so it is already built when the canvas is given it; the object
// table takes its size from the header's handle count.
EmfPlayer::EmfPlayer(HandleTable& objects, GpGraphics surface, const QTransform& toDestination,
                     const MetafileHeader& header)
    : dc_(static_cast<qreal>(header.DpiX), static_cast<qreal>(header.DpiY)),
      table_(header.EmfHeader.nHandles), canvas_(objects, surface, toDestination, dc_) {}

Result<void> EmfPlayer::play(std::uint32_t type, Bytes data) {
    // The smallest data each record type needs.
    const auto need = [&](std::size_t bytes) { return data.size() >= bytes; };
    GdiState& state = dc_.state();
    switch (type) {
    case kPolyBezier:
    case kPolygon:
    case kPolyline:
    case kPolyBezierTo:
    case kPolylineTo:
    case kPolyBezier16:
    case kPolygon16:
    case kPolyline16:
    case kPolyBezierTo16:
    case kPolylineTo16:
        return playPoly(type, data);
    case kPolyPolyline:
    case kPolyPolygon:
    case kPolyPolyline16:
    case kPolyPolygon16:
        return playPolyPoly(type, data);
    case kSetWindowExtEx:
    case kSetWindowOrgEx:
    case kSetViewportExtEx:
    case kSetViewportOrgEx:
        // The four records share one 8-byte layout: a size or a point, read as two 32-bit
        // integers.
        if (!need(8)) {
            return malformedRecord("window or viewport record");
        }
        if (type == kSetWindowExtEx) {
            state.windowExtent = sizeAt(data, 0);
        } else if (type == kSetWindowOrgEx) {
            state.windowOrigin = pointAt(data, 0);
        } else if (type == kSetViewportExtEx) {
            state.viewportExtent = sizeAt(data, 0);
        } else {
            state.viewportOrigin = pointAt(data, 0);
        }
        return success();
    case kScaleViewportExtEx:
    case kScaleWindowExtEx:
        if (!need(16)) {
            return malformedRecord("extent scaling record");
        }
        return scaleExtent(type == kScaleWindowExtEx ? state.windowExtent : state.viewportExtent,
                           data);
    case kSetMapMode:
        // Only mapping modes from MM_TEXT to MM_ANISOTROPIC are stored; anything else fails.
        if (!need(4) || u32At(data, 0) < kMapText || u32At(data, 0) > kMapAnisotropic) {
            return malformedRecord("mapping mode");
        }
        state.mapMode = u32At(data, 0);
        return success();
    case kSetBkMode:
    case kSetPolyFillMode:
        // Both records take only 1 or 2 (TRANSPARENT or OPAQUE, ALTERNATE or WINDING).
        if (!need(4) || u32At(data, 0) < 1 || u32At(data, 0) > 2) {
            return malformedRecord("mode record");
        }
        (type == kSetBkMode ? state.backgroundMode : state.polyFillMode) = u32At(data, 0);
        return success();
    case kSetTextAlign:
    case kSetTextColor:
    case kSetBkColor:
        // Alignment flags and colours are stored as read, with no range check.
        if (!need(4)) {
            return malformedRecord("text setting record");
        }
        (type == kSetTextAlign
             ? state.textAlign
             : (type == kSetTextColor ? state.textColor : state.backgroundColor)) = u32At(data, 0);
        return success();
    case kOffsetClipRgn:
        if (!need(8)) {
            return malformedRecord("clip offset record");
        }
        canvas_.offsetClip(pointAt(data, 0));
        return success();
    case kMoveToEx:
        if (!need(8)) {
            return malformedRecord("move record");
        }
        canvas_.moveTo(pointAt(data, 0));
        return success();
    case kLineTo:
        if (!need(8)) {
            return malformedRecord("line record");
        }
        return canvas_.lineTo(pointAt(data, 0));
    case kExcludeClipRect:
    case kIntersectClipRect:
        if (!need(16)) {
            return malformedRecord("clip rectangle record");
        }
        return type == kExcludeClipRect ? canvas_.excludeClip(rectAt(data, 0))
                                        : canvas_.intersectClip(rectAt(data, 0));
    case kSaveDC:
        return dc_.save();
    case kRestoreDC:
        if (!need(4)) {
            return malformedRecord("restore record");
        }
        // The level is read as signed, because RestoreDC levels may be negative.
        return dc_.restore(i32At(data, 0));
    case kSetWorldTransform: {
        Result<QTransform> xform =
            need(24) ? xformAt(data, 0) : Result<QTransform>(malformedRecord("world transform"));
        if (!xform) {
            return xform.error();
        }
        state.world = *xform;
        return success();
    }
    case kModifyWorldTransform: {
        // ModifyWorldTransform adds a 4-byte mode at offset 24, after the XFORM. The XFORM is read
        // and checked even for the identity mode, which ignores it.
        Result<QTransform> xform =
            need(28) ? xformAt(data, 0) : Result<QTransform>(malformedRecord("world transform"));
        if (!xform) {
            return xform.error();
        }
        // MWT_IDENTITY, MWT_LEFTMULTIPLY, MWT_RIGHTMULTIPLY, MWT_SET.
        switch (u32At(data, 24)) {
        case 1:
            state.world = QTransform();
            return success();
        case 2:
            // In Qt's row-vector convention A * B applies A first, so left multiplying puts the
            // new transform before the current world transform; mode 3 puts it after.
            state.world = *xform * state.world;
            return success();
        case 3:
            state.world = state.world * *xform;
            return success();
        case 4:
            state.world = *xform;
            return success();
        default:
            return malformedRecord("world transform mode");
        }
    }
    case kSelectObject:
        if (!need(4)) {
            return malformedRecord("select record");
        }
        return selectObject(u32At(data, 0));
    case kDeleteObject:
        if (!need(4)) {
            return malformedRecord("delete record");
        }
        return table_.erase(u32At(data, 0));
    case kCreatePen:
        if (!need(20)) {
            return malformedRecord("pen record");
        }
        // LOGPEN holds the style at 4, the width as a point whose x at 8 is used and whose y at 12
        // is ignored, and the colour at 16.
        return table_.put(u32At(data, 0),
                          GdiPen{u32At(data, 4), i32At(data, 8), u32At(data, 16), {}});
    case kExtCreatePen: {
        // Pens of pattern brushes draw in their colour.
        if (!need(44)) {
            return malformedRecord("pen record");
        }
        // The width is unsigned in this record and is clamped into int32 range. The brush bitmap
        // fields at 4 to 19, the brush style at 28 and the hatch at 36 are not read.
        GdiPen pen{u32At(data, 20),
                   static_cast<std::int32_t>(std::min<std::uint32_t>(u32At(data, 24), INT32_MAX)),
                   u32At(data, 32),
                   {}};
        const std::uint32_t entries = u32At(data, 40);
        if ((pen.style & kPenStyleMask) == kPenUserStyle) {
            // Entries are read only for PS_USERSTYLE pens. The count is capped before the byte
            // count is computed, so 44 + 4 * entries cannot overflow.
            if (entries > kMaxPenStyleEntries || !need(44 + 4 * std::size_t{entries})) {
                return malformedRecord("pen style entries");
            }
            for (std::uint32_t i = 0; i < entries; ++i) {
                pen.styleEntries.push_back(u32At(data, 44 + 4 * std::size_t{i}));
            }
        }
        return table_.put(u32At(data, 0), std::move(pen));
    }
    case kCreateBrushIndirect:
        if (!need(16)) {
            return malformedRecord("brush record");
        }
        return table_.put(u32At(data, 0),
                          GdiBrush{u32At(data, 4), u32At(data, 8), u32At(data, 12), {}});
    case kCreateMonoBrush:
    case kCreateDIBPatternBrushPt:
        return createPatternBrush(data);
    case kCreatePalette:
        if (!need(4)) {
            return malformedRecord("palette record");
        }
        // A palette is kept only as an empty object, so its index is still occupied in the table.
        return table_.put(u32At(data, 0), GdiObject{});
    case kExtCreateFontIndirectW:
        return createFont(data);
    case kRectangle:
    case kEllipse:
        if (!need(16)) {
            return malformedRecord("box record");
        }
        return type == kRectangle ? canvas_.rectangle(rectAt(data, 0))
                                  : canvas_.ellipse(rectAt(data, 0));
    case kRoundRect:
        if (!need(24)) {
            return malformedRecord("round rectangle record");
        }
        return canvas_.roundRect(rectAt(data, 0), sizeAt(data, 16));
    case kArc:
    case kArcTo:
    case kChord:
    case kPie: {
        if (!need(32)) {
            return malformedRecord("arc record");
        }
        const ArcShape shape = type == kChord   ? ArcShape::Chord
                               : type == kPie   ? ArcShape::Pie
                               : type == kArcTo ? ArcShape::ArcTo
                                                : ArcShape::Arc;
        return canvas_.arc(shape, rectAt(data, 0), pointAt(data, 16), pointAt(data, 24));
    }
    case kAngleArc:
        if (!need(20)) {
            return malformedRecord("angle arc record");
        }
        return canvas_.angleArc(pointAt(data, 0), u32At(data, 8),
                                static_cast<qreal>(f32At(data, 12)),
                                static_cast<qreal>(f32At(data, 16)));
    case kBeginPath:
        canvas_.beginPath();
        return success();
    case kEndPath:
        canvas_.endPath();
        return success();
    case kCloseFigure:
        canvas_.closeFigure();
        return success();
    case kAbortPath:
        // Aborting clears the path directly in the state, without going through the canvas.
        state.path = QPainterPath();
        state.buildingPath = false;
        return success();
    case kFillPath:
        // The first flag strokes and the second fills, as the three path records show.
        return canvas_.fillPath(false, true);
    case kStrokePath:
        return canvas_.fillPath(true, false);
    case kStrokeAndFillPath:
        return canvas_.fillPath(true, true);
    case kSelectClipPath:
        if (!need(4)) {
            return malformedRecord("clip path record");
        }
        return canvas_.selectClipPath(u32At(data, 0));
    case kExtSelectClipRgn:
        return selectClipRegion(data);
    case kExtTextOutA:
    case kExtTextOutW:
        return textOut(data, type == kExtTextOutW);
    case kBitBlt:
    case kStretchBlt:
    case kSetDIBitsToDevice:
    case kStretchDIBits:
        return blit(type, data);
    default:
        return success(); // header, end of file, and what does not draw
    }
}

Result<void> EmfPlayer::playPoly(std::uint32_t type, Bytes data) {
    // The 16-bit types used here all number 85 or more and the 32-bit ones 2 to 6, so one
    // comparison tells them apart.
    const bool narrow = type >= kPolyBezier16;
    // Layout: a 16-byte bounds rectangle, the point count at 16 and the points from 20.
    if (data.size() < 20) {
        return malformedRecord("poly record");
    }
    Result<QPolygonF> points = pointsAt(data, 20, u32At(data, 16), narrow ? 2 : 4);
    if (!points) {
        return points.error();
    }
    // Shifts a 16-bit type onto its 32-bit twin: PolyBezier16 (85) becomes 85 - 85 + 2 = 2, and
    // PolylineTo16 (89) becomes 6. Only PolylineTo reaches the default.
    switch (narrow ? type - kPolyBezier16 + kPolyBezier : type) {
    case kPolyBezier:
        return canvas_.polyBezier(*points, false);
    case kPolygon:
        return canvas_.polygon(*points);
    case kPolyline:
        return canvas_.polyline(*points);
    case kPolyBezierTo:
        return canvas_.polyBezier(*points, true);
    default:
        return canvas_.polylineTo(*points);
    }
}

Result<void> EmfPlayer::playPolyPoly(std::uint32_t type, Bytes data) {
    const bool narrow = type >= kPolyBezier16;
    // Layout: bounds, the figure count at 16, the total point count at 20, one 32-bit count per
    // figure from 24, and then the points.
    if (data.size() < 24) {
        return malformedRecord("poly-poly record");
    }
    const std::uint32_t figures = u32At(data, 16);
    const std::uint32_t total = u32At(data, 20);
    // Dividing the remaining bytes avoids overflow in figures * 4; pointsAt then checks the total
    // against the bytes after the counts.
    if (figures > (data.size() - 24) / 4) {
        return malformedRecord("figure count past the record");
    }
    const std::size_t pointsAtOffset = 24 + std::size_t{figures} * 4;
    Result<QPolygonF> points = pointsAt(data, pointsAtOffset, total, narrow ? 2 : 4);
    if (!points) {
        return points.error();
    }
    std::vector<QPolygonF> shapes;
    shapes.reserve(figures);
    std::uint64_t used = 0;
    for (std::uint32_t i = 0; i < figures; ++i) {
        const std::uint32_t count = u32At(data, 24 + std::size_t{i} * 4);
        // used never exceeds total, so this subtraction cannot wrap. Example: total 7 with counts
        // 3 and 4 gives points 0 to 2 and 3 to 6; counts that sum to less than total leave the
        // trailing points undrawn.
        if (count > total - used) {
            return malformedRecord("figure counts past the point count");
        }
        shapes.push_back(points->mid(static_cast<qsizetype>(used), count));
        used += count;
    }
    const bool polygons = type == kPolyPolygon || type == kPolyPolygon16;
    return polygons ? canvas_.polyPolygon(shapes) : canvas_.polyPolyline(shapes);
}

Result<void> EmfPlayer::selectObject(std::uint32_t index) {
    const GdiObject* object = nullptr;
    // Indices with the stock flag name built-in objects and never touch the table; other indices
    // are looked up in the table, and its error is passed up.
    if ((index & kStockObjectFlag) != 0) {
        object = stockObject(index);
        if (object == nullptr) {
            return malformedRecord("no such stock object");
        }
    } else {
        Result<const GdiObject*> held = table_.get(index);
        if (!held) {
            return held.error();
        }
        object = *held;
    }
    dc_.select(*object);
    return success();
}

Result<void> EmfPlayer::createFont(Bytes data) {
    // ihFont, then LOGFONTW: height, width, escapement, orientation,
    // weight, italic, underline, strike-out, four more bytes and the
    // 32-character face name.
    constexpr std::size_t kFaceAt = 32;
    // LOGFONTW begins at 4, so its 28 bytes of fixed fields end at 32, where the face starts; the
    // record must hold all 64 face bytes.
    constexpr std::size_t kFaceChars = 32;
    if (data.size() < kFaceAt + kFaceChars * 2) {
        return malformedRecord("font record");
    }
    QString face;
    // The face stops at the first zero unit, or after all 32 units if there is none.
    for (std::size_t i = 0; i < kFaceChars; ++i) {
        const std::uint16_t unit = u16At(data, kFaceAt + i * 2);
        if (unit == 0) {
            break;
        }
        face.append(QChar(unit));
    }
    // Passed on: the height at 4, escapement at 12, weight at 20, and the italic, underline and
    // strike-out bytes. The width, the orientation and the bytes after strike-out are not used.
    return table_.put(u32At(data, 0), GdiFont{i32At(data, 4), i32At(data, 12), i32At(data, 20),
                                              data[24] != 0, data[25] != 0, data[26] != 0, face});
}

Result<void> EmfPlayer::createPatternBrush(Bytes data) {
    // ihBrush, iUsage, offBmi, cbBmi, offBits, cbBits.
    if (data.size() < 24) {
        return malformedRecord("pattern brush record");
    }
    // Both the header and the bit offsets count from the record's start; mono and DIB pattern
    // brushes share this layout.
    const std::optional<Bytes> info = atRecordOffset(data, u32At(data, 8), u32At(data, 12));
    const std::optional<Bytes> bits = atRecordOffset(data, u32At(data, 16), u32At(data, 20));
    if (!info || !bits) {
        return malformedRecord("pattern bitmap past the record");
    }
    // iUsage 1 is DIB_PAL_COLORS.
    Result<std::optional<RecordDib>> dib = readDib(*info, *bits, u32At(data, 4) == 1);
    if (!dib) {
        return dib.error();
    }
    // When readDib gives nothing, the brush stays a pattern brush without a picture.
    GdiBrush brush{kBrushPattern, 0, 0, {}};
    if (*dib) {
        brush.pattern = (*dib)->picture();
    }
    return table_.put(u32At(data, 0), std::move(brush));
}

Result<void> EmfPlayer::selectClipRegion(Bytes data) {
    // cbRgnData, iMode, then RGNDATA: a 32-byte header (nCount at 8) and
    // the rectangles in device pixels.
    constexpr std::size_t kRegionAt = 8;
    constexpr std::size_t kRegionHeader = 32;
    constexpr std::uint32_t kMaxRects = 65536;
    if (data.size() < 8) {
        return malformedRecord("clip region record");
    }
    const std::uint32_t regionBytes = u32At(data, 0);
    const std::uint32_t mode = u32At(data, 4);
    if (regionBytes > data.size() - kRegionAt) {
        return malformedRecord("clip region past the record");
    }
    // If the data is too short for an RGNDATA header, the mode is applied with no region.
    if (regionBytes < kRegionHeader) {
        return canvas_.selectClipRegion(std::nullopt, mode);
    }
    const std::uint32_t count = u32At(data, kRegionAt + 8);
    // The count must fit the bytes after the header at 16 per RECTL, and must not exceed 65536.
    if (count > (regionBytes - kRegionHeader) / 16 || count > kMaxRects) {
        return malformedRecord("clip region rectangle count");
    }
    // Unions of pairs, then of pairs of those: a rectangle at a time would
    // take time growing with the square of the count.
    std::vector<QRegion> pieces;
    pieces.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = kRegionAt + kRegionHeader + std::size_t{i} * 16;
        // Clamping happens before the 1 below is subtracted, so that subtraction cannot overflow.
        const auto edge = [&](std::size_t offset) {
            return static_cast<int>(std::clamp(i32At(data, offset), -kFarDevice, kFarDevice));
        };
        // RECTL right and bottom edges are exclusive and QRect corners are inclusive, so (0, 0,
        // 10, 5) becomes corners (0, 0) and (9, 4), which is 10 by 5 pixels. Empty or inverted
        // rectangles give an invalid QRect and are skipped.
        const QRect whole(QPoint(edge(at), edge(at + 4)),
                          QPoint(edge(at + 8) - 1, edge(at + 12) - 1));
        if (whole.isValid()) {
            pieces.emplace_back(whole);
        }
    }
    // Each pass halves the list. With 5 pieces, pairs 0+1 and 2+3 go to slots 0 and 1, the odd
    // piece 4 moves to slot 2, and the list shrinks to 3. Writing slot i / 2 never overwrites a
    // piece that has not been read yet.
    while (pieces.size() > 1) {
        for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
            pieces[i / 2] = pieces[i].united(pieces[i + 1]);
        }
        if (pieces.size() % 2 != 0) {
            pieces[pieces.size() / 2] = pieces.back();
        }
        pieces.resize((pieces.size() + 1) / 2);
    }
    // If no rectangle was valid, the result is an empty region rather than no region.
    const QRegion region = pieces.empty() ? QRegion() : pieces.front();
    return canvas_.selectClipRegion(region, mode);
}

Result<void> EmfPlayer::textOut(Bytes data, bool wide) {
    // rclBounds, iGraphicsMode, exScale, eyScale, then EMRTEXT: reference,
    // nChars, offString, fOptions, rcl, offDx.
    constexpr std::uint32_t kOptionPdy = 0x2000;
    // Offsets used: reference point 28, character count 36, string offset 40, options 44,
    // rectangle 48 and advances offset 64. The graphics mode and the scales are not read.
    if (data.size() < 68) {
        return malformedRecord("text record");
    }
    const std::uint32_t chars = u32At(data, 36);
    const std::uint32_t options = u32At(data, 44);
    const std::uint32_t unitBytes = wide ? 2 : 1;
    // The byte count is computed in 64 bits, so a huge count cannot wrap into a small slice.
    const std::optional<Bytes> string =
        atRecordOffset(data, u32At(data, 40), std::uint64_t{chars} * unitBytes);
    // With no characters the string is not needed and may be absent, and the loop below does not
    // run.
    if (chars > 0 && !string) {
        return malformedRecord("text past the record");
    }
    std::u16string text;
    text.reserve(chars);
    for (std::uint32_t i = 0; i < chars; ++i) {
        text.push_back(wide ? static_cast<char16_t>(u16At(*string, i * 2))
                            : static_cast<char16_t>((*string)[i]));
    }
    TextRun run;
    run.reference = pointAt(data, 28);
    run.text = text;
    run.options = options;
    if ((options & (kTextOpaque | kTextClipped)) != 0) {
        run.rect = rectAt(data, 48);
    }
    if (const std::uint32_t offDx = u32At(data, 64); offDx != 0 && chars > 0) {
        // With ETO_PDY each character has a dx and a dy, and only the dx values are kept, one
        // every 8 bytes. Example: 3 characters need 24 bytes, and dx is read at 0, 8 and 16. An
        // offDx of 0 means there are no advances.
        const std::uint32_t perChar = (options & kOptionPdy) != 0 ? 2 : 1;
        const std::optional<Bytes> dx =
            atRecordOffset(data, offDx, std::uint64_t{chars} * perChar * 4);
        if (!dx) {
            return malformedRecord("text advances past the record");
        }
        for (std::uint32_t i = 0; i < chars; ++i) {
            run.advances.push_back(i32At(*dx, i * perChar * 4));
        }
    }
    return canvas_.text(run);
}

Result<void> EmfPlayer::blit(std::uint32_t type, Bytes data) {
    QRectF destination;
    QRectF source;
    // SetDIBitsToDevice has no raster operation, so it keeps source copy.
    std::uint32_t rop = kRopSourceCopy;
    std::size_t bitmapFields = 0; // where offBmi, cbBmi, offBits, cbBits start
    std::uint32_t usage = 0;
    const bool dibRecord = type == kSetDIBitsToDevice || type == kStretchDIBits;
    if (dibRecord) {
        // StretchDIBits holds the destination point at 16, the source point at 24 and source size
        // at 32, the bitmap fields from 40, usage at 56, the raster operation at 60 and the
        // destination size at 64. SetDIBitsToDevice has the start scan at 60 and draws at the
        // source size.
        if (data.size() < (type == kStretchDIBits ? 72U : 68U)) {
            return malformedRecord("bitmap record");
        }
        const QPointF at = pointAt(data, 16);
        source = QRectF(pointAt(data, 24), sizeAt(data, 32));
        const QSizeF size = type == kStretchDIBits ? sizeAt(data, 64) : source.size();
        destination = QRectF(at, size);
        bitmapFields = 40;
        usage = u32At(data, 56);
        if (type == kStretchDIBits) {
            rop = u32At(data, 60);
        } else if (u32At(data, 60) != 0) {
            return success(); // later bands of a banded bitmap are not put together
        }
    } else {
        // BitBlt holds the destination at 16 to 32, the raster operation at 32, the source point
        // at 36, usage at 72 and the bitmap fields from 76; the source transform and background
        // colour between them are not read. StretchBlt adds the source size at 92.
        if (data.size() < (type == kStretchBlt ? 100U : 92U)) {
            return malformedRecord("blit record");
        }
        destination = QRectF(pointAt(data, 16), sizeAt(data, 24));
        rop = u32At(data, 32);
        const QSizeF sourceSize = type == kStretchBlt ? sizeAt(data, 92) : destination.size();
        source = QRectF(pointAt(data, 36), sourceSize);
        usage = u32At(data, 72);
        bitmapFields = 76;
    }
    const std::uint32_t infoBytes = u32At(data, bitmapFields + 4);
    // A zero-length bitmap header means there is no source, so the destination is filled by the
    // raster operation alone.
    if (infoBytes == 0) {
        return canvas_.patternBlit(destination, rop);
    }
    const std::optional<Bytes> info = atRecordOffset(data, u32At(data, bitmapFields), infoBytes);
    const std::optional<Bytes> bits =
        atRecordOffset(data, u32At(data, bitmapFields + 8), u32At(data, bitmapFields + 12));
    if (!info || !bits) {
        return malformedRecord("bitmap past the record");
    }
    Result<std::optional<RecordDib>> dib = readDib(*info, *bits, usage == 1);
    if (!dib) {
        return dib.error();
    }
    // readDib gave no image, so nothing is drawn and the record still succeeds.
    if (!*dib) {
        return success();
    }
    // Example: for a height of 100, a source top of 10 and a height of 20 end at 30, so the top
    // becomes 100 - 30 = 70.
    if ((*dib)->bottomUp) {
        // Source rows count from the bottom of a bottom-up bitmap.
        source.moveTop((*dib)->pixels.height() - source.bottom());
    }
    return canvas_.bitmap(destination, source, std::move(**dib));
}

} // namespace vellumark::gdiplus::metafile
