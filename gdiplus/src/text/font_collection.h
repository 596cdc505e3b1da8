// Font collections: the installed one (every family fontconfig lists) and
// private ones, made of font files and memory the caller adds.
#pragma once

#include "core/object.h"
#include "core/result.h"
#include "text/font_family.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace vellumark::gdiplus {

// Font data registered with Qt's font database for as long as a collection,
// family or font uses it.
class PrivateFontFile {
public:
    // NotTrueTypeFont unless the bytes are a TrueType or OpenType font or
    // collection that FreeType can read; at most kMaxFontBytes.
    static Result<std::shared_ptr<const PrivateFontFile>> load(const QByteArray& bytes);
    ~PrivateFontFile();
    PrivateFontFile(const PrivateFontFile&) = delete;
    PrivateFontFile& operator=(const PrivateFontFile&) = delete;

    static constexpr qsizetype kMaxFontBytes = qsizetype{64} << 20;

    const QStringList& families() const { return families_; }
    // The file's first face (a collection's others are known by name only).
    const QRawFont& face() const { return face_; }

private:
    struct Registered {}; // only load() registers fonts

public:
    PrivateFontFile(Registered, int id, QStringList families, QRawFont face)
        : id_(id), families_(std::move(families)), face_(std::move(face)) {}

private:
    int id_;
    QStringList families_;
    QRawFont face_;
};

class FontCollection final : public Object {
public:
    static constexpr ObjectKind kKind = ObjectKind::FontCollection;

    explicit FontCollection(bool isPrivate) : private_(isPrivate) {}

    ObjectKind kind() const override { return kKind; }
    bool isPrivate() const { return private_; }

    Result<void> addFile(std::shared_ptr<const PrivateFontFile> file);
    // The families, in order: fontconfig's for the installed collection, the
    // order they were added in for a private one.
    Result<std::vector<FontFamily>> families() const;
    // FontFamilyNotFound when the collection has no family of that name.
    Result<FontFamily> find(const QString& name) const;

private:
    bool private_;
    std::vector<std::shared_ptr<FamilyData>> privateFamilies_;
};

} // namespace vellumark::gdiplus
