// Work on the worker thread: the wait cursor while it runs, a window that
// goes on painting meanwhile, results handed over on the GUI thread in
// order, and jobs dropped with their window.
#include "platform/runtime.h"
#include "platform/window_probe.h"
#include "window_fixture.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <vector>

namespace vellumark::platform {
namespace {

using testing::AllPixels;
using testing::EncodePng;
using testing::MakeWindow;
using testing::ProcessUntil;
using testing::Solid;

// True only while an override cursor is set and its shape is the wait cursor; with no override
// cursor at all this is false.
bool ShowsWaitCursor() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

// One white 40×40 picture box at the origin, shared by the three tests; the first test repaints it
// red while a job is pending.
const ControlSpec kBox[] = {{.kind = ControlKind::PicBox,
                             .name = "box",
                             .width = 40,
                             .height = 40,
                             .background = Rgb{255, 255, 255}}};

TEST(Background, TheWindowPaintsUnderTheWaitCursorWhileAJobRuns) {
    const std::unique_ptr<Window> window = MakeWindow(kBox);
    // The job blocks on this shared future until the test releases it, so the window can be
    // checked while the job is certainly still running.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The job reports its thread here; the get below also waits until the job has really started.
    std::promise<QThread*> workerThread;
    QThread* doneThread = nullptr;
    Bytes delivered;

    RunInBackground(
        *window,
        [released, &workerThread] {
            workerThread.set_value(QThread::currentThread());
            released.wait();
            return Bytes{1, 2, 3};
        },
        [&](Window& done, Bytes result) {
            EXPECT_EQ(&done, window.get());
            doneThread = QThread::currentThread();
            delivered = std::move(result);
        });
    // Waits for the job to start, then checks that it runs on a thread other than the GUI thread.
    EXPECT_NE(workerThread.get_future().get(), QThread::currentThread());
    EXPECT_TRUE(ShowsWaitCursor());

    // The job is still running: a picture written now is painted all the same.
    WriteProperty(*window, "box", kPropertyPicture, EncodePng(Solid(40, 40, Qt::red)));
    // ProcessUntil pumps the event loop until the red box shows; the job is still blocked, so
    // nothing may have been delivered yet.
    EXPECT_TRUE(ProcessUntil(
        [&] { return AllPixels(GrabClientArea(*window), QRect(0, 0, 40, 40), Qt::red); }));
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(ShowsWaitCursor());

    // Releasing lets the job return; WaitForBackgroundWork then pumps events until the done
    // callback has run.
    release.set_value();
    ASSERT_TRUE(WaitForBackgroundWork(*window, 5000));
    EXPECT_EQ(delivered, (Bytes{1, 2, 3}));
    EXPECT_EQ(doneThread, QThread::currentThread());
    // With no job left, the override cursor is removed entirely, not merely changed.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Background, JobsRunOneAtATimeAndDeliverInOrder) {
    const std::unique_ptr<Window> window = MakeWindow(kBox);
    std::atomic<int> running = 0;
    std::atomic<bool> overlapped = false;
    std::vector<std::uint8_t> order;
    // All four jobs are queued before any event processing.
    for (std::uint8_t job = 0; job < 4; ++job) {
        RunInBackground(
            *window,
            [&, job] {
                // fetch_add returns the previous count, so anything above zero means another job
                // was inside at the same moment; once set, overlapped stays true.
                overlapped = overlapped || running.fetch_add(1) > 0;
                // The sleep widens the window in which an overlap would show.
                QThread::msleep(5);
                running.fetch_sub(1);
                return Bytes{job};
            },
            [&](Window&, Bytes result) { order.push_back(result.at(0)); });
    }
    ASSERT_TRUE(WaitForBackgroundWork(*window, 5000));
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(order, (std::vector<std::uint8_t>{0, 1, 2, 3}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Background, AClosedWindowWaitsForTheRunningJobAndDropsTheRest) {
    std::unique_ptr<Window> window = MakeWindow(kBox);
    std::promise<void> started;
    std::atomic<int> ran = 0;
    int delivered = 0;
    RunInBackground(
        *window,
        [&] {
            // Lets the test destroy the window while this job runs, not before it starts.
            started.set_value();
            QThread::msleep(50);
            ++ran;
            return Bytes{};
        },
        [&](Window&, Bytes) { ++delivered; });
    RunInBackground(
        *window,
        [&] {
            ++ran;
            return Bytes{};
        },
        [&](Window&, Bytes) { ++delivered; });
    started.get_future().wait();
    // Destroying the window must block until the running job returns; ran being 1 right after
    // shows the queued second job never started.
    window.reset();
    EXPECT_EQ(ran, 1);
    // Gives any stray delivery 50 ms to arrive; none may.
    testing::ProcessFor(50);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace vellumark::platform
