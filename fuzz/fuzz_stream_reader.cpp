// A caller's stream that misbehaves as the input says (short reads, reads
// that fail part-way or claim more than they delivered, a size it lies
// about or cannot tell, a start away from the beginning), over the rest of
// the input as its content. The reader must hand back exactly what the
// stream delivered within the cap, or fail and put the stream back where
// it was; loading a picture through the same stream must answer a status.
#include "core/stream_io.h"
#include "fuzz/fuzz_started_library.h"
#include "gdiplus/gdiplus.h"
#include "support/fake_stream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using vellumark::gdiplus::testing::FakeStream;

constexpr std::size_t kKnobBytes = 8;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Sets the stream's misbehaviour from the first input bytes and answers the
// read cap they choose.
std::size_t misbehave(const std::uint8_t* knobs, FakeStream& stream) {
    stream.maxPerRead = knobs[0] == 0 ? UINT32_MAX : std::uint32_t{knobs[0]} * (knobs[1] + 1u);
    if ((knobs[2] & 1) != 0) {
        stream.failReadsAfter = std::uint64_t{knobs[3]} * 16;
    }
    stream.extraClaimedPerRead = (knobs[2] >> 1) & 3u;
    if ((knobs[2] & 8) != 0) {
        stream.claimedSize = std::uint64_t{knobs[4]} << (knobs[5] % 48);
    }
    stream.sizeUnknown = (knobs[2] & 16) != 0;
    stream.position = std::min<std::uint64_t>(knobs[6], stream.bytes.size());
    return knobs[7] < 128 ? std::size_t{knobs[7]} * 64
                          : vellumark::gdiplus::limits::kMaxStreamBytes;
}

void readWhole(const std::uint8_t* data, std::size_t size) {
    FakeStream stream({data + kKnobBytes, data + size});
    const std::size_t cap = misbehave(data, stream);
    const std::uint64_t start = stream.position;
    const auto read = vellumark::gdiplus::readWholeStream(stream.stream(), cap);
    if (!read) {
        require(stream.position == start);
        return;
    }
    require(read->size() <= cap);
    if (stream.extraClaimedPerRead == 0) {
        const auto delivered = stream.bytes.begin() + static_cast<std::ptrdiff_t>(start);
        require(std::equal(read->begin(), read->end(), delivered, stream.bytes.end()));
        require(stream.position == stream.bytes.size());
    }
}

void load(const std::uint8_t* data, std::size_t size) {
    FakeStream stream({data + kKnobBytes, data + size});
    misbehave(data, stream);
    GpImage image = 0;
    if (GdipLoadImageFromStream(stream.stream(), &image) == Ok) {
        require(image != 0);
        require(GdipDisposeImage(image) == Ok);
    } else {
        require(image == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vellumark::fuzz::StartLibraryOnce();
    if (size < kKnobBytes) {
        return 0;
    }
    readWhole(data, size);
    load(data, size);
    return 0;
}
