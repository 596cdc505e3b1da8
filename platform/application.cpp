#include "platform/runtime.h"

#include <QApplication>

namespace vellumark::platform {

int RunApplication(int argc, char** argv, const WindowSpec& window,
                   std::span<const ControlSpec> controls, std::vector<EventBinding> bindings) {
    const QApplication application(argc, argv);
    // Ties the window to its desktop entry, whose icon the desktop shows
    // for it (on Wayland the entry's name is the window's application id).
    QGuiApplication::setDesktopFileName(QString::fromUtf8(
        window.applicationId.data(), static_cast<qsizetype>(window.applicationId.size())));
    // Closing the window ends the message loop (the last window closed).
    const std::unique_ptr<Window> main = CreateWindow(window, controls, std::move(bindings));
    return QApplication::exec();
}

} // namespace vellumark::platform
