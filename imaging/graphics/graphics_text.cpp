// Drawing and measuring text. Each operation hands the library the text as
// the address of its first UTF-16 code unit and the number of units before
// the first NUL; the Text forms convert to a temporary WideText and go
// through the WideText forms. Character-range measuring also makes the
// native regions that receive the results and hands them to new Region
// objects only once the measurement has succeeded.
#include "imaging/graphics/graphics.h"
#include "imaging/last_status.h"
#include "platform/binding/flat_api.h"

#include <cstddef>
#include <limits>
#include <utility>

namespace vellumark::imaging {

namespace {

// A WideText as the text functions take it.
struct WideString {
    const WCHAR* units = nullptr;
    INT length = 0;
};

// The units before the first NUL, counted the way lstrlenW counts them but
// never past the end of `text` (a missing terminator ends the count at the
// last whole unit). Empty text is a null string of length 0. Nothing when
// the count does not fit the library's INT.
std::optional<WideString> StringOf(const WideText& text) {
    if (text.empty()) {
        return WideString{};
    }
    const std::size_t wholeUnits = text.size() / 2;
    std::size_t length = 0;
    while (length < wholeUnits && (text[2 * length] != 0 || text[2 * length + 1] != 0)) {
        ++length;
    }
    if (length > static_cast<std::size_t>(std::numeric_limits<INT>::max())) {
        return std::nullopt;
    }
    return WideString{reinterpret_cast<const WCHAR*>(text.data()), static_cast<INT>(length)};
}

// The native regions one measurement writes into. Whatever has not been
// handed out when the object goes away is deleted again, without touching
// LastStatus, which keeps the status of the failure that got us there.
class MeasuredRegions {
public:
    MeasuredRegions() = default;
    ~MeasuredRegions() {
        for (const GpRegion handle : handles_) {
            if (handle != 0) {
                binding::GdipDeleteRegion(handle);
            }
        }
    }
    MeasuredRegions(const MeasuredRegions&) = delete;
    MeasuredRegions& operator=(const MeasuredRegions&) = delete;

    // Makes `count` regions, in order; false (with its status in
    // LastStatus) at the first that fails. The array grows one region at a
    // time, so a count far beyond what the library can make costs no more
    // memory than the regions it did make.
    bool Create(std::int32_t count) {
        for (std::int32_t made = 0; made < count; ++made) {
            GpRegion handle = 0;
            const GpStatus status = binding::GdipCreateRegion(&handle);
            handles_.push_back(handle);
            if (!StoreStatus(status)) {
                return false;
            }
        }
        return true;
    }

    GpRegion* data() { return handles_.data(); }

    // Gives region i to `target`, which owns it from then on.
    void HandTo(std::size_t index, Region& target) {
        target.SetHandle(std::exchange(handles_[index], 0));
    }

private:
    std::vector<GpRegion> handles_;
};

} // namespace

bool Graphics::DrawString(const Text& text, const ImagingObject& font, const ImagingObject& brush,
                          const GpRectF& layout, const ImagingObject& format) {
    return Graphics::DrawString(ToWideText(text), font, brush, layout, format);
}

bool Graphics::DrawString(const WideText& text, const ImagingObject& font,
                          const ImagingObject& brush, const GpRectF& layout,
                          const ImagingObject& format) {
    const std::optional<WideString> string = StringOf(text);
    if (!string) {
        return StoreStatus(ValueOverflow);
    }
    return StoreStatus(binding::GdipDrawString(graphics_, string->units, string->length,
                                               font.GetHandle(), &layout, format.GetHandle(),
                                               brush.GetHandle()));
}

bool Graphics::MeasureString(const Text& text, const ImagingObject& font, const GpRectF& layout,
                             const ImagingObject& format, GpRectF& boundingBox) {
    return Graphics::MeasureString(ToWideText(text), font, layout, format, boundingBox);
}

bool Graphics::MeasureString(const WideText& text, const ImagingObject& font, const GpRectF& layout,
                             const ImagingObject& format, GpRectF& boundingBox) {
    const std::optional<WideString> string = StringOf(text);
    if (!string) {
        return StoreStatus(ValueOverflow);
    }
    return StoreStatus(binding::GdipMeasureString(graphics_, string->units, string->length,
                                                  font.GetHandle(), &layout, format.GetHandle(),
                                                  &boundingBox, nullptr, nullptr));
}

bool Graphics::MeasureCharacterRanges(const Text& text, const ImagingObject& font,
                                      const GpRectF& layout, const ImagingObject& format,
                                      std::int32_t count, std::vector<Region>& regions) {
    return Graphics::MeasureCharacterRanges(ToWideText(text), font, layout, format, count, regions);
}

bool Graphics::MeasureCharacterRanges(const WideText& text, const ImagingObject& font,
                                      const GpRectF& layout, const ImagingObject& format,
                                      std::int32_t count, std::vector<Region>& regions) {
    if (count < 1) {
        return StoreStatus(InvalidParameter);
    }
    MeasuredRegions measured;
    if (!measured.Create(count)) {
        return false;
    }
    const std::optional<WideString> string = StringOf(text);
    if (!string) {
        return StoreStatus(ValueOverflow);
    }
    if (!StoreStatus(binding::GdipMeasureCharacterRanges(
            graphics_, string->units, string->length, font.GetHandle(), &layout, format.GetHandle(),
            count, measured.data()))) {
        return false;
    }
    // The caller's regions are released as the new ones replace them.
    regions = std::vector<Region>(static_cast<std::size_t>(count));
    for (std::size_t index = 0; index < regions.size(); ++index) {
        measured.HandTo(index, regions[index]);
    }
    return true;
}

bool Graphics::DrawDriverString(const Text& text, const ImagingObject& font,
                                const ImagingObject& brush, RecordArray<GpPointF> positions,
                                std::optional<std::int32_t> flags, const ImagingObject& matrix) {
    return Graphics::DrawDriverString(ToWideText(text), font, brush, std::move(positions), flags,
                                      matrix);
}

bool Graphics::DrawDriverString(const WideText& text, const ImagingObject& font,
                                const ImagingObject& brush, RecordArray<GpPointF> positions,
                                std::optional<std::int32_t> flags, const ImagingObject& matrix) {
    const std::optional<WideString> string = StringOf(text);
    if (!string) {
        return StoreStatus(ValueOverflow);
    }
    // The flat function takes no count and reads one position per code
    // unit, so the block is never shorter than the text.
    std::vector<GpPointF> block = positions.ToBlock();
    if (block.size() < static_cast<std::size_t>(string->length)) {
        block.resize(static_cast<std::size_t>(string->length), GpPointF{});
    }
    const GpStatus status = binding::GdipDrawDriverString(
        graphics_, string->units, string->length, font.GetHandle(), brush.GetHandle(),
        block.empty() ? nullptr : block.data(), flags.value_or(DriverStringOptionsCmapLookup),
        matrix.GetHandle());
    positions.FromBlock(block);
    return StoreStatus(status);
}

} // namespace vellumark::imaging
