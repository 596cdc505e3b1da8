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

QImage paddedPicture(const QImage& premultiplied, int pad, const EdgeMode& edges) {
    const int w = premultiplied.width();
    const int h = premultiplied.height();
    QImage out(w + 2 * pad, h + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) {
        return out;
    }
    const bool tile = edges.wrap != WrapModeClamp;
    const QRgb clamp = edges.premultipliedClamp();
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int sy = wrappedIndex(y - pad, h, tile, flipsY(edges.wrap));
        if (sy < 0) {
            std::fill(row, row + out.width(), clamp);
            continue;
        }
        const auto* source = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(sy));
        std::memcpy(row + pad, source, static_cast<std::size_t>(w) * sizeof(QRgb));
        for (int x = 0; x < pad; ++x) {
            const int left = wrappedIndex(x - pad, w, tile, flipsX(edges.wrap));
            const int right = wrappedIndex(w + x, w, tile, flipsX(edges.wrap));
            row[x] = left < 0 ? clamp : source[left];
            row[pad + w + x] = right < 0 ? clamp : source[right];
        }
    }
    return out;
}

} // namespace vellumark::gdiplus
