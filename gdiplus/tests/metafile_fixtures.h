// Metafiles made byte by byte for the tests, without the library: EMF files
// (with EMF+ records in comments) and WMF files, built from their published
// record layouts, and the helpers that write them to files.
#pragma once

#include "gdiplus/gdiplus.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vellumark::gdiplus::testing {

class LittleEndian {
public:
    LittleEndian& u16(std::uint32_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    LittleEndian& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    LittleEndian& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    LittleEndian& f32(float v) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    LittleEndian& append(const std::vector<std::uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    std::vector<std::uint8_t> bytes;
};

// One EMF+ record: type, flags, then its data padded to four bytes.
inline std::vector<std::uint8_t> emfPlusRecord(std::uint16_t type, std::uint16_t flags,
                                               const std::vector<std::uint8_t>& data) {
    const std::size_t padded = (data.size() + 3) / 4 * 4;
    LittleEndian out;
    out.u16(type).u16(flags).u32(static_cast<std::uint32_t>(12 + padded));
    out.u32(static_cast<std::uint32_t>(data.size())).append(data);
    out.bytes.resize(12 + padded, 0);
    return out.bytes;
}

// An EMF: the header record (frame in pixels at 96 dpi), then the records
// given, then EMR_EOF. EMF+ records go into one comment record.
class EmfFile {
public:
    explicit EmfFile(std::int32_t widthPixels = 20, std::int32_t heightPixels = 20)
        : width_(widthPixels), height_(heightPixels) {}

    EmfFile& emf(std::uint32_t type, const std::vector<std::uint8_t>& data) {
        LittleEndian record;
        record.u32(type).u32(static_cast<std::uint32_t>(8 + data.size())).append(data);
        body_.append(record.bytes);
        ++records_;
        return *this;
    }
    EmfFile& emfPlus(const std::vector<std::uint8_t>& records) {
        LittleEndian comment;
        comment.u32(static_cast<std::uint32_t>(records.size() + 4)).u32(0x2B464D45);
        comment.append(records);
        return emf(70, comment.bytes);
    }

    std::vector<std::uint8_t> bytes() const {
        const auto hundredths = [](std::int32_t pixels) { return pixels * 2540 / 96; };
        LittleEndian out;
        out.u32(1).u32(88);
        out.i32(0).i32(0).i32(width_ - 1).i32(height_ - 1);
        out.i32(0).i32(0).i32(hundredths(width_)).i32(hundredths(height_));
        out.u32(0x464D4520).u32(0x10000);
        out.u32(static_cast<std::uint32_t>(88 + body_.bytes.size() + 20));
        out.u32(records_ + 2).u16(1).u16(0).u32(0).u32(0).u32(0);
        out.i32(2400).i32(2400).i32(635).i32(635);
        out.append(body_.bytes);
        out.u32(14).u32(20).u32(0).u32(16).u32(20);
        return out.bytes;
    }

private:
    std::int32_t width_;
    std::int32_t height_;
    LittleEndian body_;
    std::uint32_t records_ = 0;
};

inline std::vector<std::uint8_t> emfPlusHeader(bool dual) {
    LittleEndian data;
    data.u32(0xDBC01002).u32(1).u32(96).u32(96);
    return emfPlusRecord(0x4001, dual ? 1 : 0, data.bytes);
}

// An EMF+ file whose one drawing fills (1, 1, 5, 5) with opaque red.
inline std::vector<std::uint8_t> redSquareEmfPlus(bool dual = false) {
    LittleEndian fill;
    fill.u32(0xFFFF0000).u32(1).f32(1).f32(1).f32(5).f32(5);
    LittleEndian plus;
    plus.append(emfPlusHeader(dual))
        .append(emfPlusRecord(0x400A, 0x8000, fill.bytes))
        .append(emfPlusRecord(0x4002, 0, {}));
    return EmfFile().emfPlus(plus.bytes).bytes();
}

// A placeable WMF (bounds 0, 0, 40, 30 at 96 units an inch) holding a
// window origin and extent, a rectangle, and META_EOF.
inline std::vector<std::uint8_t> placeableWmf() {
    LittleEndian head;
    head.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(40).u16(30).u16(96).u32(0);
    std::uint16_t checksum = 0;
    for (std::size_t i = 0; i < 20; i += 2) {
        checksum ^= static_cast<std::uint16_t>(head.bytes[i] | (head.bytes[i + 1] << 8));
    }
    head.u16(checksum);
    LittleEndian records;
    records.u32(5).u16(0x020B).u16(0).u16(0);                   // SetWindowOrg(y, x)
    records.u32(5).u16(0x020C).u16(30).u16(40);                 // SetWindowExt(y, x)
    records.u32(7).u16(0x041B).u16(20).u16(30).u16(10).u16(10); // Rectangle(b, r, t, l)
    records.u32(3).u16(0x0000);                                 // EOF
    const auto words = static_cast<std::uint32_t>((18 + records.bytes.size()) / 2);
    LittleEndian wmf;
    wmf.u16(1).u16(9).u16(0x0300).u32(words).u16(0).u32(7).u16(0);
    return head.append(wmf.bytes).append(records.bytes).bytes;
}

inline std::u16string writeTempFile(const std::string& name,
                                    const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const std::string narrow = path.string();
    return std::u16string(narrow.begin(), narrow.end());
}

} // namespace vellumark::gdiplus::testing
