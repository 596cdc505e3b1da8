// Graphics: one native drawing surface, opened on an image, a device context
// or a window. Every operation passes this object's graphics handle as the
// first argument of its flat call (0 while no surface is held, and the flat
// function then answers for it).
//
// Conventions of every operation: each flat call's status goes to
// LastStatus; a boolean result is true when the last status is Ok; a query
// returns what the library wrote into a zeroed variable, whatever the status.
// Pens, brushes, paths and regions are any objects whose GetHandle names one;
// an object holding nothing contributes 0. Enumerated modes pass unchanged;
// the library checks them. Arrays of records travel as RecordArray
// (record_array.h): one block, its count, copied back after the call.
//
// A surface opened on window 0 (the screen) or the desktop window takes that
// window's device context for itself (window_device_context.h); DeleteGraphics
// gives it back and then forgets it, so reopening the object and deleting
// again never releases it twice.
//
// Copy is refused (the base gives null): two objects naming one surface and
// one device context would both delete them.
//
// The operations live in one file per concern: graphics.cpp (lifetime,
// rendering state, shapes), graphics_transforms.cpp (world transform and
// coordinate spaces), graphics_text.cpp (drawing and measuring text),
// graphics_images.cpp (images and cached bitmaps), graphics_clip.cpp (clip,
// saved states, containers).
#pragma once

#include "imaging/graphics/record_array.h"
#include "imaging/image/image.h"
#include "imaging/imaging_object.h"
#include "imaging/region/region.h"
#include "imaging/wide_text.h"
#include "platform/types.h"

#include <cstdint>
#include <gdiplus/gdiplus.h>
#include <optional>
#include <vector>

namespace vellumark::imaging {

class Graphics : public ImagingObject {
public:
    // The window handle field while the object took no device context.
    static constexpr std::int32_t kNoWindow = -1;
    // Windows that take the device-context route in CreateFromHWND: the
    // whole screen (0) and the handle Windows gives the desktop window.
    static constexpr std::int32_t kScreenWindow = 0;
    static constexpr std::int32_t kDesktopWindow = 0x10014;

    Graphics() = default;
    ~Graphics() override;

    // The window whose device context this object holds, or kNoWindow.
    std::int32_t WindowHandle() const { return window_; }
    // That device context; meaningful only while WindowHandle() is a window.
    std::uint32_t DeviceContext() const { return deviceContext_; }

    // Operations in table order; the first nine come from ImagingObject.

    // Stores the graphics handle, then passes it to SetDerivedHandle (which
    // does nothing at this level).
    void SetNativeHandle(GpHandle handle) override;
    bool ReleaseNative() override;

    // Surface lifetime. Each create stores the new surface whatever the
    // status (0 on failure) and does not delete one held before.

    // False without a call (LastStatus untouched) when no surface is held.
    // Otherwise deletes the surface, gives back a window device context the
    // object took, and clears the handles.
    virtual bool DeleteGraphics();
    // Its status is discarded: LastStatus keeps its value.
    virtual void Flush(GpFlushIntention intention = FlushIntentionFlush);
    // A surface on a window. kScreenWindow and kDesktopWindow: the object
    // records the window, takes its device context from
    // CurrentWindowDeviceContexts() (unchecked) and opens the surface with
    // GdipCreateFromHDC. Other windows go to GdipCreateFromHWND, or to
    // GdipCreateFromHWNDICM with useIcm, and leave the window fields alone.
    virtual bool CreateFromHWND(std::int32_t window, bool useIcm = false);
    // A surface on a device context: GdipCreateFromHDC2 whenever a device is
    // given, whatever its value, GdipCreateFromHDC otherwise.
    virtual bool CreateFromHDC(std::uint32_t hdc, std::optional<std::uint32_t> device = {});
    // A surface that draws into `image` (an Image or Bitmap).
    virtual bool GetImageGraphicsContext(const ImagingObject& image);

