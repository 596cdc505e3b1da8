#include "codecs/encoders/deflate_final_block.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace vellumark::codecs {
namespace {

using Bytes = std::vector<std::uint8_t>;

// zlib's own answer: inflate stopping at every block boundary (Z_BLOCK)
// until the final block has ended; nothing when inflate reports an error or
// the input runs out first.
std::optional<FinalBlockBits> ZlibFinalBlock(const Bytes& deflate) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) {
        return std::nullopt;
    }
    const std::unique_ptr<z_stream, int (*)(z_stream*)> ender(&stream, inflateEnd);
    Bytes scratch(std::size_t{1} << 16);
    stream.next_in = const_cast<std::uint8_t*>(deflate.data());
    stream.avail_in = static_cast<uInt>(deflate.size());
    std::uint64_t blockStart = 0;
    for (;;) {
        stream.next_out = scratch.data();
        stream.avail_out = static_cast<uInt>(scratch.size());
        if (inflate(&stream, Z_BLOCK) != Z_OK) {
            return std::nullopt;
        }
        if ((stream.data_type & 128) == 0) {
            continue;
        }
        const std::uint64_t boundary =
            std::uint64_t{stream.total_in} * 8 - static_cast<unsigned>(stream.data_type & 7);
        if ((stream.data_type & 64) != 0) {
            return FinalBlockBits{blockStart, boundary};
        }
        blockStart = boundary;
    }
}

Bytes LibdeflateRaw(const Bytes& input, int level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    Bytes out(libdeflate_deflate_compress_bound(compressor, input.size()));
    out.resize(libdeflate_deflate_compress(compressor, input.data(), input.size(), out.data(),
                                           out.size()));
    libdeflate_free_compressor(compressor);
    return out;
}

