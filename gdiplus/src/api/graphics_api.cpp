// Flat functions of drawing surfaces: opening and closing, rendering state.
#include "core/api_call.h"
#include "gdi/gdi_objects.h"
#include "gdiplus/pixels/row_conversion.h"
#include "graphics/graphics.h"
#include "graphics/surface_drawing.h"
#include "graphics/surface_raster.h"
#include "image/bitmap.h"
#include "metafile/metafile.h"

#include <array>

using vellumark::gdiplus::Bitmap;
using vellumark::gdiplus::Error;
using vellumark::gdiplus::GdiObjects;
using vellumark::gdiplus::Graphics;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::Image;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::Metafile;
using vellumark::gdiplus::RasterView;
using vellumark::gdiplus::RenderSettings;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::success;
using vellumark::gdiplus::SurfaceDrawing;
using vellumark::gdiplus::surfaceRaster;
namespace pixels = vellumark::gdiplus::pixels;
using namespace vellumark::gdiplus::api;

namespace {

// Checks `value` against [lowest, highest], then stores it with `apply`.
template <typename Apply>
GpStatus setSetting(GpGraphics graphics, INT value, INT lowest, INT highest, Apply&& apply) {
    // The bounds are inclusive and checked before `apply` runs, so a refused value leaves every
    // setting as it was. The enum arguments are passed as INT, so one template serves every ranged
    // setting.
    return onObject<Graphics>(graphics, [&](Graphics& surface) -> Result<void> {
        if (auto checked = requireInRange(value, lowest, highest); !checked) {
            return checked;
        }
        apply(surface.settings());
        return success();
    });
}

template <typename Out, typename Read>
GpStatus getSetting(GpGraphics graphics, Out* out, Read&& read) {
    // Each getter hands `queryObject` a reader of the surface's settings, and the value read is
    // what it places in `out`.
    return queryObject<Graphics>(graphics, out,
                                 [&](const Graphics& surface) { return read(surface.settings()); });
}

// The colour after a round trip through one pixel of the format.
Result<ARGB> nearestColor(pixels::PixelFormat format, ARGB color) {
    // Eight bytes hold one pixel of any format up to 64 bits per pixel, and only offset 0 of the
    // row is used.
    std::array<std::uint8_t, 8> pixel{};
    std::array<std::uint32_t, 1> argb{color};
    // The colour is written into one pixel of the format and read back, so whatever the format
    // cannot hold, such as alpha in a format without it or low bits of a narrow channel, is lost
    // exactly as drawing would lose it.
    if (!pixels::WriteArgbRow(format, argb, nullptr, pixel, 0) ||
        !pixels::ReadArgbRow(format, pixel, 0, {}, argb)) {
        return Error{GenericError, "colour cannot be stored in this format"};
    }
    return argb[0];
}

} // namespace

extern "C" {

GpStatus GdipGetImageGraphicsContext(GpImage image, GpGraphics* graphics) {
    // The output is cleared before the image is looked up, so it stays null on every failure path.
    clearOutput(graphics);
    return onObject<Image>(image, [&](Image& found, HandleTable& objects) -> Result<void> {
        if (auto checked = requirePointer(graphics); !checked) {
            return checked;
        }
        if (found.kind() == Metafile::kKind) {
            // A metafile records through one surface, once.
            auto& metafile = static_cast<Metafile&>(found);
            // A metafile not in recording, or one whose surface was already handed out, is
            // refused, so a second call on the same metafile gets WrongState.
            if (!metafile.recording() || metafile.recordingSurfaceOpened()) {
                return Error{WrongState, "the metafile is not waiting to be recorded"};
            }
            // The metafile is marked before the surface is published, and the mark is what makes a
            // later request fail.
            metafile.setRecordingSurfaceOpened();
            return publish(objects,
                           std::make_unique<Graphics>(image, metafile.dpiX(), metafile.dpiY()),
                           graphics);
        }
        // Any image whose kind is not the metafile kind is treated as a bitmap here.
        auto& bitmap = static_cast<Bitmap&>(found);
        // A bitmap whose bits are locked gets no surface until it is unlocked.
        if (auto checked = bitmap.refuseWhileLocked(); !checked) {
            return checked;
        }
        // Indexed formats are refused with OutOfMemory as the status, not InvalidParameter.
        if (pixels::IsIndexed(bitmap.pixels().format())) {
            return Error{OutOfMemory, "no surface on an indexed bitmap"};
        }
        return publish(objects, std::make_unique<Graphics>(image, bitmap.dpiX(), bitmap.dpiY()),
                       graphics);
    });
}

GpStatus GdipDeleteGraphics(GpGraphics graphics) {
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
        // Deleting the surface a metafile records through completes it.
        Result<void> finished = success();
        // Only a surface without a device context is checked for a metafile target. A bitmap
        // target finds no metafile, so nothing is finished for it.
        if (surface.surfaceTarget().deviceContext == 0) {
            if (Result<Metafile*> metafile = objects.find<Metafile>(surface.target())) {
                finished = (*metafile)->finishRecording();
            }
        }
        // The surface is erased even when finishing the metafile failed, and the finishing error
        // is reported ahead of the erase result.
        Result<void> erased = objects.erase(graphics, Graphics::kKind);
        return finished ? erased : finished;
    });
}

