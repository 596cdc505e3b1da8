// The window on a screen with two device pixels per point: the layout's
// places scaled as a whole, and the avatars drawn at device resolution, so
// they stay discs with sharp edges instead of being blown up from 40 pixels.
#include "app/button_table.h"
#include "app/layout.h"
#include "window_fixture.h"

#include <QImage>
#include <QTemporaryDir>
#include <cmath>

namespace vellumark::app::testing {
namespace {

// Set while static objects are made, before main() creates the application.
const bool kTwoPixelsPerPoint = qputenv("QT_SCALE_FACTOR", "2");

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kStripeA = qRgb(0, 0, 0);
constexpr QRgb kStripeB = qRgb(255, 220, 0);

// Columns one pixel wide in two colours: any resampling blurs them to grey.
QImage Stripes(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            image.setPixel(x, y, x % 2 == 0 ? kStripeA : kStripeB);
        }
    }
    return image;
}

class HighDensityTest : public MockupWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(kTwoPixelsPerPoint);
        MockupWindowTest::SetUp();
    }

    // A layout rectangle in the device pixels of the grab.
    static QRect DeviceRect(std::string_view control) {
        const QRect rect = WindowRect(control);
        return {rect.topLeft() * 2, rect.size() * 2};
    }
};

TEST_F(HighDensityTest, TheLayoutIsScaledAsAWhole) {
    const QImage client = Grab();
    ASSERT_EQ(client.devicePixelRatio(), 2.0);
    EXPECT_EQ(client.size(), QSize(770 * 2, 688 * 2));
    // Every start-up avatar lies where the layout puts it, twice as far and
    // twice as large: white corners, a picture in the middle.
    for (std::string_view box : kStartupAvatarBoxes) {
        const QRect rect = DeviceRect(box);
        for (const QPoint corner : {rect.topLeft(), rect.bottomRight()}) {
            EXPECT_EQ(client.pixel(corner), kWhite) << box;
        }
        EXPECT_NE(client.pixel(rect.center()), kWhite) << box;
    }
}

TEST_F(HighDensityTest, AnAvatarIsASharpDiscAtDeviceResolution) {
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString path = files.filePath("stripes.png");
    ASSERT_TRUE(Stripes(80).save(path, "PNG"));
    platform::SetFileChooser(window(), [&](const Text&) { return path.toStdString(); });
    Click("按钮1");

    const QImage client = Grab();
    const QRect box = DeviceRect("图片框1");
    ASSERT_EQ(box.size(), QSize(80, 80));
    const QPointF centre(box.left() + 40.0, box.top() + 40.0);
    int inside = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = client.pixel(x, y);
            const QRgb stripe = (x - box.left()) % 2 == 0 ? kStripeA : kStripeB;
            // Sharp: a pixel is the picture's own or the white background,
            // never a blend of the two or of neighbouring stripes.
            ASSERT_TRUE(pixel == stripe || pixel == kWhite) << x << "," << y;
            const double distance = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
            if (distance < 38.5) {
                EXPECT_EQ(pixel, stripe) << x << "," << y;
                ++inside;
            } else if (distance > 41.5) {
                EXPECT_EQ(pixel, kWhite) << x << "," << y;
            }
        }
    }
    EXPECT_GT(inside, 4500); // the disc of radius 38.5 covers about 4657 pixels
}

} // namespace
} // namespace vellumark::app::testing
