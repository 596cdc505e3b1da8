// Flat functions that make metafiles (from files and streams, or by
// recording), read their headers, add comments and play single records.
#include "codec/file_io.h"
#include "codec/image_source.h"
#include "core/api_call.h"
#include "gdi/gdi_objects.h"
#include "graphics/graphics.h"
#include "metafile/metafile.h"
#include "metafile/metafile_player.h"
#include "metafile/metafile_recorder.h"

#include <cmath>
#include <cstring>

using vellumark::gdiplus::Error;
using vellumark::gdiplus::GdiKind;
using vellumark::gdiplus::GdiObjects;
using vellumark::gdiplus::Graphics;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::Metafile;
using vellumark::gdiplus::MetafileRecorder;
using vellumark::gdiplus::recorderOf;
using vellumark::gdiplus::RecordingSettings;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::StreamRef;
using vellumark::gdiplus::success;
using namespace vellumark::gdiplus::api;
namespace gp = vellumark::gdiplus;

namespace {

// Longest description a recording takes, in UTF-16 units.
constexpr std::size_t kMaxDescription = 65536;
// Both recording resolutions are set to this value whatever the reference device context is. The
// qreal twin below scales frame rectangles from their unit into pixels at the same resolution.
constexpr REAL kReferenceDpi = 96.0F;
constexpr qreal kReferencePixelsPerInch = 96.0;

// If the bytes could not be read, that error is passed through with its own status. Only a parse
// failure is rewritten to GenericError, and it keeps its reason text. The placeable header, when
// given, goes to the parser together with the bytes.
Result<std::unique_ptr<Metafile>> loadMetafile(Result<std::vector<std::uint8_t>> bytes,
                                               const WmfPlaceableFileHeader* placeable = nullptr) {
    if (!bytes) {
        return bytes.error();
    }
    Result<std::unique_ptr<Metafile>> loaded = Metafile::fromBytes(std::move(*bytes), placeable);
    if (!loaded) {
        // Pictures of other formats, and broken metafiles, are not
        // metafiles to these functions.
        return Error{GenericError, loaded.error().why};
    }
    return loaded;
}

// Shared body of the create functions. The output is cleared before anything else. The output
// pointer is checked before `load` runs, so a null output never causes a file, stream or handle
// read. Only a successful load is published into the handle table and written through `metafile`.
template <typename Load> GpStatus createInto(GpMetafile* metafile, Load&& load) {
    clearOutput(metafile);
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = requirePointer(metafile); !checked) {
            return checked;
        }
        Result<std::unique_ptr<Metafile>> loaded = load();
        if (!loaded) {
            return loaded.error();
        }
        return publish(objects, std::move(*loaded), metafile);
    });
}

// Loads a whole metafile only to copy its header out. The loaded object is owned by a local
// unique_ptr and is destroyed on return, so nothing is published and no handle is taken over.
// Unlike createInto, the output is not cleared, so on failure `*header` keeps whatever it held.
template <typename Load> GpStatus headerInto(MetafileHeader* header, Load&& load) {
    return guarded([&](HandleTable&) -> Result<void> {
        if (auto checked = requirePointer(header); !checked) {
            return checked;
        }
        Result<std::unique_ptr<Metafile>> loaded = load();
        if (!loaded) {
            return loaded.error();
        }
        *header = (*loaded)->header();
        return success();
    });
}

// Pixels per frame unit at the reference resolution.
qreal pixelsPerFrameUnit(MetafileFrameUnit unit) {
    // Each case divides 96 by the number of units per inch. Worked examples: a 2-inch frame
    // becomes 2 * 96 = 192 pixels, and 25.4 millimetres becomes 96 pixels. 300 document units and
    // 2540 GDI units are also 96 pixels. MetafileFrameUnitPixel, and any other value, uses 1.0 and
    // leaves the frame unchanged.
    switch (unit) {
    case MetafileFrameUnitPoint:
        return kReferencePixelsPerInch / 72.0;
    case MetafileFrameUnitInch:
        return kReferencePixelsPerInch;
    case MetafileFrameUnitDocument:
        return kReferencePixelsPerInch / 300.0;
    case MetafileFrameUnitMillimeter:
        return kReferencePixelsPerInch / 25.4;
    case MetafileFrameUnitGdi:
        return kReferencePixelsPerInch / 2540.0;
    default:
        return 1.0;
    }
}

