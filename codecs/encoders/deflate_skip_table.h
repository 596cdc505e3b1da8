// Lookup tables for stepping over deflate's Huffman symbols (RFC 1951 3.2.2)
// without decoding what they stand for.
//
// An entry tells how many bits one symbol takes together with its extra bits
// (whose values are never needed) and what kind of symbol it was. The table
// is indexed by the next `primaryBits` bits of the stream, least significant
// first as deflate packs them; a longer code's entry points to a subtable
// indexed by the bits that follow. Every subtable is as wide as the longest
// code needs, which keeps building one cheap: a table is built for every
// block, and blocks are short.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vellumark::codecs {

namespace skip_entry {
inline constexpr std::uint32_t kBitsMask = 0xFF;      // bits taken, or a subtable's index width
inline constexpr std::uint32_t kMatch = 1u << 8;      // a length: a distance symbol follows
inline constexpr std::uint32_t kEndOfBlock = 1u << 9; // symbol 256
inline constexpr std::uint32_t kSubtable = 1u << 10;  // its offset from kOffsetShift
inline constexpr std::uint32_t kInvalid = 1u << 11;   // no code, or a symbol the format forbids
inline constexpr unsigned kOffsetShift = 16;          // a subtable's offset
inline constexpr unsigned kSymbolShift = 16;          // the symbol, code-length alphabet only
} // namespace skip_entry

// What each symbol of an alphabet stands for, before its code length is
// known: its flags and the count of extra bits after its code.
using SkipSymbols = std::span<const std::uint32_t>;

// The literal/length alphabet (0-287) and the distance alphabet (0-31),
// symbols the format forbids marked invalid.
SkipSymbols LiteralLengthSymbols();
SkipSymbols DistanceSymbols();
// 0-18, each with its own value from kSymbolShift: their extra bits are read,
// not skipped, so they are not counted here.
SkipSymbols CodeLengthSymbols();

class SkipTable {
public:
    explicit SkipTable(unsigned primaryBits);

    // Builds the canonical code of these code lengths (0 = unused, at most
    // 15). Fails on an over-subscribed code, and on an incomplete one unless
    // `allowIncomplete` and it is a single one-bit code, as zlib does; a code
    // with no symbols at all is accepted, and every lookup in it is invalid.
    bool Build(std::span<const std::uint8_t> lengths, SkipSymbols symbols, bool allowIncomplete);

    // The entry for the code at the front of `bits` (at least 15 of them
    // valid), subtables already followed.
    std::uint32_t Lookup(std::uint64_t bits) const {
        std::uint32_t entry = entries_[bits & primaryMask_];
        if ((entry & skip_entry::kSubtable) != 0) [[unlikely]] {
            const auto width = entry & skip_entry::kBitsMask;
            const auto index = (bits >> primaryBits_) & ((std::uint64_t{1} << width) - 1);
            entry = entries_[(entry >> skip_entry::kOffsetShift) + index];
        }
        return entry;
    }

private:
    unsigned primaryBits_;
    std::uint64_t primaryMask_;
    std::vector<std::uint32_t> entries_;
};

} // namespace vellumark::codecs