GpStatus GdipFlush(GpGraphics graphics, GpFlushIntention intention) {
    return onObject<Graphics>(graphics, [&](Graphics& surface) -> Result<void> {
        // The intention is only range checked, and flushing and syncing then act the same way.
        if (auto checked = requireInRange(intention, FlushIntentionFlush, FlushIntentionSync);
            !checked) {
            return checked;
        }
        // A surface on a window shows the window what it drew so far.
        if (const HDC dc = surface.surfaceTarget().deviceContext; dc != 0) {
            GdiObjects::instance().present(dc);
        }
        return success();
    });
}

// `*argb` is both input and output: it is read as the wanted colour and replaced only when the
// nearest colour was found.
GpStatus GdipGetNearestColor(GpGraphics graphics, ARGB* argb) {
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
        if (auto checked = requirePointer(argb); !checked) {
            return checked;
        }
        // The format comes from the raster behind the surface's target, and a target with no
        // raster ends the call with that error.
        Result<RasterView> raster = surfaceRaster(surface.surfaceTarget(), objects);
        if (!raster) {
            return Result<void>(raster.error());
        }
        Result<ARGB> nearest = nearestColor(raster->format, *argb);
        if (!nearest) {
            return Result<void>(nearest.error());
        }
        *argb = *nearest;
        return success();
    });
}

GpStatus GdipSetRenderingOrigin(GpGraphics graphics, INT x, INT y) {
    return onObject<Graphics>(graphics, [&](Graphics& surface) {
        // The origin is stored without any range check, so every INT, including a negative one, is
        // accepted.
        surface.settings().originX = x;
        surface.settings().originY = y;
        return success();
    });
}

GpStatus GdipGetRenderingOrigin(GpGraphics graphics, INT* x, INT* y) {
    return onObject<Graphics>(graphics, [&](Graphics& surface) -> Result<void> {
        // Both pointers are checked before either is written, so one null pointer leaves the other
        // output untouched too.
        if (auto checked = allOf({requirePointer(x), requirePointer(y)}); !checked) {
            return checked;
        }
        *x = surface.settings().originX;
        *y = surface.settings().originY;
        return success();
    });
}

GpStatus GdipSetCompositingMode(GpGraphics graphics, GpCompositingMode compositingMode) {
    return setSetting(graphics, compositingMode, CompositingModeSourceOver,
                      CompositingModeSourceCopy,
                      [&](RenderSettings& s) { s.compositingMode = compositingMode; });
}

GpStatus GdipGetCompositingMode(GpGraphics graphics, GpCompositingMode* compositingMode) {
    return getSetting(graphics, compositingMode,
                      [](const RenderSettings& s) { return s.compositingMode; });
}

GpStatus GdipSetCompositingQuality(GpGraphics graphics, GpCompositingQuality compositingQuality) {
    return setSetting(graphics, compositingQuality, CompositingQualityDefault,
                      CompositingQualityAssumeLinear,
                      [&](RenderSettings& s) { s.compositingQuality = compositingQuality; });
}

GpStatus GdipGetCompositingQuality(GpGraphics graphics, GpCompositingQuality* compositingQuality) {
    return getSetting(graphics, compositingQuality,
                      [](const RenderSettings& s) { return s.compositingQuality; });
}

GpStatus GdipSetTextRenderingHint(GpGraphics graphics, GpTextRenderingHint mode) {
    return setSetting(graphics, mode, TextRenderingHintSystemDefault,
                      TextRenderingHintClearTypeGridFit,
                      [&](RenderSettings& s) { s.textRenderingHint = mode; });
}

GpStatus GdipGetTextRenderingHint(GpGraphics graphics, GpTextRenderingHint* mode) {
    return getSetting(graphics, mode, [](const RenderSettings& s) { return s.textRenderingHint; });
}

