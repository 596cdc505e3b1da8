/*
 * Loads font bytes into Qt's application font database and groups their faces into families for
 * private collections; the installed collection answers from the system's families instead. A
 * PrivateFontFile owns one database registration and removes it when destroyed, so the font stays
 * registered while any collection, family or font holds the shared pointer. addFile merges a
 * file's faces into the family of the same name, compared case-insensitively, and families and
 * find read privateFamilies_ for a private collection.
 */
#include "text/font_collection.h"

#include <QFontDatabase>
#include <algorithm>

namespace vellumark::gdiplus {

namespace {

// sfnt versions of TrueType and OpenType fonts and of font collections.
bool hasFontSignature(const QByteArray& bytes) {
    // Only the first four bytes are compared against the sfnt tags; data under twelve bytes is
    // refused outright.
    if (bytes.size() < 12) {
        return false;
    }
    const QByteArray tag = bytes.first(4);
    return tag == QByteArray("\x00\x01\x00\x00", 4) || tag == "OTTO" || tag == "true" ||
           tag == "ttcf";
}

FaceStyle faceStyleOf(const QRawFont& face) {
    // DemiBold or heavier counts as bold, and any style other than normal (italic or oblique)
    // counts as italic.
    return FaceStyle{face.weight() >= QFont::DemiBold, face.style() != QFont::StyleNormal};
}

} // namespace

Result<std::shared_ptr<const PrivateFontFile>> PrivateFontFile::load(const QByteArray& bytes) {
    if (Result<void> ready = ensureFontSystem(); !ready) {
        return ready.error();
    }
    // The size limit and the signature are checked before any parsing or registration.
    if (bytes.size() > kMaxFontBytes) {
        return Error{OutOfMemory, "font data too large"};
    }
    if (!hasFontSignature(bytes)) {
        return Error{NotTrueTypeFont, "not TrueType or OpenType data"};
    }
    QRawFont face(bytes, 64, QFont::PreferNoHinting);
    // The face is opened and its metrics parsed before registering, so data that designMetricsOf
    // cannot read never enters the database.
    if (!face.isValid() || !designMetricsOf(face)) {
        return Error{NotTrueTypeFont, "unreadable font data"};
    }
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    if (id < 0) {
        return Error{NotTrueTypeFont, "the font database refused the data"};
    }
    QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        // No PrivateFontFile will own this id to remove it later, so a registration that names no
        // family is removed here.
        QFontDatabase::removeApplicationFont(id);
        return Error{NotTrueTypeFont, "the font names no family"};
    }
    // make_shared needs a public constructor, but the Registered tag is private, so only code
    // inside the class can call it.
    return std::shared_ptr<const PrivateFontFile>(
        std::make_shared<PrivateFontFile>(Registered{}, id, std::move(families), std::move(face)));
}

PrivateFontFile::~PrivateFontFile() {
    QFontDatabase::removeApplicationFont(id_);
}

Result<void> FontCollection::addFile(std::shared_ptr<const PrivateFontFile> file) {
    for (const QString& name : file->families()) {
        // A family already in the collection is matched by its first name, compared
        // case-insensitively.
        auto same = std::find_if(privateFamilies_.begin(), privateFamilies_.end(),
                                 [&](const std::shared_ptr<FamilyData>& family) {
                                     return family->names.front().name.compare(
                                                name, Qt::CaseInsensitive) == 0;
                                 });
        std::shared_ptr<FamilyData> family;
        if (same == privateFamilies_.end()) {
            family = std::make_shared<FamilyData>();
            family->names.push_back(LocalizedName{QString(), name});
            privateFamilies_.push_back(family);
        } else {
            // Families handed out already keep the data they were given.
            family = std::make_shared<FamilyData>(**same);
            family->metrics = {};
            *same = family;
        }
        // Each added file appends one entry to faces, privateFaces and files alike.
        family->faces.push_back(faceStyleOf(file->face()));
        family->privateFaces.push_back(file->face());
        family->files.push_back(file);
    }
    return success();
}

Result<std::vector<FontFamily>> FontCollection::families() const {
    std::vector<FontFamily> list;
    // A private collection lists its families in the order they were added, without touching the
    // font system.
    if (private_) {
        for (const std::shared_ptr<FamilyData>& family : privateFamilies_) {
            list.emplace_back(family);
        }
        return list;
    }
    if (Result<void> ready = ensureFontSystem(); !ready) {
        return ready.error();
    }
    // Each family once, by its primary name; families with no usable face
    // are not listed.
    for (const InstalledFamily& installed : InstalledFonts::instance().families()) {
        if (!installed.usable()) {
            continue;
        }
        // A family that fails to open is skipped, not allowed to fail the whole list.
        Result<FontFamily> family = FontFamily::installed(installed.names.front().name);
        if (family) {
            list.push_back(std::move(*family));
        }
    }
    return list;
}

Result<FontFamily> FontCollection::find(const QString& name) const {
    if (!private_) {
        return FontFamily::installed(name);
    }
    for (const std::shared_ptr<FamilyData>& family : privateFamilies_) {
        // Only each family's first name is compared, case-insensitively, and the first match wins.
        if (family->names.front().name.compare(name, Qt::CaseInsensitive) == 0) {
            return FontFamily(family);
        }
    }
    return Error{FontFamilyNotFound, "the collection has no family of that name"};
}

} // namespace vellumark::gdiplus
