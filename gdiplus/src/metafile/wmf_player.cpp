/*
 * Plays WMF records one at a time. Each record is dispatched by its function number to the
 * device-context state, the object table or the canvas. The constructor maps the window onto the
 * frame. Before reading parameters, play checks that the record is long enough and returns
 * malformedRecord if it is short. State records write straight into dc_.state(). Object records
 * take the first free slot of table_, so the indexes used by SelectObject and DeleteObject line
 * up. Drawing records pass decoded geometry to canvas_. Separate helpers parse the variable-length
 * records: poly-polygons, fonts, text and bitmaps.
 */
#include "metafile/wmf_player.h"

#include "metafile/classic_fields.h"
#include "metafile/metafile_dib.h"
#include "metafile/metafile_format.h"

namespace vellumark::gdiplus::metafile {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Function numbers (META_*).
enum WmfRecord : std::uint16_t {
    kSaveDC = 0x001E,
    kCreatePalette = 0x00F7,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetPolyFillMode = 0x0106,
    kRestoreDC = 0x0127,
    kSelectObject = 0x012D,
    kSetTextAlign = 0x012E,
    kDibCreatePatternBrush = 0x0142,
    kDeleteObject = 0x01F0,
    kCreatePatternBrush = 0x01F9,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kOffsetWindowOrg = 0x020F,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kOffsetClipRgn = 0x0220,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kScaleWindowExt = 0x0410,
    kExcludeClipRect = 0x0415,
    kIntersectClipRect = 0x0416,
    kEllipse = 0x0418,
    kRectangle = 0x041B,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kRoundRect = 0x061C,
    kPatBlt = 0x061D,
    kCreateRegion = 0x06FF,
    kArc = 0x0817,
    kPie = 0x081A,
    kChord = 0x0830,
    kDibBitBlt = 0x0940,
    kExtTextOut = 0x0A32,
    kDibStretchBlt = 0x0B41,
    kSetDibToDev = 0x0D33,
    kStretchDib = 0x0F43,
};

// The i-th 16-bit parameter.
qreal param(Bytes data, std::size_t i) {
    // Parameters are signed 16-bit words, so parameter 3 starts at byte 6.
    return i16At(data, i * 2);
}

// A rectangle given as bottom, right, top, left from parameter `i`.
QRectF boxAt(Bytes data, std::size_t i) {
    // Parameters 10, 20, 30, 40 at i mean bottom 10, right 20, top 30 and left 40. They are passed
    // to edges as left, top, right, bottom.
    return edges(param(data, i + 3), param(data, i + 2), param(data, i + 1), param(data, i));
}

// A point given as y, x from parameter `i`.
QPointF pointAt(Bytes data, std::size_t i) {
    // Words 5 and 7 at i give the point (7, 5).
    return QPointF(param(data, i + 1), param(data, i));
}

} // namespace

// The object table gets the header's mtNoObjects slots. Window and viewport both start as the
// frame, so logical coordinates first map onto the frame unchanged.
WmfPlayer::WmfPlayer(HandleTable& objects, GpGraphics surface, const QTransform& toDestination,
                     const MetafileHeader& header, const QRectF& frame)
    : dc_(static_cast<qreal>(header.DpiX), static_cast<qreal>(header.DpiY)),
      table_(header.WmfHeader.mtNoObjects), canvas_(objects, surface, toDestination, dc_) {
    GdiState& state = dc_.state();
    // Until a SetMapMode asks for isotropic, the window's x and y scale onto the frame
    // independently.
    state.mapMode = kMapAnisotropic;
    state.windowOrigin = state.viewportOrigin = frame.topLeft();
    state.windowExtent = state.viewportExtent = frame.size();
}

