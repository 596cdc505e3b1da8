#include "deflate_final_block.h"

#include "deflate_skip_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace vellumark::codecs {

namespace {

using namespace skip_entry;

// Primary table widths: wide enough that nearly every code is found in one
// lookup, small enough that the tables stay in the first-level cache and
// cost little to build for every block.
constexpr unsigned kLiteralLengthBits = 10;
constexpr unsigned kDistanceBits = 8;
constexpr unsigned kCodeLengthBits = 7; // the longest code-length code

// Reads bits least significant first (RFC 1951 3.1.1) through a 64-bit
// buffer. Past the end of the input it reads zero bytes and counts them, so
// the position it reports may run past the end: callers check Overrun()
// before trusting a result, and every symbol takes at least one bit, so a
// walk over zeros soon gets there.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes)
        : begin_(bytes.data()), next_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    // At least 56 bits in the buffer afterwards. Bits above the count are
    // either zero or the stream's own next bits, so loading overlapping words
    // is harmless.
    void Refill() {
        if (end_ - next_ >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, next_, 8);
            if constexpr (std::endian::native == std::endian::big) {
                word = __builtin_bswap64(word);
            }
            buffer_ |= word << available_;
            next_ += (63 - available_) >> 3; // whole bytes now in the buffer
            available_ |= 56;                // the same count: available_ + 8 * those bytes
            return;
        }
        for (; available_ <= 56; available_ += 8) {
            std::uint64_t byte = 0;
            if (next_ < end_) {
                byte = *next_++;
            } else {
                ++zerosRead_;
            }
            buffer_ |= byte << available_;
        }
    }

    std::uint64_t Bits() const { return buffer_; }
    unsigned Available() const { return available_; }

    void Consume(unsigned count) {
        buffer_ >>= count;
        available_ -= count;
    }

    // Up to 32 bits; refills first.
    std::uint32_t Take(unsigned count) {
        Refill();
        const auto value = static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << count) - 1));
        Consume(count);
        return value;
    }

    void AlignToByte() { Consume(available_ % 8); }

    // Skips whole bytes from a byte boundary; false when they are not there.
    bool SkipBytes(std::uint32_t count) {
        const unsigned buffered = available_ / 8;
        if (count <= buffered) {
            Consume(count * 8);
            return true;
        }
        if (zerosRead_ != 0 || static_cast<std::size_t>(end_ - next_) < count - buffered) {
            return false;
        }
        next_ += count - buffered;
        buffer_ = 0;
        available_ = 0;
        return true;
    }

    std::uint64_t Position() const {
        return (static_cast<std::uint64_t>(next_ - begin_) + zerosRead_) * 8 - available_;
    }

    bool Overrun() const {
        return zerosRead_ != 0 && Position() > static_cast<std::uint64_t>(end_ - begin_) * 8;
    }

private:
    const std::uint8_t* begin_;
    const std::uint8_t* next_;
    const std::uint8_t* end_;
    std::uint64_t buffer_ = 0;
    unsigned available_ = 0;
    std::uint64_t zerosRead_ = 0;
};

// The order code-length code lengths are sent in (RFC 1951 3.2.7).
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                        11, 4,  12, 3, 13, 2, 14, 1, 15};

class BlockWalker {
public:
    explicit BlockWalker(std::span<const std::uint8_t> deflate) : bits_(deflate) {}

    std::optional<FinalBlockBits> Run() {
        for (;;) {
            const std::uint64_t start = bits_.Position();
            const std::uint32_t header = bits_.Take(3);
            bool ok = false;
            switch (header >> 1) {
            case 0:
                ok = SkipStored();
                break;
            case 1:
                ok = UseFixedCodes() && SkipSymbols();
                break;
            case 2:
                ok = ReadDynamicCodes() && SkipSymbols();
                break;
            default:
                break; // type 3 is reserved
            }
            if (!ok || bits_.Overrun()) {
                return std::nullopt;
            }
            if ((header & 1) != 0) {
                return FinalBlockBits{start, bits_.Position()};
            }
        }
    }

private:
    // RFC 1951 3.2.4: LEN and its complement NLEN from the next byte boundary.
    bool SkipStored() {
        bits_.AlignToByte();
        const std::uint32_t length = bits_.Take(16);
        const std::uint32_t complement = bits_.Take(16);
        return (length ^ complement) == 0xFFFF && bits_.SkipBytes(length);
    }

    // RFC 1951 3.2.6.
    bool UseFixedCodes() {
        if (!fixedBuilt_) {
            std::array<std::uint8_t, 288> literalLengths{};
            std::fill_n(literalLengths.begin(), 144, 8);
            std::fill_n(literalLengths.begin() + 144, 112, 9);
            std::fill_n(literalLengths.begin() + 256, 24, 7);
            std::fill_n(literalLengths.begin() + 280, 8, 8);
            std::array<std::uint8_t, 32> distanceLengths{};
            distanceLengths.fill(5);
            fixedBuilt_ =
                fixedLiteralLength_.Build(literalLengths, LiteralLengthSymbols(), false) &&
                fixedDistance_.Build(distanceLengths, DistanceSymbols(), false);
        }
        literalLength_ = &fixedLiteralLength_;
        distance_ = &fixedDistance_;
        return fixedBuilt_;
    }

