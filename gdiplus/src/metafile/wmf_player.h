// Plays the records of a Windows metafile (WMF) that draw: shapes and
// polygons, pens, brushes, fonts and object selection, the window, clip
// records, SaveDC and RestoreDC, text out and the device-independent
// bitmap records. The window maps onto the metafile's frame, as placing a
// metafile does: viewport records and mapping modes other than the
// isotropic one (which keeps the window's aspect) change nothing. Every
// count and object index is checked against the record's bytes and the
// header's table size (mtNoObjects); a record that does not fit gets
// InvalidParameter.
//
// Layouts: the published WMF format (MS-WMF 2.3); parameters come in the
// reverse of the order the GDI call takes them.
#pragma once

#include "core/handle_table.h"
#include "core/result.h"
#include "metafile/classic_canvas.h"
#include "metafile/gdi_device_context.h"
#include "metafile/gdi_objects.h"

#include <QTransform>
#include <cstdint>
#include <span>

namespace vellumark::gdiplus::metafile {

class WmfPlayer {
public:
    // `toDestination` maps the frame's coordinates onto the surface's world
    // coordinates; `frame` is the metafile's (its logical window).
    WmfPlayer(HandleTable& objects, GpGraphics surface, const QTransform& toDestination,
              const MetafileHeader& header, const QRectF& frame);

    // `function` is the record's function number; `data` its parameters.
    Result<void> play(std::uint16_t function, std::span<const std::uint8_t> data);

private:
    Result<void> selectObject(std::uint16_t index);
    Result<void> createFont(std::span<const std::uint8_t> data);
    Result<void> textOut(std::span<const std::uint8_t> data, bool extended);
    Result<void> polyPolygon(std::span<const std::uint8_t> data);
    Result<void> bitmap(std::uint16_t function, std::span<const std::uint8_t> data);

    GdiDeviceContext dc_;
    GdiObjectTable table_;
    ClassicCanvas canvas_;
};

} // namespace vellumark::gdiplus::metafile
