/*
 * Reads the system font set from fontconfig once into a catalogue of faces, groups their names
 * into families, and answers lookups against it. The constructor keeps each face that has a name
 * and a file, maps every folded name to the ascending list of faces carrying it, and merges names
 * with identical lists into one family whose names are ranked so the primary comes first. find and
 * nearestFace read this fixed catalogue; families point into faces_, which never changes after
 * construction. qtFaceName turns one face into the Qt family and style names that load it, by
 * probing Qt and checking what it loaded.
 */
#include "text/installed_fonts.h"

#include <QHash>
#include <QRawFont>
#include <algorithm>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <map>
#include <tuple>

namespace vellumark::gdiplus {

namespace {

// Gives a null QString when fontconfig has no string at that index; stringsOf stops on that.
QString stringOf(FcPattern* pattern, const char* object, int index) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch) {
        return {};
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// The result of FcPatternGetInteger is not checked; callers pass the value they want when the
// property is absent.
int integerOf(FcPattern* pattern, const char* object, int fallback) {
    int value = fallback;
    FcPatternGetInteger(pattern, object, 0, &value);
    return value;
}

// Reads indices 0, 1, 2 and on until one is missing, keeping fontconfig's order.
std::vector<QString> stringsOf(FcPattern* pattern, const char* object) {
    std::vector<QString> values;
    for (int i = 0;; ++i) {
        QString value = stringOf(pattern, object, i);
        if (value.isNull()) {
            return values;
        }
        values.push_back(std::move(value));
    }
}

InstalledFace faceOf(FcPattern* pattern) {
    InstalledFace face;
    face.file = stringOf(pattern, FC_FILE, 0);
    face.index = integerOf(pattern, FC_INDEX, 0);
    face.families = stringsOf(pattern, FC_FAMILY);
    for (std::size_t n = 0; n < face.families.size(); ++n) {
        // Languages are read at the same indices as the names, so familyLanguages[n] tags
        // families[n]; a name with no language gets a null string.
        face.familyLanguages.push_back(stringOf(pattern, FC_FAMILYLANG, static_cast<int>(n)));
    }
    face.styles = stringsOf(pattern, FC_STYLE);
    face.foundry = stringOf(pattern, FC_FOUNDRY, 0);
    const QString format = stringOf(pattern, FC_FONTFORMAT, 0);
    // CFF is OpenType with PostScript outlines; any other format, such as Type 1 or bitmap, leaves
    // the face unusable.
    face.usable = format == QLatin1String("TrueType") || format == QLatin1String("CFF");
    face.weight = integerOf(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    face.width = integerOf(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    // Demibold and heavier count as bold; any slant other than roman, italic or oblique, counts as
    // italic.
    face.bold = face.weight >= FC_WEIGHT_DEMIBOLD;
    face.italic = integerOf(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    return face;
}

QString foldedName(const QString& name) {
    // simplified collapses and trims white space, so "DejaVu  Sans " and "dejavu sans" compare
    // equal.
    return name.simplified().toCaseFolded();
}

// A Qt family name may carry its foundry: "Nimbus Sans [UKWN]".
QString withoutFoundry(const QString& name) {
    const qsizetype bracket = name.lastIndexOf(QLatin1String(" ["));
    // bracket > 0 leaves a name that starts with the bracket untouched; "Nimbus Sans [UKWN]"
    // becomes "Nimbus Sans".
    return bracket > 0 && name.endsWith(QLatin1Char(']')) ? name.left(bracket) : name;
}

} // namespace

bool InstalledFamily::usable() const {
    return std::any_of(faces.begin(), faces.end(),
                       [](const InstalledFace* face) { return face->usable; });
}

const InstalledFonts& InstalledFonts::instance() {
    // Families point to its faces; objects left alive at exit are never
    // destroyed, so nothing reads them after this goes.
    static const InstalledFonts fonts;
    return fonts;
}

InstalledFonts::InstalledFonts() {
    FcFontSet* system = FcConfigGetFonts(nullptr, FcSetSystem);
    if (system == nullptr) {
        return;
    }
    // faces_ is filled only here and never grows afterwards, so the face pointers families keep
    // stay valid.
    faces_.reserve(static_cast<std::size_t>(system->nfont));
    for (int i = 0; i < system->nfont; ++i) {
        InstalledFace face = faceOf(system->fonts[i]);
        // Faces with no family name or no file are left out of the catalogue.
        if (!face.families.empty() && !face.file.isEmpty()) {
            faces_.push_back(std::move(face));
        }
    }

    // Every name with the faces that carry it, and where it first stands
    // among a face's names (fontconfig lists the primary names first).
    struct Named {
        LocalizedName name;
        std::vector<std::size_t> faces;
        std::size_t rank = 0;
        std::size_t firstFace = 0;
    };
    std::map<QString, Named> byName;
    for (std::size_t f = 0; f < faces_.size(); ++f) {
        const InstalledFace& face = faces_[f];
        for (std::size_t n = 0; n < face.families.size(); ++n) {
            const QString key = foldedName(face.families[n]);
            // The first face to carry a name fixes its spelling, language and firstFace; rank then
            // keeps the lowest position the name has in any face's list.
            auto [entry, added] = byName.try_emplace(key);
            Named& named = entry->second;
            if (added) {
                named.name = LocalizedName{face.familyLanguages[n], face.families[n]};
                named.rank = n;
                named.firstFace = f;
            }
            named.rank = std::min(named.rank, n);
            // Faces arrive in ascending order, so this drops a name one face lists twice, and each
            // list stays sorted for use as a map key.
            if (named.faces.empty() || named.faces.back() != f) {
                named.faces.push_back(f);
            }
        }
    }
    // Names carried by the same faces are one family, its names in rank
    // order.
    std::map<std::vector<std::size_t>, std::vector<const Named*>> byFaces;
    for (const auto& [key, named] : byName) {
        // Names with identical face lists form one group; a name carried by one more or one fewer
        // face makes a family of its own, as "DejaVu Sans Condensed" beside "DejaVu Sans".
        byFaces[named.faces].push_back(&named);
    }
    families_.reserve(byFaces.size());
    for (auto& [faceIndices, names] : byFaces) {
        // A name some face lists first comes before names only listed later; ties go to the name
        // whose first face comes earlier.
        std::sort(names.begin(), names.end(), [](const Named* a, const Named* b) {
            return std::tie(a->rank, a->firstFace) < std::tie(b->rank, b->firstFace);
        });
        InstalledFamily family;
        for (const Named* named : names) {
            family.names.push_back(named->name);
        }
        for (std::size_t f : faceIndices) {
            family.faces.push_back(&faces_[f]);
        }
        families_.push_back(std::move(family));
    }
    // Families end sorted case-insensitively by primary name, which fixes which family find
    // returns when two share a name.
    std::sort(
        families_.begin(), families_.end(), [](const InstalledFamily& a, const InstalledFamily& b) {
            return a.names.front().name.compare(b.names.front().name, Qt::CaseInsensitive) < 0;
        });
}

const InstalledFamily* InstalledFonts::find(const QString& name) const {
    const QString wanted = foldedName(withoutFoundry(name));
    // A linear scan folding every name of every family the same way as the wanted one; the first
    // family in sorted order wins.
    for (const InstalledFamily& family : families_) {
        for (const LocalizedName& named : family.names) {
            if (foldedName(named.name) == wanted) {
                return &family;
            }
        }
    }
    return nullptr;
}

const InstalledFace* nearestFace(const InstalledFamily& family, bool bold, bool italic) {
    const InstalledFace* best = nullptr;
    int bestScore = 0;
    for (const InstalledFace* face : family.faces) {
        if (!face->usable) {
            continue;
        }
        // Style mismatches dominate: a wrong weight class costs 1000 and a wrong slant 500, then
        // distance from width 100 and from weight 200 or 80. Wanting bold, a face of weight 210
        // and width 100 scores 10, while a regular face of weight 80 scores 1120.
        const int score = (face->bold == bold ? 0 : 1000) + (face->italic == italic ? 0 : 500) +
                          std::abs(face->width - FC_WIDTH_NORMAL) +
                          std::abs(face->weight - (bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR));
        // The first usable face is taken whatever its score; later ones replace it only with a
        // strictly lower score, and no usable face gives nullptr.
        if (best == nullptr || score < bestScore) {
            best = face;
            bestScore = score;
        }
    }
    return best;
}

QtFaceName qtFaceName(const InstalledFace& face) {
    // The face's own file, when Qt can open it directly (the first face of
    // a file), tells for certain which face a Qt font loaded.
    const QRawFont reference =
        face.index == 0 ? QRawFont(face.file, 64, QFont::PreferNoHinting) : QRawFont();
    const QByteArray referenceHead =
        reference.isValid() ? reference.fontTable("head") : QByteArray();
    const QByteArray referenceName =
        reference.isValid() ? reference.fontTable("name") : QByteArray();
    const auto isFace = [&](const QRawFont& loaded) {
        const QByteArray head = loaded.fontTable("head");
        if (!loaded.isValid() || head.isEmpty()) {
            return false; // not an sfnt face: Type 1 or bitmap
        }
        // With a reference, the loaded face must match its head and name tables byte for byte.
        if (!referenceHead.isEmpty()) {
            return head == referenceHead && loaded.fontTable("name") == referenceName;
        }
        // Otherwise Qt's style name for what it loaded must be one fontconfig lists for the face.
        return std::find(face.styles.begin(), face.styles.end(), loaded.styleName()) !=
               face.styles.end();
    };
    // The most specific names first: legacy names come after typographic
    // ones, and a foundry picks one of several formats of a family.
    std::vector<QString> names;
    // Reversed, so the names fontconfig lists last are tried first; each is followed by its
    // foundry-bracketed form when the face has a foundry.
    for (auto n = face.families.rbegin(); n != face.families.rend(); ++n) {
        names.push_back(*n);
        if (!face.foundry.isEmpty()) {
            names.push_back(*n + QLatin1String(" [") + face.foundry + QLatin1Char(']'));
        }
    }
    // The empty style comes first and asks by the bold and italic flags; the face's style names
    // follow, each set as Qt's style name.
    std::vector<QString> styles{QString()};
    styles.insert(styles.end(), face.styles.begin(), face.styles.end());
    for (const QString& name : names) {
        for (const QString& style : styles) {
            QFont candidate;
            candidate.setFamilies({name});
            candidate.setPixelSize(64);
            candidate.setHintingPreference(QFont::PreferNoHinting);
            if (style.isEmpty()) {
                candidate.setBold(face.bold);
                candidate.setItalic(face.italic);
            } else {
                candidate.setStyleName(style);
            }
            // The first name and style pair whose loaded font passes isFace is returned.
            if (isFace(QRawFont::fromFont(candidate))) {
                return QtFaceName{name, style};
            }
        }
    }
    // When no candidate loads the face, its first name and style name are returned unchecked.
    return QtFaceName{face.families.front(), face.styles.empty() ? QString() : face.styles.front()};
}

} // namespace vellumark::gdiplus
