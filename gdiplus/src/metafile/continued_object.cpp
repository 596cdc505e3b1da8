/*
 * Reassembles an EmfPlusObject split over several records, one object at a time, keyed by its type
 * and id bits. Pieces from continued records append to bytes_ until they reach the announced
 * total, and a record of the same object without the flag adds a last piece. Errors and records of
 * other objects drop what was gathered.
 */
#include "metafile/continued_object.h"

#include "core/limits.h"

namespace vellumark::gdiplus::metafile {

void ContinuedObject::drop() {
    collecting_ = false;
    total_ = 0;
    bytes_.clear();
    bytes_.shrink_to_fit();
}

Result<std::optional<std::span<const std::uint8_t>>>
ContinuedObject::take(std::uint16_t flags, std::span<const std::uint8_t> data) {
    const auto object = static_cast<std::uint16_t>(flags & ~kObjectContinues);
    const bool continues = (flags & kObjectContinues) != 0;
    // The last object handed out has been read by now; any other object
    // ends the one collected, whose pieces are lost.
    if (!collecting_ || object != object_) {
        drop();
    }
    if (!continues) {
        if (!collecting_) {
            return std::optional(data);
        }
        // While collecting, bytes_ never exceeds total_, so this subtraction cannot wrap; the
        // object is handed out here even if it is still short of total_.
        if (data.size() > total_ - bytes_.size()) {
            drop();
            return invalidArgument("object piece beyond its total size");
        }
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        collecting_ = false;
        return std::optional<std::span<const std::uint8_t>>(bytes_);
    }
    if (data.size() < 8) {
        drop();
        return invalidArgument("continued object record too short");
    }
    const std::uint32_t total = u32At(data, 0);
    const std::uint32_t pieceSize = u32At(data, 4);
    if (pieceSize > data.size() - 8 || total > limits::kMaxStreamBytes) {
        drop();
        return invalidArgument("continued object sizes");
    }
    // A changed total for the same object restarts the collection and discards the earlier pieces.
    if (!collecting_ || total != total_) {
        drop();
        collecting_ = true;
        object_ = object;
        total_ = total;
    }
    // Example: with a total of 10, pieces of 6 then 4 give nothing and then the 10 bytes; pieces
    // of 6 then 5 fail here, because only 4 bytes remain.
    if (pieceSize > total_ - bytes_.size()) {
        drop();
        return invalidArgument("object piece beyond its total size");
    }
    bytes_.insert(bytes_.end(), data.begin() + 8, data.begin() + 8 + pieceSize);
    if (bytes_.size() < total_) {
        return std::optional<std::span<const std::uint8_t>>();
    }
    collecting_ = false;
    return std::optional<std::span<const std::uint8_t>>(bytes_);
}

} // namespace vellumark::gdiplus::metafile
