// Plays the records of an enhanced metafile (EMF) that draw: shapes and
// poly-shapes in their 16- and 32-bit forms, paths, pens, brushes, fonts
// and object selection, mapping modes, window, viewport and world
// transforms, clip records, SaveDC and RestoreDC, text out and the
// device-independent bitmap records. Records that only matter to a screen
// device (palettes, colour adjustment, ICM) and the rare drawing ones
// (PolyDraw, masked and parallelogram blits, region painting) play as
// nothing. Every count, offset and object index is checked against the
// record's bytes and the header's table size; a record that does not fit
// gets InvalidParameter.
//
// Layouts: the published EMF format, record by record (MS-EMF 2.3).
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

class EmfPlayer {
public:
    // `toDestination` maps the metafile's device pixels (the reference
    // device's, at the header's resolution) onto the surface's world
    // coordinates.
    EmfPlayer(HandleTable& objects, GpGraphics surface, const QTransform& toDestination,
              const MetafileHeader& header);

    // `data` is the record after its type and size.
    Result<void> play(std::uint32_t type, std::span<const std::uint8_t> data);

private:
    Result<void> playPoly(std::uint32_t type, std::span<const std::uint8_t> data);
    Result<void> playPolyPoly(std::uint32_t type, std::span<const std::uint8_t> data);
    Result<void> selectObject(std::uint32_t index);
    Result<void> createFont(std::span<const std::uint8_t> data);
    Result<void> createPatternBrush(std::span<const std::uint8_t> data);
    Result<void> selectClipRegion(std::span<const std::uint8_t> data);
    Result<void> textOut(std::span<const std::uint8_t> data, bool wide);
    // The blits: BitBlt, StretchBlt, SetDIBitsToDevice, StretchDIBits.
    Result<void> blit(std::uint32_t type, std::span<const std::uint8_t> data);

    GdiDeviceContext dc_;
    GdiObjectTable table_;
    ClassicCanvas canvas_;
};

} // namespace vellumark::gdiplus::metafile
