// The avatars as the user sees them: cut to discs at start-up and after a
// confirmed picture, with white corners from the box's own background.
#include "app/button_table.h"
#include "app/layout.h"
#include "codecs/encoders/tiff_encoder.h"
#include "platform/window_probe.h"
#include "window_fixture.h"

#include <QBuffer>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <optional>

namespace vellumark::app::testing {
namespace {

// Equals the layout's avatar background, so a disc's transparent corners show exactly this value
// on screen.
constexpr QRgb kWhite = qRgb(255, 255, 255);

QImage DecodeImage(const Bytes& bytes) {
    // Qt finds the format from the bytes themselves. Converting to ARGB32 keeps alpha readable
    // through qAlpha; bytes that cannot be decoded give a null image.
    return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()))
        .convertToFormat(QImage::Format_ARGB32);
}

bool IsPng(const Bytes& bytes) {
    // Compares the first eight bytes with this fixed signature; shorter input is never taken as
    // PNG.
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 &&
           std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
}

const platform::ControlSpec& LayoutEntry(std::string_view name) {
    const auto layout = MockupLayout();
    // The result is dereferenced without a check, so callers pass only names that exist in the
    // layout.
    return *std::find_if(layout.begin(), layout.end(),
                         [name](const platform::ControlSpec& c) { return c.name == name; });
}

// A picture whose left square is red and whose rest is blue.
QImage RedSquareThenBlue(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // For 300 x 100 the side is 100: columns 0 to 99 are red and columns 100 to 299 stay blue. A
    // 100 x 300 picture gives a red top square instead.
    const int side = std::min(width, height);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            image.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    return image;
}

Bytes PngBytes(const QImage& image) {
    // Encodes into memory through a QBuffer and copies the bytes out, so no file is needed.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {data.begin(), data.end()};
}

class AvatarDiscTest : public MockupWindowTest {
protected:
    void SetUp() override {
        MockupWindowTest::SetUp();
        ASSERT_TRUE(files_.isValid());
        // std::exchange hands the chooser the pending answer and resets it to nullopt, so each
        // Confirm feeds exactly one dialog.
        platform::SetFileChooser(
            window(), [this](const Text&) { return std::exchange(answer_, std::nullopt); });
    }

    // The user confirms a file holding these bytes with the given button.
    void Confirm(std::string_view button, const QString& name, const Bytes& content) {
        // The file goes into the fixture's temporary directory, which is removed together with the
        // fixture.
        const QString path = files_.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(content.data()),
                   static_cast<qint64>(content.size()));
        file.close();
        // Set before the click, because the chooser is called while the click is being handled.
        answer_ = path.toStdString();
        Click(button);
    }

    // The box as shown: white corners, and `centre` (or anything not white)
    // in the middle.
    void ExpectDiscOnScreen(std::string_view box, std::optional<QRgb> centre = std::nullopt) {
        const QImage client = Grab();
        const QRect rect = WindowRect(box);
        // The box's four corners lie outside the inscribed disc, so they show the white box
        // background through the transparent corners.
        for (const QPoint corner :
             {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
            EXPECT_EQ(client.pixel(corner), kWhite)
                << box << " corner " << corner.x() << "," << corner.y();
        }
        const QRgb middle = client.pixel(rect.center());
        if (centre) {
            // A tolerance of 8 per channel allows for small colour shifts when the picture is
            // scaled and drawn.
            EXPECT_LE(ColourDistance(middle, *centre), 8) << box;
        } else {
            EXPECT_NE(middle, kWhite) << box;
        }
    }

    void ExpectWhiteBox(std::string_view box) {
        const QImage client = Grab();
        const QRect rect = WindowRect(box);
        // An empty picture leaves only the background, so the centre must be white as well.
        for (const QPoint point : {rect.center(), rect.topLeft(), rect.bottomRight()}) {
            EXPECT_EQ(client.pixel(point), kWhite) << box;
        }
    }

    QTemporaryDir files_;
    std::optional<Text> answer_;
};

TEST_F(AvatarDiscTest, StartUpCutsTheNineLayoutAvatarsToDiscsAndLeavesThePhoneScreen) {
    for (std::string_view box : kStartupAvatarBoxes) {
        const Bytes picture = ReadPicture(box);
        ASSERT_TRUE(IsPng(picture)) << box;
        const QImage disc = DecodeImage(picture);
        const QImage source =
            DecodeImage(Bytes(LayoutEntry(box).picture.begin(), LayoutEntry(box).picture.end()));
        // The disc is the top-left square of the source. So the source's shorter side sets its
        // size, and both centres are sampled at the same coordinates.
        const int side = std::min(source.width(), source.height());
        EXPECT_EQ(disc.size(), QSize(side, side)) << box;
        EXPECT_EQ(qAlpha(disc.pixel(0, 0)), 0) << box;
        EXPECT_EQ(qAlpha(disc.pixel(side - 1, side - 1)), 0) << box;
        EXPECT_EQ(disc.pixel(side / 2, side / 2), source.pixel(side / 2, side / 2)) << box;
        ExpectDiscOnScreen(box);
    }
    const platform::ControlSpec& screen = LayoutEntry("图片框5");
    // The phone screen is no avatar; start-up leaves its bytes exactly as the layout gives them.
    EXPECT_EQ(ReadPicture("图片框5"), Bytes(screen.picture.begin(), screen.picture.end()));
}

