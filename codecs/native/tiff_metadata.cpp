/*
 * Reads a classic TIFF's header, then copies entries of its first IFD, and of the EXIF and GPS
 * IFDs that IFD points at, into the picture as property items with every multi-byte number
 * rewritten little-endian. FileView does the bounds checks and byte-order reads that the passes
 * share. ReadIfd walks one IFD, taking a filter that picks which tags become properties, and hands
 * back the sub-IFD pointers it met. Pointers are followed only from the first IFD, each once.
 */
#include "codecs/native/tiff_metadata.h"

#include "codecs/metadata_tags.h"
#include "codecs/native/property_items.h"

#include <algorithm>
#include <optional>

namespace vellumark::codecs::native {

namespace {

// Reads 16- and 32-bit numbers in the file's byte order; u16 and u32 do no bounds checks, so
// callers test holds first.
class FileView {
public:
    FileView(std::span<const std::uint8_t> bytes, bool bigEndian)
        : bytes_(bytes), bigEndian_(bigEndian) {}

    bool holds(std::uint64_t at, std::uint64_t length) const {
        // Comparing length with what is left after at, instead of computing at + length, keeps a
        // huge offset from wrapping past the check.
        return at <= bytes_.size() && length <= bytes_.size() - at;
    }
    std::uint16_t u16(std::size_t at) const {
        const unsigned a = bytes_[at];
        const unsigned b = bytes_[at + 1];
        return static_cast<std::uint16_t>(bigEndian_ ? (a << 8 | b) : (b << 8 | a));
    }
    // Bytes 01 02 03 04 read as 0x01020304 big-endian and as 0x04030201 little-endian.
    std::uint32_t u32(std::size_t at) const {
        const std::uint32_t high = u16(bigEndian_ ? at : at + 2);
        const std::uint32_t low = u16(bigEndian_ ? at + 2 : at);
        return high << 16 | low;
    }
    bool bigEndian() const { return bigEndian_; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    std::span<const std::uint8_t> bytes_;
    bool bigEndian_;
};

// A value's bytes with each number turned little-endian, as property items
// hold them.
std::vector<std::uint8_t> LittleEndianValue(const FileView& file, std::size_t at,
                                            std::size_t length, std::uint16_t type) {
    std::vector<std::uint8_t> value(file.bytes().begin() + static_cast<std::ptrdiff_t>(at),
                                    file.bytes().begin() +
                                        static_cast<std::ptrdiff_t>(at + length));
    // RATIONALs are two LONGs, each swapped on its own.
    const std::size_t word = std::min<std::size_t>(TiffTypeSize(type), 4);
    if (file.bigEndian() && word > 1) {
        for (std::size_t i = 0; i + word <= value.size(); i += word) {
            std::reverse(value.begin() + static_cast<std::ptrdiff_t>(i),
                         value.begin() + static_cast<std::ptrdiff_t>(i + word));
        }
    }
    return value;
}

struct SubIfds {
    std::optional<std::uint32_t> exif;
    std::optional<std::uint32_t> gps;
};

// Adds the IFD's entries `wanted` takes; returns the sub-IFD pointers it holds.
template <typename Wanted>
SubIfds ReadIfd(const FileView& file, std::uint32_t offset, Wanted wanted, NativePicture& picture) {
    SubIfds pointers;
    if (!file.holds(offset, 2)) {
        return pointers;
    }
    const std::uint32_t count = file.u16(offset);
    // 2ull and 12ull keep the offset and table size in 64 bits so the check cannot wrap; one holds
    // test covers the whole entry table.
    if (count > kMaxIfdEntries || !file.holds(offset + 2ull, 12ull * count)) {
        return pointers;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = offset + 2 + 12 * std::size_t{i};
        const std::uint16_t id = file.u16(entry);
        const std::uint16_t type = file.u16(entry + 2);
        const std::uint64_t length = std::uint64_t{file.u32(entry + 4)} * TiffTypeSize(type);
        // EXIF and GPS pointers are taken whatever `wanted` says and never become properties; one
        // whose value is not exactly 4 bytes is treated as an ordinary entry.
        if ((id == kTagExifIfd || id == kTagGpsIfd) && length == 4) {
            (id == kTagExifIfd ? pointers.exif : pointers.gps) = file.u32(entry + 8);
            continue;
        }
        if (length == 0 || !wanted(id)) {
            continue;
        }
        // Values of up to 4 bytes sit in the entry's own value field, and longer ones at the
        // offset stored there. An entry whose value runs past the end is skipped while the rest of
        // the IFD is still read.
        const std::uint64_t at = length <= 4 ? entry + 8 : file.u32(entry + 8);
        if (file.holds(at, length)) {
            AddProperty(picture, {id, type,
                                  LittleEndianValue(file, static_cast<std::size_t>(at),
                                                    static_cast<std::size_t>(length), type)});
        }
    }
    return pointers;
}

} // namespace

void ReadTiffMetadata(std::span<const std::uint8_t> bytes, NativePicture& picture) {
    if (bytes.size() < 8 || bytes[0] != bytes[1] || (bytes[0] != 'I' && bytes[0] != 'M')) {
        return;
    }
    const FileView file(bytes, bytes[0] == 'M');
    if (file.u16(2) != 42) {
        return; // BigTIFF and others keep to what libtiff reads
    }
    // The first IFD's offset is the LONG at byte 4; from that IFD only the tags PlaceOfTag marks
    // Primary are kept.
    const SubIfds pointers = ReadIfd(
        file, file.u32(4),
        [](std::uint16_t id) { return PlaceOfTag(id) == MetadataPlace::Primary; }, picture);
    // Each sub-IFD is read once and follows no pointer of its own, so a
    // loop of pointers ends here.
    if (pointers.exif) {
        // The EXIF IFD keeps every tag but its interoperability pointer; the GPS IFD keeps every
        // tag.
        ReadIfd(
            file, *pointers.exif, [](std::uint16_t id) { return id != kTagInteroperabilityIfd; },
            picture);
    }
    if (pointers.gps) {
        ReadIfd(
            file, *pointers.gps, [](std::uint16_t) { return true; }, picture);
    }
}

} // namespace vellumark::codecs::native