// Where a recording goes. recordToFile fills only fileName and recordToStream only stream. The two
// plain record functions pass both empty, so the settings get no file name and a null stream.
struct Destination {
    std::string fileName;
    IStream* stream = nullptr;
};

// Common body of the six record functions, templated on the rectangle type so GpRectF and GpRect
// share it. Checks run in this order: the output pointer, the type range and the frame unit range
// (gathered by allOf), then the reference context, the frame and the description. The first
// failure returns before any Metafile is made. On success, a Metafile wrapping a MetafileRecorder
// built from the settings is published.
template <typename Rect>
GpStatus record(const Destination& to, HDC referenceHdc, EmfType type, const Rect* frameRect,
                MetafileFrameUnit frameUnit, const WCHAR* description, GpMetafile* metafile) {
    clearOutput(metafile);
    return guarded([&](HandleTable& objects) -> Result<void> {
        if (auto checked = allOf(
                {requirePointer(metafile), requireInRange(type, EmfTypeEmfOnly, EmfTypeEmfPlusDual),
                 requireInRange(frameUnit, MetafileFrameUnitPixel, MetafileFrameUnitGdi)});
            !checked) {
            return checked;
        }
        // A zero reference context is allowed. A nonzero one must be known to GdiObjects as a draw
        // target. The settings take nothing from it beyond this check.
        if (referenceHdc != 0 && !GdiObjects::instance().drawTarget(referenceHdc)) {
            return invalidArgument("reference device context is not live");
        }
        RecordingSettings settings;
        settings.type = type;
        settings.dpiX = kReferenceDpi;
        settings.dpiY = kReferenceDpi;
        if (frameRect != nullptr) {
            // Integer rectangle fields are converted to REAL first, so both template forms go
            // through the same finiteness and sign checks.
            const auto x = static_cast<REAL>(frameRect->X);
            const auto y = static_cast<REAL>(frameRect->Y);
            const auto w = static_cast<REAL>(frameRect->Width);
            const auto h = static_cast<REAL>(frameRect->Height);
            if (auto checked = requireFinite(x, y, w, h); !checked) {
                return checked;
            }
            // A negative width or height is refused. Zero is allowed and falls through to the next
            // test.
            if (w < 0 || h < 0) {
                return invalidArgument("negative frame");
            }
            // An empty frame means "what is drawn", as no frame does.
            if (w > 0 && h > 0) {
                // Worked example: MetafileFrameUnitPoint with X 72 and Width 144 gives k = 96 /
                // 72, so the frame starts at 96 and is 192 pixels wide.
                const qreal k = pixelsPerFrameUnit(frameUnit);
                settings.frame = QRectF(static_cast<qreal>(x) * k, static_cast<qreal>(y) * k,
                                        static_cast<qreal>(w) * k, static_cast<qreal>(h) * k);
            }
        }
        if (description != nullptr) {
            // The length is counted here with a limit. A string of exactly 65536 units is
            // accepted. A longer one is refused as soon as the count reaches 65537, without
            // reading further.
            std::size_t length = 0;
            while (description[length] != 0) {
                if (++length > kMaxDescription) {
                    return invalidArgument("description too long");
                }
            }
            // Each WCHAR is reinterpreted as a char16_t unit. The terminator is not included in
            // the stored description.
            settings.description.assign(reinterpret_cast<const char16_t*>(description), length);
        }
        settings.fileName = to.fileName;
        // For file and memory recordings, to.stream is null here.
        settings.stream = StreamRef(to.stream);
        return publish(
            objects,
            std::make_unique<Metafile>(std::make_unique<MetafileRecorder>(std::move(settings))),
            metafile);
    });
}

// Converts the wide file name to UTF-8. A conversion error is returned as it is, and the
// Destination carries no stream.
Result<Destination> toFile(const WCHAR* fileName) {
    Result<std::string> path = gp::utf8FileName(fileName);
    if (!path) {
        return path.error();
    }
    return Destination{*path, nullptr};
}

