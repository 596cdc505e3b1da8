#include "text/text_layout.h"

#include "text/digit_substitution.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace vellumark::gdiplus {

namespace {

// Layout pixels standing for "no limit": within Qt's fixed-point range even
// at the layout size.
constexpr qreal kUnlimitedPixels = 8.0e6;
// World units standing for "no limit" in the clip rectangle.
constexpr qreal kUnlimitedWorld = 1.0e9;
// Trimming looks at no more of a paragraph than this: more could never fit
// on one line anyway.
constexpr int kMaxTrimmedCharacters = 4096;
// Default tab stops, in ems, when the format sets none.
constexpr qreal kDefaultTabEms = 4.0;
constexpr qreal kTolerance = 1e-4;
// Layout pixels within which a line's edge is too close to call from
// advances alone.
constexpr qreal kEdgeMargin = 0.5;
// Slack the line breaker gets on a limited width, in layout pixels (two
// steps of Qt's 1/64-pixel grid): a measured box comes back through a float
// that may round down, and the box must hold the text it was measured for.
constexpr qreal kLineSlack = 2.0 / 64.0;
// Line breaks tried, each earlier than the last, for a line whose last
// character's ink may pass the rectangle's edge.
constexpr int kInkFitAttempts = 8;
// More lines than this is no limit: no text has that many.
constexpr qreal kUnlimitedLines = 1.0e9;

const QString& ellipsis() {
    static const QString text(QChar(0x2026));
    return text;
}

// The text as shown: with a hot-key prefix format, '&' marks the next
// character (underlined when shown) and disappears; "&&" shows one '&'.
struct DisplayText {
    QString text;
    std::vector<int> toSource;
    std::vector<int> underlined;
};

DisplayText displayTextOf(QStringView text, HotkeyPrefix prefix) {
    DisplayText display;
    display.text.reserve(text.size());
    display.toSource.reserve(static_cast<std::size_t>(text.size()) + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (prefix != HotkeyPrefixNone && text[i] == QLatin1Char('&')) {
            if (i + 1 == text.size()) {
                break;
            }
            ++i;
            if (prefix == HotkeyPrefixShow && text[i] != QLatin1Char('&')) {
                display.underlined.push_back(static_cast<int>(display.text.size()));
            }
        }
        display.toSource.push_back(static_cast<int>(i));
        display.text.append(text[i]);
    }
    display.toSource.push_back(static_cast<int>(text.size()));
    return display;
}

// With StringFormatFlagsDisplayFormatControl, each invisible format control
// (zero-width spaces and joiners, direction marks, the soft hyphen: Unicode
// category Cf) is shown as this glyph in its place, so that positions in
// the text stay where they were. Shown, a control no longer steers the
// bidirectional order.
constexpr char16_t kShownFormatControl = u'\u25A1';

void showFormatControls(QString& text) {
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Format) {
            c = QChar(kShownFormatControl);
        }
    }
}

qreal alignmentFactor(StringAlignment alignment) {
    switch (alignment) {
    case StringAlignmentCenter:
        return 0.5;
    case StringAlignmentFar:
        return 1.0;
    default:
        return 0.0;
    }
}

QTextOption optionsFor(const TextFormatSettings& format, qreal scale, bool wrap) {
    QTextOption options;
    options.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    options.setTextDirection(format.has(StringFormatFlagsDirectionRightToLeft) ? Qt::RightToLeft
                                                                               : Qt::LeftToRight);
    // Lines are placed here, not by Qt.
    options.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    options.setUseDesignMetrics(true);
    if (format.tabStops.empty()) {
        options.setTabStopDistance(kDefaultTabEms * Font::kLayoutPixelSize);
    } else {
        QList<QTextOption::Tab> tabs;
        qreal position = static_cast<qreal>(format.firstTabOffset);
        for (REAL distance : format.tabStops) {
            position += static_cast<qreal>(distance);
            tabs.append(QTextOption::Tab(position / scale, QTextOption::LeftTab));
        }
        options.setTabs(tabs);
        options.setTabStopDistance(
            std::max(static_cast<qreal>(format.tabStops.back()) / scale, 1.0));
    }
    return options;
}