Result<void> WmfPlayer::play(std::uint16_t function, Bytes data) {
    // Records name their parameter count in the function's high byte; any
    // record shorter than what is read here is malformed.
    const auto need = [&](std::size_t params) { return data.size() >= params * 2; };
    GdiState& state = dc_.state();
    switch (function) {
    case kSetBkColor:
    case kSetTextColor:
        // A colour is one 32-bit value spanning two words, read from byte 0.
        if (!need(2)) {
            return malformedRecord("colour record");
        }
        (function == kSetBkColor ? state.backgroundColor : state.textColor) = u32At(data, 0);
        return success();
    case kSetBkMode:
    case kSetPolyFillMode:
        // Background mode and polygon fill mode accept only 1 or 2; a value such as 0 or 3 fails
        // the record instead of being ignored.
        if (!need(1) || u16At(data, 0) < 1 || u16At(data, 0) > 2) {
            return malformedRecord("mode record");
        }
        (function == kSetBkMode ? state.backgroundMode : state.polyFillMode) = u16At(data, 0);
        return success();
    case kSetMapMode:
        if (!need(1)) {
            return malformedRecord("mapping mode record");
        }
        // Any other value, including an unknown one, becomes anisotropic, since only these two
        // modes are told apart.
        state.mapMode = u16At(data, 0) == kMapIsotropic ? kMapIsotropic : kMapAnisotropic;
        return success();
    case kSetTextAlign:
        if (!need(1)) {
            return malformedRecord("text align record");
        }
        state.textAlign = u16At(data, 0);
        return success();
    case kSetWindowOrg:
    case kOffsetWindowOrg:
    case kSetWindowExt:
        if (!need(2)) {
            return malformedRecord("window record");
        }
        if (function == kSetWindowOrg) {
            // SetWindowOrg with words 10 and 20 sets the origin to (20, 10). OffsetWindowOrg adds
            // the same pair to the current origin instead.
            state.windowOrigin = pointAt(data, 0);
        } else if (function == kOffsetWindowOrg) {
            state.windowOrigin += pointAt(data, 0);
        } else {
            // Extents are reversed too: word 0 is the height and word 1 the width.
            state.windowExtent = QSizeF(param(data, 1), param(data, 0));
        }
        return success();
    case kScaleWindowExt: {
        // yDenom, yNum, xDenom, xNum.
        if (!need(4) || param(data, 0) == 0 || param(data, 2) == 0) {
            return malformedRecord("window scaling record");
        }
        // An extent of 100 by 50 with words 2, 1, 4, 1 becomes 100 * 1 / 4 = 25 wide and 50 * 1 /
        // 2 = 25 high. Zero denominators were rejected above.
        state.windowExtent = QSizeF(state.windowExtent.width() * param(data, 3) / param(data, 2),
                                    state.windowExtent.height() * param(data, 1) / param(data, 0));
        return success();
    }
    case kMoveTo:
    case kLineTo:
        if (!need(2)) {
            return malformedRecord("line record");
        }
        if (function == kMoveTo) {
            // MoveTo only sets the canvas's current position and cannot fail; LineTo draws and may
            // return an error.
            canvas_.moveTo(pointAt(data, 0));
            return success();
        }
        return canvas_.lineTo(pointAt(data, 0));
    case kExcludeClipRect:
    case kIntersectClipRect:
        if (!need(4)) {
            return malformedRecord("clip rectangle record");
        }
        return function == kExcludeClipRect ? canvas_.excludeClip(boxAt(data, 0))
                                            : canvas_.intersectClip(boxAt(data, 0));
    case kOffsetClipRgn:
        if (!need(2)) {
            return malformedRecord("clip offset record");
        }
        canvas_.offsetClip(pointAt(data, 0));
        return success();
    case kSaveDC:
        return dc_.save();
    case kRestoreDC:
        if (!need(1)) {
            return malformedRecord("restore record");
        }
        // The parameter is read signed, so a negative GDI restore value, which counts back from
        // the current state, reaches dc_.restore with its sign.
        return dc_.restore(i16At(data, 0));
    case kRectangle:
    case kEllipse:
        if (!need(4)) {
            return malformedRecord("box record");
        }
        return function == kRectangle ? canvas_.rectangle(boxAt(data, 0))
                                      : canvas_.ellipse(boxAt(data, 0));
    case kRoundRect:
        if (!need(6)) {
            return malformedRecord("round rectangle record");
        }
        // Words 0 and 1 hold the corner ellipse's height and width; the box follows from word 2.
        return canvas_.roundRect(boxAt(data, 2), QSizeF(param(data, 1), param(data, 0)));
    case kArc:
    case kPie:
    case kChord: {
        if (!need(8)) {
            return malformedRecord("arc record");
        }
        const ArcShape shape = function == kChord
                                   ? ArcShape::Chord
                                   : (function == kPie ? ArcShape::Pie : ArcShape::Arc);
        // Words 0 and 1 hold the end point, words 2 and 3 the start point, and words 4 to 7 the
        // box. The canvas receives them in GDI call order: box, start, end.
        return canvas_.arc(shape, boxAt(data, 4), pointAt(data, 2), pointAt(data, 0));
    }
    case kPolygon:
    case kPolyline: {
        if (!need(1)) {
            return malformedRecord("poly record");
        }
        // Word 0 is the point count and the points begin at byte 2. pointsAt returns an error
        // result, which is passed on, when the points cannot be read.
        Result<QPolygonF> points = pointsAt(data, 2, u16At(data, 0), 2);
        if (!points) {
            return points.error();
        }
        return function == kPolygon ? canvas_.polygon(*points) : canvas_.polyline(*points);
    }
    case kPolyPolygon:
        return polyPolygon(data);
    case kSelectObject:
    case kDeleteObject:
        if (!need(1)) {
            return malformedRecord("object record");
        }
        // Both index into table_. Erasing frees a slot, which the next create record can fill
        // through putFirstFree.
        return function == kSelectObject ? selectObject(u16At(data, 0))
                                         : table_.erase(u16At(data, 0));
    case kCreatePenIndirect:
        if (!need(5)) {
            return malformedRecord("pen record");
        }
        // Reads the pen's style at byte 0, the x of its width at byte 2 and its colour at byte 6;
        // the y of the width, at byte 4, is skipped.
        return table_.putFirstFree(GdiPen{u16At(data, 0), i16At(data, 2), u32At(data, 6), {}});
    case kCreateBrushIndirect:
        if (!need(4)) {
            return malformedRecord("brush record");
        }
        // Reads the brush's style at byte 0, its colour at bytes 2 to 5 and its hatch at byte 6.
        // Four words cover all eight bytes.
        return table_.putFirstFree(GdiBrush{u16At(data, 0), u32At(data, 2), u16At(data, 6), {}});
    case kDibCreatePatternBrush: {
        // Style, colour usage, then the packed bitmap.
        if (!need(2)) {
            return malformedRecord("pattern brush record");
        }
        // The packed bitmap starts after the two words, at byte 4. A usage of 1 means the colour
        // table holds palette indexes.
        Result<std::optional<RecordDib>> dib = readPackedDib(data.subspan(4), u16At(data, 2) == 1);
        if (!dib) {
            return dib.error();
        }
        GdiBrush brush{kBrushPattern, 0, 0, {}};
        // When readPackedDib gives no picture, the brush is still stored without a pattern, so the
        // slot numbering stays in step.
        if (*dib) {
            brush.pattern = (*dib)->picture();
        }
        return table_.putFirstFree(std::move(brush));
    }
    case kCreatePatternBrush:
    case kCreatePalette:
    case kCreateRegion:
        // Kept so that later objects land in the slots the file expects.
        return table_.putFirstFree(GdiObject{});
    case kCreateFontIndirect:
        return createFont(data);
    case kTextOut:
    case kExtTextOut:
        return textOut(data, function == kExtTextOut);
    case kPatBlt:
        // rop, height, width, y, x.
        if (!need(6)) {
            return malformedRecord("pattern blit record");
        }
        // Words 5 down to 2 give x, y, width and height. The raster operation is the 32-bit value
        // in words 0 and 1.
        return canvas_.patternBlit(
            QRectF(param(data, 5), param(data, 4), param(data, 3), param(data, 2)), u32At(data, 0));
    case kDibBitBlt:
    case kDibStretchBlt:
    case kStretchDib:
    case kSetDibToDev:
        return bitmap(function, data);
    default:
        return success(); // end of file, and what does not draw
    }
}

