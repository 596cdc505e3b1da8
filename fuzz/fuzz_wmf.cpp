// Windows metafiles from outside, with or without the placeable header:
// whatever loads must give its header and play without fault.
#include "fuzz_metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vellumark::fuzz::playMetafile(std::span(data, size));
    return 0;
}
