// Qt's font database needs a QGuiApplication. A host that uses Qt has one
// already; for any other host the library starts an offscreen one of its own
// at the first text call and keeps it for the life of the process (Qt allows
// one application object per process, so it cannot come and go with the
// library's start-ups).
#pragma once

#include "core/result.h"

#include <QString>
#include <optional>
#include <vector>

namespace vellumark::gdiplus {

// Succeeds once fonts can be used; GenericError when the host runs a
// QCoreApplication, which has no font database.
Result<void> ensureFontSystem();

// One name of a family and the fontconfig language tag it is in ("en",
// "zh-cn"); the first is the primary name.
struct LocalizedName {
    QString language;
    QString name;
};

// The fontconfig language tag of a Windows language identifier ("zh-cn" for
// 0x0804), or an empty string for the neutral language and unknown ones.
QString languageTag(LANGID language);

} // namespace vellumark::gdiplus
