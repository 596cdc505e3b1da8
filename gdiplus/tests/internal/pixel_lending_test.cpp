// A bitmap's own pixels lent to a texture picture: shared, not copied, until
// the bitmap is written to; caller memory is never lent.
#include "graphics/texture_picture.h"
#include "image/bitmap.h"
#include "image/pixel_surface.h"

#include <array>
#include <gtest/gtest.h>
#include <utility>

namespace vellumark::gdiplus {
namespace {

using pixels::PixelFormat;

TEST(PixelLending, LentPixelsStayAsTheyWereWhenTheSurfaceWritesAgain) {
    Result<PixelSurface> surface = PixelSurface::allocate(5, 3, PixelFormat::Format24bppRGB);
    ASSERT_TRUE(surface.hasValue());
    const std::ptrdiff_t rowOneByteTwo = surface->stride() + 2;
    surface->row(1)[2] = 7;

    const std::shared_ptr<const std::uint8_t[]> lent = surface->sharedPixels();
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(lent.get(), std::as_const(*surface).scan0()); // shared, not copied

    surface->row(1)[2] = 9; // the first write takes a private copy
    const std::uint8_t* own = std::as_const(*surface).scan0();
    EXPECT_NE(own, lent.get());
    EXPECT_EQ(lent[rowOneByteTwo], 7);
    EXPECT_EQ(surface->row(1)[2], 9);

    // Once private, writes need no further copies.
    ASSERT_TRUE(surface->writeArgb(std::vector<std::uint32_t>(15, 0xFF102030)).hasValue());
    EXPECT_EQ(std::as_const(*surface).scan0(), own);
    EXPECT_EQ(lent[rowOneByteTwo], 7);
}

TEST(PixelLending, CallerMemoryIsNeverLent) {
    std::array<std::uint8_t, 16> memory{};
    Result<PixelSurface> borrowed =
        PixelSurface::borrow(2, 2, PixelFormat::Format32bppARGB, 8, memory.data());
    ASSERT_TRUE(borrowed.hasValue());
    EXPECT_EQ(borrowed->sharedPixels(), nullptr);
}

TEST(PixelLending, TexturePicturesOfPaintableLayoutsUseTheBitmapsOwnRows) {
    for (const PixelFormat format : {PixelFormat::Format24bppRGB, PixelFormat::Format32bppARGB,
                                     PixelFormat::Format16bppRGB565}) {
        SCOPED_TRACE(static_cast<int>(format));
        Result<PixelSurface> surface = PixelSurface::allocate(6, 4, format);
        ASSERT_TRUE(surface.hasValue());
        Bitmap bitmap(std::move(*surface));
        const PixelSurface& pixels = std::as_const(bitmap).pixels();
        const std::size_t bytesPerPixel = pixels::BitsPerPixel(format) / 8;

        Result<QImage> picture = texturePicture(bitmap, QRect(1, 2, 3, 2));
        ASSERT_TRUE(picture.hasValue());
        EXPECT_EQ(picture->size(), QSize(3, 2));
        EXPECT_EQ(picture->constBits(),
                  pixels.row(2).data() + bytesPerPixel); // row 2, pixel 1: no copy
        EXPECT_EQ(picture->bytesPerLine(), pixels.stride());
    }
}

} // namespace
} // namespace vellumark::gdiplus
