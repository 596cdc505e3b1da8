#include "graphics/image_drawing.h"

#include "graphics/affine_sampler.h"
#include "graphics/image_compositor.h"
#include "graphics/image_edges.h"
#include "graphics/image_resampler.h"
#include "graphics/raster_image.h"
#include "graphics/surface_raster.h"
#include "graphics/texture_picture.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vellumark::gdiplus {

namespace {

// Beyond this, device coordinates are far off any surface.
constexpr qreal kFarAway = 1.0e9;

bool finite(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
           std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy()) &&
           t.type() <= QTransform::TxShear;
}

bool whole(qreal v) {
    return std::fabs(v) < kFarAway && v == std::round(v);
}

bool unitStep(qreal v) {
    return v == 0.0 || v == 1.0 || v == -1.0;
}

// Whether the map takes whole pixels onto whole pixels unscaled: a
// translation by whole pixels, a mirror or a quarter turn.
bool landsOnPixels(const QTransform& t) {
    return unitStep(t.m11()) && unitStep(t.m12()) && unitStep(t.m21()) && unitStep(t.m22()) &&
           std::fabs(t.m11()) + std::fabs(t.m12()) == 1.0 &&
           std::fabs(t.m21()) + std::fabs(t.m22()) == 1.0 && whole(t.dx()) && whole(t.dy());
}

bool wholeRect(const QRectF& r) {
    return whole(r.left()) && whole(r.top()) && whole(r.right()) && whole(r.bottom());
}

// The polygon cut to the rectangle (Sutherland-Hodgman), so that a huge
// destination reaches Qt with small coordinates.
QPolygonF clippedTo(const QPolygonF& polygon, const QRectF& rect) {
    QPolygonF current = polygon;
    if (!current.isEmpty() && current.isClosed()) {
        current.removeLast();
    }
    const auto cut = [&](auto inside, auto crossing) {
        QPolygonF next;
        for (qsizetype i = 0; i < current.size(); ++i) {
            const QPointF a = current[i];
            const QPointF b = current[(i + 1) % current.size()];
            if (inside(a)) {
                next.append(a);
                if (!inside(b)) {
                    next.append(crossing(a, b));
                }
            } else if (inside(b)) {
                next.append(crossing(a, b));
            }
        }
        current = next;
    };
    const auto atX = [](qreal x) {
        return [x](QPointF a, QPointF b) {
            const qreal t = (x - a.x()) / (b.x() - a.x());
            return QPointF(x, a.y() + t * (b.y() - a.y()));
        };
    };
    const auto atY = [](qreal y) {
        return [y](QPointF a, QPointF b) {
            const qreal t = (y - a.y()) / (b.y() - a.y());
            return QPointF(a.x() + t * (b.x() - a.x()), y);
        };
    };
    cut([&](QPointF p) { return p.x() >= rect.left(); }, atX(rect.left()));
    cut([&](QPointF p) { return p.x() <= rect.right(); }, atX(rect.right()));
    cut([&](QPointF p) { return p.y() >= rect.top(); }, atY(rect.top()));
    cut([&](QPointF p) { return p.y() <= rect.bottom(); }, atY(rect.bottom()));
    return current;
}

EdgeMode edgeModeOf(const ImageAttributes* attributes) {
    if (attributes == nullptr) {
        return {};
    }
    return {attributes->wrapMode(), attributes->clampColor()};
}

