/*
 * Builds the lookup tables that step over deflate's Huffman symbols. Constant per-alphabet arrays
 * give each symbol its flags and extra-bit count, and SkipTable::Build adds each code's length to
 * that value to make an entry. Build checks the lengths against Kraft's inequality, sorts symbols
 * into canonical code order, then fills primary entries for short codes and subtables for longer
 * ones, indexing all of them by the bit-reversed code.
 */
#include "deflate_skip_table.h"

namespace vellumark::codecs {

namespace {

using namespace skip_entry;

constexpr unsigned kMaxCodeLength = 15; // RFC 1951 3.2.2
constexpr std::size_t kMaxSymbols = 288;

// Extra bits after each code (RFC 1951 3.2.5).
constexpr std::array<std::uint32_t, 288> kLiteralLengthSymbols = [] {
    std::array<std::uint32_t, 288> symbols{};
    symbols[256] = kEndOfBlock;
    for (std::uint32_t s = 257; s <= 285; ++s) {
        // Symbols 257-264 and 285 have no extra bits; from 265 each group of four adds one: 265
        // gives (265-261)/4 = 1, 269 gives 2, 284 gives 5.
        const std::uint32_t extra = s < 265 || s == 285 ? 0 : (s - 261) / 4;
        symbols[s] = kMatch | extra;
    }
    symbols[286] = symbols[287] = kInvalid; // take part in the fixed code, never occur
    return symbols;
}();

constexpr std::array<std::uint32_t, 32> kDistanceSymbols = [] {
    std::array<std::uint32_t, 32> symbols{};
    for (std::uint32_t d = 0; d < 30; ++d) {
        // Distances 0-3 have no extra bits, then every pair adds one: 4 and 5 give 1, 6 gives 2,
        // 29 gives 13.
        symbols[d] = d < 4 ? 0 : d / 2 - 1;
    }
    symbols[30] = symbols[31] = kInvalid;
    return symbols;
}();

constexpr std::array<std::uint32_t, 19> kCodeLengthSymbols = [] {
    std::array<std::uint32_t, 19> symbols{};
    for (std::uint32_t s = 0; s < symbols.size(); ++s) {
        // Only the symbol's value goes in the high half; Build adds the code length into the low
        // byte.
        symbols[s] = s << kSymbolShift;
    }
    return symbols;
}();

constexpr std::array<std::uint8_t, 256> kReversedBytes = [] {
    std::array<std::uint8_t, 256> reversed{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned r = 0;
        for (unsigned i = 0; i < 8; ++i) {
            r |= ((b >> i) & 1) << (7 - i);
        }
        reversed[b] = static_cast<std::uint8_t>(r);
    }
    return reversed;
}();

// Deflate sends a code's most significant bit first; tables are indexed by
// the stream's bits in the order they arrive.
std::uint32_t Reversed(std::uint32_t code, unsigned length) {
    // Reverses all 16 bits by swapping and reversing the two bytes, then drops the unused low end:
    // code 0b110 of length 3 becomes 0x6000 >> 13 = 0b011.
    const std::uint32_t reversed16 =
        static_cast<std::uint32_t>(kReversedBytes[code & 0xFF] << 8) | kReversedBytes[code >> 8];
    return reversed16 >> (16 - length);
}

} // namespace

SkipSymbols LiteralLengthSymbols() {
    return kLiteralLengthSymbols;
}

SkipSymbols DistanceSymbols() {
    return kDistanceSymbols;
}

SkipSymbols CodeLengthSymbols() {
    return kCodeLengthSymbols;
}

SkipTable::SkipTable(unsigned primaryBits)
    : primaryBits_(primaryBits), primaryMask_((std::uint64_t{1} << primaryBits) - 1) {}

bool SkipTable::Build(std::span<const std::uint8_t> lengths, SkipSymbols symbols,
                      bool allowIncomplete) {
    const std::size_t primarySize = std::size_t{1} << primaryBits_;
    // Longer length lists would index past `symbols` or past `sorted`.
    if (lengths.size() > symbols.size() || lengths.size() > kMaxSymbols) {
        return false;
    }
    std::array<std::uint16_t, kMaxCodeLength + 1> count{};
    for (const std::uint8_t length : lengths) {
        if (length > kMaxCodeLength) {
            return false;
        }
        ++count[length];
    }
    // Unused symbols take no code space, so they must not enter the Kraft sum.
    count[0] = 0;
    // Kraft's inequality, as the code space still free at each length.
    std::int32_t left = 1;
    unsigned maxLength = 0;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
        // Free code space doubles at each length and loses one slot per code of that length:
        // lengths {1, 2, 2} leave 1 after length 1 and 0 after length 2, a complete code.
        left = left * 2 - count[length];
        if (left < 0) {
            return false;
        }
        if (count[length] != 0) {
            maxLength = length;
        }
    }
    // An incomplete code is accepted only when it has no codes at all (maxLength 0) or when it is
    // allowed and its longest code is one bit.
    if (left > 0 && maxLength != 0 && !(allowIncomplete && maxLength == 1)) {
        return false;
    }
    // A complete code writes every primary entry; only gaps need filling.
    if (left > 0) {
        // Gaps stay invalid. Resizing also drops any subtables left from a previous build, since
        // they lie past primarySize.
        entries_.assign(primarySize, kInvalid);
    } else {
        entries_.resize(primarySize);
    }

