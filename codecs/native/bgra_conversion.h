// Rows of any stored layout as straight 32-bit BGRA, for callers that want
// one pixel layout whatever the file held (the picture boxes).
#pragma once

#include "codecs/native/native_picture.h"

#include <cstdint>

namespace vellumark::codecs::native {

// Converts one row of `frame.width` pixels. Indices past the palette are
// opaque black; 16-bit samples round to the nearest 8-bit value; premultiplied
// pixels are divided back out; CMYK inks are mixed into RGB the simple way
// (no colour profile), as most viewers do.
void ConvertRowToBgra(const NativeFrame& frame, const std::uint8_t* source, std::uint8_t* target);

} // namespace vellumark::codecs::native