    // A device context onto the surface's pixels (0 when the call fails);
    // the surface refuses other calls until ReleaseDC gives it back.
    virtual std::uint32_t GetDC();
    virtual bool ReleaseDC(std::uint32_t hdc);

    // Rendering state.
    virtual bool GetRenderingOrigin(std::int32_t& x, std::int32_t& y);
    virtual bool SetRenderingOrigin(std::int32_t x, std::int32_t y);
    virtual std::int32_t GetCompositingMode();
    virtual bool SetCompositingMode(GpCompositingMode mode);
    virtual std::int32_t GetCompositingQuality();
    virtual bool SetCompositingQuality(GpCompositingQuality quality);
    virtual bool SetTextRenderingHint(GpTextRenderingHint hint);
    virtual std::int32_t GetTextRenderingHint();
    virtual bool SetTextContrast(std::uint32_t contrast);
    virtual std::uint32_t GetTextContrast();
    virtual bool SetInterpolationMode(GpInterpolationMode mode);
    virtual std::int32_t GetInterpolationMode();
    virtual bool SetSmoothingMode(GpSmoothingMode mode);
    virtual std::int32_t GetSmoothingMode();
    virtual bool SetPixelOffsetMode(GpPixelOffsetMode mode);
    virtual std::int32_t GetPixelOffsetMode();

    // World transform (graphics_transforms.cpp). Matrices are any objects
    // whose GetHandle names a native matrix; the surface keeps no copy.
    virtual bool SetWorldTransform(const ImagingObject& matrix);
    // Copies the surface's transform into the native matrix `matrix` holds;
    // the object keeps its handle.
    virtual bool GetWorldTransform(const ImagingObject& matrix);
    virtual bool ResetWorldTransform();
    virtual bool MultiplyWorldTransform(const ImagingObject& matrix,
                                        GpMatrixOrder order = MatrixOrderPrepend);
    virtual bool TranslateWorldTransform(float dx, float dy,
                                         GpMatrixOrder order = MatrixOrderPrepend);
    virtual bool ScaleWorldTransform(float sx, float sy, GpMatrixOrder order = MatrixOrderPrepend);
    // Scales about `centre`: three calls (translate, scale, translate back),
    // ordered for a prepend when `order` is 0 and for an append otherwise.
    // All three are made whatever the earlier ones answer, and only the last
    // one's status decides the result, so a failure in between can leave
    // the transform moved by one translation.
    virtual bool ScaleWorldTransformAt(float sx, float sy, const GpPointF& centre,
                                       GpMatrixOrder order = MatrixOrderPrepend);
    // Degrees, clockwise in the y-down world.
    virtual bool RotateWorldTransform(float angle, GpMatrixOrder order = MatrixOrderPrepend);
    // Rotates about `centre`, in the three calls of ScaleWorldTransformAt.
    virtual bool RotateWorldTransformAt(float angle, const GpPointF& centre,
                                        GpMatrixOrder order = MatrixOrderPrepend);

    virtual bool SetPageUnit(GpUnit unit);
    virtual std::int32_t GetPageUnit();
    virtual bool SetPageScale(float scale);
    virtual float GetPageScale();
    virtual float GetDpiX();
    virtual float GetDpiY();

    // Converts `points` in place from the `source` coordinate space to
    // `destination` (CoordinateSpaceWorld, Page or Device). The caller's
    // records are rewritten even when the call fails, with whatever the
    // library left in the block (the input, when it touched nothing).
    virtual bool TransformPoints(GpCoordinateSpace destination, GpCoordinateSpace source,
                                 RecordArray<GpPointF> points);
    virtual bool TransformPointsI(GpCoordinateSpace destination, GpCoordinateSpace source,
                                  RecordArray<GpPoint> points);

    // Replaces `colour` with the nearest colour the surface can show and
    // returns it.
    virtual ARGB GetNearestColor(ARGB& colour);

