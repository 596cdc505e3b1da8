// Flat functions of the image family: loading, cloning, disposal, queries,
// thumbnails, rotation, palettes and frames.
#include "codec/image_source.h"
#include "core/api_call.h"
#include "image/bitmap.h"
#include "image/image_transform.h"
#include "metafile/metafile_raster.h"

#include <cstring>

using vellumark::gdiplus::Bitmap;
using vellumark::gdiplus::Error;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::Image;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::PixelSurface;
using vellumark::gdiplus::rasterizeMetafile;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::success;
using namespace vellumark::gdiplus::api;
namespace gp = vellumark::gdiplus;

namespace {

// The library's thumbnail size when the caller asks for 0 x 0.
constexpr UINT kDefaultThumbnailSide = 120;
// Reported through srcUnit by GdipGetImageBounds, so bounds always come back in the unit this
// constant names.
constexpr UINT kUnitPixel = 2;

// Shared body of the four load functions. The output handle is cleared before any check, then the
// pointer is checked, then the loader runs, and only a successful load is published into the
// handle table.
template <typename Load> GpStatus loadInto(GpImage* image, Load&& load) {
    clearOutput(image);
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = requirePointer(image); !checked) {
            return checked;
        }
        // The loader runs only after the output pointer has passed its check, so a rejected output
        // pointer never triggers a file or stream read.
        Result<std::unique_ptr<Image>> loaded = load();
        if (!loaded) {
            return loaded.error();
        }
        // Ownership of the decoded image moves into the handle table here. A failed load returns
        // its error above, and nothing is published.
        return publish(objects, std::move(*loaded), image);
    });
}

// Runs `body` on a bitmap behind an image handle; other images (metafiles)
// have no pixels, palette or frames to offer.
template <typename Body> GpStatus onBitmapImage(GpImage image, Body&& body) {
    return onObject<Image>(image, [&](Image& found) -> Result<void> {
        // Any kind other than the bitmap kind fails with NotImplemented, even though the handle
        // itself is a valid image.
        if (found.kind() != Bitmap::kKind) {
            return Error{NotImplemented, "not a raster image"};
        }
        // The downcast is guarded by the kind comparison just above.
        return body(static_cast<Bitmap&>(found));
    });
}

// Byte size of a palette block: a flags word and a count word, then one ARGB per entry. For
// example, 256 entries give 8 + 1024 = 1032 bytes, and an empty palette gives 8.
std::size_t paletteBytes(const PixelSurface& surface) {
    return sizeof(UINT) * 2 + sizeof(ARGB) * surface.palette().size();
}

} // namespace

