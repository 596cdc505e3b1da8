#include "text/font_system.h"

#include <QGuiApplication>
#include <fontconfig/fontconfig.h>
#include <memory>

namespace vellumark::gdiplus {

namespace {

// The arguments of the application object the library starts; Qt keeps
// references to them.
int ownArgc = 3;
char ownProgram[] = "vellumark-gdiplus";
char ownPlatformOption[] = "-platform";
char ownPlatform[] = "offscreen";
char* ownArgv[] = {ownProgram, ownPlatformOption, ownPlatform, nullptr};

} // namespace

Result<void> ensureFontSystem() {
    if (QCoreApplication::instance() == nullptr) {
        // Never destroyed: Qt's own globals are gone by the time static
        // destructors run, and a second application object may not follow.
        static QGuiApplication* const own =
            std::make_unique<QGuiApplication>(ownArgc, ownArgv).release();
        (void)own;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return Error{GenericError, "the host's application object has no font database"};
    }
    return success();
}

std::optional<std::vector<LocalizedName>> installedFamilyNames(const QString& name) {
    if (name.isEmpty()) {
        return std::nullopt;
    }
    // Fontconfig knows every name of a family with its language; Qt learns
    // a family's other names only once it has listed every family, so the
    // names come from fontconfig.
    std::vector<LocalizedName> names;
    const QByteArray utf8 = name.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
    if (pattern != nullptr && wanted != nullptr) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
        if (FcFontSet* fonts = FcFontList(nullptr, pattern, wanted)) {
            if (fonts->nfont > 0) {
                FcChar8* family = nullptr;
                for (int i = 0;
                     FcPatternGetString(fonts->fonts[0], FC_FAMILY, i, &family) == FcResultMatch;
                     ++i) {
                    FcChar8* language = nullptr;
                    const bool hasLanguage = FcPatternGetString(fonts->fonts[0], FC_FAMILYLANG, i,
                                                                &language) == FcResultMatch;
                    names.push_back(LocalizedName{
                        hasLanguage ? QString::fromUtf8(reinterpret_cast<char*>(language))
                                    : QString(),
                        QString::fromUtf8(reinterpret_cast<char*>(family))});
                }
            }
            FcFontSetDestroy(fonts);
        }
    }
    if (wanted != nullptr) {
        FcObjectSetDestroy(wanted);
    }
    if (pattern != nullptr) {
        FcPatternDestroy(pattern);
    }
    // Qt also knows fontconfig's aliases ("Sans Serif") and the families of
    // fonts that private collections registered; neither is an installed
    // family.
    if (names.empty()) {
        return std::nullopt;
    }
    return names;
}

QString languageTag(LANGID language) {
    struct Tag {
        LANGID language;
        const char* tag;
    };
    // Languages with their own family names in common fonts; for the others
    // the primary language alone decides.
    static constexpr Tag kExact[] = {{0x0804, "zh-cn"},
                                     {0x0404, "zh-tw"},
                                     {0x0C04, "zh-hk"},
                                     {0x1004, "zh-sg"},
                                     {0x1404, "zh-mo"}};
    static constexpr Tag kPrimary[] = {{0x09, "en"}, {0x11, "ja"}, {0x12, "ko"}, {0x07, "de"},
                                       {0x0C, "fr"}, {0x0A, "es"}, {0x10, "it"}, {0x19, "ru"},
                                       {0x16, "pt"}, {0x13, "nl"}, {0x1D, "sv"}, {0x15, "pl"}};
    for (const Tag& tag : kExact) {
        if (tag.language == language) {
            return QString::fromLatin1(tag.tag);
        }
    }
    const LANGID primary = language & 0x3FF;
    if (primary == 0x04) {
        return QStringLiteral("zh-cn");
    }
    for (const Tag& tag : kPrimary) {
        if (tag.language == primary) {
            return QString::fromLatin1(tag.tag);
        }
    }
    return QString();
}

} // namespace vellumark::gdiplus