    // Outlines.
    virtual bool DrawLine(const ImagingObject& pen, float x1, float y1, float x2, float y2);
    virtual bool DrawLineI(const ImagingObject& pen, std::int32_t x1, std::int32_t y1,
                           std::int32_t x2, std::int32_t y2);
    virtual bool DrawLines(const ImagingObject& pen, RecordArray<GpPointF> points);
    virtual bool DrawLinesI(const ImagingObject& pen, RecordArray<GpPoint> points);
    virtual bool DrawArc(const ImagingObject& pen, float x, float y, float width, float height,
                         float startAngle, float sweepAngle);
    virtual bool DrawArcI(const ImagingObject& pen, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height, float startAngle,
                          float sweepAngle);
    virtual bool DrawBezier(const ImagingObject& pen, float x1, float y1, float x2, float y2,
                            float x3, float y3, float x4, float y4);
    virtual bool DrawBezierI(const ImagingObject& pen, std::int32_t x1, std::int32_t y1,
                             std::int32_t x2, std::int32_t y2, std::int32_t x3, std::int32_t y3,
                             std::int32_t x4, std::int32_t y4);
    virtual bool DrawBeziers(const ImagingObject& pen, RecordArray<GpPointF> points);
    virtual bool DrawBeziersI(const ImagingObject& pen, RecordArray<GpPoint> points);
    virtual bool DrawRectangle(const ImagingObject& pen, float x, float y, float width,
                               float height);
    virtual bool DrawRectangleI(const ImagingObject& pen, std::int32_t x, std::int32_t y,
                                std::int32_t width, std::int32_t height);
    virtual bool DrawRectangles(const ImagingObject& pen, RecordArray<GpRectF> rects);
    virtual bool DrawRectanglesI(const ImagingObject& pen, RecordArray<GpRect> rects);
    virtual bool DrawEllipse(const ImagingObject& pen, float x, float y, float width, float height);
    virtual bool DrawEllipseI(const ImagingObject& pen, std::int32_t x, std::int32_t y,
                              std::int32_t width, std::int32_t height);
    virtual bool DrawPie(const ImagingObject& pen, float x, float y, float width, float height,
                         float startAngle, float sweepAngle);
    virtual bool DrawPieI(const ImagingObject& pen, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height, float startAngle,
                          float sweepAngle);
    virtual bool DrawPolygon(const ImagingObject& pen, RecordArray<GpPointF> points);
    virtual bool DrawPolygonI(const ImagingObject& pen, RecordArray<GpPoint> points);
    virtual bool DrawPath(const ImagingObject& pen, const ImagingObject& path);
    virtual bool DrawCurve(const ImagingObject& pen, RecordArray<GpPointF> points);
    virtual bool DrawCurveI(const ImagingObject& pen, RecordArray<GpPoint> points);
    virtual bool DrawCurve2(const ImagingObject& pen, RecordArray<GpPointF> points, float tension);
    virtual bool DrawCurve2I(const ImagingObject& pen, RecordArray<GpPoint> points, float tension);
    virtual bool DrawCurve3(const ImagingObject& pen, RecordArray<GpPointF> points,
                            std::int32_t offset, std::int32_t numberOfSegments, float tension);
    virtual bool DrawCurve3I(const ImagingObject& pen, RecordArray<GpPoint> points,
                             std::int32_t offset, std::int32_t numberOfSegments, float tension);
    virtual bool DrawClosedCurve(const ImagingObject& pen, RecordArray<GpPointF> points);
    virtual bool DrawClosedCurveI(const ImagingObject& pen, RecordArray<GpPoint> points);
    virtual bool DrawClosedCurve2(const ImagingObject& pen, RecordArray<GpPointF> points,
                                  float tension);
    virtual bool DrawClosedCurve2I(const ImagingObject& pen, RecordArray<GpPoint> points,
                                   float tension);

