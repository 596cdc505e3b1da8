#include "graphics/raster_painting.h"

#include "core/parallel_rows.h"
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

// What is blended over a pixel: an alpha (0 to 1) and a colour in linear
// light.
struct SourceColour {
    float over = 0.0F;
    std::array<float, 3> light{};

    // A pixel of a 16-bit premultiplied layer: faint colours keep their hue.
    static SourceColour ofLayer(QRgba64 pixel) {
        const std::uint64_t a = pixel.alpha();
        const auto straight = [a](std::uint64_t level) {
            return static_cast<float>(pixels::LinearFromSrgb16(static_cast<std::uint32_t>(
                std::min<std::uint64_t>(65535, (level * 65535 + a / 2) / a))));
        };
        return {static_cast<float>(a) / 65535.0F,
                {straight(pixel.red()), straight(pixel.green()), straight(pixel.blue())}};
    }

    // A colour (straight alpha) over part of a pixel.
    static SourceColour ofColour(const LinearTables& tables, QRgb colour, int coverage) {
        return {static_cast<float>(qAlpha(colour)) / 255.0F * static_cast<float>(coverage) / 255.0F,
                {tables.linear[static_cast<std::size_t>(qRed(colour))],
                 tables.linear[static_cast<std::size_t>(qGreen(colour))],
                 tables.linear[static_cast<std::size_t>(qBlue(colour))]}};
    }
};

int unpremultiplied(int level, int alpha) {
    return std::min(255, (level * 255 + alpha / 2) / alpha);
}

int premultiplied(int level, int alpha) {
    return (level * alpha + 127) / 255;
}

// Sources over opaque pixels: each channel's result depends only on the
// pixel's own level, so results are kept per source and level, and a run of
// one source (the inside of a fill) costs a lookup.
class OpaqueBlends {
public:
    explicit OpaqueBlends(const LinearTables& tables) : tables_(tables) {}

