// What lies beyond a drawn picture's edges. Samplers that reach past the
// picture (bilinear, bicubic) see what the image attributes' wrap mode puts
// there: the clamp colour (transparent without attributes), or the picture
// tiled or mirrored.
#pragma once

#include "gdiplus/gdiplus.h"

#include <QImage>

namespace vellumark::gdiplus {

struct EdgeMode {
    GpWrapMode wrap = WrapModeClamp;
    ARGB clampColor = 0; // straight alpha

    // The clamp colour premultiplied, as Qt's premultiplied formats hold it.
    QRgb premultipliedClamp() const;
};

// Index `i` of a row or column of `size` samples under the wrap mode along
// that axis (`flip` mirrors every other repeat); -1 for clamp.
int wrappedIndex(int i, int size, bool tile, bool flip);

// Whether the wrap mode mirrors along x or along y.
bool flipsX(GpWrapMode wrap);
bool flipsY(GpWrapMode wrap);

} // namespace vellumark::gdiplus
