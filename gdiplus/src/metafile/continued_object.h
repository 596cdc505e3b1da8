// EmfPlusObject records that carry one object in pieces. A record with the
// continue flag (bit 15) holds, after its 8-byte type, flags and size, the
// object's whole size (TotalObjectSize), the size of this piece (DataSize)
// and the piece; the record list hands such a record's data on from
// TotalObjectSize. The object is whole when its pieces reach that size, or
// at the next record of the same object without the flag, whose data is the
// last piece.
#pragma once

#include "core/result.h"
#include "metafile/metafile_format.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vellumark::gdiplus::metafile {

class ContinuedObject {
public:
    // Takes one object record. Gives the object's data when this record
    // completes it (for an object in one record, the record's own data) and
    // nothing while it continues. The data stays valid until the next call.
    // A piece beyond the announced size, or a size beyond the limit, is
    // InvalidParameter and drops the object.
    Result<std::optional<std::span<const std::uint8_t>>> take(std::uint16_t flags,
                                                              std::span<const std::uint8_t> data);

private:
    void drop();

    bool collecting_ = false;
    std::uint16_t object_ = 0; // the type and id bits of the object collected
    std::uint32_t total_ = 0;
    std::vector<std::uint8_t> bytes_;
};

} // namespace vellumark::gdiplus::metafile