template <typename Rect>
GpStatus recordToFile(const WCHAR* fileName, HDC referenceHdc, EmfType type, const Rect* frameRect,
                      MetafileFrameUnit frameUnit, const WCHAR* description, GpMetafile* metafile) {
    // The name is converted and its writability checked before any of record's checks. A bad or
    // unwritable name is therefore reported even when other arguments are also wrong, including a
    // null output pointer.
    Result<Destination> to = toFile(fileName);
    // A file that cannot be written is refused now, not when the recording
    // ends after every drawing call said Ok.
    Result<void> writable = to ? gp::checkWritable(to->fileName) : to.error();
    // guarded is used only to turn the Result into a GpStatus the same way as every other failure.
    // The output is cleared first, matching what record does.
    if (!writable) {
        clearOutput(metafile);
        return guarded([&](HandleTable&) -> Result<void> { return writable; });
    }
    return record(*to, referenceHdc, type, frameRect, frameUnit, description, metafile);
}

template <typename Rect>
GpStatus recordToStream(IStream* stream, HDC referenceHdc, EmfType type, const Rect* frameRect,
                        MetafileFrameUnit frameUnit, const WCHAR* description,
                        GpMetafile* metafile) {
    // A null stream is refused before record runs, so it is reported ahead of every other argument
    // error.
    if (stream == nullptr) {
        clearOutput(metafile);
        return guarded([](HandleTable&) -> Result<void> { return invalidArgument("null stream"); });
    }
    return record(Destination{{}, stream}, referenceHdc, type, frameRect, frameUnit, description,
                  metafile);
}

// The bytes behind a GDI metafile handle of `kind`.
Result<std::vector<std::uint8_t>> gdiMetafileBytes(std::uint32_t handle, GdiKind kind) {
    // The stored bytes are returned by value. The Metafile parses its own vector while GdiObjects
    // keeps the original.
    const std::vector<std::uint8_t>* bytes = GdiObjects::instance().metafileBytes(handle, kind);
    if (bytes == nullptr) {
        return invalidArgument("not a live GDI metafile handle");
    }
    return *bytes;
}

// A metafile from a GDI handle, taking the handle over when asked.
Result<std::unique_ptr<Metafile>> fromGdiHandle(std::uint32_t handle, GdiKind kind, BOOL takeOver,
                                                const WmfPlaceableFileHeader* placeable) {
    // Ownership of the handle moves to the Metafile only when the load succeeded and takeOver is
    // nonzero; after a failed load the caller still owns it. The flag passed to ownGdiHandle is
    // true only for the enhanced kind.
    Result<std::unique_ptr<Metafile>> loaded =
        loadMetafile(gdiMetafileBytes(handle, kind), placeable);
    if (loaded && takeOver != 0) {
        (*loaded)->ownGdiHandle(handle, kind == GdiKind::EnhMetafile);
    }
    return loaded;
}

// Handle-based WMF loads need a placeable header whose Key equals the constant below. A null
// header or any other key is refused with invalidArgument. Compare GdipCreateMetafileFromWmfFile,
// where a null header is allowed.
Result<void> requirePlaceable(const WmfPlaceableFileHeader* placeable) {
    if (placeable == nullptr || placeable->Key != 0x9AC6CDD7U) {
        return invalidArgument("a WMF handle needs a placeable header with its key");
    }
    return success();
}

} // namespace

