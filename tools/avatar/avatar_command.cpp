/*
 * Command-line driver for an avatar maker: it parses "[--time N] INPUT OUTPUT", reads INPUT whole,
 * calls the given AvatarMaker the requested number of times and writes the last result to OUTPUT.
 * With --time it also prints the fastest and slowest wall-clock runs and the medians of wall and
 * process CPU time. Exit codes are 2 for a bad command line, 1 for a read, make or write failure
 * and 0 for success.
 */
#include "tools/avatar/avatar_command.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

namespace vellumark::tools {
namespace {

using Bytes = std::vector<std::uint8_t>;

// CPU time of the whole process, every thread included, in milliseconds:
// on a loaded machine it varies far less than the wall clock.
double ProcessCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // Seconds and nanoseconds combined, e.g. 2 s and 500000000 ns give 2500 ms.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::optional<Bytes> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // A file of known size is read into one buffer of that size: growing a
    // buffer would leave the smaller ones behind as free heap that stays
    // resident through the work being measured.
    const std::streamoff size = in.seekg(0, std::ios::end) ? std::streamoff(in.tellg()) : -1;
    if (size >= 0 && in.seekg(0)) {
        Bytes bytes(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
        // Fewer bytes than the measured size, a file that shrank say, counts as a read failure.
        if (in.gcount() != static_cast<std::streamsize>(size)) {
            return std::nullopt;
        }
        return bytes;
    }
    // clear resets the failbit left by the failed seek, so the iterator read can go on.
    in.clear(); // not seekable, a pipe say: read until it ends
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end sets eof and fail as usual; only bad marks a real read error.
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    // close flushes, so checking after it also catches failures to open, write or flush.
    return !out.fail();
}

// Only a whole decimal number from 1 to kMaxRepetitions is accepted: "10x", "0", " 5" and "+5" all
// fail.
std::optional<int> ParseRepetitions(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > kMaxRepetitions) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<AvatarCommandLine> ParseAvatarCommandLine(std::span<const std::string_view> args) {
    AvatarCommandLine line;
    std::vector<std::string_view> paths;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--time") {
            // A second --time, or --time as the last argument, is rejected.
            if (line.timed || i + 1 == args.size()) {
                return std::nullopt;
            }
            const std::optional<int> repetitions = ParseRepetitions(args[++i]);
            if (!repetitions) {
                return std::nullopt;
            }
            line.repetitions = *repetitions;
            line.timed = true;
        } else if (args[i].starts_with("--")) {
            return std::nullopt;
        } else {
            paths.push_back(args[i]);
        }
    }
    // Exactly two non-empty paths, in order, wherever --time stands among them.
    if (paths.size() != 2 || paths[0].empty() || paths[1].empty()) {
        return std::nullopt;
    }
    line.input = std::string(paths[0]);
    line.output = std::string(paths[1]);
    return line;
}

// Samples are taken by value, so nth_element reorders a copy.
double MedianMilliseconds(std::vector<double> samples) {
    if (samples.empty()) {
        return 0;
    }
    const std::size_t middle = samples.size() / 2;
    // Afterwards samples[middle] is the upper middle value and everything before it is no larger,
    // so the largest of those is the lower middle: {4,1,3,2} gives 3 and 2, median 2.5.
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(middle),
                     samples.end());
    const double upper = samples[middle];
    if (samples.size() % 2 == 1) {
        return upper;
    }
    const double lower =
        *std::max_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(middle));
    return (lower + upper) / 2;
}

int RunAvatarCommand(int argc, const char* const* argv, const AvatarMaker& make) {
    const char* program = argc > 0 ? argv[0] : "avatar";
    // Skips argv[0]; argc 0 or below gives an empty list.
    const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + std::max(argc, 0));
    const std::optional<AvatarCommandLine> line = ParseAvatarCommandLine(args);
    if (!line) {
        std::fprintf(stderr, "usage: %s [--time N] INPUT OUTPUT.png\n", program);
        return 2;
    }
    const std::optional<Bytes> input = ReadFile(line->input);
    if (!input) {
        std::fprintf(stderr, "%s: cannot read %s\n", program, line->input.c_str());
        return 1;
    }

    Bytes png;
    std::vector<double> samples;
    std::vector<double> cpuSamples;
    // Reserving keeps allocation out of the timed loop.
    samples.reserve(static_cast<std::size_t>(line->repetitions));
    cpuSamples.reserve(static_cast<std::size_t>(line->repetitions));
    for (int run = 0; run < line->repetitions; ++run) {
        const double cpuStart = ProcessCpuMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        // Each run overwrites the previous result; only the last is checked and written.
        png = make(*input);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        samples.push_back(took.count());
        cpuSamples.push_back(ProcessCpuMilliseconds() - cpuStart);
    }
    // An empty result counts as failure, and nothing is written.
    if (png.empty()) {
        std::fprintf(stderr, "%s: no avatar could be made from %s\n", program, line->input.c_str());
        return 1;
    }
    if (!WriteFile(line->output, png)) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, line->output.c_str());
        return 1;
    }
    if (line->timed) {
        // The sample lists are never empty here, since a timed line has at least one repetition.
        const auto [fastest, slowest] = std::minmax_element(samples.begin(), samples.end());
        // The wall median stands alone on the last line, so a script can read just that number.
        std::printf("%d runs, fastest %.3f ms, slowest %.3f ms, process CPU median %.3f ms, "
                    "wall median:\n%.3f\n",
                    line->repetitions, *fastest, *slowest, MedianMilliseconds(cpuSamples),
                    MedianMilliseconds(samples));
    }
    return 0;
}

} // namespace vellumark::tools
