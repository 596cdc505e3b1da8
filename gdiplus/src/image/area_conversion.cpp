/*
 * Converts a width × height rectangle between pixel layouts, one row at a time, over bands of rows
 * handed out by forRowBands. convertArea checks both formats, then for each row picks a path: a
 * byte copy for equal formats, word or SSSE3 shuffle loops for 32-bit to 24-bit and back, an alpha
 * loop for straight and premultiplied ARGB, and otherwise throughColours, which reads short runs
 * into colour buffers and writes them out. Every band keeps its own palette matcher and writes
 * into one shared atomic success flag. When the target is large, the loops use streaming stores,
 * and each band fences them before it ends.
 */
#include "image/area_conversion.h"

#include "core/parallel_rows.h"
#include "gdiplus/pixels/premultiply.h"
#include "gdiplus/pixels/row_conversion.h"

#include <array>
#include <atomic>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace vellumark::gdiplus {

using pixels::PixelFormat;

namespace {

// Pixels converted per step through a temporary run of colours.
constexpr std::uint32_t kRun = 256;

// The span runs from the row start to the byte holding the area's last pixel, with bits rounded
// up: for 4 bpp, firstPixel 3 and width 5, (3 + 5) × 4 = 32 bits gives 4 bytes. A negative stride
// moves scan0 backwards row by row.
std::span<const std::uint8_t> rowOf(const PixelArea& area, std::uint32_t y, std::uint32_t width) {
    const std::uint64_t bits = (std::uint64_t{area.firstPixel} + width) * BitsPerPixel(area.format);
    return {area.scan0 + area.stride * std::int64_t{y}, static_cast<std::size_t>((bits + 7) / 8)};
}

// Takes its size from rowOf, so reading and writing agree on where a row ends.
std::span<std::uint8_t> mutableRowOf(const PixelArea& area, std::uint32_t y, std::uint32_t width) {
    const std::span<const std::uint8_t> row = rowOf(area, y, width);
    return {area.scan0 + area.stride * std::int64_t{y}, row.size()};
}

// These formats hold more than 8 bits a channel, so the generic path keeps them at 16 bits a
// channel instead of cutting them down.
bool isWide(PixelFormat format) {
    return pixels::IsExtended(format) || format == PixelFormat::Format16bppGrayScale;
}

// 32bppRGB goes with ARGB because only B, G, R are read going to 24 bits, and alpha is written as
// 0xFF coming back.
bool isThirtyTwoBitOpaqueOrStraight(PixelFormat format) {
    return format == PixelFormat::Format32bppARGB || format == PixelFormat::Format32bppRGB;
}

// Indices of packed 1 or 4 bpp pixels, one at a time.
void copyPackedIndices(const PixelArea& from, const PixelArea& to, std::uint32_t y,
                       std::uint32_t width) {
    // Pixels are packed from the high bit of each byte down.
    const std::uint32_t bits = BitsPerPixel(from.format);
    const std::uint32_t mask = (1u << bits) - 1;
    const std::uint8_t* source = rowOf(from, y, width).data();
    std::uint8_t* target = mutableRowOf(to, y, width).data();
    for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint64_t s = (std::uint64_t{from.firstPixel} + x) * bits;
        const std::uint64_t t = (std::uint64_t{to.firstPixel} + x) * bits;
        // For 4 bpp with firstPixel 1 and x 0, s = 4, so the shift is 8 - 4 - 4 = 0, which is the
        // low nibble of byte 0. With firstPixel 0 the shift would be 4, the high nibble.
        const std::uint32_t sourceShift = 8 - bits - static_cast<std::uint32_t>(s % 8);
        const std::uint32_t targetShift = 8 - bits - static_cast<std::uint32_t>(t % 8);
        const std::uint32_t index = (source[s / 8] >> sourceShift) & mask;
        std::uint8_t& byte = target[t / 8];
        // This read-modify-write clears only this pixel's bits, so target pixels that share the
        // byte but lie outside the area keep their indices.
        byte = static_cast<std::uint8_t>((byte & ~(mask << targetShift)) | (index << targetShift));
    }
}

void copySameFormat(const PixelArea& from, const PixelArea& to, std::uint32_t y,
                    std::uint32_t width) {
    const std::uint32_t bits = BitsPerPixel(from.format);
    // Packed formats can start mid-byte, so they cannot be copied with memcpy. Formats of 8 bits
    // or more are whole bytes, so one memcpy copies the row.
    if (bits < 8) {
        copyPackedIndices(from, to, y, width);
        return;
    }
    const std::size_t bytes = bits / 8;
    std::memcpy(mutableRowOf(to, y, width).data() + bytes * to.firstPixel,
                rowOf(from, y, width).data() + bytes * from.firstPixel, bytes * width);
}

