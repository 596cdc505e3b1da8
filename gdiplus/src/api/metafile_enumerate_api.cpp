// The twelve enumeration functions: a destination point (the metafile at
// its physical size), three points or a rectangle, each with or without a
// source rectangle in a unit, in REAL and INT forms.
#include "attributes/image_attributes.h"
#include "core/api_call.h"
#include "core/qt_geometry.h"
#include "graphics/graphics.h"
#include "graphics/image_placement.h"
#include "metafile/metafile.h"
#include "metafile/metafile_enumeration.h"

#include <optional>

using vellumark::gdiplus::DestinationPoints;
using vellumark::gdiplus::enumerateMetafile;
using vellumark::gdiplus::Graphics;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::ImageAttributes;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::Metafile;
using vellumark::gdiplus::MetafileDestination;
using vellumark::gdiplus::MetafilePlacement;
using vellumark::gdiplus::placeMetafile;
using vellumark::gdiplus::qtPoint;
using vellumark::gdiplus::qtRect;
using vellumark::gdiplus::rectDestination;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::success;
using namespace vellumark::gdiplus::api;

namespace {

// The source part of an enumeration. wholeFrame() leaves rect empty, so placeMetafile receives
// nullopt. With no rect, unit keeps its UnitPixel default.
struct Source {
    std::optional<QRectF> rect;
    GpUnit unit = UnitPixel;
};

// A single point becomes the destination. Both GpPointF and GpPoint go through qtPoint, so integer
// points are converted here.
template <typename P> Result<MetafileDestination> atPoint(const P* point) {
    if (point == nullptr) {
        return invalidArgument("null destination point");
    }
    return MetafileDestination(qtPoint(point->X, point->Y));
}

// Null points are reported before a bad count. A count other than 3 or 4, such as 2 or a negative
// value, is refused without reading the array.
template <typename P> Result<MetafileDestination> throughPoints(const P* points, INT count) {
    if (points == nullptr) {
        return invalidArgument("null destination points");
    }
    // Three points give the parallelogram; a fourth is ignored.
    if (count != 3 && count != 4) {
        return invalidArgument("destination needs three points");
    }
    DestinationPoints to;
    // Copies points 0 to 2 in order into the Qt point array.
    for (std::size_t i = 0; i < 3; ++i) {
        to[i] = qtPoint(points[i].X, points[i].Y);
    }
    return MetafileDestination(to);
}

// rectDestination turns the rectangle into the destination form placeMetafile takes. The fields
// are not range-checked at this step.
template <typename R> Result<MetafileDestination> inRect(const R* rect) {
    if (rect == nullptr) {
        return invalidArgument("null destination rectangle");
    }
    return MetafileDestination(
        rectDestination(qtRect(rect->X, rect->Y, rect->Width, rect->Height)));
}

// The unit is stored unchecked. enumerate checks it against UnitWorld to UnitMillimeter only after
// the handle, callback and destination checks.
template <typename R> Result<Source> fromRect(const R* rect, GpUnit unit) {
    if (rect == nullptr) {
        return invalidArgument("null source rectangle");
    }
    return Source{qtRect(rect->X, rect->Y, rect->Width, rect->Height), unit};
}

// Shared body of all twelve entry points. The destination and source arrive already built,
// possibly as errors. Their errors are reported only after the graphics, metafile, attributes and
// callback checks, in that order, so the first failing check decides the status. placeMetafile
// then maps destination and source onto the surface, and enumerateMetafile runs the callback over
// the records with the placed rectangles.
GpStatus enumerate(GpGraphics graphics, GpMetafile metafile, Result<MetafileDestination> target,
                   Result<Source> source, EnumerateMetafileProc callback, void* callbackData,
                   GpImageAttributes attributes) {
    return onObject<Graphics>(
        graphics, [&](Graphics& surface, HandleTable& objects) -> Result<void> {
            Result<Metafile*> found = objects.find<Metafile>(metafile);
            if (!found) {
                return found.error();
            }
            // A zero attributes handle is allowed. A nonzero one must name a live ImageAttributes,
            // or its lookup error is returned.
            if (attributes != 0) {
                if (Result<ImageAttributes*> a = objects.find<ImageAttributes>(attributes); !a) {
                    return a.error();
                }
            }
            if (callback == nullptr) {
                return invalidArgument("null callback");
            }
            if (!target) {
                return target.error();
            }
            if (!source) {
                return source.error();
            }
            // The range is inclusive, so UnitWorld and UnitMillimeter themselves pass, and so does
            // wholeFrame's UnitPixel.
            if (source->unit < UnitWorld || source->unit > UnitMillimeter) {
                return invalidArgument("source unit");
            }
            // The Metafile object behind the handle is placed. A placement failure is returned
            // unchanged.
            Result<MetafilePlacement> placed =
                placeMetafile(surface, **found, *target, source->rect, source->unit);
            if (!placed) {
                return placed.error();
            }
            // The graphics and metafile handles are passed on as given, together with the handle
            // table, not the looked-up objects.
            return enumerateMetafile(objects, graphics, metafile, placed->destination,
                                     placed->source, callback, callbackData);
        });
}

// The source for the forms without a source rectangle: no rect and UnitPixel, which always passes
// the unit check.
Result<Source> wholeFrame() {
    return Source{};
}

} // namespace

