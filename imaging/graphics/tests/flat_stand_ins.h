// Stand-ins for flat functions, for tests about what a wrapper operation
// passes and how it reads the answer rather than what the library does
// with it. A stand-in answers a fixed status and writes nothing, unless a
// test gives it a behaviour of its own.
//
// StandIns<F...> puts the stand-ins into the binding's table for its
// lifetime. Make it before the CallSpy: the spy then records each call and
// forwards it to the stand-in, and on leaving puts the stand-in back, which
// StandIns then replaces with what the table held before.
#pragma once

#include "platform/binding/call_spy.h"
#include "platform/binding/flat_api.h"

#include <cstdint>
#include <functional>
#include <gdiplus/gdiplus.h>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

namespace vellumark::imaging::test_support {

template <binding::FlatFunction F, typename Signature = typename binding::FlatSignature<F>::Type>
struct StandIn;

template <binding::FlatFunction F, typename... Parameters>
struct StandIn<F, GpStatus(Parameters...)> {
    static inline GpStatus answer = Ok;
    // When set, runs instead of answering `answer`.
    static inline std::function<GpStatus(Parameters...)> behaviour;

    static GpStatus Call(Parameters... arguments) {
        return behaviour ? behaviour(arguments...) : answer;
    }
};

template <binding::FlatFunction... Functions> class StandIns {
public:
    explicit StandIns(GpStatus answer = Ok) : saved_(binding::tableEntry<Functions>...) {
        ((binding::tableEntry<Functions> = &StandIn<Functions>::Call), ...);
        Answer(answer);
    }
    ~StandIns() {
        std::apply([](auto... saved) { ((binding::tableEntry<Functions> = saved), ...); }, saved_);
        ((StandIn<Functions>::behaviour = nullptr), ...);
    }
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

    // Every stand-in answers `answer` from now on.
    void Answer(GpStatus answer) { ((StandIn<Functions>::answer = answer), ...); }

private:
    std::tuple<binding::FlatPointer<Functions>...> saved_;
};

// The numeric arguments of a recorded call after its first (the object it
// works on), in order; pointers are left out, since their addresses change
// from run to run.
inline std::vector<double> NumbersAfterTheFirst(const binding::RecordedCall& call) {
    std::vector<double> numbers;
    for (std::size_t index = 1; index < call.arguments.size(); ++index) {
        const binding::RecordedArgument& argument = call.arguments[index];
        if (const auto* integer = std::get_if<std::int64_t>(&argument)) {
            numbers.push_back(static_cast<double>(*integer));
        } else if (const auto* real = std::get_if<double>(&argument)) {
            numbers.push_back(*real);
        }
    }
    return numbers;
}

} // namespace vellumark::imaging::test_support
