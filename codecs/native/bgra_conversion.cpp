/*
 * Converts one stored row of a NativeFrame into straight 32-bit BGRA, using one case per
 * NativeLayout and writing width × 4 bytes to target. Small helpers do the per-channel arithmetic:
 * Put unpacks an ARGB palette value into B, G, R, A bytes, Widen scales 5- and 6-bit channels,
 * Narrow rounds little-endian 16-bit samples to 8 bits, and Mix turns CMYK inks into RGB. The
 * caller must supply a source row long enough for the layout and width.
 */
#include "codecs/native/bgra_conversion.h"

#include <algorithm>
#include <cstring>

namespace vellumark::codecs::native {

namespace {

// Writes an ARGB word as the bytes B, G, R, A.
void Put(std::uint8_t* pixel, std::uint32_t argb) {
    pixel[0] = static_cast<std::uint8_t>(argb);
    pixel[1] = static_cast<std::uint8_t>(argb >> 8);
    pixel[2] = static_cast<std::uint8_t>(argb >> 16);
    pixel[3] = static_cast<std::uint8_t>(argb >> 24);
}

std::uint32_t PaletteEntry(const NativeFrame& frame, unsigned int index) {
    // An index past the palette gives opaque black, so a short palette is never read past its end.
    return index < frame.palette.size() ? frame.palette[index] : 0xFF000000u;
}

// A 5-bit or 6-bit channel spread over 0..255.
std::uint8_t Widen(unsigned int value, unsigned int bits) {
    // Rounds to nearest by adding half of max before dividing. Example: the 5-bit value 16 gives
    // (4080 + 15) / 31 = 132, and 31 gives 255.
    const unsigned int max = (1u << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

// libpng's rounding when it scales 16-bit samples down.
std::uint8_t Narrow(const std::uint8_t* sample) {
    // The low byte comes first. Example: 65535 gives (16711425 + 32895) >> 16 = 255, and 0 gives
    // 0.
    const unsigned int value = sample[0] | unsigned{sample[1]} << 8;
    return static_cast<std::uint8_t>((value * 255 + 32895) >> 16);
}

std::uint8_t Mix(unsigned int ink, unsigned int black) {
    // Each channel is (255 - ink) × (255 - black) / 255, rounded. Example: ink 0 with black 128
    // gives (32385 + 127) / 255 = 127.
    return static_cast<std::uint8_t>(((255 - ink) * (255 - black) + 127) / 255);
}

} // namespace

void ConvertRowToBgra(const NativeFrame& frame, const std::uint8_t* source, std::uint8_t* target) {
    const std::uint32_t width = frame.width;
    switch (frame.layout) {
    case NativeLayout::Indexed1:
    case NativeLayout::Indexed4:
    case NativeLayout::Indexed8: {
        const unsigned int bits = BitsPerPixel(frame.layout);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t bit = std::size_t{x} * bits;
            // Indexed pixels are packed most significant bits first, and shift selects this
            // pixel's bits within its byte. Example: at 4 bpp, x = 3 gives bit 12, byte 1 and
            // shift 8 - 4 - 4 = 0, the low nibble.
            const unsigned int shift = 8 - bits - static_cast<unsigned int>(bit % 8);
            const unsigned int index = (unsigned{source[bit / 8]} >> shift) & ((1u << bits) - 1);
            Put(target + std::size_t{x} * 4, PaletteEntry(frame, index));
        }
        return;
    }
    case NativeLayout::Rgb555:
    case NativeLayout::Rgb565:
    case NativeLayout::Argb1555:
        for (std::uint32_t x = 0; x < width; ++x) {
            // Each pixel is a little-endian 16-bit word with blue in the low 5 bits. In 565, green
            // takes 6 bits and there is no alpha.
            const unsigned int v = source[2 * x] | unsigned{source[2 * x + 1]} << 8;
            std::uint8_t* p = target + std::size_t{x} * 4;
            if (frame.layout == NativeLayout::Rgb565) {
                p[0] = Widen(v & 0x1F, 5);
                p[1] = Widen((v >> 5) & 0x3F, 6);
                p[2] = Widen(v >> 11, 5);
                p[3] = 255;
            } else {
                p[0] = Widen(v & 0x1F, 5);
                p[1] = Widen((v >> 5) & 0x1F, 5);
                p[2] = Widen((v >> 10) & 0x1F, 5);
                // Only Argb1555 reads bit 15 as alpha, with a clear bit meaning transparent;
                // Rgb555 ignores that bit and stays opaque.
                p[3] = frame.layout == NativeLayout::Argb1555 && (v & 0x8000) == 0 ? 0 : 255;
            }
        }
        return;
    // Stored bytes already run B, G, R, so each pixel only gains an opaque alpha.
    case NativeLayout::Bgr24:
        for (std::uint32_t x = 0; x < width; ++x) {
            std::memcpy(target + std::size_t{x} * 4, source + std::size_t{x} * 3, 3);
            target[std::size_t{x} * 4 + 3] = 255;
        }
        return;
    // The fourth stored byte carries nothing and is replaced with 255.
    case NativeLayout::Bgrx32:
        for (std::uint32_t x = 0; x < width; ++x) {
            std::memcpy(target + std::size_t{x} * 4, source + std::size_t{x} * 4, 3);
            target[std::size_t{x} * 4 + 3] = 255;
        }
        return;
    case NativeLayout::Bgra32:
        std::memcpy(target, source, std::size_t{width} * 4);
        return;
    // Divides the premultiplied colour back out by alpha with rounding, clamped to 255 when a
    // channel exceeds its alpha; alpha 0 gives black. Example: 64 at alpha 128 gives (16320 + 64)
    // / 128 = 128.
    case NativeLayout::Pbgra32:
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* s = source + std::size_t{x} * 4;
            std::uint8_t* p = target + std::size_t{x} * 4;
            const unsigned int alpha = s[3];
            for (int c = 0; c < 3; ++c) {
                p[c] = alpha == 0 ? 0
                                  : static_cast<std::uint8_t>(
                                        std::min(255u, (s[c] * 255u + alpha / 2) / alpha));
            }
            p[3] = s[3];
        }
        return;
    case NativeLayout::Bgr48:
    case NativeLayout::Bgra64: {
        const bool alpha = frame.layout == NativeLayout::Bgra64;
        // Each pixel is three or four 16-bit samples in B, G, R(, A) order, and each sample is
        // narrowed separately.
        const std::size_t step = alpha ? 8 : 6;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* s = source + std::size_t{x} * step;
            std::uint8_t* p = target + std::size_t{x} * 4;
            p[0] = Narrow(s);
            p[1] = Narrow(s + 2);
            p[2] = Narrow(s + 4);
            p[3] = alpha ? Narrow(s + 6) : 255;
        }
        return;
    }
    case NativeLayout::Cmyk32:
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* s = source + std::size_t{x} * 4;
            std::uint8_t* p = target + std::size_t{x} * 4;
            // Byte 0 drives red and byte 2 drives blue, while byte 3 darkens all three channels.
            p[0] = Mix(s[2], s[3]);
            p[1] = Mix(s[1], s[3]);
            p[2] = Mix(s[0], s[3]);
            p[3] = 255;
        }
        return;
    }
}

} // namespace vellumark::codecs::native
