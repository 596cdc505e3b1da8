// The flat API's whole loading path on outside bytes: whatever loads from a
// stream must, in every frame of every dimension, hand out its properties
// consistently and save as PNG, without fault.
#include "fuzz/fuzz_started_library.h"
#include "gdiplus/gdiplus.h"
#include "support/fake_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using vellumark::gdiplus::testing::FakeStream;

// The published PNG encoder's class id.
constexpr CLSID kPngEncoder{
    0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
// Enough frames to reach every decoder's later-frame code without letting
// one long animation dominate the time a run gets.
constexpr UINT kFramesPerDimension = 8;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Every property the list names must come back whole, one at a time and
// all together, each value inside the buffer it was written to.
void readProperties(GpImage image) {
    UINT count = 0;
    if (GdipGetPropertyCount(image, &count) != Ok || count == 0) {
        return;
    }
    std::vector<PROPID> ids(count);
    require(GdipGetPropertyIdList(image, count, ids.data()) == Ok);
    for (const PROPID id : ids) {
        UINT size = 0;
        require(GdipGetPropertyItemSize(image, id, &size) == Ok);
        require(size >= sizeof(PropertyItem));
        std::vector<std::uint64_t> buffer(size / 8 + 1);
        auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
        require(GdipGetPropertyItem(image, id, size, item) == Ok);
        require(item->id == id && sizeof(PropertyItem) + item->length <= size);
    }
    UINT total = 0;
    UINT listed = 0;
    require(GdipGetPropertySize(image, &total, &listed) == Ok && listed == count);
    std::vector<std::uint64_t> all(total / 8 + 1);
    auto* items = reinterpret_cast<PropertyItem*>(all.data());
    require(GdipGetAllPropertyItems(image, total, count, items) == Ok);
    const auto* begin = reinterpret_cast<const std::uint8_t*>(all.data());
    for (UINT i = 0; i < count; ++i) {
        const auto* value = static_cast<const std::uint8_t*>(items[i].value);
        require(items[i].length == 0 ||
                (value >= begin && value + items[i].length <= begin + total));
    }
}

void saveAsPng(GpImage image) {
    FakeStream out;
    if (GdipSaveImageToStream(image, out.stream(), &kPngEncoder, nullptr) == Ok) {
        require(!out.bytes.empty());
    }
}

GpImage load(const std::uint8_t* data, std::size_t size) {
    FakeStream in(std::vector<std::uint8_t>(data, data + size));
    GpImage image = 0;
    if (GdipLoadImageFromStream(in.stream(), &image) != Ok) {
        require(image == 0);
        return 0;
    }
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vellumark::fuzz::StartLibraryOnce();

    const GpImage image = load(data, size);
    if (image == 0) {
        return 0;
    }
    UINT dimensions = 0;
    require(GdipImageGetFrameDimensionsCount(image, &dimensions) == Ok);
    std::vector<GUID> ids(dimensions);
    if (dimensions > 0) {
        require(GdipImageGetFrameDimensionsList(image, ids.data(), dimensions) == Ok);
    }
    readProperties(image);
    saveAsPng(image);
    for (const GUID& id : ids) {
        UINT frames = 0;
        require(GdipImageGetFrameCount(image, &id, &frames) == Ok);
        for (UINT frame = 1; frame < frames && frame < kFramesPerDimension; ++frame) {
            if (GdipImageSelectActiveFrame(image, &id, frame) == Ok) {
                readProperties(image);
                saveAsPng(image);
            }
        }
    }
    require(GdipDisposeImage(image) == Ok);
    return 0;
}