    // `key` names the source; `source()` makes it when the key changes.
    template <typename Source> QRgb over(std::uint64_t key, Source&& source, QRgb dest) {
        if (!keyed_ || key != key_) {
            keyed_ = true;
            key_ = key;
            ++generation_;
            colour_ = source();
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
    bool keyed_ = false;
    std::uint64_t key_ = 0;
    std::uint32_t generation_ = 0;
    SourceColour colour_;
    std::array<std::array<Entry, 256>, 3> entries_{};
};

// A source over a straight pixel of any alpha.
QRgb blendOver(const LinearTables& tables, const SourceColour& source, QRgb dest) {
    const float under = static_cast<float>(qAlpha(dest)) / 255.0F * (1.0F - source.over);
    const float total = source.over + under;
    const auto channel = [&](std::size_t c, int destLevel) {
        return tables.encode((source.light[c] * source.over +
                              tables.linear[static_cast<std::size_t>(destLevel)] * under) /
                             total);
    };
    return qRgba(channel(0, qRed(dest)), channel(1, qGreen(dest)), channel(2, qBlue(dest)),
                 static_cast<int>(total * 255.0F + 0.5F));
}

// Blends sources over the pixels of `target` from `origin` on, with the
// colours in linear light and alpha as usual, two bands of rows at a time.
// `sourceAt(x, y, &key)` gives the source over pixel (x, y) of the area, or
// nothing; equal keys mean equal sources. The target is straight ARGB,
// premultiplied ARGB or opaque RGB32.
template <typename SourceAt>
void blendLinear(const QSize& area, QImage& target, QPoint origin, SourceAt&& sourceAt) {
    const LinearTables& tables = linearTables();
    const QImage::Format format = target.format();
    const bool premultipliedTarget = format == QImage::Format_ARGB32_Premultiplied;
    forRowBands(static_cast<std::uint32_t>(area.height()), static_cast<std::uint64_t>(area.width()),
                [&](std::uint32_t firstRow, std::uint32_t endRow) {
                    auto opaque = std::make_unique<OpaqueBlends>(tables);
                    // The last opaque pixel blended, and what it became: runs
                    // of one source over one colour cost a comparison.
                    std::uint64_t lastKey = 0;
                    QRgb lastDest = 0;
                    QRgb lastResult = 0;
                    bool last = false;
                    for (auto y = static_cast<int>(firstRow); y < static_cast<int>(endRow); ++y) {
                        auto* dest =
                            reinterpret_cast<QRgb*>(target.scanLine(origin.y() + y)) + origin.x();
                        for (int x = 0; x < area.width(); ++x) {
                            std::uint64_t key = 0;
                            const auto source = sourceAt(x, y, key);
                            if (!source.present) {
                                continue;
                            }
                            if (source.opaque) {
                                dest[x] = source.opaqueColour;
                                continue;
                            }
                            const QRgb d =
                                format == QImage::Format_RGB32 ? (dest[x] | 0xFF000000u) : dest[x];
                            const int da = qAlpha(d);
                            if (da == 255) {
                                if (!last || key != lastKey || d != lastDest) {
                                    last = true;
                                    lastKey = key;
                                    lastDest = d;
                                    lastResult = opaque->over(key, source.make, d);
                                }
                                dest[x] = lastResult;
                                continue;
                            }
                            const QRgb straight = premultipliedTarget && da != 0
                                                      ? qRgba(unpremultiplied(qRed(d), da),
                                                              unpremultiplied(qGreen(d), da),
                                                              unpremultiplied(qBlue(d), da), da)
                                                      : d;
                            const QRgb blended = blendOver(tables, source.make(), straight);
                            const int a = qAlpha(blended);
                            dest[x] = premultipliedTarget
                                          ? qRgba(premultiplied(qRed(blended), a),
                                                  premultiplied(qGreen(blended), a),
                                                  premultiplied(qBlue(blended), a), a)
                                          : blended;
                        }
                    }
                });
}

// What sourceAt hands blendLinear for one pixel.
template <typename Make> struct PixelSource {
    bool present = false;
    bool opaque = false;
    QRgb opaqueColour = 0; // when opaque, as the target stores it
    Make make;
};

// A 16-bit premultiplied layer over the target.
void blendLayer(const QImage& layer, QImage& target, QPoint origin) {
    const bool premultipliedTarget = target.format() == QImage::Format_ARGB32_Premultiplied;
    const uchar* bits = layer.constBits();
    const qsizetype stride = layer.bytesPerLine();
    blendLinear(layer.size(), target, origin, [&](int x, int y, std::uint64_t& key) {
        const QRgba64 s = reinterpret_cast<const QRgba64*>(bits + stride * y)[x];
        key = s;
        const auto make = [s] { return SourceColour::ofLayer(s); };
        PixelSource<decltype(make)> source{!s.isTransparent(), s.isOpaque(), 0, make};
        if (source.opaque) {
            const QRgb argb = s.toArgb32();
            source.opaqueColour = premultipliedTarget ? argb : qUnpremultiply(argb);
        }
        return source;
    });
}

// Pixels compared at once in the run check of blendColour.
constexpr int kRun = 8;

// One colour (straight alpha) over the target, by an 8-bit coverage mask.
// The inside of a fill is one coverage over, mostly, runs of one colour, so
// the loop is kept tight: a fully covered opaque colour is a store, and a
// pixel like the one before it a comparison.
void blendColour(QRgb colour, const QImage& coverage, QImage& target, QPoint origin) {
    if (qAlpha(colour) == 0) {
        return;
    }
    const LinearTables& tables = linearTables();
    const QImage::Format format = target.format();
    const bool premultipliedTarget = format == QImage::Format_ARGB32_Premultiplied;
    const QRgb alphaFloor = format == QImage::Format_RGB32 ? 0xFF000000u : 0u;
    const QRgb opaqueColour = premultipliedTarget ? qPremultiply(colour) : colour;
    const bool colourOpaque = qAlpha(colour) == 255;
    const uchar* bits = coverage.constBits();
    const qsizetype stride = coverage.bytesPerLine();
    const int width = coverage.width();
    forRowBands(
        static_cast<std::uint32_t>(coverage.height()), static_cast<std::uint64_t>(width),
        [&](std::uint32_t firstRow, std::uint32_t endRow) {
            // Locals, which stores to the pixels cannot alias, so the loop
            // keeps them in registers.
            const QRgb floor = alphaFloor;
            const QRgb solid = opaqueColour;
            const bool solidWhenCovered = colourOpaque;
            const int columns = width;
            auto opaque = std::make_unique<OpaqueBlends>(tables);
            int lastCovered = -1;
            QRgb lastDest = 0;
            QRgb lastResult = 0;
            for (auto y = static_cast<int>(firstRow); y < static_cast<int>(endRow); ++y) {
                const uchar* covered = bits + stride * y;
                auto* dest = reinterpret_cast<QRgb*>(target.scanLine(origin.y() + y)) + origin.x();
                for (int x = 0; x < columns; ++x) {
                    // Eight pixels like the last one at once: a loop the
                    // compiler turns into vector compares.
                    if (lastCovered >= 0 && x + kRun <= columns) {
                        bool same = true;
                        for (int k = 0; k < kRun; ++k) {
                            same &= (covered[x + k] == lastCovered) &
                                    ((dest[x + k] | floor) == lastDest);
                        }
                        if (same) {
                            std::fill(dest + x, dest + x + kRun, lastResult);
                            x += kRun - 1;
                            continue;
                        }
                    }
                    const int c = covered[x];
                    if (c == 0) {
                        continue;
                    }
                    if (c == 255 && solidWhenCovered) {
                        dest[x] = solid;
                        continue;
                    }
                    const QRgb d = dest[x] | floor;
                    if (c == lastCovered && d == lastDest) {
                        dest[x] = lastResult;
                        continue;
                    }
                    const auto make = [&] { return SourceColour::ofColour(tables, colour, c); };
                    QRgb result = 0;
                    const int da = qAlpha(d);
                    if (da == 255) {
                        result = opaque->over(static_cast<std::uint64_t>(c), make, d);
                    } else {
                        const QRgb straight = premultipliedTarget && da != 0
                                                  ? qRgba(unpremultiplied(qRed(d), da),
                                                          unpremultiplied(qGreen(d), da),
                                                          unpremultiplied(qBlue(d), da), da)
                                                  : d;
                        const QRgb blended = blendOver(tables, make(), straight);
                        const int a = qAlpha(blended);
                        result = premultipliedTarget ? qRgba(premultiplied(qRed(blended), a),
                                                             premultiplied(qGreen(blended), a),
                                                             premultiplied(qBlue(blended), a), a)
                                                     : blended;
                    }
                    lastCovered = c;
                    lastDest = d;
                    lastResult = result;
                    dest[x] = result;
                }
            }
        });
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

namespace {

// Runs `blend(target, origin)` on the pixels of `area`: in place where the
// raster is 32-bit, otherwise on an ARGB copy written back after.
Result<void> blendOnto(const RasterView& raster, const QRect& area,
                       const std::function<void(QImage&, QPoint)>& blend) {
    QImage native = paintableInPlace(raster);
    if (!native.isNull() && blendsInPlace(native)) {
        blend(native, area.topLeft());
        return success();
    }
    Result<QImage> converted = readArgb(raster, area);
    if (!converted) {
        return converted.error();
    }
    blend(*converted, QPoint(0, 0));
    return writeArgb(raster, *converted, area);
}

} // namespace

Result<void> paintOnRaster(const RasterView& raster, const QRect& area, bool linearLight,
                           const std::function<void(QPainter&)>& paint) {
    if (area.isEmpty()) {
        return success();
    }
    if (linearLight) {
        QImage layer(area.size(), QImage::Format_RGBA64_Premultiplied);
        if (layer.isNull()) {
            return Error{OutOfMemory, "no memory for the blending layer"};
        }
        layer.fill(Qt::transparent);
        {
            QPainter painter(&layer);
            prepare(painter, area);
            paint(painter);
        }
        return blendOnto(raster, area,
                         [&](QImage& target, QPoint origin) { blendLayer(layer, target, origin); });
    }
    QImage native = paintableInPlace(raster);
    if (!native.isNull()) {
        QPainter painter(&native);
        painter.setClipRect(area);
        paint(painter);
        return success();
    }
    Result<QImage> converted = readArgb(raster, area);
    if (!converted) {
        return converted.error();
    }
    {
        QPainter painter(&*converted);
        prepare(painter, area);
        paint(painter);
    }
    return writeArgb(raster, *converted, area);
}

Result<void> blendColourOnRaster(const RasterView& raster, const QRect& area, ARGB colour,
                                 const std::function<void(QPainter&)>& paintCoverage) {
    if (area.isEmpty()) {
        return success();
    }
    QImage coverage(area.size(), QImage::Format_Alpha8);
    if (coverage.isNull()) {
        return Error{OutOfMemory, "no memory for the coverage mask"};
    }
    coverage.fill(0);
    {
        QPainter painter(&coverage);
        prepare(painter, area);
        paintCoverage(painter);
    }
    return blendOnto(raster, area, [&](QImage& target, QPoint origin) {
        blendColour(static_cast<QRgb>(colour), coverage, target, origin);
    });
}

} // namespace vellumark::gdiplus