Result<void> WmfPlayer::polyPolygon(Bytes data) {
    if (data.size() < 2) {
        return malformedRecord("poly-polygon record");
    }
    const std::uint16_t figures = u16At(data, 0);
    // Each figure needs one count word after the first word, so a figure count larger than the
    // remaining words fails before any count is read.
    if (figures > (data.size() - 2) / 2) {
        return malformedRecord("figure count past the record");
    }
    // Summed in 64 bits, so even 65535 counts of 65535 cannot overflow before pointsAt checks the
    // total against the record.
    std::uint64_t total = 0;
    for (std::uint16_t i = 0; i < figures; ++i) {
        total += u16At(data, 2 + std::size_t{i} * 2);
    }
    // The points follow the count words: with 2 figures they begin at byte 2 + 4 = 6.
    Result<QPolygonF> points = pointsAt(data, 2 + std::size_t{figures} * 2, total, 2);
    if (!points) {
        return points.error();
    }
    std::vector<QPolygonF> shapes;
    qsizetype used = 0;
    for (std::uint16_t i = 0; i < figures; ++i) {
        const std::uint16_t count = u16At(data, 2 + std::size_t{i} * 2);
        // Each figure takes the next count points from the shared list in order. Counts of 3 and 4
        // take points 0 to 2, then 3 to 6.
        shapes.push_back(points->mid(used, count));
        used += count;
    }
    return canvas_.polyPolygon(shapes);
}

