/*
 * Builds the stored-layout fixtures: BMP, PCX and ICO files are assembled byte by byte in
 * little-endian order, and TIFF is written through libtiff to a temporary file and read back. Each
 * builder takes the rows exactly as they should be stored, so tests can compare decoded pixels
 * against the same rows.
 */
#include "stored_layout_fixtures.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <tiffio.h>
#include <unistd.h>

namespace vellumark::codecs::native::testing {

namespace {

// Writes the low 16 bits little-endian; higher bits of value are dropped.
void Put16(Bytes& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes& bytes, std::uint32_t value) {
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

// A BITMAPINFOHEADER of a bottom-up DIB.
void PutInfoHeader(Bytes& bytes, std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                   std::uint32_t compression, std::int32_t pixelsPerMetre) {
    // The 40-byte header size. A positive height marks the rows as stored bottom-up.
    Put32(bytes, 40);
    Put32(bytes, width);
    Put32(bytes, height);
    Put16(bytes, 1);
    Put16(bytes, bits);
    Put32(bytes, compression);
    // Image size, colours used and colours important are left at 0. The pixel offset in the file
    // header still says where the rows begin.
    Put32(bytes, 0);
    Put32(bytes, static_cast<std::uint32_t>(pixelsPerMetre));
    Put32(bytes, static_cast<std::uint32_t>(pixelsPerMetre));
    Put32(bytes, 0);
    Put32(bytes, 0);
}

// Writes the last row first and pads each row to a multiple of 4 bytes, so a 6-byte row gets 2
// zero bytes and an 8-byte row gets none.
void PutRowsBottomUp(Bytes& bytes, const std::vector<Bytes>& rows) {
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        bytes.insert(bytes.end(), row->begin(), row->end());
        bytes.resize(bytes.size() + (4 - row->size() % 4) % 4, 0);
    }
}

} // namespace

Bytes Words16LE(std::initializer_list<std::uint16_t> words) {
    Bytes bytes;
    for (std::uint16_t word : words) {
        Put16(bytes, word);
    }
    return bytes;
}

Bytes MakeBmp(const BmpFixture& fixture) {
    Bytes dib;
    PutInfoHeader(dib, fixture.width, static_cast<std::uint32_t>(fixture.rows.size()), fixture.bits,
                  fixture.compression, fixture.pixelsPerMetre);
    // Masks come right after the header, before any palette, so they are the three 32-bit masks
    // used with compression 3.
    for (std::uint32_t mask : fixture.masks) {
        Put32(dib, mask);
    }
    // Each 0xRRGGBB colour is written little-endian, which stores it as B, G, R, 0.
    for (std::uint32_t colour : fixture.palette) {
        Put32(dib, colour);
    }
    // The 14-byte file header plus the header, masks and palette gives where the rows start.
    const std::size_t pixelOffset = 14 + dib.size();
    PutRowsBottomUp(dib, fixture.rows);
    Bytes file = {'B', 'M'};
    Put32(file, static_cast<std::uint32_t>(14 + dib.size()));
    Put32(file, 0);
    Put32(file, static_cast<std::uint32_t>(pixelOffset));
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

Bytes MakePcx(const PcxFixture& fixture) {
    Bytes file(128, 0);
    // 0x0A marks a PCX file and byte 2 selects run-length encoding. The window is stored as width
    // - 1 and height - 1, since the first corner stays at 0, 0.
    file[0] = 0x0A;
    file[1] = fixture.version;
    file[2] = 1;
    file[3] = fixture.bitsPerPlane;
    const auto height = static_cast<std::uint32_t>(fixture.lines.size());
    file[8] = static_cast<std::uint8_t>(fixture.width - 1);
    file[9] = static_cast<std::uint8_t>((fixture.width - 1) >> 8);
    file[10] = static_cast<std::uint8_t>(height - 1);
    file[11] = static_cast<std::uint8_t>((height - 1) >> 8);
    file[65] = fixture.planes;
    file[66] = static_cast<std::uint8_t>(fixture.bytesPerLine);
    file[67] = static_cast<std::uint8_t>(fixture.bytesPerLine >> 8);
    for (const Bytes& line : fixture.lines) {
        for (std::uint8_t byte : line) {
            // A byte of 0xC0 or more would be read as a run count, so it is written as a run of
            // one (0xC1) followed by the byte. Lower bytes go out as literals.
            if (byte >= 0xC0) {
                file.push_back(0xC1); // a run of one
            }
            file.push_back(byte);
        }
    }
    if (!fixture.palette.empty()) {
        // The 0x0C marker comes before the palette appended after the rows.
        file.push_back(0x0C);
        file.insert(file.end(), fixture.palette.begin(), fixture.palette.end());
    }
    return file;
}

Bytes MakeIcon(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& sidesAndColours) {
    std::vector<Bytes> entries;
    for (const auto& [side, colour] : sidesAndColours) {
        Bytes dib;
        // An icon's DIB gives twice the height, to cover the colour image and the AND mask below
        // it. Every pixel is the given colour with full alpha.
        PutInfoHeader(dib, side, side * 2, 32, 0, 0);
        for (std::uint32_t i = 0; i < side * side; ++i) {
            Put32(dib, 0xFF000000u | colour);
        }
        // Mask rows are padded to 32 bits: a side of 16 gives 4 bytes a row. The mask is all zero.
        const std::size_t maskRow = (side + 31) / 32 * 4;
        dib.resize(dib.size() + maskRow * side, 0);
        entries.push_back(std::move(dib));
    }
    Bytes file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, static_cast<std::uint32_t>(entries.size()));
    // The 6-byte directory header and 16 bytes per entry come before the first image. Each later
    // image follows the previous one.
    std::size_t offset = 6 + 16 * entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::uint32_t side = sidesAndColours[i].first;
        file.push_back(static_cast<std::uint8_t>(side)); // 0 means 256
        file.push_back(static_cast<std::uint8_t>(side));
        file.push_back(0);
        file.push_back(0);
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, static_cast<std::uint32_t>(entries[i].size()));
        Put32(file, static_cast<std::uint32_t>(offset));
        offset += entries[i].size();
    }
    for (const Bytes& entry : entries) {
        file.insert(file.end(), entry.begin(), entry.end());
    }
    return file;
}