// zlib's raw deflate with a strategy, optionally flushed in the middle (a
// full flush leaves an empty stored block behind).
Bytes ZlibRaw(const Bytes& input, int strategy, int middleFlush) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, strategy), Z_OK);
    Bytes out(deflateBound(&stream, static_cast<uLong>(input.size())) + 64);
    stream.next_in = const_cast<std::uint8_t*>(input.data());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    stream.avail_in = static_cast<uInt>(input.size() / 2);
    EXPECT_EQ(deflate(&stream, middleFlush), Z_OK);
    stream.avail_in = static_cast<uInt>(input.size() - input.size() / 2);
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Bytes Noise(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// Words from a small vocabulary: many matches at many distances and lengths.
Bytes Words(std::size_t size) {
    static const char* const kWords[] = {"band ", "deflate ", "block ",  "final ",   "the ",
                                         "a ",    "stream ",  "symbol ", "length\n", "distance, "};
    std::mt19937 random(7);
    Bytes bytes;
    while (bytes.size() < size) {
        const std::string word = kWords[random() % 10];
        bytes.insert(bytes.end(), word.begin(), word.end());
    }
    bytes.resize(size);
    return bytes;
}

struct Input {
    const char* name;
    Bytes bytes;
};

std::vector<Input> Inputs() {
    Bytes gradient(500'000);
    for (std::size_t i = 0; i < gradient.size(); ++i) {
        gradient[i] = static_cast<std::uint8_t>(i % 1213 + i / 1213);
    }
    // Sections that suit different block types one after another.
    Bytes mixed = Noise(300'000, 3);
    mixed.resize(mixed.size() + 400'000, 0x80);
    const Bytes words = Words(600'000);
    mixed.insert(mixed.end(), words.begin(), words.end());
    return {
        {"empty", {}},
        {"one byte", {42}},
        {"tiny", {1, 2, 3, 1, 2, 3, 1, 2, 3}},
        {"flat", Bytes(100'000, 0x80)},
        {"noise", Noise(300'000, 1)},
        {"gradient", gradient},
        {"words", Words(200'000)},
        {"mixed", mixed},
    };
}

// Both walks succeed on `deflate` and agree; where its final block starts.
std::uint64_t ExpectSameAsZlib(const Bytes& deflate) {
    const auto expected = ZlibFinalBlock(deflate);
    const auto found = FindFinalBlock(deflate);
    EXPECT_TRUE(expected && found);
    if (!expected || !found) {
        return 0;
    }
    EXPECT_EQ(found->start, expected->start);
    EXPECT_EQ(found->end, expected->end);
    return found->start;
}

TEST(FindFinalBlock, AgreesWithZlibOnLibdeflateStreams) {
    for (const Input& input : Inputs()) {
        for (int level : {0, 1, 6, 12}) {
            SCOPED_TRACE(::testing::Message() << input.name << " at level " << level);
            ExpectSameAsZlib(LibdeflateRaw(input.bytes, level));
        }
    }
}

// zlib's encoder makes fixed-code blocks, Huffman-only and run-length codes,
// and empty stored blocks where it is flushed.
TEST(FindFinalBlock, AgreesWithZlibOnZlibStreams) {
    const Bytes words = Words(150'000);
    struct Case {
        const char* name;
        int strategy, flush;
    };
    const Case cases[] = {
        {"fixed codes", Z_FIXED, Z_SYNC_FLUSH},
        {"Huffman only", Z_HUFFMAN_ONLY, Z_NO_FLUSH},
        {"run lengths", Z_RLE, Z_NO_FLUSH},
        {"full flush", Z_DEFAULT_STRATEGY, Z_FULL_FLUSH},
        {"block flush", Z_DEFAULT_STRATEGY, Z_BLOCK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GT(ExpectSameAsZlib(ZlibRaw(words, c.strategy, c.flush)), 0u); // several blocks
    }
}

// Every strict prefix of a stream ends before its final block does.
TEST(FindFinalBlock, EveryTruncationFails) {
    const Bytes stored = LibdeflateRaw(Noise(700, 5), 0);
    const Bytes fixed = ZlibRaw(Words(3000), Z_FIXED, Z_FULL_FLUSH);
    const Bytes dynamic = LibdeflateRaw(Words(9000), 6);
    for (const Bytes* stream : {&stored, &fixed, &dynamic}) {
        ASSERT_TRUE(FindFinalBlock(*stream));
        for (std::size_t size = 0; size < stream->size(); ++size) {
            const Bytes prefix(stream->begin(), stream->begin() + static_cast<long>(size));
            ASSERT_FALSE(FindFinalBlock(prefix)) << size << " of " << stream->size();
        }
    }
}

// Damaged streams and plain noise: never a crash or a read outside the
// buffer (the sanitizer build watches), and wherever zlib still walks the
// stream the answer is the same. zlib refuses more (distances reaching
// before the start), so a walk that succeeds alone is allowed.
TEST(FindFinalBlock, DamagedStreamsFailOrAgreeWithZlib) {
    const Bytes words = Words(20'000);
    const Bytes originals[] = {LibdeflateRaw(words, 1), LibdeflateRaw(words, 12),
                               ZlibRaw(words, Z_FIXED, Z_NO_FLUSH)};
    std::mt19937 random(11);
    int agreed = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        Bytes damaged = originals[trial % 3];
        for (int flips = 1 + trial % 3; flips > 0; --flips) {
            // Mostly near the start, where the block headers are.
            const std::size_t at = trial % 2 == 0 ? random() % 64 : random() % damaged.size();
            damaged[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        }
        SCOPED_TRACE(trial);
        if (ZlibFinalBlock(damaged)) {
            ExpectSameAsZlib(damaged);
            ++agreed;
        } else {
            static_cast<void>(FindFinalBlock(damaged)); // either answer, but no crash
        }
    }
    EXPECT_GT(agreed, 0); // some damage leaves a valid stream: the check above did run
    for (int trial = 0; trial < 2000; ++trial) {
        const Bytes noise = Noise(1 + random() % 600, static_cast<std::uint32_t>(trial));
        SCOPED_TRACE(trial);
        if (ZlibFinalBlock(noise)) {
            ExpectSameAsZlib(noise);
        } else {
            static_cast<void>(FindFinalBlock(noise));
        }
    }
}

// Deflate packs bits least significant first; Huffman codes go most
// significant bit first (RFC 1951 3.1.1).
class BitWriter {
public:
    BitWriter& Bits(std::uint32_t value, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            Bit((value >> i) & 1);
        }
        return *this;
    }
    BitWriter& Code(std::uint32_t code, unsigned length) {
        for (unsigned i = length; i-- > 0;) {
            Bit((code >> i) & 1);
        }
        return *this;
    }
    BitWriter& Append(std::initializer_list<std::uint8_t> bytes) {
        for (std::uint8_t byte : bytes) {
            Bits(byte, 8);
        }
        return *this;
    }
    // Zero padding, so no case fails just for running out of input.
    std::vector<std::uint8_t> Done() {
        Append({0, 0, 0, 0, 0, 0, 0, 0});
        return bytes_;
    }

private:
    void Bit(std::uint32_t bit) {
        if (used_ % 8 == 0) {
            bytes_.push_back(0);
        }
        bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | bit << (used_ % 8));
        ++used_;
    }
    std::vector<std::uint8_t> bytes_;
    unsigned used_ = 0;
};

// A final dynamic block's header with the given counts, before its code-length
// code lengths (in the order 16, 17, 18, 0, 8, ...).
BitWriter DynamicHeader(std::uint32_t literals, std::uint32_t distances,
                        std::initializer_list<std::uint32_t> codeLengthLengths) {
    BitWriter writer;
    writer.Bits(1, 1).Bits(2, 2).Bits(literals - 257, 5).Bits(distances - 1, 5);
    writer.Bits(static_cast<std::uint32_t>(codeLengthLengths.size()) - 4, 4);
    for (std::uint32_t length : codeLengthLengths) {
        writer.Bits(length, 3);
    }
    return writer;
}

TEST(FindFinalBlock, MalformedBlocksFail) {
    struct Case {
        const char* what;
        Bytes stream;
    };
    const Case cases[] = {
        {"no input", {}},
        {"reserved block type", BitWriter().Bits(1, 1).Bits(3, 2).Done()},
        {"stored length without its complement",
         BitWriter().Bits(1, 1).Bits(0, 2).Bits(0, 5).Append({5, 0, 0, 0}).Done()},
        {"stored bytes past the end", {0x01, 0x05, 0x00, 0xFA, 0xFF, 'a', 'b'}},
        {"no final block", {0x00, 0x00, 0x00, 0xFF, 0xFF}},
        {"more than 286 literal/length codes", DynamicHeader(288, 1, {0, 0, 1, 1}).Done()},
        {"more than 30 distance codes", DynamicHeader(257, 31, {0, 0, 1, 1}).Done()},
        {"over-subscribed code-length code", DynamicHeader(257, 1, {1, 1, 1, 1}).Done()},
        {"incomplete code-length code", DynamicHeader(257, 1, {0, 0, 0, 1}).Done()},
        // Symbol 0 has code 0, symbol 16 code 1.
        {"repeat before any length", DynamicHeader(257, 1, {1, 0, 0, 1}).Code(1, 1).Done()},
        // Symbol 0 has code 0, symbol 18 code 1: 138 zeros, then 120.
        {"no end-of-block code", DynamicHeader(257, 1, {0, 0, 1, 1})
                                     .Code(1, 1)
                                     .Bits(127, 7)
                                     .Code(1, 1)
                                     .Bits(109, 7)
                                     .Done()},
        {"zeros past the last length", DynamicHeader(257, 1, {0, 0, 1, 1})
                                           .Code(1, 1)
                                           .Bits(127, 7)
                                           .Code(1, 1)
                                           .Bits(127, 7)
                                           .Done()},
        // Fixed code (RFC 1951 3.2.6): 286 is 11000110, 257 is 0000001.
        {"literal/length symbol 286", BitWriter().Bits(1, 1).Bits(1, 2).Code(0xC6, 8).Done()},
        {"distance symbol 30",
         BitWriter().Bits(1, 1).Bits(1, 2).Code(1, 7).Code(30, 5).Code(0, 7).Done()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ZlibFinalBlock(c.stream)) << c.what << ": zlib takes it";
        EXPECT_FALSE(FindFinalBlock(c.stream)) << c.what;
    }
}

} // namespace
} // namespace vellumark::codecs
