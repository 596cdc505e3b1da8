/*
 * Places and walks a metafile onto a surface. placeMetafile turns a caller's point or three points
 * and an optional source rectangle in some unit into pixel terms, rejecting numbers that are not
 * finite. enumerateMetafile looks up the metafile and the surface, builds the affine map from
 * source to destination, installs a MetafilePlayer as the metafile's active player for the walk
 * and hands each record to the callback, then puts back whatever player was active before.
 * drawMetafile is that walk with a callback that plays each record through the active player and
 * keeps the first failure.
 */
#include "metafile/metafile_enumeration.h"

#include "graphics/graphics.h"
#include "metafile/metafile.h"
#include "metafile/metafile_player.h"

#include <cmath>

namespace vellumark::gdiplus {

namespace {

// The affine map taking the source rectangle's upper-left, upper-right and
// lower-left corners to the three destination points.
std::optional<QTransform> sourceToDestination(const QRectF& source, const DestinationPoints& to) {
    // A source with no width or height has no affine map.
    if (source.width() == 0 || source.height() == 0) {
        return std::nullopt;
    }
    // Example: source (0, 0, 100, 50) onto (10, 10), (210, 10), (10, 110) gives across (2, 0) and
    // down (0, 2), so source point (100, 50) lands on (210, 110). The translation applies first,
    // then the unit map.
    const QPointF across = (to[1] - to[0]) / source.width();
    const QPointF down = (to[2] - to[0]) / source.height();
    const QTransform unitToDestination(across.x(), across.y(), down.x(), down.y(), to[0].x(),
                                       to[0].y());
    return QTransform::fromTranslate(-source.x(), -source.y()) * unitToDestination;
}

// False for NaN or infinity in any of the four fields.
bool finite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

} // namespace

Result<MetafilePlacement> placeMetafile(const Graphics& surface, const Metafile& metafile,
                                        const MetafileDestination& destination,
                                        const std::optional<QRectF>& source, GpUnit unit) {
    MetafilePlacement placement;
    if (source) {
        if (!finite(*source)) {
            return invalidArgument("source rectangle not finite");
        }
        // The unit converts at the metafile's DPI; sourceInPixels reports a unit out of range.
        Result<QRectF> pixels = sourceInPixels(*source, unit, metafile.dpiX(), metafile.dpiY());
        if (!pixels) {
            return pixels.error();
        }
        placement.source = *pixels;
    }
    if (const auto* at = std::get_if<QPointF>(&destination)) {
        // For a single point the size comes from the source when given, else the whole frame.
        placement.destination =
            physicalDestination(surface, *at, placement.source.value_or(metafile.frame()).size(),
                                metafile.dpiX(), metafile.dpiY());
    } else {
        placement.destination = std::get<DestinationPoints>(destination);
    }
    // Checked after both branches, so three caller points are checked too.
    for (const QPointF& p : placement.destination) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            return invalidArgument("destination not finite");
        }
    }
    return placement;
}

Result<void> enumerateMetafile(HandleTable& objects, GpGraphics surface, GpMetafile handle,
                               const DestinationPoints& destination,
                               const std::optional<QRectF>& source, EnumerateMetafileProc callback,
                               void* callbackData) {
    Result<Metafile*> found = objects.find<Metafile>(handle);
    if (!found) {
        return found.error();
    }
    // A spent metafile is refused before the surface is even looked up.
    if (Result<void> free = (*found)->refuseIfSpent(); !free) {
        return free;
    }
    if (Result<Graphics*> target = objects.find<Graphics>(surface); !target) {
        return target.error();
    }
    Metafile& metafile = **found;
    // A recording has no bytes or records to walk yet.
    if (metafile.recording()) {
        return Error{WrongState, "the metafile is still being recorded"};
    }
    // The callback may dispose of the metafile: enumerate a copy of its
    // records over bytes that stay alive until the end.
    const std::shared_ptr<const std::vector<std::uint8_t>> bytes = metafile.sharedBytes();
    const std::vector<metafile::Record> records = metafile.records();
    const std::optional<QTransform> mapping =
        sourceToDestination(source.value_or(metafile.frame()), destination);
    // An empty source returns success without calling the callback at all.
    if (!mapping) {
        return success(); // nothing to map onto
    }
    MetafilePlayer player(objects, surface, *mapping, metafile.header(), metafile.frame());
    // A callback may enumerate the same metafile again; the outer player is saved so that nesting
    // unwinds properly.
    MetafilePlayer* outer = metafile.activePlayer();
    metafile.setActivePlayer(&player);
    for (const metafile::Record& record : records) {
        // Empty records get a null pointer; the others point into the shared bytes, which stay
        // valid even if the callback disposes of the metafile.
        const std::uint8_t* data =
            record.dataSize == 0 ? nullptr : bytes->data() + record.dataOffset;
        // A callback returning false stops the walk; the result is still success.
        if (!callback(record.type, record.flags, record.dataSize, data, callbackData)) {
            break;
        }
    }
    // Looked up again instead of using the reference, since the callback may have disposed of the
    // metafile; the stack-local player must not stay installed after this returns.
    if (Result<Metafile*> still = objects.find<Metafile>(handle)) {
        (*still)->setActivePlayer(outer);
    }
    return success();
}

Result<void> drawMetafile(HandleTable& objects, GpGraphics surface, GpMetafile metafile,
                          const DestinationPoints& destination,
                          const std::optional<QRectF>& source) {
    Result<Metafile*> found = objects.find<Metafile>(metafile);
    if (!found) {
        return found.error();
    }
    if (Result<void> free = (*found)->refuseIfSpent(); !free) {
        return free;
    }
    Result<void> status = success();
    struct Context {
        Metafile* metafile;
        Result<void>* status;
    } context{*found, &status};
    // Captures nothing so it converts to EnumerateMetafileProc; its state comes through the
    // context pointer.
    const auto playEach = [](EmfPlusRecordType type, UINT flags, UINT dataSize, const BYTE* data,
                             void* opaque) -> BOOL {
        auto* c = static_cast<Context*>(opaque);
        // activePlayer is the one enumerateMetafile installed for this walk; a null data pointer
        // becomes an empty span.
        Result<void> played = c->metafile->activePlayer()->play(
            type, flags, std::span<const std::uint8_t>(data, data == nullptr ? 0 : dataSize));
        // A record the player cannot draw costs that record, not the rest of
        // the picture; the first failure is what the draw reports.
        if (!played && *c->status) {
            *c->status = played;
        }
        // Always continues, so every record is played.
        return 1;
    };
    // A lookup or state error from the walk wins over any record failure collected in status.
    if (Result<void> walked =
            enumerateMetafile(objects, surface, metafile, destination, source, playEach, &context);
        !walked) {
        return walked;
    }
    return status;
}

} // namespace vellumark::gdiplus
