#include "platform/background_queue.h"

#include <QCursor>
#include <QGuiApplication>
#include <memory>
#include <utility>

namespace vellumark::platform {

BackgroundQueue::BackgroundQueue() {
    pool_.setMaxThreadCount(1);
}

BackgroundQueue::~BackgroundQueue() {
    pool_.clear();
    pool_.waitForDone();
    if (pending_ > 0) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void BackgroundQueue::post(std::function<Bytes()> work, std::function<void(Bytes)> done) {
    if (pending_++ == 0) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    pool_.start([this, work = std::move(work), done = std::move(done)]() mutable {
        // Shared, since a queued call's functor must be copyable.
        auto result = std::make_shared<Bytes>(work());
        QMetaObject::invokeMethod(
            &receiver_,
            [this, done = std::move(done), result] { finished(done, std::move(*result)); },
            Qt::QueuedConnection);
    });
}

void BackgroundQueue::finished(const std::function<void(Bytes)>& done, Bytes result) {
    if (--pending_ == 0) {
        QGuiApplication::restoreOverrideCursor();
    }
    done(std::move(result));
}

} // namespace vellumark::platform
