// Flat functions of font families, font collections and fonts.
#include "codec/file_io.h"
#include "core/api_call.h"
#include "graphics/graphics.h"
#include "text/font.h"
#include "text/font_collection.h"
#include "text/font_family.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>

using vellumark::gdiplus::DesignMetrics;
using vellumark::gdiplus::Error;
using vellumark::gdiplus::Font;
using vellumark::gdiplus::FontCollection;
using vellumark::gdiplus::FontFamily;
using vellumark::gdiplus::GenericFamily;
using vellumark::gdiplus::Graphics;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::ObjectKind;
using vellumark::gdiplus::PrivateFontFile;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::success;
using namespace vellumark::gdiplus::api;

namespace {

// The style bits a font may carry; any bit outside this mask is refused by requireFontStyle.
constexpr INT kAllFontStyles = FontStyleBoldItalic | FontStyleUnderline | FontStyleStrikeout;
// Logical fonts of this weight or more are bold.
constexpr int32_t kBoldWeight = 600;
// Logical font heights, and size queries made without a graphics, are pixels at this resolution.
constexpr qreal kLogicalFontDpi = 96.0;

Result<void> requireFontStyle(INT style) {
    // Example: FontStyleBold | FontStyleUnderline passes, while any bit above strikeout makes the
    // call fail.
    if ((style & ~kAllFontStyles) != 0) {
        return invalidArgument("unknown font style bits");
    }
    return success();
}

QString wideName(const WCHAR* name) {
    // The name must be NUL-terminated UTF-16, since its length comes from the terminator.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(name));
}

// Takes the family as a Result so that a failed lookup passes its error through and nothing is
// published.
Result<void> publishFamily(HandleTable& objects, Result<FontFamily> family, GpFontFamily* out) {
    if (!family) {
        return family.error();
    }
    return publish(objects, std::make_unique<FontFamily>(std::move(*family)), out);
}

GpStatus genericFamily(GenericFamily which, GpFontFamily* out) noexcept {
    // Cleared first, so the output is null on any failure.
    clearOutput(out);
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = requirePointer(out); !checked) {
            return checked;
        }
        return publishFamily(objects, FontFamily::generic(which), out);
    });
}

template <typename Read>
GpStatus familyMetric(GpFontFamily family, INT style, UINT16* out, Read&& read) noexcept {
    // out and style are checked before metrics are read, so an unknown style bit never reaches the
    // family.
    return onObject<FontFamily>(family, [&](FontFamily& found) -> Result<void> {
        if (auto checked = allOf({requirePointer(out), requireFontStyle(style)}); !checked) {
            return checked;
        }
        Result<DesignMetrics> metrics = found.metrics(style);
        if (!metrics) {
            return metrics.error();
        }
        *out = read(*metrics);
        return success();
    });
}

// Shared by the file and memory calls, both of which have already bounded the data's size.
Result<void> addFontData(HandleTable& objects, GpFontCollection collection,
                         const QByteArray& bytes) {
    Result<FontCollection*> found = objects.find<FontCollection>(collection);
    if (!found) {
        return found.error();
    }
    // Only private collections accept added fonts; the installed collection is refused.
    if (!(*found)->isPrivate()) {
        return invalidArgument("the installed collection takes no fonts");
    }
    // The bytes are parsed before the collection is touched, so data that fails to load leaves the
    // collection unchanged.
    auto file = PrivateFontFile::load(bytes);
    if (!file) {
        return file.error();
    }
    return (*found)->addFile(std::move(*file));
}

// The em height in pixels a logical font asks for: a negative height is the
// em itself, a positive one the cell (ascent plus descent).
Result<REAL> logicalEmPixels(int32_t height, const DesignMetrics& metrics) {
    // A height of 0 takes the default of 12 points at 96 pixels per inch: 12 * 96 / 72 = 16
    // pixels.
    if (height == 0) {
        return 12.0F * static_cast<REAL>(kLogicalFontDpi) / 72.0F; // the default: 12 points
    }
    if (height < 0) {
        // Widened to 64 bits before negating, so the most negative 32-bit height does not
        // overflow.
        return static_cast<REAL>(-static_cast<int64_t>(height));
    }
    // Example: a cell height of 20 with emHeight 2048, ascent 1854 and descent 434 gives 20 * 2048
    // / 2288, about 17.9 pixels.
    return static_cast<REAL>(height) * metrics.emHeight /
           static_cast<REAL>(metrics.cellAscent + metrics.cellDescent);
}

