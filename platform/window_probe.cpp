/*
 * Implements the probe functions by resolving a Window to its RuntimeWindow with
 * RuntimeWindow::From and looking controls up by name. A window that is not a runtime window, or
 * an unknown name, gives a neutral result: nullptr, an empty image, true for the wait, 0, or
 * false. GrabClientArea first delivers pending events, so the image shows the latest repaints.
 */
#include "platform/window_probe.h"

#include "platform/background_queue.h"
#include "platform/period_timer.h"
#include "platform/runtime_window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace vellumark::platform {

namespace {

// Null for a non-runtime window, an unknown name, or a control whose timer pointer is empty.
PeriodTimer* FindTimer(Window& window, std::string_view name) {
    RuntimeWindow* runtime = RuntimeWindow::From(window);
    Control* control = runtime != nullptr ? runtime->find(name) : nullptr;
    return control != nullptr ? control->timer.get() : nullptr;
}

} // namespace

QWidget* FindControlWidget(Window& window, std::string_view control) {
    RuntimeWindow* runtime = RuntimeWindow::From(window);
    const Control* found = runtime != nullptr ? runtime->find(control) : nullptr;
    return found != nullptr ? found->widget : nullptr;
}

QImage GrabClientArea(Window& window) {
    RuntimeWindow* runtime = RuntimeWindow::From(window);
    if (runtime == nullptr) {
        return {};
    }
    QWidget& widget = runtime->widget();
    // Let pending repaints reach the window's backing store, then read what
    // it holds: that is what the user sees, traces of earlier paints
    // included. Where the platform cannot read a window back, the widgets
    // are rendered afresh instead.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The size the grab must have in device pixels, e.g. 770×688 at ratio 2 gives 1540×1376.
    const qreal ratio = widget.devicePixelRatioF();
    const QSize pixels = (QSizeF(widget.size()) * ratio).toSize();
    QImage image;
    // A screen grab is tried only for a visible window that has a screen.
    if (widget.isVisible() && widget.screen() != nullptr) {
        image = widget.screen()->grabWindow(widget.winId()).toImage();
    }
    // A failed grab (a null image) or one of another size falls back to rendering the widget
    // itself.
    if (image.size() != pixels) {
        image = widget.grab().toImage();
    }
    // One pixel format for every path, so pixel comparisons behave the same.
    image = image.convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}

bool WaitForBackgroundWork(Window& window, int timeoutMs) {
    RuntimeWindow* runtime = RuntimeWindow::From(window);
    if (runtime == nullptr) {
        return true;
    }
    const QDeadlineTimer deadline(timeoutMs);
    // Its tick wakes the wait below at the deadline at the latest.
    QTimer wake;
    wake.start(timeoutMs);
    // busy() is checked again after each batch of events, so the loop ends as soon as the last
    // result is handed over.
    while (runtime->background().busy()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void FireTimer(Window& window, std::string_view timer) {
    if (PeriodTimer* found = FindTimer(window, timer); found != nullptr) {
        found->tick();
    }
}

bool IsTimerRunning(Window& window, std::string_view timer) {
    const PeriodTimer* found = FindTimer(window, timer);
    return found != nullptr && found->isRunning();
}

int TimerPeriod(Window& window, std::string_view timer) {
    const PeriodTimer* found = FindTimer(window, timer);
    // An unknown timer reads as period 0.
    return found != nullptr ? found->period() : 0;
}

int TimerStartCount(Window& window, std::string_view timer) {
    const PeriodTimer* found = FindTimer(window, timer);
    return found != nullptr ? found->startCount() : 0;
}

} // namespace vellumark::platform
