// Flat functions of the encoders: listing them, describing their
// parameters, saving to streams and files, and multi-frame saves.
#include "codec/codec_table.h"
#include "codec/encoder_settings.h"
#include "codec/file_io.h"
#include "codec/save_session.h"
#include "core/api_call.h"
#include "core/stream_io.h"
#include "image/bitmap.h"
#include "metafile/metafile_raster.h"

#include <cstring>

using vellumark::gdiplus::Bitmap;
using vellumark::gdiplus::bitmapOrDrawing;
using vellumark::gdiplus::CodecDescription;
using vellumark::gdiplus::CodecId;
using vellumark::gdiplus::EncodeFrame;
using vellumark::gdiplus::EncoderSettings;
using vellumark::gdiplus::Error;
using vellumark::gdiplus::HandleTable;
using vellumark::gdiplus::Image;
using vellumark::gdiplus::invalidArgument;
using vellumark::gdiplus::Property;
using vellumark::gdiplus::Result;
using vellumark::gdiplus::SaveSession;
using vellumark::gdiplus::StreamRef;
using vellumark::gdiplus::success;
using namespace vellumark::gdiplus::api;
namespace gp = vellumark::gdiplus;

namespace {

// Tags of the image properties read while saving: frame delays stored as 4-byte values, one per
// frame, and a 2-byte loop count.
constexpr PROPID kFrameDelayTag = 0x5100;
constexpr PROPID kLoopCountTag = 0x5101;

// A null id is an invalid argument, while a well-formed id that no encoder has reports
// FileNotFound.
Result<const CodecDescription*> encoderFor(const CLSID* clsid) {
    if (clsid == nullptr) {
        return invalidArgument("null encoder id");
    }
    const CodecDescription* codec = gp::findEncoder(*clsid);
    if (codec == nullptr) {
        return Error{FileNotFound, "no encoder with this class id"};
    }
    return codec;
}

// The bitmap to encode: the image itself, or a metafile drawn at its pixel
// size into `drawn`.
Result<Bitmap*> rasterImage(Image& image, HandleTable& objects, GpImage handle,
                            std::unique_ptr<Bitmap>& drawn) {
    // For a metafile, drawn receives the rendered bitmap and the returned pointer points into it,
    // so the caller must keep drawn alive for as long as it uses that pointer.
    Result<Bitmap*> bitmap = bitmapOrDrawing(objects, handle, image, drawn);
    if (!bitmap) {
        return bitmap;
    }
    // A bitmap whose bits are locked is refused before any encoding starts.
    if (Result<void> free = (*bitmap)->refuseWhileLocked(); !free) {
        return free.error();
    }
    return bitmap;
}

// The delay of frame `index` from the frame-delay property, in 1/100 s.
std::uint32_t frameDelay(const Image& image, std::size_t index) {
    const Property* delays = image.properties().find(kFrameDelayTag);
    std::uint32_t delay = 0;
    // Frame index's delay sits at byte index * 4: frame 2 needs at least 12 bytes and reads bytes
    // 8 to 11 in host byte order, and a missing or shorter property leaves the delay at 0.
    if (delays != nullptr && delays->value.size() >= (index + 1) * 4) {
        std::memcpy(&delay, delays->value.data() + index * 4, 4);
    }
    return delay;
}

// The loop-count property (a SHORT), 0 (for ever) when there is none.
std::uint16_t loopCount(const Image& image) {
    const Property* loops = image.properties().find(kLoopCountTag);
    std::uint16_t count = 0;
    // Only the first 2 bytes are read; a missing or shorter property leaves the count at 0.
    if (loops != nullptr && loops->value.size() >= 2) {
        std::memcpy(&count, loops->value.data(), 2);
    }
    return count;
}

// `beginsFile`: the frame is the file's first, which carries the image's
// property items.
EncodeFrame describeFrame(const Bitmap& bitmap, std::size_t index, bool beginsFile) {
    EncodeFrame frame;
    frame.dpiX = static_cast<double>(bitmap.dpiX());
    frame.dpiY = static_cast<double>(bitmap.dpiY());
    frame.delayCentiseconds = frameDelay(bitmap, index);
    frame.loopCount = loopCount(bitmap);
    // Later frames get no property items and no JPEG source, so a file carries them once, on its
    // first frame.
    if (beginsFile) {
        frame.properties = bitmap.properties().items();
        frame.jpegSource = bitmap.jpegSource();
    }
    return frame;
}

bool multiFrameCodec(const CodecDescription& codec) {
    // GIF and TIFF are the only codecs treated as holding several frames.
    return codec.id == CodecId::Gif || codec.id == CodecId::Tiff;
}

// Starts a save: a session with the frames that go into the file, borrowed
// from the bitmap. A plain save of a multi-frame bitmap to a multi-frame
// format keeps every frame; a save that begins a multi-frame file starts
// with the active frame.
Result<SaveSession> beginSave(Bitmap& bitmap, const CLSID* clsid,
                              const EncoderParameters* parameters) {
    Result<const CodecDescription*> codec = encoderFor(clsid);
    if (!codec) {
        return codec.error();
    }
    // The settings come from the caller's parameter list, which may be null here;
    // readEncoderSettings decides what an absent list means.
    Result<EncoderSettings> settings = gp::readEncoderSettings(parameters);
    if (!settings) {
        return settings.error();
    }
    SaveSession session;
    session.codec = *codec;
    session.settings = *settings;
    // Example: a 3-frame GIF saved without the MultiFrame flag writes all 3 frames, the first
    // carrying the properties; the same GIF saved with MultiFrame, or saved as PNG, writes only
    // its active frame, with that frame's own delay.
    const bool startsMultiFrame = settings->saveFlag == EncoderValueMultiFrame;
    if (multiFrameCodec(**codec) && !startsMultiFrame) {
        for (std::size_t i = 0; i < bitmap.frameCount(); ++i) {
            // Frames are borrowed from the bitmap rather than copied, so the session depends on
            // the bitmap staying alive and unchanged until it is written.
            session.borrowFrame(bitmap.frame(i), describeFrame(bitmap, i, i == 0));
        }
    } else {
        session.borrowFrame(bitmap.pixels(), describeFrame(bitmap, bitmap.activeFrame(), true));
    }
    return session;
}

// Writes the file and keeps the session on the image saved (a metafile's,
// not its drawing's), with copies of its frames, when it begins a
// multi-frame file.
Result<void> finishSave(Image& image, SaveSession session) {
    // A failed write returns before the session is stored or dropped, leaving any earlier save
    // session on the image as it was.
    if (Result<void> written = session.write(); !written) {
        return written;
    }
    if (session.settings.saveFlag == EncoderValueMultiFrame && multiFrameCodec(*session.codec)) {
        // The borrowed frames may point into a temporary drawing of a metafile that dies when the
        // calling lambda returns, so a session kept for later SaveAdd calls must own copies.
        session.keepOwnFrames();
        // The session is kept on the image that was saved, which is the image GdipSaveAdd and
        // GdipSaveAddImage look it up on.
        image.saveSession() = std::make_shared<SaveSession>(std::move(session));
    } else {
        // Any other save ends a multi-frame save that was left open on this image.
        image.saveSession().reset();
    }
    return success();
}

// Adds `frameSource`'s active frame to `image`'s multi-frame save, or ends
// the save on Flush / LastFrame.
Result<void> continueSave(Image& image, const Bitmap* frameSource,
                          const EncoderParameters* parameters) {
    // Unlike a first save, a continuation must say through its parameters what it wants done.
    if (parameters == nullptr) {
        return invalidArgument("SaveAdd needs its parameters");
    }
    Result<EncoderSettings> settings = gp::readEncoderSettings(parameters);
    if (!settings) {
        return settings.error();
    }
    std::shared_ptr<SaveSession>& session = image.saveSession();
    if (!session) {
        return Error{WrongState, "no multi-frame save in progress"};
    }
    // A parameter list without a save flag reads as 0 here, and is then handled like any other
    // value by the checks below.
    const int flag = settings->saveFlag.value_or(0);
    // Flush drops the session without writing anything further and needs no frame.
    if (flag == EncoderValueFlush) {
        session.reset();
        return success();
    }
    // GdipSaveAdd on a non-bitmap image arrives here with a null source, so only Flush can succeed
    // for it.
    if (frameSource == nullptr) {
        return invalidArgument("nothing to add");
    }
    if (flag != EncoderValueFrameDimensionPage && flag != EncoderValueFrameDimensionTime &&
        flag != EncoderValueLastFrame) {
        return invalidArgument("SaveAdd wants a frame dimension or Flush");
    }
    // The frame is copied because frameSource may be a temporary drawing or a bitmap the caller
    // goes on changing.
    session->copyFrame(frameSource->pixels(),
                       describeFrame(*frameSource, frameSource->activeFrame(), false));
    // The file is written again after every added frame; a failed write or LastFrame ends the
    // save, after which SaveAdd reports WrongState.
    Result<void> written = session->write();
    if (!written || flag == EncoderValueLastFrame) {
        session.reset();
    }
    return written;
}

// Shared by the encoder and decoder queries; encoders picks which list is measured.
GpStatus reportCodecListSize(bool encoders, UINT* count, UINT* size) {
    return guarded([&](HandleTable&) -> Result<void> {
        if (auto checked = allOf({requirePointer(count), requirePointer(size)}); !checked) {
            return checked;
        }
        // count is the number of codecs, and size the bytes the caller must provide to receive the
        // whole list.
        const gp::CodecListSize list = gp::codecListSize(encoders);
        *count = list.count;
        *size = list.bytes;
        return success();
    });
}

GpStatus fillCodecList(bool encoders, UINT count, UINT size, ImageCodecInfo* buffer) {
    return guarded([&](HandleTable&) -> Result<void> {
        if (auto checked = requirePointer(buffer); !checked) {
            return checked;
        }
        // Only buffer is checked here; count and size go to writeCodecList exactly as the caller
        // gave them.
        return gp::writeCodecList(encoders, count, size, buffer);
    });
}

} // namespace