template <typename LogFont>
Result<void> fontFromLogical(HandleTable& objects, const LogFont* logfont, const QString& face,
                             GpFont* out) {
    // A face that is not installed gets the font mapper's choice, the
    // generic sans-serif family.
    const auto familyFor = [&]() {
        // An empty face name skips the installed lookup and goes straight to the fallback.
        if (!face.isEmpty()) {
            if (Result<FontFamily> installed = FontFamily::installed(face)) {
                return installed;
            }
        }
        return FontFamily::generic(GenericFamily::SansSerif);
    };
    Result<FontFamily> family = familyFor();
    if (!family) {
        return family.error();
    }
    INT style = FontStyleRegular;
    // Weight 600 and above maps to bold, so 600 and 700 are bold while 400 and 500 are regular; no
    // finer weight survives.
    style |= logfont->lfWeight >= kBoldWeight ? FontStyleBold : 0;
    style |= logfont->lfItalic != 0 ? FontStyleItalic : 0;
    style |= logfont->lfUnderline != 0 ? FontStyleUnderline : 0;
    style |= logfont->lfStrikeOut != 0 ? FontStyleStrikeout : 0;
    // Metrics are taken for the chosen style, since a positive cell height is converted through
    // that style's ascent and descent.
    Result<DesignMetrics> metrics = family->metrics(style);
    if (!metrics) {
        return metrics.error();
    }
    Result<REAL> em = logicalEmPixels(logfont->lfHeight, *metrics);
    if (!em) {
        return em.error();
    }
    // The pixel em becomes the font's size in world units.
    Result<Font> font = Font::create(*family, *em, style, UnitWorld);
    if (!font) {
        return font.error();
    }
    return publish(objects, std::make_unique<Font>(std::move(*font)), out);
}

template <typename LogFont>
Result<void> logicalFontOf(const HandleTable& objects, const Font& font, GpGraphics graphics,
                           LogFont* out) {
    if (out == nullptr) {
        return invalidArgument("null logical font");
    }
    // Without a graphics, the em is taken at 96 pixels per inch.
    qreal emPixels = font.emPixels(static_cast<REAL>(kLogicalFontDpi));
    if (graphics != 0) {
        Result<Graphics*> surface = objects.find<Graphics>(graphics);
        if (!surface) {
            return surface.error();
        }
        // Device pixels: the em in world units through the world transform.
        const qreal world = font.emWorld(**surface);
        const QTransform device = (*surface)->deviceTransform();
        // The square root of the determinant is the geometric mean of the transform's two scale
        // factors: a uniform scale of 2 has determinant 4, so a 10-unit em becomes 20 device
        // pixels.
        emPixels = world * std::sqrt(std::abs(device.determinant()));
    }
    *out = LogFont{};
    // A negative height names the em rather than the cell, the same reading fontFromLogical
    // applies: an em of 16 pixels becomes -16, and 15.6 rounds to -16.
    out->lfHeight = -static_cast<int32_t>(std::lround(emPixels));
    // Only two weights are written, 700 for bold and 400 otherwise, one on each side of the 600
    // threshold used when reading a logical font back.
    out->lfWeight = (font.style() & FontStyleBold) != 0 ? 700 : 400;
    out->lfItalic = (font.style() & FontStyleItalic) != 0 ? 1 : 0;
    out->lfUnderline = (font.style() & FontStyleUnderline) != 0 ? 1 : 0;
    out->lfStrikeOut = (font.style() & FontStyleStrikeout) != 0 ? 1 : 0;
    // Quality and character set are written as fixed values, independent of the font.
    out->lfCharSet = 1; // DEFAULT_CHARSET
    out->lfQuality = 0; // DEFAULT_QUALITY
    return success();
}

