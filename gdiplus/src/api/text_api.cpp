// Flat functions that draw and measure text.
#include "brush/brush.h"
#include "core/api_call.h"
#include "graphics/graphics.h"
#include "graphics/surface_drawing.h"
#include "matrix/matrix.h"
#include "region/region.h"
#include "text/driver_string.h"
#include "text/font.h"
#include "text/string_format.h"
#include "text/text_layout.h"

#include <QStringView>
#include <cmath>
#include <limits>
#include <vector>

using vellumark::gdiplus::Brush;
using vellumark::gdiplus::DriverGlyphs;
using vellumark::gdiplus::Font;
using vellumark::gdiplus::Graphics;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::Matrix;
using vellumark::gdiplus::Region;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::StringFormat;
using vellumark::gdiplus::success;
using vellumark::gdiplus::SurfaceDrawing;
using vellumark::gdiplus::TextFormatSettings;
using vellumark::gdiplus::TextLayout;
using namespace vellumark::gdiplus::api;

namespace {

// Any bit of a driver string flags value outside these four makes checkDriverArguments refuse the
// call.
constexpr INT kAllDriverStringOptions =
    DriverStringOptionsCmapLookup | DriverStringOptionsVertical |
    DriverStringOptionsRealizedAdvance | DriverStringOptionsLimitSubpixel;

// `length` code units, or those before the first NUL for -1.
int unitCount(const UINT16* units, INT length) {
    // Any length other than -1 is returned unchanged; callers refuse lengths below -1 before
    // counting.
    if (length != -1) {
        return length;
    }
    int count = 0;
    // Scans up to a zero unit without counting it: units 'a', 'b', 0 with length -1 give 2.
    while (units[count] != 0) {
        ++count;
    }
    return count;
}

// The caller's text: `length` code units, or up to the first NUL for -1.
Result<QStringView> textArgument(const WCHAR* string, INT length) {
    // A null string is allowed only with length 0.
    if (length < -1 || (string == nullptr && length != 0)) {
        return invalidArgument("bad string or length");
    }
    // Length 0 yields an empty view without reading string at all.
    if (length == 0) {
        return QStringView();
    }
    // QStringView does not own its data, so the view points into the caller's memory and is only
    // usable during the call.
    return QStringView(reinterpret_cast<const char16_t*>(string), unitCount(string, length));
}

Result<QRectF> layoutRectangle(const GpRectF* rect) {
    if (rect == nullptr) {
        return invalidArgument("null layout rectangle");
    }
    // NaN or infinite coordinates are refused.
    if (auto finite = requireFinite(rect->X, rect->Y, rect->Width, rect->Height); !finite) {
        return finite.error();
    }
    // Negative width or height is clamped to 0, so a width of -5 becomes 0, while X and Y keep
    // their values.
    return QRectF(static_cast<qreal>(rect->X), static_cast<qreal>(rect->Y),
                  static_cast<qreal>(std::max(rect->Width, 0.0F)),
                  static_cast<qreal>(std::max(rect->Height, 0.0F)));
}

// Everything a text call needs besides its own outputs, checked.
struct TextCall {
    // graphics and font point at objects owned elsewhere; TextCall only borrows them.
    Graphics* graphics = nullptr;
    const Font* font = nullptr;
    // A copy of the format's settings, or default settings when no format handle is given.
    TextFormatSettings format;
    QStringView text;
    QRectF rect;
};

// Arguments are checked in the order font, format, text, rectangle, and the first failure is the
// one reported.
Result<TextCall> textCall(HandleTable& objects, Graphics& graphics, const WCHAR* string, INT length,
                          GpFont font, const GpRectF* layoutRect, GpStringFormat stringFormat) {
    TextCall call;
    call.graphics = &graphics;
    Result<Font*> foundFont = objects.find<Font>(font);
    if (!foundFont) {
        return foundFont.error();
    }
    call.font = *foundFont;
    // Zero means no format, leaving call.format at its defaults.
    if (stringFormat != 0) {
        Result<StringFormat*> format = objects.find<StringFormat>(stringFormat);
        if (!format) {
            return format.error();
        }
        call.format = (*format)->settings();
    }
    Result<QStringView> text = textArgument(string, length);
    if (!text) {
        return text.error();
    }
    call.text = *text;
    Result<QRectF> rect = layoutRectangle(layoutRect);
    if (!rect) {
        return rect.error();
    }
    call.rect = *rect;
    return call;
}

TextLayout layOut(const TextCall& call) {
    // The font's em size in world units for this graphics is worked out here and handed to the
    // layout with the text, format and rectangle.
    return TextLayout::lay(call.text, *call.font, call.font->emWorld(*call.graphics), call.format,
                           call.rect);
}

// Each coordinate is narrowed to the nearest float, which may lie below the double value.
GpRectF rectFOf(const QRectF& rect) {
    return GpRectF{static_cast<REAL>(rect.x()), static_cast<REAL>(rect.y()),
                   static_cast<REAL>(rect.width()), static_cast<REAL>(rect.height())};
}

// The nearest float not below `value`.
REAL floatAtLeast(qreal value) {
    // Casting rounds to the nearest float; when that falls below value, nextafter moves up one
    // step: 1.00000001 casts to 1.0f, which is smaller, so the result is the next float, about
    // 1.00000012.
    const auto rounded = static_cast<REAL>(value);
    return static_cast<qreal>(rounded) < value
               ? std::nextafter(rounded, std::numeric_limits<REAL>::infinity())
               : rounded;
}

// A measured box as floats, its size rounded up, so that the box handed
// back holds the text it was measured for.
GpRectF measuredRectF(const QRectF& rect) {
    // Only width and height are rounded up; X and Y stay rounded to nearest through rectFOf.
    GpRectF out = rectFOf(rect);
    out.Width = floatAtLeast(rect.width());
    out.Height = floatAtLeast(rect.height());
    return out;
}

Result<QTransform> optionalMatrix(const HandleTable& objects, GpMatrix matrix) {
    // A zero handle means no matrix, so the identity transform is used.
    if (matrix == 0) {
        return QTransform();
    }
    Result<Matrix*> found = objects.find<Matrix>(matrix);
    if (!found) {
        return found.error();
    }
    return (*found)->transform();
}

Result<void> checkDriverArguments(const UINT16* text, INT length, const GpPointF* positions,
                                  INT flags) {
    // Unlike the text functions, text must be non-null even for length 0, and positions is always
    // required.
    if (text == nullptr || positions == nullptr || length < -1) {
        return invalidArgument("bad driver string");
    }
    if ((flags & ~kAllDriverStringOptions) != 0) {
        return invalidArgument("unknown driver string options");
    }
    return success();
}

} // namespace

