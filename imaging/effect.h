// Effect: what Bitmap::BitmapApplyEffect needs of an effect object. The
// native effect itself (GdipCreateEffect, GdipSetEffectParameters,
// GdipDeleteEffect) stays the caller's to make and delete; this class holds
// its handle, whether the caller wants the auxiliary data an application
// can hand back, and that data from the last application, which it owns
// (freed with GdipFree by the next application, by FreeAuxData, or when the
// Effect goes).
#pragma once

#include <cstdint>
#include <gdiplus/gdiplus.h>

namespace vellumark::imaging {

class Effect {
public:
    Effect() = default;
    explicit Effect(GpEffect handle, bool wantsAuxData = false)
        : handle_(handle), wantsAuxData_(wantsAuxData) {}
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    GpEffect GetHandle() const { return handle_; }
    void SetHandle(GpEffect handle) { handle_ = handle; }
    bool WantsAuxData() const { return wantsAuxData_; }
    void SetWantsAuxData(bool wants) { wantsAuxData_ = wants; }

    // The data of the last application (null and 0 when none).
    void* AuxData() const { return auxData_; }
    std::int32_t AuxDataSize() const { return auxDataSize_; }
    // Takes ownership of a block the library handed out.
    void SetAuxData(void* data, std::int32_t size) {
        auxData_ = data;
        auxDataSize_ = size;
    }
    // Frees the data held, if any (GdipFree; LastStatus untouched).
    void FreeAuxData();

private:
    GpEffect handle_ = 0;
    bool wantsAuxData_ = false;
    void* auxData_ = nullptr;
    std::int32_t auxDataSize_ = 0;
};

} // namespace vellumark::imaging
