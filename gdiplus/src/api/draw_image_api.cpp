// Flat functions that draw images and cached bitmaps on a surface. Every one
// checks the surface, then the image (and the attributes, 0 meaning none),
// then pointers, counts, the source unit and that every number is finite,
// and hands the placement to the image-drawing engine.
#include "attributes/image_attributes.h"
#include "core/api_call.h"
#include "core/qt_geometry.h"
#include "graphics/bitmap_raster.h"
#include "graphics/cached_bitmap.h"
#include "graphics/graphics.h"
#include "graphics/image_drawing.h"
#include "graphics/image_placement.h"
#include "graphics/raster_image.h"
#include "image/bitmap.h"
#include "metafile/metafile.h"
#include "metafile/metafile_enumeration.h"
#include "metafile/metafile_recorder.h"

#include <QRectF>
#include <optional>

using vellumark::gdiplus::Bitmap;
using vellumark::gdiplus::CachedBitmap;
using vellumark::gdiplus::DestinationPoints;
using vellumark::gdiplus::drawMetafile;
using vellumark::gdiplus::Error;
using vellumark::gdiplus::Graphics;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::ImageAttributes;
using vellumark::gdiplus::ImageDrawRequest;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::Metafile;
using vellumark::gdiplus::MetafileDestination;
using vellumark::gdiplus::MetafilePlacement;
using vellumark::gdiplus::MetafileRecorder;
using vellumark::gdiplus::ObjectKind;
using vellumark::gdiplus::physicalDestination;
using vellumark::gdiplus::placeMetafile;
using vellumark::gdiplus::qtPoint;
using vellumark::gdiplus::qtRect;
using vellumark::gdiplus::rasterOf;
using vellumark::gdiplus::readArgb;
using vellumark::gdiplus::recorderOf;
using vellumark::gdiplus::rectDestination;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::sourceInPixels;
using vellumark::gdiplus::success;
using namespace vellumark::gdiplus::api;

