// Loading an image from a caller's stream or a named file: the whole content
// is read, then decoded by its signature.
#pragma once

#include "core/result.h"
#include "gdiplus/gdiplus.h"
#include "image/bitmap.h"

#include <memory>

namespace vellumark::gdiplus {

// A metafile when the bytes are one, else a decoded bitmap.
Result<std::unique_ptr<Image>> loadImageFromStream(IStream* stream);
Result<std::unique_ptr<Image>> loadImageFromFile(const WCHAR* fileName);
// The whole content of a stream or a named file.
Result<std::vector<std::uint8_t>> readStreamBytes(IStream* stream);
Result<std::vector<std::uint8_t>> readFileBytes(const WCHAR* fileName);

} // namespace vellumark::gdiplus
