// The GDI calls of gdiplus/gdi.h. GDI objects belong to the process, so
// these run under the library lock but need no start of the library, and
// answer in GDI's own way: a handle or 0, TRUE or FALSE.
#include "core/runtime.h"
#include "gdi/gdi_objects.h"
#include "gdi/gdi_regions.h"
#include "gdiplus/gdi.h"

#include <QRegion>
#include <mutex>
#include <optional>

using vellumark::gdiplus::GdiKind;
using vellumark::gdiplus::GdiObjects;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::Runtime;
namespace regions = vellumark::gdiplus::gdi;

namespace {

// Runs `body` on the table under the library lock; `failed` when it throws.
template <typename T, typename Body> T withTable(T failed, Body&& body) noexcept {
    try {
        std::lock_guard lock(Runtime::instance().mutex());
        return body(GdiObjects::instance());
    } catch (...) {
        return failed;
    }
}

template <typename T> std::uint32_t handleOrZero(const Result<T>& result) {
    return result ? *result : 0;
}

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
    return regions::regionKind(region);
}

} // namespace

extern "C" {

HDC GdiplusGdiCreateCompatibleDC(HDC) {
    return withTable<HDC>(0, [](GdiObjects& gdi) { return handleOrZero(gdi.createMemoryDc()); });
}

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
        return storeRegion(*target, regions::offsetRegion(*target, x, y));
    });
}

INT GdiplusGdiGetRgnBox(HRGN region, RECT* box) {
    return withTable<INT>(GDIPLUSGDI_ERROR, [&](GdiObjects& gdi) {
        const QRegion* area = gdi.region(region);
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
    return withTable<INT>(
        0, [&](GdiObjects& gdi) { return succeeded(gdi.releaseWindowDc(window, hdc)); });
}

GpStatus GdiplusGdiRegisterWindow(const GdiplusGdiWindowHost* host, HWND* window) {
    if (window != nullptr) {
        *window = 0;
    }
    if (host == nullptr || window == nullptr) {
        return InvalidParameter;
    }
    return withTable<GpStatus>(GenericError, [&](GdiObjects& gdi) {
        Result<HWND> registered = gdi.registerWindow(*host);
        if (!registered) {
            return registered.error().status;
        }
        *window = *registered;
        return Ok;
    });
}

GpStatus GdiplusGdiUnregisterWindow(HWND window) {
    return withTable<GpStatus>(GenericError, [&](GdiObjects& gdi) {
        Result<void> removed = gdi.unregisterWindow(window);
        return removed ? Ok : removed.error().status;
    });
}

} // extern "C"
