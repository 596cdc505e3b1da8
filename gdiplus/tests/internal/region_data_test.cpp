// The region data reader: the seed records of its fuzz target, and the
// limits that keep hostile records from asking for minutes of path booleans.
//
// With VELLUMARK_WRITE_REGION_CORPUS set to a folder, the records test also
// writes its records there: that is how fuzz/corpus/region_data/ is made.
#include "path/path.h"
#include "region/region_data.h"

#include <QPainterPath>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace vellumark::gdiplus {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds region records node by node, in the published layout.
class RecordBuilder {
public:
    RecordBuilder& combine(GpCombineMode mode) { return word(static_cast<std::uint32_t>(mode)); }
    RecordBuilder& empty() { return word(0x10000002); }
    RecordBuilder& infinite() { return word(0x10000003); }
    RecordBuilder& rect(REAL x, REAL y, REAL width, REAL height) {
        word(0x10000000);
        for (REAL value : {x, y, width, height}) {
            real(value);
        }
        return *this;
    }
    // A path record; compressed points are 16-bit integers.
    RecordBuilder& path(const std::vector<GpPointF>& points, const std::vector<std::uint8_t>& types,
                        bool compressed = false) {
        RecordBuilder record;
        record.word(0xDBC01002).word(static_cast<std::uint32_t>(points.size()));
        record.word(compressed ? 0x4000 : 0);
        for (const GpPointF& p : points) {
            if (compressed) {
                record.half(static_cast<std::uint16_t>(static_cast<std::int16_t>(p.X)));
                record.half(static_cast<std::uint16_t>(static_cast<std::int16_t>(p.Y)));
            } else {
                record.real(p.X).real(p.Y);
            }
        }
        record.bytes_.insert(record.bytes_.end(), types.begin(), types.end());
        record.bytes_.resize((record.bytes_.size() + 3) / 4 * 4, 0);
        word(0x10000001).word(static_cast<std::uint32_t>(record.bytes_.size()));
        bytes_.insert(bytes_.end(), record.bytes_.begin(), record.bytes_.end());
        return *this;
    }
    // One closed figure through the points.
    RecordBuilder& polygon(const std::vector<GpPointF>& points) {
        std::vector<std::uint8_t> types(points.size(), PathPointTypeLine);
        types.front() = PathPointTypeStart;
        types.back() |= PathPointTypeCloseSubpath;
        return path(points, types);
    }
    // The record: size, checksum (left 0, which the reader allows), version,
    // child count, then the nodes.
    Bytes record() const {
        RecordBuilder head;
        head.word(static_cast<std::uint32_t>(bytes_.size() + 12)).word(0).word(0xDBC01002).word(0);
        head.bytes_.insert(head.bytes_.end(), bytes_.begin(), bytes_.end());
        return head.bytes_;
    }

private:
    RecordBuilder& word(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
        }
        return *this;
    }
    RecordBuilder& half(std::uint16_t value) {
        bytes_.push_back(static_cast<std::uint8_t>(value));
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
        return *this;
    }
    RecordBuilder& real(REAL value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return word(bits);
    }

    Bytes bytes_;
};

Region emptyRegion() {
    Region region;
    region.setEmpty();
    return region;
}

// An ellipse as the path of its four Béziers.
Path ellipsePath(qreal x, qreal y, qreal width, qreal height) {
    QPainterPath outline;
    outline.addEllipse(x, y, width, height);
    Path path(FillModeAlternate);
    path.append(outline, false, true);
    return path;
}

std::vector<GpPointF> regularPolygon(std::size_t corners, double radius) {
    std::vector<GpPointF> points;
    for (std::size_t i = 0; i < corners; ++i) {
        const double angle = 2 * M_PI * static_cast<double>(i) / static_cast<double>(corners);
        points.push_back({static_cast<REAL>(radius * std::cos(angle)),
                          static_cast<REAL>(radius * std::sin(angle))});
    }
    return points;
}

struct Seed {
    const char* name;
    Bytes record;
    Region expected;
};

