// A metafile image. It is either being recorded (a surface opened on it
// writes records through its recorder) or complete: the bytes of an EMF,
// EMF+ or WMF picture with their parsed header and record list. Recording
// completes when the recording surface goes; the picture is then written to
// the file or stream it was recorded for, and is read back as any loaded
// metafile is, so what a recording makes and what a loader reads are one
// thing.
#pragma once

#include "core/result.h"
#include "image/image.h"
#include "metafile/metafile_parser.h"

#include <QRectF>
#include <memory>
#include <span>
#include <vector>

namespace vellumark::gdiplus {

class MetafileRecorder;
class MetafilePlayer;

class Graphics;
class HandleTable;

class Metafile final : public Image {
public:
    static constexpr ObjectKind kKind = ObjectKind::Metafile;

    // A complete metafile from its bytes; InvalidParameter when they are not
    // one. `placeable` gives the frame of a WMF without its own.
    static Result<std::unique_ptr<Metafile>>
    fromBytes(std::vector<std::uint8_t> bytes, const WmfPlaceableFileHeader* placeable = nullptr);
    // A metafile about to be recorded.
    explicit Metafile(std::unique_ptr<MetafileRecorder> recorder);
    ~Metafile() override;
    Metafile(const Metafile& other);

    ObjectKind kind() const override { return kKind; }
    // Spent once its bytes went to a GDI handle (GdipGetHemfFromMetafile).
    bool busy() const override { return handedOff; }
    // ObjectBusy once spent, for calls that reach the metafile as an
    // argument (drawing, enumeration, thumbnails, textures): only disposal
    // still takes it.
    Result<void> refuseIfSpent() const {
        if (handedOff) {
            return Error{ObjectBusy, "the metafile's bytes belong to a GDI handle"};
        }
        return success();
    }
    ImageType imageType() const override { return ImageTypeMetafile; }
    std::unique_ptr<Image> cloneImage() const override;
    std::uint32_t width() const override;
    std::uint32_t height() const override;
    PixelFormat pixelFormat() const override { return PixelFormat32bppRGB; }
    UINT flags() const override { return ImageFlagsScalable; }
    GpRectF bounds() const override;
    GpSizeF physicalSize() const override;

    // ---- Recording
    bool recording() const { return recorder_ != nullptr; }
    MetafileRecorder* recorder() { return recorder_.get(); }
    // Whether a surface has been opened on the recording already.
    bool recordingSurfaceOpened() const { return surfaceOpened_; }
    void setRecordingSurfaceOpened() { surfaceOpened_ = true; }
    // Ends the recording: the recorder's picture becomes this metafile's
    // content and goes to the recording's file or stream.
    Result<void> finishRecording();

    // ---- Content (complete metafiles only)
    const MetafileHeader& header() const { return parsed_.header; }
    std::span<const std::uint8_t> bytes() const { return *bytes_; }
    std::shared_ptr<const std::vector<std::uint8_t>> sharedBytes() const { return bytes_; }
    const std::vector<metafile::Record>& records() const { return parsed_.records; }
    std::span<const std::uint8_t> recordData(const metafile::Record& record) const {
        return bytes().subspan(record.dataOffset, record.dataSize);
    }
    // The frame in pixels at the header's resolution.
    QRectF frame() const;

    // ---- Playback in progress (GdipPlayMetafileRecord plays through it)
    MetafilePlayer* activePlayer() const { return activePlayer_; }
    void setActivePlayer(MetafilePlayer* player) { activePlayer_ = player; }

    // Kept for callers that ask; playback draws vectors at any resolution.
    UINT rasterizationLimitDpi = 0;
    // After GdipGetHemfFromMetafile the bytes belong to the GDI handle.
    bool handedOff = false;
    // A GDI metafile handle this metafile deletes when it goes (made from
    // one with deleteEmf or deleteWmf); copies do not own it.
    void ownGdiHandle(std::uint32_t handle, bool enhanced) {
        ownedGdiHandle_ = handle;
        ownedGdiHandleEnhanced_ = enhanced;
    }

    // A complete metafile: its bytes and what parsing them gave.
    Metafile(std::vector<std::uint8_t> bytes, metafile::ParsedMetafile parsed);

private:
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_ =
        std::make_shared<const std::vector<std::uint8_t>>();
    metafile::ParsedMetafile parsed_;
    std::unique_ptr<MetafileRecorder> recorder_;
    bool surfaceOpened_ = false;
    MetafilePlayer* activePlayer_ = nullptr;
    std::uint32_t ownedGdiHandle_ = 0;
    bool ownedGdiHandleEnhanced_ = false;
};

// The recorder of the metafile a surface records into, or null for a
// surface on anything else.
MetafileRecorder* recorderOf(const Graphics& surface, const HandleTable& objects);

} // namespace vellumark::gdiplus
