// Flat functions of effect objects, their application to bitmaps, and
// histograms.
#include "core/api_call.h"
#include "effect/effect.h"
#include "gdiplus/pixels/row_conversion.h"
#include "image/area_conversion.h"
#include "image/bitmap.h"

#include <algorithm>
#include <cstring>

using vellumark::gdiplus::Bitmap;
using vellumark::gdiplus::Effect;
using vellumark::gdiplus::EffectPixels;
using vellumark::gdiplus::Error;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::PixelArea;
using vellumark::gdiplus::PixelSurface;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::Runtime;
using vellumark::gdiplus::success;
using namespace vellumark::gdiplus::api;
namespace gp = vellumark::gdiplus;
namespace px = vellumark::gdiplus::pixels;

namespace {

constexpr UINT kHistogramEntries = 256;

// The area a region of interest names: all of the bitmap without one; a
// given one must be non-empty and inside.
Result<RECT> areaOf(const Bitmap& bitmap, const RECT* roi) {
    // The right and bottom edges are exclusive, so a 100 by 50 bitmap with no region of interest
    // gives the whole area {0, 0, 100, 50}.
    const RECT whole{0, 0, static_cast<INT>(bitmap.width()), static_cast<INT>(bitmap.height())};
    if (roi == nullptr) {
        return whole;
    }
    // A region may touch the far edges but not pass them: on a 100 by 50 bitmap {90, 0, 100, 50}
    // is accepted, while {90, 0, 101, 50} and the empty {10, 10, 10, 20} are refused with an
    // invalid argument.
    if (roi->left < 0 || roi->top < 0 || roi->right > whole.right || roi->bottom > whole.bottom ||
        roi->left >= roi->right || roi->top >= roi->bottom) {
        return invalidArgument("region of interest empty or outside the bitmap");
    }
    return *roi;
}

// The effect buffer holds one packed 32-bit value per pixel with no row padding, so its stride is
// width times 4 and it starts at column 0 with no palette.
PixelArea areaOfPixels(EffectPixels& pixels, bool premultiplied) {
    // Naming the premultiplied format makes convertArea premultiply on the way in and undo it on
    // the way out when the effect works on that form.
    return PixelArea{premultiplied ? px::PixelFormat::Format32bppPARGB
                                   : px::PixelFormat::Format32bppARGB,
                     reinterpret_cast<std::uint8_t*>(pixels.argb.data()),
                     std::int64_t{pixels.width} * 4,
                     0,
                     {}};
}

// The surface's pixels from (x, y) on, as an area to read or write.
PixelArea areaOfSurface(const PixelSurface& surface, std::uint8_t* scan0, std::uint32_t x,
                        std::uint32_t y) {
    // The start address moves down y rows by the surface's own stride, while x goes in as a
    // starting column so that convertArea can step through formats narrower than a byte per pixel;
    // the palette goes along for indexed formats.
    return PixelArea{surface.format(), scan0 + std::int64_t{surface.stride()} * y, surface.stride(),
                     x, surface.palette()};
}

// The area's pixels in the form the effect works on.
Result<EffectPixels> readArea(const Bitmap& bitmap, const RECT& area, bool premultiplied) {
    // left and top record where the buffer came from in bitmap coordinates, which
    // GdipBitmapCreateApplyEffect later shifts by its margin and reports back through outputRect.
    EffectPixels pixels;
    pixels.width = static_cast<std::uint32_t>(area.right - area.left);
    pixels.height = static_cast<std::uint32_t>(area.bottom - area.top);
    pixels.left = area.left;
    pixels.top = area.top;
    // One 32-bit value per pixel, row after row; areaOf has already made width and height
    // positive.
    pixels.argb.resize(std::size_t{pixels.width} * pixels.height);
    const PixelSurface& surface = bitmap.pixels();
    // Only read from; the area record wants a mutable address.
    auto* scan0 = const_cast<std::uint8_t*>(surface.scan0());
    // Converts from the bitmap's own format into the effect's ARGB or PARGB layout, limited to the
    // area's width and height.
    if (!gp::convertArea(areaOfSurface(surface, scan0, static_cast<std::uint32_t>(area.left),
                                       static_cast<std::uint32_t>(area.top)),
                         areaOfPixels(pixels, premultiplied), pixels.width, pixels.height)) {
        return Error{GenericError, "pixel conversion failed"};
    }
    return pixels;
}

// Stores pixels back into the surface at (x, y).
Result<void> storeArea(EffectPixels& pixels, bool premultiplied, PixelSurface& surface,
                       std::uint32_t x, std::uint32_t y) {
    // The same conversion in the other direction; the caller must pass the premultiplied flag it
    // read with, so premultiplication is undone exactly once.
    if (!gp::convertArea(areaOfPixels(pixels, premultiplied),
                         areaOfSurface(surface, surface.scan0(), x, y), pixels.width,
                         pixels.height)) {
        return Error{GenericError, "pixel conversion failed"};
    }
    return success();
}

// Hands the auxiliary data out in a GdipAlloc block when the caller asked.
Result<void> handOutAux(const std::vector<std::uint8_t>& aux, BOOL useAuxData, void** auxData,
                        INT* auxDataSize) {
    // With nothing asked for, or no auxiliary bytes produced, the outputs keep the null block and
    // zero size that clearAux set.
    if (useAuxData == 0 || aux.empty()) {
        return success();
    }
    // The block comes from the runtime's allocator and is released through its matching free call;
    // if allocation fails, neither output is written.
    void* block = Runtime::instance().allocate(aux.size());
    if (block == nullptr) {
        return Error{OutOfMemory, "no memory for the auxiliary data"};
    }
    std::memcpy(block, aux.data(), aux.size());
    *auxData = block;
    *auxDataSize = static_cast<INT>(aux.size());
    return success();
}

// Runs before any check, so every failure leaves a null block and a zero size in whichever outputs
// were given.
void clearAux(void** auxData, INT* auxDataSize) {
    if (auxData != nullptr) {
        *auxData = nullptr;
    }
    if (auxDataSize != nullptr) {
        *auxDataSize = 0;
    }
}

// Both outputs are required only when useAuxData is nonzero; otherwise either may be null.
Result<void> checkAuxOutputs(BOOL useAuxData, void** auxData, INT* auxDataSize) {
    if (useAuxData != 0 && (auxData == nullptr || auxDataSize == nullptr)) {
        return invalidArgument("auxiliary data asked for without outputs");
    }
    return success();
}

// Channels a histogram format fills, and what each takes from a pixel.
std::size_t histogramChannels(HistogramFormat format) {
    // The count decides both how many caller buffers must be present and how many are filled: 4
    // for ARGB and PARGB, 3 for RGB, and 1 for any other format.
    switch (format) {
    case HistogramFormatARGB:
    case HistogramFormatPARGB:
        return 4;
    case HistogramFormatRGB:
        return 3;
    default:
        return 1;
    }
}

std::array<std::uint32_t, 4> histogramValues(HistogramFormat format, std::uint32_t pixel) {
    const std::uint32_t a = px::AlphaOf(pixel);
    const std::uint32_t r = px::RedOf(pixel);
    const std::uint32_t g = px::GreenOf(pixel);
    const std::uint32_t b = px::BlueOf(pixel);
    switch (format) {
    case HistogramFormatARGB:
    case HistogramFormatPARGB:
        return {a, r, g, b};
    case HistogramFormatRGB:
        return {r, g, b, 0};
    case HistogramFormatGray:
        // Integer luminance whose weights sum to 65536, with half of 65536 added before the shift
        // to round: white (255, 255, 255) gives (255 * 65536 + 32768) >> 16 = 255, so channels of
        // 0 to 255 stay within the 256 buckets.
        return {(r * 19595u + g * 38470u + b * 7471u + 32768u) >> 16, 0, 0, 0};
    case HistogramFormatB:
        return {b, 0, 0, 0};
    case HistogramFormatG:
        return {g, 0, 0, 0};
    case HistogramFormatR:
        return {r, 0, 0, 0};
    default:
        // Any format not named above counts alpha alone.
        return {a, 0, 0, 0};
    }
}

} // namespace

