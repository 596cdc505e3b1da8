/*
 * Recognises an EMF, a placeable WMF or a plain WMF by its leading bytes and walks its records
 * into a ParsedMetafile: a header in the MetafileHeader layout plus a flat Record list of type,
 * flags, data offset and data size. parseMetafile checks the size limit, then tries EMF before the
 * two WMF forms. parseEmf unwraps EMF+ comment records through readEmfPlusRecords, so their EMF+
 * records stand in the list in place of the comment. parseWmf tags each WMF function with
 * kWmfRecordBase, which keeps it apart from EMF and EMF+ types in the same list. Each walk rejects
 * a record whose size is below its header or past the bytes, and stops after the end-of-file
 * record.
 */
#include "metafile/metafile_parser.h"

#include "metafile/metafile_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace vellumark::gdiplus::metafile {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Resolution used when the file gives none that can be used: zero or negative device pixels or
// millimetres, or a placeable header whose Inch is not positive.
constexpr float kDefaultDpi = 96.0F;
// One inch is 2540 hundredths of a millimetre, the unit of an EMF frame rectangle.
constexpr double kHundredthsOfMmPerInch = 2540.0;

// Every parse failure here is reported as InvalidParameter with a short description.
Error malformed(const char* what) {
    return Error{InvalidParameter, what};
}

// An EMF starts with an EMR_HEADER record and carries the EMF signature at offset 40. The length
// is checked first, so the signature read stays inside the header.
bool isEmf(Bytes bytes) {
    return bytes.size() >= kEmfHeaderBaseSize && u32At(bytes, 0) == kEmrHeader &&
           u32At(bytes, 40) == kEmfSignature;
}

// A placeable WMF needs its own header and a standard WMF header behind it, and starts with the
// placeable key.
bool isPlaceableWmf(Bytes bytes) {
    return bytes.size() >= kWmfPlaceableSize + kWmfHeaderSize &&
           u32At(bytes, 0) == kWmfPlaceableKey;
}

// Checks for a standard WMF header at `at`: type 1 or 2, a header length of 9 words, and one of
// the two accepted versions.
bool isWmfHeader(Bytes bytes, std::size_t at) {
    const std::uint16_t type = u16At(bytes, at);
    const std::uint16_t headerWords = u16At(bytes, at + 2);
    const std::uint16_t version = u16At(bytes, at + 4);
    return bytes.size() >= at + kWmfHeaderSize && (type == 1 || type == 2) && headerWords == 9 &&
           (version == 0x0100 || version == 0x0300);
}

// ---- EMF

struct EmfPlusHeaderFields {
    // Set from the EMF+ header record's flags; the choice between MetafileTypeEmfPlusDual and
    // MetafileTypeEmfPlusOnly rests on it.
    bool dual = false;
    std::uint32_t version = 0;
    std::uint32_t emfPlusFlags = 0;
    std::int32_t logicalDpiX = 0;
    std::int32_t logicalDpiY = 0;
};

