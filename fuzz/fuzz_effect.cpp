// Effect parameter records and the effects themselves, from outside bytes:
// whatever record an effect takes must apply to a small bitmap of any
// format, with or without an area of interest, in place or into a new
// bitmap, handing back auxiliary data that is whole or none at all.
//
// Input: effect index (into publishedEffects()), width, height, format index, option bits (area of
// interest, auxiliary data, into a new bitmap; the histogram format in the
// high four), the area of interest (x, y, width, height as signed bytes),
// how many histogram channels to give, then the parameter record (the size
// the effect reports; red-eye areas follow it, four signed bytes each),
// then the pixels, four bytes of ARGB each.
#include "effect/effect.h"
#include "fuzz/fuzz_started_library.h"
#include "gdiplus/gdiplus.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

// publishedEffects() lists red-eye correction fourth.
constexpr std::size_t kRedEye = 3;

constexpr std::array<PixelFormat, 6> kFormats = {PixelFormat32bppARGB,   PixelFormat32bppPARGB,
                                                 PixelFormat24bppRGB,    PixelFormat16bppRGB565,
                                                 PixelFormat8bppIndexed, PixelFormat64bppARGB};

constexpr std::uint8_t kUseArea = 1;
constexpr std::uint8_t kUseAuxData = 2;
constexpr std::uint8_t kIntoNewBitmap = 4;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class Input {
public:
    explicit Input(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint8_t byte() { return bytes_.empty() ? 0 : take(1)[0]; }
    // Up to `count` bytes, zeros for what is missing.
    std::vector<std::uint8_t> bytes(std::size_t count) {
        std::vector<std::uint8_t> out(count, 0);
        const std::span<const std::uint8_t> there = take(std::min(count, bytes_.size()));
        std::copy(there.begin(), there.end(), out.begin());
        return out;
    }
    std::span<const std::uint8_t> rest() const { return bytes_; }

private:
    std::span<const std::uint8_t> take(std::size_t count) {
        const std::span<const std::uint8_t> head = bytes_.first(count);
        bytes_ = bytes_.subspan(count);
        return head;
    }
    std::span<const std::uint8_t> bytes_;
};

// Auxiliary data is a block of its size, or nothing.
void checkAuxData(GpStatus status, void* data, INT size) {
    if (status != Ok) {
        require(data == nullptr && size == 0);
        return;
    }
    require((data == nullptr) == (size == 0) && size >= 0);
    if (data != nullptr) {
        volatile std::uint8_t last = static_cast<const std::uint8_t*>(data)[size - 1];
        (void)last;
        GdipFree(data);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vellumark::fuzz::StartLibraryOnce();
    Input in({data, size});
    const std::span<const GUID> effects = vellumark::gdiplus::publishedEffects();
    const std::size_t which = in.byte() % effects.size();
    const INT width = 1 + in.byte() % 16;
    const INT height = 1 + in.byte() % 16;
    const PixelFormat format = kFormats[in.byte() % kFormats.size()];
    const std::uint8_t options = in.byte();
    RECT area{};
    area.left = static_cast<std::int8_t>(in.byte());
    area.top = static_cast<std::int8_t>(in.byte());
    area.right = area.left + static_cast<std::int8_t>(in.byte());
    area.bottom = area.top + static_cast<std::int8_t>(in.byte());
    const std::size_t histogramChannels = 1 + in.byte() % 4;

    GpEffect effect = 0;
    require(GdipCreateEffect(effects[which], &effect) == Ok);
    UINT recordSize = 0;
    require(GdipGetEffectParameterSize(effect, &recordSize) == Ok && recordSize > 0);
    std::vector<std::uint8_t> record = in.bytes(recordSize);
    std::vector<RECT> eyes;
    if (which == kRedEye) {
        // The record holds a pointer: aim it at areas from the input, as
        // many as the count says (a caller's count past its own array would
        // be the caller's fault, not a record the library can check).
        RedEyeCorrectionParams params{};
        std::memcpy(&params.numberOfAreas, record.data(), sizeof params.numberOfAreas);
        params.numberOfAreas %= 8;
        for (UINT i = 0; i < params.numberOfAreas; ++i) {
            const std::vector<std::uint8_t> corners = in.bytes(4);
            eyes.push_back(
                {static_cast<std::int8_t>(corners[0]), static_cast<std::int8_t>(corners[1]),
                 static_cast<std::int8_t>(corners[2]), static_cast<std::int8_t>(corners[3])});
        }
        params.areas = eyes.empty() ? nullptr : eyes.data();
        std::memcpy(record.data(), &params, sizeof params);
    }
    // Red-eye records are sized with their areas.
    const auto setSize = static_cast<UINT>(recordSize + eyes.size() * sizeof(RECT));
    const GpStatus set = GdipSetEffectParameters(effect, record.data(), setSize);
    require(set == Ok || set == InvalidParameter);
    UINT currentSize = 0;
    require(GdipGetEffectParameterSize(effect, &currentSize) == Ok);
    std::vector<std::uint8_t> readBack(currentSize);
    UINT readSize = currentSize;
    require(GdipGetEffectParameters(effect, &readSize, readBack.data()) == Ok &&
            readSize <= currentSize);

    GpBitmap bitmap = 0;
    require(GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &bitmap) == Ok);
    const std::span<const std::uint8_t> pixels = in.rest();
    for (std::size_t i = 0; i + 4 <= pixels.size() && i / 4 < std::size_t(width * height); i += 4) {
        ARGB colour = 0;
        std::memcpy(&colour, pixels.data() + i, 4);
        const auto index = static_cast<INT>(i / 4);
        (void)GdipBitmapSetPixel(bitmap, index % width, index / width, colour);
    }

    RECT* roi = (options & kUseArea) != 0 ? &area : nullptr;
    const BOOL useAuxData = (options & kUseAuxData) != 0 ? 1 : 0;
    void* aux = nullptr;
    INT auxSize = 0;
    if ((options & kIntoNewBitmap) != 0) {
        GpBitmap output = 0;
        RECT placed{};
        const GpStatus made = GdipBitmapCreateApplyEffect(&bitmap, 1, effect, roi, &placed, &output,
                                                          useAuxData, &aux, &auxSize);
        checkAuxData(made, aux, auxSize);
        require((made == Ok) == (output != 0));
        if (output != 0) {
            UINT outWidth = 0;
            require(GdipGetImageWidth(output, &outWidth) == Ok);
            require(static_cast<std::int64_t>(outWidth) ==
                    std::int64_t{placed.right} - placed.left);
            GdipDisposeImage(output);
        }
    } else {
        checkAuxData(GdipBitmapApplyEffect(bitmap, effect, roi, useAuxData, &aux, &auxSize), aux,
                     auxSize);
    }
    std::array<std::vector<UINT>, 4> channels;
    std::array<UINT*, 4> given{};
    for (std::size_t i = 0; i < histogramChannels; ++i) {
        channels[i].assign(256, 0);
        given[i] = channels[i].data();
    }
    const auto histogram = static_cast<HistogramFormat>(options >> 4);
    UINT entries = 0;
    if (GdipBitmapGetHistogramSize(histogram, &entries) == Ok) {
        (void)GdipBitmapGetHistogram(bitmap, histogram, entries, given[0], given[1], given[2],
                                     given[3]);
    }
    GdipDisposeImage(bitmap);
    GdipDeleteEffect(effect);
    return 0;
}
