// Text through the flat API, against the same work written by hand with Qt.
//
// Paragraph: 60 words of DejaVu Sans at 16 pixels in a 300-pixel-wide
// rectangle with the generic default format (a sixth of the em of padding
// on each side). MeasureString/ours and DrawString/ours call the flat API;
// the QTextLayout cases lay the same words out in the same width with
// QTextLayout, place the lines at the family's line spacing, and (for
// drawing) paint them with QPainter into an ARGB image of the same size.
//
// CreateFont/ours makes a family from its name and a font of it, and deletes
// both; CreateFont/QFont constructs the equivalent QFont and QFontMetricsF.
//
// LongText/<n>: MeasureString of n code units of words in a 300-pixel-wide
// rectangle with no height limit, to show the time grows with the length.
#include "bench/bench_cases.h"
#include "bench/library_run.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <gdiplus/gdiplus.h>
#include <string>
#include <vector>

namespace vellumark::bench {
namespace {

constexpr int kEmPixels = 16;
constexpr REAL kWidth = 300;
constexpr int kCanvasWidth = 320;
constexpr int kCanvasHeight = 400;
const std::u16string kFamily = u"DejaVu Sans";

std::u16string Paragraph() {
    static const char16_t* const kWords[] = {
        u"the", u"quick", u"brown", u"fox",   u"jumps",    u"over", u"a",      u"lazy",
        u"dog", u"while", u"seven", u"amber", u"lanterns", u"glow", u"softly", u"beyond"};
    std::u16string text;
    for (int i = 0; i < 60; ++i) {
        text += kWords[(i * 7) % 16];
        text += i + 1 < 60 ? u" " : u".";
    }
    return text;
}

std::vector<WCHAR> Wide(const std::u16string& text) {
    std::vector<WCHAR> units(text.begin(), text.end());
    units.push_back(0);
    return units;
}

// The library's objects for one case: a family, a font, the generic default
// format and a solid brush; a surface on a bitmap when asked.
struct TextSetup {
    LibraryRun library;
    std::vector<std::uint32_t> pixels =
        std::vector<std::uint32_t>(static_cast<std::size_t>(kCanvasWidth) * kCanvasHeight);
    GpFontFamily family = 0;
    GpFont font = 0;
    GpStringFormat format = 0;
    GpSolidFill brush = 0;
    GpBitmap bitmap = 0;
    GpGraphics graphics = 0;

