/*
 * Encodes a sequence of images as one multi-page TIFF file held in memory. EncodeTiff checks the
 * options and every page first, then opens libtiff on a MemoryFile through the callback procs
 * below, so libtiff's writes, seeks and read-backs all land in one growable buffer. For each page
 * in span order, WritePage sets the directory fields, converts each row to TIFF sample order,
 * writes it as a scanline and then ends the directory. Only after the TIFF handle is closed are
 * the first image's metadata tags added to the bytes, which are then moved into the output.
 */
#include "tiff_encoder.h"

#include "exif_block.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <tiffio.h>

namespace vellumark::codecs {

namespace {

// Page count cap; it also keeps the zero-based page index and the page count within the 16-bit
// PAGENUMBER values, since 10000 fits in uint16_t.
constexpr std::size_t kMaxPages = 10000;

// The growable file libtiff writes into (and reads back while it updates
// directory links).
struct MemoryFile {
    // Bytes written so far; its size is what SizeProc reports and what SEEK_END measures from.
    ByteBuffer data;
    // Cursor shared by reads and writes; a seek may leave it past the end, and the next write then
    // grows the buffer up to the end of that write.
    std::uint64_t position = 0;
};

// Recovers the MemoryFile passed as the client handle to TIFFClientOpenExt; every proc below
// relies on that handle staying alive until the TIFF is closed.
MemoryFile& FileOf(thandle_t handle) {
    return *static_cast<MemoryFile*>(handle);
}

// Copies up to size bytes from the cursor and advances it. At or past the end, or for a negative
// size, it reports 0 bytes. Example: a 100-byte file with the cursor at 90 and size 32 yields 10
// bytes.
tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
    MemoryFile& file = FileOf(handle);
    if (size < 0 || file.position >= file.data.size()) {
        return 0;
    }
    const std::size_t n =
        std::min(static_cast<std::size_t>(size), file.data.size() - file.position);
    std::memcpy(buffer, file.data.data() + file.position, n);
    file.position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
    MemoryFile& file = FileOf(handle);
    // Refuses with -1 instead of size when the write would take the file beyond twice
    // kMaxEncodeImageBytes, so libtiff sees the write fail.
    if (size < 0 || file.position + static_cast<std::uint64_t>(size) > 2 * kMaxEncodeImageBytes) {
        return -1;
    }
    // A write inside the current buffer overwrites in place and keeps the size; only writes
    // reaching past the end extend it.
    const std::size_t end = file.position + static_cast<std::size_t>(size);
    if (end > file.data.size()) {
        file.data.resize(end);
    }
    std::memcpy(file.data.data() + file.position, buffer, static_cast<std::size_t>(size));
    file.position = end;
    return size;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    MemoryFile& file = FileOf(handle);
    // SEEK_SET, and any other whence value, measures from 0.
    std::uint64_t base = 0;
    if (whence == SEEK_CUR) {
        base = file.position;
    } else if (whence == SEEK_END) {
        base = file.data.size();
    }
    // libtiff passes relative moves as unsigned values; wrap-around gives
    // a backward move.
    file.position = base + offset;
    return file.position;
}

// Closing has nothing to release, because EncodeTiff owns the MemoryFile.
int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t handle) {
    return FileOf(handle).data.size();
}
// Returning 0 reports that no mapping is available, so libtiff reads through ReadProc instead.
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// Swallows libtiff errors and warnings. Failures still show up in return values, which EncodeTiff
// turns into CodecFailure.
int QuietHandler(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Lets unique_ptr run TIFFClose on every exit from EncodeTiff's inner scope.
struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// How a 1 bpp page is stored. No means a palette image; the other two values name which sample
// value is black.
enum class Bilevel { No, BlackIsZero, WhiteIsZero };

// Only Indexed1 with at least two palette entries can qualify, and the alpha byte is masked off.
// Example: palette {0xFF000000, 0xFFFFFFFF} gives BlackIsZero, {white, black} gives WhiteIsZero,
// and any grey first or second entry gives No.
Bilevel BilevelKind(const EncoderImage& image) {
    if (image.layout != PixelLayout::Indexed1 || image.palette.size() < 2) {
        return Bilevel::No;
    }
    const std::uint32_t first = image.palette[0] & 0xFFFFFFu;
    const std::uint32_t second = image.palette[1] & 0xFFFFFFu;
    if (first == 0 && second == 0xFFFFFFu) {
        return Bilevel::BlackIsZero;
    }
    return first == 0xFFFFFFu && second == 0 ? Bilevel::WhiteIsZero : Bilevel::No;
}

bool IsCcitt(TiffCompression c) {
    return c == TiffCompression::CcittRle || c == TiffCompression::CcittGroup3 ||
           c == TiffCompression::CcittGroup4;
}

// Maps the option to libtiff's COMPRESSION value. The return after the switch covers values
// outside the enum, which EncodeTiff has already rejected.
std::uint16_t TagFor(TiffCompression c) {
    switch (c) {
    case TiffCompression::None:
        return COMPRESSION_NONE;
    case TiffCompression::Lzw:
        return COMPRESSION_LZW;
    case TiffCompression::CcittRle:
        return COMPRESSION_CCITTRLE;
    case TiffCompression::CcittGroup3:
        return COMPRESSION_CCITTFAX3;
    case TiffCompression::CcittGroup4:
        return COMPRESSION_CCITTFAX4;
    case TiffCompression::PackBits:
        return COMPRESSION_PACKBITS;
    case TiffCompression::Deflate:
        return COMPRESSION_ADOBE_DEFLATE;
    }
    return COMPRESSION_NONE;
}

// Fields of one page; false when libtiff refuses one.
bool SetPageFields(TIFF* tiff, const EncoderImage& image, std::uint16_t compression,
                   std::uint16_t page, std::uint16_t pageCount) {
    // These defaults fit Gray8 and the cases in the default branch: one sample, black-is-zero,
    // until the branch below chooses otherwise.
    std::uint16_t samples = 1;
    std::uint16_t bits = 8;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    switch (image.layout) {
    case PixelLayout::Bgra8:
    case PixelLayout::Rgba16:
        samples = 4;
        photometric = PHOTOMETRIC_RGB;
        break;
    case PixelLayout::Bgr8:
    case PixelLayout::Rgb16:
        samples = 3;
        photometric = PHOTOMETRIC_RGB;
        break;
    case PixelLayout::Gray8:
        break;
    default: {
        // Black/white 1 bpp palettes become MINISBLACK or MINISWHITE so the CCITT compressions can
        // apply; every other palette keeps a colour map.
        const Bilevel bilevel = BilevelKind(image);
        photometric = bilevel == Bilevel::BlackIsZero   ? PHOTOMETRIC_MINISBLACK
                      : bilevel == Bilevel::WhiteIsZero ? PHOTOMETRIC_MINISWHITE
                                                        : PHOTOMETRIC_PALETTE;
        break;
    }
    }
    // Bits per sample are derived from the layout's bits per pixel; for example, a 32-bit Bgra8
    // pixel over 4 samples gives 8.
    bits = static_cast<std::uint16_t>(BitsPerPixel(image.layout) / samples);
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width) == 1 &&
              TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height) == 1 &&
              TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples) == 1 &&
              TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits) == 1 &&
              TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric) == 1 &&
              TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
              TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) == 1 &&
              TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression) == 1;
    // A fourth sample is declared as unassociated alpha.
    if (ok && samples == 4) {
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        ok = TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra) == 1;
    }
    // The colour map needs 2^bits entries per channel even when the palette is shorter, and
    // PaletteEntry supplies each index. Each 8-bit channel is multiplied by 257, so 255 becomes
    // 65535.
    if (ok && photometric == PHOTOMETRIC_PALETTE) {
        const std::size_t entries = std::size_t{1} << bits;
        std::vector<std::uint16_t> red(entries), green(entries), blue(entries);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint32_t argb = PaletteEntry(image, i);
            red[i] = static_cast<std::uint16_t>(((argb >> 16) & 0xFF) * 257);
            green[i] = static_cast<std::uint16_t>(((argb >> 8) & 0xFF) * 257);
            blue[i] = static_cast<std::uint16_t>((argb & 0xFF) * 257);
        }
        ok = TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data()) == 1;
    }
    // Resolution is written only when both values are positive and below 1e9; otherwise the tags
    // are left out and the page still succeeds.
    if (ok && image.dpiX > 0 && image.dpiY > 0 && image.dpiX < 1e9 && image.dpiY < 1e9) {
        ok = TIFFSetField(tiff, TIFFTAG_XRESOLUTION, image.dpiX) == 1 &&
             TIFFSetField(tiff, TIFFTAG_YRESOLUTION, image.dpiY) == 1 &&
             TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == 1;
    }
    // Page fields appear only in multi-page files.
    if (ok && pageCount > 1) {
        ok = TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE) == 1 &&
             TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, pageCount) == 1;
    }
    // Rows per strip is set last because libtiff's default strip size depends on the width and
    // sample fields set above.
    return ok && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0)) == 1;
}