// Device pixels, of those in `limit`, whose centres (x.5 on Qt's grid) lie
// inside the rectangle.
QRect pixelsCentredIn(const QRectF& rect, const QRect& limit) {
    const auto first = [](qreal edge, int low, int high) {
        return static_cast<int>(
            std::clamp(std::ceil(edge - 0.5), static_cast<qreal>(low), static_cast<qreal>(high)));
    };
    const int left = first(rect.left(), limit.left(), limit.right() + 1);
    const int right = first(rect.right(), limit.left(), limit.right() + 1);
    const int top = first(rect.top(), limit.top(), limit.bottom() + 1);
    const int bottom = first(rect.bottom(), limit.top(), limit.bottom() + 1);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

struct Placed {
    QImage picture;
    // Picture coordinates to device pixels (before the grid shift).
    QTransform toDevice;
    // The drawn part of the picture, in picture coordinates.
    QRectF drawn;
};

// The unused byte of 32bppRGB pixels may hold anything, while Qt's RGB32
// wants 0xFF there: such a picture gets a copy with that byte set.
QImage opaqueAlpha(const QImage& picture) {
    if (picture.format() != QImage::Format_RGB32) {
        return picture;
    }
    QImage fixed(picture.size(), QImage::Format_RGB32);
    if (fixed.isNull()) {
        return fixed;
    }
    for (int y = 0; y < picture.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(fixed.scanLine(y));
        std::transform(from, from + picture.width(), to,
                       [](QRgb pixel) { return pixel | 0xFF000000u; });
    }
    return fixed;
}

// A read-only picture of `area` over the surface's pixels, without a copy;
// null when Qt has no such layout.
QImage readInPlace(const PixelSurface& pixels, const QRect& area) {
    const QImage::Format format = paintableFormat(pixels.format());
    if (format == QImage::Format_Invalid || pixels.stride() <= 0 || pixels.stride() % 4 != 0) {
        return {};
    }
    const std::size_t bytesPerPixel = pixels::BitsPerPixel(pixels.format()) / 8;
    const uchar* first = pixels.row(static_cast<std::uint32_t>(area.top())).data() +
                         bytesPerPixel * static_cast<std::size_t>(area.left());
    return QImage(first, area.width(), area.height(), pixels.stride(), format);
}

bool highQuality(GpInterpolationMode mode) {
    return mode == InterpolationModeHighQualityBilinear ||
           mode == InterpolationModeHighQualityBicubic;
}

ResampleJob jobFor(GpInterpolationMode mode, const ImageDrawRequest& request,
                   const EdgeMode& edges) {
    ResampleJob job;
    job.filter = mode == InterpolationModeNearestNeighbor ? ResampleFilter::Nearest
                 : mode == InterpolationModeBilinear || mode == InterpolationModeHighQualityBilinear
                     ? ResampleFilter::Triangle
                     : ResampleFilter::Cubic;
    job.prefilter = highQuality(mode);
    job.edges = edges;
    job.callback = request.callback;
    job.callbackData = request.callbackData;
    return job;
}

// For a rotated or sheared placement in a high-quality mode: shrinks the
// picture with our prefiltering resampler to about the size it lands at,
// so that Qt's bilinear painting of the rest reads every source pixel.
Result<Placed> prefiltered(const Placed& placed, GpInterpolationMode mode,
                           const ImageDrawRequest& request, const EdgeMode& edges) {
    const QTransform& t = placed.toDevice;
    const qreal across = std::min(1.0, std::hypot(t.m11(), t.m12()));
    const qreal down = std::min(1.0, std::hypot(t.m21(), t.m22()));
    if (across >= 1.0 && down >= 1.0) {
        return placed;
    }
    const int w = placed.picture.width();
    const int h = placed.picture.height();
    const int rw = std::max(1, static_cast<int>(std::ceil(w * across)));
    const int rh = std::max(1, static_cast<int>(std::ceil(h * down)));
    ResampleJob job = jobFor(mode, request, edges);
    job.x = {static_cast<double>(rw) / w, 0.0};
    job.y = {static_cast<double>(rh) / h, 0.0};
    job.output = QRect(0, 0, rw, rh);
    Result<QImage> reduced = resample(placed.picture, job);
    if (!reduced) {
        return reduced.error();
    }
    const QTransform toReduced =
        QTransform::fromScale(static_cast<qreal>(rw) / w, static_cast<qreal>(rh) / h);
    return Placed{*reduced, toReduced.inverted() * placed.toDevice,
                  toReduced.mapRect(placed.drawn)};
}

} // namespace