    bool open() {
        return library.started() &&
               GdipCreateFontFamilyFromName(Wide(kFamily).data(), 0, &family) == Ok &&
               GdipCreateFont(family, kEmPixels, FontStyleRegular, UnitPixel, &font) == Ok &&
               GdipStringFormatGetGenericDefault(&format) == Ok &&
               GdipCreateSolidFill(0xFF000000, &brush) == Ok &&
               GdipCreateBitmapFromScan0(kCanvasWidth, kCanvasHeight, kCanvasWidth * 4,
                                         PixelFormat32bppARGB,
                                         reinterpret_cast<BYTE*>(pixels.data()), &bitmap) == Ok &&
               GdipGetImageGraphicsContext(bitmap, &graphics) == Ok &&
               GdipSetTextRenderingHint(graphics, TextRenderingHintAntiAlias) == Ok;
    }
    ~TextSetup() {
        GdipDeleteGraphics(graphics);
        GdipDisposeImage(bitmap);
        GdipDeleteBrush(brush);
        GdipDeleteFont(font);
        GdipDeleteFontFamily(family);
    }
};

void MeasureOurs(benchmark::State& state) {
    TextSetup setup;
    const std::vector<WCHAR> text = Wide(Paragraph());
    const GpRectF rect{0, 0, kWidth, 0};
    if (!setup.open()) {
        state.SkipWithError("the text objects could not be made");
        return;
    }
    for (auto _ : state) {
        GpRectF box{};
        INT lines = 0;
        if (GdipMeasureString(setup.graphics, text.data(), -1, setup.font, &rect, setup.format,
                              &box, nullptr, &lines) != Ok) {
            state.SkipWithError("measuring failed");
            break;
        }
        benchmark::DoNotOptimize(box);
    }
}

void DrawOurs(benchmark::State& state) {
    TextSetup setup;
    const std::vector<WCHAR> text = Wide(Paragraph());
    const GpRectF rect{0, 0, kWidth, kCanvasHeight};
    if (!setup.open()) {
        state.SkipWithError("the text objects could not be made");
        return;
    }
    for (auto _ : state) {
        if (GdipDrawString(setup.graphics, text.data(), -1, setup.font, &rect, setup.format,
                           setup.brush) != Ok) {
            state.SkipWithError("drawing failed");
            break;
        }
        benchmark::DoNotOptimize(setup.pixels.data());
    }
}

// The same layout by hand: padding, wrapping width, lines at the family's
// line spacing (DejaVu Sans: 2384 of 2048 units).
QRectF LayOutByHand(QTextLayout& layout) {
    constexpr qreal kPadding = kEmPixels / 6.0;
    constexpr qreal kLineSpacing = kEmPixels * 2384.0 / 2048.0;
    QTextOption options;
    options.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    options.setUseDesignMetrics(true);
    layout.setTextOption(options);
    layout.beginLayout();
    qreal y = 0;
    qreal widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(static_cast<qreal>(kWidth) - 2 * kPadding);
        line.setPosition(QPointF(kPadding, y));
        widest = std::max(widest, line.naturalTextWidth());
        y += kLineSpacing;
    }
    layout.endLayout();
    return QRectF(0, 0, widest + 2 * kPadding, y);
}

QFont HandFont() {
    QFont font;
    font.setFamilies({QString::fromStdU16String(kFamily)});
    font.setPixelSize(kEmPixels);
    return font;
}

void MeasureByHand(benchmark::State& state) {
    TextSetup setup; // the library's application object serves Qt too
    if (!setup.open()) {
        state.SkipWithError("the text objects could not be made");
        return;
    }
    const QString text = QString::fromStdU16String(Paragraph());
    const QFont font = HandFont();
    for (auto _ : state) {
        QTextLayout layout(text, font);
        benchmark::DoNotOptimize(LayOutByHand(layout));
    }
}

void DrawByHand(benchmark::State& state) {
    TextSetup setup;
    if (!setup.open()) {
        state.SkipWithError("the text objects could not be made");
        return;
    }
    const QString text = QString::fromStdU16String(Paragraph());
    const QFont font = HandFont();
    QImage canvas(kCanvasWidth, kCanvasHeight, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    for (auto _ : state) {
        QTextLayout layout(text, font);
        LayOutByHand(layout);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::black);
        layout.draw(&painter, QPointF(0, 0));
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

void CreateFontOurs(benchmark::State& state) {
    TextSetup setup;
    if (!setup.open()) {
        state.SkipWithError("the text objects could not be made");
        return;
    }
    const std::vector<WCHAR> name = Wide(kFamily);
    for (auto _ : state) {
        GpFontFamily family = 0;
        GpFont font = 0;
        if (GdipCreateFontFamilyFromName(name.data(), 0, &family) != Ok ||
            GdipCreateFont(family, kEmPixels, FontStyleRegular, UnitPixel, &font) != Ok) {
            state.SkipWithError("the font could not be made");
            break;
        }
        GdipDeleteFont(font);
        GdipDeleteFontFamily(family);
    }
}

void CreateFontByHand(benchmark::State& state) {
    TextSetup setup;
    if (!setup.open()) {
        state.SkipWithError("the text objects could not be made");
        return;
    }
    for (auto _ : state) {
        const QFont font = HandFont();
        const QFontMetricsF metrics(font);
        benchmark::DoNotOptimize(metrics.height());
    }
}

void LongText(benchmark::State& state) {
    TextSetup setup;
    if (!setup.open()) {
        state.SkipWithError("the text objects could not be made");
        return;
    }
    std::u16string words;
    while (words.size() < static_cast<std::size_t>(state.range(0))) {
        words += u"lantern ";
    }
    words.resize(static_cast<std::size_t>(state.range(0)));
    const std::vector<WCHAR> text = Wide(words);
    const GpRectF rect{0, 0, kWidth, 0};
    for (auto _ : state) {
        GpRectF box{};
        if (GdipMeasureString(setup.graphics, text.data(), -1, setup.font, &rect, setup.format,
                              &box, nullptr, nullptr) != Ok) {
            state.SkipWithError("measuring failed");
            break;
        }
        benchmark::DoNotOptimize(box);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

void RegisterTextBenchmarks() {
    benchmark::RegisterBenchmark("MeasureString/ours", MeasureOurs)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("MeasureString/QTextLayout", MeasureByHand)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("DrawString/ours", DrawOurs)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("DrawString/QTextLayout", DrawByHand)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("CreateFont/ours", CreateFontOurs)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("CreateFont/QFont", CreateFontByHand)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LongText", LongText)
        ->Arg(1 << 16)
        ->Arg(1 << 20)
        ->Unit(benchmark::kMillisecond);
}

} // namespace vellumark::bench
