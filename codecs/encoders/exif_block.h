// Writing a picture's metadata tags in TIFF structure: as the EXIF block of
// a JPEG APP1 segment or a PNG eXIf chunk, and into the first page of a TIFF
// file libtiff has written.
//
// Tags go where codecs/metadata_tags.h places them; the rest, and a tag
// whose type or length does not add up, are left out. The sizes and
// resolution in the block are the saved picture's.
#pragma once

#include "encoder_image.h"

#include <cstddef>
#include <span>

namespace vellumark::codecs {

// The bytes after "Exif\0\0": a little-endian TIFF header, IFD0 and the EXIF
// and GPS IFDs it points at. Empty when no tag is written. Never longer
// than `maxBytes`: the maker note, then the whole block, is left out when
// the tags would not fit.
ByteBuffer BuildExifBlock(const EncoderImage& image, std::size_t maxBytes);

// Adds the image's descriptive tags and its EXIF and GPS IFDs to the first
// IFD of `file`, a little-endian TIFF file: a new first IFD with the old
// entries and the added ones goes at the end of the file. The image's
// descriptive tags replace the file's own; an EXIF or GPS IFD the file
// already has is kept. Leaves a file with no tags to add, or one not in
// that byte order, alone.
void AddTiffMetadata(const EncoderImage& image, ByteBuffer& file);

} // namespace vellumark::codecs
