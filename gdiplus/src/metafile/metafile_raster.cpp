/*
 * Turns a metafile into a bitmap by playing it onto a temporary surface. rasterizeMetafile makes a
 * blank ARGB canvas at the metafile's resolution and registers it, and a Graphics over it, in the
 * handle table. It then draws the metafile stretched over the whole canvas, erases the surface and
 * takes the canvas back out of the table. bitmapOrDrawing hands a bitmap back as it is and
 * rasterizes any other image at its own width and height.
 */
#include "metafile/metafile_raster.h"

#include "graphics/graphics.h"
#include "graphics/image_placement.h"
#include "metafile/metafile.h"
#include "metafile/metafile_enumeration.h"

namespace vellumark::gdiplus {

Result<std::unique_ptr<Bitmap>> rasterizeMetafile(HandleTable& objects, GpImage metafile,
                                                  std::uint32_t width, std::uint32_t height) {
    Result<Metafile*> found = objects.find<Metafile>(metafile);
    if (!found) {
        return found.error();
    }
    // A spent metafile, or one still being recorded, has nothing to play, so both end here before
    // any canvas is made.
    if (Result<void> free = (*found)->refuseIfSpent(); !free) {
        return free.error();
    }
    if ((*found)->recording()) {
        return Error{WrongState, "the metafile is still being recorded"};
    }
    const REAL dpiX = (*found)->dpiX();
    const REAL dpiY = (*found)->dpiY();
    Result<std::unique_ptr<Bitmap>> canvas =
        Bitmap::createBlank(width, height, pixels::PixelFormat::Format32bppARGB);
    if (!canvas) {
        return canvas;
    }
    (*canvas)->setResolution(dpiX, dpiY);
    // The player finds its surface, and the surface its bitmap, by handle:
    // both are registered for the drawing only.
    Result<GpHandle> canvasHandle = objects.insert(std::move(*canvas));
    if (!canvasHandle) {
        return canvasHandle.error();
    }
    Result<GpHandle> surface =
        objects.insert(std::make_unique<Graphics>(*canvasHandle, dpiX, dpiY));
    // The canvas handle is registered before the surface is built on it, so a failed surface
    // insert is carried into `drawn` instead of returned at once, and the canvas below is still
    // released.
    Result<void> drawn =
        surface ? drawMetafile(objects, *surface, metafile,
                               rectDestination(QRectF(0, 0, width, height)), std::nullopt)
                : Result<void>(surface.error());
    // Cleanup runs whether or not drawing worked, so neither handle outlives the call; when both
    // drawing and releasing fail, the drawing error is the one returned.
    if (surface) {
        (void)objects.erase(*surface, Graphics::kKind);
    }
    Result<std::unique_ptr<Object>> taken = objects.release(*canvasHandle, Bitmap::kKind);
    if (!drawn) {
        return drawn.error();
    }
    if (!taken) {
        return taken.error();
    }
    return std::unique_ptr<Bitmap>(static_cast<Bitmap*>(taken->release()));
}

Result<Bitmap*> bitmapOrDrawing(HandleTable& objects, GpImage handle, Image& image,
                                std::unique_ptr<Bitmap>& drawn) {
    // Any other kind of image goes to rasterizeMetafile, whose find<Metafile> lookup decides
    // whether the handle can be drawn.
    if (image.kind() == Bitmap::kKind) {
        return static_cast<Bitmap*>(&image);
    }
    Result<std::unique_ptr<Bitmap>> picture =
        rasterizeMetafile(objects, handle, image.width(), image.height());
    if (!picture) {
        return picture.error();
    }
    drawn = std::move(*picture);
    return drawn.get();
}

} // namespace vellumark::gdiplus