// Small real records: our writer's for each kind of leaf, and built ones
// for what our writer never writes (combine trees, compressed points).
std::vector<Seed> seeds() {
    std::vector<Seed> all;
    const auto written = [&](const char* name, const Region& region) {
        all.push_back({name, encodeRegionData(region), region});
    };
    written("infinite", Region());
    written("empty", emptyRegion());
    written("rect", Region(QRectF(1.5, 2, 30, 40.25)));
    written("path", Region(ellipsePath(0, 0, 20, 10).toPainterPath()));

    // (rectangle united with an ellipse) within (everything but a square).
    const Path round = ellipsePath(5, 5, 10, 10);
    Region tree(QRectF(0, 0, 10, 10));
    tree.combine(Region(round.toPainterPath()), CombineModeUnion);
    Region cut;
    cut.combine(Region(QRectF(2, 2, 3, 3)), CombineModeExclude);
    tree.combine(cut, CombineModeIntersect);
    all.push_back({"combine_tree",
                   RecordBuilder()
                       .combine(CombineModeIntersect)
                       .combine(CombineModeUnion)
                       .rect(0, 0, 10, 10)
                       .path(round.points(), round.types())
                       .combine(CombineModeExclude)
                       .infinite()
                       .rect(2, 2, 3, 3)
                       .record(),
                   tree});

    // Rectangles in bands, as a region of whole-unit rectangles writes them.
    QRegion mask(0, 0, 10, 2);
    mask += QRect(14, 0, 3, 2);
    mask += QRect(2, 5, 20, 1);
    written("bands", Region(mask));

    const std::vector<GpPointF> corners = {{0, 0}, {20, 0}, {20, 10}, {-5, 15}};
    const std::vector<std::uint8_t> types = {PathPointTypeStart, PathPointTypeLine,
                                             PathPointTypeLine,
                                             PathPointTypeLine | PathPointTypeCloseSubpath};
    all.push_back({"compressed_points", RecordBuilder().path(corners, types, true).record(),
                   Region(Path::fromArrays(corners, types, FillModeAlternate)->toPainterPath())});
    return all;
}

// Records the fuzz target once failed on: a region read from them must write
// out and read back as the same region, as the target checks.
std::vector<Seed> regressions() {
    std::vector<Seed> all;
    // Far from the origin REALs are a unit apart, and the rectangle's height
    // lost the fraction of its bottom edge when written as a rectangle.
    Region far(QRectF(-2, 0.5, 30, -16777215));
    all.push_back({"regression_rect_far_from_origin",
                   RecordBuilder().rect(-2, 0.5F, 30, -16777215).record(), far});
    return all;
}

// Each record reads as its region, and that region, written out by our
// writer, reads back the same, as the fuzz target checks of every input.
TEST(RegionDataRecords, SeedsAndRegressionsReadAndWriteBackAsTheirRegions) {
    std::vector<Seed> all = seeds();
    std::vector<Seed> more = regressions();
    all.insert(all.end(), more.begin(), more.end());
    const char* folder = std::getenv("VELLUMARK_WRITE_REGION_CORPUS");
    for (const Seed& seed : all) {
        const Result<Region> read = decodeRegionData(seed.record);
        ASSERT_TRUE(read) << seed.name << ": " << read.error().why;
        EXPECT_TRUE(read->equals(seed.expected)) << seed.name;
        const Result<Region> again = decodeRegionData(encodeRegionData(*read));
        ASSERT_TRUE(again) << seed.name << ": " << again.error().why;
        EXPECT_TRUE(again->equals(*read)) << seed.name;
        if (folder != nullptr) {
            std::ofstream file(std::string(folder) + "/" + seed.name, std::ios::binary);
            file.write(reinterpret_cast<const char*>(seed.record.data()),
                       static_cast<std::streamsize>(seed.record.size()));
            EXPECT_TRUE(file.good()) << seed.name;
        }
    }
}

// The committed corpus, found from this file's place in the source tree.
std::filesystem::path corpusFolder() {
    return std::filesystem::path(__FILE__).parent_path() / "../../../fuzz/corpus/region_data";
}

Bytes fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// The fuzz target's check on every committed input, the inputs it once
// failed on among them: a region that its own outline gives back must come
// back from its record.
TEST(RegionDataRecords, EveryCorpusRecordIsRefusedOrWritesAndReadsBackTheSame) {
    std::size_t checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpusFolder())) {
        const std::string name = entry.path().filename().string();
        const Result<Region> region = decodeRegionData(fileBytes(entry.path()));
        if (!region) {
            EXPECT_EQ(region.error().status, InvalidParameter) << name;
            continue;
        }
        const Result<Region> again = decodeRegionData(encodeRegionData(*region));
        ASSERT_TRUE(again) << name << ": " << again.error().why;
        if (region->isInfinite() || Region(region->area()).equals(*region)) {
            EXPECT_TRUE(again->equals(*region)) << name;
            ++checked;
        } else {
            EXPECT_EQ(name.rfind("regression_unstable_outline", 0), 0u)
                << name << ": Qt gives its outline another area";
        }
    }
    EXPECT_GE(checked, seeds().size());

    // Coordinates from 1e-20 to 1e35: over the limits now.
    const Result<Region> extreme =
        decodeRegionData(fileBytes(corpusFolder() / "regression_extreme_coordinates"));
    ASSERT_FALSE(extreme);
    EXPECT_EQ(extreme.error().why, kRegionDataOverLimits);
}