QFont layoutFontFor(const Font& font, const TextFormatSettings& format) {
    QFont qtFont = font.layoutFont();
    if (format.has(StringFormatFlagsNoFontFallback)) {
        qtFont.setStyleStrategy(QFont::NoFontMerging);
    }
    return qtFont;
}

// One line of text with no wrapping.
std::shared_ptr<QTextLayout> singleLine(const QString& text, const QFont& font,
                                        const QTextOption& options) {
    auto layout = std::make_shared<QTextLayout>(text, font);
    layout->setTextOption(options);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(kUnlimitedPixels);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return layout;
}

// Where a line's text lies along it, in layout pixels. Trailing white
// space (at the line's end in the paragraph's direction) takes room only
// when `keepTrailing`. Ink of the line's first and last characters beyond
// their advances counts when `fitInk` (the default, without
// StringFormatFlagsNoFitBlackBox): the line then moves so that its glyphs
// stay within the rectangle. Qt counts trailing white space on some lines
// and not on others, and its line breaker always asks for room for the last
// character's ink.
struct LineExtent {
    qreal left = 0;
    qreal width = 0;
};

struct ExtentRules {
    bool rightToLeft = false;
    bool keepTrailing = false;
    bool fitInk = true;
};

// Where the glyphs of [start, end) of the line lie along it: the span of
// their positions and advances, whatever their directions.
std::optional<std::pair<qreal, qreal>> glyphSpan(const QTextLine& line, int start, int end) {
    std::optional<std::pair<qreal, qreal>> span;
    if (end <= start) {
        return span;
    }
    for (const QGlyphRun& run : line.glyphRuns(start, end - start)) {
        const QList<QPointF> positions = run.positions();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
        for (qsizetype g = 0; g < positions.size() && g < advances.size(); ++g) {
            const qreal from = positions[g].x();
            const qreal to = from + advances[g].x();
            span = span ? std::pair(std::min(span->first, std::min(from, to)),
                                    std::max(span->second, std::max(from, to)))
                        : std::pair(std::min(from, to), std::max(from, to));
        }
    }
    return span;
}

// Where the ink of [start, end) of the line reaches along it: the outlines
// of the glyph whose origin lies furthest left and of the one whose advance
// reaches furthest right (a glyph without ink counts as its advance).
std::optional<std::pair<qreal, qreal>> inkSpan(const QTextLine& line, int start, int end) {
    struct EndGlyph {
        qreal at;
        qreal origin;
        QRawFont font;
        quint32 glyph;
    };
    std::optional<EndGlyph> leftmost;
    std::optional<EndGlyph> rightmost;
    if (end <= start) {
        return std::nullopt;
    }
    for (const QGlyphRun& run : line.glyphRuns(start, end - start)) {
        const QList<QPointF> positions = run.positions();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(glyphs);
        for (qsizetype g = 0; g < positions.size() && g < advances.size(); ++g) {
            const qreal from = positions[g].x();
            const qreal to = from + advances[g].x();
            if (!leftmost || from < leftmost->at) {
                leftmost = EndGlyph{from, from, run.rawFont(), glyphs[g]};
            }
            if (!rightmost || to > rightmost->at) {
                rightmost = EndGlyph{to, from, run.rawFont(), glyphs[g]};
            }
        }
    }
    if (!leftmost || !rightmost) {
        return std::nullopt;
    }
    const auto ink = [](const EndGlyph& glyph) {
        const QRectF box = glyph.font.pathForGlyph(glyph.glyph).boundingRect();
        return box.isEmpty() ? std::pair(glyph.at, glyph.at)
                             : std::pair(glyph.origin + box.left(), glyph.origin + box.right());
    };
    return std::pair(ink(*leftmost).first, ink(*rightmost).second);
}

// The advance of white space, as the layout gives it: a run of plain
// spaces (nearly always what ends a line) from the space's own advance.
qreal whiteSpaceAdvance(const QFontMetricsF& metrics, QStringView space) {
    if (std::all_of(space.begin(), space.end(), [](QChar c) { return c == QLatin1Char(' '); })) {
        return static_cast<qreal>(space.size()) * metrics.horizontalAdvance(QLatin1Char(' '));
    }
    return metrics.horizontalAdvance(space.toString());
}