extern "C" {

GpStatus GdipLoadImageFromStream(IStream* stream, GpImage* image) {
    return loadInto(image, [&] { return gp::loadImageFromStream(stream); });
}

// Colour management would apply an embedded profile; pictures load in the
// colours they were stored with.
GpStatus GdipLoadImageFromStreamICM(IStream* stream, GpImage* image) {
    // The ICM variant gives the same result as the plain stream load.
    return GdipLoadImageFromStream(stream, image);
}

GpStatus GdipLoadImageFromFile(const WCHAR* filename, GpImage* image) {
    return loadInto(image, [&] { return gp::loadImageFromFile(filename); });
}

GpStatus GdipLoadImageFromFileICM(const WCHAR* filename, GpImage* image) {
    // As with the stream pair, the ICM variant changes nothing.
    return GdipLoadImageFromFile(filename, image);
}

GpStatus GdipCloneImage(GpImage image, GpImage* cloneImage) {
    clearOutput(cloneImage);
    // The lock is checked only when the handle also resolves as a Bitmap. For any other image, the
    // clone goes ahead without that check.
    return onObject<Image>(image, [&](Image& source, HandleTable& objects) -> Result<void> {
        if (auto checked = requirePointer(cloneImage); !checked) {
            return checked;
        }
        // A locked bitmap's pixels may be in the caller's hands.
        if (Result<Bitmap*> bitmap = objects.find<Bitmap>(image); bitmap) {
            if (Result<void> free = (*bitmap)->refuseWhileLocked(); !free) {
                return free;
            }
        }
        // The clone is published only after the pointer and lock checks pass, so no handle is
        // created on any failure.
        return publish(objects, source.cloneImage(), cloneImage);
    });
}

GpStatus GdipDisposeImage(GpImage image) {
    // The bitmap lookup runs before erase so that a locked bitmap is never removed. A handle that
    // does not resolve as a Bitmap goes straight to erase with the image kind.
    return guarded([&](HandleTable& objects) -> Result<void> {
        // A locked bitmap stays: the caller still holds the lock's memory.
        if (Result<Bitmap*> bitmap = objects.find<Bitmap>(image); bitmap) {
            if (Result<void> free = (*bitmap)->refuseWhileLocked(); !free) {
                return free;
            }
        }
        return objects.erase(image, Image::kKind);
    });
}

// Images are decoded completely when loaded.
GpStatus GdipImageForceValidation(GpImage image) {
    // Succeeds for any live image handle. The body does no work, so only the handle lookup can
    // fail.
    return onObject<Image>(image, [](Image&) { return success(); });
}

GpStatus GdipGetImageType(GpImage image, ImageType* type) {
    return queryObject<Image>(image, type, [](const Image& i) { return i.imageType(); });
}

GpStatus GdipGetImageWidth(GpImage image, UINT* width) {
    return queryObject<Image>(image, width, [](const Image& i) { return i.width(); });
}

GpStatus GdipGetImageHeight(GpImage image, UINT* height) {
    return queryObject<Image>(image, height, [](const Image& i) { return i.height(); });
}

GpStatus GdipGetImageDimension(GpImage image, REAL* width, REAL* height) {
    return onObject<Image>(image, [&](const Image& i) -> Result<void> {
        if (auto checked = allOf({requirePointer(width), requirePointer(height)}); !checked) {
            return checked;
        }
        // Both output pointers are checked before either is written, so a null height leaves
        // *width untouched.
        const GpSizeF size = i.physicalSize();
        *width = size.Width;
        *height = size.Height;
        return success();
    });
}

GpStatus GdipGetImageBounds(GpImage image, GpRectF* srcRect, GpImageUnit* srcUnit) {
    return onObject<Image>(image, [&](const Image& i) -> Result<void> {
        if (auto checked = requirePointer(srcRect); !checked) {
            return checked;
        }
        *srcRect = i.bounds();
        // srcUnit is optional: null is accepted, and then only the rectangle is written.
        if (srcUnit != nullptr) {
            *srcUnit = kUnitPixel;
        }
        return success();
    });
}

GpStatus GdipGetImageHorizontalResolution(GpImage image, REAL* resolution) {
    return queryObject<Image>(image, resolution, [](const Image& i) { return i.dpiX(); });
}

GpStatus GdipGetImageVerticalResolution(GpImage image, REAL* resolution) {
    return queryObject<Image>(image, resolution, [](const Image& i) { return i.dpiY(); });
}

GpStatus GdipGetImageFlags(GpImage image, UINT* flags) {
    return queryObject<Image>(image, flags, [](const Image& i) { return i.flags(); });
}

GpStatus GdipGetImageRawFormat(GpImage image, GUID* format) {
    return queryObject<Image>(image, format, [](const Image& i) { return i.rawFormat(); });
}

GpStatus GdipGetImagePixelFormat(GpImage image, PixelFormat* format) {
    return queryObject<Image>(image, format, [](const Image& i) { return i.pixelFormat(); });
}

// Checks run in a fixed order. The handle must name an image; then the output pointer and, for
// bitmaps, the lock are checked; then the size rules; then the abort callback. Only after all of
// these is any pixel work done.
GpStatus GdipGetImageThumbnail(GpImage image, UINT thumbWidth, UINT thumbHeight,
                               GpImage* thumbImage, GetThumbnailImageAbort callback,
                               void* callbackData) {
    clearOutput(thumbImage);
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (Result<Image*> found = objects.find<Image>(image); !found) {
            return found.error();
        }
        // The lookup above already proved the handle exists, so a failed Bitmap lookup here only
        // means the image is not a bitmap. That failure selects the metafile path below.
        Result<Bitmap*> source = objects.find<Bitmap>(image);
        if (auto checked = allOf(
                {requirePointer(thumbImage), source ? (*source)->refuseWhileLocked() : success()});
            !checked) {
            return checked;
        }
        // A request of 0 x 0 asks for the default, so (0, 0) becomes 120 x 120. A single zero, as
        // in (0, 50), is left for the next check to reject.
        if (thumbWidth == 0 && thumbHeight == 0) {
            thumbWidth = thumbHeight = kDefaultThumbnailSide;
        }
        // After defaulting, each side must lie in 1..65535; for example, 70000 x 10 fails.
        if (thumbWidth == 0 || thumbHeight == 0 || thumbWidth > 65535 || thumbHeight > 65535) {
            return invalidArgument("thumbnail size");
        }
        // The callback is polled once, before any drawing or scaling. A nonzero return cancels
        // with Aborted, and no handle is published.
        if (callback != nullptr && callback(callbackData) != 0) {
            return Error{Aborted, "the caller aborted"};
        }
        if (!source) {
            // A metafile is drawn at the thumbnail's size.
            Result<std::unique_ptr<Bitmap>> drawn =
                rasterizeMetafile(objects, image, thumbWidth, thumbHeight);
            if (!drawn) {
                return drawn.error();
            }
            return publish(objects, std::move(*drawn), thumbImage);
        }
        // The bitmap path scales the active pixels into a new surface, which is wrapped in a fresh
        // Bitmap. The source bitmap's frame is not replaced.
        Result<PixelSurface> scaled = gp::scaledCopy((*source)->pixels(), thumbWidth, thumbHeight);
        if (!scaled) {
            return scaled.error();
        }
        return publish(objects, std::make_unique<Bitmap>(std::move(*scaled)), thumbImage);
    });
}