// libtiff writes to a path here. mkstemp makes a unique file, which is closed and reopened by
// TIFFOpen. Every return after that point removes the file.
Bytes MakeTiff(const TiffFixture& fixture) {
    char path[] = "/tmp/vellumark_tiff_fixture_XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0) {
        return {};
    }
    close(descriptor);
    TIFF* tiff = TIFFOpen(path, "w");
    if (tiff == nullptr) {
        std::remove(path);
        return {};
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, fixture.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(fixture.rows.size()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, fixture.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, fixture.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, fixture.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // One uncompressed, contiguous row per strip, so each scanline goes straight into the file.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1u);
    // An alpha channel is declared only for RGB with 4 samples or grey with 2. The fixture flag
    // picks associated or unassociated alpha.
    if ((fixture.photometric == PHOTOMETRIC_RGB && fixture.samples == 4) ||
        (fixture.photometric == PHOTOMETRIC_MINISBLACK && fixture.samples == 2)) {
        const std::uint16_t kind =
            fixture.associatedAlpha ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    if (!fixture.colour.empty()) {
        // The colour vector holds every red, then every green, then every blue, so each channel is
        // a third of its length.
        const std::size_t entries = fixture.colour.size() / 3;
        TIFFSetField(tiff, TIFFTAG_COLORMAP, fixture.colour.data(), fixture.colour.data() + entries,
                     fixture.colour.data() + 2 * entries);
    }
    for (std::size_t y = 0; y < fixture.rows.size(); ++y) {
        // Copied because TIFFWriteScanline takes a non-const buffer.
        Bytes row = fixture.rows[y];
        TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    TIFFClose(tiff);
    std::ifstream stream(path, std::ios::binary);
    Bytes bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    std::remove(path);
    return bytes;
}

} // namespace vellumark::codecs::native::testing
