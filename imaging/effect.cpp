/*
 * Frees an Effect's auxiliary data with GdipFree, on demand or on destruction.
 */
#include "imaging/effect.h"

#include "platform/binding/flat_api.h"

namespace vellumark::imaging {

Effect::~Effect() {
    FreeAuxData();
}

void Effect::FreeAuxData() {
    if (auxData_ != nullptr) {
        binding::GdipFree(auxData_);
    }
    auxData_ = nullptr;
    auxDataSize_ = 0;
}

} // namespace vellumark::imaging