    // Symbols in code order: by length, then by symbol (RFC 1951 3.2.2).
    std::array<std::uint16_t, kMaxCodeLength + 2> offset{};
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
        // offset[n] becomes the index in `sorted` of the first symbol with an n-bit code.
        offset[length + 1] = static_cast<std::uint16_t>(offset[length] + count[length]);
    }
    std::array<std::uint16_t, kMaxSymbols> sorted{};
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        if (lengths[s] != 0) {
            sorted[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);
        }
    }

    // Every subtable gets this same width, whatever the prefix.
    const unsigned subtableWidth = maxLength > primaryBits_ ? maxLength - primaryBits_ : 0;
    std::uint32_t code = 0;
    std::uint64_t subtablePrefix = ~std::uint64_t{0};
    std::size_t subtableOffset = 0;
    unsigned length = 1;
    // The canonical code counts up by one per symbol and gains a zero bit each time the length
    // grows.
    for (std::size_t i = 0; i < offset[kMaxCodeLength + 1]; ++i, ++code) {
        const std::uint16_t symbol = sorted[i];
        for (; length < lengths[symbol]; ++length) {
            code <<= 1;
        }
        const std::uint32_t entry = symbols[symbol] + length;
        const std::uint32_t reversed = Reversed(code, length);
        if (length <= primaryBits_) {
            // A short code owns every index whose low `length` bits match it: with 10 primary
            // bits, an 8-bit code fills 4 entries, 256 apart.
            for (std::size_t at = reversed; at < primarySize; at += std::size_t{1} << length) {
                entries_[at] = entry;
            }
            continue;
        }
        // Longer codes with the same first bits are neighbours in code order,
        // so each prefix opens its subtable once.
        const std::uint64_t prefix = reversed & primaryMask_;
        // A new prefix appends a zero-initialised subtable and points the primary entry at it with
        // its offset and width.
        if (prefix != subtablePrefix) {
            subtablePrefix = prefix;
            subtableOffset = entries_.size();
            entries_[prefix] = kSubtable |
                               static_cast<std::uint32_t>(subtableOffset << kOffsetShift) |
                               subtableWidth;
            entries_.resize(subtableOffset + (std::size_t{1} << subtableWidth), kInvalid);
        }
        // The code's bits beyond the primary ones select the subtable slots, repeated every
        // 2^(length - primaryBits) slots.
        for (std::size_t at = reversed >> primaryBits_; at < std::size_t{1} << subtableWidth;
             at += std::size_t{1} << (length - primaryBits_)) {
            entries_[subtableOffset + at] = entry;
        }
    }
    return true;
}

} // namespace vellumark::codecs
