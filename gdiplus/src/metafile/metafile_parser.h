// Reading a metafile's bytes: which of the formats it is, its header in the
// published MetafileHeader layout, and the list of its records in file
// order. EMF+ records are taken out of the EMF comment records that carry
// them, so the list holds what enumeration reports. Every size, count and
// offset is checked against the bytes there are before it is used.
#pragma once

#include "core/result.h"
#include "gdiplus/gdiplus.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vellumark::gdiplus::metafile {

// The largest metafile read: far beyond the drawings programs record, and
// small enough that the record list of a hostile file stays bounded.
inline constexpr std::size_t kMaxMetafileBytes = std::size_t{128} << 20;

struct Record {
    EmfPlusRecordType type = 0;
    std::uint32_t flags = 0;
    // Where the record's data (after its header) starts in the file.
    std::uint32_t dataOffset = 0;
    std::uint32_t dataSize = 0;
};

struct ParsedMetafile {
    MetafileHeader header{};
    std::vector<Record> records;
};

// Whether the bytes start like a metafile (EMF header record, placeable WMF
// key, or a WMF header), so the image loader can hand them here.
bool looksLikeMetafile(std::span<const std::uint8_t> bytes);

// InvalidParameter for bytes that are not a metafile within the limits.
// `placeable` supplies the frame of a WMF that has no placeable header.
Result<ParsedMetafile> parseMetafile(std::span<const std::uint8_t> bytes,
                                     const WmfPlaceableFileHeader* placeable = nullptr);

} // namespace vellumark::gdiplus::metafile