LineExtent extentOf(const QTextLine& line, const QString& text, const QFontMetricsF& metrics,
                    const ExtentRules& rules, qreal lineWidth) {
    const bool rightToLeft = rules.rightToLeft;
    const QRectF natural = line.naturalTextRect();
    const int start = line.textStart();
    const int end = start + line.textLength();
    int content = end;
    while (content > start && text[content - 1].isSpace()) {
        --content;
    }
    qreal left = natural.left();
    qreal right = natural.right();
    if (content < end && !rightToLeft && end == text.size()) {
        // Qt's natural width leaves out the white space a line breaks
        // after, and counts what ends the paragraph if it fits in the line.
        // Near that edge the cursor after the content says where it ends.
        const qreal trailing =
            whiteSpaceAdvance(metrics, QStringView(text).sliced(content, end - content));
        const qreal spare = lineWidth - (natural.width() + trailing);
        if (spare > kEdgeMargin) {
            right = std::max(left, right - trailing);
        } else if (spare > -kEdgeMargin) {
            right = std::clamp(line.cursorToX(content), left, right);
        }
    } else if (content < end && rightToLeft) {
        // Right-to-left lines may mix directions: the content's own glyphs
        // say where it lies.
        const std::optional<std::pair<qreal, qreal>> span = glyphSpan(line, start, content);
        left = span ? span->first : right;
        right = span ? span->second : right;
    }
    // Qt's natural width counts some of the last character's ink (its
    // bearing rounded to a whole pixel): the glyphs' own outlines and
    // advances say where the line's ends are.
    if (rules.fitInk) {
        if (const auto ink = inkSpan(line, start, content)) {
            left = std::min(left, ink->first);
            right = std::max(right, ink->second);
        }
    } else if (const auto advances = glyphSpan(line, start, content)) {
        left = std::max(left, advances->first);
        right = std::min(right, advances->second);
    }
    if (rules.keepTrailing && content < end) {
        const qreal trailing =
            whiteSpaceAdvance(metrics, QStringView(text).sliced(content, end - content));
        (rightToLeft ? left : right) += rightToLeft ? -trailing : trailing;
    }
    return {left, right - left};
}

// The extent of a layout of one unwrapped line.
LineExtent extentOf(const QTextLayout& layout, const QFontMetricsF& metrics,
                    const ExtentRules& rules) {
    if (layout.lineCount() == 0) {
        return {};
    }
    return extentOf(layout.lineAt(0), layout.text(), metrics, rules, kUnlimitedPixels);
}

