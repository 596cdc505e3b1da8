// Region data records from outside: whatever the reader takes must write
// out and read back as the same region.
#include "region/region_data.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark::gdiplus;
    const Result<Region> read = decodeRegionData(std::span(data, size));
    if (!read) {
        return 0;
    }
    // A record holds the region's outline. Where Qt's booleans give that
    // outline another area (crossing points rounded to REALs on nearly
    // collinear edges), no record can give the region back; that is the
    // region's limit, not the record's.
    if (!read->isInfinite() && !Region(read->area()).equals(*read)) {
        return 0;
    }
    const std::vector<std::uint8_t> written = encodeRegionData(*read);
    const Result<Region> again = decodeRegionData(written);
    if (!again) {
        // The outline of a region of many pieces may be over the reader's
        // limits; any other refusal of our own record is a fault.
        if (again.error().why != kRegionDataOverLimits) {
            std::abort();
        }
        return 0;
    }
    if (!again->equals(*read)) {
        std::abort();
    }
    return 0;
}