extern "C" {

GpStatus GdipCreateEffect(const GUID guid, GpEffect* effect) {
    // Cleared before the guarded call, so the output is null if any check below fails.
    clearOutput(effect);
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = requirePointer(effect); !checked) {
            return checked;
        }
        // The GUID picks the effect kind; an unknown GUID returns its error and nothing is
        // published.
        Result<std::unique_ptr<Effect>> made = gp::createEffect(guid);
        if (!made) {
            return made.error();
        }
        return publish(objects, std::move(*made), effect);
    });
}

GpStatus GdipDeleteEffect(GpEffect effect) {
    return guarded([&](HandleTable& objects) { return objects.erase(effect, Effect::kKind); });
}

GpStatus GdipGetEffectParameterSize(GpEffect effect, UINT* size) {
    return queryObject<Effect>(effect, size, [](const Effect& e) { return e.parameterSize(); });
}

GpStatus GdipSetEffectParameters(GpEffect effect, const void* params, const UINT size) {
    return onObject<Effect>(effect, [&](Effect& target) -> Result<void> {
        if (auto checked = requirePointer(params); !checked) {
            return checked;
        }
        // The effect receives exactly size bytes; setParameters decides whether that size suits
        // its parameter block.
        return target.setParameters({static_cast<const std::uint8_t*>(params), size});
    });
}

