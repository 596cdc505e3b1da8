// The GDI calls of gdiplus/gdi.h. GDI objects belong to the process, so
// these run under the library lock but need no start of the library, and
// answer in GDI's own way: a handle or 0, TRUE or FALSE.
#include "core/runtime.h"
#include "gdi/gdi_objects.h"
#include "gdi/gdi_regions.h"
#include "gdiplus/gdi.h"
#include "metafile/metafile_parser.h"

#include <QRegion>
#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

using vellumark::gdiplus::GdiKind;
using vellumark::gdiplus::GdiObjects;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::Runtime;
namespace regions = vellumark::gdiplus::gdi;

namespace {

// Runs `body` on the table under the library lock; `failed` when it throws.
template <typename T, typename Body> T withTable(T failed, Body&& body) noexcept {
    // The function is noexcept and has C callers, so every exception, including one from taking
    // the lock, is caught here and turned into `failed` instead of leaving the library.
    try {
        // The lock is held for the whole of `body`, so each lookup, check and change it makes on
        // the table happens as one step for other callers.
        std::lock_guard lock(Runtime::instance().mutex());
        return body(GdiObjects::instance());
    } catch (...) {
        return failed;
    }
}

// A failed result becomes 0, GDI's null handle, and a successful one passes its handle through
// unchanged.
template <typename T> std::uint32_t handleOrZero(const Result<T>& result) {
    return result ? *result : 0;
}

// A failed result becomes FALSE, whatever error it carried.
BOOL succeeded(const Result<void>& result) {
    return result ? 1 : 0;
}

// Makes `region` the changed area and answers its kind; GDIPLUSGDI_ERROR,
// leaving the region as it was, when the change failed.
INT storeRegion(QRegion& region, const std::optional<QRegion>& changed) {
    if (!changed) {
        return GDIPLUSGDI_ERROR;
    }
    region = *changed;
    // The kind is taken from the region after it was replaced, so it describes the new area.
    return regions::regionKind(region);
}

// A new metafile handle of `kind` over a copy of `size` bytes, when they
// are a metafile of that kind within the reader's limits; 0 otherwise.
std::uint32_t addMetafileBits(GdiObjects& gdi, GdiKind kind, UINT size, const BYTE* data) {
    namespace mf = vellumark::gdiplus::metafile;
    // The bytes are checked before any copy, so a null pointer is never read and the size cap
    // bounds the allocation below. For example, size 0 or a null `data` returns 0 with nothing
    // allocated.
    if (data == nullptr || size == 0 || size > mf::kMaxMetafileBytes) {
        return 0;
    }
    // The table keeps its own copy, moved in below, so the caller's buffer may be freed as soon as
    // this returns.
    std::vector<std::uint8_t> bytes(data, data + size);
    const vellumark::gdiplus::Result<mf::ParsedMetafile> parsed = mf::parseMetafile(bytes);
    if (!parsed) {
        return 0;
    }
    // A plain metafile handle takes only WMF data, and an enhanced one takes EMF or either EMF+
    // type. So WMF bytes given to the enhanced setter, though they parse, still return 0.
    const MetafileType type = parsed->header.Type;
    const bool wanted = kind == GdiKind::Metafile
                            ? type == MetafileTypeWmf
                            : type == MetafileTypeEmf || type == MetafileTypeEmfPlusOnly ||
                                  type == MetafileTypeEmfPlusDual;
    return wanted ? handleOrZero(gdi.addMetafile(kind, std::move(bytes))) : 0;
}

// Callers call twice: first with a null `data` to learn the size, then with a buffer. If 1200
// bytes are stored, a null `data` returns 1200, `size` 1000 returns 0 with nothing written, and
// `size` 1200 or more copies and returns 1200.
UINT copyMetafileBits(GdiObjects& gdi, GdiKind kind, std::uint32_t handle, UINT size, BYTE* data) {
    const std::vector<std::uint8_t>* bytes = gdi.metafileBytes(handle, kind);
    // When the table holds no bytes for this handle and kind, the answer is 0, just as for a
    // buffer that is too small.
    if (bytes == nullptr) {
        return 0;
    }
    const auto needed = static_cast<UINT>(bytes->size());
    if (data == nullptr) {
        return needed;
    }
    if (size < needed) {
        return 0;
    }
    std::copy(bytes->begin(), bytes->end(), data);
    return needed;
}

} // namespace

