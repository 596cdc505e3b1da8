// Fonts from memory: whatever the collection accepts must give metrics and
// lay text out without fault, in every style the family offers.
#include "text/font.h"
#include "text/font_collection.h"
#include "text/string_format.h"
#include "text/text_layout.h"

#include <QByteArray>
#include <QRectF>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark::gdiplus;
    // Copies the fuzzer's bytes into the QByteArray that PrivateFontFile::load takes.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Result<std::shared_ptr<const PrivateFontFile>> file = PrivateFontFile::load(bytes);
    // Bytes the loader refuses end the run; only accepted files go on to the collection and
    // layout.
    if (!file) {
        return 0;
    }
    FontCollection collection(true);
    if (!collection.addFile(*file)) {
        return 0;
    }
    Result<std::vector<FontFamily>> families = collection.families();
    if (!families) {
        return 0;
    }
    for (const FontFamily& family : *families) {
        // Each of the four style combinations is tried; a style Font::create refuses is skipped,
        // not treated as a fault.
        for (INT style : {FontStyleRegular, FontStyleBold, FontStyleItalic, FontStyleBoldItalic}) {
            Result<Font> font = Font::create(family, 12, style, UnitPixel);
            if (!font) {
                continue;
            }
            // Mixed Latin, digit, CJK and ampersand text is laid into a 60 x 30 box; the glyph
            // runs and the rectangles of range (0, 4) are read only to run that code.
            const TextLayout layout =
                TextLayout::lay(u"Ag 0123 \u4e2d\u6587 &x", *font, 12,
                                TextFormatSettings::genericDefault(), QRectF(0, 0, 60, 30));
            (void)layout.glyphRuns();
            (void)layout.rangeRects(0, 4);
        }
    }
    // libFuzzer expects 0 from the entry point.
    return 0;
}