// Copies `name` into a face-name field, cut to fit with its NUL.
void copyFaceName(const QString& name, WCHAR (&field)[LF_FACESIZE]) {
    // At most LF_FACESIZE - 1 units are copied, so the terminator always fits; a longer name is
    // cut.
    const auto length = std::min<qsizetype>(name.size(), LF_FACESIZE - 1);
    std::memcpy(field, name.utf16(), static_cast<std::size_t>(length) * sizeof(WCHAR));
    field[length] = 0;
}

void copyFaceName(const QString& name, char (&field)[LF_FACESIZE]) {
    // Cut at a whole UTF-8 sequence so the field stays valid text.
    QByteArray utf8 = name.toUtf8();
    qsizetype length = std::min<qsizetype>(utf8.size(), LF_FACESIZE - 1);
    // Example with LF_FACESIZE 32: a 2-byte character at bytes 30 and 31 makes byte 31 a
    // continuation byte, so length drops from 31 to 30 and the character is left out whole.
    while (length > 0 && length < utf8.size() &&
           (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::memcpy(field, utf8.constData(), static_cast<std::size_t>(length));
    field[length] = 0;
}

} // namespace

// ---- Families

GpStatus GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection fontCollection,
                                      GpFontFamily* fontFamily) {
    clearOutput(fontFamily);
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = allOf({requirePointer(name), requirePointer(fontFamily)}); !checked) {
            return checked;
        }
        const QString wanted = wideName(name);
        // A null collection handle means the fonts installed on the system.
        if (fontCollection == 0) {
            return publishFamily(objects, FontFamily::installed(wanted), fontFamily);
        }
        Result<FontCollection*> collection = objects.find<FontCollection>(fontCollection);
        if (!collection) {
            return collection.error();
        }
        // Otherwise the name is looked up only inside the given collection.
        return publishFamily(objects, (*collection)->find(wanted), fontFamily);
    });
}

GpStatus GdipDeleteFontFamily(GpFontFamily fontFamily) {
    return guarded(
        [&](HandleTable& objects) { return objects.erase(fontFamily, ObjectKind::FontFamily); });
}

GpStatus GdipCloneFontFamily(GpFontFamily fontFamily, GpFontFamily* clonedFontFamily) {
    clearOutput(clonedFontFamily);
    return onObject<FontFamily>(fontFamily, [&](FontFamily& family, HandleTable& objects) {
        if (auto checked = requirePointer(clonedFontFamily); !checked) {
            return checked;
        }
        // The copy gets a handle of its own, which must be deleted separately.
        return publish(objects, std::make_unique<FontFamily>(family.clone()), clonedFontFamily);
    });
}

GpStatus GdipGetGenericFontFamilySansSerif(GpFontFamily* nativeFamily) {
    return genericFamily(GenericFamily::SansSerif, nativeFamily);
}

GpStatus GdipGetGenericFontFamilySerif(GpFontFamily* nativeFamily) {
    return genericFamily(GenericFamily::Serif, nativeFamily);
}

GpStatus GdipGetGenericFontFamilyMonospace(GpFontFamily* nativeFamily) {
    return genericFamily(GenericFamily::Monospace, nativeFamily);
}

GpStatus GdipGetFamilyName(GpFontFamily family, WCHAR name[LF_FACESIZE], LANGID language) {
    return onObject<FontFamily>(family, [&](FontFamily& found) -> Result<void> {
        if (auto checked = requirePointer(name); !checked) {
            return checked;
        }
        // The name is built in a full local array and copied out whole, so the caller's buffer
        // must hold LF_FACESIZE characters, whatever the name's length.
        WCHAR field[LF_FACESIZE];
        copyFaceName(found.name(language), field);
        std::memcpy(name, field, sizeof field);
        return success();
    });
}

GpStatus GdipIsStyleAvailable(GpFontFamily family, INT style, BOOL* isStyleAvailable) {
    return onObject<FontFamily>(family, [&](FontFamily& found) -> Result<void> {
        if (auto checked = allOf({requirePointer(isStyleAvailable), requireFontStyle(style)});
            !checked) {
            return checked;
        }
        *isStyleAvailable = found.isStyleAvailable(style) ? 1 : 0;
        return success();
    });
}

GpStatus GdipGetEmHeight(GpFontFamily family, INT style, UINT16* emHeight) {
    // The four metric calls differ only in the field read from the style's design metrics.
    return familyMetric(family, style, emHeight, [](const DesignMetrics& m) { return m.emHeight; });
}

