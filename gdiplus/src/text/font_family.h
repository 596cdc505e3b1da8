// A font family: an installed family found through fontconfig, or one loaded
// into a private collection. Families are cheap handles on shared data, so
// clones, fonts and the families a font hands back all share one set of
// names, faces and cached metrics.
#pragma once

#include "core/object.h"
#include "core/result.h"
#include "gdiplus/gdiplus.h"
#include "text/design_metrics.h"
#include "text/font_system.h"
#include "text/installed_fonts.h"

#include <QFont>
#include <QRawFont>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace vellumark::gdiplus {

class PrivateFontFile;

// Whether a face is bold and italic; the two style bits that choose a face.
struct FaceStyle {
    bool bold = false;
    bool italic = false;
};

struct FamilyData {
    // The names, primary first; for private families the primary one is what
    // Qt matches.
    std::vector<LocalizedName> names;
    // Installed families: the catalogue's family, and the Qt names of its
    // faces by style (bold + 2 x italic), found on first use.
    const InstalledFamily* installed = nullptr;
    mutable std::array<std::optional<QtFaceName>, 4> qtFaces;
    // The faces the family has. A style is available when a face can be
    // made into it by emboldening or slanting (never the reverse).
    std::vector<FaceStyle> faces;
    // Private families: the loaded faces, and what keeps them registered.
    std::vector<QRawFont> privateFaces;
    std::vector<std::shared_ptr<const PrivateFontFile>> files;
    // Metrics by face style (bold + 2 x italic), filled on first use; the
    // library lock guards them.
    mutable std::array<std::optional<DesignMetrics>, 4> metrics;
    // Qt fonts at the layout size by style (all four style bits), made on
    // first use; the library lock guards them.
    mutable std::array<std::optional<QFont>, 16> layoutFonts;
};

enum class GenericFamily { SansSerif, Serif, Monospace };

class FontFamily final : public Object {
public:
    static constexpr ObjectKind kKind = ObjectKind::FontFamily;

    explicit FontFamily(std::shared_ptr<const FamilyData> data) : data_(std::move(data)) {}

    // FontFamilyNotFound when no installed family has the name,
    // NotTrueTypeFont when it has no TrueType or OpenType face. Families
    // found once are remembered for the life of the process.
    static Result<FontFamily> installed(const QString& name);
    static Result<FontFamily> generic(GenericFamily which);

    ObjectKind kind() const override { return kKind; }
    FontFamily clone() const { return FontFamily(data_); }
    const std::shared_ptr<const FamilyData>& data() const { return data_; }

    const QString& name() const { return data_->names.front().name; }
    // The name in the language, or the primary name.
    QString name(LANGID language) const;
    bool isStyleAvailable(INT style) const;
    // FontStyleNotFound for a style the family does not have.
    Result<DesignMetrics> metrics(INT style) const;
    // A Qt font of the family at `pixelSize`, with the style's bold, italic,
    // underline and strikeout.
    QFont qtFont(INT style, int pixelSize) const;
    // qtFont at `pixelSize`, remembered for the family.
    QFont cachedQtFont(INT style, int pixelSize) const;

    FontFamily(const FontFamily&) = default;
    FontFamily(FontFamily&&) = default;

private:
    std::shared_ptr<const FamilyData> data_;
};

inline FaceStyle faceStyleOf(INT style) {
    return FaceStyle{(style & FontStyleBold) != 0, (style & FontStyleItalic) != 0};
}

} // namespace vellumark::gdiplus