// Where a trimmed line may be cut in `text`: between whole characters
// (grapheme clusters), or, for word trimming, where lines may break (after
// white space, as Qt's layout breaks, and wherever the Unicode line
// breaking rules allow, as between ideographs), less the white space before
// the break. Ascending, 0 first.
std::vector<int> cutPositions(const QString& text, QTextBoundaryFinder::BoundaryType type) {
    std::vector<int> cuts{0};
    QTextBoundaryFinder finder(type, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        cuts.push_back(static_cast<int>(at));
    }
    if (type == QTextBoundaryFinder::Line) {
        for (qsizetype at = 1; at < text.size(); ++at) {
            if (text[at - 1].isSpace() && !text[at].isSpace()) {
                cuts.push_back(static_cast<int>(at));
            }
        }
        for (int& cut : cuts) {
            while (cut > 0 && text[cut - 1].isSpace()) {
                --cut;
            }
        }
        std::sort(cuts.begin(), cuts.end());
    }
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

// The largest n in [low, high] for which fits(n) holds, fits being
// monotonic and fits(low) assumed.
template <typename Fits> int largestFitting(int low, int high, Fits&& fits) {
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

} // namespace

TextLayout TextLayout::lay(QStringView text, const Font& font, qreal emWorld,
                           const TextFormatSettings& format, const QRectF& rect) {
    TextLayout out;
    const bool vertical = format.has(StringFormatFlagsDirectionVertical);
    const bool wrap = !format.has(StringFormatFlagsNoWrap);
    out.scale_ = emWorld / Font::kLayoutPixelSize;
    out.lineSpacing_ = font.lineSpacing(emWorld);
    out.ascent_ = font.ascent(emWorld);
    out.padding_ = format.padded ? emWorld / 6.0 : 0.0;
    const qreal frameWidth = vertical ? rect.height() : rect.width();
    const qreal frameHeight = vertical ? rect.width() : rect.height();
    out.frame_ = vertical ? QTransform(0, 1, -1, 0, rect.x() + rect.width(), rect.y())
                          : QTransform::fromTranslate(rect.x(), rect.y());
    const bool widthLimited = frameWidth > 0;
    const qreal available = std::max(frameWidth - 2 * out.padding_, 0.0);
    const qreal lineWidth = widthLimited && wrap
                                ? std::min(available / out.scale_ + kLineSlack, kUnlimitedPixels)
                                : kUnlimitedPixels;
    std::optional<std::size_t> maxLines;
    if (frameHeight > 0 && out.lineSpacing_ > 0 &&
        frameHeight / out.lineSpacing_ < kUnlimitedLines) {
        const qreal fit = frameHeight / out.lineSpacing_;
        maxLines = static_cast<std::size_t>(format.has(StringFormatFlagsLineLimit)
                                                ? std::floor(fit + kTolerance)
                                                : std::ceil(fit - kTolerance));
    }
    const bool rightToLeft = format.has(StringFormatFlagsDirectionRightToLeft);
    const ExtentRules rules{rightToLeft, format.has(StringFormatFlagsMeasureTrailingSpaces),
                            !format.has(StringFormatFlagsNoFitBlackBox)};

    DisplayText display = displayTextOf(text, format.hotkeyPrefix);
    out.displayToSource_ = std::move(display.toSource);
    out.sourceToDisplay_.assign(static_cast<std::size_t>(text.size()) + 1, 0);
    {
        std::size_t shown = 0;
        for (std::size_t source = 0; source < out.sourceToDisplay_.size(); ++source) {
            while (out.displayToSource_[shown] < static_cast<int>(source)) {
                ++shown;
            }
            out.sourceToDisplay_[source] = static_cast<int>(shown);
        }
    }
    QString shownText = std::move(display.text);
    substituteDigits(shownText, format.digitLanguage, format.digitSubstitute);
    if (format.has(StringFormatFlagsDisplayFormatControl)) {
        showFormatControls(shownText);
    }
    out.hotkeys_ = std::move(display.underlined);
    out.underline_ = (font.style() & FontStyleUnderline) != 0;
    out.strikeOut_ = (font.style() & FontStyleStrikeout) != 0;
    {
        // A font without the tables gets a tenth and a twentieth of the em.
        const DesignMetrics& metrics = font.metrics();
        const qreal perUnit = emWorld / metrics.emHeight;
        out.underlineOffset_ =
            metrics.underlineThickness > 0 ? metrics.underlineOffset * perUnit : emWorld / 10;
        out.strikeOutOffset_ =
            metrics.strikeoutThickness > 0 ? metrics.strikeoutOffset * perUnit : -emWorld / 4;
        out.decorationThickness_ =
            metrics.underlineThickness > 0 ? metrics.underlineThickness * perUnit : emWorld / 20;
    }
    const QFont qtFont = layoutFontFor(font, format);
    const QFontMetricsF metrics(qtFont);
    const QTextOption options = optionsFor(format, out.scale_, wrap);
    // The most ink any character of the font puts beyond its advance: room
    // the line breaker is offered when the ink need not fit.
    const qreal inkAllowance = rules.fitInk ? 0.0 : std::max(0.0, -metrics.minRightBearing());

    // Paragraphs, split at line feeds (a carriage return before one goes
    // with it), each shaped and broken into lines by Qt.
    bool overflow = false;
    const int textEnd = static_cast<int>(shownText.size());
    int start = 0;
    while (!shownText.isEmpty()) {
        int next = static_cast<int>(shownText.indexOf(QLatin1Char('\n'), start));
        const bool lastParagraph = next < 0;
        next = lastParagraph ? textEnd : next;
        int end = next;
        if (end > start && shownText[end - 1] == QLatin1Char('\r')) {
            --end;
        }
        next = lastParagraph ? textEnd : next + 1;
        if (maxLines && out.lines_.size() >= *maxLines) {
            overflow = true;
            break;
        }
        auto layout = std::make_shared<QTextLayout>(shownText.mid(start, end - start), qtFont);
        layout->setTextOption(options);
        layout->beginLayout();
        int laidTo = start;
        for (;;) {
            if (maxLines && out.lines_.size() >= *maxLines) {
                overflow = laidTo < end || !lastParagraph;
                break;
            }
            QTextLine line = layout->createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLineWidth(lineWidth);
            if (!rules.fitInk && lineWidth < kUnlimitedPixels) {
                // Qt's breaker still asks for room for the last character's
                // ink; without the fit, a line may take it beyond the
                // rectangle as long as its advances stay within.
                // Each try that ends too wide asks for a shorter line.
                bool fits = false;
                qreal tried = lineWidth + inkAllowance;
                for (int attempt = 0; attempt < kInkFitAttempts && tried > lineWidth; ++attempt) {
                    line.setLineWidth(tried);
                    const qreal width =
                        extentOf(line, layout->text(), metrics, rules, lineWidth).width;
                    fits = width <= lineWidth;
                    if (fits) {
                        break;
                    }
                    tried = std::min(tried, width) - kTolerance;
                }
                if (!fits) {
                    line.setLineWidth(lineWidth);
                }
            }
            line.setPosition(QPointF(0, 0));
            Line placed;
            placed.layout = layout;
            placed.lineIndex = line.lineNumber();
            placed.layoutStart = start;
            placed.displayStart = start + line.textStart();
            placed.displayEnd = placed.displayStart + line.textLength();
            placed.paragraphEnd = end;
            placed.paragraphNext = next;
            const LineExtent extent = extentOf(line, layout->text(), metrics, rules, lineWidth);
            placed.left = extent.left;
            placed.width = extent.width * out.scale_;
            laidTo = placed.displayEnd;
            out.lines_.push_back(std::move(placed));
        }
        layout->endLayout();
        if (overflow || lastParagraph) {
            break;
        }
        start = next;
    }

    // Trimming: the last line when text is left over, and with no wrapping
    // every line too wide for the rectangle.
    const StringTrimming trimming = format.trimming;
    const QTextOption oneLine = optionsFor(format, out.scale_, false);
    for (std::size_t i = 0; i < out.lines_.size() && trimming != StringTrimmingNone; ++i) {
        Line& line = out.lines_[i];
        const bool cutShort = overflow && i + 1 == out.lines_.size();
        const bool tooWide = !wrap && widthLimited && line.width > available + kTolerance;
        if (!(cutShort || tooWide) || (trimming == StringTrimmingWord && !tooWide)) {
            continue;
        }
        const QString rest =
            shownText.mid(line.displayStart,
                          std::min(line.paragraphEnd - line.displayStart, kMaxTrimmedCharacters));
        const auto fits = [&](const QString& candidate) {
            const auto shown = singleLine(candidate, qtFont, oneLine);
            return extentOf(*shown, metrics, rules).width * out.scale_ <= available + kTolerance;
        };
        const int restLength = static_cast<int>(rest.size());
        const std::vector<int> characters = cutPositions(rest, QTextBoundaryFinder::Grapheme);
        // The longest head, ending at one of `cuts`, for which `fits` holds
        // with what follows it; 0 when none does.
        const auto longestHead = [&](const std::vector<int>& cuts, int limit,
                                     const QString& after) {
            const auto end = std::upper_bound(cuts.begin(), cuts.end(), limit);
            const int count = static_cast<int>(end - cuts.begin());
            const int index = largestFitting(0, count - 1, [&](int n) {
                return fits(rest.left(cuts[static_cast<std::size_t>(n)]) + after);
            });
            return cuts[static_cast<std::size_t>(index)];
        };
        // Words that fit, or whole characters when not even one word does.
        const auto longestWords = [&](const QString& after) {
            const int words =
                longestHead(cutPositions(rest, QTextBoundaryFinder::Line), restLength, after);
            return words > 0 ? words : longestHead(characters, restLength, after);
        };
        int head = 0;
        int tail = restLength; // index in `rest` where the kept tail starts
        bool withEllipsis = true;
        switch (trimming) {
        case StringTrimmingCharacter:
            withEllipsis = false;
            head = longestHead(characters, restLength, QString());
            break;
        case StringTrimmingWord:
            withEllipsis = false;
            head = longestWords(QString());
            break;
        case StringTrimmingEllipsisCharacter:
            head = longestHead(characters, restLength, ellipsis());
            break;
        case StringTrimmingEllipsisWord:
            head = longestWords(ellipsis());
            break;
        default: { // the ellipsis goes in the middle, keeping the last path part
            const int separator = static_cast<int>(
                std::max(rest.lastIndexOf(QLatin1Char('/')), rest.lastIndexOf(QLatin1Char('\\'))));
            tail = separator > 0 ? separator : restLength;
            const QString kept = rest.mid(tail);
            head = longestHead(characters, tail, ellipsis() + kept);
            if (head == 0 && !fits(ellipsis() + kept)) {
                // Not even the last part fits: keep as much of its end as
                // does, from a character boundary.
                // Cuts from `tail` on, the last one standing for the end.
                std::vector<int> tails(std::lower_bound(characters.begin(), characters.end(), tail),
                                       characters.end());
                tails.push_back(restLength);
                // Shorter ends fit more easily: the first cut that fits,
                // found from the end backwards.
                const int count = static_cast<int>(tails.size());
                const int fromEnd = largestFitting(0, count - 1, [&](int n) {
                    return fits(ellipsis() +
                                rest.mid(tails[static_cast<std::size_t>(count - 1 - n)]));
                });
                tail = tails[static_cast<std::size_t>(count - 1 - fromEnd)];
            }
            break;
        }
        }
        const QString shown =
            rest.left(head) + (withEllipsis ? ellipsis() : QString()) + rest.mid(tail);
        line.layout = singleLine(shown, qtFont, oneLine);
        line.lineIndex = 0;
        line.trimmed = true;
        line.keptHead = head;
        line.ellipsisLength = withEllipsis ? static_cast<int>(ellipsis().size()) : 0;
        line.tailStart = line.displayStart + tail;
        line.displayEnd =
            tail < restLength ? line.displayStart + restLength : line.displayStart + head;
        const LineExtent extent = extentOf(*line.layout, metrics, rules);
        line.left = extent.left;
        line.width = extent.width * out.scale_;
    }

    // Placement: alignment along the lines (mirrored for right-to-left
    // text), line alignment across them. An unlimited dimension aligns
    // about the rectangle's edge.
    qreal along = alignmentFactor(format.align);
    if (rightToLeft) {
        along = 1.0 - along;
    }
    const qreal total = static_cast<qreal>(out.lines_.size()) * out.lineSpacing_;
    const qreal top = (std::max(frameHeight, 0.0) - total) * alignmentFactor(format.lineAlign);
    QRectF box;
    for (std::size_t i = 0; i < out.lines_.size(); ++i) {
        Line& line = out.lines_[i];
        line.u = out.padding_ + (std::max(frameWidth, 0.0) - 2 * out.padding_ - line.width) * along;
        line.v = top + static_cast<qreal>(i) * out.lineSpacing_;
        box |=
            QRectF(line.u - out.padding_, line.v, line.width + 2 * out.padding_, out.lineSpacing_);
    }
    if (out.lines_.empty()) {
        out.boundingBox_ = QRectF(rect.topLeft(), QSizeF(0, 0));
    } else {
        // The box never reaches out of a limited rectangle.
        if (frameWidth > 0) {
            box.setLeft(std::max(box.left(), 0.0));
            box.setRight(std::min(box.right(), frameWidth));
        }
        if (frameHeight > 0) {
            box.setTop(std::max(box.top(), 0.0));
            box.setBottom(std::min(box.bottom(), frameHeight));
        }
        out.boundingBox_ = out.frame_.mapRect(box);
        const Line& last = out.lines_.back();
        const int shownEnd = !last.trimmed && last.displayEnd >= last.paragraphEnd
                                 ? last.paragraphNext
                                 : last.displayEnd;
        out.codepointsFitted_ = out.displayToSource_[static_cast<std::size_t>(shownEnd)];
    }
    if (!format.has(StringFormatFlagsNoClip) && (frameWidth > 0 || frameHeight > 0)) {
        const QRectF frameClip(frameWidth > 0 ? 0.0 : -kUnlimitedWorld,
                               frameHeight > 0 ? 0.0 : -kUnlimitedWorld,
                               frameWidth > 0 ? frameWidth : 2 * kUnlimitedWorld,
                               frameHeight > 0 ? frameHeight : 2 * kUnlimitedWorld);
        out.clipRect_ = out.frame_.mapRect(frameClip);
    }
    return out;
}

std::vector<PlacedGlyphs> TextLayout::glyphRuns() const {
    std::vector<PlacedGlyphs> runs;
    for (const Line& line : lines_) {
        const QTextLine qtLine = line.layout->lineAt(line.lineIndex);
        // Qt puts the baseline at its own ascent; ours is the family's.
        const QTransform toFrame(scale_, 0, 0, scale_, line.u - line.left * scale_,
                                 line.v + ascent_ - qtLine.ascent() * scale_);
        const QTransform toWorld = toFrame * frame_;
        for (QGlyphRun& run : qtLine.glyphRuns()) {
            // Decorations are drawn from decorations(), in the family's
            // metrics.
            run.setUnderline(false);
            run.setStrikeOut(false);
            run.setOverline(false);
            runs.push_back(PlacedGlyphs{std::move(run), toWorld});
        }
    }
    return runs;
}

QPainterPath TextLayout::decorations() const {
    QPainterPath area;
    const auto addLine = [&](qreal u, qreal length, qreal v) {
        if (length > 0) {
            area.addRect(QRectF(u, v - decorationThickness_ / 2, length, decorationThickness_));
        }
    };
    for (const Line& line : lines_) {
        const qreal baseline = line.v + ascent_;
        if (underline_) {
            addLine(line.u, line.width, baseline + underlineOffset_);
        }
        if (strikeOut_) {
            addLine(line.u, line.width, baseline + strikeOutOffset_);
        }
        for (int hotkey : hotkeys_) {
            if (hotkey < line.displayStart || hotkey >= line.displayEnd) {
                continue;
            }
            const std::optional<int> index = layoutIndex(line, hotkey);
            if (!index) {
                continue;
            }
            const QTextLine qtLine = line.layout->lineAt(line.lineIndex);
            const qreal x1 = qtLine.cursorToX(*index);
            const qreal x2 = qtLine.cursorToX(*index + 1);
            addLine(line.u + (std::min(x1, x2) - line.left) * scale_, std::abs(x2 - x1) * scale_,
                    baseline + underlineOffset_);
        }
    }
    area.setFillRule(Qt::WindingFill);
    return frame_.map(area);
}

std::optional<int> TextLayout::layoutIndex(const Line& line, int displayIndex) const {
    if (!line.trimmed) {
        return displayIndex - line.layoutStart;
    }
    if (displayIndex <= line.displayStart + line.keptHead) {
        return displayIndex - line.displayStart;
    }
    if (displayIndex < line.tailStart) { // hidden behind the ellipsis
        return line.keptHead + line.ellipsisLength;
    }
    return line.keptHead + line.ellipsisLength + (displayIndex - line.tailStart);
}

std::vector<QRectF> TextLayout::rangeRects(int first, int length) const {
    std::vector<QRectF> rects;
    const int sourceEnd = static_cast<int>(sourceToDisplay_.size()) - 1;
    if (length <= 0 || first < 0 || first >= sourceEnd) {
        return rects;
    }
    const int from = sourceToDisplay_[static_cast<std::size_t>(first)];
    const int to = sourceToDisplay_[static_cast<std::size_t>(std::min(first + length, sourceEnd))];
    for (const Line& line : lines_) {
        const int start = std::max(from, line.displayStart);
        const int end = std::min(to, line.displayEnd);
        if (start >= end) {
            continue;
        }
        const std::optional<int> startIndex = layoutIndex(line, start);
        const std::optional<int> endIndex = layoutIndex(line, end);
        if (!startIndex || !endIndex) {
            continue;
        }
        const QTextLine qtLine = line.layout->lineAt(line.lineIndex);
        const qreal x1 = qtLine.cursorToX(*startIndex);
        const qreal x2 = qtLine.cursorToX(*endIndex);
        const QRectF inFrame(line.u + (std::min(x1, x2) - line.left) * scale_, line.v,
                             std::abs(x2 - x1) * scale_, lineSpacing_);
        rects.push_back(frame_.mapRect(inFrame));
    }
    return rects;
}

} // namespace vellumark::gdiplus
