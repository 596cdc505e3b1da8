#include "png_encoder_deflate.h"

#include "deflate_final_block.h"
#include "page_buffer.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <libdeflate.h>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <zlib.h>

namespace vellumark::codecs {

namespace {

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

// zlib header for deflate with a 32 KiB window; FLEVEL says "fastest" for
// levels below 6, FCHECK makes the pair a multiple of 31 (RFC 1950 2.2).
ByteBuffer ZlibHeader(int level) {
    const std::uint8_t cmf = 0x78;
    const std::uint8_t flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    std::uint8_t flg = static_cast<std::uint8_t>(flevel << 6);
    flg = static_cast<std::uint8_t>(flg + (31 - (cmf * 256 + flg) % 31) % 31);
    return {cmf, flg};
}

// Turns a complete raw deflate stream into one that continues: clears the
// final block's BFINAL bit and appends an empty non-final stored block, which
// ends on a byte boundary.
bool MakeContinuable(ByteBuffer& deflate) {
    const std::optional<FinalBlockBits> final = FindFinalBlock(deflate);
    if (!final) {
        return false;
    }
    deflate[final->start / 8] &= static_cast<std::uint8_t>(~(1u << (final->start % 8)));
    const std::uint64_t storedEnd = (final->end + 3 + 7) / 8; // 3 header bits, then padding
    deflate.resize(storedEnd, 0);
    if (final->end % 8 != 0) {
        deflate[final->end / 8] &= static_cast<std::uint8_t>((1u << (final->end % 8)) - 1);
    }
    deflate.insert(deflate.end(), {0x00, 0x00, 0xFF, 0xFF}); // LEN 0, NLEN
    return true;
}

struct BandResult {
    ByteBuffer bytes;
    std::uint32_t adler = 1;
    std::size_t length = 0;
    EncodeError error = EncodeError::None;
};

// Memory a worker reuses from band to band. It is not zeroed first: every
// byte of it that is read was written before, and pages never touched (the
// compression bound's slack) are never faulted in.
struct WorkerScratch {
    PageBuffer input;  // the band's filtered rows
    PageBuffer output; // its compressed bytes, before they are kept
};

void CompressBand(const DeflateBandPlan& plan, const BandSource& source, std::size_t band,
                  libdeflate_compressor* compressor, WorkerScratch& scratch, BandResult& result) {
    const std::uint32_t first = plan.bandStarts[band];
    const bool last = band + 1 == plan.bandStarts.size();
    const std::uint32_t end = last ? plan.rows : plan.bandStarts[band + 1];
    result.length = plan.rowBytes * (end - first);
    std::uint8_t* input = scratch.input.get(result.length);
    source(first, end, input);
    result.adler = static_cast<std::uint32_t>(libdeflate_adler32(1, input, result.length));
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor, result.length);
    std::uint8_t* output = scratch.output.get(bound);
    const std::size_t size =
        libdeflate_deflate_compress(compressor, input, result.length, output, bound);
    if (size == 0) {
        result.error = EncodeError::CodecFailure;
        return;
    }
    // Room for what MakeContinuable appends and for the zlib header or
    // trailer, so the bytes never move again.
    result.bytes.reserve(size + 16);
    result.bytes.assign(output, output + size);
    if (!last && !MakeContinuable(result.bytes)) {
        result.error = EncodeError::CodecFailure;
    }
}

// Hands finished bands to the sink in stream order and frees them: the zlib
// header goes in front of the first, the Adler-32 of the whole after the
// last. Delivery stops at the first band that failed.
class InOrderDelivery {
public:
    InOrderDelivery(std::vector<BandResult>& results, int level, const ZlibSink& sink)
        : results_(results), finished_(results.size(), false), header_(ZlibHeader(level)),
          sink_(sink) {}

    // Called once for every band, when it is done or has failed.
    void finished(std::size_t band) {
        const std::lock_guard lock(mutex_);
        finished_[band] = true;
        while (error_ == EncodeError::None && next_ < results_.size() && finished_[next_]) {
            BandResult& result = results_[next_];
            if (result.error != EncodeError::None) {
                fail(result.error);
                break;
            }
            try {
                deliver(result);
            } catch (const std::bad_alloc&) {
                fail(EncodeError::OverLimit);
            } catch (const std::exception&) {
                fail(EncodeError::CodecFailure);
            }
            ByteBuffer().swap(result.bytes);
            ++next_;
        }
    }

