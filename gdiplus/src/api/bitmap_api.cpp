// Flat functions that create bitmaps, convert them to and from the GDI
// objects of this port, clone areas and set the resolution.
#include "codec/gdi_dib.h"
#include "codec/image_source.h"
#include "core/api_call.h"
#include "gdi/gdi_objects.h"
#include "gdiplus/pixels/argb.h"
#include "gdiplus/pixels/premultiply.h"
#include "graphics/graphics.h"
#include "image/bitmap.h"

#include <cmath>

using vellumark::gdiplus::Bitmap;
using vellumark::gdiplus::Error;
using vellumark::gdiplus::GdiKind;
using vellumark::gdiplus::GdiObjects;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::PixelSurface;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::success;
using namespace vellumark::gdiplus::api;
namespace gp = vellumark::gdiplus;
namespace px = vellumark::gdiplus::pixels;

namespace {

// Largest width or height, in pixels, that the create functions accept. It is the upper bound
// handed to requireInRange, with 1 as the lower bound.
constexpr INT kMaxSide = 65535;

// Maps the flat PixelFormat value to the internal enum. A value that ToPixelFormat does not know
// becomes an invalid-argument error, so no surface is ever made in an unknown layout. The scan0
// and clone paths both go through it.
Result<px::PixelFormat> publishedFormat(PixelFormat format) {
    const std::optional<px::PixelFormat> known = px::ToPixelFormat(format);
    if (!known) {
        return invalidArgument("not a published pixel format");
    }
    return *known;
}

// Takes a surface result that may already hold an error and turns it into a status inside guarded.
// A failed surface gives its own error; a good one is moved into a new Bitmap and published to the
// caller's handle. The caller must clear the output itself, as GdipCreateBitmapFromGdiDib does.
GpStatus publishSurface(Result<PixelSurface> surface, GpBitmap* bitmap) {
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (!surface) {
            return surface.error();
        }
        return publish(objects, std::make_unique<Bitmap>(std::move(*surface)), bitmap);
    });
}

// Source over: the bitmap's pixel drawn onto the background colour.
std::uint32_t over(std::uint32_t pixel, std::uint32_t background) {
    // Both colours are premultiplied so each channel below is a plain weighted sum. For example,
    // 0x80FF0000 premultiplies to alpha 128, red 128, green 0 and blue 0.
    const std::uint32_t top = px::Premultiply(pixel);
    const std::uint32_t bottom = px::Premultiply(background);
    // The share of the background that shows through the pixel. With alpha 128, keep is 127.
    // Adding 127 before dividing by 255 rounds to nearest. Over opaque white, alpha is 128 +
    // (255*127+127)/255 = 255, red is 128 + 127 = 255, and green and blue are 0 + 127 = 127.
    const std::uint32_t keep = 255 - px::AlphaOf(top);
    auto channel = [&](std::uint32_t t, std::uint32_t b) { return t + (b * keep + 127) / 255; };
    // The sum is unpremultiplied again, because the copy it goes into is a straight 32bpp ARGB
    // surface.
    return px::Unpremultiply(px::MakeArgb(channel(px::AlphaOf(top), px::AlphaOf(bottom)),
                                          channel(px::RedOf(top), px::RedOf(bottom)),
                                          channel(px::GreenOf(top), px::GreenOf(bottom)),
                                          channel(px::BlueOf(top), px::BlueOf(bottom))));
}

// A 32-bit ARGB copy of the bitmap's active frame, for the GDI table.
Result<PixelSurface> argbCopy(const Bitmap& bitmap, std::uint32_t background) {
    // A new surface of the same size, always in straight 32-bit ARGB whatever the bitmap's own
    // format. If allocation fails, its error is returned unchanged.
    Result<PixelSurface> copy =
        PixelSurface::allocate(bitmap.width(), bitmap.height(), px::PixelFormat::Format32bppARGB);
    if (!copy) {
        return copy;
    }
    // The pixels are read as straight ARGB values, one per pixel, into a vector that is then
    // edited in place.
    std::vector<std::uint32_t> argb = bitmap.readArgb();
    // A background of 0 means no compositing: each pixel keeps its own alpha. Any other value has
    // every pixel composited over it.
    if (background != 0) {
        for (std::uint32_t& pixel : argb) {
            pixel = over(pixel, background);
        }
    }
    // A failed write gives up the new surface and returns its error.
    if (Result<void> written = copy->writeArgb(argb); !written) {
        return written.error();
    }
    return copy;
}

// Shared by the HBITMAP and HICON imports. The output is cleared before any check, so it is left
// cleared on every failure. The handle must exist in the GdiObjects singleton with the given kind;
// an unknown handle, or one of the other kind, returns the table's error. The new bitmap is built
// from the found surface, and the GDI object stays in its table.
GpStatus fromGdiObject(std::uint32_t handle, GdiKind kind, GpBitmap* bitmap) {
    clearOutput(bitmap);
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = requirePointer(bitmap); !checked) {
            return checked;
        }
        Result<const PixelSurface*> found = GdiObjects::instance().find(handle, kind);
        if (!found) {
            return found.error();
        }
        return publish(objects, std::make_unique<Bitmap>(**found), bitmap);
    });
}

