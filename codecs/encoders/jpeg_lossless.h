// Turning a JPEG file a quarter or half turn, or mirroring it, without
// decoding it: TurboJPEG moves its DCT blocks, so nothing of the picture's
// quality is lost. A turn is lossless only when the edges it moves hold
// whole MCU blocks; other sizes are left to re-encoding.
#pragma once

#include "encoder_image.h"

#include <span>

namespace vellumark::codecs {

enum class JpegTurn { Rotate90, Rotate180, Rotate270, FlipHorizontal, FlipVertical };

// The turned file, its other markers copied, with `exifBlock` (the bytes
// after "Exif\0\0"; none when empty) in place of any EXIF segment it had.
// Unsupported when the size leaves partial MCU blocks on an edge the turn
// moves; CodecFailure when TurboJPEG cannot read the file. `out` is
// replaced only on success.
EncodeError TurnJpegLosslessly(std::span<const std::uint8_t> jpeg, JpegTurn turn,
                               std::span<const std::uint8_t> exifBlock, ByteBuffer& out);

} // namespace vellumark::codecs