extern "C" {

HENHMETAFILE GdiplusGdiSetEnhMetaFileBits(UINT size, const BYTE* data) {
    return withTable<HENHMETAFILE>(
        0, [&](GdiObjects& gdi) { return addMetafileBits(gdi, GdiKind::EnhMetafile, size, data); });
}

UINT GdiplusGdiGetEnhMetaFileBits(HENHMETAFILE hemf, UINT size, BYTE* data) {
    return withTable<UINT>(0, [&](GdiObjects& gdi) {
        return copyMetafileBits(gdi, GdiKind::EnhMetafile, hemf, size, data);
    });
}

BOOL GdiplusGdiDeleteEnhMetaFile(HENHMETAFILE hemf) {
    return withTable<BOOL>(0, [&](GdiObjects& gdi) {
        return succeeded(gdi.deleteMetafile(hemf, GdiKind::EnhMetafile));
    });
}

HMETAFILE GdiplusGdiSetMetaFileBitsEx(UINT size, const BYTE* data) {
    return withTable<HMETAFILE>(
        0, [&](GdiObjects& gdi) { return addMetafileBits(gdi, GdiKind::Metafile, size, data); });
}

UINT GdiplusGdiGetMetaFileBitsEx(HMETAFILE hmf, UINT size, BYTE* data) {
    return withTable<UINT>(0, [&](GdiObjects& gdi) {
        return copyMetafileBits(gdi, GdiKind::Metafile, hmf, size, data);
    });
}

BOOL GdiplusGdiDeleteMetaFile(HMETAFILE hmf) {
    return withTable<BOOL>(
        0, [&](GdiObjects& gdi) { return succeeded(gdi.deleteMetafile(hmf, GdiKind::Metafile)); });
}

// The given DC is not read, so the new memory DC depends on no other DC.
HDC GdiplusGdiCreateCompatibleDC(HDC) {
    return withTable<HDC>(0, [](GdiObjects& gdi) { return handleOrZero(gdi.createMemoryDc()); });
}

// Whatever `select` answers is passed on as a handle, and any failure becomes 0.
HGDIOBJ GdiplusGdiSelectObject(HDC hdc, HGDIOBJ object) {
    return withTable<HGDIOBJ>(
        0, [&](GdiObjects& gdi) { return handleOrZero(gdi.select(hdc, object)); });
}

BOOL GdiplusGdiDeleteDC(HDC hdc) {
    return withTable<BOOL>(0, [&](GdiObjects& gdi) { return succeeded(gdi.deleteMemoryDc(hdc)); });
}

BOOL GdiplusGdiDeleteObject(HGDIOBJ object) {
    return withTable<BOOL>(0, [&](GdiObjects& gdi) { return succeeded(gdi.deleteObject(object)); });
}

BOOL GdiplusGdiDestroyIcon(HICON icon) {
    return withTable<BOOL>(
        0, [&](GdiObjects& gdi) { return succeeded(gdi.remove(icon, GdiKind::Icon)); });
}

HRGN GdiplusGdiCreateRectRgn(INT left, INT top, INT right, INT bottom) {
    return withTable<HRGN>(0, [&](GdiObjects& gdi) {
        return handleOrZero(gdi.addRegion(regions::rectRegion(left, top, right, bottom)));
    });
}

// `dest` may be the same handle as `src1` or `src2`. `combineRegions` builds a new region before
// `storeRegion` writes the target, so the inputs are read whole first, and a failed combine leaves
// `dest` as it was.
INT GdiplusGdiCombineRgn(HRGN dest, HRGN src1, HRGN src2, INT mode) {
    return withTable<INT>(GDIPLUSGDI_ERROR, [&](GdiObjects& gdi) {
        QRegion* target = gdi.region(dest);
        const QRegion* first = gdi.region(src1);
        // RGN_COPY reads no second region, so its handle is not looked at.
        const QRegion* second = mode == GDIPLUSGDI_RGN_COPY ? first : gdi.region(src2);
        if (target == nullptr || first == nullptr || second == nullptr) {
            return GDIPLUSGDI_ERROR;
        }
        return storeRegion(*target, regions::combineRegions(*first, *second, mode));
    });
}

INT GdiplusGdiOffsetRgn(HRGN region, INT x, INT y) {
    return withTable<INT>(GDIPLUSGDI_ERROR, [&](GdiObjects& gdi) {
        QRegion* target = gdi.region(region);
        if (target == nullptr) {
            return GDIPLUSGDI_ERROR;
        }
        // `target` is read by `offsetRegion` and only then overwritten, and a failed offset leaves
        // it unchanged.
        return storeRegion(*target, regions::offsetRegion(*target, x, y));
    });
}

INT GdiplusGdiGetRgnBox(HRGN region, RECT* box) {
    return withTable<INT>(GDIPLUSGDI_ERROR, [&](GdiObjects& gdi) {
        const QRegion* area = gdi.region(region);
        // `box` is written only after both checks pass, so on GDIPLUSGDI_ERROR it is left
        // untouched.
        if (area == nullptr || box == nullptr) {
            return GDIPLUSGDI_ERROR;
        }
        *box = regions::toRect(area->boundingRect());
        return regions::regionKind(*area);
    });
}

BOOL GdiplusGdiPtInRegion(HRGN region, INT x, INT y) {
    return withTable<BOOL>(0, [&](GdiObjects& gdi) {
        const QRegion* area = gdi.region(region);
        // An unknown handle answers FALSE, the same as a point outside the region.
        return area != nullptr && area->contains(QPoint(x, y)) ? 1 : 0;
    });
}

BOOL GdiplusGdiEqualRgn(HRGN region1, HRGN region2) {
    return withTable<BOOL>(0, [&](GdiObjects& gdi) {
        const QRegion* first = gdi.region(region1);
        const QRegion* second = gdi.region(region2);
        // Equal areas, however their bands were reached.
        return first != nullptr && second != nullptr && first->xored(*second).isEmpty() ? 1 : 0;
    });
}

UINT GdiplusGdiGetRegionData(HRGN region, UINT size, RGNDATAHEADER* data) {
    return withTable<UINT>(0, [&](GdiObjects& gdi) -> UINT {
        const QRegion* area = gdi.region(region);
        if (area == nullptr) {
            return 0;
        }
        // The needed size is returned whether or not anything is written. A null or too small
        // buffer gets only the size, and a size of 0 means nothing is ever written.
        const UINT needed = regions::regionDataSize(*area);
        if (data != nullptr && needed != 0 && size >= needed) {
            regions::writeRegionData(*area, data);
        }
        return needed;
    });
}

HDC GdiplusGdiGetDC(HWND window) {
    return withTable<HDC>(0,
                          [&](GdiObjects& gdi) { return handleOrZero(gdi.takeWindowDc(window)); });
}

INT GdiplusGdiReleaseDC(HWND window, HDC hdc) {
    // ReleaseDC answers an INT, but the value is still 1 on success and 0 on failure.
    return withTable<INT>(
        0, [&](GdiObjects& gdi) { return succeeded(gdi.releaseWindowDc(window, hdc)); });
}

GpStatus GdiplusGdiRegisterWindow(const GdiplusGdiWindowHost* host, HWND* window) {
    // The output is cleared before any check, so it reads 0 on every failure, including a null
    // `host`.
    if (window != nullptr) {
        *window = 0;
    }
    // Null arguments are refused before the lock is taken, with GDI+'s status rather than a GDI
    // value.
    if (host == nullptr || window == nullptr) {
        return InvalidParameter;
    }
    return withTable<GpStatus>(GenericError, [&](GdiObjects& gdi) {
        Result<HWND> registered = gdi.registerWindow(*host);
        if (!registered) {
            // The status carried by the table's error is returned as it is, and `*window` stays 0.
            return registered.error().status;
        }
        *window = *registered;
        return Ok;
    });
}

GpStatus GdiplusGdiUnregisterWindow(HWND window) {
    return withTable<GpStatus>(GenericError, [&](GdiObjects& gdi) {
        Result<void> removed = gdi.unregisterWindow(window);
        // An unknown window gets the table's own error status, and a thrown exception becomes
        // GenericError.
        return removed ? Ok : removed.error().status;
    });
}

} // extern "C"