// Appends the EMF+ records of one comment's payload. The first record of
// the first payload may be the EMF+ header, which `header` receives.
Result<void> readEmfPlusRecords(Bytes file, std::size_t begin, std::size_t length,
                                std::vector<Record>& records,
                                std::optional<EmfPlusHeaderFields>& header, bool firstPayload) {
    // Walks the payload record by record. Each size is checked against what is left of the
    // payload, so a record can never run into the next EMF record.
    std::size_t at = begin;
    const std::size_t end = begin + length;
    while (at < end) {
        if (end - at < kEmfPlusRecordHeaderSize) {
            return malformed("EMF+ record header past its comment");
        }
        const std::uint16_t type = u16At(file, at);
        const std::uint16_t flags = u16At(file, at + 2);
        const std::uint32_t size = u32At(file, at + 4);
        // The size counts the record header, so it cannot be smaller than the header. It must keep
        // records 4-byte aligned and fit inside the payload.
        if (size < kEmfPlusRecordHeaderSize || size % 4 != 0 || size > end - at) {
            return malformed("EMF+ record size");
        }
        // A piece of a continued object has its object's total size before
        // its data size; its data is reported from the total on.
        const bool piece = type == kEmfPlusObject && (flags & kObjectContinues) != 0;
        // For a piece, the reported data begins at the total-size field rather than after the
        // header.
        const std::size_t dataAt = at + (piece ? 8 : kEmfPlusRecordHeaderSize);
        std::uint32_t dataSize = u32At(file, at + 8);
        if (piece) {
            constexpr std::uint32_t kPieceHeaderSize = 16;
            if (size < kPieceHeaderSize || u32At(file, at + 12) > size - kPieceHeaderSize) {
                return malformed("EMF+ object piece size");
            }
            // The reported data covers the total-size and data-size fields plus the piece's own
            // bytes. For example, a piece with data size 100 is reported as 108 bytes from at + 8,
            // which ends at at + 116, inside a record of size at least 116.
            dataSize = u32At(file, at + 12) + 8;
        } else if (dataSize > size - kEmfPlusRecordHeaderSize) {
            return malformed("EMF+ record size");
        }
        // Only the first record of the first EMF+ comment can be the header. records already holds
        // the EMF header record at that point, hence the limit of one. The 16 bytes read are
        // version, flags and the two logical DPIs.
        if (type == kEmfPlusHeader && firstPayload && records.size() <= 1 && !header &&
            dataSize >= 16) {
            const std::size_t data = at + kEmfPlusRecordHeaderSize;
            header = EmfPlusHeaderFields{(flags & kEmfPlusHeaderDualFlag) != 0, u32At(file, data),
                                         u32At(file, data + 4), i32At(file, data + 8),
                                         i32At(file, data + 12)};
        }
        // An EMF+ record is listed with its own type and flags. Its offset is into the whole file,
        // not into the comment.
        records.push_back(Record{type, flags, static_cast<std::uint32_t>(dataAt), dataSize});
        at += size;
    }
    return success();
}

// Reads the ENHMETAHEADER fields at their fixed little-endian offsets. It is called only after
// isEmf has checked the base header length.
ENHMETAHEADER3 readEmfHeader(Bytes b) {
    ENHMETAHEADER3 h{};
    h.iType = u32At(b, 0);
    h.nSize = u32At(b, 4);
    h.rclBounds = RECTL{i32At(b, 8), i32At(b, 12), i32At(b, 16), i32At(b, 20)};
    h.rclFrame = RECTL{i32At(b, 24), i32At(b, 28), i32At(b, 32), i32At(b, 36)};
    h.dSignature = u32At(b, 40);
    h.nVersion = u32At(b, 44);
    h.nBytes = u32At(b, 48);
    h.nRecords = u32At(b, 52);
    h.nHandles = u16At(b, 56);
    h.sReserved = u16At(b, 58);
    h.nDescription = u32At(b, 60);
    h.offDescription = u32At(b, 64);
    h.nPalEntries = u32At(b, 68);
    h.szlDevice = SIZEL{i32At(b, 72), i32At(b, 76)};
    h.szlMillimeters = SIZEL{i32At(b, 80), i32At(b, 84)};
    return h;
}

// Device pixels over physical millimetres, scaled to inches. For example, 1920 pixels over 508 mm
// gives 1920 × 25.4 / 508 = 96 DPI.
float resolution(std::int32_t pixels, std::int32_t millimetres) {
    if (pixels <= 0 || millimetres <= 0) {
        return kDefaultDpi;
    }
    return static_cast<float>(pixels * 25.4 / millimetres);
}

