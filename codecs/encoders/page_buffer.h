// Scratch memory mapped straight from the kernel and unmapped when the buffer
// goes. Heap memory of this size would stay resident after it is freed (the
// allocator keeps it for reuse), adding the encoder's scratch to whatever the
// program allocates next; pages that are never written are never faulted in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vellumark::codecs {

class PageBuffer {
public:
    PageBuffer() = default;
    ~PageBuffer();
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    // At least `size` bytes, keeping the mapping when it is large enough
    // (contents are not kept when it is not). Throws std::bad_alloc when the
    // kernel refuses.
    std::uint8_t* get(std::size_t size);

private:
    void release();

    std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace vellumark::codecs