// A row in TIFF's sample order: RGBA for Bgra8, RGB for Bgr8, as is for
// the rest (16-bit samples stay in host order, which libtiff records).
void ToTiffSamples(PixelLayout layout, std::span<const std::uint8_t> src, std::uint8_t* dst) {
    // Copies the row first, then swaps bytes 0 and 2 of each pixel in place, so BGR(A) becomes
    // RGB(A). dst must hold src.size() bytes.
    std::copy(src.begin(), src.end(), dst);
    if (layout == PixelLayout::Bgra8 || layout == PixelLayout::Bgr8) {
        const std::size_t n = layout == PixelLayout::Bgra8 ? 4 : 3;
        for (std::size_t i = 0; i < src.size(); i += n) {
            std::swap(dst[i], dst[i + 2]);
        }
    }
}

// Sets the fields, writes every row from top to bottom to match ORIENTATION_TOPLEFT, then calls
// TIFFWriteDirectory, which ends this page so the next call starts a new directory.
bool WritePage(TIFF* tiff, const EncoderImage& image, std::uint16_t compression, std::uint16_t page,
               std::uint16_t pageCount) {
    if (!SetPageFields(tiff, image, compression, page, pageCount)) {
        return false;
    }
    // One row buffer, sized from the layout and width, is reused for every row.
    ByteBuffer line(RowBytes(image.layout, image.width));
    for (std::uint32_t y = 0; y < image.height; ++y) {
        ToTiffSamples(image.layout, ImageRow(image, y), line.data());
        if (TIFFWriteScanline(tiff, line.data(), y, 0) != 1) {
            return false;
        }
    }
    return TIFFWriteDirectory(tiff) == 1;
}

} // namespace

