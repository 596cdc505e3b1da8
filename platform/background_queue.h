// Work that would keep the window from painting (making an avatar from a
// large picture, say) runs on a worker thread of its own, one job at a time
// in the order posted, so the imaging layer, which is single-threaded, is
// never entered from two threads at once. While any job is queued or running
// the application shows the wait cursor. A job's result reaches its `done`
// on the GUI thread; jobs not finished when the queue goes are dropped.
#pragma once

#include "platform/types.h"

#include <QObject>
#include <QThreadPool>
#include <functional>

namespace vellumark::platform {

class BackgroundQueue {
public:
    BackgroundQueue();
    // Waits for the running job, drops the queued ones and their results.
    ~BackgroundQueue();
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;

    void post(std::function<Bytes()> work, std::function<void(Bytes)> done);

    // Whether a job is queued or running, or its result not yet handed over.
    bool busy() const { return pending_ > 0; }

private:
    void finished(const std::function<void(Bytes)>& done, Bytes result);

    QThreadPool pool_;
    // Results are delivered as queued calls on this object, on the GUI
    // thread; the calls still queued when it is destroyed are discarded.
    QObject receiver_;
    int pending_ = 0;
};

} // namespace vellumark::platform
