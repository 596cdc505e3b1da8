#include "text/font_system.h"

#include <QGuiApplication>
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