extern "C" {

GpStatus GdipGetImageEncodersSize(UINT* numEncoders, UINT* size) {
    return reportCodecListSize(true, numEncoders, size);
}

GpStatus GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders) {
    return fillCodecList(true, numEncoders, size, encoders);
}

GpStatus GdipGetImageDecodersSize(UINT* numDecoders, UINT* size) {
    return reportCodecListSize(false, numDecoders, size);
}

GpStatus GdipGetImageDecoders(UINT numDecoders, UINT size, ImageCodecInfo* decoders) {
    return fillCodecList(false, numDecoders, size, decoders);
}

GpStatus GdipGetEncoderParameterListSize(GpImage image, const CLSID* clsidEncoder, UINT* size) {
    // The image handle must be valid even though the list depends only on the encoder.
    return onObject<Image>(image, [&](Image&) -> Result<void> {
        if (auto checked = requirePointer(size); !checked) {
            return checked;
        }
        Result<const CodecDescription*> codec = encoderFor(clsidEncoder);
        if (!codec) {
            return codec.error();
        }
        *size = gp::encoderParameterListSize(**codec);
        return success();
    });
}

GpStatus GdipGetEncoderParameterList(GpImage image, const CLSID* clsidEncoder, UINT size,
                                     EncoderParameters* buffer) {
    return onObject<Image>(image, [&](Image&) -> Result<void> {
        if (auto checked = requirePointer(buffer); !checked) {
            return checked;
        }
        Result<const CodecDescription*> codec = encoderFor(clsidEncoder);
        if (!codec) {
            return codec.error();
        }
        // size is the caller's buffer size, passed on together with the buffer to be filled.
        return gp::writeEncoderParameterList(**codec, size, buffer);
    });
}

