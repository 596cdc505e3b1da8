// Flat functions that save and restore a surface's state and nest
// containers. A state number the surface does not hold (another surface's,
// or one used already) changes nothing and is not an error, as published.
#include "core/api_call.h"
#include "core/qt_geometry.h"
#include "graphics/graphics.h"
#include "metafile/metafile.h"
#include "metafile/metafile_recorder.h"

#include <QRectF>
#include <QTransform>

using vellumark::gdiplus::Graphics;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::MetafileRecorder;
using vellumark::gdiplus::qtRect;
using vellumark::gdiplus::recorderOf;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::success;
using namespace vellumark::gdiplus::api;

namespace {

// The container mapping that puts `source` (in `unit`) onto `destination`
// (in the outer world coordinates).
Result<QTransform> containerMapping(const Graphics& surface, const QRectF& destination,
                                    const QRectF& source, GpUnit unit) {
    // All eight rectangle values must be finite and the unit must lie between `UnitWorld` and
    // `UnitMillimeter`. Otherwise nothing on the surface changes.
    if (auto checked = allOf({requireFinite(destination.x(), destination.y(), destination.width(),
                                            destination.height(), source.x(), source.y(),
                                            source.width(), source.height()),
                              requireInRange(unit, UnitWorld, UnitMillimeter)});
        !checked) {
        return checked.error();
    }
    // An empty optional from the surface is reported as rectangles without an area. The
    // container's error message is the only sign of which case failed.
    std::optional<QTransform> mapping = surface.containerMapping(destination, source, unit);
    if (!mapping) {
        return invalidArgument("container rectangles must have an area");
    }
    return *mapping;
}

// Runs `begin` (a save or a container) on the surface. A recording writes
// the surface's state first, so that playback saves the same state, then
// the record `note` writes.
template <typename Begin, typename Note>
UINT beginRecorded(Graphics& surface, const HandleTable& objects, Begin&& begin, Note&& note) {
    // No recorder means the surface is not recording, and only `begin` runs.
    MetafileRecorder* recorder = recorderOf(surface, objects);
    if (recorder != nullptr) {
        recorder->writeState(surface);
    }
    // The state number exists only after `begin`. That is why the record is written afterwards and
    // carries the same number that is returned.
    const UINT state = begin();
    if (recorder != nullptr) {
        note(*recorder, state);
    }
    return state;
}

// `Rect` is either `GpRectF` or `GpRect`. Both are read through the same `X`, `Y`, `Width` and
// `Height` fields.
template <typename Rect>
GpStatus beginContainer(GpGraphics graphics, const Rect* dstrect, const Rect* srcrect, GpUnit unit,
                        GraphicsContainer* state) {
    // The output is cleared before the handle lookup. Any failed call, even one with a bad surface
    // handle, leaves 0 rather than stale data.
    if (state != nullptr) {
        *state = 0;
    }
    return onObject<Graphics>(
        graphics, [&](Graphics& surface, HandleTable& objects) -> Result<void> {
            // The rectangle pointers are checked before they are read for the mapping or for the
            // record.
            if (auto checked = allOf(
                    {requirePointer(dstrect), requirePointer(srcrect), requirePointer(state)});
                !checked) {
                return checked;
            }
            Result<QTransform> mapping = containerMapping(
                surface, qtRect(dstrect->X, dstrect->Y, dstrect->Width, dstrect->Height),
                qtRect(srcrect->X, srcrect->Y, srcrect->Width, srcrect->Height), unit);
            if (!mapping) {
                return mapping.error();
            }
            *state = beginRecorded(
                surface, objects, [&] { return surface.beginContainer(*mapping); },
                [&](MetafileRecorder& recorder, UINT begun) {
                    // The record keeps the caller's rectangles and unit rather than the computed
                    // mapping.
                    recorder.beginContainer(
                        qtRect(dstrect->X, dstrect->Y, dstrect->Width, dstrect->Height),
                        qtRect(srcrect->X, srcrect->Y, srcrect->Width, srcrect->Height), unit,
                        begun);
                });
            return success();
        });
}

// Both endings undo a save on the surface. They differ only in the record a recording receives.
enum class Ending { Restore, EndContainer };

GpStatus restore(GpGraphics graphics, UINT state, Ending ending) {
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
        // A record is written only when the surface actually restored. An unknown number therefore
        // adds nothing to a recording either.
        if (surface.restore(state)) {
            if (MetafileRecorder* recorder = recorderOf(surface, objects)) {
                if (ending == Ending::Restore) {
                    recorder->restore(state);
                } else {
                    recorder->endContainer(state);
                }
            }
        }
        return success();
    });
}

} // namespace

extern "C" {

// The output is cleared first, as in `beginContainer`, so a failure always leaves 0.
GpStatus GdipSaveGraphics(GpGraphics graphics, GraphicsState* state) {
    if (state != nullptr) {
        *state = 0;
    }
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
        if (auto checked = requirePointer(state); !checked) {
            return checked;
        }
        *state = beginRecorded(
            surface, objects, [&] { return surface.save(); },
            [](MetafileRecorder& recorder, UINT begun) { recorder.save(begun); });
        return success();
    });
}

GpStatus GdipRestoreGraphics(GpGraphics graphics, GraphicsState state) {
    return restore(graphics, state, Ending::Restore);
}

GpStatus GdipBeginContainer(GpGraphics graphics, const GpRectF* dstrect, const GpRectF* srcrect,
                            GpUnit unit, GraphicsContainer* state) {
    return beginContainer(graphics, dstrect, srcrect, unit, state);
}

GpStatus GdipBeginContainerI(GpGraphics graphics, const GpRect* dstrect, const GpRect* srcrect,
                             GpUnit unit, GraphicsContainer* state) {
    return beginContainer(graphics, dstrect, srcrect, unit, state);
}

// The container begins with the identity mapping, so drawing inside it keeps the outer coordinates
// until its own transforms change.
GpStatus GdipBeginContainer2(GpGraphics graphics, GraphicsContainer* state) {
    if (state != nullptr) {
        *state = 0;
    }
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
        if (auto checked = requirePointer(state); !checked) {
            return checked;
        }
        *state = beginRecorded(
            surface, objects, [&] { return surface.beginContainer(QTransform()); },
            [](MetafileRecorder& recorder, UINT begun) { recorder.beginContainerNoParams(begun); });
        return success();
    });
}

// The container number goes through the same `surface.restore` as a saved state. Only the record
// written differs.
GpStatus GdipEndContainer(GpGraphics graphics, GraphicsContainer state) {
    return restore(graphics, state, Ending::EndContainer);
}

} // extern "C"
