/*
 * Builds TIFF-style metadata out of the image's tags. PlaceTags sorts the tags into primary, EXIF
 * and GPS lists. AppendWithSubIfds lays them out as IFD0 followed by the EXIF and GPS IFDs, with
 * AppendIfd writing each one with its oversized values right after its entries. BuildExifBlock
 * wraps this in a little-endian TIFF header as a standalone block, and drops the maker note when
 * the block would exceed the limit. AddTiffMetadata instead appends a new IFD0 to an existing
 * little-endian TIFF, merges in that file's old entries, and repoints the header at it. Offsets
 * are planned with IfdBytes before anything is written, so IfdBytes must match AppendIfd byte for
 * byte.
 */
#include "exif_block.h"

#include "byte_writer.h"
#include "codecs/metadata_tags.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace vellumark::codecs {

namespace {

constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint16_t kTypeRational = 5;

constexpr std::uint16_t kTagXResolution = 0x011A;
constexpr std::uint16_t kTagYResolution = 0x011B;
constexpr std::uint16_t kTagResolutionUnit = 0x0128;
constexpr std::uint16_t kTagPixelXDimension = 0xA002;
constexpr std::uint16_t kTagPixelYDimension = 0xA003;
constexpr std::uint16_t kTagMakerNote = 0x927C;

// An IFD entry about to be written. A field copied from an existing file
// keeps its four bytes as they are: an offset in it stays valid because
// nothing it points at moves.
struct IfdEntry {
    std::uint16_t id = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    ByteBuffer value;
    // Set for entries read from a file: `value` then holds the raw four field bytes, and External
    // treats them as inline whatever `count` says.
    bool copiedField = false;
};

struct Ifds {
    std::vector<IfdEntry> primary;
    std::vector<IfdEntry> exif;
    std::vector<IfdEntry> gps;
};

IfdEntry EntryOf(std::uint16_t id, std::uint16_t type, ByteBuffer value) {
    // The count is in units of the type, not in bytes.
    const auto count = static_cast<std::uint32_t>(value.size() / TiffTypeSize(type));
    return {id, type, count, std::move(value), false};
}

IfdEntry LongEntry(std::uint16_t id, std::uint32_t value) {
    ByteBuffer bytes;
    AppendLe32(bytes, value);
    return EntryOf(id, kTypeLong, std::move(bytes));
}

// A resolution as a RATIONAL: whole numbers exactly, others to 1/10000.
IfdEntry ResolutionEntry(std::uint16_t id, double dpi) {
    // Whole values up to 4e9 are stored over 1 (300 becomes 300/1); others over 10000, so 72.5
    // becomes 725000/10000.
    const bool whole = dpi == std::floor(dpi) && dpi <= 4.0e9;
    const double denominator = whole ? 1 : 10000;
    ByteBuffer bytes;
    AppendLe32(bytes, static_cast<std::uint32_t>(std::lround(dpi * denominator)));
    AppendLe32(bytes, static_cast<std::uint32_t>(denominator));
    return EntryOf(id, kTypeRational, std::move(bytes));
}

void Replace(std::vector<IfdEntry>& entries, IfdEntry entry) {
    // The last entry with a given id wins. The order within the list does not matter, because
    // AppendIfd sorts it.
    std::erase_if(entries, [&](const IfdEntry& e) { return e.id == entry.id; });
    entries.push_back(std::move(entry));
}

bool Has(const std::vector<IfdEntry>& entries, std::uint16_t id) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const IfdEntry& e) { return e.id == id; });
}

// The image's tags sorted into their IFDs; a later tag with the same id
// replaces an earlier one.
Ifds PlaceTags(const EncoderImage& image, bool withMakerNote) {
    Ifds ifds;
    for (const MetadataTag& tag : image.metadata) {
        const std::size_t unit = TiffTypeSize(tag.type);
        // Skips types with no known size, empty values, sizes that are not a whole number of units
        // or whose count would not fit 32 bits, and the maker note when it is excluded.
        if (unit == 0 || tag.value.empty() || tag.value.size() % unit != 0 ||
            tag.value.size() > std::numeric_limits<std::uint32_t>::max() ||
            (tag.id == kTagMakerNote && !withMakerNote)) {
            continue;
        }
        IfdEntry entry = EntryOf(tag.id, tag.type, ByteBuffer(tag.value.begin(), tag.value.end()));
        switch (PlaceOfTag(tag.id)) {
        case MetadataPlace::Primary:
            Replace(ifds.primary, std::move(entry));
            break;
        case MetadataPlace::Exif:
            Replace(ifds.exif, std::move(entry));
            break;
        case MetadataPlace::Gps:
            Replace(ifds.gps, std::move(entry));
            break;
        case MetadataPlace::None:
            break;
        }
    }
    // The pixel dimensions are the saved picture's, whatever the source said.
    if (!ifds.exif.empty()) {
        Replace(ifds.exif, LongEntry(kTagPixelXDimension, image.width));
        Replace(ifds.exif, LongEntry(kTagPixelYDimension, image.height));
    }
    return ifds;
}

