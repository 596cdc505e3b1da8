// The one table that hands out the flat API's 32-bit handles.
//
// A handle is (generation << kHandleIndexBits) | index. Slot 0 is never used
// and generations start at 1, so 0 is never a handle. Freeing an object, or
// reclaiming everything at shut-down, advances the slot's generation, so the
// old handle goes stale and is rejected instead of reaching another object.
// Freed slots are reused oldest first, which keeps a generation from wrapping
// back to a stale value until that slot has been reused thousands of times.
//
// The table owns its objects; it is the only owner of engine objects that
// callers can name.
#pragma once

#include "core/limits.h"
#include "core/object.h"
#include "core/result.h"
#include "gdiplus/gdiplus.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace vellumark::gdiplus {

class HandleTable {
public:
    // OutOfMemory when the table is full; the object is then destroyed.
    Result<GpHandle> insert(std::unique_ptr<Object> object);

    // The live object behind `handle` if it is of kind (or family) `wanted`;
    // InvalidParameter for 0, a stale or made-up number, or another kind.
    // Inline: every flat call starts here, and loops of single-pixel calls
    // feel each nanosecond.
    Result<Object*> find(GpHandle handle, ObjectKind wanted) const {
        const Slot* slot = liveSlot(handle, wanted);
        if (slot == nullptr) {
            return invalidArgument("no live object of that kind");
        }
        return slot->object.get();
    }

    template <typename T> Result<T*> find(GpHandle handle) const {
        Result<Object*> found = find(handle, T::kKind);
        if (!found) {
            return found.error();
        }
        return static_cast<T*>(*found);
    }

    // Destroys the object if it is of kind (or family) `wanted`.
    Result<void> erase(GpHandle handle, ObjectKind wanted);
    // Takes the object out of the table, for engine objects that were
    // registered only so that handle-based code could work on them; the
    // handle goes stale as on erase.
    Result<std::unique_ptr<Object>> release(GpHandle handle, ObjectKind wanted);

    // Destroys every live object; all their handles go stale.
    void clear();
    // Lets go of every live object without destroying it, for a process
    // that exits with objects alive: their destructors would reach Qt and
    // callers' streams after those are gone, and the system reclaims the
    // memory anyway. The objects stay reachable, so leak checkers stay
    // quiet about them.
    void abandon();

    std::size_t liveCount() const { return liveCount_; }

private:
    static constexpr std::uint32_t kIndexMask = (1u << limits::kHandleIndexBits) - 1;

    struct Slot {
        std::unique_ptr<Object> object;
        std::uint32_t generation = 1;
        // The object's kind, kept beside it: an object never changes kind,
        // and a lookup then needs no virtual call.
        ObjectKind kind = ObjectKind::Image;
    };

    const Slot* liveSlot(GpHandle handle, ObjectKind wanted) const {
        const std::uint32_t index = handle & kIndexMask;
        const std::uint32_t generation = handle >> limits::kHandleIndexBits;
        if (index == 0 || index >= slots_.size()) {
            return nullptr;
        }
        const Slot& slot = slots_[index];
        if (slot.object == nullptr || slot.generation != generation ||
            !isKindOf(slot.kind, wanted)) {
            return nullptr;
        }
        return &slot;
    }
    // Stales the slot's handle and frees the slot; the object is returned.
    std::unique_ptr<Object> vacate(std::uint32_t index);

    std::vector<Slot> slots_{1}; // slot 0 is the reserved "no handle" entry
    std::deque<std::uint32_t> freeSlots_;
    std::size_t liveCount_ = 0;
};

} // namespace vellumark::gdiplus
