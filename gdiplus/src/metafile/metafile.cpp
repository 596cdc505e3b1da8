/*
 * Builds metafile images in one of two ways: from loaded bytes parsed once by parseMetafile, or
 * around a recorder whose settings fill the header until finishRecording replaces it with the
 * parse of the recorder's own output. The bytes sit in a shared const vector, so copies and
 * enumerations can keep them after this metafile goes. Size queries read only the parsed header.
 * The destructor deletes an owned GDI handle, and only while the GDI object registry is alive.
 */
#include "metafile/metafile.h"

#include "codec/file_io.h"
#include "core/handle_table.h"
#include "core/stream_io.h"
#include "gdi/gdi_objects.h"
#include "graphics/graphics.h"
#include "metafile/metafile_recorder.h"

#include <cmath>

namespace vellumark::gdiplus {

namespace {
constexpr double kHundredthsOfMmPerInch = 2540.0;
}

Result<std::unique_ptr<Metafile>> Metafile::fromBytes(std::vector<std::uint8_t> bytes,
                                                      const WmfPlaceableFileHeader* placeable) {
    // Parsing comes before construction, so a failed parse makes no Metafile; the vector is moved
    // into the object only once parsing succeeded.
    Result<metafile::ParsedMetafile> parsed = metafile::parseMetafile(bytes, placeable);
    if (!parsed) {
        return parsed.error();
    }
    return std::make_unique<Metafile>(std::move(bytes), std::move(*parsed));
}

Metafile::Metafile(std::vector<std::uint8_t> bytes, metafile::ParsedMetafile parsed)
    : bytes_(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))),
      parsed_(std::move(parsed)) {
    const MetafileHeader& header = parsed_.header;
    // A placeable WMF also counts as WMF; every other header type reports the EMF raw format.
    const bool wmf = header.Type == MetafileTypeWmf || header.Type == MetafileTypeWmfPlaceable;
    setRawFormat(wmf ? kImageFormatWmf : kImageFormatEmf);
    setResolution(header.DpiX, header.DpiY);
    setHasRealDpi(true);
}

Metafile::Metafile(std::unique_ptr<MetafileRecorder> recorder) : recorder_(std::move(recorder)) {
    setRawFormat(kImageFormatEmf);
    setResolution(recorder_->settings().dpiX, recorder_->settings().dpiY);
    // Until finishRecording, the header holds only the type, the DPI and the frame rounded to the
    // nearest integer (a frame x of 10.5 gives 11); without a frame, X, Y, Width and Height keep
    // their defaults.
    parsed_.header.Type = static_cast<MetafileType>(recorder_->settings().type);
    parsed_.header.DpiX = recorder_->settings().dpiX;
    parsed_.header.DpiY = recorder_->settings().dpiY;
    if (const auto& frame = recorder_->settings().frame) {
        parsed_.header.X = static_cast<INT>(std::lround(frame->x()));
        parsed_.header.Y = static_cast<INT>(std::lround(frame->y()));
        parsed_.header.Width = static_cast<INT>(std::lround(frame->width()));
        parsed_.header.Height = static_cast<INT>(std::lround(frame->height()));
    }
}

Metafile::~Metafile() {
    // The registry is reached only while alive() holds, so a metafile destroyed after it does not
    // touch it.
    if (ownedGdiHandle_ != 0 && GdiObjects::alive()) {
        // The caller may have deleted the handle already; that is no error.
        (void)GdiObjects::instance().deleteMetafile(
            ownedGdiHandle_, ownedGdiHandleEnhanced_ ? GdiKind::EnhMetafile : GdiKind::Metafile);
    }
}

// A copy shares the bytes; a recording is not copied (the copy holds what
// the recording has so far: nothing).
Metafile::Metafile(const Metafile& other)
    : Image(other), rasterizationLimitDpi(other.rasterizationLimitDpi), bytes_(other.bytes_),
      parsed_(other.parsed_) {}

std::unique_ptr<Image> Metafile::cloneImage() const {
    return std::make_unique<Metafile>(*this);
}

std::uint32_t Metafile::width() const {
    // A negative header width reports 0.
    return static_cast<std::uint32_t>(std::max(0, parsed_.header.Width));
}

std::uint32_t Metafile::height() const {
    return static_cast<std::uint32_t>(std::max(0, parsed_.header.Height));
}

QRectF Metafile::frame() const {
    const MetafileHeader& h = parsed_.header;
    return QRectF(h.X, h.Y, h.Width, h.Height);
}

GpRectF Metafile::bounds() const {
    const MetafileHeader& h = parsed_.header;
    return GpRectF{static_cast<REAL>(h.X), static_cast<REAL>(h.Y), static_cast<REAL>(h.Width),
                   static_cast<REAL>(h.Height)};
}

GpSizeF Metafile::physicalSize() const {
    // Metafiles give their size in hundredths of a millimetre.
    const MetafileHeader& h = parsed_.header;
    // Example: Width 960 at DpiX 96 gives 960 * 2540 / 96 = 25400 hundredths of a millimetre. A
    // DPI of zero or less gives 0 instead of dividing.
    const auto hundredths = [](INT pixels, REAL dpi) {
        return dpi > 0.0F
                   ? static_cast<REAL>(pixels * kHundredthsOfMmPerInch / static_cast<double>(dpi))
                   : 0.0F;
    };
    return GpSizeF{hundredths(h.Width, h.DpiX), hundredths(h.Height, h.DpiY)};
}

Result<void> Metafile::finishRecording() {
    // With no recorder (already finished or never recording) this succeeds, so calling it twice is
    // harmless.
    if (!recorder_) {
        return success();
    }
    // The recorder is moved out first, so recording() is false from here on even if parsing or
    // writing fails; a failed parse leaves the recording-time header and the old bytes in place.
    std::unique_ptr<MetafileRecorder> recorder = std::move(recorder_);
    std::vector<std::uint8_t> bytes = recorder->finish();
    Result<metafile::ParsedMetafile> parsed = metafile::parseMetafile(bytes);
    if (!parsed) {
        return parsed.error();
    }
    parsed_ = std::move(*parsed);
    setResolution(parsed_.header.DpiX, parsed_.header.DpiY);
    bytes_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    const RecordingSettings& settings = recorder->settings();
    // The file is written before the stream; a failed file write returns at once and the stream
    // gets nothing, although the metafile's content is already replaced.
    if (!settings.fileName.empty()) {
        if (Result<void> written = writeWholeFile(settings.fileName, *bytes_); !written) {
            return written;
        }
    }
    if (settings.stream) {
        return writeToStream(settings.stream.get(), *bytes_);
    }
    return success();
}

MetafileRecorder* recorderOf(const Graphics& surface, const HandleTable& objects) {
    // A surface drawing to a device context records into no metafile, so no lookup is made.
    if (surface.surfaceTarget().deviceContext != 0) {
        return nullptr;
    }
    // Null when the target is not a Metafile, and also for a finished one, whose recorder() is
    // null.
    Result<Metafile*> metafile = objects.find<Metafile>(surface.target());
    return metafile ? (*metafile)->recorder() : nullptr;
}

} // namespace vellumark::gdiplus