GpStatus GdipGetEffectParameters(GpEffect effect, UINT* size, void* params) {
    return onObject<Effect>(effect, [&](const Effect& source) -> Result<void> {
        // size is both input and output: on entry it gives the buffer's capacity, and on success
        // it holds the bytes actually written.
        if (auto checked = allOf({requirePointer(size), requirePointer(params)}); !checked) {
            return checked;
        }
        const UINT needed = source.parameterSize();
        // A larger buffer is accepted and only its first needed bytes are written; a smaller one
        // is refused before anything is copied.
        if (*size < needed) {
            return invalidArgument("parameter buffer too small");
        }
        source.getParameters({static_cast<std::uint8_t*>(params), needed});
        *size = needed;
        return success();
    });
}

GpStatus GdipBitmapApplyEffect(GpBitmap bitmap, GpEffect effect, RECT* roi, BOOL useAuxData,
                               void** auxData, INT* auxDataSize) {
    // Cleared outside the guarded call, so the auxiliary outputs are defined even when the bitmap
    // handle itself is invalid.
    clearAux(auxData, auxDataSize);
    return onObject<Bitmap>(bitmap, [&](Bitmap& target, HandleTable& objects) -> Result<void> {
        // The effect is looked up in the same handle table that onObject used to find the bitmap.
        Result<Effect*> found = objects.find<Effect>(effect);
        if (!found) {
            return found.error();
        }
        // A bitmap whose bits are locked is refused before its pixels are read or rewritten.
        if (auto checked = allOf(
                {target.refuseWhileLocked(), checkAuxOutputs(useAuxData, auxData, auxDataSize)});
            !checked) {
            return checked;
        }
        Result<RECT> area = areaOf(target, roi);
        if (!area) {
            return area.error();
        }
        const Effect& applied = **found;
        // The steps run read, apply, store, hand out; any failure returns before the later steps,
        // so auxiliary data is handed out only after the bitmap has been rewritten.
        Result<EffectPixels> pixels = readArea(target, *area, applied.premultiplied());
        if (!pixels) {
            return pixels.error();
        }
        std::vector<std::uint8_t> aux;
        if (auto done = applied.apply(*pixels, aux); !done) {
            return done;
        }
        // Results go back at the area's own origin, so only the region of interest changes in the
        // bitmap.
        if (auto stored = storeArea(*pixels, applied.premultiplied(), target.pixels(),
                                    static_cast<std::uint32_t>(area->left),
                                    static_cast<std::uint32_t>(area->top));
            !stored) {
            return stored;
        }
        return handOutAux(aux, useAuxData, auxData, auxDataSize);
    });
}