// Only bitmaps can be turned; a metafile handle fails in onBitmapImage with NotImplemented.
GpStatus GdipImageRotateFlip(GpImage image, RotateFlipType rfType) {
    return onBitmapImage(image, [&](Bitmap& bitmap) -> Result<void> {
        // A locked bitmap is refused, and the type must lie between RotateNoneFlipNone and
        // Rotate270FlipX.
        if (auto checked = allOf({bitmap.refuseWhileLocked(),
                                  requireInRange(rfType, RotateNoneFlipNone, Rotate270FlipX)});
            !checked) {
            return checked;
        }
        Result<PixelSurface> turned = gp::rotateFlip(bitmap.pixels(), rfType);
        if (!turned) {
            return turned.error();
        }
        // The turned surface replaces the active frame only after rotateFlip succeeded, so a
        // failed turn leaves the pixels as they were.
        bitmap.replaceActiveFrame(std::move(*turned));
        // The odd types (Rotate90FlipNone = 1, Rotate270FlipNone = 3, Rotate90FlipX = 5,
        // Rotate270FlipX = 7) turn by a quarter and swap the axes, so the horizontal and vertical
        // resolutions swap too. Half-turn types such as 2 keep them.
        if (rfType % 2 == 1) {
            bitmap.setResolution(bitmap.dpiY(), bitmap.dpiX());
        }
        return success();
    });
}

// Reports the byte size a caller must provide to GdipGetImagePalette, computed by paletteBytes
// from the same surface.
GpStatus GdipGetImagePaletteSize(GpImage image, INT* size) {
    return onBitmapImage(image, [&](Bitmap& bitmap) -> Result<void> {
        if (auto checked = requirePointer(size); !checked) {
            return checked;
        }
        *size = static_cast<INT>(paletteBytes(bitmap.pixels()));
        return success();
    });
}

