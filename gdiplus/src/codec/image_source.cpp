#include "codec/image_source.h"

#include "codec/file_io.h"
#include "codec/image_decoder.h"
#include "core/stream_io.h"
#include "image/image_guids.h"
#include "metafile/metafile.h"

#include <memory>

namespace vellumark::gdiplus {

namespace {

Result<std::unique_ptr<Image>> decodeAny(Result<std::vector<std::uint8_t>> bytes) {
    if (!bytes) {
        return bytes.error();
    }
    if (metafile::looksLikeMetafile(*bytes)) {
        Result<std::unique_ptr<Metafile>> loaded = Metafile::fromBytes(std::move(*bytes));
        if (!loaded) {
            return loaded.error();
        }
        return std::unique_ptr<Image>(std::move(*loaded));
    }
    Result<std::unique_ptr<Bitmap>> decoded = decodeImage(*bytes);
    if (!decoded) {
        return decoded.error();
    }
    if (sameGuid((*decoded)->rawFormat(), kImageFormatJpeg)) {
        (*decoded)->keepJpegSource(
            std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)));
    }
    return std::unique_ptr<Image>(std::move(*decoded));
}

} // namespace

Result<std::vector<std::uint8_t>> readStreamBytes(IStream* stream) {
    if (stream == nullptr) {
        return invalidArgument("null stream");
    }
    return readWholeStream(stream);
}

Result<std::vector<std::uint8_t>> readFileBytes(const WCHAR* fileName) {
    Result<std::string> path = utf8FileName(fileName);
    if (!path) {
        return path.error();
    }
    return readWholeFile(*path);
}

Result<std::unique_ptr<Image>> loadImageFromStream(IStream* stream) {
    return decodeAny(readStreamBytes(stream));
}

Result<std::unique_ptr<Image>> loadImageFromFile(const WCHAR* fileName) {
    return decodeAny(readFileBytes(fileName));
}

} // namespace vellumark::gdiplus