// Converts a length in hundredths of a millimetre to pixels at `dpi`, rounded and clamped into
// INT. For example, 2540 (one inch) at 96 DPI gives 96.
INT toPixels(std::int64_t hundredthsOfMm, float dpi) {
    const double pixels =
        static_cast<double>(hundredthsOfMm) * static_cast<double>(dpi) / kHundredthsOfMmPerInch;
    return static_cast<INT>(std::clamp(std::round(pixels), -2147483648.0, 2147483647.0));
}

Result<ParsedMetafile> parseEmf(Bytes bytes) {
    ParsedMetafile parsed;
    const ENHMETAHEADER3 emf = readEmfHeader(bytes);
    // nSize is the header record's own size. It must cover the fields readEmfHeader read, stay
    // aligned, and fit in the bytes.
    if (emf.nSize < kEmfHeaderBaseSize || emf.nSize % 4 != 0 || emf.nSize > bytes.size()) {
        return malformed("EMF header size");
    }
    // Files often carry padding after EMR_EOF; a byte count past the end is
    // read as the end.
    const std::size_t end =
        emf.nBytes >= emf.nSize && emf.nBytes <= bytes.size() ? emf.nBytes : bytes.size();
    std::optional<EmfPlusHeaderFields> plus;
    bool sawEof = false;
    bool firstComment = true;
    // Stops at EMR_EOF, so any trailing bytes before `end` are never read as records.
    for (std::size_t at = 0; at < end && !sawEof;) {
        if (end - at < kEmfRecordHeaderSize) {
            return malformed("EMF record header past the end");
        }
        const std::uint32_t type = u32At(bytes, at);
        const std::uint32_t size = u32At(bytes, at + 4);
        if (size < kEmfRecordHeaderSize || size % 4 != 0 || size > end - at) {
            return malformed("EMF record size");
        }
        // The first record must be the header. Its EMF+ check and its Record entry work the same
        // as for any other record.
        if (at == 0 && type != kEmrHeader) {
            return malformed("EMF without its header record");
        }
        // An EMF+ comment is a GDI comment whose identifier sits just after the data-size field.
        const bool emfPlusComment = type == kEmrGdiComment && size >= 16 &&
                                    u32At(bytes, at + 12) == kEmfPlusCommentIdentifier;
        if (emfPlusComment) {
            // The data size counts the identifier too, so the EMF+ payload is four bytes shorter
            // and starts after it. The bound keeps at + 12 + commentBytes inside the record.
            const std::uint32_t commentBytes = u32At(bytes, at + 8);
            if (commentBytes < 4 || commentBytes > size - 12) {
                return malformed("EMF+ comment size");
            }
            if (auto read = readEmfPlusRecords(bytes, at + 16, commentBytes - 4, parsed.records,
                                               plus, firstComment);
                !read) {
                return read.error();
            }
            // Only an EMF+ comment clears this, so a plain GDI comment before the first EMF+
            // comment does not stop the header from being found.
            firstComment = false;
        } else {
            // Plain EMF records keep their EMF type number in the EmfPlusRecordType field. Their
            // data starts after the 8-byte type and size header.
            parsed.records.push_back(
                Record{static_cast<EmfPlusRecordType>(type), 0,
                       static_cast<std::uint32_t>(at + kEmfRecordHeaderSize),
                       size - static_cast<std::uint32_t>(kEmfRecordHeaderSize)});
        }
        sawEof = type == kEmrEof;
        at += size;
    }

    MetafileHeader& header = parsed.header;
    header.EmfHeader = emf;
    // Size is the byte count actually walked, which is nBytes only when that value was within the
    // file.
    header.Size = static_cast<UINT>(end);
    header.DpiX = resolution(emf.szlDevice.cx, emf.szlMillimeters.cx);
    header.DpiY = resolution(emf.szlDevice.cy, emf.szlMillimeters.cy);
    const RECTL& frame = emf.rclFrame;
    header.X = toPixels(frame.left, header.DpiX);
    header.Y = toPixels(frame.top, header.DpiY);
    // The subtraction is done in 64 bits, so a frame spanning the whole int32 range cannot
    // overflow before conversion.
    header.Width = toPixels(std::int64_t{frame.right} - frame.left, header.DpiX);
    header.Height = toPixels(std::int64_t{frame.bottom} - frame.top, header.DpiY);
    // A found EMF+ header makes this an EMF+ file. Its version and DPIs replace the EMF header's
    // version.
    if (plus) {
        header.Type = plus->dual ? MetafileTypeEmfPlusDual : MetafileTypeEmfPlusOnly;
        header.Version = plus->version;
        header.EmfPlusFlags = plus->emfPlusFlags;
        // The EMF+ record header plus the 16 data bytes read from it.
        header.EmfPlusHeaderSize = static_cast<INT>(kEmfPlusRecordHeaderSize + 16);
        header.LogicalDpiX = plus->logicalDpiX;
        header.LogicalDpiY = plus->logicalDpiY;
    } else {
        header.Type = MetafileTypeEmf;
        header.Version = emf.nVersion;
    }
    return parsed;
}

