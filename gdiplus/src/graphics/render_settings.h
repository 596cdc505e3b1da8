// The rendering settings a surface carries, with the published defaults of a
// new surface. Setters take values already range-checked by the flat API;
// some modes read back normalised, as published (default smoothing reads as
// none, high-quality interpolation as high-quality bicubic, ...).
#pragma once

#include "gdiplus/gdiplus.h"

namespace vellumark::gdiplus {

struct RenderSettings {
    GpCompositingMode compositingMode = CompositingModeSourceOver;
    GpCompositingQuality compositingQuality = CompositingQualityDefault;
    GpSmoothingMode smoothingMode = SmoothingModeNone;
    GpPixelOffsetMode pixelOffsetMode = PixelOffsetModeDefault;
    GpInterpolationMode interpolationMode = InterpolationModeBilinear;
    GpTextRenderingHint textRenderingHint = TextRenderingHintSystemDefault;
    UINT textContrast = kDefaultTextContrast;
    INT originX = 0;
    INT originY = 0;

    static constexpr UINT kDefaultTextContrast = 4;
    static constexpr UINT kMaxTextContrast = 12;

    void setSmoothingMode(GpSmoothingMode mode);
    void setInterpolationMode(GpInterpolationMode mode);

    bool antialiased() const {
        return smoothingMode == SmoothingModeAntiAlias8x4 ||
               smoothingMode == SmoothingModeAntiAlias8x8;
    }
    // Half and high quality put pixel centres at x.5; the other modes at
    // integer coordinates, which is half a pixel off Qt's grid.
    bool halfPixelOffset() const {
        return pixelOffsetMode == PixelOffsetModeHalf ||
               pixelOffsetMode == PixelOffsetModeHighQuality;
    }
    // How far device coordinates move onto Qt's grid, where pixel centres sit
    // at x.5: half a pixel unless the offset mode already puts them there.
    // Qt's aliased rasteriser also breaks ties the other way round from the
    // library (a centre on a left or top edge is out, on a right or bottom
    // edge in), so aliased shapes move one step of its 1/64-pixel grid up and
    // left as well; coverage has no ties, so anti-aliased shapes stay put.
    double gridShift(bool aliased) const {
        constexpr double kTieBreak = 1.0 / 64.0;
        return (halfPixelOffset() ? 0.0 : 0.5) - (aliased ? kTieBreak : 0.0);
    }
};

} // namespace vellumark::gdiplus
