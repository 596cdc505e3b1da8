/*
 * Turns a range of image rows into PNG filtered scanlines: each row is first brought into PNG
 * sample order, then written as one filter-type byte followed by the row's bytes minus their
 * prediction, so `out` receives (rowBytes + 1) bytes per row. A range that starts below row 0
 * rebuilds the row above it, so bands filtered on their own give the same bytes as one pass over
 * the whole image. BGRA with the Up filter takes a fused path that swaps and subtracts in one
 * step.
 */
#include "png_encoder_filter.h"

#include "codecs/png_paeth.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vellumark::codecs {

namespace {

// One source row in PNG's sample order.
void ToPngSamples(PixelLayout layout, std::span<const std::uint8_t> src, std::uint8_t* dst) {
    // Red and blue are swapped for the 8-bit BGR layouts, 16-bit layouts become big-endian, and
    // any other layout is copied unchanged.
    switch (layout) {
    case PixelLayout::Bgra8:
        for (std::size_t i = 0; i < src.size(); i += 4) {
            dst[i] = src[i + 2];
            dst[i + 1] = src[i + 1];
            dst[i + 2] = src[i];
            dst[i + 3] = src[i + 3];
        }
        break;
    case PixelLayout::Bgr8:
        for (std::size_t i = 0; i < src.size(); i += 3) {
            dst[i] = src[i + 2];
            dst[i + 1] = src[i + 1];
            dst[i + 2] = src[i];
        }
        break;
    case PixelLayout::Rgba16:
    case PixelLayout::Rgb16:
        // Host-order 16-bit samples become big-endian.
        for (std::size_t i = 0; i < src.size(); i += 2) {
            std::uint16_t v = 0;
            std::memcpy(&v, src.data() + i, 2);
            // For example, a host value of 0x1234 is written as the bytes 12 34.
            dst[i] = static_cast<std::uint8_t>(v >> 8);
            dst[i + 1] = static_cast<std::uint8_t>(v);
        }
        break;
    default:
        std::copy(src.begin(), src.end(), dst);
        break;
    }
}

// The filtered row without its type byte; `previous` is all zero for the
// first row of the image.
void FilterRow(PngFilter filter, std::size_t bpp, const std::uint8_t* row,
               const std::uint8_t* previous, std::size_t length, std::uint8_t* dst) {
    for (std::size_t i = 0; i < length; ++i) {
        // Bytes before the row's start predict as zero, so the first bpp bytes have no left or
        // up-left neighbour.
        const std::uint8_t left = i >= bpp ? row[i - bpp] : 0;
        const std::uint8_t up = previous[i];
        const std::uint8_t upLeft = i >= bpp ? previous[i - bpp] : 0;
        std::uint8_t predicted = 0;
        switch (filter) {
        case PngFilter::None:
            break;
        case PngFilter::Sub:
            predicted = left;
            break;
        case PngFilter::Up:
            predicted = up;
            break;
        case PngFilter::Average:
            // The sum is taken in int, so 200 + 100 averages to 150 instead of wrapping.
            predicted = static_cast<std::uint8_t>((left + up) / 2);
            break;
        case PngFilter::Paeth:
            predicted = PngPaeth(left, up, upLeft);
            break;
        }
        // The difference wraps modulo 256: a byte of 5 with a prediction of 10 gives 251.
        dst[i] = static_cast<std::uint8_t>(row[i] - predicted);
    }
}

// BGRA to RGBA and "up" in one pass: the difference of swapped bytes is the
// swapped difference.
void UpFilterBgra(const std::uint8_t* row, const std::uint8_t* above, std::size_t length,
                  std::uint8_t* dst) {
    // The first image row has nothing above it, so Up predicts zero and only the swap remains.
    if (above == nullptr) {
        ToPngSamples(PixelLayout::Bgra8, {row, length}, dst);
        return;
    }
    for (std::size_t i = 0; i < length; i += 4) {
        dst[i] = static_cast<std::uint8_t>(row[i + 2] - above[i + 2]);
        dst[i + 1] = static_cast<std::uint8_t>(row[i + 1] - above[i + 1]);
        dst[i + 2] = static_cast<std::uint8_t>(row[i] - above[i]);
        dst[i + 3] = static_cast<std::uint8_t>(row[i + 3] - above[i + 3]);
    }
}

} // namespace

void FilterRows(const EncoderImage& image, PngFilter filter, std::size_t bytesPerPixel,
                std::uint32_t firstRow, std::uint32_t endRow, std::uint8_t* out) {
    const std::size_t rowBytes = RowBytes(image.layout, image.width);
    if (image.layout == PixelLayout::Bgra8 && filter == PngFilter::Up) {
        for (std::uint32_t y = firstRow; y < endRow; ++y, out += rowBytes + 1) {
            out[0] = static_cast<std::uint8_t>(PngFilter::Up);
            const std::uint8_t* above = y > 0 ? ImageRow(image, y - 1).data() : nullptr;
            UpFilterBgra(ImageRow(image, y).data(), above, rowBytes, out + 1);
        }
        return;
    }
    std::vector<std::uint8_t> current(rowBytes);
    std::vector<std::uint8_t> previous(rowBytes, 0);
    // For row 0 this buffer stays all zero, which is the prediction for the image's first row.
    if (firstRow > 0) {
        ToPngSamples(image.layout, ImageRow(image, firstRow - 1), previous.data());
    }
    for (std::uint32_t y = firstRow; y < endRow; ++y, out += rowBytes + 1) {
        ToPngSamples(image.layout, ImageRow(image, y), current.data());
        out[0] = static_cast<std::uint8_t>(filter);
        FilterRow(filter, bytesPerPixel, current.data(), previous.data(), rowBytes, out + 1);
        // The swap makes this row the next one's `previous` without copying; ToPngSamples then
        // overwrites the old contents of `current`.
        current.swap(previous);
    }
}

} // namespace vellumark::codecs
