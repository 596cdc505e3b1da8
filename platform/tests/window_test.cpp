/*
 * Tests of the runtime window built by CreateWindow or MakeWindow: when the Created event fires,
 * the top-level window's size, flags and position, where child boxes land, how edit boxes and
 * buttons behave, which property accesses are ignored, and where the icon comes from. Each test
 * describes controls as a ControlSpec array, builds a window from them and inspects it through the
 * probe functions FindControlWidget and GrabClientArea, or through the Qt widgets those return.
 * Handlers are bound as EventBinding entries that capture local counters, so the checks run on the
 * test's own thread as the event loop delivers them.
 */
#include "platform/runtime.h"
#include "platform/window_probe.h"
#include "window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace vellumark::platform {
namespace {

using testing::AllPixels;
using testing::MakeWindow;
using testing::ProcessUntil;

TEST(Window, RaisesCreatedOnceAfterItIsShownWithAllControls) {
    const ControlSpec controls[] = {
        {.kind = ControlKind::EditBox,
         .name = "edit",
         .left = 10,
         .top = 10,
         .width = 60,
         .height = 21},
        {.kind = ControlKind::Timer, .name = "timer"},
    };
    int created = 0;
    bool shownWithControls = false;
    std::vector<EventBinding> bindings;
    // An empty control name binds the event to the window itself.
    bindings.push_back({Event::Created, "", [&](Window& window) {
                            ++created;
                            QWidget* edit = FindControlWidget(window, "edit");
                            // Records, at the moment Created fires, whether the edit box is
                            // visible and its top-level native window is already exposed on
                            // screen.
                            shownWithControls = edit != nullptr && edit->isVisible() &&
                                                edit->window()->windowHandle()->isExposed();
                        }});
    const WindowSpec description{"Vellumark 1.0", 770, 688, Rgb{0, 0, 0}};
    const std::unique_ptr<Window> window = CreateWindow(description, controls, std::move(bindings));

    // Returning from CreateWindow must not have raised Created yet.
    EXPECT_EQ(created, 0) << "Created must wait for the event loop, after the first paint";
    ASSERT_TRUE(ProcessUntil([&] { return created > 0; }));
    EXPECT_TRUE(shownWithControls);
    // One more round of events, to catch Created being raised twice.
    QCoreApplication::processEvents();
    EXPECT_EQ(created, 1);
}

TEST(Window, IsFixedSizeBlackTitledAndCentred) {
    const ControlSpec controls[] = {
        {.kind = ControlKind::EditBox, .name = "e", .width = 1, .height = 1}};
    const WindowSpec description{"Vellumark 1.0", 770, 688, Rgb{0, 0, 0}};
    const std::unique_ptr<Window> probe = CreateWindow(description, controls, {});
    // The 1×1 edit box exists only to reach the top-level widget through window().
    QWidget* top = FindControlWidget(*probe, "e")->window();

    EXPECT_EQ(top->windowTitle(), QString::fromUtf8("Vellumark 1.0"));
    EXPECT_EQ(top->size(), QSize(770, 688));
    // Equal minimum and maximum sizes keep the user from resizing.
    EXPECT_EQ(top->minimumSize(), top->maximumSize());
    EXPECT_FALSE(top->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(top->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    const QPoint screenCentre = top->screen()->availableGeometry().center();
    // A tolerance of 2 pixels allows for rounding when centring.
    EXPECT_LE((top->geometry().center() - screenCentre).manhattanLength(), 2);

    const QImage client = GrabClientArea(*probe);
    // The bottom-right region, 700..769 by 600..687, is far from the edit box, so it must show the
    // black window background.
    EXPECT_TRUE(AllPixels(client, QRect(700, 600, 70, 88), QColor(0, 0, 0)));
}

TEST(Window, PlacesChildrenInTheirParentBoxClientArea) {
    const ControlSpec controls[] = {
        {.kind = ControlKind::PicBox,
         .name = "screen",
         .left = -4,
         .top = 0,
         .width = 120,
         .height = 150,
         .background = Rgb{255, 0, 0}},
        {.kind = ControlKind::PicBox,
         .name = "child",
         .parent = "screen",
         .left = 14,
         .top = 98,
         .width = 10,
         .height = 10,
         .background = Rgb{0, 0, 255}},
        {.kind = ControlKind::PicBox,
         .name = "top-level",
         .left = 12,
         .top = 20,
         .width = 10,
         .height = 10,
         .background = Rgb{0, 255, 0}},
    };
    const std::unique_ptr<Window> window = MakeWindow(controls);
    const QImage client = GrabClientArea(*window);

    // The child's left 14 is relative to its parent at -4, landing at x = 10 in the client area;
    // its top 98 + 0 stays 98.
    EXPECT_TRUE(AllPixels(client, QRect(10, 98, 10, 10), QColor(0, 0, 255)));
    // The column just left of the child still shows the red parent box.
    EXPECT_TRUE(AllPixels(client, QRect(9, 98, 1, 10), QColor(255, 0, 0)));
    // Created later, so above the screen box it overlaps.
    EXPECT_TRUE(AllPixels(client, QRect(12, 20, 10, 10), QColor(0, 255, 0)));
    // The parent spans x = -4..115, so from x = 116 the black window background shows.
    EXPECT_TRUE(AllPixels(client, QRect(116, 0, 84, 150), QColor(0, 0, 0)));
}

TEST(Window, EditBoxReadsWhatTheUserTyped) {
    const ControlSpec controls[] = {{.kind = ControlKind::EditBox,
                                     .name = "edit",
                                     .left = 10,
                                     .top = 10,
                                     .width = 60,
                                     .height = 21,
                                     .text = "今天"}};
    const std::unique_ptr<Window> window = MakeWindow(controls);
    // The initial text, non-ASCII included, comes back unchanged as a Text value.
    EXPECT_EQ(ReadProperty(*window, "edit", kPropertyText), PropertyValue(Text("今天")));

    auto* edit = static_cast<QLineEdit*>(FindControlWidget(*window, "edit"));
    // A text wider than the box shows its start, not its end.
    EXPECT_EQ(edit->cursorPosition(), 0);
    // end(false) moves the cursor to the end without selecting, so the typed key is appended
    // rather than replacing anything.
    edit->end(false);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // sendEvent delivers synchronously, so the new text can be read right away.
    QApplication::sendEvent(edit, &press);
    EXPECT_EQ(ReadProperty(*window, "edit", kPropertyText), PropertyValue(Text("今天a")));

    edit->clear();
    EXPECT_EQ(ReadProperty(*window, "edit", kPropertyText), PropertyValue(Text()));

    // No length limit: a long text comes back whole.
    const Text longText(40000, 'x');
    WriteProperty(*window, "edit", kPropertyText, longText);
    EXPECT_EQ(ReadProperty(*window, "edit", kPropertyText), PropertyValue(longText));
    // After a write the cursor is back at the start.
    EXPECT_EQ(edit->cursorPosition(), 0);
}

TEST(Window, ButtonClickRaisesItsClickedHandlers) {
    const ControlSpec controls[] = {
        {.kind = ControlKind::Button,
         .name = "b1",
         .width = 92,
         .height = 30,
         .text = "修改第一个头像"},
        {.kind = ControlKind::Button, .name = "b2", .top = 40, .width = 92, .height = 30},
    };
    std::vector<std::string> clicked;
    std::vector<EventBinding> bindings;
    bindings.push_back({Event::Clicked, "b1", [&](Window&) { clicked.push_back("b1"); }});
    bindings.push_back({Event::Clicked, "b2", [&](Window&) { clicked.push_back("b2"); }});
    const std::unique_ptr<Window> window = MakeWindow(controls, std::move(bindings));

    auto* button = static_cast<QPushButton*>(FindControlWidget(*window, "b2"));
    // click() emits clicked synchronously; only b2's handler may run.
    button->click();
    EXPECT_EQ(clicked, std::vector<std::string>{"b2"});
    EXPECT_EQ(static_cast<QPushButton*>(FindControlWidget(*window, "b1"))->text(),
              QString::fromUtf8("修改第一个头像"));
}

// Reads and writes that address nothing, or the wrong type, change nothing.
TEST(Window, MismatchedPropertyAccessIsIgnored) {
    const ControlSpec controls[] = {
        {.kind = ControlKind::TransLabel, .name = "label", .width = 40, .height = 20, .text = "x"},
        {.kind = ControlKind::Timer, .name = "timer"},
        {.kind = ControlKind::Button, .name = "button", .width = 40, .height = 20},
    };
    const std::unique_ptr<Window> window = MakeWindow(controls);
    // Bytes written to a text property: the wrong type.
    WriteProperty(*window, "label", kPropertyText, Bytes{1, 2});
    // Property 9 is written to the label; the test expects it to change nothing.
    WriteProperty(*window, "label", 9, Text("y"));
    // A Text value written to the timer's period, which reads back as an int32.
    WriteProperty(*window, "timer", kPropertyPeriod, Text("1000"));
    WriteProperty(*window, "missing", kPropertyText, Text("y"));

    EXPECT_EQ(ReadProperty(*window, "label", kPropertyText), PropertyValue(Text("x")));
    // The period keeps 0 and the timer is not started.
    EXPECT_EQ(ReadProperty(*window, "timer", kPropertyPeriod), PropertyValue(std::int32_t{0}));
    EXPECT_FALSE(IsTimerRunning(*window, "timer"));
    // An unknown control reads as the default, empty PropertyValue.
    EXPECT_EQ(ReadProperty(*window, "missing", kPropertyText), PropertyValue());
    EXPECT_EQ(ReadProperty(*window, "label", kPropertyPicture), PropertyValue());
    // A button's text is not readable as a property, even though buttons can have a caption.
    EXPECT_EQ(ReadProperty(*window, "button", kPropertyText), PropertyValue());
}

// The window's icon: the icon theme's icon of the application's name where
// the theme has one (an installed program), the built-in picture otherwise.
TEST(Window, TakesItsIconFromTheIconThemeOrElseTheBuiltInPicture) {
    const Bytes builtIn = testing::EncodePng(testing::Solid(32, 32, Qt::green));
    const ControlSpec controls[] = {
        {.kind = ControlKind::EditBox, .name = "e", .width = 1, .height = 1}};
    // The application name given here is what the icon theme is searched for.
    const WindowSpec description{"Test", 100, 100, Rgb{0, 0, 0}, "org.vellumark.IconTest", builtIn};
    // Builds a window, reads the centre pixel of its icon at 32×32 and destroys the window on
    // return.
    const auto iconCentre = [&] {
        const std::unique_ptr<Window> window = CreateWindow(description, controls, {});
        const QIcon icon = FindControlWidget(*window, "e")->window()->windowIcon();
        return icon.pixmap(32, 32).toImage().pixelColor(16, 16);
    };

    // Before any theme set-up the built-in green picture is used.
    EXPECT_EQ(iconCentre(), QColor(Qt::green));

    // Builds a minimal hicolor theme in a temporary directory, with one fixed 32-pixel apps
    // directory holding a red icon named after the application.
    QTemporaryDir themes;
    ASSERT_TRUE(themes.isValid());
    ASSERT_TRUE(QDir(themes.path()).mkpath("hicolor/32x32/apps"));
    QFile index(themes.filePath("hicolor/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n"
                "[32x32/apps]\nSize=32\nType=Fixed\n");
    index.close();
    ASSERT_TRUE(testing::Solid(32, 32, Qt::red)
                    .save(themes.filePath("hicolor/32x32/apps/org.vellumark.IconTest.png")));
    // The global theme settings are saved and restored before the check, so later tests see the
    // original theme.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName("hicolor");
    const QColor themed = iconCentre();
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);
    EXPECT_EQ(themed, QColor(Qt::red));
}

} // namespace
} // namespace vellumark::platform