// Areas from this size on are written with streaming stores, which skip
// reading each cache line before writing it (as memcpy does for large
// copies); smaller ones stay in the cache for the caller who reads them next.
constexpr std::uint64_t kStreamingBytes = std::uint64_t{8} << 20;

// Stores `count` words at `t`, streaming when asked and possible.
template <std::size_t count>
void storeWords(std::uint8_t* t, const std::uint32_t (&words)[count], bool streaming) {
#if defined(__SSE2__)
    // Non-temporal 4-byte stores need t to be 4-byte aligned; the callers switch streaming off
    // otherwise.
    if (streaming) {
        for (std::size_t i = 0; i < count; ++i) {
            _mm_stream_si32(reinterpret_cast<int*>(t + 4 * i), static_cast<int>(words[i]));
        }
        return;
    }
#endif
    (void)streaming;
    std::memcpy(t, words, 4 * count);
}

// Makes a band's streaming stores visible before the band is done.
void endStreaming([[maybe_unused]] bool streaming) {
#if defined(__SSE2__)
    // Streaming stores are weakly ordered, and the fence orders them before anything the band does
    // afterwards.
    if (streaming) {
        _mm_sfence();
    }
#endif
}

#if defined(__x86_64__) || defined(__i386__)
// Defined for any x86 build whatever the compile flags; the shuffle functions carry their own
// target attribute and run only after hasByteShuffle says yes.
#define VELLUMARK_HAVE_SSSE3_PATH 1
// The baseline x86-64 build has no byte shuffle; processors that have one
// (SSSE3, nearly all since 2006) repack sixteen pixels at a time with it.
bool hasByteShuffle() {
    // The CPU query runs once; after that, every call reads the cached static.
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

__attribute__((target("ssse3"))) void store16(std::uint8_t* t, __m128i value, bool streaming) {
    // A streaming 16-byte store needs 16-byte alignment, so unaligned targets fall back to
    // ordinary unaligned stores.
    if (streaming && reinterpret_cast<std::uintptr_t>(t) % 16 == 0) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(t), value);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t), value);
    }
}

// Sixteen B, G, R, A pixels (64 bytes) to sixteen B, G, R (48 bytes) per
// step; returns the pixels done.
__attribute__((target("ssse3"))) std::uint32_t thirtyTwoToTwentyFourBlocks(const std::uint8_t* s,
                                                                           std::uint8_t* t,
                                                                           std::uint32_t width,
                                                                           bool streaming) {
    const __m128i dropAlpha = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    std::uint32_t x = 0;
    // Only whole blocks of 16 pixels are done here; for width 37 this returns 32, and the word and
    // byte loops finish the rest.
    for (; x + 16 <= width; x += 16, s += 64, t += 48) {
        const auto* in = reinterpret_cast<const __m128i*>(s);
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(in), dropAlpha);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(in + 1), dropAlpha);
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(in + 2), dropAlpha);
        const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(in + 3), dropAlpha);
        // Each shuffled register holds four pixels' 12 colour bytes at its bottom. The three
        // outputs are a's 12 bytes plus b's first 4, then b's last 8 plus c's first 8, then c's
        // last 4 plus d's 12, which makes 48 bytes.
        store16(t, _mm_or_si128(a, _mm_slli_si128(b, 12)), streaming);
        store16(t + 16, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)), streaming);
        store16(t + 32, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)), streaming);
    }
    return x;
}

// Sixteen B, G, R pixels (48 bytes) to sixteen opaque B, G, R, A per step.
__attribute__((target("ssse3"))) std::uint32_t twentyFourToThirtyTwoBlocks(const std::uint8_t* s,
                                                                           std::uint8_t* t,
                                                                           std::uint32_t width,
                                                                           bool streaming) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::uint32_t x = 0;
    for (; x + 16 <= width; x += 16, s += 48, t += 64) {
        const auto* in = reinterpret_cast<const __m128i*>(s);
        const __m128i first = _mm_loadu_si128(in);
        const __m128i second = _mm_loadu_si128(in + 1);
        const __m128i third = _mm_loadu_si128(in + 2);
        // Registers whose low 12 bytes are input bytes 0–11, 12–23, 24–35 and 36–47, so every part
        // holds four whole pixels.
        const __m128i parts[4] = {first, _mm_alignr_epi8(second, first, 12),
                                  _mm_alignr_epi8(third, second, 8), _mm_srli_si128(third, 4)};
        for (int i = 0; i < 4; ++i) {
            // The lanes left empty by the spread shuffle come out zero, and the OR fills each
            // fourth byte with alpha 0xFF.
            store16(t + 16 * i, _mm_or_si128(_mm_shuffle_epi8(parts[i], spread), opaque),
                    streaming);
        }
    }
    return x;
}
#endif

