// Which metadata tags a picture carries as its own description, and where
// the EXIF standard (CIPA DC-008) keeps them: GPS tags (0 to 0x1F) in the
// GPS IFD, the capture tags (exposure, dates, lens, pixel dimensions...)
// in the EXIF IFD, the descriptive baseline tags in IFD0. Tags that
// describe a file's own layout (sizes, strips, compression, offsets,
// thumbnails) belong to no picture and are none of these.
#pragma once

#include <cstdint>

namespace vellumark::codecs {

inline constexpr std::uint16_t kTagExifIfd = 0x8769;
inline constexpr std::uint16_t kTagGpsIfd = 0x8825;
inline constexpr std::uint16_t kTagInteroperabilityIfd = 0xA005;

enum class MetadataPlace { None, Primary, Exif, Gps };

constexpr MetadataPlace PlaceOfTag(std::uint32_t id) {
    if (id <= 0x001F) {
        return MetadataPlace::Gps;
    }
    switch (id) {
    case 0x010D: // DocumentName
    case 0x010E: // ImageDescription
    case 0x010F: // Make
    case 0x0110: // Model
    case 0x0112: // Orientation
    case 0x0131: // Software
    case 0x0132: // DateTime
    case 0x013B: // Artist
    case 0x013C: // HostComputer
    case 0x013E: // WhitePoint
    case 0x013F: // PrimaryChromaticities
    case 0x8298: // Copyright
        return MetadataPlace::Primary;
    case 0x829A: // ExposureTime
    case 0x829D: // FNumber
        return MetadataPlace::Exif;
    default:
        break;
    }
    const bool exposure = id >= 0x8822 && id <= 0x8835 && id != kTagGpsIfd;
    const bool capture = id >= 0x9000 && id <= 0xA4FF && id != kTagInteroperabilityIfd;
    return exposure || capture ? MetadataPlace::Exif : MetadataPlace::None;
}

// Bytes of one value of a TIFF field type; 0 for types no picture
// metadata uses here (SBYTE, SSHORT, FLOAT, DOUBLE, IFD, unknown).
constexpr std::uint32_t TiffTypeSize(std::uint16_t type) {
    switch (type) {
    case 1: // BYTE
    case 2: // ASCII
    case 7: // UNDEFINED
        return 1;
    case 3: // SHORT
        return 2;
    case 4: // LONG
    case 9: // SLONG
        return 4;
    case 5:  // RATIONAL
    case 10: // SRATIONAL
        return 8;
    default:
        return 0;
    }
}

} // namespace vellumark::codecs