    // Fills.
    virtual bool GraphicsClear(ARGB colour = 0);
    virtual bool FillRectangle(const ImagingObject& brush, float x, float y, float width,
                               float height);
    virtual bool FillRectangle(const ImagingObject& brush, const GpRectF& rect);
    virtual bool FillRectangleI(const ImagingObject& brush, std::int32_t x, std::int32_t y,
                                std::int32_t width, std::int32_t height);
    virtual bool FillRectangles(const ImagingObject& brush, RecordArray<GpRectF> rects);
    virtual bool FillRectanglesI(const ImagingObject& brush, RecordArray<GpRect> rects);
    virtual bool FillPolygon(const ImagingObject& brush, RecordArray<GpPointF> points,
                             GpFillMode fillMode = FillModeAlternate);
    virtual bool FillPolygonI(const ImagingObject& brush, RecordArray<GpPoint> points,
                              GpFillMode fillMode = FillModeAlternate);
    virtual bool FillEllipse(const ImagingObject& brush, float x, float y, float width,
                             float height);
    virtual bool FillEllipseI(const ImagingObject& brush, std::int32_t x, std::int32_t y,
                              std::int32_t width, std::int32_t height);
    virtual bool FillPie(const ImagingObject& brush, float x, float y, float width, float height,
                         float startAngle, float sweepAngle);
    virtual bool FillPieI(const ImagingObject& brush, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height, float startAngle,
                          float sweepAngle);
    virtual bool FillPath(const ImagingObject& brush, const ImagingObject& path);
    virtual bool FillClosedCurve(const ImagingObject& brush, RecordArray<GpPointF> points);
    virtual bool FillClosedCurve2(const ImagingObject& brush, RecordArray<GpPointF> points,
                                  float tension, GpFillMode fillMode = FillModeAlternate);
    virtual bool FillClosedCurveI(const ImagingObject& brush, RecordArray<GpPoint> points);
    virtual bool FillClosedCurve2I(const ImagingObject& brush, RecordArray<GpPoint> points,
                                   float tension, GpFillMode fillMode = FillModeAlternate);

    virtual bool FillRegion(const ImagingObject& brush, const ImagingObject& region);

    // Text (graphics_text.cpp). Each operation takes a Text, converted to a
    // temporary WideText for the call, or a WideText used as it is. The
    // library gets the address of the first code unit (null for an empty
    // WideText) and the number of code units before the first NUL, counted
    // within the buffer (an odd last byte is not a code unit), so nothing
    // after an embedded NUL is drawn or measured. Fonts, brushes, string
    // formats and matrices are any objects whose GetHandle names one; layout
    // rectangles and bounding boxes are the caller's own records.
    virtual bool DrawString(const Text& text, const ImagingObject& font, const ImagingObject& brush,
                            const GpRectF& layout, const ImagingObject& format);
    virtual bool DrawString(const WideText& text, const ImagingObject& font,
                            const ImagingObject& brush, const GpRectF& layout,
                            const ImagingObject& format);
    // Fills `boundingBox` with what the library writes there; the counts of
    // code points fitted and lines filled are not asked for.
    virtual bool MeasureString(const Text& text, const ImagingObject& font, const GpRectF& layout,
                               const ImagingObject& format, GpRectF& boundingBox);
    virtual bool MeasureString(const WideText& text, const ImagingObject& font,
                               const GpRectF& layout, const ImagingObject& format,
                               GpRectF& boundingBox);
    // The areas of the character ranges `format` defines, one new native
    // region per range. A count below 1 fails with InvalidParameter before
    // any call. Otherwise `count` native regions are made, then measured
    // into; only when both succeed is `regions` replaced by exactly `count`
    // Region objects, the i-th owning the i-th range's area (the regions it
    // held before are released first, so LastStatus then holds the status of
    // the last call made, which may be one of those releases). On failure
    // `regions` is left as it was and the native regions made for the call
    // are deleted again.
    virtual bool MeasureCharacterRanges(const Text& text, const ImagingObject& font,
                                        const GpRectF& layout, const ImagingObject& format,
                                        std::int32_t count, std::vector<Region>& regions);
    virtual bool MeasureCharacterRanges(const WideText& text, const ImagingObject& font,
                                        const GpRectF& layout, const ImagingObject& format,
                                        std::int32_t count, std::vector<Region>& regions);
    // Glyphs at the caller's positions, one per code unit (the first only,
    // with DriverStringOptionsRealizedAdvance). The positions travel as one
    // block with no count after it; a block shorter than the text is padded
    // with zero positions, so the library never reads past it. Flags left
    // out are DriverStringOptionsCmapLookup (1).
    virtual bool DrawDriverString(const Text& text, const ImagingObject& font,
                                  const ImagingObject& brush, RecordArray<GpPointF> positions,
                                  std::optional<std::int32_t> flags, const ImagingObject& matrix);
    virtual bool DrawDriverString(const WideText& text, const ImagingObject& font,
                                  const ImagingObject& brush, RecordArray<GpPointF> positions,
                                  std::optional<std::int32_t> flags, const ImagingObject& matrix);

