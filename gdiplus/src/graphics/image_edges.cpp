#include "graphics/image_edges.h"

#include <cstring>

namespace vellumark::gdiplus {

QRgb EdgeMode::premultipliedClamp() const {
    return qPremultiply(static_cast<QRgb>(clampColor));
}

bool flipsX(GpWrapMode wrap) {
    return wrap == WrapModeTileFlipX || wrap == WrapModeTileFlipXY;
}

bool flipsY(GpWrapMode wrap) {
    return wrap == WrapModeTileFlipY || wrap == WrapModeTileFlipXY;
}

int wrappedIndex(int i, int size, bool tile, bool flip) {
    if (i >= 0 && i < size) {
        return i;
    }
    if (!tile) {
        return -1;
    }
    const int period = flip ? 2 * size : size;
    int r = i % period;
    if (r < 0) {
        r += period;
    }
    return r < size ? r : period - 1 - r;
}

} // namespace vellumark::gdiplus