bool External(const IfdEntry& entry) {
    return !entry.copiedField && entry.value.size() > 4;
}

std::size_t IfdBytes(const std::vector<IfdEntry>& entries) {
    if (entries.empty()) {
        return 0;
    }
    // A 2-byte count, 12 bytes per entry and a 4-byte next pointer, plus external values padded to
    // even length: 3 entries with one 9-byte value take 2 + 36 + 4 + 10 = 52.
    std::size_t bytes = 2 + 12 * entries.size() + 4;
    for (const IfdEntry& entry : entries) {
        if (External(entry)) {
            bytes += entry.value.size() + (entry.value.size() & 1);
        }
    }
    return bytes;
}

// Appends one IFD (entries sorted by id, as TIFF asks) and the values that
// do not fit in their field; offsets count from the start of `out`.
void AppendIfd(ByteBuffer& out, std::vector<IfdEntry> entries, std::uint32_t next) {
    if (entries.empty()) {
        return;
    }
    std::sort(entries.begin(), entries.end(),
              [](const IfdEntry& a, const IfdEntry& b) { return a.id < b.id; });
    // External values follow the next pointer, in the same order as their entries, so each offset
    // is the running total.
    std::size_t valueAt = out.size() + 2 + 12 * entries.size() + 4;
    AppendLe16(out, static_cast<std::uint32_t>(entries.size()));
    for (const IfdEntry& entry : entries) {
        AppendLe16(out, entry.id);
        AppendLe16(out, entry.type);
        AppendLe32(out, entry.count);
        if (External(entry)) {
            AppendLe32(out, static_cast<std::uint32_t>(valueAt));
            valueAt += entry.value.size() + (entry.value.size() & 1);
        } else {
            out.insert(out.end(), entry.value.begin(), entry.value.end());
            // Inline values are left-justified and zero-padded to four bytes; copied fields are
            // already exactly four.
            out.insert(out.end(), 4 - entry.value.size(), 0);
        }
    }
    AppendLe32(out, next);
    for (const IfdEntry& entry : entries) {
        if (External(entry)) {
            out.insert(out.end(), entry.value.begin(), entry.value.end());
            if (entry.value.size() & 1) {
                out.push_back(0);
            }
        }
    }
}

// Adds the EXIF and GPS pointers to IFD0, for IFDs laid out right after
// it from `ifd0At` on, and appends all three.
void AppendWithSubIfds(ByteBuffer& out, Ifds ifds, std::uint32_t next) {
    const std::size_t ifd0At = out.size();
    // Pointer entries go in with placeholder values first, because they count toward IFD0's size.
    // Patching them later keeps that size, since the value stays four bytes.
    if (!ifds.exif.empty()) {
        ifds.primary.push_back(LongEntry(kTagExifIfd, 0));
    }
    if (!ifds.gps.empty()) {
        ifds.primary.push_back(LongEntry(kTagGpsIfd, 0));
    }
    // With no EXIF entries, IfdBytes gives 0 and the GPS IFD starts where EXIF would have.
    const std::size_t exifAt = ifd0At + IfdBytes(ifds.primary);
    const std::size_t gpsAt = exifAt + IfdBytes(ifds.exif);
    for (IfdEntry& entry : ifds.primary) {
        if (entry.id == kTagExifIfd || entry.id == kTagGpsIfd) {
            entry.value.clear();
            AppendLe32(entry.value,
                       static_cast<std::uint32_t>(entry.id == kTagExifIfd ? exifAt : gpsAt));
        }
    }
    // Only IFD0 carries the chain's next pointer; the sub-IFDs end with 0.
    AppendIfd(out, std::move(ifds.primary), next);
    AppendIfd(out, std::move(ifds.exif), 0);
    AppendIfd(out, std::move(ifds.gps), 0);
}