extern "C" {

GpStatus GdipEnumerateMetafileDestPoint(GpGraphics graphics, GpMetafile metafile,
                                        const GpPointF* destPoint, EnumerateMetafileProc callback,
                                        void* callbackData, GpImageAttributes imageAttributes) {
    return enumerate(graphics, metafile, atPoint(destPoint), wholeFrame(), callback, callbackData,
                     imageAttributes);
}

GpStatus GdipEnumerateMetafileDestPointI(GpGraphics graphics, GpMetafile metafile,
                                         const GpPoint* destPoint, EnumerateMetafileProc callback,
                                         void* callbackData, GpImageAttributes imageAttributes) {
    return enumerate(graphics, metafile, atPoint(destPoint), wholeFrame(), callback, callbackData,
                     imageAttributes);
}

GpStatus GdipEnumerateMetafileDestPoints(GpGraphics graphics, GpMetafile metafile,
                                         const GpPointF* destPoints, INT count,
                                         EnumerateMetafileProc callback, void* callbackData,
                                         GpImageAttributes imageAttributes) {
    // count is forwarded unchanged to throughPoints, which accepts only 3 or 4.
    return enumerate(graphics, metafile, throughPoints(destPoints, count), wholeFrame(), callback,
                     callbackData, imageAttributes);
}

GpStatus GdipEnumerateMetafileDestPointsI(GpGraphics graphics, GpMetafile metafile,
                                          const GpPoint* destPoints, INT count,
                                          EnumerateMetafileProc callback, void* callbackData,
                                          GpImageAttributes imageAttributes) {
    return enumerate(graphics, metafile, throughPoints(destPoints, count), wholeFrame(), callback,
                     callbackData, imageAttributes);
}

GpStatus GdipEnumerateMetafileDestRect(GpGraphics graphics, GpMetafile metafile,
                                       const GpRectF* destRect, EnumerateMetafileProc callback,
                                       void* callbackData, GpImageAttributes imageAttributes) {
    return enumerate(graphics, metafile, inRect(destRect), wholeFrame(), callback, callbackData,
                     imageAttributes);
}

GpStatus GdipEnumerateMetafileDestRectI(GpGraphics graphics, GpMetafile metafile,
                                        const GpRect* destRect, EnumerateMetafileProc callback,
                                        void* callbackData, GpImageAttributes imageAttributes) {
    return enumerate(graphics, metafile, inRect(destRect), wholeFrame(), callback, callbackData,
                     imageAttributes);
}

GpStatus GdipEnumerateMetafileSrcRectDestPoint(GpGraphics graphics, GpMetafile metafile,
                                               const GpPointF* destPoint, const GpRectF* srcRect,
                                               GpUnit srcUnit, EnumerateMetafileProc callback,
                                               void* callbackData,
                                               GpImageAttributes imageAttributes) {
    // Source-rectangle forms keep srcUnit with the rectangle. A bad unit together with a null
    // srcRect reports the null rectangle, because the source error is checked before the unit.
    return enumerate(graphics, metafile, atPoint(destPoint), fromRect(srcRect, srcUnit), callback,
                     callbackData, imageAttributes);
}

GpStatus GdipEnumerateMetafileSrcRectDestPointI(GpGraphics graphics, GpMetafile metafile,
                                                const GpPoint* destPoint, const GpRect* srcRect,
                                                GpUnit srcUnit, EnumerateMetafileProc callback,
                                                void* callbackData,
                                                GpImageAttributes imageAttributes) {
    return enumerate(graphics, metafile, atPoint(destPoint), fromRect(srcRect, srcUnit), callback,
                     callbackData, imageAttributes);
}

GpStatus GdipEnumerateMetafileSrcRectDestPoints(GpGraphics graphics, GpMetafile metafile,
                                                const GpPointF* destPoints, INT count,
                                                const GpRectF* srcRect, GpUnit srcUnit,
                                                EnumerateMetafileProc callback, void* callbackData,
                                                GpImageAttributes imageAttributes) {
    return enumerate(graphics, metafile, throughPoints(destPoints, count),
                     fromRect(srcRect, srcUnit), callback, callbackData, imageAttributes);
}

GpStatus GdipEnumerateMetafileSrcRectDestPointsI(GpGraphics graphics, GpMetafile metafile,
                                                 const GpPoint* destPoints, INT count,
                                                 const GpRect* srcRect, GpUnit srcUnit,
                                                 EnumerateMetafileProc callback, void* callbackData,
                                                 GpImageAttributes imageAttributes) {
    return enumerate(graphics, metafile, throughPoints(destPoints, count),
                     fromRect(srcRect, srcUnit), callback, callbackData, imageAttributes);
}

GpStatus GdipEnumerateMetafileSrcRectDestRect(GpGraphics graphics, GpMetafile metafile,
                                              const GpRectF* destRect, const GpRectF* srcRect,
                                              GpUnit srcUnit, EnumerateMetafileProc callback,
                                              void* callbackData,
                                              GpImageAttributes imageAttributes) {
    // Argument errors come out in enumerate's check order, not in argument order: a null destRect
    // is reported before a null srcRect, and both after a missing callback.
    return enumerate(graphics, metafile, inRect(destRect), fromRect(srcRect, srcUnit), callback,
                     callbackData, imageAttributes);
}

GpStatus GdipEnumerateMetafileSrcRectDestRectI(GpGraphics graphics, GpMetafile metafile,
                                               const GpRect* destRect, const GpRect* srcRect,
                                               GpUnit srcUnit, EnumerateMetafileProc callback,
                                               void* callbackData,
                                               GpImageAttributes imageAttributes) {
    return enumerate(graphics, metafile, inRect(destRect), fromRect(srcRect, srcUnit), callback,
                     callbackData, imageAttributes);
}

} // extern "C"