Result<void> WmfPlayer::selectObject(std::uint16_t index) {
    Result<const GdiObject*> held = table_.get(index);
    if (!held) {
        return held.error();
    }
    dc_.select(**held);
    return success();
}

Result<void> WmfPlayer::createFont(Bytes data) {
    // height, width, escapement, orientation, weight, italic, underline,
    // strike-out, four more bytes, then the face name (up to 32 bytes).
    constexpr std::size_t kFaceAt = 18;
    if (data.size() < kFaceAt) {
        return malformedRecord("font record");
    }
    QString face;
    // The face name stops at the first zero byte, after 32 bytes, or at the end of the record,
    // whichever comes first. Each byte becomes the character with the same code.
    for (std::size_t i = kFaceAt; i < data.size() && i < kFaceAt + 32 && data[i] != 0; ++i) {
        face.append(QChar(data[i]));
    }
    // Reads height, escapement and weight from bytes 0, 4 and 8; width and orientation are not
    // kept. Italic, underline and strike-out are single bytes at 10, 11 and 12, and any nonzero
    // value counts as set.
    return table_.putFirstFree(GdiFont{i16At(data, 0), i16At(data, 4), i16At(data, 8),
                                       data[10] != 0, data[11] != 0, data[12] != 0, face});
}

Result<void> WmfPlayer::textOut(Bytes data, bool extended) {
    TextRun run;
    std::size_t stringAt = 2;
    std::uint16_t length = 0;
    if (extended) {
        // y, x, length, options, [rectangle], string, [advances].
        if (data.size() < 8) {
            return malformedRecord("text record");
        }
        run.reference = pointAt(data, 0);
        length = u16At(data, 4);
        run.options = u16At(data, 6);
        stringAt = 8;
        // A rectangle is present only when the opaque or clipped option is set. It then takes
        // words 4 to 7 and moves the string to byte 16.
        if ((run.options & (kTextOpaque | kTextClipped)) != 0) {
            if (data.size() < 16) {
                return malformedRecord("text rectangle past the record");
            }
            // This rectangle is stored left, top, right, bottom in plain order, so it is read
            // directly rather than through boxAt's reversed layout.
            run.rect = edges(param(data, 4), param(data, 5), param(data, 6), param(data, 7));
            stringAt = 16;
        }
    } else {
        // length, string (padded to a whole word), y, x.
        if (data.size() < 2) {
            return malformedRecord("text record");
        }
        length = u16At(data, 0);
    }
    // The string fills whole words, so a length of 5 takes 6 bytes.
    const std::size_t padded = (std::size_t{length} + 1) / 2 * 2;
    // TextOut must hold the padded string plus the y and x words after it. ExtTextOut only needs
    // its unpadded string here, because its advances are optional.
    if (stringAt + (extended ? length : padded + 4) > data.size()) {
        return malformedRecord("text past the record");
    }
    std::u16string text;
    for (std::size_t i = 0; i < length; ++i) {
        // Each byte becomes one UTF-16 unit with no code-page conversion.
        text.push_back(static_cast<char16_t>(data[stringAt + i]));
    }
    run.text = text;
    if (!extended) {
        // In TextOut the position follows the padded string; with length 5 it is read at byte 2 +
        // 6 = 8.
        run.reference = pointAt(data.subspan(stringAt + padded), 0);
    } else if (const std::size_t dxAt = stringAt + padded;
               dxAt + std::size_t{length} * 2 <= data.size()) {
        for (std::size_t i = 0; i < length; ++i) {
            run.advances.push_back(i16At(data, dxAt + i * 2));
        }
    }
    return canvas_.text(run);
}

