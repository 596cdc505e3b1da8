// Flat functions that save and restore a surface's state and nest
// containers. A state number the surface does not hold (another surface's,
// or one used already) changes nothing and is not an error, as published.
#include "core/api_call.h"
#include "graphics/graphics.h"
#include "metafile/metafile.h"
#include "metafile/metafile_recorder.h"

#include <QRectF>
#include <QTransform>

using vellumark::gdiplus::Graphics;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::MetafileRecorder;
using vellumark::gdiplus::recorderOf;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::success;
using namespace vellumark::gdiplus::api;

namespace {

// The container mapping that puts `source` (in `unit`) onto `destination`
// (in the outer world coordinates).
Result<QTransform> containerMapping(const Graphics& surface, const QRectF& destination,
                                    const QRectF& source, GpUnit unit) {
    if (auto checked = allOf({requireFinite(destination.x(), destination.y(), destination.width(),
                                            destination.height(), source.x(), source.y(),
                                            source.width(), source.height()),
                              requireInRange(unit, UnitWorld, UnitMillimeter)});
        !checked) {
        return checked.error();
    }
    std::optional<QTransform> mapping = surface.containerMapping(destination, source, unit);
    if (!mapping) {
        return invalidArgument("container rectangles must have an area");
    }
    return *mapping;
}

template <typename Rect>
GpStatus beginContainer(GpGraphics graphics, const Rect* dstrect, const Rect* srcrect, GpUnit unit,
                        GraphicsContainer* state) {
    if (state != nullptr) {
        *state = 0;
    }
    return onObject<Graphics>(
        graphics, [&](Graphics& surface, HandleTable& objects) -> Result<void> {
            if (auto checked = allOf(
                    {requirePointer(dstrect), requirePointer(srcrect), requirePointer(state)});
                !checked) {
                return checked;
            }
            Result<QTransform> mapping = containerMapping(
                surface, QRectF(dstrect->X, dstrect->Y, dstrect->Width, dstrect->Height),
                QRectF(srcrect->X, srcrect->Y, srcrect->Width, srcrect->Height), unit);
            if (!mapping) {
                return mapping.error();
            }
            *state = surface.beginContainer(*mapping);
            if (MetafileRecorder* recorder = recorderOf(surface, objects)) {
                recorder->beginContainer(
                    QRectF(dstrect->X, dstrect->Y, dstrect->Width, dstrect->Height),
                    QRectF(srcrect->X, srcrect->Y, srcrect->Width, srcrect->Height), unit, *state);
            }
            return success();
        });
}

enum class Ending { Restore, EndContainer };

GpStatus restore(GpGraphics graphics, UINT state, Ending ending) {
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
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

GpStatus GdipSaveGraphics(GpGraphics graphics, GraphicsState* state) {
    if (state != nullptr) {
        *state = 0;
    }
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
        if (auto checked = requirePointer(state); !checked) {
            return checked;
        }
        *state = surface.save();
        if (MetafileRecorder* recorder = recorderOf(surface, objects)) {
            recorder->save(*state);
        }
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

GpStatus GdipBeginContainer2(GpGraphics graphics, GraphicsContainer* state) {
    if (state != nullptr) {
        *state = 0;
    }
    return onObject<Graphics>(graphics, [&](Graphics& surface, HandleTable& objects) {
        if (auto checked = requirePointer(state); !checked) {
            return checked;
        }
        *state = surface.beginContainer(QTransform());
        if (MetafileRecorder* recorder = recorderOf(surface, objects)) {
            recorder->beginContainerNoParams(*state);
        }
        return success();
    });
}

GpStatus GdipEndContainer(GpGraphics graphics, GraphicsContainer state) {
    return restore(graphics, state, Ending::EndContainer);
}

} // extern "C"