// Unions of `count` leaves made by `leaf`, as a balanced tree.
void balancedUnion(RecordBuilder& out, std::size_t first, std::size_t count,
                   const std::function<void(RecordBuilder&, std::size_t)>& leaf) {
    if (count == 1) {
        leaf(out, first);
        return;
    }
    out.combine(CombineModeUnion);
    balancedUnion(out, first, count / 2, leaf);
    balancedUnion(out, first + count / 2, count - count / 2, leaf);
}

Bytes gridOfSquares(std::size_t count) {
    RecordBuilder out;
    balancedUnion(out, 0, count, [](RecordBuilder& leaf, std::size_t i) {
        leaf.rect(static_cast<REAL>(i % 32 * 10), static_cast<REAL>(i / 32 * 10), 5, 5);
    });
    return out.record();
}

Bytes onePolygon(const std::vector<GpPointF>& points) {
    return RecordBuilder().polygon(points).record();
}

// One path of `rows` bands of `perRow` unit squares two units apart, as a
// region of many rectangles writes them; with `outOfOrder`, the first two
// bands change places.
Bytes rectangleBands(int rows, int perRow, bool outOfOrder = false) {
    std::vector<GpPointF> points;
    std::vector<std::uint8_t> types;
    for (int row = 0; row < rows; ++row) {
        const int y = outOfOrder && row < 2 ? 1 - row : row;
        for (int i = 0; i < perRow; ++i) {
            const auto x = static_cast<REAL>(2 * i);
            const auto top = static_cast<REAL>(y);
            points.insert(points.end(), {{x, top}, {x + 1, top}, {x + 1, top + 1}, {x, top + 1}});
            types.insert(types.end(), {PathPointTypeStart, PathPointTypeLine, PathPointTypeLine,
                                       PathPointTypeLine | PathPointTypeCloseSubpath});
        }
    }
    return RecordBuilder().path(points, types, true).record();
}

// One figure of `count` Bézier bumps side by side, each `width` units wide.
Bytes curves(std::size_t count, REAL width) {
    std::vector<GpPointF> points = {{0, 0}};
    std::vector<std::uint8_t> types = {PathPointTypeStart};
    for (std::size_t i = 0; i < count; ++i) {
        const REAL x = static_cast<REAL>(i) * width;
        const REAL height = width / 10;
        points.insert(points.end(),
                      {{x + width * 0.3F, height}, {x + width * 0.7F, height}, {x + width, 0}});
        types.insert(types.end(), 3, PathPointTypeBezier);
    }
    types.back() |= PathPointTypeCloseSubpath;
    return RecordBuilder().path(points, types).record();
}

// A star of `corners` (odd) points: every edge crosses most others.
Bytes star(std::size_t corners) {
    const std::vector<GpPointF> ring = regularPolygon(corners, 1000);
    std::vector<GpPointF> points;
    for (std::size_t i = 0; i < corners; ++i) {
        points.push_back(ring[i * (corners / 2) % corners]);
    }
    return onePolygon(points);
}

// Long thin parallel stripes, diagonal (every pair of long edges has
// overlapping boxes) or level (their long edges overlap along x only).
Bytes stripes(std::size_t count, bool level = false) {
    std::vector<GpPointF> points;
    std::vector<std::uint8_t> types;
    for (std::size_t i = 0; i < count; ++i) {
        const auto at = static_cast<REAL>(i) * 0.5F + 0.1F;
        if (level) {
            points.insert(points.end(),
                          {{0.1F, at}, {1000.1F, at}, {1000.1F, at + 0.25F}, {0.1F, at + 0.25F}});
        } else {
            points.insert(points.end(),
                          {{at, 0}, {at + 0.25F, 0}, {at + 1000.25F, 1000}, {at + 1000, 1000}});
        }
        types.insert(types.end(), {PathPointTypeStart, PathPointTypeLine, PathPointTypeLine,
                                   PathPointTypeLine | PathPointTypeCloseSubpath});
    }
    return RecordBuilder().path(points, types).record();
}

// A zigzag of `points` points united, one after another, with `unions`
// small triangles.
Bytes zigzagUnions(std::size_t points, std::size_t unions) {
    RecordBuilder out;
    for (std::size_t i = 0; i < unions; ++i) {
        out.combine(CombineModeUnion);
    }
    std::vector<GpPointF> zigzag;
    for (std::size_t i = 0; i < points / 2; ++i) {
        zigzag.push_back({static_cast<REAL>(i) * 2.3F, i % 2 == 0 ? 100.7F : 0.1F});
    }
    for (std::size_t i = points / 2; i-- > 0;) {
        zigzag.push_back({static_cast<REAL>(i) * 2.3F + 1.1F, i % 2 == 0 ? -20.9F : -50.3F});
    }
    out.polygon(zigzag);
    for (std::size_t i = 0; i < unions; ++i) {
        const REAL x = -1000 - static_cast<REAL>(i) * 3;
        out.polygon({{x, 5.5F}, {x + 1.5F, 5.5F}, {x + 0.8F, 8.1F}});
    }
    return out.record();
}