// Shared by the HBITMAP and HICON exports. A non-null out is zeroed first and written only after
// the GDI table has accepted the copy. A bitmap that is locked is refused. The copy is a fresh
// 32bpp ARGB surface composited over the background, and its new handle comes from
// GdiObjects::add.
GpStatus toGdiObject(GpBitmap bitmap, std::uint32_t* out, GdiKind kind, ARGB background) {
    if (out != nullptr) {
        *out = 0;
    }
    return onObject<Bitmap>(bitmap, [&](Bitmap& source) -> Result<void> {
        if (auto checked = allOf({requirePointer(out), source.refuseWhileLocked()}); !checked) {
            return checked;
        }
        Result<PixelSurface> copy = argbCopy(source, background);
        if (!copy) {
            return copy.error();
        }
        Result<std::uint32_t> handle = GdiObjects::instance().add(kind, std::move(*copy));
        if (!handle) {
            return handle.error();
        }
        *out = *handle;
        return success();
    });
}

} // namespace

extern "C" {

// Behaves exactly like the plain load from a stream.
GpStatus GdipCreateBitmapFromStream(IStream* stream, GpBitmap* bitmap) {
    return GdipLoadImageFromStream(stream, bitmap);
}

// The ICM variant forwards to the same loader as the plain one, so both give the same result.
GpStatus GdipCreateBitmapFromStreamICM(IStream* stream, GpBitmap* bitmap) {
    return GdipLoadImageFromStream(stream, bitmap);
}

// Behaves exactly like the plain load from a file.
GpStatus GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap* bitmap) {
    return GdipLoadImageFromFile(filename, bitmap);
}

// The ICM variant forwards to the same file loader as the plain one.
GpStatus GdipCreateBitmapFromFileICM(const WCHAR* filename, GpBitmap* bitmap) {
    return GdipLoadImageFromFile(filename, bitmap);
}

GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format,
                                   BYTE* scan0, GpBitmap* bitmap) {
    clearOutput(bitmap);
    return guarded([&](HandleTable& objects) -> Result<void> {
        // The output pointer and both sides are checked together, before the format is looked at.
        if (auto checked = allOf({requirePointer(bitmap), requireInRange(width, 1, kMaxSide),
                                  requireInRange(height, 1, kMaxSide)});
            !checked) {
            return checked;
        }
        Result<px::PixelFormat> known = publishedFormat(format);
        if (!known) {
            return known.error();
        }
        // The casts cannot wrap, since both values were just proven to be at least 1.
        const auto w = static_cast<std::uint32_t>(width);
        const auto h = static_cast<std::uint32_t>(height);
        // With no scan0, the bitmap gets a surface of its own. With one, PixelSurface::borrow
        // receives the caller's buffer and stride. The stride is used only in that second case, so
        // it is ignored when scan0 is null.
        Result<PixelSurface> surface = scan0 == nullptr
                                           ? PixelSurface::allocate(w, h, *known)
                                           : PixelSurface::borrow(w, h, *known, stride, scan0);
        if (!surface) {
            return surface.error();
        }
        return publish(objects, std::make_unique<Bitmap>(std::move(*surface)), bitmap);
    });
}

// A bitmap meant to be drawn on the graphics' surface later: premultiplied,
// as that is what the surfaces blend fastest, at the surface's resolution.
GpStatus GdipCreateBitmapFromGraphics(INT width, INT height, GpGraphics target, GpBitmap* bitmap) {
    // Cleared before the graphics handle is looked up, so even an invalid graphics leaves the
    // output cleared.
    clearOutput(bitmap);
    return onObject<gp::Graphics>(
        target, [&](const gp::Graphics& graphics, HandleTable& objects) -> Result<void> {
            if (auto checked = allOf({requirePointer(bitmap), requireInRange(width, 1, kMaxSide),
                                      requireInRange(height, 1, kMaxSide)});
                !checked) {
                return checked;
            }
            // The format is always 32bpp PARGB; the caller chooses only the size.
            Result<PixelSurface> surface = PixelSurface::allocate(
                static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                px::PixelFormat::Format32bppPARGB);
            if (!surface) {
                return surface.error();
            }
            auto created = std::make_unique<Bitmap>(std::move(*surface));
            // The graphics' DPI becomes the bitmap's resolution. Later physical-size drawing
            // scales by it.
            created->setResolution(graphics.dpiX(), graphics.dpiY());
            return publish(objects, std::move(created), bitmap);
        });
}