TEST_F(AvatarDiscTest, AWidePictureGivesTheDiscOfItsLeftSquare) {
    Confirm("按钮1", "wide.png", PngBytes(RedSquareThenBlue(300, 100)));
    const QImage disc = DecodeImage(ReadPicture("图片框1"));
    ASSERT_EQ(disc.size(), QSize(100, 100));
    EXPECT_EQ(disc.pixel(50, 50), qRgb(255, 0, 0));
    // At (99, 50) the pixel lies on the disc's right rim, half a pixel inside the circle. It keeps
    // full red, which shows the cut does not fade the edge.
    EXPECT_EQ(disc.pixel(99, 50), qRgb(255, 0, 0)); // the disc's rim, still red
    EXPECT_EQ(qAlpha(disc.pixel(0, 0)), 0);
    ExpectDiscOnScreen("图片框1", qRgb(255, 0, 0));
}

TEST_F(AvatarDiscTest, ATallPictureGivesTheDiscOfItsTopSquare) {
    Confirm("按钮6", "tall.png", PngBytes(RedSquareThenBlue(100, 300)));
    const QImage disc = DecodeImage(ReadPicture("图片框7"));
    ASSERT_EQ(disc.size(), QSize(100, 100));
    // (50, 99) is the bottom rim of the top square, so red here shows the cut took rows 0 to 99.
    EXPECT_EQ(disc.pixel(50, 99), qRgb(255, 0, 0));
    ExpectDiscOnScreen("图片框7", qRgb(255, 0, 0));
}

TEST_F(AvatarDiscTest, FilesThatAreNoPictureLeaveAWhiteBox) {
    struct Case {
        const char* button;
        const char* box;
        const char* name;
        Bytes content;
    };
    // The cases are an empty file, plain text, and a PNG signature followed by one zero byte. In
    // each case the box's picture becomes empty.
    const Case cases[] = {
        {"按钮2", "图片框2", "empty.jpg", {}},
        {"按钮3", "图片框3", "notes.txt", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}},
        {"按钮7", "图片框8", "fake.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Confirm(c.button, c.name, c.content);
        EXPECT_TRUE(ReadPicture(c.box).empty());
        ExpectWhiteBox(c.box);
    }
}

TEST_F(AvatarDiscTest, ATiffTheBoxCannotShowByItselfShowsAsADisc) {
    const QImage picture = RedSquareThenBlue(64, 64).convertToFormat(QImage::Format_ARGB32);
    codecs::EncoderImage page;
    page.width = 64;
    page.height = 64;
    page.layout = codecs::PixelLayout::Bgra8;
    // The span points into `picture`'s own buffer, which stays alive until EncodeTiff has
    // returned.
    page.pixels = {picture.constBits(), static_cast<std::size_t>(picture.sizeInBytes())};
    page.stride = static_cast<std::size_t>(picture.bytesPerLine());
    codecs::ByteBuffer tiff;
    ASSERT_EQ(codecs::EncodeTiff({&page, 1}, {}, tiff), codecs::EncodeError::None);

    Confirm("按钮9", "picture.tif", tiff);
    const Bytes shown = ReadPicture("图片框10");
    ASSERT_TRUE(IsPng(shown));
    // The TIFF comes back as PNG at the source's 64 x 64 size, already a square, so nothing is
    // cropped.
    EXPECT_EQ(DecodeImage(shown).size(), QSize(64, 64));
    ExpectDiscOnScreen("图片框10", qRgb(255, 0, 0));
}

TEST_F(AvatarDiscTest, ALargePictureIsCutUnderTheWaitCursorAndShowsAsADisc) {
    QImage large(3000, 2000, QImage::Format_RGB32);
    large.fill(Qt::blue);
    // The left 2000 x 2000 square is red. The cut keeps only that square, so the disc should be
    // all red.
    QPainter(&large).fillRect(0, 0, 2000, 2000, Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && large.save(&buffer, "JPEG", 90));
    const QString path = files_.filePath("large.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size());
    file.close();
    answer_ = path.toStdString();

    // The click does not wait, so the wait cursor can be checked while the worker is still
    // running.
    Click("按钮4", false);
    const QCursor* cursor = QGuiApplication::overrideCursor();
    EXPECT_TRUE(cursor != nullptr && cursor->shape() == Qt::WaitCursor);
    ASSERT_TRUE(platform::WaitForBackgroundWork(window(), 60000));
    // Once the work is done the override cursor is gone, which shows the wait cursor was removed
    // again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    const QImage disc = DecodeImage(ReadPicture("图片框4"));
    EXPECT_EQ(disc.size(), QSize(2000, 2000));
    ExpectDiscOnScreen("图片框4", qRgb(255, 0, 0));
}

} // namespace
} // namespace vellumark::app::testing
