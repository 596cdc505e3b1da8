/*
 * Keeps one anonymous private mapping, replaced whole whenever a larger size is asked for and
 * unmapped by the destructor.
 */
#include "page_buffer.h"

#include <new>
#include <sys/mman.h>

namespace vellumark::codecs {

PageBuffer::~PageBuffer() {
    release();
}

std::uint8_t* PageBuffer::get(std::size_t size) {
    if (size <= size_ && bytes_ != nullptr) {
        return bytes_;
    }
    release();
    // A request for zero bytes still gets a one-byte mapping, so a non-null pointer comes back.
    if (size == 0) {
        size = 1; // a mapping cannot be empty
    }
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    bytes_ = static_cast<std::uint8_t*>(mapped);
    size_ = size;
    return bytes_;
}

void PageBuffer::release() {
    if (bytes_ != nullptr) {
        munmap(bytes_, size_);
        bytes_ = nullptr;
        size_ = 0;
    }
}

} // namespace vellumark::codecs
