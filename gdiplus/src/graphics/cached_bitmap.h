// A cached bitmap: a premultiplied copy of a bitmap's active frame, made for
// a surface, that draws 1:1 at whole device pixels with no resampling. A
// picture without any translucent pixel is kept as opaque 32-bit RGB, which
// Qt copies instead of blending.
#pragma once

#include "core/object.h"
#include "core/result.h"
#include "image/bitmap.h"

#include <QImage>
#include <memory>

namespace vellumark::gdiplus {

class CachedBitmap final : public Object {
public:
    static constexpr ObjectKind kKind = ObjectKind::CachedBitmap;

    // OutOfMemory when the copy cannot be made.
    static Result<std::unique_ptr<CachedBitmap>> create(const Bitmap& bitmap);

    explicit CachedBitmap(QImage picture) : picture_(std::move(picture)) {}

    ObjectKind kind() const override { return kKind; }
    const QImage& picture() const { return picture_; }

private:
    QImage picture_;
};

} // namespace vellumark::gdiplus