GpStatus GdipSetTextContrast(GpGraphics graphics, UINT contrast) {
    return onObject<Graphics>(graphics, [&](Graphics& surface) -> Result<void> {
        // The top of the range is inclusive, so RenderSettings::kMaxTextContrast itself is
        // accepted.
        if (contrast > RenderSettings::kMaxTextContrast) {
            return invalidArgument("text contrast above 12");
        }
        surface.settings().textContrast = contrast;
        return success();
    });
}

GpStatus GdipGetTextContrast(GpGraphics graphics, UINT* contrast) {
    return getSetting(graphics, contrast, [](const RenderSettings& s) { return s.textContrast; });
}

GpStatus GdipSetInterpolationMode(GpGraphics graphics, GpInterpolationMode interpolationMode) {
    return setSetting(graphics, interpolationMode, InterpolationModeDefault,
                      InterpolationModeHighQualityBicubic,
                      [&](RenderSettings& s) { s.setInterpolationMode(interpolationMode); });
}

GpStatus GdipGetInterpolationMode(GpGraphics graphics, GpInterpolationMode* interpolationMode) {
    return getSetting(graphics, interpolationMode,
                      [](const RenderSettings& s) { return s.interpolationMode; });
}

GpStatus GdipSetSmoothingMode(GpGraphics graphics, GpSmoothingMode smoothingMode) {
    return setSetting(graphics, smoothingMode, SmoothingModeDefault, SmoothingModeAntiAlias8x8,
                      [&](RenderSettings& s) { s.setSmoothingMode(smoothingMode); });
}

GpStatus GdipGetSmoothingMode(GpGraphics graphics, GpSmoothingMode* smoothingMode) {
    return getSetting(graphics, smoothingMode,
                      [](const RenderSettings& s) { return s.smoothingMode; });
}

GpStatus GdipSetPixelOffsetMode(GpGraphics graphics, GpPixelOffsetMode pixelOffsetMode) {
    return setSetting(graphics, pixelOffsetMode, PixelOffsetModeDefault, PixelOffsetModeHalf,
                      [&](RenderSettings& s) { s.pixelOffsetMode = pixelOffsetMode; });
}

GpStatus GdipGetPixelOffsetMode(GpGraphics graphics, GpPixelOffsetMode* pixelOffsetMode) {
    return getSetting(graphics, pixelOffsetMode,
                      [](const RenderSettings& s) { return s.pixelOffsetMode; });
}

GpStatus GdipSetPageUnit(GpGraphics graphics, GpUnit unit) {
    return onObject<Graphics>(graphics, [&](Graphics& surface) -> Result<void> {
        // The range starts at UnitDisplay, so UnitWorld is refused as a page unit.
        if (auto checked = requireInRange(unit, UnitDisplay, UnitMillimeter); !checked) {
            return checked;
        }
        surface.setPageUnit(unit);
        return success();
    });
}

GpStatus GdipGetPageUnit(GpGraphics graphics, GpUnit* unit) {
    return queryObject<Graphics>(graphics, unit, [](const Graphics& s) { return s.pageUnit(); });
}

GpStatus GdipSetPageScale(GpGraphics graphics, REAL scale) {
    return onObject<Graphics>(graphics, [&](Graphics& surface) -> Result<void> {
        // The condition is negated so that NaN, whose comparisons are all false, is refused too.
        // For example, 0, -1, NaN and infinity all fail, while 0.5 is stored.
        if (!(std::isfinite(scale) && scale > 0)) {
            return invalidArgument("page scale must be positive");
        }
        surface.setPageScale(scale);
        return success();
    });
}

GpStatus GdipGetPageScale(GpGraphics graphics, REAL* scale) {
    return queryObject<Graphics>(graphics, scale, [](const Graphics& s) { return s.pageScale(); });
}

GpStatus GdipGetDpiX(GpGraphics graphics, REAL* dpi) {
    // Both DPI getters report the values the surface was built with, taken from its bitmap or
    // metafile.
    return queryObject<Graphics>(graphics, dpi, [](const Graphics& s) { return s.dpiX(); });
}

GpStatus GdipGetDpiY(GpGraphics graphics, REAL* dpi) {
    return queryObject<Graphics>(graphics, dpi, [](const Graphics& s) { return s.dpiY(); });
}

GpStatus GdipGraphicsClear(GpGraphics graphics, ARGB color) {
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
        // The clear goes through a drawing opened on this surface. If the surface cannot be opened
        // for drawing, that error is returned and nothing is cleared.
        Result<SurfaceDrawing> drawing = SurfaceDrawing::open(surface, objects);
        return drawing ? drawing->clear(color) : Result<void>(drawing.error());
    });
}

} // extern "C"
