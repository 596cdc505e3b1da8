// Builds little-endian record bytes: fields are appended in order and the
// record's size fields are filled in when it ends.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

namespace vellumark::gdiplus::metafile {

// Appends fields to a growing byte vector, low byte first. u16 and u32 are built from single
// bytes; i16, i32 and f32 reuse them by reinterpreting the bits. A caller can write a placeholder
// size field, append the rest of the record, then overwrite those four bytes in place with
// patchU32.
class ByteWriter {
public:
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u16(std::uint16_t value) {
        u8(static_cast<std::uint8_t>(value));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    void i16(std::int16_t value) { u16(static_cast<std::uint16_t>(value)); }
    // bit_cast keeps the float's exact bit pattern, so negative zero and NaN values are written
    // unchanged.
    void f32(float value) { u32(std::bit_cast<std::uint32_t>(value)); }
    void append(std::span<const std::uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    // Padding counts from the start of the whole buffer, not the current record: a size of 6 gets
    // two zero bytes, and a size of 8 gets none.
    void padTo4() {
        while (bytes_.size() % 4 != 0) {
            u8(0);
        }
    }
    // The bytes from at to at + 4 must already exist. The value goes in low byte first, matching
    // u32.
    void patchU32(std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }

    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    void clear() { bytes_.clear(); }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace vellumark::gdiplus::metafile