    // Images (graphics_images.cpp). Images, cached bitmaps and image
    // attributes are any objects whose GetHandle names one. A source unit
    // left out is UnitPixel; destination points are the image's upper-left,
    // upper-right and lower-left corners, passed as one block of three.
    // Drawing callbacks are never passed (null, with null data).
    virtual bool DrawImage(const ImagingObject& image, float x, float y);
    virtual bool DrawImageI(const ImagingObject& image, std::int32_t x, std::int32_t y);
    // x and y are truncated toward zero to whole device pixels (2.7 is 2,
    // -2.7 is -2); beyond the 32-bit range they stop at its ends.
    virtual bool DrawCachedBitmap(const ImagingObject& cachedBitmap, float x, float y);
    // The whole image: its width and height come from the image itself
    // (each query's status goes to LastStatus; a failed one gives 0), then
    // the drawing call's status decides the result.
    virtual bool DrawImageRectRect(Image& image, float x, float y, float width, float height,
                                   std::optional<GpUnit> srcUnit = {});
    virtual bool DrawImageRectRectI(Image& image, std::int32_t x, std::int32_t y,
                                    std::int32_t width, std::int32_t height,
                                    std::optional<GpUnit> srcUnit = {});
    virtual bool DrawImagePoints(const ImagingObject& image, float x1, float y1, float x2, float y2,
                                 float x3, float y3);
    virtual bool DrawImagePointsI(const ImagingObject& image, std::int32_t x1, std::int32_t y1,
                                  std::int32_t x2, std::int32_t y2, std::int32_t x3,
                                  std::int32_t y3);
    virtual bool DrawImagePointRect(const ImagingObject& image, float x, float y, float srcX,
                                    float srcY, float srcWidth, float srcHeight,
                                    std::optional<GpUnit> srcUnit = {});
    virtual bool DrawImagePointRectI(const ImagingObject& image, std::int32_t x, std::int32_t y,
                                     std::int32_t srcX, std::int32_t srcY, std::int32_t srcWidth,
                                     std::int32_t srcHeight, std::optional<GpUnit> srcUnit = {});
    // A source rectangle onto a destination rectangle, through attributes.
    virtual bool DrawImageRectRect(const ImagingObject& image, float x, float y, float width,
                                   float height, float srcX, float srcY, float srcWidth,
                                   float srcHeight, std::optional<GpUnit> srcUnit,
                                   const ImagingObject& attributes);
    virtual bool DrawImageRectRectI(const ImagingObject& image, std::int32_t x, std::int32_t y,
                                    std::int32_t width, std::int32_t height, std::int32_t srcX,
                                    std::int32_t srcY, std::int32_t srcWidth,
                                    std::int32_t srcHeight, std::optional<GpUnit> srcUnit,
                                    const ImagingObject& attributes);
    virtual bool DrawImagePointsRect(const ImagingObject& image, float x1, float y1, float x2,
                                     float y2, float x3, float y3, float srcX, float srcY,
                                     float srcWidth, float srcHeight, std::optional<GpUnit> srcUnit,
                                     const ImagingObject& attributes);
    virtual bool DrawImagePointsRectI(const ImagingObject& image, std::int32_t x1, std::int32_t y1,
                                      std::int32_t x2, std::int32_t y2, std::int32_t x3,
                                      std::int32_t y3, std::int32_t srcX, std::int32_t srcY,
                                      std::int32_t srcWidth, std::int32_t srcHeight,
                                      std::optional<GpUnit> srcUnit,
                                      const ImagingObject& attributes);

