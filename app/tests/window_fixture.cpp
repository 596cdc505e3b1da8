/*
 * Runs each test against a freshly created mock-up window and gives tests the helpers that drive
 * and inspect it. SetUp adds its own created handler and pumps the event loop until that handler
 * has run, so every test starts after the start-up work. Grab, TypeInto, Click and the two Read
 * helpers work through the platform probe and the runtime's properties. WindowRect and
 * ControlsOfKind work only from the layout table and never touch the live widgets.
 */
#include "window_fixture.h"

#include "app/layout.h"
#include "app/mockup_window.h"
#include "platform/window_probe.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <variant>

namespace vellumark::app::testing {

void MockupWindowTest::SetUp() {
    // The flag is held through a shared_ptr so that it stays alive for as long as the handler copy
    // that captures it, whoever releases it last.
    auto created = std::make_shared<bool>(false);
    window_ = CreateMockupWindow(
        {{platform::Event::Created, "", [created](platform::Window&) { *created = true; }}});
    ASSERT_NE(window_, nullptr);
    // The created handlers run from the event loop once the window has painted.
    const QDeadlineTimer deadline(5000);
    while (!*created && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(*created);
    // No blinking caret: grabs taken moments apart must differ only by what
    // a test did.
    if (QWidget* focused = QApplication::focusWidget(); focused != nullptr) {
        focused->clearFocus();
    }
}

QImage MockupWindowTest::Grab() {
    // Pending events are handled first so that repaints queued by the last action appear in the
    // grab. Converting to RGB32 drops alpha, so pixel comparisons see only colour.
    QCoreApplication::processEvents();
    return platform::GrabClientArea(*window_).convertToFormat(QImage::Format_RGB32);
}

QRect MockupWindowTest::WindowRect(std::string_view control) {
    const auto layout = MockupLayout();
    const auto find = [&](std::string_view name) {
        return std::find_if(layout.begin(), layout.end(),
                            [name](const platform::ControlSpec& c) { return c.name == name; });
    };
    const auto it = find(control);
    if (it == layout.end()) {
        ADD_FAILURE() << "no control " << control;
        return {};
    }
    // Adds only one parent level. That is enough because every parent in the layout is either the
    // window or 图片框5, and 图片框5 sits in the window itself. For example, 图片框6 at (83, 376) inside a
    // screen at (-4, 0) maps to (79, 376).
    QRect rect(it->left, it->top, it->width, it->height);
    if (!it->parent.empty()) {
        const auto parent = find(it->parent);
        rect.translate(parent->left, parent->top);
    }
    return rect;
}

void MockupWindowTest::TypeInto(std::string_view editBox, const QString& text) {
    QWidget* box = platform::FindControlWidget(*window_, editBox);
    ASSERT_NE(box, nullptr) << editBox;
    box->setFocus();
    // Ctrl+A then Delete empties the box first, so the typed text replaces the old text instead of
    // being added to it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    // Only printable ASCII (0x20 to 0x7E) can be sent as key clicks. Any other character sends the
    // whole string as one input-method commit.
    const bool keyboardTypable = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F;
    });
    if (keyboardTypable) {
        QTest::keyClicks(box, text);
    } else {
        // Chinese text arrives through the input method, committed at once.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(box, &commit);
    }
    // Taking focus away stops the caret, so later grabs do not pick up its blinking.
    box->clearFocus();
}

void MockupWindowTest::Click(std::string_view button, bool waitForBackgroundWork) {
    QWidget* widget = platform::FindControlWidget(*window_, button);
    ASSERT_NE(widget, nullptr) << button;
    QTest::mouseClick(widget, Qt::LeftButton);
    // Without the wait, the click returns while the worker may still be cutting the picture. A
    // test can use that gap to look at the cursor.
    if (waitForBackgroundWork) {
        ASSERT_TRUE(platform::WaitForBackgroundWork(*window_, 30000)) << button;
    }
}

Text MockupWindowTest::ReadText(std::string_view control) {
    const auto value = platform::ReadProperty(*window_, control, platform::kPropertyText);
    const Text* text = std::get_if<Text>(&value);
    EXPECT_NE(text, nullptr) << control;
    // A missing or non-text value records a failure but still returns an empty text, so the
    // calling test can go on.
    return text != nullptr ? *text : Text{};
}

Bytes MockupWindowTest::ReadPicture(std::string_view box) {
    const auto value = platform::ReadProperty(*window_, box, platform::kPropertyPicture);
    const Bytes* bytes = std::get_if<Bytes>(&value);
    EXPECT_NE(bytes, nullptr) << box;
    return bytes != nullptr ? *bytes : Bytes{};
}

QRect DifferenceBounds(const QImage& before, const QImage& after) {
    EXPECT_EQ(before.size(), after.size());
    // Grows a rectangle one pixel at a time. It stays a null QRect when the images match, and it
    // covers only the overlap when the sizes differ.
    QRect bounds;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y) {
        for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Returns the largest difference in any single channel. For example, (255, 0, 0) against (250, 3,
// 0) gives 5.
int ColourDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

std::vector<std::string_view> ControlsOfKind(platform::ControlKind kind) {
    // Names come back in table order, so their indexes follow the layout's order.
    std::vector<std::string_view> names;
    for (const platform::ControlSpec& control : MockupLayout()) {
        if (control.kind == kind) {
            names.push_back(control.name);
        }
    }
    return names;
}

} // namespace vellumark::app::testing
