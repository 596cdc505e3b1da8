// EXIF blocks from outside (the payload of a JPEG's APP1 segment): whatever
// the reader takes must come out as well-formed property items.
#include "codecs/native/exif_properties.h"
#include "codecs/native/property_items.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Bytes per value of each published tag type; 0 for any other type.
std::size_t unitSize(std::uint16_t type) {
    using namespace vellumark::codecs::native;
    switch (type) {
    case kTypeByte:
    case kTypeAscii:
    case kTypeUndefined:
        return 1;
    case kTypeShort:
        return 2;
    case kTypeLong:
    case kTypeSLong:
        return 4;
    case kTypeRational:
    case kTypeSRational:
        return 8;
    default:
        return 0;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark::codecs::native;
    // The marker every APP1 EXIF payload starts with; the fuzzer's bytes
    // are the TIFF structure after it.
    std::vector<std::uint8_t> payload{'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), data, data + size);
    NativePicture picture;
    ReadExifProperties(payload, picture);
    for (const PropertyItem& item : picture.properties) {
        // Only the published tag types go out, each with whole values.
        const std::size_t unit = unitSize(item.type);
        if (unit == 0 || item.value.size() % unit != 0) {
            std::abort();
        }
        (void)RationalValue(item);
        (void)ShortValue(item);
    }
    return 0;
}
