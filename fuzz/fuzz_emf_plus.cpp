// EMF+ records from outside, given raw: the target wraps them after an
// EMF+ header into one comment record of a 32 x 32 pixel EMF, so every
// input reaches the records' playback rather than the file's framing.
#include "fuzz_metafile.h"

#include <vector>

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The comment: byte count, "EMF+", the EMF+ header record (type 0x4001,
    // dual flag, 28 bytes, 16 of data: version, flags, 96 dpi both ways),
    // then the input padded to whole 32-bit words.
    constexpr std::uint32_t kHeaderRecord = 28;
    const std::size_t padded = (size + 3) / 4 * 4;
    if (padded > (1U << 20)) {
        return 0;
    }
    const auto commentBytes = static_cast<std::uint32_t>(4 + kHeaderRecord + padded);
    const std::uint32_t commentRecord = 12 + commentBytes;
    const std::uint32_t total = 88 + commentRecord + 20;
    std::vector<std::uint8_t> emf;
    put32(emf, 1); // EMR_HEADER
    put32(emf, 88);
    for (std::uint32_t v : {0U, 0U, 31U, 31U, 0U, 0U, 847U, 847U}) {
        put32(emf, v); // bounds in pixels, frame in hundredths of a millimetre
    }
    for (std::uint32_t v :
         {0x464D4520U, 0x10000U, total, 3U, 1U, 0U, 0U, 0U, 2400U, 2400U, 635U, 635U}) {
        put32(emf, v);
    }
    put32(emf, 70); // EMR_GDICOMMENT
    put32(emf, commentRecord);
    put32(emf, commentBytes);
    put32(emf, 0x2B464D45); // "EMF+"
    for (std::uint32_t v : {0x00014001U, kHeaderRecord, 16U, 0xDBC01002U, 1U, 96U, 96U}) {
        put32(emf, v);
    }
    emf.insert(emf.end(), data, data + size);
    emf.resize(emf.size() + (padded - size), 0);
    for (std::uint32_t v : {14U, 20U, 0U, 16U, 20U}) {
        put32(emf, v); // EMR_EOF
    }
    vellumark::fuzz::playMetafile(emf);
    return 0;
}
