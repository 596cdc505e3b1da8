// Metafile playback and comments through the wrapper, against the library:
// each enumeration form reaches its own flat function with the callback and
// its data unchanged (the data left out passes as 0), the callback sees
// every record, and a comment reaches the metafile being recorded.
#include "imaging/graphics/graphics.h"
#include "imaging/image/image.h"
#include "imaging/last_status.h"
#include "imaging/startup.h"
#include "platform/binding/call_spy.h"

#include <array>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string_view>
#include <utility>
#include <vector>

namespace vellumark::imaging {
namespace {

using binding::CallSpy;
using ::testing::ElementsAre;

struct Seen {
    int records = 0;
    std::vector<BYTE> comment;
};

BOOL countRecord(EmfPlusRecordType type, UINT, UINT size, const BYTE* data, void* opaque) {
    auto* seen = static_cast<Seen*>(opaque);
    if (seen == nullptr) {
        return 1;
    }
    ++seen->records;
    if (type == EmfPlusRecordTypeComment) {
        seen->comment.assign(data, data + size);
    }
    return 1;
}

class MetafileOperations : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(ImagingStartup(), 0u);
        metafile.SetHandle(Record({}));
        GpBitmap bitmap = 0;
        ASSERT_EQ(::GdipCreateBitmapFromScan0(16, 16, 0, PixelFormat32bppARGB, nullptr, &bitmap),
                  Ok);
        target.SetHandle(bitmap);
        GpGraphics graphics = 0;
        ASSERT_EQ(::GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
        surface.SetHandle(graphics);
    }
    void TearDown() override {
        surface.SetHandle(0);
        ImagingShutdown();
    }

    // A 10 x 10 metafile with one fill, and `comment` recorded through the
    // wrapper when it is not empty.
    GpMetafile Record(const Bytes& comment) {
        const GpRectF frame{0, 0, 10, 10};
        GpMetafile recorded = 0;
        EXPECT_EQ(::GdipRecordMetafile(0, EmfTypeEmfPlusOnly, &frame, MetafileFrameUnitPixel,
                                       nullptr, &recorded),
                  Ok);
        GpGraphics graphics = 0;
        EXPECT_EQ(::GdipGetImageGraphicsContext(recorded, &graphics), Ok);
        GpSolidFill brush = 0;
        EXPECT_EQ(::GdipCreateSolidFill(0xFF0000FF, &brush), Ok);
        EXPECT_EQ(::GdipFillRectangleI(graphics, brush, 1, 1, 5, 5), Ok);
        EXPECT_EQ(::GdipDeleteBrush(brush), Ok);
        if (!comment.empty()) {
            Graphics recording;
            recording.SetHandle(graphics);
            EXPECT_TRUE(recording.Comment(comment));
            recording.SetHandle(0);
        }
        EXPECT_EQ(::GdipDeleteGraphics(graphics), Ok);
        return recorded;
    }