EncodeError EncodeTiff(std::span<const EncoderImage> pages, const TiffOptions& options,
                       ByteBuffer& out) {
    if (pages.empty()) {
        return EncodeError::InvalidImage;
    }
    if (pages.size() > kMaxPages) {
        return EncodeError::OverLimit;
    }
    // Rejects values cast in from outside the declared range of None through Deflate.
    if (options.compression < TiffCompression::None ||
        options.compression > TiffCompression::Deflate) {
        return EncodeError::InvalidOptions;
    }
    // Every page is checked before anything is written, so a bad page anywhere fails the call
    // before the file is opened.
    for (const EncoderImage& page : pages) {
        if (const EncodeError error = ValidateImage(page); error != EncodeError::None) {
            return error;
        }
        // A single non-bilevel page under a CCITT compression makes the whole call Unsupported.
        if (IsCcitt(options.compression) && BilevelKind(page) == Bilevel::No) {
            return EncodeError::Unsupported;
        }
    }

    // Declared outside the inner scope so it outlives the TIFF handle and is still there to read
    // after close.
    MemoryFile file;
    bool ok = false;
    {
        // Leaving this scope closes the TIFF handle, since it was declared after openOptions and
        // is destroyed first, before file.data is used below.
        std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> openOptions(
            TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
        if (!openOptions) {
            return EncodeError::CodecFailure;
        }
        // The handlers are attached through the open options, so they apply to this handle only.
        TIFFOpenOptionsSetErrorHandlerExtR(openOptions.get(), QuietHandler, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(openOptions.get(), QuietHandler, nullptr);
        const std::unique_ptr<TIFF, TiffCloser> tiff(
            TIFFClientOpenExt("memory", "w", &file, ReadProc, WriteProc, SeekProc, CloseProc,
                              SizeProc, MapProc, UnmapProc, openOptions.get()));
        if (!tiff) {
            return EncodeError::CodecFailure;
        }
        const std::uint16_t compression = TagFor(options.compression);
        // There are at most kMaxPages pages, so the 16-bit cast cannot truncate.
        const auto count = static_cast<std::uint16_t>(pages.size());
        ok = true;
        // Stops at the first failing page; ok is then false and turns into CodecFailure once the
        // handle is closed.
        for (std::size_t i = 0; ok && i < pages.size(); ++i) {
            ok = WritePage(tiff.get(), pages[i], compression, static_cast<std::uint16_t>(i), count);
        }
    } // closing flushes the last directory
    // out is left untouched on every error return.
    if (!ok) {
        return EncodeError::CodecFailure;
    }
    // Metadata comes from the first image only and is added to the finished bytes after libtiff
    // has closed the file.
    AddTiffMetadata(pages.front(), file.data);
    out = std::move(file.data);
    return EncodeError::None;
}

} // namespace vellumark::codecs
