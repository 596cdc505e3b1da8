// The shape most effects share: one fixed-size published record, checked
// as a whole before it replaces the one held. Effects that work through one
// lookup table per channel build on TableEffect, which applies the tables
// and hands them back as auxiliary data.
#pragma once

#include "effect/effect.h"

#include <array>
#include <cstring>

namespace vellumark::gdiplus {

template <typename Params> class RecordEffect : public Effect {
public:
    UINT parameterSize() const override { return sizeof(Params); }

    Result<void> setParameters(std::span<const std::uint8_t> bytes) override {
        if (bytes.size() != sizeof(Params)) {
            return invalidArgument("parameter record of the wrong size");
        }
        Params params;
        std::memcpy(&params, bytes.data(), sizeof params);
        if (!valid(params)) {
            return invalidArgument("effect parameter out of range");
        }
        params_ = params;
        return success();
    }

    void getParameters(std::span<std::uint8_t> out) const override {
        std::memcpy(out.data(), &params_, sizeof params_);
    }

protected:
    explicit RecordEffect(const Params& neutral) : params_(neutral) {}
    virtual bool valid(const Params& params) const = 0;
    const Params& params() const { return params_; }

private:
    Params params_;
};

// One table per channel, in the published ColorLUTParams order.
struct ChannelTables {
    std::array<std::uint8_t, 256> blue;
    std::array<std::uint8_t, 256> green;
    std::array<std::uint8_t, 256> red;
    std::array<std::uint8_t, 256> alpha;
};
static_assert(sizeof(ChannelTables) == sizeof(ColorLUTParams));

// Tables that change nothing.
ChannelTables identityTables();
// Maps every pixel (straight ARGB) through the tables.
void applyTables(const ChannelTables& tables, std::vector<std::uint32_t>& argb);

template <typename Params> class TableEffect : public RecordEffect<Params> {
public:
    Result<void> apply(EffectPixels& pixels, std::vector<std::uint8_t>& aux) const override {
        const ChannelTables tables = this->tables();
        applyTables(tables, pixels.argb);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&tables);
        aux.assign(bytes, bytes + sizeof tables);
        return success();
    }

protected:
    using RecordEffect<Params>::RecordEffect;
    virtual ChannelTables tables() const = 0;
};

} // namespace vellumark::gdiplus
