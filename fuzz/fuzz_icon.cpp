/*
 * Hands each fuzzer input and its size to DecodeWith with the native DecodeIcon function.
 */
#include "codecs/native/icon_native.h"
#include "fuzz/fuzz_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vellumark::fuzz::DecodeWith(vellumark::codecs::native::DecodeIcon, data, size);
    return 0;
}
