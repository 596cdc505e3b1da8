// Our own separable resampler for every axis-aligned placement (scales
// and mirrors, no rotation): nearest neighbour with the published pixel-
// centre rule (Qt's misses the first row and column), bilinear, bicubic (Qt
// has no cubic filter at all) and the high-quality modes, which prefilter
// when shrinking (the kernel widens by the reduction factor so every source
// pixel counts; Qt's smooth transform is plain bilinear, which skips pixels
// and aliases below half size). The cubic kernel is the usual a = -0.5 one.
// It works one output row at a time, filtering down the columns and then
// along the row, over the output pixels asked for only, so the time follows
// the visible area and the source pixels those need. Large outputs are
// split between two threads.
#pragma once

#include "core/result.h"
#include "gdiplus/gdiplus.h"
#include "graphics/image_edges.h"

#include <QImage>
#include <QRect>

namespace vellumark::gdiplus {

// Nearest takes the pixel under each output pixel's centre (a centre on a
// pixel edge takes the pixel after it); it is never prefiltered.
enum class ResampleFilter { Nearest, Triangle, Cubic };

// The weight of the filter's kernel at distance `t` (in pixels, unwidened):
// the triangle for Nearest and Triangle, the a = -0.5 cubic for Cubic.
double resampleKernel(ResampleFilter filter, double t);

// Device coordinate = scale * picture coordinate + offset along one axis,
// both continuous with pixel i covering [i, i + 1); scale may be negative.
struct AxisPlacement {
    double scale = 1.0;
    double offset = 0.0;
};

struct ResampleJob {
    ResampleFilter filter = ResampleFilter::Cubic;
    // Widen the kernel by the reduction factor when shrinking.
    bool prefilter = true;
    AxisPlacement x;
    AxisPlacement y;
    // The device pixels to produce.
    QRect output;
    EdgeMode edges;
    DrawImageAbort callback = nullptr;
    void* callbackData = nullptr;
};

// The output pixels as premultiplied ARGB32, output.size() large. The
// picture may be in any format; premultiplied or opaque 32-bit and 24-bit
// BGR pictures are read as they are. Aborted when the callback asks.
Result<QImage> resample(const QImage& picture, const ResampleJob& job);

} // namespace vellumark::gdiplus
