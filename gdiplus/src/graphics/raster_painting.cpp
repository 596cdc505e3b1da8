#include "graphics/raster_painting.h"

#include "gdiplus/pixels/linear_light.h"
#include "graphics/raster_image.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace vellumark::gdiplus {

namespace {

using pixels::PixelFormat;

// A QImage to paint on that shares the raster's pixels, or null where the
// painting must go through ARGB.
QImage paintableInPlace(const RasterView& raster) {
    if (raster.format == PixelFormat::Format16bppRGB565 ||
        raster.format == PixelFormat::Format16bppRGB555) {
        return {};
    }
    return wrapRaster(raster);
}

// sRGB levels to linear light and back, copied out of the shared tables so
// the blending loop reads plain arrays.
struct LinearTables {
    std::array<float, 256> linear{};
    std::array<std::uint8_t, pixels::kLinearOne + 1> encoded{};

    LinearTables() {
        for (std::uint32_t v = 0; v < linear.size(); ++v) {
            linear[v] = static_cast<float>(pixels::LinearFromSrgb8(v));
        }
        for (std::uint32_t v = 0; v < encoded.size(); ++v) {
            encoded[v] = pixels::Srgb8FromLinear(v);
        }
    }

    int encode(float light) const {
        const float clamped = std::clamp(light, 0.0F, static_cast<float>(pixels::kLinearOne));
        return encoded[static_cast<std::size_t>(clamped + 0.5F)];
    }
};

const LinearTables& linearTables() {
    static const LinearTables tables;
    return tables;
}

// A layer pixel's colour in linear light: the layer holds 16-bit
// premultiplied channels, so faint colours keep their hue.
struct LayerColour {
    float over = 0.0F; // alpha, 0 to 1
    std::array<float, 3> light{};

    explicit LayerColour(QRgba64 pixel) {
        const std::uint64_t a = pixel.alpha();
        over = static_cast<float>(a) / 65535.0F;
        const auto straight = [a](std::uint64_t level) {
            return pixels::LinearFromSrgb16(static_cast<std::uint32_t>(
                std::min<std::uint64_t>(65535, (level * 65535 + a / 2) / a)));
        };
        light = {static_cast<float>(straight(pixel.red())),
                 static_cast<float>(straight(pixel.green())),
                 static_cast<float>(straight(pixel.blue()))};
    }
};

int unpremultiplied(int level, int alpha) {
    return std::min(255, (level * 255 + alpha / 2) / alpha);
}

int premultiplied(int level, int alpha) {
    return (level * alpha + 127) / 255;
}

// Layer pixels over opaque pixels: each channel's result depends only on
// the pixel's own level, so results are kept per layer colour and level,
// and a run of one colour (the inside of a fill) costs a lookup.
class OpaqueBlends {
public:
    explicit OpaqueBlends(const LinearTables& tables) : tables_(tables) {}

    QRgb over(QRgba64 source, QRgb dest) {
        if (source != key_) {
            key_ = source;
            ++generation_;
            colour_ = LayerColour(source);
        }
        return qRgb(channel(0, qRed(dest)), channel(1, qGreen(dest)), channel(2, qBlue(dest)));
    }

private:
    struct Entry {
        std::uint32_t generation = 0;
        int value = 0;
    };

    int channel(std::size_t c, int level) {
        Entry& entry = entries_[c][static_cast<std::size_t>(level)];
        if (entry.generation != generation_) {
            const float light =
                colour_.light[c] * colour_.over +
                tables_.linear[static_cast<std::size_t>(level)] * (1.0F - colour_.over);
            entry = {generation_, tables_.encode(light)};
        }
        return entry.value;
    }