GpStatus GdipGetCellAscent(GpFontFamily family, INT style, UINT16* cellAscent) {
    return familyMetric(family, style, cellAscent,
                        [](const DesignMetrics& m) { return m.cellAscent; });
}

GpStatus GdipGetCellDescent(GpFontFamily family, INT style, UINT16* cellDescent) {
    return familyMetric(family, style, cellDescent,
                        [](const DesignMetrics& m) { return m.cellDescent; });
}

GpStatus GdipGetLineSpacing(GpFontFamily family, INT style, UINT16* lineSpacing) {
    return familyMetric(family, style, lineSpacing,
                        [](const DesignMetrics& m) { return m.lineSpacing; });
}

// ---- Collections

GpStatus GdipNewInstalledFontCollection(GpFontCollection* fontCollection) {
    clearOutput(fontCollection);
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = requirePointer(fontCollection); !checked) {
            return checked;
        }
        // false marks the collection as installed, which addFontData and
        // GdipDeletePrivateFontCollection refuse to work on.
        return publish(objects, std::make_unique<FontCollection>(false), fontCollection);
    });
}

GpStatus GdipNewPrivateFontCollection(GpFontCollection* fontCollection) {
    clearOutput(fontCollection);
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = requirePointer(fontCollection); !checked) {
            return checked;
        }
        // true marks the collection private, so fonts may be added to it and it may be deleted
        // through GdipDeletePrivateFontCollection.
        return publish(objects, std::make_unique<FontCollection>(true), fontCollection);
    });
}

// Takes the handle by address so that it can be cleared once the collection is gone.
GpStatus GdipDeletePrivateFontCollection(GpFontCollection* fontCollection) {
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = requirePointer(fontCollection); !checked) {
            return checked;
        }
        Result<FontCollection*> found = objects.find<FontCollection>(*fontCollection);
        if (!found) {
            return found.error();
        }
        // The installed collection cannot be deleted through this call.
        if (!(*found)->isPrivate()) {
            return invalidArgument("not a private collection");
        }
        if (auto erased = objects.erase(*fontCollection, ObjectKind::FontCollection); !erased) {
            return erased;
        }
        *fontCollection = 0;
        return success();
    });
}

GpStatus GdipGetFontCollectionFamilyCount(GpFontCollection fontCollection, INT* numFound) {
    return onObject<FontCollection>(fontCollection, [&](FontCollection& found) -> Result<void> {
        if (auto checked = requirePointer(numFound); !checked) {
            return checked;
        }
        // The count is the size of the list that GdipGetFontCollectionFamilyList hands out.
        auto families = found.families();
        if (!families) {
            return families.error();
        }
        *numFound = static_cast<INT>(families->size());
        return success();
    });
}

GpStatus GdipGetFontCollectionFamilyList(GpFontCollection fontCollection, INT numSought,
                                         GpFontFamily* gpfamilies, INT* numFound) {
    return onObject<FontCollection>(
        fontCollection, [&](FontCollection& found, HandleTable& objects) -> Result<void> {
            if (auto checked = allOf({requirePointer(gpfamilies), requirePointer(numFound)});
                !checked) {
                return checked;
            }
            // A negative count would wrap to a huge size_t in the cap below.
            if (numSought < 0) {
                return invalidArgument("negative count");
            }
            auto families = found.families();
            if (!families) {
                return families.error();
            }
            // At most numSought handles are written: with 5 families and numSought 3, three are
            // handed out and numFound is 3.
            const auto count = std::min(static_cast<std::size_t>(numSought), families->size());
            std::vector<GpFontFamily> handles;
            for (std::size_t i = 0; i < count; ++i) {
                GpFontFamily handle = 0;
                // Each family is cloned into a new handle that the caller must delete.
                Result<void> published =
                    publish(objects, std::make_unique<FontFamily>((*families)[i].clone()), &handle);
                if (!published) { // hand out all or none
                    // Handles already published in this call are erased again, so a failure leaves
                    // no partial list behind.
                    for (GpFontFamily made : handles) {
                        (void)objects.erase(made, ObjectKind::FontFamily);
                    }
                    return published;
                }
                handles.push_back(handle);
            }
            // The caller's array is written only after every handle exists.
            std::copy(handles.begin(), handles.end(), gpfamilies);
            *numFound = static_cast<INT>(count);
            return success();
        });
}