// B, G, R(, A) to B, G, R and back: the pairs most callers lock in. Four
// pixels at a time are three little-endian words of B, G, R bytes.
void thirtyTwoToTwentyFour(const PixelArea& from, const PixelArea& to, std::uint32_t y,
                           std::uint32_t width, bool streaming) {
    const std::uint8_t* s = rowOf(from, y, width).data() + 4 * std::size_t{from.firstPixel};
    std::uint8_t* t = mutableRowOf(to, y, width).data() + 3 * std::size_t{to.firstPixel};
    // A 24-bit row can start at any byte (3 × firstPixel), so streaming is used only when the
    // target pointer is 4-byte aligned.
    streaming = streaming && reinterpret_cast<std::uintptr_t>(t) % 4 == 0;
    std::uint32_t x = 0;
#ifdef VELLUMARK_HAVE_SSSE3_PATH
    if (hasByteShuffle()) {
        x = thirtyTwoToTwentyFourBlocks(s, t, width, streaming);
        s += 4 * std::size_t{x};
        t += 3 * std::size_t{x};
    }
#endif
    for (; x + 4 <= width; x += 4, s += 16, t += 12) {
        std::uint32_t p[4];
        std::memcpy(p, s, 16);
        // Read little-endian, word 0 is p0's B, G, R with p1's B in its top byte. Word 1 is p1's
        // G, R followed by p2's B, G. Word 2 is p2's R followed by p3's B, G, R.
        const std::uint32_t words[3] = {(p[0] & 0xFFFFFFu) | (p[1] << 24),
                                        ((p[1] >> 8) & 0xFFFFu) | (p[2] << 16),
                                        ((p[2] >> 16) & 0xFFu) | (p[3] << 8)};
        storeWords(t, words, streaming);
    }
    // At most three pixels are left here, copied byte by byte.
    for (; x < width; ++x, s += 4, t += 3) {
        std::memcpy(t, s, 3);
    }
}

void twentyFourToThirtyTwo(const PixelArea& from, const PixelArea& to, std::uint32_t y,
                           std::uint32_t width, bool streaming) {
    const std::uint8_t* s = rowOf(from, y, width).data() + 3 * std::size_t{from.firstPixel};
    std::uint8_t* t = mutableRowOf(to, y, width).data() + 4 * std::size_t{to.firstPixel};
    streaming = streaming && reinterpret_cast<std::uintptr_t>(t) % 4 == 0;
    constexpr std::uint32_t kOpaque = 0xFF000000u;
    std::uint32_t x = 0;
#ifdef VELLUMARK_HAVE_SSSE3_PATH
    if (hasByteShuffle()) {
        x = twentyFourToThirtyTwoBlocks(s, t, width, streaming);
        s += 3 * std::size_t{x};
        t += 4 * std::size_t{x};
    }
#endif
    for (; x + 4 <= width; x += 4, s += 12, t += 16) {
        std::uint32_t w[3];
        std::memcpy(w, s, 12);
        // This undoes the packing above: pixel 1 takes w0's top byte and w1's low two bytes, pixel
        // 2 takes w1's top two bytes and w2's low byte, and each pixel gets alpha 0xFF.
        const std::uint32_t p[4] = {w[0] | kOpaque, (w[0] >> 24) | (w[1] << 8) | kOpaque,
                                    (w[1] >> 16) | (w[2] << 16) | kOpaque, (w[2] >> 8) | kOpaque};
        storeWords(t, p, streaming);
    }
    for (; x < width; ++x, s += 3, t += 4) {
        std::memcpy(t, s, 3);
        t[3] = 0xFF;
    }
}

// Straight and premultiplied 32-bit ARGB, the pair every filter effect
// goes through; opaque and clear pixels need no arithmetic.
template <std::uint32_t (*Convert)(std::uint32_t)>
void alphaPair(const PixelArea& from, const PixelArea& to, std::uint32_t y, std::uint32_t width) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(rowOf(from, y, width).data()) +
                    4 * std::size_t{from.firstPixel};
    std::uint8_t* t = mutableRowOf(to, y, width).data() + 4 * std::size_t{to.firstPixel};
    for (std::uint32_t x = 0; x < width; ++x, s += 4, t += 4) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, s, 4);
        const std::uint32_t alpha = pixel >> 24;
        // An opaque pixel reads the same in both forms, and a fully clear pixel becomes all zeros
        // either way; only partly clear pixels need Convert.
        pixel = alpha == 0xFF ? pixel : alpha == 0 ? 0 : Convert(pixel);
        std::memcpy(t, &pixel, 4);
    }
}

