// Flat functions of image attributes.
#include "attributes/image_attributes.h"
#include "core/api_call.h"

#include <QImage>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using vellumark::gdiplus::ColorKeySetting;
using vellumark::gdiplus::ColorMatrixElements;
using vellumark::gdiplus::ColorMatrixSetting;
using vellumark::gdiplus::Error;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::identityColorMatrix;
using vellumark::gdiplus::ImageAttributes;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::sortedRemapTable;
using vellumark::gdiplus::success;
using namespace vellumark::gdiplus::api;
namespace attribute_limits = vellumark::gdiplus::attribute_limits;

namespace {

// Accepts exactly the range ColorAdjustTypeDefault through ColorAdjustTypeText.
Result<void> requireAdjustType(ColorAdjustType type) {
    return requireInRange(type, ColorAdjustTypeDefault, ColorAdjustTypeText);
}

// Runs `body` on the attributes once the colour-adjust type is known good.
template <typename Body>
GpStatus onAdjustType(GpImageAttributes imageattr, ColorAdjustType type, Body&& body) noexcept {
    // The handle is looked up first, then the type is checked, so body only ever sees a checked
    // type. Every per-type setter below goes through here.
    return onObject<ImageAttributes>(imageattr, [&](ImageAttributes& attributes) -> Result<void> {
        if (auto checked = requireAdjustType(type); !checked) {
            return checked;
        }
        return body(attributes);
    });
}

// Copies all 25 elements of the 5 x 5 matrix. The first NaN or infinity fails the whole copy, so a
// partly filled matrix is never returned.
Result<ColorMatrixElements> matrixElements(const ColorMatrix* matrix) {
    if (matrix == nullptr) {
        return invalidArgument("null colour matrix");
    }
    // Value-initialised, so every element starts at zero before the copy fills it.
    ColorMatrixElements elements{};
    for (std::size_t row = 0; row < 5; ++row) {
        for (std::size_t column = 0; column < 5; ++column) {
            const REAL value = matrix->m[row][column];
            if (!std::isfinite(value)) {
                return invalidArgument("non-finite colour matrix element");
            }
            elements[row][column] = value;
        }
    }
    return elements;
}

// Builds a stored matrix setting. The flags must be in range before either matrix is read.
Result<ColorMatrixSetting> matrixSetting(const ColorMatrix* colorMatrix,
                                         const ColorMatrix* grayMatrix, ColorMatrixFlags flags) {
    if (auto checked = requireInRange(flags, ColorMatrixFlagsDefault, ColorMatrixFlagsAltGray);
        !checked) {
        return checked.error();
    }
    Result<ColorMatrixElements> color = matrixElements(colorMatrix);
    if (!color) {
        return color.error();
    }
    ColorMatrixSetting setting;
    setting.color = *color;
    setting.flags = flags;
    // The gray matrix is read only with ColorMatrixFlagsAltGray. For the other flags, grayMatrix
    // may be null, and the setting's gray part keeps its default.
    if (flags == ColorMatrixFlagsAltGray) {
        Result<ColorMatrixElements> gray = matrixElements(grayMatrix);
        if (!gray) {
            return gray.error();
        }
        setting.gray = *gray;
    }
    return setting;
}

// A NUL-terminated UTF-16 name, read no further than the longest name kept.
Result<std::u16string> profileName(const WCHAR* name) {
    if (name == nullptr) {
        return invalidArgument("null profile name");
    }
    std::u16string text;
    // Stops at the first NUL. The limit check runs before each unit is stored, so a name of
    // exactly kMaxProfileNameUnits units passes, while a longer one fails after only one extra
    // unit is read.
    for (std::size_t i = 0; name[i] != 0; ++i) {
        if (i == attribute_limits::kMaxProfileNameUnits) {
            return invalidArgument("profile name too long");
        }
        text.push_back(static_cast<char16_t>(name[i]));
    }
    // A name whose first unit is NUL reads as empty and fails.
    if (text.empty()) {
        return invalidArgument("empty profile name");
    }
    return text;
}

// Compares only the blue, green and red bytes (shifts 0, 8 and 16); alpha is never compared. For
// example, low 0xFF102030 with high 0x00203040 passes, while low 0x00300000 with high 0x00200000
// fails on red.
bool componentsInOrder(ARGB low, ARGB high) {
    for (int shift : {0, 8, 16}) {
        if (((low >> shift) & 0xFF) > ((high >> shift) & 0xFF)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" {

// The new attributes object is published only after the output pointer passes its check.
GpStatus GdipCreateImageAttributes(GpImageAttributes* imageattr) {
    clearOutput(imageattr);
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = requirePointer(imageattr); !checked) {
            return checked;
        }
        return publish(objects, std::make_unique<ImageAttributes>(), imageattr);
    });
}

// The source handle is resolved before the output pointer is checked, so a bad source is reported
// first.
GpStatus GdipCloneImageAttributes(GpImageAttributes imageattr, GpImageAttributes* cloneImageattr) {
    clearOutput(cloneImageattr);
    return onObject<ImageAttributes>(
        imageattr, [&](ImageAttributes& source, HandleTable& objects) -> Result<void> {
            if (auto checked = requirePointer(cloneImageattr); !checked) {
                return checked;
            }
            return publish(objects, source.clone(), cloneImageattr);
        });
}

GpStatus GdipDisposeImageAttributes(GpImageAttributes imageattr) {
    return guarded(
        [&](HandleTable& objects) { return objects.erase(imageattr, ImageAttributes::kKind); });
}

// The clamp argument is ignored; only the mode and the border colour argb are stored.
GpStatus GdipSetImageAttributesWrapMode(GpImageAttributes imageAttr, GpWrapMode wrap, ARGB argb,
                                        BOOL /*clamp*/) {
    return onObject<ImageAttributes>(imageAttr, [&](ImageAttributes& attributes) -> Result<void> {
        // Modes outside WrapModeTile..WrapModeClamp fail, and nothing is stored.
        if (auto checked = requireInRange(wrap, WrapModeTile, WrapModeClamp); !checked) {
            return checked;
        }
        attributes.setWrapMode(wrap, argb);
        return success();
    });
}

// The setting is default-built apart from its colour matrix, which is set to identity for the
// given type.
GpStatus GdipSetImageAttributesToIdentity(GpImageAttributes imageattr, ColorAdjustType type) {
    return onAdjustType(imageattr, type, [&](ImageAttributes& attributes) {
        ColorMatrixSetting identity;
        identity.color = identityColorMatrix();
        attributes.setColorMatrix(type, identity);
        return success();
    });
}

// Per-type state is cleared through ImageAttributes::reset, which runs only after the type check.
GpStatus GdipResetImageAttributes(GpImageAttributes imageattr, ColorAdjustType type) {
    return onAdjustType(imageattr, type, [&](ImageAttributes& attributes) {
        attributes.reset(type);
        return success();
    });
}

GpStatus GdipSetImageAttributesColorMatrix(GpImageAttributes imageattr, ColorAdjustType type,
                                           BOOL enableFlag, const ColorMatrix* colorMatrix,
                                           const ColorMatrix* grayMatrix, ColorMatrixFlags flags) {
    return onAdjustType(imageattr, type, [&](ImageAttributes& attributes) -> Result<void> {
        // Disabling clears the matrix without reading colorMatrix, grayMatrix or flags, so null
        // matrices are accepted on this path.
        if (!enableFlag) {
            attributes.setColorMatrix(type, std::nullopt);
            return success();
        }
        // Nothing is stored unless the flags and every element pass.
        Result<ColorMatrixSetting> setting = matrixSetting(colorMatrix, grayMatrix, flags);
        if (!setting) {
            return setting.error();
        }
        attributes.setColorMatrix(type, *setting);
        return success();
    });
}

GpStatus GdipSetImageAttributesThreshold(GpImageAttributes imageattr, ColorAdjustType type,
                                         BOOL enableFlag, REAL threshold) {
    return onAdjustType(imageattr, type, [&](ImageAttributes& attributes) -> Result<void> {
        if (!enableFlag) {
            attributes.setThreshold(type, std::nullopt);
            return success();
        }
        // No range is applied beyond the finiteness check.
        if (auto checked = requireFinite(threshold); !checked) {
            return checked;
        }
        attributes.setThreshold(type, threshold);
        return success();
    });
}

GpStatus GdipSetImageAttributesGamma(GpImageAttributes imageattr, ColorAdjustType type,
                                     BOOL enableFlag, REAL gamma) {
    return onAdjustType(imageattr, type, [&](ImageAttributes& attributes) -> Result<void> {
        if (!enableFlag) {
            attributes.setGamma(type, std::nullopt);
            return success();
        }
        // Gamma must be a finite number above zero: 0, -1 and NaN all fail, while 2.2 is stored.
        if (!std::isfinite(gamma) || gamma <= 0) {
            return invalidArgument("gamma must be positive");
        }
        attributes.setGamma(type, gamma);
        return success();
    });
}

GpStatus GdipSetImageAttributesNoOp(GpImageAttributes imageattr, ColorAdjustType type,
                                    BOOL enableFlag) {
    return onAdjustType(imageattr, type, [&](ImageAttributes& attributes) {
        // Unlike the other setters, there is no separate disable path: the flag itself is stored
        // as true or false.
        attributes.setNoOp(type, enableFlag != 0);
        return success();
    });
}

GpStatus GdipSetImageAttributesColorKeys(GpImageAttributes imageattr, ColorAdjustType type,
                                         BOOL enableFlag, ARGB colorLow, ARGB colorHigh) {
    return onAdjustType(imageattr, type, [&](ImageAttributes& attributes) -> Result<void> {
        if (!enableFlag) {
            attributes.setColorKey(type, std::nullopt);
            return success();
        }
        // The pair is checked before storing, so a failing pair leaves the previous key in place.
        if (!componentsInOrder(colorLow, colorHigh)) {
            return invalidArgument("colour key low above high");
        }
        attributes.setColorKey(type, ColorKeySetting{colorLow, colorHigh});
        return success();
    });
}

GpStatus GdipSetImageAttributesOutputChannel(GpImageAttributes imageattr, ColorAdjustType type,
                                             BOOL enableFlag, ColorChannelFlags channelFlags) {
    return onAdjustType(imageattr, type, [&](ImageAttributes& attributes) -> Result<void> {
        if (!enableFlag) {
            attributes.setOutputChannel(type, std::nullopt);
            return success();
        }
        // Only values from ColorChannelFlagsC through ColorChannelFlagsK are accepted.
        if (auto checked = requireInRange(channelFlags, ColorChannelFlagsC, ColorChannelFlagsK);
            !checked) {
            return checked;
        }
        attributes.setOutputChannel(type, channelFlags);
        return success();
    });
}

GpStatus GdipSetImageAttributesOutputChannelColorProfile(GpImageAttributes imageattr,
                                                         ColorAdjustType type, BOOL enableFlag,
                                                         const WCHAR* colorProfileFilename) {
    // The attributes are not touched on either path.
    return onAdjustType(imageattr, type, [&](ImageAttributes&) -> Result<void> {
        if (!enableFlag) {
            return success(); // no profile is ever in effect
        }
        // The name is still validated, so a null, empty or overlong name fails with its own error
        // before NotImplemented is returned.
        Result<std::u16string> name = profileName(colorProfileFilename);
        if (!name) {
            return name.error();
        }
        // Without colour management a profile would be kept and never
        // used; refusing it tells the caller the separation ignores it.
        return Error{NotImplemented, "no colour management for output profiles"};
    });
}

GpStatus GdipSetImageAttributesRemapTable(GpImageAttributes imageattr, ColorAdjustType type,
                                          BOOL enableFlag, UINT mapSize, const ColorMap* map) {
    return onAdjustType(imageattr, type, [&](ImageAttributes& attributes) -> Result<void> {
        if (!enableFlag) {
            // Disabling stores an empty table; map and mapSize are not read.
            attributes.setRemapTable(type, {});
            return success();
        }
        if (auto checked = requirePointer(map); !checked) {
            return checked;
        }
        // The size must lie in 1..kMaxRemapEntries; a null map has already been rejected just
        // above.
        if (mapSize == 0 || mapSize > attribute_limits::kMaxRemapEntries) {
            return invalidArgument("remap table size out of range");
        }
        // The table is stored sorted, built from mapSize entries read from map.
        attributes.setRemapTable(type, sortedRemapTable(map, mapSize));
        return success();
    });
}

// Takes no adjust type; the flag applies to the whole attributes object.
GpStatus GdipSetImageAttributesCachedBackground(GpImageAttributes imageattr, BOOL enableFlag) {
    return onObject<ImageAttributes>(imageattr, [&](ImageAttributes& attributes) {
        attributes.setCachedBackground(enableFlag != 0);
        return success();
    });
}

GpStatus GdipGetImageAttributesAdjustedPalette(GpImageAttributes imageattr,
                                               ColorPalette* colorPalette,
                                               ColorAdjustType colorAdjustType) {
    return onAdjustType(
        imageattr, colorAdjustType, [&](ImageAttributes& attributes) -> Result<void> {
            if (auto checked = requirePointer(colorPalette); !checked) {
                return checked;
            }
            // The entries follow the header in the caller's block; they are
            // reached through bytes since the record declares only one.
            auto* bytes = reinterpret_cast<std::uint8_t*>(colorPalette);
            UINT count = 0;
            // The count is copied out through bytes, the same way the entries are reached.
            std::memcpy(&count, bytes + offsetof(ColorPalette, Count), sizeof count);
            // An oversized count fails before any allocation. A count of zero returns success and
            // leaves the block as it was.
            if (count > attribute_limits::kMaxPaletteEntries) {
                return invalidArgument("palette too large");
            }
            if (count == 0) {
                return success();
            }
            // A count x 1 image holds one 32-bit pixel per entry. Format_ARGB32 stores 0xAARRGGBB
            // values, the same layout as ARGB, so the entries copy straight in and out.
            QImage entries(static_cast<int>(count), 1, QImage::Format_ARGB32);
            // A null image means the allocation failed, which is reported as OutOfMemory.
            if (entries.isNull()) {
                return vellumark::gdiplus::Error{OutOfMemory, "no memory for the palette"};
            }
            std::uint8_t* firstEntry = bytes + offsetof(ColorPalette, Entries);
            std::memcpy(entries.scanLine(0), firstEntry, count * sizeof(ARGB));
            // The entries are recoloured with the settings for colorAdjustType, then copied back
            // over the caller's entries in place. The header is not rewritten.
            attributes.recolor(entries, colorAdjustType);
            std::memcpy(firstEntry, entries.constScanLine(0), count * sizeof(ARGB));
            return success();
        });
}

} // extern "C"