    // Metafile playback (graphics_metafile.cpp). The library calls
    // `callback` once per record of `metafile`, on this thread, inside the
    // call; its answer says whether to go on. The callback and its data
    // pass unchanged; the frame (or `source`, in `srcUnit`) maps onto the
    // destination: a point (physical size), three points or a rectangle.
    virtual bool EnumerateMetafileDestPoint(const ImagingObject& metafile,
                                            const GpPointF& destination,
                                            EnumerateMetafileProc callback, void* callbackData,
                                            const ImagingObject& attributes);
    virtual bool EnumerateMetafileDestPointI(const ImagingObject& metafile,
                                             const GpPoint& destination,
                                             EnumerateMetafileProc callback, void* callbackData,
                                             const ImagingObject& attributes);
    virtual bool EnumerateMetafileDestPoints(const ImagingObject& metafile,
                                             RecordArray<GpPointF> destination,
                                             EnumerateMetafileProc callback, void* callbackData,
                                             const ImagingObject& attributes);
    virtual bool EnumerateMetafileDestPointsI(const ImagingObject& metafile,
                                              RecordArray<GpPoint> destination,
                                              EnumerateMetafileProc callback, void* callbackData,
                                              const ImagingObject& attributes);
    virtual bool EnumerateMetafileDestRect(const ImagingObject& metafile,
                                           const GpRectF& destination,
                                           EnumerateMetafileProc callback, void* callbackData,
                                           const ImagingObject& attributes);
    virtual bool EnumerateMetafileDestRectI(const ImagingObject& metafile,
                                            const GpRect& destination,
                                            EnumerateMetafileProc callback, void* callbackData,
                                            const ImagingObject& attributes);
    virtual bool EnumerateMetafileSrcRectDestPoint(const ImagingObject& metafile,
                                                   const GpPointF& destination,
                                                   const GpRectF& source, GpUnit srcUnit,
                                                   EnumerateMetafileProc callback,
                                                   void* callbackData,
                                                   const ImagingObject& attributes);
    virtual bool EnumerateMetafileSrcRectDestPointI(const ImagingObject& metafile,
                                                    const GpPoint& destination,
                                                    const GpRect& source, GpUnit srcUnit,
                                                    EnumerateMetafileProc callback,
                                                    void* callbackData,
                                                    const ImagingObject& attributes);
    virtual bool EnumerateMetafileSrcRectDestPoints(const ImagingObject& metafile,
                                                    RecordArray<GpPointF> destination,
                                                    const GpRectF& source, GpUnit srcUnit,
                                                    EnumerateMetafileProc callback,
                                                    void* callbackData,
                                                    const ImagingObject& attributes);
    virtual bool EnumerateMetafileSrcRectDestPointsI(const ImagingObject& metafile,
                                                     RecordArray<GpPoint> destination,
                                                     const GpRect& source, GpUnit srcUnit,
                                                     EnumerateMetafileProc callback,
                                                     void* callbackData,
                                                     const ImagingObject& attributes);
    virtual bool EnumerateMetafileSrcRectDestRect(const ImagingObject& metafile,
                                                  const GpRectF& destination, const GpRectF& source,
                                                  GpUnit srcUnit, EnumerateMetafileProc callback,
                                                  void* callbackData,
                                                  const ImagingObject& attributes);
    virtual bool EnumerateMetafileSrcRectDestRectI(const ImagingObject& metafile,
                                                   const GpRect& destination, const GpRect& source,
                                                   GpUnit srcUnit, EnumerateMetafileProc callback,
                                                   void* callbackData,
                                                   const ImagingObject& attributes);
    // The same with the callback data left out, which passes as 0.
    template <typename Destination>
    bool EnumerateMetafileDestPoints(const ImagingObject& metafile, Destination& destination,
                                     EnumerateMetafileProc callback,
                                     const ImagingObject& attributes) {
        return EnumerateMetafileDestPoints(metafile, RecordArray<GpPointF>(destination), callback,
                                           nullptr, attributes);
    }
    bool EnumerateMetafileDestPoint(const ImagingObject& metafile, const GpPointF& destination,
                                    EnumerateMetafileProc callback,
                                    const ImagingObject& attributes) {
        return EnumerateMetafileDestPoint(metafile, destination, callback, nullptr, attributes);
    }
    bool EnumerateMetafileDestRect(const ImagingObject& metafile, const GpRectF& destination,
                                   EnumerateMetafileProc callback,
                                   const ImagingObject& attributes) {
        return EnumerateMetafileDestRect(metafile, destination, callback, nullptr, attributes);
    }
    template <typename Destination>
    bool EnumerateMetafileDestPointsI(const ImagingObject& metafile, Destination& destination,
                                      EnumerateMetafileProc callback,
                                      const ImagingObject& attributes) {
        return EnumerateMetafileDestPointsI(metafile, RecordArray<GpPoint>(destination), callback,
                                            nullptr, attributes);
    }
    bool EnumerateMetafileDestPointI(const ImagingObject& metafile, const GpPoint& destination,
                                     EnumerateMetafileProc callback,
                                     const ImagingObject& attributes) {
        return EnumerateMetafileDestPointI(metafile, destination, callback, nullptr, attributes);
    }
    bool EnumerateMetafileDestRectI(const ImagingObject& metafile, const GpRect& destination,
                                    EnumerateMetafileProc callback,
                                    const ImagingObject& attributes) {
        return EnumerateMetafileDestRectI(metafile, destination, callback, nullptr, attributes);
    }
    bool EnumerateMetafileSrcRectDestPoint(const ImagingObject& metafile,
                                           const GpPointF& destination, const GpRectF& source,
                                           GpUnit srcUnit, EnumerateMetafileProc callback,
                                           const ImagingObject& attributes) {
        return EnumerateMetafileSrcRectDestPoint(metafile, destination, source, srcUnit, callback,
                                                 nullptr, attributes);
    }
    bool EnumerateMetafileSrcRectDestPointI(const ImagingObject& metafile,
                                            const GpPoint& destination, const GpRect& source,
                                            GpUnit srcUnit, EnumerateMetafileProc callback,
                                            const ImagingObject& attributes) {
        return EnumerateMetafileSrcRectDestPointI(metafile, destination, source, srcUnit, callback,
                                                  nullptr, attributes);
    }
    template <typename Destination>
    bool EnumerateMetafileSrcRectDestPoints(const ImagingObject& metafile, Destination& destination,
                                            const GpRectF& source, GpUnit srcUnit,
                                            EnumerateMetafileProc callback,
                                            const ImagingObject& attributes) {
        return EnumerateMetafileSrcRectDestPoints(metafile, RecordArray<GpPointF>(destination),
                                                  source, srcUnit, callback, nullptr, attributes);
    }
    template <typename Destination>
    bool EnumerateMetafileSrcRectDestPointsI(const ImagingObject& metafile,
                                             Destination& destination, const GpRect& source,
                                             GpUnit srcUnit, EnumerateMetafileProc callback,
                                             const ImagingObject& attributes) {
        return EnumerateMetafileSrcRectDestPointsI(metafile, RecordArray<GpPoint>(destination),
                                                   source, srcUnit, callback, nullptr, attributes);
    }
    bool EnumerateMetafileSrcRectDestRect(const ImagingObject& metafile, const GpRectF& destination,
                                          const GpRectF& source, GpUnit srcUnit,
                                          EnumerateMetafileProc callback,
                                          const ImagingObject& attributes) {
        return EnumerateMetafileSrcRectDestRect(metafile, destination, source, srcUnit, callback,
                                                nullptr, attributes);
    }
    bool EnumerateMetafileSrcRectDestRectI(const ImagingObject& metafile, const GpRect& destination,
                                           const GpRect& source, GpUnit srcUnit,
                                           EnumerateMetafileProc callback,
                                           const ImagingObject& attributes) {
        return EnumerateMetafileSrcRectDestRectI(metafile, destination, source, srcUnit, callback,
                                                 nullptr, attributes);
    }