GpStatus GdipSaveImageToStream(GpImage image, IStream* stream, const CLSID* clsidEncoder,
                               const EncoderParameters* encoderParams) {
    return onObject<Image>(image, [&](Image& found, HandleTable& objects) -> Result<void> {
        if (auto checked = requirePointer(stream); !checked) {
            return checked;
        }
        // drawn must outlive every use of bitmap, so it is declared in this scope before the save
        // begins.
        std::unique_ptr<Bitmap> drawn;
        Result<Bitmap*> bitmap = rasterImage(found, objects, image, drawn);
        if (!bitmap) {
            return bitmap.error();
        }
        Result<SaveSession> session = beginSave(**bitmap, clsidEncoder, encoderParams);
        if (!session) {
            return session.error();
        }
        std::uint64_t start = 0;
        // Seeking by 0 from the current position reports that position without moving, so the
        // encoder writes from wherever the stream already stands.
        if (stream->lpVtbl->Seek(stream, 0, STREAM_SEEK_CUR, &start) != 0) {
            return Error{GenericError, "stream cannot tell its position"};
        }
        session->stream = StreamRef(stream);
        session->streamStart = start;
        return finishSave(found, std::move(*session));
    });
}

GpStatus GdipSaveImageToFile(GpImage image, const WCHAR* filename, const CLSID* clsidEncoder,
                             const EncoderParameters* encoderParams) {
    return onObject<Image>(image, [&](Image& found, HandleTable& objects) -> Result<void> {
        Result<std::string> path = gp::utf8FileName(filename);
        if (!path) {
            return path.error();
        }
        std::unique_ptr<Bitmap> drawn;
        Result<Bitmap*> bitmap = rasterImage(found, objects, image, drawn);
        if (!bitmap) {
            return bitmap.error();
        }
        Result<SaveSession> session = beginSave(**bitmap, clsidEncoder, encoderParams);
        if (!session) {
            return session.error();
        }
        // A file save writes to the converted UTF-8 path instead of a stream.
        session->path = std::move(*path);
        return finishSave(found, std::move(*session));
    });
}

GpStatus GdipSaveAdd(GpImage image, const EncoderParameters* encoderParams) {
    return onObject<Image>(image, [&](Image& found) -> Result<void> {
        // Only a bitmap can supply a frame directly; for any other image kind the frame source is
        // null and only Flush succeeds.
        return continueSave(found,
                            found.kind() == Bitmap::kKind ? static_cast<Bitmap*>(&found) : nullptr,
                            encoderParams);
    });
}

GpStatus GdipSaveAddImage(GpImage image, GpImage newImage, const EncoderParameters* encoderParams) {
    return onObject<Image>(image, [&](Image& found, HandleTable& objects) -> Result<void> {
        // The added image may be a metafile; rasterImage draws it into drawn, which lives until
        // continueSave has copied its frame.
        Result<Image*> added = objects.find<Image>(newImage);
        if (!added) {
            return added.error();
        }
        std::unique_ptr<Bitmap> drawn;
        Result<Bitmap*> bitmap = rasterImage(**added, objects, newImage, drawn);
        if (!bitmap) {
            return bitmap.error();
        }
        // The frame comes from newImage, while the session continued is the one kept on image.
        return continueSave(found, *bitmap, encoderParams);
    });
}

} // extern "C"
