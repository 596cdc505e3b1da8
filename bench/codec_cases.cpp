// The stages of the avatar work on their own: decoding the source (at full
// size, as the avatar work does, and reduced, as a 40 x 40 box may), and
// encoding the disc canvas as PNG: at the encoder's default level, and at
// level 1 (what the library's PNG save uses) on one band and on the
// automatic bands (two threads on two cores); and finding the final block of
// the disc's level-1 deflate stream, which every band but the last needs, by
// our walk and by zlib's inflate.
// The floor (floor_avatar.h) runs here too, as the yardstick of the whole job.
#include "bench/bench_cases.h"
#include "bench/floor_avatar.h"
#include "codecs/encoders/deflate_final_block.h"
#include "codecs/encoders/png_encoder.h"
#include "codecs/picture_decoder.h"

#include <libdeflate.h>
#include <memory>
#include <optional>
#include <zlib.h>

namespace vellumark::bench {
namespace {

void Decode(benchmark::State& state, const BenchInput& input, codecs::DecodeOptions options) {
    for (auto _ : state) {
        codecs::DecodeResult decoded = codecs::DecodePicture(input.file, options);
        if (!decoded.image) {
            state.SkipWithError("the input did not decode");
            return;
        }
        benchmark::DoNotOptimize(decoded.image->pixels.data());
    }
}

// The avatar's disc canvas: the source's top-left square, cut round.
struct Disc {
    std::vector<std::uint8_t> canvas;
    codecs::EncoderImage image;
};

std::optional<Disc> MakeDisc(const BenchInput& input) {
    const codecs::DecodeResult decoded = codecs::DecodePicture(input.file);
    if (!decoded.image) {
        return std::nullopt;
    }
    const std::uint32_t side = std::min(decoded.image->width, decoded.image->height);
    Disc disc;
    disc.canvas = CutTopLeftDisc(decoded.image->pixels, decoded.image->width, side);
    disc.image.width = side;
    disc.image.height = side;
    disc.image.pixels = disc.canvas;
    disc.image.stride = std::size_t{side} * 4;
    return disc;
}

void EncodeDisc(benchmark::State& state, const BenchInput& input,
                const codecs::PngOptions& options) {
    const std::optional<Disc> disc = MakeDisc(input);
    if (!disc) {
        state.SkipWithError("the input did not decode");
        return;
    }
    codecs::ByteBuffer png;
    for (auto _ : state) {
        if (codecs::EncodePng(disc->image, options, png) != codecs::EncodeError::None) {
            state.SkipWithError("the encoder failed");
            return;
        }
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(png.size());
}

// The disc's rows filtered with "up" and compressed as one raw deflate
// stream at level 1, as one band of the PNG save.
std::vector<std::uint8_t> DiscDeflate(const Disc& disc) {
    const std::size_t rowBytes = std::size_t{disc.image.width} * 4 + 1;
    std::vector<std::uint8_t> filtered(rowBytes * disc.image.height);
    codecs::FilterRows(disc.image, codecs::PngFilter::Up, 4, 0, disc.image.height, filtered.data());
    const std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(1), libdeflate_free_compressor);
    std::vector<std::uint8_t> deflate(
        libdeflate_deflate_compress_bound(compressor.get(), filtered.size()));
    deflate.resize(libdeflate_deflate_compress(compressor.get(), filtered.data(), filtered.size(),
                                               deflate.data(), deflate.size()));
    return deflate;
}

// zlib's inflate stopping at each block boundary until the final block ends.
bool ZlibWalk(std::vector<std::uint8_t>& deflate) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) {
        return false;
    }
    std::vector<std::uint8_t> scratch(std::size_t{1} << 16);
    stream.next_in = deflate.data();
    stream.avail_in = static_cast<uInt>(deflate.size());
    bool ended = false;
    for (;;) {
        stream.next_out = scratch.data();
        stream.avail_out = static_cast<uInt>(scratch.size());
        if (inflate(&stream, Z_BLOCK) != Z_OK) {
            break;
        }
        if ((stream.data_type & 128) != 0 && (stream.data_type & 64) != 0) {
            ended = true;
            break;
        }
    }
    inflateEnd(&stream);
    return ended;
}

void FindFinalBlock(benchmark::State& state, const BenchInput& input, bool withZlib) {
    const std::optional<Disc> disc = MakeDisc(input);
    if (!disc) {
        state.SkipWithError("the input did not decode");
        return;
    }
    std::vector<std::uint8_t> deflate = DiscDeflate(*disc);
    for (auto _ : state) {
        const bool found =
            withZlib ? ZlibWalk(deflate) : codecs::FindFinalBlock(deflate).has_value();
        if (!found) {
            state.SkipWithError("no final block found");
            return;
        }
    }
    state.counters["deflate_bytes"] = static_cast<double>(deflate.size());
}

void Floor(benchmark::State& state, const BenchInput& input) {
    std::vector<std::uint8_t> png;
    for (auto _ : state) {
        png = FloorAvatarPng(input.file);
        benchmark::DoNotOptimize(png.data());
    }
    if (png.empty()) {
        state.SkipWithError("the floor made no PNG");
    }
    state.counters["png_bytes"] = static_cast<double>(png.size());
}

} // namespace

void RegisterCodecBenchmarks() {
    RegisterPerInput("Decode", [](benchmark::State& state, const BenchInput& input) {
        Decode(state, input, {});
    });
    // What a 40 x 40 avatar box asks of a picture it shows.
    RegisterPerInput("DecodeForBox", [](benchmark::State& state, const BenchInput& input) {
        Decode(state, input, {40, 40});
    });
    RegisterPerInput("EncodePngDefaultLevel", [](benchmark::State& state, const BenchInput& input) {
        EncodeDisc(state, input, codecs::PngOptions{});
    });
    RegisterPerInput("EncodePngLevel1OneBand",
                     [](benchmark::State& state, const BenchInput& input) {
                         codecs::PngOptions options{codecs::PngFilter::Up, 1};
                         options.bands = 1;
                         options.threads = 1;
                         EncodeDisc(state, input, options);
                     });
    RegisterPerInput("EncodePngLevel1", [](benchmark::State& state, const BenchInput& input) {
        EncodeDisc(state, input, {codecs::PngFilter::Up, 1});
    });
    RegisterPerInput("FindFinalBlock", [](benchmark::State& state, const BenchInput& input) {
        FindFinalBlock(state, input, false);
    });
    RegisterPerInput("FindFinalBlockWithZlib",
                     [](benchmark::State& state, const BenchInput& input) {
                         FindFinalBlock(state, input, true);
                     });
    RegisterPerInput("Floor", Floor);
}

} // namespace vellumark::bench