    // Clip (graphics_clip.cpp). Combine modes pass unchanged; left out,
    // the new area replaces the clip. Regions and paths are any objects
    // whose GetHandle names one; `other` is another surface.
    virtual bool SetClipGraphics(const ImagingObject& other,
                                 GpCombineMode mode = CombineModeReplace);
    virtual bool SetClipPath(const ImagingObject& path, GpCombineMode mode = CombineModeReplace);
    virtual bool SetClipRect(float x, float y, float width, float height,
                             GpCombineMode mode = CombineModeReplace);
    virtual bool SetClipRectI(std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, GpCombineMode mode = CombineModeReplace);
    virtual bool SetClipRegion(const ImagingObject& region,
                               GpCombineMode mode = CombineModeReplace);
    // A GDI region, in device pixels; it stays the caller's.
    virtual bool SetClipHrgn(HRGN hrgn, GpCombineMode mode = CombineModeReplace);
    virtual bool ResetClip();
    virtual bool TranslateClip(float dx, float dy);
    virtual bool TranslateClipI(std::int32_t dx, std::int32_t dy);
    // Leaves the clip in `region`, which is handed a new native region first
    // (GdipCreateRegion, then its SetHandle). A region it held before is not
    // released: release first. True when the copy (GdipGetClip) succeeds.
    virtual bool GetClip(ImagingObject& region);
    // Bounds in world coordinates; all zero when the call fails.
    virtual GpRectF GetClipBounds();
    virtual GpRect GetClipBoundsI();
    // The clip cut to the surface's device area.
    virtual GpRectF GetVisibleClipBounds();
    virtual GpRect GetVisibleClipBoundsI();
    // Tests: true exactly when the library answers yes; false on failure.
    virtual bool IsClipEmpty();
    virtual bool IsVisibleClipEmpty();
    virtual bool IsVisiblePoint(float x, float y);
    virtual bool IsVisiblePointI(std::int32_t x, std::int32_t y);
    virtual bool IsVisibleRect(float x, float y, float width, float height);
    virtual bool IsVisibleRectI(std::int32_t x, std::int32_t y, std::int32_t width,
                                std::int32_t height);

