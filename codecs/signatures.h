// The first bytes each format starts with. Checks read only what they need
// and allocate nothing; the picture boxes and the imaging library sniff
// through the same functions.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace vellumark::codecs::signature {

inline bool StartsWith(std::span<const std::uint8_t> data, const char* bytes, std::size_t count) {
    return data.size() >= count && std::memcmp(data.data(), bytes, count) == 0;
}

// FF D8, the start-of-image marker.
inline bool IsJpeg(std::span<const std::uint8_t> data) {
    return StartsWith(data, "\xFF\xD8", 2);
}

inline bool IsBmp(std::span<const std::uint8_t> data) {
    return StartsWith(data, "BM", 2);
}

inline bool IsPng(std::span<const std::uint8_t> data) {
    return StartsWith(data, "\x89PNG\r\n\x1A\n", 8);
}

// ICONDIR: reserved 0, type 1 (icon) or 2 (cursor), a non-zero entry count.
inline bool IsIconDirectory(std::span<const std::uint8_t> data, std::uint8_t type) {
    return data.size() >= 6 && data[0] == 0 && data[1] == 0 && data[2] == type && data[3] == 0 &&
           (data[4] != 0 || data[5] != 0);
}

inline bool IsIcon(std::span<const std::uint8_t> data) {
    return IsIconDirectory(data, 1);
}

inline bool IsCursor(std::span<const std::uint8_t> data) {
    return IsIconDirectory(data, 2);
}

inline bool IsGif(std::span<const std::uint8_t> data) {
    return StartsWith(data, "GIF87a", 6) || StartsWith(data, "GIF89a", 6);
}

// ZSoft manufacturer byte, run-length encoding, and the depths we read:
// version 5 or earlier with 8 bits a plane, or version 3 with 1 bit.
inline bool IsPcx(std::span<const std::uint8_t> data) {
    if (data.size() < 4 || data[0] != 0x0A || data[2] != 1) {
        return false;
    }
    const std::uint8_t version = data[1];
    const std::uint8_t bits = data[3];
    return (version <= 5 && bits == 8) || (version == 3 && bits == 1);
}

inline bool IsTiff(std::span<const std::uint8_t> data) {
    return StartsWith(data, "II\x2A\0", 4) || StartsWith(data, "MM\0\x2A", 4);
}

} // namespace vellumark::codecs::signature
