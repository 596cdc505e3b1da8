// Format: GIF89a, as published by CompuServe (https://www.w3.org/Graphics/GIF/).
#include "codecs/native/gif_native.h"

#include "codecs/byte_reader.h"
#include "codecs/gif_memory_reader.h"
#include "codecs/gif_row_order.h"
#include "codecs/native/frame_allocator.h"
#include "codecs/native/native_limits.h"
#include "codecs/native/property_items.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <memory>

namespace vellumark::codecs::native {

namespace {

// One frame as stored: its rectangle on the screen, indices and colours.
struct StoredFrame {
    std::uint32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices; // width * height, top-down
    std::vector<std::uint32_t> palette;
    // Palette index drawn as clear, or NO_TRANSPARENT_COLOR; PaletteOf gives that entry alpha 0.
    int transparent = NO_TRANSPARENT_COLOR;
    // Disposal mode from the preceding graphic control block, applied by WriteComposed after this
    // frame is emitted.
    int disposal = DISPOSAL_UNSPECIFIED;
    std::uint32_t delay = 0; // hundredths of a second
};

// Everything ReadAnimation gathers before any pixel is written: screen size from the file header,
// frames in file order, and a loop count only when a NETSCAPE2.0 block supplied one.
struct Animation {
    std::uint32_t screenWidth = 0, screenHeight = 0;
    std::vector<StoredFrame> frames;
    std::optional<std::uint16_t> loopCount;
};

// Converts a giflib colour map to ARGB words; a null map or colour array yields an empty palette,
// which ReadFrame refuses. Example: red (255,0,0) at a non-transparent index becomes 0xFFFF0000.
std::vector<std::uint32_t> PaletteOf(const ColorMapObject* map, int transparent) {
    std::vector<std::uint32_t> palette;
    for (int i = 0; map != nullptr && map->Colors != nullptr && i < map->ColorCount; ++i) {
        const GifColorType& c = map->Colors[i];
        const std::uint32_t alpha = i == transparent ? 0 : 0xFF;
        palette.push_back(alpha << 24 | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 |
                          c.Blue);
    }
    return palette;
}

// Reads an extension's blocks, keeping the control block and loop count.
bool ReadExtension(GifFileType* gif, GraphicsControlBlock& control, Animation& animation) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
        return false;
    }
    // giflib hands each block with its length byte first; an 11-byte identifier equal to
    // NETSCAPE2.0 marks the looping extension, whose data arrives in later sub-blocks.
    const bool netscape = code == APPLICATION_EXT_FUNC_CODE && block != nullptr && block[0] == 11 &&
                          std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
    // A graphic control block needs four data bytes; it overwrites control, which then applies to
    // the next image.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        DGifExtensionToGCB(block[0], block + 1, &control);
    }
    // Sub-blocks must be drained even when ignored, or the next record type would be read from
    // inside this extension.
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
            return false;
        }
        // Sub-block 1 holds a little-endian 16-bit count. Example: bytes 0x05 0x01 give 261.
        if (netscape && block != nullptr && block[0] >= 3 && block[1] == 1) {
            animation.loopCount = static_cast<std::uint16_t>(block[2] | block[3] << 8);
        }
    }
    return true;
}

DecodeError ReadFrame(GifFileType* gif, const GraphicsControlBlock& control, std::uint64_t& budget,
                      Animation& animation) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) {
        return DecodeError::Malformed;
    }
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0) {
        return DecodeError::Malformed;
    }
    StoredFrame frame;
    frame.left = static_cast<std::uint32_t>(desc.Left);
    frame.top = static_cast<std::uint32_t>(desc.Top);
    frame.width = static_cast<std::uint32_t>(desc.Width);
    frame.height = static_cast<std::uint32_t>(desc.Height);
    // Computed in 64 bits so a 65535x65535 frame cannot wrap before the limit checks.
    const std::uint64_t pixels = std::uint64_t{frame.width} * frame.height;
    if (!WithinPixelLimits(frame.width, frame.height) || pixels > budget ||
        animation.frames.size() >= kMaxFrames) {
        return DecodeError::OverLimit;
    }
    // The budget shrinks across frames, so many small frames are refused just as one huge frame
    // is.
    budget -= pixels;
    frame.transparent = control.TransparentColor;
    frame.disposal = control.DisposalMode;
    frame.delay = static_cast<std::uint32_t>(std::max(control.DelayTime, 0));
    // A local colour map wins over the global one.
    frame.palette =
        PaletteOf(desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap, frame.transparent);
    if (frame.palette.empty()) {
        return DecodeError::Malformed;
    }
    frame.indices.resize(pixels);
    // Lines arrive in stored order; StoredRowOrder supplies the destination row for each, so
    // interlaced files still end up top-down in indices.
    for (std::uint32_t row : StoredRowOrder(frame.height, desc.Interlace)) {
        if (DGifGetLine(gif, frame.indices.data() + std::size_t{row} * frame.width, desc.Width) ==
            GIF_ERROR) {
            return DecodeError::Malformed;
        }
    }
    animation.frames.push_back(std::move(frame));
    return DecodeError::None;
}