    // True once a band failed: the bands after it need not be compressed.
    bool failed() const { return failed_; }

    // After every band has finished.
    EncodeError error() const { return error_; }

private:
    void deliver(BandResult& result) {
        const bool first = next_ == 0;
        adler_ = first ? result.adler
                       : static_cast<std::uint32_t>(adler32_combine(
                             adler_, result.adler, static_cast<z_off_t>(result.length)));
        if (first) {
            result.bytes.insert(result.bytes.begin(), header_.begin(), header_.end());
        }
        if (next_ + 1 == results_.size()) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                result.bytes.push_back(static_cast<std::uint8_t>(adler_ >> shift));
            }
        }
        sink_(result.bytes);
    }

    void fail(EncodeError error) {
        error_ = error;
        failed_ = true;
    }

    std::vector<BandResult>& results_;
    std::vector<bool> finished_;
    const ByteBuffer header_;
    const ZlibSink& sink_;
    std::mutex mutex_;
    std::size_t next_ = 0;
    std::uint32_t adler_ = 1;
    EncodeError error_ = EncodeError::None;
    std::atomic<bool> failed_{false};
};

// Takes bands off the shared counter until none are left. Never throws: a
// failure is recorded in the band it happened in.
void Work(const DeflateBandPlan& plan, const BandSource& source, std::atomic<std::size_t>& next,
          std::vector<BandResult>& results, InOrderDelivery& delivery) {
    Compressor compressor(libdeflate_alloc_compressor(plan.level));
    WorkerScratch scratch;
    for (std::size_t band = next++; band < results.size(); band = next++) {
        if (!compressor) {
            results[band].error = EncodeError::OverLimit;
        } else if (delivery.failed()) {
            results[band].error = EncodeError::CodecFailure; // never delivered
        } else {
            try {
                CompressBand(plan, source, band, compressor.get(), scratch, results[band]);
            } catch (const std::bad_alloc&) {
                results[band].error = EncodeError::OverLimit;
            } catch (const std::exception&) {
                results[band].error = EncodeError::CodecFailure;
            }
        }
        delivery.finished(band);
    }
}

} // namespace

std::vector<std::uint32_t> SplitRows(std::uint32_t rows, std::uint32_t bands) {
    bands = std::clamp<std::uint32_t>(bands, 1, std::max<std::uint32_t>(rows, 1));
    std::vector<std::uint32_t> starts{0};
    for (std::uint32_t b = 1; b < bands; ++b) {
        starts.push_back(static_cast<std::uint32_t>(std::uint64_t{rows} * b / bands));
    }
    return starts;
}

std::vector<std::uint32_t> PlanBands(std::uint32_t rows, std::size_t rowBytes, unsigned threads,
                                     std::size_t maxBandBytes) {
    const std::uint64_t rowsPerBand =
        std::max<std::uint64_t>(maxBandBytes / std::max<std::size_t>(rowBytes, 1), 1);
    const std::uint64_t perThread = std::max(threads, 1u);
    std::uint64_t bands = (rows + rowsPerBand - 1) / rowsPerBand;
    bands = (bands + perThread - 1) / perThread * perThread;
    // SplitRows cuts bands of at most ceil(rows / bands) <= rowsPerBand rows.
    return SplitRows(rows, static_cast<std::uint32_t>(std::min<std::uint64_t>(bands, rows)));
}

EncodeError CompressZlibInBands(const DeflateBandPlan& plan, const BandSource& source,
                                const ZlibSink& sink) {
    std::vector<BandResult> results(plan.bandStarts.size());
    InOrderDelivery delivery(results, plan.level, sink);
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> helpers;
    const std::size_t helperCount =
        std::min<std::size_t>(std::max(plan.threads, 1u), results.size()) - 1;
    try {
        helpers.reserve(helperCount);
        for (std::size_t i = 0; i < helperCount; ++i) {
            helpers.emplace_back([&] { Work(plan, source, next, results, delivery); });
        }
    } catch (const std::exception&) {
        // No thread (or no memory for one) to be had: the calling thread
        // takes whatever bands are left.
    }
    Work(plan, source, next, results, delivery);
    helpers.clear(); // joins
    return delivery.error();
}

} // namespace vellumark::codecs