namespace {

// Where the image goes: three points, or its physical size at a point.
struct Destination {
    // Set when the caller gives three points or a rectangle; otherwise the image goes at its
    // physical size from the point in at.
    std::optional<DestinationPoints> points;
    // Used only when points is empty.
    QPointF at;
};

// What part of the image is drawn: the whole image, or a rectangle in a
// source unit.
struct Source {
    // Empty means the whole image, in pixels.
    std::optional<QRectF> rect;
    // Applies only when rect is set.
    GpUnit unit = UnitPixel;
};

struct Extras {
    // Zero means no image attributes.
    GpImageAttributes attributes = 0;
    DrawImageAbort callback = nullptr;
    void* callbackData = nullptr;
};

// The first point with a non-finite coordinate ends the loop and returns its error.
Result<void> finitePoints(const DestinationPoints& points) {
    for (const QPointF& p : points) {
        if (auto checked = requireFinite(p.x(), p.y()); !checked) {
            return checked;
        }
    }
    return success();
}

// A metafile plays its records onto the destination.
Result<void> drawMetafileImage(const Graphics& surface, HandleTable& objects, GpGraphics graphics,
                               GpImage image, const Result<Destination>& destination,
                               const Source& source) {
    // A bad destination is reported only now, after the image has been found to be a metafile.
    if (!destination) {
        return destination.error();
    }
    const MetafileDestination to = destination->points ? MetafileDestination(*destination->points)
                                                       : MetafileDestination(destination->at);
    // The caller has already found the metafile under this handle, so the lookup result is
    // dereferenced without a check. placeMetafile resolves both the destination and the source
    // rectangle with its unit.
    Result<MetafilePlacement> placed =
        placeMetafile(surface, **objects.find<Metafile>(image), to, source.rect, source.unit);
    if (!placed) {
        return placed.error();
    }
    return drawMetafile(objects, graphics, image, placed->destination, placed->source);
}

GpStatus draw(GpGraphics graphics, GpImage image, Result<Destination> destination, Source source,
              Extras extras = {}) {
    return onObject<Graphics>(
        graphics, [&](Graphics& surface, HandleTable& objects) -> Result<void> {
            // Metafiles are tried first, and they skip the lock and attributes checks below.
            if (objects.find<Metafile>(image)) {
                return drawMetafileImage(surface, objects, graphics, image, destination, source);
            }
            // A handle that is neither a metafile nor a bitmap fails here with the table's error.
            Result<Bitmap*> bitmap = objects.find<Bitmap>(image);
            if (!bitmap) {
                return bitmap.error();
            }
            if (Result<void> free = (*bitmap)->refuseWhileLocked(); !free) {
                return free;
            }
            const ImageAttributes* attributes = nullptr;
            if (extras.attributes != 0) {
                Result<ImageAttributes*> found = objects.find<ImageAttributes>(extras.attributes);
                if (!found) {
                    return found.error();
                }
                attributes = *found;
            }
            // The destination error comes after the handle and attribute checks. This keeps the
            // order in which errors are reported.
            if (!destination) {
                return destination.error();
            }
            Bitmap& picture = **bitmap;
            // With no source rectangle, the whole bitmap in pixels is drawn.
            QRectF sourceRect(0, 0, picture.width(), picture.height());
            if (source.rect) {
                const QRectF r = *source.rect;
                if (auto checked = requireFinite(r.x(), r.y(), r.width(), r.height()); !checked) {
                    return checked;
                }
                // The source rectangle is converted to pixels using the bitmap's own DPI, so a
                // rectangle in inches on a 96 DPI bitmap scales by 96.
                Result<QRectF> pixels =
                    sourceInPixels(r, source.unit, picture.dpiX(), picture.dpiY());
                if (!pixels) {
                    return pixels.error();
                }
                sourceRect = *pixels;
            }
            ImageDrawRequest request;
            // Physical-size placement takes its size from the source rectangle and the bitmap's
            // DPI, scaled to the surface.
            request.destination =
                destination->points
                    ? *destination->points
                    : physicalDestination(surface, destination->at, sourceRect.size(),
                                          picture.dpiX(), picture.dpiY());
            // This is where points given by the caller are first checked for finiteness, since
            // throughPoints does not check them. Computed points are checked too.
            if (auto checked = finitePoints(request.destination); !checked) {
                return checked;
            }
            request.source = sourceRect;
            request.attributes = attributes;
            request.callback = extras.callback;
            request.callbackData = extras.callbackData;
            // While recording, the whole picture is handed over with the source rectangle and
            // destination points. The attributes and the abort callback are not passed to the
            // recorder.
            if (MetafileRecorder* recorder = recorderOf(surface, objects)) {
                Result<QImage> pixels =
                    readArgb(rasterOf(picture), QRect(0, 0, static_cast<int>(picture.width()),
                                                      static_cast<int>(picture.height())));
                if (!pixels) {
                    return pixels.error();
                }
                return recorder->drawImage(surface, *pixels, request.destination, request.source);
            }
            return drawImage(surface, objects, picture, request);
        });
}

Result<Destination> atPoint(REAL x, REAL y) {
    if (auto checked = requireFinite(x, y); !checked) {
        return checked.error();
    }
    // The point form leaves points empty, so draw uses physical size.
    return Destination{std::nullopt, qtPoint(x, y)};
}

Result<Destination> inRect(REAL x, REAL y, REAL width, REAL height) {
    if (auto checked = requireFinite(x, y, width, height); !checked) {
        return checked.error();
    }
    // The rectangle is turned into the three destination points.
    return Destination{rectDestination(qtRect(x, y, width, height)), {}};
}

// Serves both GpPointF and GpPoint arrays. The count must be exactly 3, and only the first three
// points are read.
template <typename Point> Result<Destination> throughPoints(const Point* points, INT count) {
    if (points == nullptr) {
        return invalidArgument("null destination points");
    }
    if (count != 3) {
        return invalidArgument("destination needs exactly three points");
    }
    DestinationPoints to;
    for (std::size_t i = 0; i < to.size(); ++i) {
        to[i] = qtPoint(points[i].X, points[i].Y);
    }
    return Destination{to, {}};
}

// The values are not checked here; for bitmaps, draw checks that they are finite.
Source sourceRect(REAL x, REAL y, REAL width, REAL height, GpUnit unit) {
    return Source{qtRect(x, y, width, height), unit};
}

} // namespace