GpStatus GdipCreateBitmapFromGdiDib(const BITMAPINFO* gdiBitmapInfo, void* gdiBitmapData,
                                    GpBitmap* bitmap) {
    clearOutput(bitmap);
    // The three pointers are checked before the DIB is parsed. The null error still goes through
    // guarded, so it maps to a status the same way as any other error.
    if (gdiBitmapInfo == nullptr || gdiBitmapData == nullptr || bitmap == nullptr) {
        return guarded([](HandleTable&) -> Result<void> { return invalidArgument("null"); });
    }
    // The parser's result, surface or error, is passed on as is.
    return publishSurface(
        gp::surfaceFromDib(*gdiBitmapInfo, static_cast<const std::uint8_t*>(gdiBitmapData)),
        bitmap);
}

// The palette of a palette-based GDI bitmap would come from hpal; this
// port's GDI bitmaps are 32-bit and carry their colours themselves.
GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE, GpBitmap* bitmap) {
    // The palette argument is ignored.
    return fromGdiObject(hbm, GdiKind::Bitmap, bitmap);
}

// The handle is looked up only among icons.
GpStatus GdipCreateBitmapFromHICON(HICON hicon, GpBitmap* bitmap) {
    return fromGdiObject(hicon, GdiKind::Icon, bitmap);
}

// Always fails with Win32Error, after clearing the output.
GpStatus GdipCreateBitmapFromResource(HINSTANCE, const WCHAR*, GpBitmap* bitmap) {
    clearOutput(bitmap);
    return guarded([](HandleTable&) -> Result<void> {
        return Error{Win32Error, "no module resources on this platform"};
    });
}

// Each pixel is composited over background before the GDI bitmap is made; a background of 0 keeps
// the alpha.
GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap bitmap, HBITMAP* hbmReturn, ARGB background) {
    return toGdiObject(bitmap, hbmReturn, GdiKind::Bitmap, background);
}

// A background of 0 means the icon keeps the bitmap's own alpha, with no compositing.
GpStatus GdipCreateHICONFromBitmap(GpBitmap bitmap, HICON* hbmReturn) {
    return toGdiObject(bitmap, hbmReturn, GdiKind::Icon, 0);
}

GpStatus GdipCloneBitmapAreaI(INT x, INT y, INT width, INT height, PixelFormat format,
                              GpBitmap srcBitmap, GpBitmap* dstBitmap) {
    clearOutput(dstBitmap);
    // A locked source is refused, and so is a null output.
    return onObject<Bitmap>(srcBitmap, [&](Bitmap& source, HandleTable& objects) -> Result<void> {
        if (auto checked = allOf({requirePointer(dstBitmap), source.refuseWhileLocked()});
            !checked) {
            return checked;
        }
        // PixelFormatDontCare keeps the source's format. Any other value must be a published
        // format, and this is checked before the area.
        Result<px::PixelFormat> known = format == PixelFormatDontCare
                                            ? Result<px::PixelFormat>(source.pixels().format())
                                            : publishedFormat(format);
        if (!known) {
            return known.error();
        }
        // Negative origins and empty sizes are refused here, so the unsigned casts below cannot
        // wrap. Extents past the right or bottom edge are not checked in this function.
        if (x < 0 || y < 0 || width <= 0 || height <= 0) {
            return invalidArgument("area outside the bitmap");
        }
        Result<PixelSurface> area = source.pixels().convertedArea(
            static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
            static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), *known);
        if (!area) {
            return area.error();
        }
        auto clone = std::make_unique<Bitmap>(std::move(*area));
        // The clone keeps the source's resolution.
        clone->setResolution(source.dpiX(), source.dpiY());
        return publish(objects, std::move(clone), dstBitmap);
    });
}

GpStatus GdipCloneBitmapArea(REAL x, REAL y, REAL width, REAL height, PixelFormat format,
                             GpBitmap srcBitmap, GpBitmap* dstBitmap) {
    // Rounds to the nearest integer, with halves away from zero, so 2.5 becomes 3 and -0.4 becomes
    // 0. A NaN, an infinity or a magnitude of 1e9 or more becomes -1, which the integer version
    // then rejects as an origin or a size. The 1e9 limit keeps the value inside INT before the
    // cast.
    const auto whole = [](REAL v) {
        return std::isfinite(v) && std::fabs(v) < 1e9f ? static_cast<INT>(std::lround(v)) : -1;
    };
    return GdipCloneBitmapAreaI(whole(x), whole(y), whole(width), whole(height), format, srcBitmap,
                                dstBitmap);
}

GpStatus GdipBitmapSetResolution(GpBitmap bitmap, REAL xdpi, REAL ydpi) {
    return onObject<Bitmap>(bitmap, [&](Bitmap& target) -> Result<void> {
        // The finiteness check comes first, because NaN compares false with 0 and would otherwise
        // pass the positivity test below.
        if (auto checked = requireFinite(xdpi, ydpi); !checked) {
            return checked;
        }
        if (xdpi <= 0 || ydpi <= 0) {
            return invalidArgument("resolution must be positive");
        }
        target.setResolution(xdpi, ydpi);
        return success();
    });
}

} // extern "C"
