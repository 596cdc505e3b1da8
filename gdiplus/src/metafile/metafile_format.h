// The published numbers of the three metafile formats the library reads and
// writes: enhanced metafiles (EMF), the EMF+ records that travel inside EMF
// comment records, and Windows metafiles (WMF, with or without the placeable
// header), plus little-endian access to their fields.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace vellumark::gdiplus::metafile {

// ---- EMF
inline constexpr std::uint32_t kEmrHeader = 1;
inline constexpr std::uint32_t kEmrEof = 14;
inline constexpr std::uint32_t kEmrGdiComment = 70;
inline constexpr std::uint32_t kEmrMaxType = 122;
// " EMF" in the header's signature field.
inline constexpr std::uint32_t kEmfSignature = 0x464D4520;
inline constexpr std::uint32_t kEmfVersion = 0x10000;
// The header record up to and including szlMillimeters; later fields are
// optional extensions.
inline constexpr std::size_t kEmfHeaderBaseSize = 88;
inline constexpr std::size_t kEmfHeaderWithMicrometersSize = 108;
inline constexpr std::size_t kEmfRecordHeaderSize = 8;

// ---- EMF+ (inside EMR_GDICOMMENT records whose data starts with "EMF+")
inline constexpr std::uint32_t kEmfPlusCommentIdentifier = 0x2B464D45;
inline constexpr std::size_t kEmfPlusRecordHeaderSize = 12;
inline constexpr std::uint32_t kEmfPlusVersion = 0xDBC01002;
// Flag of the EMF+ header record: EMF records describe the same picture.
inline constexpr std::uint16_t kEmfPlusHeaderDualFlag = 0x0001;
// Flag of the EMF+ header's EmfPlusFlags: recorded against a video display.
inline constexpr std::uint32_t kEmfPlusVideoDisplayFlag = 0x00000001;

enum EmfPlusRecord : std::uint16_t {
    kEmfPlusHeader = 0x4001,
    kEmfPlusEndOfFile = 0x4002,
    kEmfPlusComment = 0x4003,
    kEmfPlusGetDC = 0x4004,
    kEmfPlusObject = 0x4008,
    kEmfPlusClear = 0x4009,
    kEmfPlusFillRects = 0x400A,
    kEmfPlusDrawRects = 0x400B,
    kEmfPlusFillPolygon = 0x400C,
    kEmfPlusDrawLines = 0x400D,
    kEmfPlusFillEllipse = 0x400E,
    kEmfPlusDrawEllipse = 0x400F,
    kEmfPlusFillPie = 0x4010,
    kEmfPlusDrawPie = 0x4011,
    kEmfPlusDrawArc = 0x4012,
    kEmfPlusFillRegion = 0x4013,
    kEmfPlusFillPath = 0x4014,
    kEmfPlusDrawPath = 0x4015,
    kEmfPlusFillClosedCurve = 0x4016,
    kEmfPlusDrawClosedCurve = 0x4017,
    kEmfPlusDrawCurve = 0x4018,
    kEmfPlusDrawBeziers = 0x4019,
    kEmfPlusDrawImage = 0x401A,
    kEmfPlusDrawImagePoints = 0x401B,
    kEmfPlusDrawString = 0x401C,
    kEmfPlusSetRenderingOrigin = 0x401D,
    kEmfPlusSetAntiAliasMode = 0x401E,
    kEmfPlusSetTextRenderingHint = 0x401F,
    kEmfPlusSetTextContrast = 0x4020,
    kEmfPlusSetInterpolationMode = 0x4021,
    kEmfPlusSetPixelOffsetMode = 0x4022,
    kEmfPlusSetCompositingMode = 0x4023,
    kEmfPlusSetCompositingQuality = 0x4024,
    kEmfPlusSave = 0x4025,
    kEmfPlusRestore = 0x4026,
    kEmfPlusBeginContainer = 0x4027,
    kEmfPlusBeginContainerNoParams = 0x4028,
    kEmfPlusEndContainer = 0x4029,
    kEmfPlusSetWorldTransform = 0x402A,
    kEmfPlusResetWorldTransform = 0x402B,
    kEmfPlusMultiplyWorldTransform = 0x402C,
    kEmfPlusTranslateWorldTransform = 0x402D,
    kEmfPlusScaleWorldTransform = 0x402E,
    kEmfPlusRotateWorldTransform = 0x402F,
    kEmfPlusSetPageTransform = 0x4030,
    kEmfPlusResetClip = 0x4031,
    kEmfPlusSetClipRect = 0x4032,
    kEmfPlusSetClipPath = 0x4033,
    kEmfPlusSetClipRegion = 0x4034,
    kEmfPlusOffsetClip = 0x4035,
    kEmfPlusDrawDriverString = 0x4036,
};

// The object types of EmfPlusObject records (bits 8-14 of the flags).
enum EmfPlusObjectType : std::uint8_t {
    kObjectBrush = 1,
    kObjectPen = 2,
    kObjectPath = 3,
    kObjectRegion = 4,
    kObjectImage = 5,
    kObjectFont = 6,
    kObjectStringFormat = 7,
    kObjectImageAttributes = 8,
    kObjectCustomLineCap = 9,
};
// Flag of EmfPlusObject records: the object goes on in the next record
// (continued_object.h).
inline constexpr std::uint16_t kObjectContinues = 0x8000;
// EMF+ object ids are 0 to 63.
inline constexpr std::uint32_t kEmfPlusObjectSlots = 64;

// ---- WMF
inline constexpr std::uint32_t kWmfPlaceableKey = 0x9AC6CDD7;
inline constexpr std::size_t kWmfPlaceableSize = 22;
inline constexpr std::size_t kWmfHeaderSize = 18;
inline constexpr std::size_t kWmfRecordHeaderSize = 6;
inline constexpr std::uint16_t kWmfEof = 0x0000;
inline constexpr std::uint16_t kWmfSetWindowOrg = 0x020B;
inline constexpr std::uint16_t kWmfSetWindowExt = 0x020C;
// Enumeration reports WMF records as their function number with this bit.
inline constexpr std::uint32_t kWmfRecordBase = 0x10000;

// ---- Little-endian fields. Callers check the span's size first; these
// read nothing past its end and give 0 there.
inline std::uint16_t u16At(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 2) {
        return 0;
    }
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}
inline std::uint32_t u32At(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 4) {
        return 0;
    }
    return static_cast<std::uint32_t>(bytes[offset]) |
           (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}
inline std::int32_t i32At(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::int32_t>(u32At(bytes, offset));
}
inline std::int16_t i16At(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::int16_t>(u16At(bytes, offset));
}
inline float f32At(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::bit_cast<float>(u32At(bytes, offset));
}

} // namespace vellumark::gdiplus::metafile