// Reads frames up to the trailer, or only the first when `allFrames` is
// false. A file cut short or damaged after its first whole frame keeps the
// frames before the damage, as viewers show a partly downloaded animation;
// limits still refuse the file.
DecodeError ReadAnimation(GifFileType* gif, bool allFrames, Animation& animation) {
    // Pixel budget for all stored frames: a quarter of the byte limit, matching the four bytes
    // each pixel takes once composed into BGRA.
    std::uint64_t budget = kMaxTotalFrameBytes / 4;
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    // Turns a read failure into success when at least one frame is already whole, else Malformed;
    // so every None returned here leaves at least one frame, which DecodeGif relies on.
    const auto damaged = [&] {
        return animation.frames.empty() ? DecodeError::Malformed : DecodeError::None;
    };
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            return damaged();
        }
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
            if (const DecodeError read = ReadFrame(gif, control, budget, animation);
                read != DecodeError::None) {
                // Only Malformed is forgiven; OverLimit is returned as is.
                return read == DecodeError::Malformed ? damaged() : read;
            }
            if (!allFrames) {
                return DecodeError::None;
            }
            // Reset so a graphic control block affects only the image that follows it.
            control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
            break;
        case EXTENSION_RECORD_TYPE:
            if (!ReadExtension(gif, control, animation)) {
                return damaged();
            }
            break;
        default: // the trailer, or bytes that are no record
            return damaged();
        }
    }
}

// Visits the pixels of `frame` that fall on the screen.
template <class Visit>
void ForEachOnScreen(const Animation& a, const StoredFrame& frame, Visit visit) {
    // Coordinates are summed in 64 bits, and pixels past the right or bottom screen edge are
    // skipped, since frame rectangles may overhang the screen.
    for (std::uint32_t y = 0; y < frame.height && frame.top + std::uint64_t{y} < a.screenHeight;
         ++y) {
        for (std::uint32_t x = 0; x < frame.width && frame.left + std::uint64_t{x} < a.screenWidth;
             ++x) {
            visit(frame.left + x, frame.top + y, frame.indices[std::size_t{y} * frame.width + x]);
        }
    }
}

// Emits one Indexed8 frame the size of the screen with the frame's own palette; pixels outside the
// frame rectangle get the transparent index when there is one, else the background index.
DecodeError WriteStill(const Animation& a, int background, FrameAllocator& frames) {
    const StoredFrame& stored = a.frames.front();
    FrameBuffer buffer;
    if (const DecodeError added = frames.Add(
            {a.screenWidth, a.screenHeight, NativeLayout::Indexed8, stored.palette}, buffer);
        added != DecodeError::None) {
        return added;
    }
    const int fill = stored.transparent != NO_TRANSPARENT_COLOR ? stored.transparent : background;
    for (std::uint32_t y = 0; y < a.screenHeight; ++y) {
        std::memset(buffer.scan0 + y * buffer.stride, fill, a.screenWidth);
    }
    ForEachOnScreen(a, stored, [&](std::uint32_t x, std::uint32_t y, std::uint8_t index) {
        buffer.scan0[y * buffer.stride + x] = index;
    });
    return DecodeError::None;
}

