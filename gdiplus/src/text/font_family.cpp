#include "text/font_family.h"

#include <QFontDatabase>
#include <QHash>

namespace vellumark::gdiplus {

namespace {

std::vector<FaceStyle> installedFaces(const QString& family) {
    std::vector<FaceStyle> faces;
    for (const QString& style : QFontDatabase::styles(family)) {
        faces.push_back(FaceStyle{QFontDatabase::weight(family, style) >= QFont::DemiBold,
                                  QFontDatabase::italic(family, style)});
    }
    if (faces.empty()) { // Qt synthesises what fontconfig does not list
        faces.push_back(FaceStyle{});
    }
    return faces;
}

int styleIndex(FaceStyle face) {
    return (face.bold ? 1 : 0) + (face.italic ? 2 : 0);
}

} // namespace

Result<FontFamily> FontFamily::installed(const QString& name) {
    if (Result<void> ready = ensureFontSystem(); !ready) {
        return ready.error();
    }
    static QHash<QString, std::shared_ptr<const FamilyData>> known;
    const QString key = name.toCaseFolded();
    if (auto found = known.constFind(key); found != known.cend()) {
        return FontFamily(*found);
    }
    std::optional<std::vector<LocalizedName>> names = installedFamilyNames(name);
    if (!names) {
        return Error{FontFamilyNotFound, "no installed family has that name"};
    }
    auto data = std::make_shared<FamilyData>();
    data->names = std::move(*names);
    data->faces = installedFaces(data->names.front().name);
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
    if (!family) {
        return Error{FontFamilyNotFound, "no installed family for the generic family"};
    }
    return family;
}

QString FontFamily::name(LANGID language) const {
    const QString tag = languageTag(language);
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
    std::optional<DesignMetrics>& cached =
        data_->metrics[static_cast<std::size_t>(styleIndex(wanted))];
    if (cached) {
        return *cached;
    }
    QRawFont face;
    if (data_->privateFaces.empty()) {
        face = QRawFont::fromFont(qtFont(style, 64));
    } else {
        // The face nearest the style among the family's own.
        int bestScore = -1;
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
    cached = designMetricsOf(face);
    if (!cached) {
        return Error{NotTrueTypeFont, "the face has no usable metrics"};
    }
    return *cached;
}

QFont FontFamily::cachedQtFont(INT style, int pixelSize) const {
    std::optional<QFont>& cached = data_->layoutFonts[static_cast<std::size_t>(style & 0xF)];
    if (!cached || cached->pixelSize() != pixelSize) {
        cached = qtFont(style, pixelSize);
    }
    return *cached;
}

QFont FontFamily::qtFont(INT style, int pixelSize) const {
    QFont font;
    font.setFamilies({name()});
    font.setPixelSize(pixelSize);
    font.setBold((style & FontStyleBold) != 0);
    font.setItalic((style & FontStyleItalic) != 0);
    font.setUnderline((style & FontStyleUnderline) != 0);
    font.setStrikeOut((style & FontStyleStrikeout) != 0);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

} // namespace vellumark::gdiplus