    Graphics surface;
    Image target;
    Image metafile;
    Image noAttributes;
};

struct EnumerationCase {
    std::string_view flat;
    std::function<bool(Graphics&, Image&, Image&, Seen*)> run;
};

TEST_F(MetafileOperations, EveryFormReachesItsFunctionWithTheCallbackUnchanged) {
    const GpPointF point{1, 2};
    const GpPoint pointI{1, 2};
    std::array<GpPointF, 3> points{{{0, 0}, {8, 0}, {0, 8}}};
    std::array<GpPoint, 3> pointsI{{{0, 0}, {8, 0}, {0, 8}}};
    const GpRectF rect{0, 0, 8, 8};
    const GpRect rectI{0, 0, 8, 8};
    const std::vector<EnumerationCase> cases = {
        {"GdipEnumerateMetafileDestPoint",
         [&](Graphics& g, Image& m, Image& a, Seen* s) {
             return g.EnumerateMetafileDestPoint(m, point, countRecord, s, a);
         }},
        {"GdipEnumerateMetafileDestPointI",
         [&](Graphics& g, Image& m, Image& a, Seen* s) {
             return g.EnumerateMetafileDestPointI(m, pointI, countRecord, s, a);
         }},
        {"GdipEnumerateMetafileDestPoints",
         [&](Graphics& g, Image& m, Image& a, Seen* s) {
             return g.EnumerateMetafileDestPoints(m, points, countRecord, s, a);
         }},
        {"GdipEnumerateMetafileDestPointsI",
         [&](Graphics& g, Image& m, Image& a, Seen* s) {
             return g.EnumerateMetafileDestPointsI(m, pointsI, countRecord, s, a);
         }},
        {"GdipEnumerateMetafileDestRect",
         [&](Graphics& g, Image& m, Image& a, Seen* s) {
             return g.EnumerateMetafileDestRect(m, rect, countRecord, s, a);
         }},
        {"GdipEnumerateMetafileDestRectI",
         [&](Graphics& g, Image& m, Image& a, Seen* s) {
             return g.EnumerateMetafileDestRectI(m, rectI, countRecord, s, a);
         }},
        {"GdipEnumerateMetafileSrcRectDestPoint",
         [&](Graphics& g, Image& m, Image& a, Seen* s) {
             return g.EnumerateMetafileSrcRectDestPoint(m, point, rect, UnitPixel, countRecord, s,
                                                        a);
         }},
        {"GdipEnumerateMetafileSrcRectDestPointI",
         [&](Graphics& g, Image& m, Image& a, Seen* s) {
             return g.EnumerateMetafileSrcRectDestPointI(m, pointI, rectI, UnitPixel, countRecord,
                                                         s, a);
         }},
        {"GdipEnumerateMetafileSrcRectDestPoints",
         [&](Graphics& g, Image& m, Image& a, Seen* s) {
             return g.EnumerateMetafileSrcRectDestPoints(m, points, rect, UnitPixel, countRecord, s,
                                                         a);
         }},
        {"GdipEnumerateMetafileSrcRectDestPointsI",
         [&](Graphics& g, Image& m, Image& a, Seen* s) {
             return g.EnumerateMetafileSrcRectDestPointsI(m, pointsI, rectI, UnitPixel, countRecord,
                                                          s, a);
         }},
        {"GdipEnumerateMetafileSrcRectDestRect",
         [&](Graphics& g, Image& m, Image& a, Seen* s) {
             return g.EnumerateMetafileSrcRectDestRect(m, rect, rect, UnitPixel, countRecord, s, a);
         }},
        {"GdipEnumerateMetafileSrcRectDestRectI",
         [&](Graphics& g, Image& m, Image& a, Seen* s) {
             return g.EnumerateMetafileSrcRectDestRectI(m, rectI, rectI, UnitPixel, countRecord, s,
                                                        a);
         }},
    };
    int recordsInFile = -1;
    for (const EnumerationCase& c : cases) {
        SCOPED_TRACE(c.flat);
        Seen seen;
        LastStatus = Aborted;
        CallSpy spy;

        EXPECT_TRUE(c.run(surface, metafile, noAttributes, &seen));

        EXPECT_EQ(LastStatus, Ok);
        ASSERT_EQ(spy.Calls().size(), 1u);
        const binding::RecordedCall& call = spy.Calls().front();
        EXPECT_EQ(call.Name(), c.flat);
        EXPECT_EQ(call.Integer(0), surface.GetHandle());
        EXPECT_EQ(call.Integer(1), metafile.GetHandle());
        EXPECT_EQ(call.Pointer(call.arguments.size() - 3),
                  reinterpret_cast<const void*>(&countRecord));
        EXPECT_EQ(call.Pointer(call.arguments.size() - 2), &seen);
        EXPECT_EQ(call.Integer(call.arguments.size() - 1), 0); // no attributes
        EXPECT_GT(seen.records, 4);
        if (recordsInFile >= 0) {
            EXPECT_EQ(seen.records, recordsInFile);
        }
        recordsInFile = seen.records;
    }
}

TEST_F(MetafileOperations, EveryFormMayLeaveOutItsDataWhichPassesAsZero) {
    const GpPointF point{1, 2};
    const GpPoint pointI{1, 2};
    std::array<GpPointF, 3> points{{{0, 0}, {8, 0}, {0, 8}}};
    std::array<GpPoint, 3> pointsI{{{0, 0}, {8, 0}, {0, 8}}};
    const GpRectF rect{0, 0, 8, 8};
    const GpRect rectI{0, 0, 8, 8};
    using Run = std::function<bool(Graphics&, Image&, Image&)>;
    const std::vector<std::pair<std::string_view, Run>> cases = {
        {"GdipEnumerateMetafileDestPoint",
         [&](Graphics& g, Image& m, Image& a) {
             return g.EnumerateMetafileDestPoint(m, point, countRecord, a);
         }},
        {"GdipEnumerateMetafileDestPointI",
         [&](Graphics& g, Image& m, Image& a) {
             return g.EnumerateMetafileDestPointI(m, pointI, countRecord, a);
         }},
        {"GdipEnumerateMetafileDestPoints",
         [&](Graphics& g, Image& m, Image& a) {
             return g.EnumerateMetafileDestPoints(m, points, countRecord, a);
         }},
        {"GdipEnumerateMetafileDestPointsI",
         [&](Graphics& g, Image& m, Image& a) {
             return g.EnumerateMetafileDestPointsI(m, pointsI, countRecord, a);
         }},
        {"GdipEnumerateMetafileDestRect",
         [&](Graphics& g, Image& m, Image& a) {
             return g.EnumerateMetafileDestRect(m, rect, countRecord, a);
         }},
        {"GdipEnumerateMetafileDestRectI",
         [&](Graphics& g, Image& m, Image& a) {
             return g.EnumerateMetafileDestRectI(m, rectI, countRecord, a);
         }},
        {"GdipEnumerateMetafileSrcRectDestPoint",
         [&](Graphics& g, Image& m, Image& a) {
             return g.EnumerateMetafileSrcRectDestPoint(m, point, rect, UnitPixel, countRecord, a);
         }},
        {"GdipEnumerateMetafileSrcRectDestPointI",
         [&](Graphics& g, Image& m, Image& a) {
             return g.EnumerateMetafileSrcRectDestPointI(m, pointI, rectI, UnitPixel, countRecord,
                                                         a);
         }},
        {"GdipEnumerateMetafileSrcRectDestPoints",
         [&](Graphics& g, Image& m, Image& a) {
             return g.EnumerateMetafileSrcRectDestPoints(m, points, rect, UnitPixel, countRecord,
                                                         a);
         }},
        {"GdipEnumerateMetafileSrcRectDestPointsI",
         [&](Graphics& g, Image& m, Image& a) {
             return g.EnumerateMetafileSrcRectDestPointsI(m, pointsI, rectI, UnitPixel, countRecord,
                                                          a);
         }},
        {"GdipEnumerateMetafileSrcRectDestRect",
         [&](Graphics& g, Image& m, Image& a) {
             return g.EnumerateMetafileSrcRectDestRect(m, rect, rect, UnitPixel, countRecord, a);
         }},
        {"GdipEnumerateMetafileSrcRectDestRectI",
         [&](Graphics& g, Image& m, Image& a) {
             return g.EnumerateMetafileSrcRectDestRectI(m, rectI, rectI, UnitPixel, countRecord, a);
         }},
    };
    for (const auto& [flat, run] : cases) {
        SCOPED_TRACE(flat);
        CallSpy spy;
        EXPECT_TRUE(run(surface, metafile, noAttributes));
        ASSERT_EQ(spy.Calls().size(), 1u);
        const binding::RecordedCall& call = spy.Calls().front();
        EXPECT_EQ(call.Name(), flat);
        EXPECT_EQ(call.Pointer(call.arguments.size() - 3),
                  reinterpret_cast<const void*>(&countRecord));
        EXPECT_EQ(call.Pointer(call.arguments.size() - 2), nullptr);
    }
}

TEST_F(MetafileOperations, ThreePointsPassAsOneBlockAndLeftOutDataAsZero) {
    std::array<GpPointF, 3> points{{{0, 0}, {8, 0}, {0, 8}}};
    CallSpy spy;
    spy.OnCall([](const binding::RecordedCall& call) {
        const auto* block = static_cast<const GpPointF*>(call.Pointer(2));
        EXPECT_EQ(block[1].X, 8.0F);
        EXPECT_EQ(block[2].Y, 8.0F);
    });

    EXPECT_TRUE(surface.EnumerateMetafileDestPoints(metafile, points, countRecord, noAttributes));

    ASSERT_THAT(spy.Names(), ElementsAre("GdipEnumerateMetafileDestPoints"));
    EXPECT_EQ(spy.Calls()[0].Integer(3), 3);
    EXPECT_EQ(spy.Calls()[0].Pointer(5), nullptr);
}

TEST_F(MetafileOperations, FailuresAreFalseWithTheStatusLeft) {
    const GpRectF rect{0, 0, 8, 8};
    Image stale;
    stale.SetHandle(Record({}));
    ASSERT_EQ(::GdipDisposeImage(stale.GetHandle()), Ok);
    Seen seen;

    EXPECT_FALSE(surface.EnumerateMetafileDestRect(stale, rect, countRecord, &seen, noAttributes));
    EXPECT_EQ(LastStatus, InvalidParameter);
    EXPECT_EQ(seen.records, 0);
    stale.SetHandle(0);
}

TEST_F(MetafileOperations, CommentsPassTheirLengthAndFirstByte) {
    const Bytes five = {1, 2, 3, 4, 5};
    const Bytes none;
    CallSpy spy;

    EXPECT_TRUE(surface.Comment(five));
    EXPECT_TRUE(surface.Comment(none));

    ASSERT_THAT(spy.Names(), ElementsAre("GdipComment", "GdipComment"));
    EXPECT_EQ(spy.Calls()[0].Integer(1), 5);
    EXPECT_EQ(spy.Calls()[0].Pointer(2), five.data());
    EXPECT_EQ(spy.Calls()[1].Integer(1), 0);
    EXPECT_EQ(spy.Calls()[1].Pointer(2), nullptr);

    // On a recording surface the comment becomes a record of the metafile.
    Image withComment;
    withComment.SetHandle(Record(five));
    Seen seen;
    const GpRectF rect{0, 0, 8, 8};
    EXPECT_TRUE(
        surface.EnumerateMetafileDestRect(withComment, rect, countRecord, &seen, noAttributes));
    EXPECT_EQ(seen.comment, five);
}

} // namespace
} // namespace vellumark::imaging
