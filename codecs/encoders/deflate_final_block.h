// Where the final block of a raw deflate stream (RFC 1951,
// https://www.rfc-editor.org/rfc/rfc1951) begins and ends, found without
// inflating it.
//
// The walk reads block headers, builds each dynamic block's codes and steps
// over every literal/length and distance symbol with its extra bits by table
// lookup (deflate_skip_table.h), but writes no output and copies no matches,
// which makes it about two and a half times faster than zlib's inflate on
// the same stream (benchmarks FindFinalBlock and FindFinalBlockWithZlib).
// It checks what decides the stream's shape (block types, stored lengths,
// the codes and their symbols, the end of the input) and not what only
// matters to the bytes (distances reaching back before the start), so a
// stream zlib inflates is always walked to the same boundaries.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vellumark::codecs {

struct FinalBlockBits {
    std::uint64_t start = 0; // bit offset of the final block's header
    std::uint64_t end = 0;   // bit offset just past its last symbol
};

// Nothing when the stream is malformed or ends before its final block does;
// never reads outside `deflate`, and takes time linear in its size.
std::optional<FinalBlockBits> FindFinalBlock(std::span<const std::uint8_t> deflate);

} // namespace vellumark::codecs