GpStatus GdipDrawString(GpGraphics graphics, const WCHAR* string, INT length, GpFont font,
                        const GpRectF* layoutRect, GpStringFormat stringFormat, GpBrush brush) {
    return onObject<Graphics>(
        graphics, [&](Graphics& surface, HandleTable& objects) -> Result<void> {
            Result<TextCall> call =
                textCall(objects, surface, string, length, font, layoutRect, stringFormat);
            if (!call) {
                return call.error();
            }
            // The brush and the drawing are resolved before the empty-text test, so a bad brush or
            // surface is still reported for empty text.
            Result<Brush*> paint = objects.find<Brush>(brush);
            if (!paint) {
                return paint.error();
            }
            Result<SurfaceDrawing> drawing = SurfaceDrawing::open(surface, objects);
            if (!drawing) {
                return drawing.error();
            }
            if (call->text.isEmpty()) {
                return success();
            }
            // Glyph runs are drawn limited to the layout's clip rectangle when it has one.
            const TextLayout layout = layOut(*call);
            if (Result<void> drawn =
                    drawing->drawGlyphs(layout.glyphRuns(), **paint, layout.clipRect());
                !drawn) {
                return drawn;
            }
            // Decorations come as a separate path, filled with the same brush after the glyphs.
            QPainterPath decorations = layout.decorations();
            if (decorations.isEmpty()) {
                return success();
            }
            // fill takes no clip argument, so the path is cut to the clip rectangle here before
            // filling.
            if (const std::optional<QRectF> clip = layout.clipRect()) {
                QPainterPath kept;
                kept.addRect(*clip);
                decorations = decorations.intersected(kept);
            }
            return drawing->fill(decorations, **paint);
        });
}

GpStatus GdipMeasureString(GpGraphics graphics, const WCHAR* string, INT length, GpFont font,
                           const GpRectF* layoutRect, GpStringFormat stringFormat,
                           GpRectF* boundingBox, INT* codepointsFitted, INT* linesFilled) {
    return onObject<Graphics>(
        graphics, [&](Graphics& surface, HandleTable& objects) -> Result<void> {
            // Only boundingBox is required; codepointsFitted and linesFilled are written only when
            // given.
            if (auto checked = requirePointer(boundingBox); !checked) {
                return checked;
            }
            Result<TextCall> call =
                textCall(objects, surface, string, length, font, layoutRect, stringFormat);
            if (!call) {
                return call.error();
            }
            // Unlike GdipDrawString, empty text is still laid out and measured here.
            const TextLayout layout = layOut(*call);
            *boundingBox = measuredRectF(layout.boundingBox());
            if (codepointsFitted != nullptr) {
                *codepointsFitted = layout.codepointsFitted();
            }
            if (linesFilled != nullptr) {
                *linesFilled = layout.linesFilled();
            }
            return success();
        });
}