TEST(RegionDataLimits, RecordsWithinTheLimitsReadAndRecordsBeyondThemAreRefused) {
    namespace limits = region_data_limits;
    struct Case {
        const char* what;
        Bytes within;
        Bytes beyond;
    };
    const Case cases[] = {
        {"nodes", gridOfSquares(limits::kMaxNodes / 2), gridOfSquares(limits::kMaxNodes / 2 + 1)},
        {"path points", onePolygon(regularPolygon(limits::kMaxPathPoints, 10000)),
         onePolygon(regularPolygon(limits::kMaxPathPoints + 1, 10000))},
        // 300 curves are 901 points, but far more once flattened when long.
        {"flattened curves", curves(300, 3), curves(300, 1000)},
        {"crossings", star(91), star(131)},
        {"overlapping edges", stripes(256), stripes(2048)},
        {"edges side by side", stripes(512, true), stripes(4095, true)},
        {"edges side by side", stripes(512, true), stripes(4095, true)},
        {"combine work", zigzagUnions(4000, 3), zigzagUnions(4000, 63)},
        // Rectangles in bands need no booleans: far more of them than of
        // general outline, but not once out of band order.
        {"rectangles in bands", rectangleBands(200, 100), rectangleBands(200, 100, true)},
        {"points of rectangles in bands", rectangleBands(1024, 1024), rectangleBands(1025, 1024)},
        // Qt's booleans lost an area spanning 1e-20 to 1e35 to rounding.
        {"coordinates", RecordBuilder().rect(-16777216, 0, 16777216, 16777216).record(),
         onePolygon({{0, 0}, {1, 0}, {0, 16777218}})},
    };
    for (const Case& c : cases) {
        const Result<Region> within = decodeRegionData(c.within);
        EXPECT_TRUE(within) << c.what << ": " << within.error().why;
        const Result<Region> beyond = decodeRegionData(c.beyond);
        ASSERT_FALSE(beyond) << c.what;
        EXPECT_EQ(beyond.error().status, InvalidParameter) << c.what;
        EXPECT_EQ(beyond.error().why, kRegionDataOverLimits) << c.what;
    }
}

TEST(RegionDataRecords, RectanglesInBandsReadAsTheirArea) {
    const std::uint8_t start = PathPointTypeStart;
    const std::uint8_t line = PathPointTypeLine;
    const std::uint8_t last = PathPointTypeLine | PathPointTypeCloseSubpath;
    // Counter-clockwise with the first corner repeated, then clockwise.
    const std::vector<GpPointF> points = {{0, 0}, {0, 2}, {4, 2}, {4, 0}, {0, 0},
                                          {1, 3}, {6, 3}, {6, 5}, {1, 5}};
    const std::vector<std::uint8_t> types = {start, line, line, line, last,
                                             start, line, line, last};
    QRegion expected(0, 0, 4, 2);
    expected += QRect(1, 3, 5, 2);

    const Result<Region> alone = decodeRegionData(RecordBuilder().path(points, types).record());
    ASSERT_TRUE(alone) << alone.error().why;
    ASSERT_NE(alone->rects(), nullptr);
    EXPECT_EQ(*alone->rects(), expected);
    // Below a combine node the same path goes through the booleans, to the
    // same area.
    const Result<Region> combined = decodeRegionData(
        RecordBuilder().combine(CombineModeUnion).path(points, types).empty().record());
    ASSERT_TRUE(combined) << combined.error().why;
    EXPECT_TRUE(combined->equals(Region(expected)));

    // Four corners that fold back along a line enclose nothing.
    const Result<Region> folded = decodeRegionData(
        RecordBuilder().path({{0, 0}, {5, 0}, {5, 3}, {5, 0}}, {start, line, line, last}).record());
    ASSERT_TRUE(folded) << folded.error().why;
    EXPECT_TRUE(folded->isEmpty());
}

TEST(RegionDataLimits, MalformedDataIsNotMistakenForDataOverTheLimits) {
    Bytes truncated = gridOfSquares(4);
    truncated.resize(truncated.size() - 2);
    truncated[0] = static_cast<std::uint8_t>(truncated.size() - 4);
    const Result<Region> read = decodeRegionData(truncated);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().status, InvalidParameter);
    EXPECT_NE(read.error().why, kRegionDataOverLimits);
}

} // namespace
} // namespace vellumark::gdiplus