DecodeError WriteComposed(const Animation& a, FrameAllocator& frames) {
    // The canvas persists across frames and starts all zero, which in BGRA is fully transparent
    // black.
    const std::size_t rowBytes = std::size_t{a.screenWidth} * 4;
    std::vector<std::uint8_t> canvas(rowBytes * a.screenHeight, 0);
    std::vector<std::uint8_t> saved;
    for (const StoredFrame& stored : a.frames) {
        // Snapshot taken before drawing, so restoring it undoes exactly this frame.
        if (stored.disposal == DISPOSE_PREVIOUS) {
            saved = canvas;
        }
        ForEachOnScreen(a, stored, [&](std::uint32_t x, std::uint32_t y, std::uint8_t index) {
            // Transparent indices keep what earlier frames drew; other pixels are written opaque,
            // e.g. ARGB 0xFF336699 becomes bytes 99 66 33 FF.
            if (index == stored.transparent) {
                return;
            }
            // An index beyond the palette is drawn opaque black.
            const std::uint32_t argb =
                index < stored.palette.size() ? stored.palette[index] : 0xFF000000u;
            std::uint8_t* pixel = canvas.data() + y * rowBytes + std::size_t{x} * 4;
            pixel[0] = static_cast<std::uint8_t>(argb);
            pixel[1] = static_cast<std::uint8_t>(argb >> 8);
            pixel[2] = static_cast<std::uint8_t>(argb >> 16);
            pixel[3] = 0xFF;
        });
        FrameBuffer buffer;
        if (const DecodeError added =
                frames.Add({a.screenWidth, a.screenHeight, NativeLayout::Bgra32, {}}, buffer);
            added != DecodeError::None) {
            return added;
        }
        // Copied row by row because the sink's stride may exceed rowBytes.
        for (std::uint32_t y = 0; y < a.screenHeight; ++y) {
            std::memcpy(buffer.scan0 + y * buffer.stride, canvas.data() + y * rowBytes, rowBytes);
        }
        // Disposal runs after the frame is emitted, so it changes only what the next frame is
        // drawn over; background disposal clears the frame's on-screen rectangle to zero.
        if (stored.disposal == DISPOSE_BACKGROUND) {
            ForEachOnScreen(a, stored, [&](std::uint32_t x, std::uint32_t y, std::uint8_t) {
                std::memset(canvas.data() + y * rowBytes + std::size_t{x} * 4, 0, 4);
            });
        } else if (stored.disposal == DISPOSE_PREVIOUS && !saved.empty()) {
            canvas.swap(saved);
        }
    }
    return DecodeError::None;
}

// Adds one delay per frame in frame order, the loop count when present, the global palette as
// packed RGB triples with the background index, and the first frame's transparent index.
void AddGifProperties(const GifFileType* gif, const Animation& a, NativePicture& out) {
    std::vector<std::uint32_t> delays;
    for (const StoredFrame& frame : a.frames) {
        delays.push_back(frame.delay);
    }
    AddProperty(out, LongItem(kTagFrameDelay, delays));
    if (a.loopCount) {
        AddProperty(out, ShortItem(kTagLoopCount, {&*a.loopCount, 1}));
    }
    if (gif->SColorMap != nullptr && gif->SColorMap->Colors != nullptr) {
        std::vector<std::uint8_t> rgb;
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            rgb.insert(rgb.end(), {c.Red, c.Green, c.Blue});
        }
        AddProperty(out, BytesItem(kTagGlobalPalette, kTypeByte, rgb));
        const auto background = static_cast<std::uint8_t>(gif->SBackGroundColor);
        AddProperty(out, BytesItem(kTagIndexBackground, kTypeByte, {&background, 1}));
    }
    if (a.frames.front().transparent != NO_TRANSPARENT_COLOR) {
        const auto transparent = static_cast<std::uint8_t>(a.frames.front().transparent);
        AddProperty(out, BytesItem(kTagIndexTransparent, kTypeByte, {&transparent, 1}));
    }
}

} // namespace

DecodeError DecodeGif(std::span<const std::uint8_t> data, FrameSink& sink, NativePicture& out,
                      const DecodeRequest& request) {
    ByteReader reader(data);
    // The logical screen size is read here, past the six-byte signature, so an oversized screen is
    // refused before giflib allocates anything.
    reader.Seek(6);
    const auto width = reader.U16LE();
    const auto height = reader.U16LE();
    if (!width || !height || *width == 0 || *height == 0) {
        return DecodeError::Malformed;
    }
    if (!WithinPixelLimits(*width, *height)) {
        return DecodeError::OverLimit;
    }
    // giflib reads the span through ReadGifFromMemory and this input object.
    GifMemoryInput input{data};
    int error = 0;
    GifHandle gif(DGifOpen(&input, ReadGifFromMemory, &error));
    if (!gif) {
        return DecodeError::Malformed;
    }
    Animation animation;
    animation.screenWidth = *width;
    animation.screenHeight = *height;
    if (const DecodeError read = ReadAnimation(gif.get(), request.allFrames, animation);
        read != DecodeError::None) {
        return read;
    }
    out.format = NativeFormat::Gif;
    out.dimension = FrameDimension::Time;
    // Properties are taken before pixels are written; AddGifProperties reads the first frame,
    // which a successful ReadAnimation guarantees.
    if (request.metadata) {
        AddGifProperties(gif.get(), animation, out);
    }
    FrameAllocator frames(sink, out);
    // A single frame, including when only the first was requested, stays indexed; two or more are
    // composed.
    return animation.frames.size() == 1 ? WriteStill(animation, gif->SBackGroundColor, frames)
                                        : WriteComposed(animation, frames);
}

} // namespace vellumark::codecs::native
