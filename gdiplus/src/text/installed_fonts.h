// The installed fonts as fontconfig lists them (the system's own set, not
// the fonts private collections register), and the one rule for what an
// installed family is, used by name lookup and by the installed collection
// alike: every name fontconfig knows a face by, typographic ("DejaVu Sans")
// and legacy ("DejaVu Sans Condensed") alike, names the family of the faces
// that carry it, and names carried by exactly the same faces (a family's
// translations) are one family. A family can be used when one of its faces
// is TrueType or OpenType (CFF); Type 1 and bitmap faces never are.
//
// Qt registers faces under names of its own choosing (one name of several,
// sometimes with a foundry in brackets), so the Qt font that draws a face
// is found by trying the face's names and styles and checking what Qt
// loads against the face's own file.
#pragma once

#include "text/font_system.h"

#include <QFont>
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

namespace vellumark::gdiplus {

struct InstalledFace {
    QString file;
    int index = 0; // of the face in its file
    std::vector<QString> families;
    std::vector<QString> familyLanguages; // fontconfig's tag beside each name
    std::vector<QString> styles;
    QString foundry;
    bool usable = false; // TrueType or CFF
    bool bold = false;
    bool italic = false;
    int weight = 80; // fontconfig's scale: 80 regular, 200 bold
    int width = 100; // fontconfig's scale: 100 normal
};

struct InstalledFamily {
    std::vector<LocalizedName> names; // primary first
    std::vector<const InstalledFace*> faces;
    bool usable() const;
};

class InstalledFonts {
public:
    // Read once from fontconfig, on first use; lives as long as the process.
    static const InstalledFonts& instance();

    // The family any of whose names is `name`, compared without regard to
    // case; a Qt family name with a foundry in brackets names its family.
    const InstalledFamily* find(const QString& name) const;
    const std::vector<InstalledFamily>& families() const { return families_; }

private:
    InstalledFonts();

    std::vector<InstalledFace> faces_;
    std::vector<InstalledFamily> families_;
};

// The usable face of the family nearest the style: the style's own
// weight and slant first, then normal width and regular or bold weight.
const InstalledFace* nearestFace(const InstalledFamily& family, bool bold, bool italic);

// What a Qt font needs to draw exactly this face.
struct QtFaceName {
    QString family;
    QString styleName;
};
QtFaceName qtFaceName(const InstalledFace& face);

} // namespace vellumark::gdiplus