GpStatus GdipMeasureCharacterRanges(GpGraphics graphics, const WCHAR* string, INT length,
                                    GpFont font, const GpRectF* layoutRect,
                                    GpStringFormat stringFormat, INT regionCount,
                                    GpRegion* regions) {
    return onObject<Graphics>(
        graphics, [&](Graphics& surface, HandleTable& objects) -> Result<void> {
            Result<TextCall> call =
                textCall(objects, surface, string, length, font, layoutRect, stringFormat);
            if (!call) {
                return call.error();
            }
            // The ranges come from the copied format settings, so without a format handle there
            // are none and regionCount must be 0.
            const std::vector<CharacterRange>& ranges = call->format.ranges;
            // regions must be non-null even when no ranges are set.
            if (regions == nullptr || regionCount < 0 ||
                static_cast<std::size_t>(regionCount) != ranges.size()) {
                return invalidArgument("one region is needed for each character range");
            }
            // Every region and range is checked before any region changes.
            std::vector<Region*> targets;
            std::vector<std::pair<int, int>> spans;
            const auto textLength = static_cast<int>(call->text.size());
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                Result<Region*> region = objects.find<Region>(regions[i]);
                if (!region) {
                    return region.error();
                }
                targets.push_back(*region);
                // A negative length counts back from First.
                long first = ranges[i].First;
                long count = ranges[i].Length;
                // First 5 with Length -3 becomes first 2 and count 3, covering units 2 to 4.
                if (count < 0) {
                    first += count;
                    count = -count;
                }
                // The span must end within the text: with 4 units, First 2 and Length 3 reach 5
                // and are refused, while an end exactly at the length is accepted.
                if (first < 0 || first + count > textLength) {
                    return invalidArgument("character range outside the text");
                }
                spans.emplace_back(static_cast<int>(first), static_cast<int>(count));
            }
            // Laid out once after all checks, and each range is measured against that single
            // layout.
            const TextLayout layout = layOut(*call);
            for (std::size_t i = 0; i < targets.size(); ++i) {
                // Starts empty, so a range yielding no rectangles gives an empty region.
                Region measured;
                measured.setEmpty();
                for (const QRectF& rect : layout.rangeRects(spans[i].first, spans[i].second)) {
                    // The region becomes the union of every rectangle the layout reports for the
                    // span.
                    measured.combine(Region(rect), CombineModeUnion);
                }
                *targets[i] = measured;
            }
            return success();
        });
}

GpStatus GdipDrawDriverString(GpGraphics graphics, const UINT16* text, INT length, GpFont font,
                              GpBrush brush, const GpPointF* positions, INT flags,
                              GpMatrix matrix) {
    return onObject<Graphics>(
        graphics, [&](Graphics& surface, HandleTable& objects) -> Result<void> {
            // Driver arguments are checked before any handle lookup.
            if (auto checked = checkDriverArguments(text, length, positions, flags); !checked) {
                return checked;
            }
            Result<Font*> foundFont = objects.find<Font>(font);
            if (!foundFont) {
                return foundFont.error();
            }
            Result<Brush*> paint = objects.find<Brush>(brush);
            if (!paint) {
                return paint.error();
            }
            // A zero matrix handle yields the identity transform.
            Result<QTransform> transform = optionalMatrix(objects, matrix);
            if (!transform) {
                return transform.error();
            }
            Result<SurfaceDrawing> drawing = SurfaceDrawing::open(surface, objects);
            if (!drawing) {
                return drawing.error();
            }
            // Counted only after the surface is opened, so a failure to open is reported even for
            // an empty string.
            const int count = unitCount(text, length);
            // Nothing is drawn for zero units.
            if (count == 0) {
                return success();
            }
            const DriverGlyphs glyphs = vellumark::gdiplus::layDriverString(
                text, count, **foundFont, (*foundFont)->emWorld(surface), positions, flags,
                *transform);
            // No clip rectangle is passed for driver strings.
            return drawing->drawGlyphs({glyphs.glyphs}, **paint, std::nullopt);
        });
}

GpStatus GdipMeasureDriverString(GpGraphics graphics, const UINT16* text, INT length, GpFont font,
                                 const GpPointF* positions, INT flags, GpMatrix matrix,
                                 GpRectF* boundingBox) {
    return onObject<Graphics>(
        graphics, [&](Graphics& surface, HandleTable& objects) -> Result<void> {
            // Both checks are made before any handle lookup.
            if (auto checked = allOf({checkDriverArguments(text, length, positions, flags),
                                      requirePointer(boundingBox)});
                !checked) {
                return checked;
            }
            Result<Font*> foundFont = objects.find<Font>(font);
            if (!foundFont) {
                return foundFont.error();
            }
            Result<QTransform> transform = optionalMatrix(objects, matrix);
            if (!transform) {
                return transform.error();
            }
            const int count = unitCount(text, length);
            // For zero units the box is all zeros rather than a laid-out extent.
            if (count == 0) {
                *boundingBox = GpRectF{0, 0, 0, 0};
                return success();
            }
            // The bounds are narrowed by rectFOf to nearest floats, without the rounding up
            // GdipMeasureString applies.
            const DriverGlyphs glyphs = vellumark::gdiplus::layDriverString(
                text, count, **foundFont, (*foundFont)->emWorld(surface), positions, flags,
                *transform);
            *boundingBox = rectFOf(glyphs.bounds);
            return success();
        });
}
