// The banded zlib stream arrives at the sink in order, piece by piece, and a
// sink that runs out of memory stops the delivery with OverLimit.
#include "codecs/encoders/png_encoder_deflate.h"

#include <gtest/gtest.h>
#include <new>
#include <zlib.h>

namespace vellumark::codecs {
namespace {

constexpr std::uint32_t kRows = 96;
constexpr std::size_t kRowBytes = 1000;

// Row r is a pattern of its own, so bands delivered out of order or twice
// inflate to different bytes.
std::uint8_t ByteAt(std::uint32_t row, std::size_t x) {
    return static_cast<std::uint8_t>((row * 131 + x * (row % 7 + 1)) ^ (x >> 3));
}

DeflateBandPlan Plan(std::uint32_t bands, unsigned threads) {
    DeflateBandPlan plan;
    plan.rows = kRows;
    plan.rowBytes = kRowBytes;
    plan.level = 1;
    plan.threads = threads;
    plan.bandStarts = SplitRows(kRows, bands);
    return plan;
}

void Rows(std::uint32_t first, std::uint32_t end, std::uint8_t* out) {
    for (std::uint32_t row = first; row < end; ++row) {
        for (std::size_t x = 0; x < kRowBytes; ++x) {
            *out++ = ByteAt(row, x);
        }
    }
}

TEST(CompressZlibInBands, PiecesArriveInOrderAsOneZlibStream) {
    for (const unsigned threads : {1u, 2u, 4u}) {
        for (const std::uint32_t bands : {1u, 2u, 7u, 96u}) {
            SCOPED_TRACE(::testing::Message() << bands << " bands on " << threads << " threads");
            ByteBuffer stream;
            std::size_t pieces = 0;
            ASSERT_EQ(CompressZlibInBands(Plan(bands, threads), Rows,
                                          [&](std::span<const std::uint8_t> piece) {
                                              stream.insert(stream.end(), piece.begin(),
                                                            piece.end());
                                              ++pieces;
                                          }),
                      EncodeError::None);
            EXPECT_EQ(pieces, bands);

            ByteBuffer expected(kRows * kRowBytes);
            Rows(0, kRows, expected.data());
            ByteBuffer inflated(expected.size() + 1);
            uLongf length = inflated.size();
            // uncompress checks the header and the Adler-32 as well.
            ASSERT_EQ(uncompress(inflated.data(), &length, stream.data(), stream.size()), Z_OK);
            inflated.resize(length);
            EXPECT_EQ(inflated, expected);
        }
    }
}

TEST(CompressZlibInBands, ASinkOutOfMemoryStopsTheDeliveryWithOverLimit) {
    for (const unsigned threads : {1u, 2u}) {
        std::size_t calls = 0;
        const EncodeError error =
            CompressZlibInBands(Plan(12, threads), Rows, [&](std::span<const std::uint8_t>) {
                if (++calls == 3) {
                    throw std::bad_alloc();
                }
            });
        EXPECT_EQ(error, EncodeError::OverLimit);
        EXPECT_EQ(calls, 3u) << "no piece may follow the one that failed";
    }
}

} // namespace
} // namespace vellumark::codecs
