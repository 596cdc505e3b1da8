// The one way drawing reaches a surface's pixels through QPainter. Formats
// Qt paints natively are painted in place; the others are converted to ARGB
// for the touched rectangle, painted and converted back. The 16-bit RGB
// formats take the converting road too: Qt truncates colours into them,
// while every other writer of those formats (SetPixel, locks, saves) rounds
// to the nearest level, and a surface must not store one colour two ways.
//
// Under gamma-corrected compositing, source-over drawing is painted onto a
// transparent layer of its own and the layer is then blended onto the
// pixels in linear light (IEC 61966-2-1), as the published quality asks;
// every other quality blends the sRGB values as they are.
#pragma once

#include "core/result.h"
#include "graphics/raster_view.h"
#include "graphics/render_settings.h"

#include <QPainter>
#include <QRect>
#include <functional>

namespace vellumark::gdiplus {

// Whether the settings ask for blending in linear light.
bool blendsInLinearLight(const RenderSettings& settings);

// Runs `paint` with a painter in device pixels, cut to `area` (inside the
// raster). The painter starts with Qt's defaults; `paint` sets the rest.
Result<void> paintOnRaster(const RasterView& raster, const QRect& area, bool linearLight,
                           const std::function<void(QPainter&)>& paint);

// Blends one colour (straight alpha) in linear light over the pixels that
// `paintCoverage` covers: it paints, in any opaque colour, onto an 8-bit
// mask of `area`. Cheaper than a layer, and exact in colour.
Result<void> blendColourOnRaster(const RasterView& raster, const QRect& area, ARGB colour,
                                 const std::function<void(QPainter&)>& paintCoverage);

} // namespace vellumark::gdiplus