extern "C" {

// Draws the whole image at its physical size with its top-left corner at (x, y).
GpStatus GdipDrawImage(GpGraphics graphics, GpImage image, REAL x, REAL y) {
    return draw(graphics, image, atPoint(x, y), {});
}

// The integer coordinates are converted to REAL and drawn the same way.
GpStatus GdipDrawImageI(GpGraphics graphics, GpImage image, INT x, INT y) {
    return draw(graphics, image, atPoint(static_cast<REAL>(x), static_cast<REAL>(y)), {});
}

GpStatus GdipDrawImageRect(GpGraphics graphics, GpImage image, REAL x, REAL y, REAL width,
                           REAL height) {
    // The whole image is stretched to fill the rectangle.
    return draw(graphics, image, inRect(x, y, width, height), {});
}

GpStatus GdipDrawImageRectI(GpGraphics graphics, GpImage image, INT x, INT y, INT width,
                            INT height) {
    // Each integer is widened to REAL, then drawn as the REAL form.
    return draw(graphics, image,
                inRect(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                       static_cast<REAL>(height)),
                {});
}

GpStatus GdipDrawImagePoints(GpGraphics graphics, GpImage image, const GpPointF* dstpoints,
                             INT count) {
    // The image's corners go to the three points, which makes parallelograms possible.
    return draw(graphics, image, throughPoints(dstpoints, count), {});
}

GpStatus GdipDrawImagePointsI(GpGraphics graphics, GpImage image, const GpPoint* dstpoints,
                              INT count) {
    // Integer points are converted by qtPoint inside throughPoints.
    return draw(graphics, image, throughPoints(dstpoints, count), {});
}

GpStatus GdipDrawImagePointRect(GpGraphics graphics, GpImage image, REAL x, REAL y, REAL srcx,
                                REAL srcy, REAL srcwidth, REAL srcheight, GpUnit srcUnit) {
    // Part of the image, given in srcUnit, is drawn at physical size from the point.
    return draw(graphics, image, atPoint(x, y),
                sourceRect(srcx, srcy, srcwidth, srcheight, srcUnit));
}

GpStatus GdipDrawImagePointRectI(GpGraphics graphics, GpImage image, INT x, INT y, INT srcx,
                                 INT srcy, INT srcwidth, INT srcheight, GpUnit srcUnit) {
    // Forwards to the REAL form, so both take the same checks.
    return GdipDrawImagePointRect(graphics, image, static_cast<REAL>(x), static_cast<REAL>(y),
                                  static_cast<REAL>(srcx), static_cast<REAL>(srcy),
                                  static_cast<REAL>(srcwidth), static_cast<REAL>(srcheight),
                                  srcUnit);
}

GpStatus GdipDrawImageRectRect(GpGraphics graphics, GpImage image, REAL dstx, REAL dsty,
                               REAL dstwidth, REAL dstheight, REAL srcx, REAL srcy, REAL srcwidth,
                               REAL srcheight, GpUnit srcUnit, GpImageAttributes imageAttributes,
                               DrawImageAbort callback, void* callbackData) {
    // The source part is stretched into the destination rectangle, with optional attributes and an
    // abort callback.
    return draw(graphics, image, inRect(dstx, dsty, dstwidth, dstheight),
                sourceRect(srcx, srcy, srcwidth, srcheight, srcUnit),
                {imageAttributes, callback, callbackData});
}

GpStatus GdipDrawImageRectRectI(GpGraphics graphics, GpImage image, INT dstx, INT dsty,
                                INT dstwidth, INT dstheight, INT srcx, INT srcy, INT srcwidth,
                                INT srcheight, GpUnit srcUnit, GpImageAttributes imageAttributes,
                                DrawImageAbort callback, void* callbackData) {
    // Forwards every value as REAL.
    return GdipDrawImageRectRect(graphics, image, static_cast<REAL>(dstx), static_cast<REAL>(dsty),
                                 static_cast<REAL>(dstwidth), static_cast<REAL>(dstheight),
                                 static_cast<REAL>(srcx), static_cast<REAL>(srcy),
                                 static_cast<REAL>(srcwidth), static_cast<REAL>(srcheight), srcUnit,
                                 imageAttributes, callback, callbackData);
}

GpStatus GdipDrawImagePointsRect(GpGraphics graphics, GpImage image, const GpPointF* points,
                                 INT count, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                                 GpUnit srcUnit, GpImageAttributes imageAttributes,
                                 DrawImageAbort callback, void* callbackData) {
    // The source part is mapped onto the three destination points.
    return draw(graphics, image, throughPoints(points, count),
                sourceRect(srcx, srcy, srcwidth, srcheight, srcUnit),
                {imageAttributes, callback, callbackData});
}

GpStatus GdipDrawImagePointsRectI(GpGraphics graphics, GpImage image, const GpPoint* points,
                                  INT count, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                                  GpUnit srcUnit, GpImageAttributes imageAttributes,
                                  DrawImageAbort callback, void* callbackData) {
    // The source values are widened here; the points are widened inside throughPoints.
    return draw(graphics, image, throughPoints(points, count),
                sourceRect(static_cast<REAL>(srcx), static_cast<REAL>(srcy),
                           static_cast<REAL>(srcwidth), static_cast<REAL>(srcheight), srcUnit),
                {imageAttributes, callback, callbackData});
}

GpStatus GdipCreateCachedBitmap(GpBitmap bitmap, GpGraphics graphics,
                                GpCachedBitmap* cachedBitmap) {
    clearOutput(cachedBitmap);
    // The bitmap is looked up first, then the graphics. The graphics only has to name a live
    // surface, since nothing of it is passed to CachedBitmap::create.
    return onObject<Bitmap>(bitmap, [&](Bitmap& picture, HandleTable& objects) -> Result<void> {
        Result<Graphics*> surface = objects.find<Graphics>(graphics);
        if (!surface) {
            return surface.error();
        }
        if (auto checked = allOf({requirePointer(cachedBitmap), picture.refuseWhileLocked()});
            !checked) {
            return checked;
        }
        auto cached = CachedBitmap::create(picture);
        if (!cached) {
            return cached.error();
        }
        return publish(objects, std::move(*cached), cachedBitmap);
    });
}

GpStatus GdipDeleteCachedBitmap(GpCachedBitmap cachedBitmap) {
    return guarded([&](HandleTable& objects) {
        // erase is given the kind, so the handle is only removed as a cached bitmap.
        return objects.erase(cachedBitmap, ObjectKind::CachedBitmap);
    });
}

GpStatus GdipDrawCachedBitmap(GpGraphics graphics, GpCachedBitmap cachedBitmap, INT x, INT y) {
    return onObject<Graphics>(
        graphics, [&](Graphics& surface, HandleTable& objects) -> Result<void> {
            Result<CachedBitmap*> cached = objects.find<CachedBitmap>(cachedBitmap);
            if (!cached) {
                return cached.error();
            }
            if (MetafileRecorder* recorder = recorderOf(surface, objects)) {
                // Recorded as the picture at its size, where the call puts it;
                // under any transform but a translation it fails as it does
                // on a bitmap.
                if (surface.deviceTransform().type() > QTransform::TxTranslate) {
                    return Error{WrongState, "cached bitmaps draw only under translations"};
                }
                const QImage& picture = (*cached)->picture();
                const QPointF at(x, y);
                // The three points place the picture unscaled: the top-left corner at (x, y), then
                // x plus its width, then y plus its height.
                return recorder->drawImage(
                    surface, picture,
                    {at, at + QPointF(picture.width(), 0), at + QPointF(0, picture.height())},
                    QRectF(picture.rect()));
            }
            // Outside recording, the cached bitmap is drawn directly at the integer position.
            return drawCachedBitmap(surface, objects, **cached, x, y);
        });
}

} // extern "C"
