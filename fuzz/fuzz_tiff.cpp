/*
 * Hands each fuzzer input and its size to DecodeWith with the native DecodeTiff function.
 */
#include "codecs/native/tiff_native.h"
#include "fuzz/fuzz_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vellumark::fuzz::DecodeWith(vellumark::codecs::native::DecodeTiff, data, size);
    return 0;
}