Result<void> drawImage(const Graphics& surface, const HandleTable& objects, Bitmap& image,
                       const ImageDrawRequest& request) {
    const std::optional<QTransform> toWorld = sourceToWorld(request.source, request.destination);
    if (!toWorld) {
        return success();
    }
    const QTransform toDevice = *toWorld * surface.deviceTransform();
    if (!finite(toDevice) || !toDevice.isInvertible()) {
        return success();
    }
    const QRect whole(0, 0, static_cast<int>(image.width()), static_cast<int>(image.height()));
    const QRectF drawn = request.source & QRectF(whole);
    const Region& clip = surface.drawingClip();
    if (drawn.isEmpty() || clip.isEmpty()) {
        return success();
    }

    // The device area that can show anything: the surface within the clip.
    Result<RasterView> sized = surfaceRaster(surface.surfaceTarget(), objects);
    if (!sized) {
        return sized.error();
    }
    const QRect surfaceRect(0, 0, sized->width, sized->height);
    QRectF visible(surfaceRect);
    if (!clip.isInfinite()) {
        visible &= clip.bounds().adjusted(-1, -1, 1, 1);
    }
    const QPolygonF outline =
        clippedTo(toDevice.map(QPolygonF(drawn)), visible.adjusted(-2, -2, 2, 2));
    if (outline.size() < 3 || outline.boundingRect().intersected(visible).isEmpty()) {
        return success();
    }
    const QRect touched =
        outline.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1) & surfaceRect;

    // The source pixels the visible part needs, with the filters' reach.
    // Wrapping edges tile the whole drawn part, so it stays whole then.
    const EdgeMode edges = edgeModeOf(request.attributes);
    QRect area = drawn.toAlignedRect() & whole;
    if (edges.wrap == WrapModeClamp) {
        const qreal scale = std::min(std::hypot(toDevice.m11(), toDevice.m12()),
                                     std::hypot(toDevice.m21(), toDevice.m22()));
        const qreal reach = 2.0 * std::max(1.0, 1.0 / scale) + 2.0;
        const QRectF needed = toDevice.inverted().mapRect(outline.boundingRect());
        const QRectF bounded = needed.adjusted(-reach, -reach, reach, reach) & QRectF(whole);
        area &= bounded.toAlignedRect();
        if (area.isEmpty()) {
            return success();
        }
    }

    if (request.callback != nullptr && request.callback(request.callbackData) != 0) {
        return Error{Aborted, "drawing aborted by the callback"};
    }
    // The picture first: when the surface draws into this very image, the
    // surface then writes to a copy of its own and the picture stays as it
    // was. Pixels of another surface are only read while this call runs, so
    // they are read where they are, caller memory included.
    const bool drawsIntoItself = sized->bits == std::as_const(image).pixels().scan0();
    QImage borrowed = drawsIntoItself ? QImage() : readInPlace(std::as_const(image).pixels(), area);
    Result<QImage> taken = borrowed.isNull() ? texturePicture(image, area) : borrowed;
    if (!taken) {
        return taken.error();
    }
    Placed placed{opaqueAlpha(*taken), QTransform::fromTranslate(area.x(), area.y()) * toDevice,
                  drawn.translated(-area.topLeft())};
    if (placed.picture.isNull()) {
        return Error{OutOfMemory, "no memory for the picture"};
    }
    if (request.attributes != nullptr && request.attributes->recolors(ColorAdjustTypeBitmap)) {
        QImage straight = placed.picture.convertToFormat(QImage::Format_ARGB32);
        if (straight.isNull()) {
            return Error{OutOfMemory, "no memory for the recoloured picture"};
        }
        request.attributes->recolor(straight, ColorAdjustTypeBitmap);
        placed.picture = straight;
    }
    Result<RasterView> raster = surfaceRaster(surface.surfaceTarget(), objects);
    if (!raster) {
        return raster.error();
    }
    const RenderSettings& settings = surface.settings();
    // The picture samples at pixel centres, where no tie arises; a clip's
    // outline keeps the aliased tie-break, as for shapes (surface_drawing.cpp).
    const qreal shift = settings.gridShift(false);
    const qreal clipShift = settings.gridShift(true);

    // Whole pixels onto whole pixels: copied as they are.
    if (landsOnPixels(toDevice) && wholeRect(drawn)) {
        const QRect target = toDevice.mapRect(drawn).toRect() & surfaceRect;
        return compositeOnto(*raster, settings, clip, clipShift, target, [&](QPainter& p) {
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.setWorldTransform(placed.toDevice, true);
            p.drawImage(QPointF(0, 0), placed.picture);
        });
    }

    const GpInterpolationMode mode = settings.interpolationMode;
    if (placed.toDevice.m12() == 0.0 && placed.toDevice.m21() == 0.0) {
        ResampleJob job = jobFor(mode, request, edges);
        job.x = {placed.toDevice.m11(), placed.toDevice.dx() + shift};
        job.y = {placed.toDevice.m22(), placed.toDevice.dy() + shift};
        const QRectF device =
            toDevice.mapRect(drawn).translated(shift, shift) & visible.adjusted(-1, -1, 1, 1);
        job.output = pixelsCentredIn(device, surfaceRect);
        if (job.output.isEmpty()) {
            return success();
        }
        Result<QImage> resampled = resample(placed.picture, job);
        if (!resampled) {
            return resampled.error();
        }
        return compositeOnto(*raster, settings, clip, clipShift, job.output,
                             [&](QPainter& p) { p.drawImage(job.output.topLeft(), *resampled); });
    }

    // Rotated or sheared: the high-quality modes shrink first, then every
    // touched pixel is sampled with the mode's own filter.
    if (highQuality(mode)) {
        Result<Placed> reduced = prefiltered(placed, mode, request, edges);
        if (!reduced) {
            return reduced.error();
        }
        placed = *reduced;
    }
    AffineJob job;
    job.filter = jobFor(mode, request, edges).filter;
    job.toDevice = placed.toDevice * QTransform::fromTranslate(shift, shift);
    job.drawn = placed.drawn;
    job.output = touched;
    job.edges = edges;
    job.callback = request.callback;
    job.callbackData = request.callbackData;
    Result<QImage> sampled = sampleAffine(placed.picture, job);
    if (!sampled) {
        return sampled.error();
    }
    return compositeOnto(*raster, settings, clip, clipShift, touched,
                         [&](QPainter& p) { p.drawImage(touched.topLeft(), *sampled); });
}

Result<void> drawCachedBitmap(const Graphics& surface, const HandleTable& objects,
                              const CachedBitmap& cached, INT x, INT y) {
    if (surface.worldToPage().type() > QTransform::TxTranslate) {
        return Error{WrongState, "cached bitmaps draw only under a translation"};
    }
    const QPointF at = surface.deviceTransform().map(QPointF(x, y));
    if (!(std::fabs(at.x()) < kFarAway && std::fabs(at.y()) < kFarAway) ||
        surface.drawingClip().isEmpty()) {
        return success();
    }
    Result<RasterView> raster = surfaceRaster(surface.surfaceTarget(), objects);
    if (!raster) {
        return raster.error();
    }
    const QPoint corner(static_cast<int>(std::lround(at.x())),
                        static_cast<int>(std::lround(at.y())));
    const QRect target =
        QRect(corner, cached.picture().size()) & QRect(0, 0, raster->width, raster->height);
    const qreal clipShift = surface.settings().gridShift(true);
    return compositeOnto(*raster, surface.settings(), surface.drawingClip(), clipShift, target,
                         [&](QPainter& p) { p.drawImage(corner, cached.picture()); });
}

} // namespace vellumark::gdiplus