bool throughColours(const PixelArea& from, const PixelArea& to, std::uint32_t y,
                    std::uint32_t width, pixels::PaletteMatcher* matcher) {
    const std::span<const std::uint8_t> source = rowOf(from, y, width);
    const std::span<std::uint8_t> target = mutableRowOf(to, y, width);
    const bool wide = isWide(from.format) || isWide(to.format);
    // Fixed buffers for one run of up to kRun pixels; width 600 is done as runs of 256, 256 and
    // 88.
    std::array<std::uint32_t, kRun> narrow{};
    std::array<pixels::Color16, kRun> colours{};
    for (std::uint32_t x = 0; x < width; x += kRun) {
        const std::uint32_t count = std::min(kRun, width - x);
        bool done = false;
        if (wide) {
            const std::span<pixels::Color16> run(colours.data(), count);
            done =
                pixels::ReadWideRow(from.format, source, from.firstPixel + x, from.palette, run) &&
                pixels::WriteWideRow(to.format, run, matcher, target, to.firstPixel + x);
        } else {
            const std::span<std::uint32_t> run(narrow.data(), count);
            done =
                pixels::ReadArgbRow(from.format, source, from.firstPixel + x, from.palette, run) &&
                pixels::WriteArgbRow(to.format, run, matcher, target, to.firstPixel + x);
        }
        // The first failing run ends the row, and runs already written stay in the target.
        if (!done) {
            return false;
        }
    }
    return true;
}

} // namespace

bool convertArea(const PixelArea& from, const PixelArea& to, std::uint32_t width,
                 std::uint32_t height) {
    // Unpublished format values are refused before any memory is touched.
    if (!pixels::ToPixelFormat(pixels::Value(from.format)) ||
        !pixels::ToPixelFormat(pixels::Value(to.format))) {
        return false;
    }
    // An empty rectangle counts as success, but only after the format check, so a bad format fails
    // even when there are no pixels.
    if (width == 0 || height == 0) {
        return true;
    }
    std::atomic<bool> ok = true;
    // The choice is made once, from the whole target size: 2048 × 2048 at 24 bpp is 12 MiB and
    // streams, while 1024 × 1024 at 32 bpp is 4 MiB and stays cached.
    const bool streaming =
        std::uint64_t{width} * height * BitsPerPixel(to.format) / 8 >= kStreamingBytes;
    // Bands are half-open ranges of rows, [first, end).
    forRowBands(height, width, [&](std::uint32_t first, std::uint32_t end) {
        // Each band matches colours on its own: the matcher caches as it goes.
        pixels::PaletteMatcher matcher(to.palette);
        for (std::uint32_t y = first; y < end; ++y) {
            // The path is chosen per row from the formats alone, so every row of a call takes the
            // same one.
            if (from.format == to.format) {
                copySameFormat(from, to, y, width);
            } else if (isThirtyTwoBitOpaqueOrStraight(from.format) &&
                       to.format == PixelFormat::Format24bppRGB) {
                thirtyTwoToTwentyFour(from, to, y, width, streaming);
            } else if (from.format == PixelFormat::Format24bppRGB &&
                       isThirtyTwoBitOpaqueOrStraight(to.format)) {
                twentyFourToThirtyTwo(from, to, y, width, streaming);
            } else if (from.format == PixelFormat::Format32bppARGB &&
                       to.format == PixelFormat::Format32bppPARGB) {
                alphaPair<pixels::Premultiply>(from, to, y, width);
            } else if (from.format == PixelFormat::Format32bppPARGB &&
                       to.format == PixelFormat::Format32bppARGB) {
                alphaPair<pixels::Unpremultiply>(from, to, y, width);
            } else if (!throughColours(from, to, y, width, &matcher)) {
                // The flag is atomic because bands share it. The break ends only this band; other
                // bands keep writing their rows, and the call still returns false.
                ok = false;
                break;
            }
        }
        // The fence runs even after a failure, so stores already issued are ordered before the
        // band returns.
        endStreaming(streaming);
    });
    return ok;
}

} // namespace vellumark::gdiplus