GpStatus GdipGetImagePalette(GpImage image, ColorPalette* palette, INT size) {
    return onBitmapImage(image, [&](Bitmap& bitmap) -> Result<void> {
        if (auto checked = requirePointer(palette); !checked) {
            return checked;
        }
        const std::vector<std::uint32_t>& entries = bitmap.pixels().palette();
        // The sign is tested first, so a negative size is not cast to a huge unsigned value that
        // would pass the size test.
        if (size < 0 || static_cast<std::size_t>(size) < paletteBytes(bitmap.pixels())) {
            return invalidArgument("palette buffer too small");
        }
        // PaletteFlagsHasAlpha is set when any entry's top byte differs from 0xFF. For example,
        // 0x80FF0000 sets it, while an all-opaque palette leaves the flags at 0.
        UINT flags = 0;
        for (std::uint32_t entry : entries) {
            if ((entry >> 24) != 0xFF) {
                flags |= PaletteFlagsHasAlpha;
            }
        }
        const auto count = static_cast<UINT>(entries.size());
        // The block is filled through bytes in the layout paletteBytes counts: flags at offset 0,
        // count at offset 4, and entries from offset 8.
        auto* bytes = reinterpret_cast<std::uint8_t*>(palette);
        std::memcpy(bytes, &flags, sizeof flags);
        std::memcpy(bytes + 4, &count, sizeof count);
        // An empty palette writes only the eight header bytes.
        if (!entries.empty()) {
            std::memcpy(bytes + 8, entries.data(), entries.size() * sizeof(ARGB));
        }
        return success();
    });
}

// Reads Count entries starting at offset 8 of the caller's block, past the flags and count words.
// The incoming flags are not kept.
GpStatus GdipSetImagePalette(GpImage image, const ColorPalette* palette) {
    return onBitmapImage(image, [&](Bitmap& bitmap) -> Result<void> {
        if (auto checked = requirePointer(palette); !checked) {
            return checked;
        }
        // The pointer is checked first, then the lock, then the count range 1..256. The bitmap is
        // unchanged on any failure.
        if (Result<void> free = bitmap.refuseWhileLocked(); !free) {
            return free;
        }
        if (palette->Count == 0 || palette->Count > 256) {
            return invalidArgument("palette count");
        }
        std::vector<std::uint32_t> entries(palette->Count);
        std::memcpy(entries.data(), reinterpret_cast<const std::uint8_t*>(palette) + 8,
                    entries.size() * sizeof(ARGB));
        // Stored on the surface behind pixels(), the same surface GdipGetImagePalette reads back.
        bitmap.pixels().setPalette(std::move(entries));
        return success();
    });
}

// Every bitmap reports exactly one frame dimension.
GpStatus GdipImageGetFrameDimensionsCount(GpImage image, UINT* count) {
    return onBitmapImage(image, [&](Bitmap&) -> Result<void> {
        if (auto checked = requirePointer(count); !checked) {
            return checked;
        }
        *count = 1;
        return success();
    });
}

GpStatus GdipImageGetFrameDimensionsList(GpImage image, GUID* dimensionIDs, UINT count) {
    return onBitmapImage(image, [&](Bitmap& bitmap) -> Result<void> {
        if (auto checked = requirePointer(dimensionIDs); !checked) {
            return checked;
        }
        // The list must be requested with count exactly 1, matching the count reported above; 0 or
        // 2 fail.
        if (count != 1) {
            return invalidArgument("count differs from the number of dimensions");
        }
        dimensionIDs[0] = bitmap.frameDimension();
        return success();
    });
}

GpStatus GdipImageGetFrameCount(GpImage image, const GUID* dimensionID, UINT* count) {
    return onBitmapImage(image, [&](Bitmap& bitmap) -> Result<void> {
        if (auto checked = allOf({requirePointer(dimensionID), requirePointer(count)}); !checked) {
            return checked;
        }
        // Only the bitmap's own dimension GUID is accepted. Any other GUID fails instead of
        // reporting zero frames.
        if (!gp::sameGuid(*dimensionID, bitmap.frameDimension())) {
            return invalidArgument("the image has no frames along this dimension");
        }
        *count = static_cast<UINT>(bitmap.frameCount());
        return success();
    });
}

GpStatus GdipImageSelectActiveFrame(GpImage image, const GUID* dimensionID, UINT frameIndex) {
    return onBitmapImage(image, [&](Bitmap& bitmap) -> Result<void> {
        if (auto checked = requirePointer(dimensionID); !checked) {
            return checked;
        }
        // Dimension and index checks are left to selectFrame, and its result is returned
        // unchanged.
        return bitmap.selectFrame(*dimensionID, frameIndex);
    });
}

} // extern "C"
