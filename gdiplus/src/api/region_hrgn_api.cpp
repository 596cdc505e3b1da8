// Flat functions between regions and GDI regions (HRGN). A GDI region is
// whole device pixels, so a region goes to one through the surface's
// world-to-device transform, and comes back as exactly its rectangles.
#include "core/api_call.h"
#include "gdi/gdi_objects.h"
#include "gdi/gdi_regions.h"
#include "graphics/graphics.h"
#include "region/region.h"

#include <QRect>
#include <QRegion>
#include <memory>
#include <vector>

using vellumark::gdiplus::GdiObjects;
using vellumark::gdiplus::Graphics;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::Region;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::success;
using namespace vellumark::gdiplus::api;

extern "C" {

GpStatus GdipCreateRegionHrgn(HRGN hRgn, GpRegion* region) {
    clearOutput(region);
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = requirePointer(region); !checked) {
            return checked;
        }
        const QRegion* area = GdiObjects::instance().region(hRgn);
        if (area == nullptr) {
            return invalidArgument("not a GDI region");
        }
        return publish(objects, std::make_unique<Region>(*area), region);
    });
}

GpStatus GdipGetRegionHRgn(GpRegion region, GpGraphics graphics, HRGN* hRgn) {
    clearOutput(hRgn);
    return onObject<Region>(region, [&](Region& source, HandleTable& objects) -> Result<void> {
        Result<Graphics*> surface = objects.find<Graphics>(graphics);
        if (!surface) {
            return surface.error();
        }
        if (auto checked = requirePointer(hRgn); !checked) {
            return checked;
        }
        if (source.isInfinite()) {
            return success(); // no GDI region, as published
        }
        Result<std::vector<QRect>> scans = source.scans((*surface)->deviceTransform());
        if (!scans) {
            return scans.error();
        }
        Result<HRGN> made =
            GdiObjects::instance().addRegion(vellumark::gdiplus::gdi::regionOfRects(*scans));
        if (!made) {
            return made.error();
        }
        *hRgn = *made;
        return success();
    });
}

} // extern "C"