GpStatus GdipPrivateAddFontFile(GpFontCollection fontCollection, const WCHAR* filename) {
    return guarded([&](HandleTable& objects) -> Result<void> {
        auto path = vellumark::gdiplus::utf8FileName(filename);
        if (!path) {
            return path.error();
        }
        // The collection handle is checked before the file is read, so a bad handle fails without
        // reading the file.
        if (!objects.find<FontCollection>(fontCollection)) {
            return invalidArgument("not a font collection");
        }
        auto bytes = vellumark::gdiplus::readWholeFile(*path);
        if (!bytes) {
            return bytes.error();
        }
        // The size is bounded before it is narrowed to qsizetype for the QByteArray.
        if (bytes->size() > static_cast<std::size_t>(PrivateFontFile::kMaxFontBytes)) {
            return Error{OutOfMemory, "font file too large"};
        }
        return addFontData(objects, fontCollection,
                           QByteArray(reinterpret_cast<const char*>(bytes->data()),
                                      static_cast<qsizetype>(bytes->size())));
    });
}

GpStatus GdipPrivateAddMemoryFont(GpFontCollection fontCollection, const void* memory, INT length) {
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = requirePointer(memory); !checked) {
            return checked;
        }
        // Zero or negative lengths are refused before any copy.
        if (length <= 0) {
            return invalidArgument("no font data");
        }
        // Oversized data reports OutOfMemory, the same as an oversized file.
        if (length > PrivateFontFile::kMaxFontBytes) {
            return Error{OutOfMemory, "font data too large"};
        }
        return addFontData(objects, fontCollection,
                           QByteArray(static_cast<const char*>(memory), length));
    });
}

// ---- Fonts

GpStatus GdipCreateFont(GpFontFamily fontFamily, REAL emSize, INT style, INT unit, GpFont* font) {
    clearOutput(font);
    return onObject<FontFamily>(
        fontFamily, [&](FontFamily& family, HandleTable& objects) -> Result<void> {
            // The unit must lie between UnitWorld and UnitMillimeter, and the size must be finite.
            if (auto checked =
                    allOf({requirePointer(font), requireFontStyle(style),
                           requireInRange(unit, UnitWorld, UnitMillimeter), requireFinite(emSize)});
                !checked) {
                return checked;
            }
            // UnitDisplay is inside the accepted range yet refused here, and !(emSize > 0.0F)
            // refuses zero and negative sizes.
            if (unit == UnitDisplay || !(emSize > 0.0F)) {
                return invalidArgument("fonts take no display unit and a positive size");
            }
            Result<Font> made = Font::create(family, emSize, style, unit);
            if (!made) {
                return made.error();
            }
            return publish(objects, std::make_unique<Font>(std::move(*made)), font);
        });
}

GpStatus GdipCreateFontFromLogfontA(HDC hdc, const LOGFONTA* logfont, GpFont* font) {
    (void)hdc; // logical sizes are pixels at the screen's resolution here
    clearOutput(font);
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = allOf({requirePointer(logfont), requirePointer(font)}); !checked) {
            return checked;
        }
        const char* face = logfont->lfFaceName;
        // strnlen stops at LF_FACESIZE, so a face field with no terminator is read as its full
        // LF_FACESIZE bytes; the bytes are read as UTF-8, the encoding copyFaceName writes for
        // GdipGetLogFontA.
        const auto length = static_cast<qsizetype>(strnlen(face, LF_FACESIZE));
        return fontFromLogical(objects, logfont, QString::fromUtf8(face, length), font);
    });
}

GpStatus GdipCreateFontFromLogfontW(HDC hdc, const LOGFONTW* logfont, GpFont* font) {
    (void)hdc;
    clearOutput(font);
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = allOf({requirePointer(logfont), requirePointer(font)}); !checked) {
            return checked;
        }
        const WCHAR* face = logfont->lfFaceName;
        // The same bound for the wide field: at most LF_FACESIZE units, stopping early at a
        // terminator.
        qsizetype length = 0;
        while (length < LF_FACESIZE && face[length] != 0) {
            ++length;
        }
        return fontFromLogical(objects, logfont,
                               QString::fromUtf16(reinterpret_cast<const char16_t*>(face), length),
                               font);
    });
}