extern "C" {

// deleteEmf decides whether the new Metafile takes over the handle. No placeable header is passed
// for enhanced metafiles.
GpStatus GdipCreateMetafileFromEmf(HENHMETAFILE hemf, BOOL deleteEmf, GpMetafile* metafile) {
    return createInto(
        metafile, [&] { return fromGdiHandle(hemf, GdiKind::EnhMetafile, deleteEmf, nullptr); });
}

// The placeable header is checked before the handle is read, so a bad header is reported even when
// the handle is also dead.
GpStatus GdipCreateMetafileFromWmf(HMETAFILE hwmf, BOOL deleteWmf,
                                   const WmfPlaceableFileHeader* placeable, GpMetafile* metafile) {
    return createInto(metafile, [&]() -> Result<std::unique_ptr<Metafile>> {
        if (auto checked = requirePlaceable(placeable); !checked) {
            return checked.error();
        }
        return fromGdiHandle(hwmf, GdiKind::Metafile, deleteWmf, placeable);
    });
}

// Reads the header only. No Metafile handle is created and hemf is not taken over.
GpStatus GdipGetMetafileHeaderFromEmf(HENHMETAFILE hemf, MetafileHeader* header) {
    return headerInto(header,
                      [&] { return loadMetafile(gdiMetafileBytes(hemf, GdiKind::EnhMetafile)); });
}

GpStatus GdipGetMetafileHeaderFromWmf(HMETAFILE hwmf, const WmfPlaceableFileHeader* placeable,
                                      MetafileHeader* header) {
    return headerInto(header, [&]() -> Result<std::unique_ptr<Metafile>> {
        if (auto checked = requirePlaceable(placeable); !checked) {
            return checked.error();
        }
        return loadMetafile(gdiMetafileBytes(hwmf, GdiKind::Metafile), placeable);
    });
}

// The output is zeroed before the lookup, so every failure, including a bad metafile handle,
// leaves 0 behind when the pointer is non-null.
GpStatus GdipGetHemfFromMetafile(GpMetafile metafile, HENHMETAFILE* hemf) {
    if (hemf != nullptr) {
        *hemf = 0;
    }
    return onObject<Metafile>(metafile, [&](Metafile& found) -> Result<void> {
        if (auto checked = requirePointer(hemf); !checked) {
            return checked;
        }
        const MetafileType type = found.header().Type;
        // The call is refused while recording and for both WMF types. Any other header type is
        // treated as EMF data.
        if (found.recording() || type == MetafileTypeWmf || type == MetafileTypeWmfPlaceable) {
            return Error{WrongState, "only a complete EMF metafile has an EMF handle"};
        }
        const std::span<const std::uint8_t> bytes = found.bytes();
        // The metafile's bytes are copied into a new enhanced-metafile entry in GdiObjects.
        // handedOff is set only after the handle was made, so a failed add leaves the flag as it
        // was.
        Result<std::uint32_t> handle = GdiObjects::instance().addMetafile(
            GdiKind::EnhMetafile, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        if (!handle) {
            return handle.error();
        }
        *hemf = *handle;
        found.handedOff = true;
        return success();
    });
}

GpStatus GdipCreateMetafileFromFile(const WCHAR* file, GpMetafile* metafile) {
    // Unlike GdipCreateMetafileFromWmfFile, no type check follows the load, so any metafile type
    // the parser accepts is kept.
    return createInto(metafile, [&] { return loadMetafile(gp::readFileBytes(file)); });
}

GpStatus GdipCreateMetafileFromStream(IStream* stream, GpMetafile* metafile) {
    return createInto(metafile, [&] { return loadMetafile(gp::readStreamBytes(stream)); });
}

GpStatus GdipCreateMetafileFromWmfFile(const WCHAR* file, const WmfPlaceableFileHeader* placeable,
                                       GpMetafile* metafile) {
    return createInto(metafile, [&]() -> Result<std::unique_ptr<Metafile>> {
        // Here the placeable header is optional, but one that is given must carry the key. After
        // loading, anything that is not WMF is refused with GenericError, the same status a parse
        // failure gets.
        if (placeable != nullptr && placeable->Key != 0x9AC6CDD7U) {
            return invalidArgument("placeable header without its key");
        }
        Result<std::unique_ptr<Metafile>> loaded = loadMetafile(gp::readFileBytes(file), placeable);
        if (loaded) {
            const MetafileType type = (*loaded)->header().Type;
            if (type != MetafileTypeWmf && type != MetafileTypeWmfPlaceable) {
                return Error{GenericError, "not a WMF file"};
            }
        }
        return loaded;
    });
}

GpStatus GdipGetMetafileHeaderFromMetafile(GpMetafile metafile, MetafileHeader* header) {
    // No state check is made, unlike GdipGetHemfFromMetafile. The stored header of any live
    // metafile is copied out.
    return onObject<Metafile>(metafile, [&](const Metafile& found) -> Result<void> {
        if (auto checked = requirePointer(header); !checked) {
            return checked;
        }
        *header = found.header();
        return success();
    });
}

GpStatus GdipGetMetafileHeaderFromFile(const WCHAR* file, MetafileHeader* header) {
    return headerInto(header, [&] { return loadMetafile(gp::readFileBytes(file)); });
}

GpStatus GdipGetMetafileHeaderFromStream(IStream* stream, MetafileHeader* header) {
    return headerInto(header, [&] { return loadMetafile(gp::readStreamBytes(stream)); });
}

GpStatus GdipSetMetafileDownLevelRasterizationLimit(GpMetafile metafile, UINT limitDpi) {
    return onObject<Metafile>(metafile, [&](Metafile& found) -> Result<void> {
        // 0 restores the default; other values below 10 dpi are refused.
        if (limitDpi != 0 && limitDpi < 10) {
            return invalidArgument("rasterization limit below 10 dpi");
        }
        // Stored as given: 10 stays 10 and 600 stays 600. A refused value such as 9 leaves the
        // previous limit in place.
        found.rasterizationLimitDpi = limitDpi;
        return success();
    });
}

GpStatus GdipGetMetafileDownLevelRasterizationLimit(GpMetafile metafile, UINT* limitDpi) {
    return queryObject<Metafile>(metafile, limitDpi,
                                 [](const Metafile& m) { return m.rasterizationLimitDpi; });
}

GpStatus GdipRecordMetafile(HDC referenceHdc, EmfType type, const GpRectF* frameRect,
                            MetafileFrameUnit frameUnit, const WCHAR* description,
                            GpMetafile* metafile) {
    // An empty Destination: the settings get no file name and a null stream.
    return record(Destination{}, referenceHdc, type, frameRect, frameUnit, description, metafile);
}

GpStatus GdipRecordMetafileI(HDC referenceHdc, EmfType type, const GpRect* frameRect,
                             MetafileFrameUnit frameUnit, const WCHAR* description,
                             GpMetafile* metafile) {
    return record(Destination{}, referenceHdc, type, frameRect, frameUnit, description, metafile);
}

GpStatus GdipRecordMetafileFileName(const WCHAR* fileName, HDC referenceHdc, EmfType type,
                                    const GpRectF* frameRect, MetafileFrameUnit frameUnit,
                                    const WCHAR* description, GpMetafile* metafile) {
    return recordToFile(fileName, referenceHdc, type, frameRect, frameUnit, description, metafile);
}

GpStatus GdipRecordMetafileFileNameI(const WCHAR* fileName, HDC referenceHdc, EmfType type,
                                     const GpRect* frameRect, MetafileFrameUnit frameUnit,
                                     const WCHAR* description, GpMetafile* metafile) {
    return recordToFile(fileName, referenceHdc, type, frameRect, frameUnit, description, metafile);
}

GpStatus GdipRecordMetafileStream(IStream* stream, HDC referenceHdc, EmfType type,
                                  const GpRectF* frameRect, MetafileFrameUnit frameUnit,
                                  const WCHAR* description, GpMetafile* metafile) {
    return recordToStream(stream, referenceHdc, type, frameRect, frameUnit, description, metafile);
}

GpStatus GdipRecordMetafileStreamI(IStream* stream, HDC referenceHdc, EmfType type,
                                   const GpRect* frameRect, MetafileFrameUnit frameUnit,
                                   const WCHAR* description, GpMetafile* metafile) {
    return recordToStream(stream, referenceHdc, type, frameRect, frameUnit, description, metafile);
}

GpStatus GdipComment(GpGraphics graphics, UINT sizeData, const BYTE* data) {
    // A nonzero sizeData needs data, while a zero size accepts null. When recorderOf finds no
    // recorder for the graphics, the comment is dropped and the call still returns Ok.
    return onObject<Graphics>(graphics,
                              [&](Graphics& surface, HandleTable& objects) -> Result<void> {
                                  if (sizeData > 0) {
                                      if (auto checked = requirePointer(data); !checked) {
                                          return checked;
                                      }
                                  }
                                  if (MetafileRecorder* recorder = recorderOf(surface, objects)) {
                                      recorder->comment({data, sizeData});
                                  }
                                  return success();
                              });
}

GpStatus GdipPlayMetafileRecord(GpMetafile metafile, EmfPlusRecordType recordType, UINT flags,
                                UINT dataSize, const BYTE* data) {
    // Valid only while an enumeration of this metafile has an active player; otherwise WrongState.
    // A null data pointer can reach play only with a zero size, because a nonzero size with null
    // data is refused above, so the span is then empty.
    return onObject<Metafile>(metafile, [&](Metafile& found) -> Result<void> {
        if (dataSize > 0) {
            if (auto checked = requirePointer(data); !checked) {
                return checked;
            }
        }
        if (found.activePlayer() == nullptr) {
            return Error{WrongState, "no enumeration of this metafile is in progress"};
        }
        return found.activePlayer()->play(recordType, flags,
                                          std::span<const std::uint8_t>(data, data ? dataSize : 0));
    });
}

} // extern "C"
