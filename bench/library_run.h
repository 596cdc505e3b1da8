// Starts the flat imaging library for one benchmark and shuts it down after.
#pragma once

#include <gdiplus/gdiplus.h>

namespace vellumark::bench {

class LibraryRun {
public:
    LibraryRun() {
        const GdiplusStartupInput input{1, nullptr, 0, 0};
        started_ = GdiplusStartup(&token_, &input, nullptr) == Ok;
    }
    ~LibraryRun() {
        if (started_) {
            GdiplusShutdown(token_);
        }
    }
    LibraryRun(const LibraryRun&) = delete;
    LibraryRun& operator=(const LibraryRun&) = delete;
    bool started() const { return started_; }

private:
    ULONG_PTR token_ = 0;
    bool started_ = false;
};

} // namespace vellumark::bench