GpStatus GdipCloneFont(GpFont font, GpFont* cloneFont) {
    clearOutput(cloneFont);
    return onObject<Font>(font, [&](Font& found, HandleTable& objects) {
        if (auto checked = requirePointer(cloneFont); !checked) {
            return checked;
        }
        // The copy gets its own handle, which the caller deletes separately.
        return publish(objects, std::make_unique<Font>(found.clone()), cloneFont);
    });
}

GpStatus GdipDeleteFont(GpFont font) {
    return guarded([&](HandleTable& objects) { return objects.erase(font, ObjectKind::Font); });
}

GpStatus GdipGetFamily(GpFont font, GpFontFamily* family) {
    clearOutput(family);
    return onObject<Font>(font, [&](Font& found, HandleTable& objects) {
        if (auto checked = requirePointer(family); !checked) {
            return checked;
        }
        // The family is copied into a new handle that the caller deletes on its own.
        return publish(objects, std::make_unique<FontFamily>(found.familyObject()), family);
    });
}

GpStatus GdipGetFontStyle(GpFont font, INT* style) {
    return queryObject<Font>(font, style, [](const Font& found) { return found.style(); });
}

GpStatus GdipGetFontSize(GpFont font, REAL* size) {
    return queryObject<Font>(font, size, [](const Font& found) { return found.size(); });
}

GpStatus GdipGetFontUnit(GpFont font, GpUnit* unit) {
    return queryObject<Font>(font, unit, [](const Font& found) { return found.unit(); });
}

GpStatus GdipGetFontHeight(GpFont font, GpGraphics graphics, REAL* height) {
    return onObject<Font>(font, [&](Font& found, HandleTable& objects) -> Result<void> {
        if (auto checked = requirePointer(height); !checked) {
            return checked;
        }
        // Without a graphics, the result is the line spacing of the em at 96 pixels per inch, in
        // pixels.
        if (graphics == 0) {
            *height = static_cast<REAL>(found.lineSpacing(found.emPixels(kLogicalFontDpi)));
            return success();
        }
        Result<Graphics*> surface = objects.find<Graphics>(graphics);
        if (!surface) {
            return surface.error();
        }
        *height = static_cast<REAL>(found.lineSpacing(found.emWorld(**surface)));
        return success();
    });
}

GpStatus GdipGetFontHeightGivenDPI(GpFont font, REAL dpi, REAL* height) {
    return onObject<Font>(font, [&](Font& found) -> Result<void> {
        if (auto checked = allOf({requirePointer(height), requireFinite(dpi)}); !checked) {
            return checked;
        }
        // requireFinite has already refused NaN and infinity; this refuses 0 and negative
        // resolutions.
        if (!(dpi > 0.0F)) {
            return invalidArgument("resolution must be positive");
        }
        *height = static_cast<REAL>(found.lineSpacing(found.emPixels(dpi)));
        return success();
    });
}

GpStatus GdipGetLogFontA(GpFont font, GpGraphics graphics, LOGFONTA* logfontA) {
    return onObject<Font>(font, [&](Font& found, HandleTable& objects) -> Result<void> {
        if (auto made = logicalFontOf(objects, found, graphics, logfontA); !made) {
            return made;
        }
        // logicalFontOf has already refused a null logfontA and zeroed it, so the face name can be
        // written now, in the family's default-language name.
        copyFaceName(found.familyObject().name(), logfontA->lfFaceName);
        return success();
    });
}

GpStatus GdipGetLogFontW(GpFont font, GpGraphics graphics, LOGFONTW* logfontW) {
    return onObject<Font>(font, [&](Font& found, HandleTable& objects) -> Result<void> {
        if (auto made = logicalFontOf(objects, found, graphics, logfontW); !made) {
            return made;
        }
        // The wide field takes the name as UTF-16, cut to LF_FACESIZE - 1 units with its
        // terminator.
        copyFaceName(found.familyObject().name(), logfontW->lfFaceName);
        return success();
    });
}
