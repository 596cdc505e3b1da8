// A font: a family, an em size in a unit, and a style. Sizes in world units
// follow the surface's world transform; the other units are physical and
// become world units through the surface's page unit and resolution.
#pragma once

#include "core/object.h"
#include "core/result.h"
#include "gdiplus/gdiplus.h"
#include "text/font_family.h"

#include <QFont>

namespace vellumark::gdiplus {

class Graphics;

class Font final : public Object {
public:
    static constexpr ObjectKind kKind = ObjectKind::Font;

    // Text is laid out with Qt fonts of this pixel size and scaled to the
    // em size: positions are exact to 1/4096 of the em, and FreeType keeps
    // the advances of this size cached (it does not for large sizes).
    static constexpr int kLayoutPixelSize = 64;

    // The caller checks the size, style and unit; FontStyleNotFound when the
    // family lacks the style.
    static Result<Font> create(const FontFamily& family, REAL emSize, INT style, GpUnit unit);

    ObjectKind kind() const override { return kKind; }
    Font clone() const { return Font(*this); }

    const std::shared_ptr<const FamilyData>& family() const { return family_; }
    FontFamily familyObject() const { return FontFamily(family_); }
    REAL size() const { return emSize_; }
    INT style() const { return style_; }
    GpUnit unit() const { return unit_; }
    const DesignMetrics& metrics() const { return metrics_; }

    // The em size in device pixels at a resolution (world units count as
    // pixels).
    qreal emPixels(REAL dpi) const;
    // The em size in the world units of the surface.
    qreal emWorld(const Graphics& graphics) const;
    // Line spacing for an em size.
    qreal lineSpacing(qreal em) const { return em * metrics_.lineSpacing / metrics_.emHeight; }
    qreal ascent(qreal em) const { return em * metrics_.cellAscent / metrics_.emHeight; }
    qreal descent(qreal em) const { return em * metrics_.cellDescent / metrics_.emHeight; }
    // The Qt font text is laid out with (kLayoutPixelSize).
    const QFont& layoutFont() const { return layoutFont_; }

private:
    Font(std::shared_ptr<const FamilyData> family, REAL emSize, INT style, GpUnit unit,
         DesignMetrics metrics, QFont layoutFont)
        : family_(std::move(family)), emSize_(emSize), style_(style), unit_(unit),
          metrics_(metrics), layoutFont_(std::move(layoutFont)) {}

public:
    Font(const Font&) = default;
    Font(Font&&) = default;

private:
    std::shared_ptr<const FamilyData> family_;
    REAL emSize_;
    INT style_;
    GpUnit unit_;
    DesignMetrics metrics_;
    QFont layoutFont_;
};

} // namespace vellumark::gdiplus