    // Saved states and containers (graphics_clip.cpp). The states are the
    // library's, valid once and only on the surface that issued them; 0 when
    // the call fails.
    virtual GraphicsState SaveGraphics();
    virtual bool RestoreGraphics(GraphicsState state);
    // Maps `source`, in `unit`, onto `destination`, in the outer world.
    virtual GraphicsContainer BeginContainer(const GpRectF& destination, const GpRectF& source,
                                             GpUnit unit = UnitWorld);
    virtual GraphicsContainer BeginContainerI(const GpRect& destination, const GpRect& source,
                                              GpUnit unit = UnitWorld);
    virtual GraphicsContainer BeginContainer2();
    virtual bool EndContainer(GraphicsContainer state);

    // Adds `data` as a comment record to the metafile this surface records
    // (nothing on other surfaces); empty data passes length 0 and no address.
    virtual bool Comment(const Bytes& data);

private:
    // The about-a-point shape: `middle` between two translations whose sense
    // depends on `order`.
    template <typename Middle>
    bool TransformAbout(const GpPointF& centre, GpMatrixOrder order, Middle&& middle);

    GpGraphics graphics_ = 0;
    std::int32_t window_ = kNoWindow;
    std::uint32_t deviceContext_ = 0;
};

} // namespace vellumark::imaging
