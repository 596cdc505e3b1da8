// A TIFF file's own metadata as property items: the descriptive tags of its
// first IFD and every tag of the EXIF and GPS IFDs that IFD points at
// (codecs/metadata_tags.h), read straight from the file's bytes so numbers
// keep their exact values (libtiff hands rationals out as floats).
#pragma once

#include "codecs/native/native_picture.h"

#include <cstdint>
#include <span>

namespace vellumark::codecs::native {

// Either byte order. Entries that point outside the file, have a type no
// property has, or do not add up are skipped; an IFD of more than
// kMaxIfdEntries entries is not read.
void ReadTiffMetadata(std::span<const std::uint8_t> file, NativePicture& picture);

inline constexpr std::uint32_t kMaxIfdEntries = 4096;

} // namespace vellumark::codecs::native
