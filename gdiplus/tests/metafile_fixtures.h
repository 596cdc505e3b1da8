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

    // The header's object table size (nHandles; slot 0 is the file's own).
    EmfFile& handles(std::uint16_t count) {
        handles_ = count;
        return *this;
    }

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
        out.u32(records_ + 2).u16(handles_).u16(0).u32(0).u32(0).u32(0);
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
    std::uint16_t handles_ = 1;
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

// ---- Classic records

// Record data made of 32-bit fields.
inline std::vector<std::uint8_t> fields(std::initializer_list<std::int32_t> values) {
    LittleEndian out;
    for (std::int32_t v : values) {
        out.i32(v);
    }
    return out.bytes;
}

// A 16-bit poly record (EMR_POLYGON16 and its kin): bounds, count, points.
inline std::vector<std::uint8_t> poly16(std::initializer_list<std::int16_t> xy) {
    LittleEndian out;
    out.i32(0).i32(0).i32(0).i32(0).u32(static_cast<std::uint32_t>(xy.size() / 2));
    for (std::int16_t v : xy) {
        out.u16(static_cast<std::uint16_t>(v));
    }
    return out.bytes;
}

// A 16-bit poly-poly record: bounds, figure count, point count, the
// figures' counts, then the points.
inline std::vector<std::uint8_t> polyPoly16(std::initializer_list<std::uint32_t> counts,
                                            std::initializer_list<std::int16_t> xy) {
    LittleEndian out;
    out.i32(0).i32(0).i32(0).i32(0).u32(static_cast<std::uint32_t>(counts.size()));
    out.u32(static_cast<std::uint32_t>(xy.size() / 2));
    for (std::uint32_t c : counts) {
        out.u32(c);
    }
    for (std::int16_t v : xy) {
        out.u16(static_cast<std::uint16_t>(v));
    }
    return out.bytes;
}

// A packed bottom-up 24-bit DIB (BITMAPINFOHEADER then rows padded to four
// bytes) of `width` x rows.size(), rows given top first as 0xRRGGBB.
inline std::vector<std::uint8_t> dib24(std::int32_t width,
                                       const std::vector<std::vector<std::uint32_t>>& rows) {
    LittleEndian out;
    out.u32(40).i32(width).i32(static_cast<std::int32_t>(rows.size())).u16(1).u16(24);
    out.u32(0).u32(0).i32(0).i32(0).u32(0).u32(0);
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        std::size_t written = 0;
        for (std::uint32_t rgb : *row) {
            out.bytes.push_back(static_cast<std::uint8_t>(rgb));
            out.bytes.push_back(static_cast<std::uint8_t>(rgb >> 8));
            out.bytes.push_back(static_cast<std::uint8_t>(rgb >> 16));
            written += 3;
        }
        out.bytes.resize(out.bytes.size() + (4 - written % 4) % 4, 0);
    }
    return out.bytes;
}

// EMR_STRETCHDIBITS drawing all of `dib` (from dib24) onto the rectangle
// (x, y, width, height); its header is 40 bytes.
inline std::vector<std::uint8_t> stretchDibits(std::int32_t x, std::int32_t y, std::int32_t width,
                                               std::int32_t height, std::int32_t dibWidth,
                                               std::int32_t dibHeight,
                                               const std::vector<std::uint8_t>& dib) {
    constexpr std::uint32_t kFieldsEnd = 8 + 72; // record header and fixed fields
    LittleEndian out;
    out.i32(0).i32(0).i32(0).i32(0).i32(x).i32(y).i32(0).i32(0).i32(dibWidth).i32(dibHeight);
    out.u32(kFieldsEnd).u32(40).u32(kFieldsEnd + 40);
    out.u32(static_cast<std::uint32_t>(dib.size() - 40)).u32(0).u32(0x00CC0020);
    out.i32(width).i32(height).append(dib);
    out.bytes.resize((out.bytes.size() + 3) / 4 * 4, 0);
    return out.bytes;
}

// EMR_EXTCREATEFONTINDIRECTW: a LOGFONTW of the em height and face.
inline std::vector<std::uint8_t> fontRecord(std::uint32_t slot, std::int32_t height,
                                            const std::u16string& face) {
    LittleEndian out;
    out.u32(slot).i32(height).i32(0).i32(0).i32(0).i32(400).u32(0).u32(0);
    for (std::size_t i = 0; i < 32; ++i) {
        out.u16(i < face.size() ? face[i] : 0);
    }
    return out.bytes;
}

// EMR_EXTTEXTOUTW of `text` at (x, y), without advances.
inline std::vector<std::uint8_t> textRecord(std::int32_t x, std::int32_t y,
                                            const std::u16string& text) {
    constexpr std::uint32_t kStringAt = 8 + 68;
    LittleEndian out;
    out.i32(0).i32(0).i32(0).i32(0).u32(1).f32(1).f32(1);
    out.i32(x).i32(y).u32(static_cast<std::uint32_t>(text.size())).u32(kStringAt).u32(0);
    out.i32(0).i32(0).i32(0).i32(0).u32(0);
    for (char16_t unit : text) {
        out.u16(unit);
    }
    out.bytes.resize((out.bytes.size() + 3) / 4 * 4, 0);
    return out.bytes;
}

// A placeable WMF with bounds (0, 0, width, height) at 96 units an inch,
// an object table of `objects`, and the records given (function and
// 16-bit parameters), then META_EOF.
class WmfFile {
public:
    WmfFile(std::int16_t width, std::int16_t height, std::uint16_t objects)
        : width_(width), height_(height), objects_(objects) {}

    WmfFile& record(std::uint16_t function, const std::vector<std::uint16_t>& params) {
        body_.u32(static_cast<std::uint32_t>(3 + params.size())).u16(function);
        for (std::uint16_t p : params) {
            body_.u16(p);
        }
        return *this;
    }

    std::vector<std::uint8_t> bytes() const {
        LittleEndian head;
        head.u32(0x9AC6CDD7).u16(0).u16(0).u16(0);
        head.u16(static_cast<std::uint16_t>(width_)).u16(static_cast<std::uint16_t>(height_));
        head.u16(96).u32(0);
        std::uint16_t checksum = 0;
        for (std::size_t i = 0; i < 20; i += 2) {
            checksum ^= static_cast<std::uint16_t>(head.bytes[i] | (head.bytes[i + 1] << 8));
        }
        head.u16(checksum);
        LittleEndian records = body_;
        records.u32(3).u16(0x0000);
        const auto words = static_cast<std::uint32_t>((18 + records.bytes.size()) / 2);
        LittleEndian wmf;
        wmf.u16(1).u16(9).u16(0x0300).u32(words).u16(objects_).u32(16).u16(0);
        return head.append(wmf.bytes).append(records.bytes).bytes;
    }

private:
    std::int16_t width_;
    std::int16_t height_;
    std::uint16_t objects_;
    LittleEndian body_;
};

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