    // RFC 1951 3.2.7. The counts zlib refuses (more than 286 literal/length
    // or 30 distance codes) are refused here too.
    bool ReadDynamicCodes() {
        const std::uint32_t literalCount = bits_.Take(5) + 257;
        const std::uint32_t distanceCount = bits_.Take(5) + 1;
        const std::uint32_t codeLengthCount = bits_.Take(4) + 4;
        if (literalCount > 286 || distanceCount > 30) {
            return false;
        }
        std::array<std::uint8_t, 19> codeLengthLengths{};
        for (std::uint32_t i = 0; i < codeLengthCount; ++i) {
            codeLengthLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(bits_.Take(3));
        }
        if (bits_.Overrun() ||
            !codeLengthCode_.Build(codeLengthLengths, CodeLengthSymbols(), false)) {
            return false;
        }

        std::array<std::uint8_t, 286 + 30> lengths{};
        const std::uint32_t total = literalCount + distanceCount;
        for (std::uint32_t filled = 0; filled < total;) {
            if (bits_.Overrun()) {
                return false;
            }
            bits_.Refill();
            const std::uint32_t entry = codeLengthCode_.Lookup(bits_.Bits());
            if ((entry & kInvalid) != 0) {
                return false;
            }
            bits_.Consume(entry & kBitsMask);
            const std::uint32_t symbol = entry >> kSymbolShift;
            if (symbol < 16) {
                lengths[filled++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t value = 0;
            std::uint32_t repeat = 0;
            if (symbol == 16) {
                if (filled == 0) {
                    return false; // nothing to repeat
                }
                value = lengths[filled - 1];
                repeat = 3 + bits_.Take(2);
            } else if (symbol == 17) {
                repeat = 3 + bits_.Take(3);
            } else {
                repeat = 11 + bits_.Take(7);
            }
            if (repeat > total - filled) {
                return false;
            }
            std::fill_n(lengths.begin() + filled, repeat, value);
            filled += repeat;
        }
        if (lengths[256] == 0) {
            return false; // a block that cannot end
        }
        const std::span<const std::uint8_t> all(lengths);
        literalLength_ = &dynamicLiteralLength_;
        distance_ = &dynamicDistance_;
        return dynamicLiteralLength_.Build(all.first(literalCount), LiteralLengthSymbols(), true) &&
               dynamicDistance_.Build(all.subspan(literalCount, distanceCount), DistanceSymbols(),
                                      true);
    }

    // The hot loop, on a copy of the reader that can live in registers.
    // Whether a symbol is a literal or a length is a coin toss to the branch
    // predictor, so every step also looks up a distance and counts its bits
    // only after a length. A refill leaves at least 56 bits, enough for a
    // literal/length entry (at most 15 + 5) and a distance (at most 15 + 13);
    // the next literal/length code is looked up before the refill whenever
    // its 15 bits are already there, so the refill does not delay it.
    bool SkipSymbols() {
        const SkipTable& literalLength = *literalLength_;
        const SkipTable& distance = *distance_;
        BitReader bits = bits_;
        bits.Refill();
        std::uint32_t entry = literalLength.Lookup(bits.Bits());
        bool ended = false;
        for (;;) {
            const std::uint32_t lengthBits = entry & kBitsMask;
            const std::uint32_t distanceEntry = distance.Lookup(bits.Bits() >> lengthBits);
            const std::uint32_t matchMask = 0u - ((entry & kMatch) >> 8);
            if (((entry & (kInvalid | kEndOfBlock)) | (distanceEntry & kInvalid & matchMask)) !=
                0) {
                if ((entry & (kInvalid | kEndOfBlock)) == kEndOfBlock) {
                    bits.Consume(lengthBits);
                    ended = true;
                }
                break;
            }
            bits.Consume(lengthBits + (distanceEntry & kBitsMask & matchMask));
            if (bits.Overrun()) {
                break;
            }
            if (bits.Available() >= 15) {
                entry = literalLength.Lookup(bits.Bits());
                bits.Refill();
            } else {
                bits.Refill();
                entry = literalLength.Lookup(bits.Bits());
            }
        }
        bits_ = bits;
        return ended;
    }

    BitReader bits_;
    SkipTable codeLengthCode_{kCodeLengthBits};
    SkipTable dynamicLiteralLength_{kLiteralLengthBits};
    SkipTable dynamicDistance_{kDistanceBits};
    SkipTable fixedLiteralLength_{kLiteralLengthBits};
    SkipTable fixedDistance_{kDistanceBits};
    bool fixedBuilt_ = false;
    const SkipTable* literalLength_ = nullptr;
    const SkipTable* distance_ = nullptr;
};

} // namespace

std::optional<FinalBlockBits> FindFinalBlock(std::span<const std::uint8_t> deflate) {
    return BlockWalker(deflate).Run();
}

} // namespace vellumark::codecs