ByteBuffer Build(const EncoderImage& image, bool withMakerNote) {
    Ifds ifds = PlaceTags(image, withMakerNote);
    if (ifds.primary.empty() && ifds.exif.empty() && ifds.gps.empty()) {
        return {};
    }
    // Resolution is written only alongside other metadata; unit 2 means inches.
    if (image.dpiX > 0 && image.dpiY > 0) {
        Replace(ifds.primary, ResolutionEntry(kTagXResolution, image.dpiX));
        Replace(ifds.primary, ResolutionEntry(kTagYResolution, image.dpiY));
        ByteBuffer inches;
        AppendLe16(inches, 2);
        Replace(ifds.primary, EntryOf(kTagResolutionUnit, kTypeShort, std::move(inches)));
    }
    // "II" marks little-endian, 42 is the TIFF magic, and IFD0 starts at 8, right after this
    // header. All offsets count from the header's first byte.
    ByteBuffer block{'I', 'I', 42, 0};
    AppendLe32(block, 8);
    AppendWithSubIfds(block, std::move(ifds), 0);
    return block;
}

std::uint32_t ReadLe32(const ByteBuffer& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t ReadLe16(const ByteBuffer& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

} // namespace

ByteBuffer BuildExifBlock(const EncoderImage& image, std::size_t maxBytes) {
    // An empty block (no usable tags) has size 0 and is returned on the first pass.
    for (const bool withMakerNote : {true, false}) {
        ByteBuffer block = Build(image, withMakerNote);
        if (block.size() <= maxBytes) {
            return block;
        }
    }
    return {};
}

void AddTiffMetadata(const EncoderImage& image, ByteBuffer& file) {
    // Anything but a little-endian classic TIFF is left untouched.
    if (file.size() < 8 || file[0] != 'I' || file[1] != 'I' || ReadLe16(file, 2) != 42) {
        return;
    }
    const std::size_t ifd0 = ReadLe32(file, 4);
    // The file is at least 8 bytes here, so the subtraction cannot wrap; the IFD needs room for
    // its 2-byte count.
    if (ifd0 > file.size() - 2) {
        return;
    }
    const std::size_t count = ReadLe16(file, ifd0);
    // The whole IFD, including entries and next pointer, must lie inside the file.
    if (2 + 12 * count + 4 > file.size() - ifd0) {
        return;
    }
    Ifds ifds = PlaceTags(image, true);
    if (ifds.primary.empty() && ifds.exif.empty() && ifds.gps.empty()) {
        return;
    }
    std::vector<IfdEntry> kept;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = ifd0 + 2 + 12 * i;
        // Old entries keep their raw field bytes. Values they point to stay valid because the file
        // is only appended to.
        kept.push_back({ReadLe16(file, at), ReadLe16(file, at + 2), ReadLe32(file, at + 4),
                        ByteBuffer(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                   file.begin() + static_cast<std::ptrdiff_t>(at + 12)),
                        true});
    }
    // The image's descriptive tags replace the file's (libtiff records the
    // orientation of its rows, which a picture's Orientation tag overrides).
    std::erase_if(kept, [&](const IfdEntry& entry) { return Has(ifds.primary, entry.id); });
    // When the file already points to an EXIF or GPS IFD, the image's tags for it are dropped, so
    // no second pointer is added.
    if (Has(kept, kTagExifIfd)) {
        ifds.exif.clear();
    }
    if (Has(kept, kTagGpsIfd)) {
        ifds.gps.clear();
    }
    if (ifds.primary.empty() && ifds.exif.empty() && ifds.gps.empty()) {
        return;
    }
    ifds.primary.insert(ifds.primary.begin(), std::make_move_iterator(kept.begin()),
                        std::make_move_iterator(kept.end()));
    // The old IFD0's next pointer moves to the new one, so later IFDs stay chained.
    const std::uint32_t next = ReadLe32(file, ifd0 + 2 + 12 * count);
    const std::size_t before = file.size();
    // TIFF offsets are even and 32 bits wide.
    if (file.size() & 1) {
        file.push_back(0);
    }
    // The new IFD0 must start on an even offset.
    const std::size_t newIfd0 = file.size();
    AppendWithSubIfds(file, std::move(ifds), next);
    if (file.size() > std::numeric_limits<std::uint32_t>::max()) {
        // `before` is taken before the padding byte, so this also removes the pad and leaves the
        // file as it was.
        file.resize(before);
        return;
    }
    const auto offset = static_cast<std::uint32_t>(newIfd0);
    // Only the header's offset is rewritten, little-endian; the old IFD0 stays in the file but
    // nothing points to it.
    for (std::size_t i = 0; i < 4; ++i) {
        file[4 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
    }
}

} // namespace vellumark::codecs