GpStatus GdipBitmapCreateApplyEffect(GpBitmap* inputBitmaps, INT numInputs, GpEffect effect,
                                     RECT* roi, RECT* outputRect, GpBitmap* outputBitmap,
                                     BOOL useAuxData, void** auxData, INT* auxDataSize) {
    // Both kinds of output are cleared first, so any failure leaves a null bitmap, a null block
    // and a zero size.
    clearOutput(outputBitmap);
    clearAux(auxData, auxDataSize);
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = allOf({requirePointer(inputBitmaps), requirePointer(outputBitmap),
                                  checkAuxOutputs(useAuxData, auxData, auxDataSize)});
            !checked) {
            return checked;
        }
        // Exactly one input bitmap is supported; a count of 0 or 2 is refused whatever
        // inputBitmaps holds.
        if (numInputs != 1) {
            return invalidArgument("effects take exactly one input");
        }
        Result<Bitmap*> input = objects.find<Bitmap>(inputBitmaps[0]);
        if (!input) {
            return input.error();
        }
        Result<Effect*> found = objects.find<Effect>(effect);
        if (!found) {
            return found.error();
        }
        // The input is only read here; unlike GdipBitmapApplyEffect, the results go into a new
        // bitmap.
        const Bitmap& source = **input;
        if (auto free = source.refuseWhileLocked(); !free) {
            return free;
        }
        Result<RECT> area = areaOf(source, roi);
        if (!area) {
            return area.error();
        }
        const Effect& applied = **found;
        const bool premultiplied = applied.premultiplied();
        Result<EffectPixels> read = readArea(source, *area, premultiplied);
        if (!read) {
            return read.error();
        }
        const EffectPixels& inside = *read;
        // An expanding effect gets a transparent margin to spread into.
        const std::uint32_t margin = std::min<std::uint32_t>(applied.expansion(), 255);
        EffectPixels pixels;
        pixels.width = inside.width + 2 * margin;
        pixels.height = inside.height + 2 * margin;
        // left and top go negative when the area lies closer to the bitmap's top-left corner than
        // the margin; outputRect reports them as they are.
        pixels.left = inside.left - static_cast<INT>(margin);
        pixels.top = inside.top - static_cast<INT>(margin);
        // Zero is fully transparent black in both ARGB and PARGB, so the margin starts empty.
        pixels.argb.assign(std::size_t{pixels.width} * pixels.height, 0);
        // Each source row lands margin rows down and margin columns in.
        for (std::uint32_t y = 0; y < inside.height; ++y) {
            std::copy_n(inside.argb.data() + std::size_t{y} * inside.width, inside.width,
                        pixels.argb.data() + std::size_t{y + margin} * pixels.width + margin);
        }
        std::vector<std::uint8_t> aux;
        if (auto done = applied.apply(pixels, aux); !done) {
            return done;
        }
        // The new bitmap matches the enlarged buffer in plain ARGB; storeArea undoes
        // premultiplication when the effect used it.
        Result<PixelSurface> surface =
            PixelSurface::allocate(pixels.width, pixels.height, px::PixelFormat::Format32bppARGB);
        if (!surface) {
            return surface.error();
        }
        if (auto stored = storeArea(pixels, premultiplied, *surface, 0, 0); !stored) {
            return stored;
        }
        auto made = std::make_unique<Bitmap>(std::move(*surface));
        // The result keeps the source bitmap's horizontal and vertical resolution.
        made->setResolution(source.dpiX(), source.dpiY());
        if (auto handed = handOutAux(aux, useAuxData, auxData, auxDataSize); !handed) {
            return handed;
        }
        // outputRect places the new bitmap in the source's coordinates, margin included; for the
        // example above it is {2, 2, 18, 18}.
        if (outputRect != nullptr) {
            *outputRect =
                RECT{pixels.left, pixels.top, pixels.left + static_cast<INT>(pixels.width),
                     pixels.top + static_cast<INT>(pixels.height)};
        }
        // Publishing comes last, so the new handle reaches the caller only after every earlier
        // step has succeeded.
        return publish(objects, std::move(made), outputBitmap);
    });
}

GpStatus GdipBitmapGetHistogramSize(HistogramFormat format, UINT* numberOfEntries) {
    return guarded([&](HandleTable&) -> Result<void> {
        // Every format in the ARGB to A range has the same 256 entries.
        if (auto checked = allOf({requirePointer(numberOfEntries),
                                  requireInRange(format, HistogramFormatARGB, HistogramFormatA)});
            !checked) {
            return checked;
        }
        *numberOfEntries = kHistogramEntries;
        return success();
    });
}

GpStatus GdipBitmapGetHistogram(GpBitmap bitmap, HistogramFormat format, UINT numberOfEntries,
                                UINT* channel0, UINT* channel1, UINT* channel2, UINT* channel3) {
    return onObject<Bitmap>(bitmap, [&](const Bitmap& source) -> Result<void> {
        if (auto checked = allOf({requireInRange(format, HistogramFormatARGB, HistogramFormatA),
                                  source.refuseWhileLocked()});
            !checked) {
            return checked;
        }
        // The caller must pass exactly the count that GdipBitmapGetHistogramSize reports.
        if (numberOfEntries != kHistogramEntries) {
            return invalidArgument("histograms have 256 entries");
        }
        // The buffers present must match the channel count exactly: RGB needs channel0 to channel2
        // with channel3 null, and a single-channel format needs only channel0.
        const std::array<UINT*, 4> channels = {channel0, channel1, channel2, channel3};
        const std::size_t used = histogramChannels(format);
        for (std::size_t c = 0; c < 4; ++c) {
            if ((channels[c] != nullptr) != (c < used)) {
                return invalidArgument("channel buffers do not match the format");
            }
        }
        for (std::size_t c = 0; c < used; ++c) {
            // Only the used buffers are zeroed and filled, each with kHistogramEntries counters.
            std::fill_n(channels[c], kHistogramEntries, 0u);
        }
        // Only the PARGB format asks readArgb for premultiplied values, so its color buckets count
        // premultiplied components.
        const std::vector<std::uint32_t> argb = source.readArgb(format == HistogramFormatPARGB);
        for (std::uint32_t pixel : argb) {
            const std::array<std::uint32_t, 4> values = histogramValues(format, pixel);
            for (std::size_t c = 0; c < used; ++c) {
                // Each pixel adds one to a single bucket per used channel, indexed by that
                // channel's 0 to 255 value.
                ++channels[c][values[c]];
            }
        }
        return success();
    });
}

} // extern "C"
