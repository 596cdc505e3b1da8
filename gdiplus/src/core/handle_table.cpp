/*
 * Hands out and checks generation-stamped handles for owned objects, keeping slots in a vector and
 * freed indexes in a queue that is reused from its front, so the slot freed longest ago comes back
 * first. Each way out (erase, release, clear, abandon) goes through vacate, which bumps the slot's
 * generation, frees the slot and drops the live count in one place. Lookups compare the handle's
 * generation with the slot's, so any handle issued before a vacate no longer matches.
 */
#include "core/handle_table.h"

#include <new>

namespace vellumark::gdiplus {

namespace {

// Every bit above the index bits set: the largest generation a handle can carry.
constexpr std::uint32_t kMaxGeneration = (1u << (32 - limits::kHandleIndexBits)) - 1;

GpHandle makeHandle(std::uint32_t index, std::uint32_t generation) {
    return (generation << limits::kHandleIndexBits) | index;
}

} // namespace

Result<GpHandle> HandleTable::insert(std::unique_ptr<Object> object) {
    if (object == nullptr) {
        return Error{GenericError, "no object to register"};
    }
    std::uint32_t index = 0;
    // Reusing a freed slot first keeps the vector from growing while objects come and go.
    if (!freeSlots_.empty()) {
        index = freeSlots_.front();
        freeSlots_.pop_front();
    } else if (slots_.size() <= limits::kMaxLiveObjects) {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        // Returning drops `object`, which destroys it.
        return Error{OutOfMemory, "handle table full"};
    }
    Slot& slot = slots_[index];
    slot.kind = object->kind();
    slot.object = std::move(object);
    ++liveCount_;
    return makeHandle(index, slot.generation);
}

Result<void> HandleTable::erase(GpHandle handle, ObjectKind wanted) {
    if (liveSlot(handle, wanted) == nullptr) {
        return invalidArgument("no live object of that kind");
    }
    // The handle is stale before the destructor runs, so a destructor that
    // looks it up again finds nothing.
    vacate(handle & kIndexMask).reset();
    return success();
}

Result<std::unique_ptr<Object>> HandleTable::release(GpHandle handle, ObjectKind wanted) {
    if (liveSlot(handle, wanted) == nullptr) {
        return invalidArgument("no live object of that kind");
    }
    return vacate(handle & kIndexMask);
}

void HandleTable::clear() {
    // Starts at 1 to skip the reserved slot 0.
    for (std::uint32_t index = 1; index < slots_.size(); ++index) {
        if (slots_[index].object != nullptr) {
            vacate(index).reset();
        }
    }
}

void HandleTable::abandon() {
    // A heap vector that is never freed, so it outlives every static destructor yet keeps its
    // objects reachable.
    static auto& abandoned = *std::make_unique<std::vector<std::unique_ptr<Object>>>().release();
    try {
        // Reserving up front lets push_back below stay within capacity and not allocate mid-loop.
        abandoned.reserve(abandoned.size() + liveCount_);
    } catch (const std::bad_alloc&) {
        // Then the objects below are let go of unreachable; exiting is all
        // that is left to do.
    }
    for (std::uint32_t index = 1; index < slots_.size(); ++index) {
        if (slots_[index].object == nullptr) {
            continue;
        }
        std::unique_ptr<Object> leaving = vacate(index);
        if (abandoned.size() < abandoned.capacity()) {
            abandoned.push_back(std::move(leaving));
        } else {
            (void)leaving.release();
        }
    }
}

std::unique_ptr<Object> HandleTable::vacate(std::uint32_t index) {
    Slot& slot = slots_[index];
    // Wraps past the largest generation to 1 rather than 0, the value new slots never start from.
    slot.generation = slot.generation == kMaxGeneration ? 1 : slot.generation + 1;
    std::unique_ptr<Object> leaving = std::move(slot.object);
    freeSlots_.push_back(index);
    --liveCount_;
    return leaving;
}

} // namespace vellumark::gdiplus
