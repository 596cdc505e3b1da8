// Samples a picture under any affine placement (rotation and shear
// included), one device pixel at a time: the pixel's centre is taken back
// into the picture and the filter is evaluated there, over the picture's
// pixels and what the edge mode puts beyond them. Only pixels whose centres
// land inside the drawn rectangle get anything; the rest stay transparent.
// Shrinking in the high-quality modes is the caller's to prefilter
// (image_resampler.h) before the placement reaches here, so the kernels
// below are never widened.
#pragma once

#include "core/result.h"
#include "gdiplus/gdiplus.h"
#include "graphics/image_edges.h"
#include "graphics/image_resampler.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QTransform>

namespace vellumark::gdiplus {

struct AffineJob {
    // Nearest: the pixel under the point; Triangle: bilinear over 2 x 2
    // pixels; Cubic: bicubic over 4 x 4.
    ResampleFilter filter = ResampleFilter::Triangle;
    // Picture coordinates (pixel i covering [i, i + 1)) to device
    // coordinates in which device pixel x has its centre at x + 0.5.
    QTransform toDevice;
    // The part of the picture that is drawn, in picture coordinates.
    QRectF drawn;
    // The device pixels to produce.
    QRect output;
    EdgeMode edges;
    DrawImageAbort callback = nullptr;
    void* callbackData = nullptr;
};

// The output pixels as premultiplied ARGB32, output.size() large.
// Aborted when the callback asks; InvalidParameter when the placement
// cannot be inverted.
Result<QImage> sampleAffine(const QImage& picture, const AffineJob& job);

} // namespace vellumark::gdiplus