// ---- WMF

Result<ParsedMetafile> parseWmf(Bytes bytes, std::size_t headerAt,
                                const WmfPlaceableFileHeader* placeable) {
    ParsedMetafile parsed;
    // The METAHEADER fields are copied at their fixed offsets. isWmfHeader has already checked
    // that the header fits.
    METAHEADER& wmf = parsed.header.WmfHeader;
    wmf.mtType = u16At(bytes, headerAt);
    wmf.mtHeaderSize = u16At(bytes, headerAt + 2);
    wmf.mtVersion = u16At(bytes, headerAt + 4);
    wmf.mtSize = u32At(bytes, headerAt + 6);
    wmf.mtNoObjects = u16At(bytes, headerAt + 10);
    wmf.mtMaxRecord = u32At(bytes, headerAt + 12);
    wmf.mtNoParameters = u16At(bytes, headerAt + 16);

    std::optional<std::pair<std::int16_t, std::int16_t>> windowOrigin;
    std::optional<std::pair<std::int16_t, std::int16_t>> windowExtent;
    bool sawEof = false;
    // Records start right after the standard header and end at the end of the bytes or after
    // META_EOF, whichever comes first. mtSize does not bound the walk.
    for (std::size_t at = headerAt + kWmfHeaderSize; at < bytes.size() && !sawEof;) {
        if (bytes.size() - at < kWmfRecordHeaderSize) {
            return malformed("WMF record header past the end");
        }
        // WMF sizes count 16-bit words. The product is taken in 64 bits, so a huge 32-bit word
        // count cannot wrap before the bounds check.
        const std::uint64_t size = std::uint64_t{u32At(bytes, at)} * 2;
        const std::uint16_t function = u16At(bytes, at + 4);
        if (size < kWmfRecordHeaderSize || size > bytes.size() - at) {
            return malformed("WMF record size");
        }
        const std::size_t data = at + kWmfRecordHeaderSize;
        const std::size_t dataSize = static_cast<std::size_t>(size) - kWmfRecordHeaderSize;
        // The parameters of these two records are y, then x.
        if (function == kWmfSetWindowOrg && dataSize >= 4 && !windowOrigin) {
            // Stored as (x, y): the second parameter is x. Only the first SetWindowOrg and the
            // first SetWindowExt are kept.
            windowOrigin.emplace(i16At(bytes, data + 2), i16At(bytes, data));
        } else if (function == kWmfSetWindowExt && dataSize >= 4 && !windowExtent) {
            windowExtent.emplace(i16At(bytes, data + 2), i16At(bytes, data));
        }
        // The base bit marks the type as WMF, so the player can send it to its WMF player; the low
        // 16 bits keep the function number.
        parsed.records.push_back(Record{static_cast<EmfPlusRecordType>(kWmfRecordBase | function),
                                        0, static_cast<std::uint32_t>(data),
                                        static_cast<std::uint32_t>(dataSize)});
        sawEof = function == kWmfEof;
        at += static_cast<std::size_t>(size);
    }

    MetafileHeader& header = parsed.header;
    header.Version = wmf.mtVersion;
    // mtSize is in words and is kept only if it fits the bytes. A larger value reports Size 0
    // rather than a size past the data.
    header.Size = wmf.mtSize <= bytes.size() / 2 ? wmf.mtSize * 2 : 0;
    if (placeable != nullptr) {
        header.Type = MetafileTypeWmfPlaceable;
        // With a placeable header, the bounding box is taken as it stands, in units of which there
        // are Inch per inch.
        const float dpi = placeable->Inch > 0 ? static_cast<float>(placeable->Inch) : kDefaultDpi;
        header.DpiX = dpi;
        header.DpiY = dpi;
        header.X = placeable->BoundingBoxLeft;
        header.Y = placeable->BoundingBoxTop;
        header.Width = placeable->BoundingBoxRight - placeable->BoundingBoxLeft;
        header.Height = placeable->BoundingBoxBottom - placeable->BoundingBoxTop;
    } else {
        // Without a placeable header the window the file sets up is its
        // frame, in pixels of the default resolution.
        header.Type = MetafileTypeWmf;
        header.DpiX = kDefaultDpi;
        header.DpiY = kDefaultDpi;
        if (windowOrigin) {
            header.X = windowOrigin->first;
            header.Y = windowOrigin->second;
        }
        if (windowExtent) {
            // A window extent may be negative to flip an axis, so only its magnitude is kept as
            // the size.
            header.Width = std::abs(windowExtent->first);
            header.Height = std::abs(windowExtent->second);
        }
    }
    return parsed;
}