    const LinearTables& tables_;
    QRgba64 key_ = QRgba64::fromRgba64(0);
    std::uint32_t generation_ = 0;
    LayerColour colour_{QRgba64::fromRgba64(0, 0, 0, 65535)};
    std::array<std::array<Entry, 256>, 3> entries_{};
};

// A layer pixel (alpha between 0 and 1) over a straight pixel of any alpha.
QRgb blendOver(const LinearTables& tables, QRgba64 source, QRgb dest) {
    const LayerColour colour(source);
    const float under = static_cast<float>(qAlpha(dest)) / 255.0F * (1.0F - colour.over);
    const float total = colour.over + under;
    const auto channel = [&](std::size_t c, int destLevel) {
        return tables.encode((colour.light[c] * colour.over +
                              tables.linear[static_cast<std::size_t>(destLevel)] * under) /
                             total);
    };
    return qRgba(channel(0, qRed(dest)), channel(1, qGreen(dest)), channel(2, qBlue(dest)),
                 static_cast<int>(total * 255.0F + 0.5F));
}

// Blends `layer` (16-bit premultiplied) over the pixels of `target` from
// `origin` on, with the colours in linear light and alpha as usual. The
// target is straight ARGB, premultiplied ARGB or opaque RGB32.
void blendLinear(const QImage& layer, QImage& target, QPoint origin) {
    const LinearTables& tables = linearTables();
    const QImage::Format format = target.format();
    const bool premultipliedTarget = format == QImage::Format_ARGB32_Premultiplied;
    auto opaque = std::make_unique<OpaqueBlends>(tables);
    for (int y = 0; y < layer.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgba64*>(layer.constScanLine(y));
        auto* dest = reinterpret_cast<QRgb*>(target.scanLine(origin.y() + y)) + origin.x();
        for (int x = 0; x < layer.width(); ++x) {
            const QRgba64 s = source[x];
            if (s.isTransparent()) {
                continue;
            }
            if (s.isOpaque()) {
                dest[x] = s.toArgb32();
                continue;
            }
            const QRgb d = format == QImage::Format_RGB32 ? (dest[x] | 0xFF000000u) : dest[x];
            const int da = qAlpha(d);
            if (da == 255) {
                dest[x] = opaque->over(s, d);
                continue;
            }
            const QRgb straight =
                premultipliedTarget && da != 0
                    ? qRgba(unpremultiplied(qRed(d), da), unpremultiplied(qGreen(d), da),
                            unpremultiplied(qBlue(d), da), da)
                    : d;
            const QRgb blended = blendOver(tables, s, straight);
            const int a = qAlpha(blended);
            dest[x] = premultipliedTarget ? qRgba(premultiplied(qRed(blended), a),
                                                  premultiplied(qGreen(blended), a),
                                                  premultiplied(qBlue(blended), a), a)
                                          : blended;
        }
    }
}

// Formats whose pixels the blend reads and writes where they are.
bool blendsInPlace(const QImage& native) {
    const QImage::Format format = native.format();
    return format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied ||
           format == QImage::Format_RGB32;
}

void prepare(QPainter& painter, const QRect& area) {
    painter.translate(-area.topLeft());
    painter.setClipRect(area);
}

} // namespace

bool blendsInLinearLight(const RenderSettings& settings) {
    return settings.compositingQuality == CompositingQualityGammaCorrected &&
           settings.compositingMode == CompositingModeSourceOver;
}

Result<void> paintOnRaster(const RasterView& raster, const QRect& area, bool linearLight,
                           const std::function<void(QPainter&)>& paint) {
    if (area.isEmpty()) {
        return success();
    }
    QImage native = paintableInPlace(raster);
    if (!linearLight && !native.isNull()) {
        QPainter painter(&native);
        painter.setClipRect(area);
        paint(painter);
        return success();
    }
    QImage layer;
    if (linearLight) {
        layer = QImage(area.size(), QImage::Format_RGBA64_Premultiplied);
        if (layer.isNull()) {
            return Error{OutOfMemory, "no memory for the blending layer"};
        }
        layer.fill(Qt::transparent);
        QPainter painter(&layer);
        prepare(painter, area);
        paint(painter);
        if (!native.isNull() && blendsInPlace(native)) {
            painter.end();
            blendLinear(layer, native, area.topLeft());
            return success();
        }
    }
    Result<QImage> converted = readArgb(raster, area);
    if (!converted) {
        return converted.error();
    }
    if (linearLight) {
        blendLinear(layer, *converted, QPoint(0, 0));
    } else {
        QPainter painter(&*converted);
        prepare(painter, area);
        paint(painter);
    }
    return writeArgb(raster, *converted, area);
}

} // namespace vellumark::gdiplus
