// Metafile playback and comments: each operation forwards to one flat
// function with the metafile's and the attributes' handles.
#include "imaging/graphics/graphics.h"
#include "imaging/last_status.h"
#include "platform/binding/flat_api.h"

namespace vellumark::imaging {

bool Graphics::EnumerateMetafileDestPoint(const ImagingObject& metafile,
                                          const GpPointF& destination,
                                          EnumerateMetafileProc callback, void* callbackData,
                                          const ImagingObject& attributes) {
    return StoreStatus(binding::GdipEnumerateMetafileDestPoint(graphics_, metafile.GetHandle(),
                                                               &destination, callback, callbackData,
                                                               attributes.GetHandle()));
}

bool Graphics::EnumerateMetafileDestPointI(const ImagingObject& metafile,
                                           const GpPoint& destination,
                                           EnumerateMetafileProc callback, void* callbackData,
                                           const ImagingObject& attributes) {
    return StoreStatus(
        binding::GdipEnumerateMetafileDestPointI(graphics_, metafile.GetHandle(), &destination,
                                                 callback, callbackData, attributes.GetHandle()));
}

bool Graphics::EnumerateMetafileDestPoints(const ImagingObject& metafile,
                                           RecordArray<GpPointF> destination,
                                           EnumerateMetafileProc callback, void* callbackData,
                                           const ImagingObject& attributes) {
    const GpMetafile handle = metafile.GetHandle();
    const GpImageAttributes attributesHandle = attributes.GetHandle();
    return PassRecords(destination, [&](GpPointF* block, INT count) {
        return binding::GdipEnumerateMetafileDestPoints(graphics_, handle, block, count, callback,
                                                        callbackData, attributesHandle);
    });
}

bool Graphics::EnumerateMetafileDestPointsI(const ImagingObject& metafile,
                                            RecordArray<GpPoint> destination,
                                            EnumerateMetafileProc callback, void* callbackData,
                                            const ImagingObject& attributes) {
    const GpMetafile handle = metafile.GetHandle();
    const GpImageAttributes attributesHandle = attributes.GetHandle();
    return PassRecords(destination, [&](GpPoint* block, INT count) {
        return binding::GdipEnumerateMetafileDestPointsI(graphics_, handle, block, count, callback,
                                                         callbackData, attributesHandle);
    });
}

bool Graphics::EnumerateMetafileDestRect(const ImagingObject& metafile, const GpRectF& destination,
                                         EnumerateMetafileProc callback, void* callbackData,
                                         const ImagingObject& attributes) {
    return StoreStatus(binding::GdipEnumerateMetafileDestRect(graphics_, metafile.GetHandle(),
                                                              &destination, callback, callbackData,
                                                              attributes.GetHandle()));
}

bool Graphics::EnumerateMetafileDestRectI(const ImagingObject& metafile, const GpRect& destination,
                                          EnumerateMetafileProc callback, void* callbackData,
                                          const ImagingObject& attributes) {
    return StoreStatus(binding::GdipEnumerateMetafileDestRectI(graphics_, metafile.GetHandle(),
                                                               &destination, callback, callbackData,
                                                               attributes.GetHandle()));
}

bool Graphics::EnumerateMetafileSrcRectDestPoint(const ImagingObject& metafile,
                                                 const GpPointF& destination, const GpRectF& source,
                                                 GpUnit srcUnit, EnumerateMetafileProc callback,
                                                 void* callbackData,
                                                 const ImagingObject& attributes) {
    return StoreStatus(binding::GdipEnumerateMetafileSrcRectDestPoint(
        graphics_, metafile.GetHandle(), &destination, &source, srcUnit, callback, callbackData,
        attributes.GetHandle()));
}

bool Graphics::EnumerateMetafileSrcRectDestPointI(const ImagingObject& metafile,
                                                  const GpPoint& destination, const GpRect& source,
                                                  GpUnit srcUnit, EnumerateMetafileProc callback,
                                                  void* callbackData,
                                                  const ImagingObject& attributes) {
    return StoreStatus(binding::GdipEnumerateMetafileSrcRectDestPointI(
        graphics_, metafile.GetHandle(), &destination, &source, srcUnit, callback, callbackData,
        attributes.GetHandle()));
}

bool Graphics::EnumerateMetafileSrcRectDestPoints(const ImagingObject& metafile,
                                                  RecordArray<GpPointF> destination,
                                                  const GpRectF& source, GpUnit srcUnit,
                                                  EnumerateMetafileProc callback,
                                                  void* callbackData,
                                                  const ImagingObject& attributes) {
    const GpMetafile handle = metafile.GetHandle();
    const GpImageAttributes attributesHandle = attributes.GetHandle();
    return PassRecords(destination, [&](GpPointF* block, INT count) {
        return binding::GdipEnumerateMetafileSrcRectDestPoints(graphics_, handle, block, count,
                                                               &source, srcUnit, callback,
                                                               callbackData, attributesHandle);
    });
}

bool Graphics::EnumerateMetafileSrcRectDestPointsI(const ImagingObject& metafile,
                                                   RecordArray<GpPoint> destination,
                                                   const GpRect& source, GpUnit srcUnit,
                                                   EnumerateMetafileProc callback,
                                                   void* callbackData,
                                                   const ImagingObject& attributes) {
    const GpMetafile handle = metafile.GetHandle();
    const GpImageAttributes attributesHandle = attributes.GetHandle();
    return PassRecords(destination, [&](GpPoint* block, INT count) {
        return binding::GdipEnumerateMetafileSrcRectDestPointsI(graphics_, handle, block, count,
                                                                &source, srcUnit, callback,
                                                                callbackData, attributesHandle);
    });
}

bool Graphics::EnumerateMetafileSrcRectDestRect(const ImagingObject& metafile,
                                                const GpRectF& destination, const GpRectF& source,
                                                GpUnit srcUnit, EnumerateMetafileProc callback,
                                                void* callbackData,
                                                const ImagingObject& attributes) {
    return StoreStatus(binding::GdipEnumerateMetafileSrcRectDestRect(
        graphics_, metafile.GetHandle(), &destination, &source, srcUnit, callback, callbackData,
        attributes.GetHandle()));
}

bool Graphics::EnumerateMetafileSrcRectDestRectI(const ImagingObject& metafile,
                                                 const GpRect& destination, const GpRect& source,
                                                 GpUnit srcUnit, EnumerateMetafileProc callback,
                                                 void* callbackData,
                                                 const ImagingObject& attributes) {
    return StoreStatus(binding::GdipEnumerateMetafileSrcRectDestRectI(
        graphics_, metafile.GetHandle(), &destination, &source, srcUnit, callback, callbackData,
        attributes.GetHandle()));
}

bool Graphics::Comment(const Bytes& data) {
    return StoreStatus(binding::GdipComment(graphics_, static_cast<UINT>(data.size()),
                                            data.empty() ? nullptr : data.data()));
}

} // namespace vellumark::imaging
