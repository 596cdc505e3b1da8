// Splits work over rows between this thread and one helper thread: the
// machines this runs on have few cores, and big pixel loops (locks that
// convert, blurs) are the only work that gains from more than one. Small
// jobs stay on the calling thread, where a thread start would cost more
// than it saves.
#pragma once

#include <cstdint>
#include <thread>

namespace vellumark::gdiplus {

// Below this many pixels a job runs on one thread.
inline constexpr std::uint64_t kParallelPixels = 1u << 18;

// Calls work(firstRow, endRow) for bands that together cover [0, rows). The
// work must not throw and must touch only its own rows' output.
template <typename Work>
void forRowBands(std::uint32_t rows, std::uint64_t pixelsPerRow, Work&& work) {
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < 2 || rows < 2 || std::uint64_t{rows} * pixelsPerRow < kParallelPixels) {
        work(std::uint32_t{0}, rows);
        return;
    }
    const std::uint32_t middle = rows / 2;
    std::thread helper;
    try {
        helper = std::thread([&] { work(middle, rows); });
    } catch (...) {
        // No thread to be had: do it all here.
        work(std::uint32_t{0}, rows);
        return;
    }
    work(std::uint32_t{0}, middle);
    helper.join();
}

} // namespace vellumark::gdiplus
