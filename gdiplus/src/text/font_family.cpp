/*
 * Makes font families from installed fonts, by name or through fontconfig's generic aliases, and
 * answers name, style, metric and Qt-font questions about them. installed() builds one FamilyData
 * per requested name and keeps it in a process-wide table, so later lookups and every clone share
 * its lazily filled caches of Qt face names, design metrics and layout fonts. Each cache is an
 * array indexed by style: four slots by bold and italic through styleIndex, or sixteen by all four
 * style bits for layout fonts.
 */
#include "text/font_family.h"

#include <QHash>
#include <memory>

namespace vellumark::gdiplus {

namespace {

// Slot of a face style in the four-entry caches: regular 0, bold 1, italic 2, bold italic 3.
int styleIndex(FaceStyle face) {
    return (face.bold ? 1 : 0) + (face.italic ? 2 : 0);
}

} // namespace

Result<FontFamily> FontFamily::installed(const QString& name) {
    // Fails before anything touches Qt's font database when no usable application object exists.
    if (Result<void> ready = ensureFontSystem(); !ready) {
        return ready.error();
    }
    // Kept for the life of the process, never destroyed: its Qt fonts must
    // not outlive Qt's own globals.
    static auto& known =
        *std::make_unique<QHash<QString, std::shared_ptr<const FamilyData>>>().release();
    // The cache key is the name as asked, case-folded; the catalogue lookup below also ignores
    // spacing and a bracketed foundry.
    const QString key = name.toCaseFolded();
    if (auto found = known.constFind(key); found != known.cend()) {
        return FontFamily(*found);
    }
    const InstalledFamily* family = InstalledFonts::instance().find(name);
    if (family == nullptr) {
        return Error{FontFamilyNotFound, "no installed family has that name"};
    }
    if (!family->usable()) {
        return Error{NotTrueTypeFont, "the family has no TrueType or OpenType face"};
    }
    auto data = std::make_shared<FamilyData>();
    data->names = family->names;
    data->installed = family;
    // Only usable faces become styles, so isStyleAvailable never offers a style that only a Type 1
    // or bitmap face has.
    for (const InstalledFace* face : family->faces) {
        if (face->usable) {
            data->faces.push_back(FaceStyle{face->bold, face->italic});
        }
    }
    known.insert(key, data);
    return FontFamily(std::move(data));
}

Result<FontFamily> FontFamily::generic(GenericFamily which) {
    if (Result<void> ready = ensureFontSystem(); !ready) {
        return ready.error();
    }
    // Fontconfig's configuration says which installed family stands for
    // each generic one.
    QFont probe;
    // Both the style hint and fontconfig's alias name are set; QRawFont::fromFont then resolves
    // the probe to the concrete family Qt matched, and that family's name goes through
    // installed().
    switch (which) {
    case GenericFamily::SansSerif:
        probe.setStyleHint(QFont::SansSerif);
        probe.setFamilies({QStringLiteral("sans-serif")});
        break;
    case GenericFamily::Serif:
        probe.setStyleHint(QFont::Serif);
        probe.setFamilies({QStringLiteral("serif")});
        break;
    case GenericFamily::Monospace:
        probe.setStyleHint(QFont::Monospace);
        probe.setFamilies({QStringLiteral("monospace")});
        break;
    }
    const QString resolved = QRawFont::fromFont(probe).familyName();
    Result<FontFamily> family = installed(resolved);
    // Any failure of the resolved name, NotTrueTypeFont included, is reported as
    // FontFamilyNotFound.
    if (!family) {
        return Error{FontFamilyNotFound, "no installed family for the generic family"};
    }
    return family;
}

QString FontFamily::name(LANGID language) const {
    const QString tag = languageTag(language);
    // Neutral and unknown languages get the primary name.
    if (tag.isEmpty()) {
        return name();
    }
    for (const LocalizedName& localized : data_->names) {
        if (localized.language.compare(tag, Qt::CaseInsensitive) == 0) {
            return localized.name;
        }
    }
    // A family named for "zh" matches any Chinese language; "en" any English.
    const QString primary = tag.section(QLatin1Char('-'), 0, 0);
    for (const LocalizedName& localized : data_->names) {
        if (localized.language.compare(primary, Qt::CaseInsensitive) == 0) {
            return localized.name;
        }
    }
    return name();
}

bool FontFamily::isStyleAvailable(INT style) const {
    const FaceStyle wanted = faceStyleOf(style);
    for (const FaceStyle& face : data_->faces) {
        // A face serves the wanted style when no bold or italic has to be taken away: with only a
        // regular face every style is available; with only a bold face, regular and italic are
        // not.
        if ((!face.bold || wanted.bold) && (!face.italic || wanted.italic)) {
            return true;
        }
    }
    return false;
}

Result<DesignMetrics> FontFamily::metrics(INT style) const {
    if (!isStyleAvailable(style)) {
        return Error{FontStyleNotFound, "the family has no such style"};
    }
    const FaceStyle wanted = faceStyleOf(style);
    // A reference into the shared cache: filling it below fills the slot for every handle on this
    // family.
    std::optional<DesignMetrics>& cached =
        data_->metrics[static_cast<std::size_t>(styleIndex(wanted))];
    if (cached) {
        return *cached;
    }
    QRawFont face;
    if (data_->privateFaces.empty()) {
        // Installed families take metrics from whatever face Qt loads for the style at 64 pixels.
        face = QRawFont::fromFont(qtFont(style, 64));
    } else {
        // The face nearest the style among the family's own.
        int bestScore = -1;
        // Assumes faces and privateFaces line up index by index. A bold match scores 2 and an
        // italic match 1; the strict comparison keeps the first face of the best score, so asking
        // bold italic of a regular and a bold face picks the bold one (2 against 0).
        for (std::size_t i = 0; i < data_->privateFaces.size(); ++i) {
            const FaceStyle has = data_->faces[i];
            const int score =
                (has.bold == wanted.bold ? 2 : 0) + (has.italic == wanted.italic ? 1 : 0);
            if (score > bestScore) {
                bestScore = score;
                face = data_->privateFaces[i];
            }
        }
    }
    // When the face gives no metrics the slot stays empty, so the next call tries again.
    cached = designMetricsOf(face);
    if (!cached) {
        return Error{NotTrueTypeFont, "the face has no usable metrics"};
    }
    return *cached;
}

QFont FontFamily::cachedQtFont(INT style, int pixelSize) const {
    // One slot per combination of the four style bits, each holding a single size: asking 64 then
    // 32 pixels rebuilds at 32, and asking 64 again rebuilds once more.
    std::optional<QFont>& cached = data_->layoutFonts[static_cast<std::size_t>(style & 0xF)];
    if (!cached || cached->pixelSize() != pixelSize) {
        cached = qtFont(style, pixelSize);
    }
    return *cached;
}

QFont FontFamily::qtFont(INT style, int pixelSize) const {
    QFont font;
    // The primary name stands unless the installed-face lookup below replaces it.
    font.setFamilies({name()});
    if (data_->installed != nullptr) {
        // The face the style asks for, by the names Qt knows it by; a style
        // the face lacks (bold of a regular face) is made by Qt.
        const FaceStyle wanted = faceStyleOf(style);
        std::optional<QtFaceName>& known =
            data_->qtFaces[static_cast<std::size_t>(styleIndex(wanted))];
        if (!known) {
            const InstalledFace* face = nearestFace(*data_->installed, wanted.bold, wanted.italic);
            // With no usable face the primary name is kept and the style name left empty, so Qt
            // chooses by the bold and italic flags alone.
            known = face != nullptr ? qtFaceName(*face) : QtFaceName{name(), QString()};
        }
        font.setFamilies({known->family});
        if (!known->styleName.isEmpty()) {
            font.setStyleName(known->styleName);
        }
    }
    font.setPixelSize(pixelSize);
    // These flags follow the requested style even when a named face is set, which lets Qt
    // synthesize a bold or italic the chosen face lacks.
    font.setBold((style & FontStyleBold) != 0);
    font.setItalic((style & FontStyleItalic) != 0);
    font.setUnderline((style & FontStyleUnderline) != 0);
    font.setStrikeOut((style & FontStyleStrikeout) != 0);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

} // namespace vellumark::gdiplus