// Reads the placeable header's fields at their fixed offsets. The caller has checked the length
// through isPlaceableWmf.
WmfPlaceableFileHeader readPlaceable(Bytes b) {
    WmfPlaceableFileHeader p{};
    p.Key = u32At(b, 0);
    p.Hmf = i16At(b, 4);
    p.BoundingBoxLeft = i16At(b, 6);
    p.BoundingBoxTop = i16At(b, 8);
    p.BoundingBoxRight = i16At(b, 10);
    p.BoundingBoxBottom = i16At(b, 12);
    p.Inch = i16At(b, 14);
    p.Reserved = u32At(b, 16);
    p.Checksum = i16At(b, 20);
    return p;
}

} // namespace

// A cheap check on the leading bytes only; parseMetafile can still reject bytes that pass it.
bool looksLikeMetafile(std::span<const std::uint8_t> bytes) {
    return isEmf(bytes) || isPlaceableWmf(bytes) || isWmfHeader(bytes, 0);
}

Result<ParsedMetafile> parseMetafile(std::span<const std::uint8_t> bytes,
                                     const WmfPlaceableFileHeader* placeable) {
    // The size limit is checked before any parsing, so an oversized input fails with OutOfMemory
    // even when its layout is valid.
    if (bytes.size() > kMaxMetafileBytes) {
        return Error{OutOfMemory, "metafile over the reader's size limit"};
    }
    if (isEmf(bytes)) {
        return parseEmf(bytes);
    }
    if (isPlaceableWmf(bytes)) {
        const WmfPlaceableFileHeader own = readPlaceable(bytes);
        if (!isWmfHeader(bytes, kWmfPlaceableSize)) {
            return malformed("WMF header after the placeable header");
        }
        // A placeable header passed in by the caller takes precedence over the one stored in the
        // file.
        return parseWmf(bytes, kWmfPlaceableSize, placeable != nullptr ? placeable : &own);
    }
    if (isWmfHeader(bytes, 0)) {
        // A plain WMF takes its frame from `placeable` if one is given, and otherwise from its
        // window records.
        return parseWmf(bytes, 0, placeable);
    }
    return malformed("not a metafile");
}

} // namespace vellumark::gdiplus::metafile
