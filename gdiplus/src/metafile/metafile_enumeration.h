// Enumerating a metafile onto a surface: the callback gets every record in
// file order while a player stands ready to draw the ones the callback
// plays (GdipPlayMetafileRecord). Drawing a metafile is enumerating it with
// a callback that plays every record.
#pragma once

#include "core/handle_table.h"
#include "core/result.h"
#include "graphics/image_placement.h"

#include <QRectF>
#include <optional>
#include <variant>

namespace vellumark::gdiplus {

class Graphics;
class Metafile;

// Where a caller puts a metafile: at a point at its physical size, or onto
// three points.
using MetafileDestination = std::variant<QPointF, DestinationPoints>;

struct MetafilePlacement {
    DestinationPoints destination;
    // In metafile pixels; none for the whole frame.
    std::optional<QRectF> source;
};

// The placement of a caller's destination and source rectangle (in
// `unit`); InvalidParameter for numbers that are not finite or a unit out
// of range.
Result<MetafilePlacement> placeMetafile(const Graphics& surface, const Metafile& metafile,
                                        const MetafileDestination& destination,
                                        const std::optional<QRectF>& source, GpUnit unit);

// Maps `source` (metafile pixels; the frame when absent) onto the three
// destination points (upper-left, upper-right, lower-left, in the surface's
// world coordinates). WrongState for a metafile still being recorded.
Result<void> enumerateMetafile(HandleTable& objects, GpGraphics surface, GpMetafile metafile,
                               const DestinationPoints& destination,
                               const std::optional<QRectF>& source, EnumerateMetafileProc callback,
                               void* callbackData);

// Plays the whole metafile the same way: every record, those after one that
// fails included; the status of the first failure.
Result<void> drawMetafile(HandleTable& objects, GpGraphics surface, GpMetafile metafile,
                          const DestinationPoints& destination,
                          const std::optional<QRectF>& source);

} // namespace vellumark::gdiplus
