// One zlib stream (RFC 1950 around RFC 1951 deflate) compressed band by band
// on several threads, in bounded memory.
//
// The rows are cut into bands of a few MiB (PlanBands). Each thread takes the
// next band off a shared counter, filters its rows into scratch memory it
// keeps from band to band, compresses them as raw deflate with its own
// libdeflate compressor and keeps only the compressed bytes; so at most one
// band's rows and compression scratch exist per thread, whatever the image
// size, and the threads stay busy until the last band.
//
// Each finished band is handed on in stream order at once and freed, so the
// caller can build the file as the bands come, and a worker's scratch is
// mapped from the kernel (page_buffer.h), so none of it stays resident.
//
// libdeflate compresses only whole buffers and always marks its last block
// final, so a band's stream cannot simply be continued. Every band but the
// last is made continuable: a walk that steps over its blocks' Huffman codes
// without inflating them (deflate_final_block.h, about 2.5 times faster
// than zlib's inflate) finds where the final block starts and ends; its
// final flag is cleared and an empty stored block (the "sync flush" marker
// 00 00 FF FF) brings the stream to a byte boundary for the next band. The
// Adler-32 of the whole is combined from the bands' own. Bands share no match
// history, which costs a few bytes at each boundary and nothing else. A walk
// that fails (it never should on libdeflate's output) fails the encode.
#pragma once

#include "encoder_image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vellumark::codecs {

struct DeflateBandPlan {
    std::uint32_t rows = 0;
    std::size_t rowBytes = 0;              // uncompressed bytes per row
    std::vector<std::uint32_t> bandStarts; // first row of each band, ascending, from 0
    int level = 1;                         // libdeflate's scale, 0 to 12
    unsigned threads = 1;                  // at most this many bands at once
};

// Writes the uncompressed bytes of rows [firstRow, endRow) to `out`.
using BandSource =
    std::function<void(std::uint32_t firstRow, std::uint32_t endRow, std::uint8_t* out)>;

// Receives the zlib stream in order, a piece at a time, from whichever thread
// finished the band, never from two at once; the piece is valid during the
// call only.
using ZlibSink = std::function<void(std::span<const std::uint8_t> piece)>;

// Compresses the rows and hands the stream to `sink` band by band, each as
// soon as every earlier band has gone (the zlib header comes with the first,
// the Adler-32 with the last), so only bands being compressed or waiting for
// an earlier one are held. CodecFailure when a library call fails, OverLimit
// when memory runs out (also when the sink throws std::bad_alloc); the sink
// may have had part of the stream by then.
EncodeError CompressZlibInBands(const DeflateBandPlan& plan, const BandSource& source,
                                const ZlibSink& sink);

// Band starts for `rows` rows cut into `bands` bands as equal as whole rows
// allow (at most one band per row).
std::vector<std::uint32_t> SplitRows(std::uint32_t rows, std::uint32_t bands);

// Band starts for `rows` rows of `rowBytes` uncompressed bytes each: no band
// holds more than `maxBandBytes` (or one row, when a row is larger), and the
// count is a multiple of `threads` (as rows allow), so the threads finish
// their last bands about together.
std::vector<std::uint32_t> PlanBands(std::uint32_t rows, std::size_t rowBytes, unsigned threads,
                                     std::size_t maxBandBytes);

} // namespace vellumark::codecs
