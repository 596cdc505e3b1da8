// The PNGs this program makes and shows most (8-bit RGB or RGBA, not
// interlaced, no colour key) decoded with one libdeflate inflate over the
// joined image data, several times faster than libpng's zlib stream. Any
// other file, and any file this path doubts, is left to libpng, which then
// gives the answer.
#pragma once

#include "codecs/native/frame_allocator.h"

#include <cstdint>
#include <optional>
#include <span>

namespace vellumark::codecs::native {

// Decodes `data` as one Bgra32 frame from `frames`, answering the outcome,
// or nothing when libpng should decode the file instead (nothing has been
// allocated then).
std::optional<DecodeError> DecodeWithInflatePath(std::span<const std::uint8_t> data,
                                                 FrameAllocator& frames);

} // namespace vellumark::codecs::native