Result<void> WmfPlayer::bitmap(std::uint16_t function, Bytes data) {
    // The parameters before the bitmap, and where the destination and
    // source sit among them (parameter numbers, as y then x, height then
    // width).
    struct Layout {
        std::size_t dibAt;
        std::size_t destination;
        std::size_t destinationSize;
        std::size_t source;
        std::size_t sourceSize;
        std::size_t usage; // 0 for records that have none
        std::size_t ropWords;
    };
    // dibAt is a byte offset, while the other fields are parameter numbers. ropWords is nonzero
    // only when the record starts with a 32-bit raster operation.
    Layout l{};
    switch (function) {
    case kDibBitBlt:
        l = {16, 6, 4, 2, 4, 0, 2}; // rop, ySrc, xSrc, height, width, yDest, xDest
        break;
    case kDibStretchBlt:
        l = {20, 8, 6, 4, 2, 0, 2}; // rop, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest
        break;
    case kStretchDib:
        l = {22, 9, 7, 5, 3, 2, 2}; // rop, usage, srcH, srcW, ySrc, xSrc, destH, destW, y, x
        break;
    default:
        l = {18, 7, 5, 3, 5, 0, 0}; // usage, scans, start, yDib, xDib, h, w, yDest, xDest
        break;
    }
    if (data.size() < l.dibAt) {
        return malformedRecord("bitmap record");
    }
    // SetDIBitsToDevice carries no raster operation, so its pixels are always copied as they are.
    const std::uint32_t rop = l.ropWords != 0 ? u32At(data, 0) : kRopSourceCopy;
    const QPointF at = pointAt(data, l.destination);
    const QSizeF sourceSize(param(data, l.sourceSize + 1), param(data, l.sourceSize));
    // DibBitBlt and SetDIBitsToDevice do not scale: the destination takes the source's width and
    // height.
    const QSizeF size =
        function == kSetDibToDev || function == kDibBitBlt
            ? sourceSize
            : QSizeF(param(data, l.destinationSize + 1), param(data, l.destinationSize));
    QRectF source(pointAt(data, l.source), sourceSize);
    // The usage word is word 0 for SetDIBitsToDevice and word 2 for StretchDIB, behind its raster
    // operation. The two blit records have no usage word, so they never use palette indexes.
    const bool paletteIndexes = function == kSetDibToDev
                                    ? u16At(data, 0) == 1
                                    : (l.usage != 0 && u16At(data, l.usage * 2) == 1);
    // Word 2 here is the starting scan line, and any nonzero value is skipped.
    if (function == kSetDibToDev && u16At(data, 4) != 0) {
        return success(); // later bands of a banded bitmap are not put together
    }
    // Blits without a bitmap are shorter by the bitmap and one reserved
    // word: they fill with the brush.
    if (function != kStretchDib && function != kSetDibToDev && data.size() < l.dibAt + 40) {
        return canvas_.patternBlit(QRectF(at, size), rop);
    }
    Result<std::optional<RecordDib>> dib = readPackedDib(data.subspan(l.dibAt), paletteIndexes);
    if (!dib) {
        return dib.error();
    }
    // When readPackedDib gives no picture, nothing is drawn and the record still succeeds.
    if (!*dib) {
        return success();
    }
    // A bottom-up bitmap stores its last row first, so the source rectangle is flipped vertically.
    // In a 100-row bitmap, rows 10 to 30 become rows 70 to 90.
    if ((*dib)->bottomUp) {
        source.moveTop((*dib)->pixels.height() - source.bottom());
    }
    return canvas_.bitmap(QRectF(at, size), source, std::move(**dib));
}

} // namespace vellumark::gdiplus::metafile
