#include "region/region_data.h"

#include "core/boolean_cost.h"
#include "core/qt_geometry.h"
#include "path/path.h"
#include "region/region_data_bands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <zlib.h>

namespace vellumark::gdiplus {

namespace {

constexpr std::uint32_t kVersion = 0xDBC01002;
constexpr std::uint32_t kVersionMask = 0xFFFFF000;
constexpr std::uint32_t kRectNode = 0x10000000;
constexpr std::uint32_t kPathNode = 0x10000001;
constexpr std::uint32_t kEmptyNode = 0x10000002;
constexpr std::uint32_t kInfiniteNode = 0x10000003;
constexpr std::uint16_t kCompressedPoints = 0x4000;
constexpr std::uint16_t kRelativePoints = 0x0800;

class Writer {
public:
    void u32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    void real(REAL value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        u32(bits);
    }
    void byte(std::uint8_t value) { bytes_.push_back(value); }
    std::size_t size() const { return bytes_.size(); }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Bounds-checked little-endian reads; every read reports running out.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    bool u16(std::uint16_t& value) {
        if (left() < 2) {
            return false;
        }
        value = static_cast<std::uint16_t>(data_[at_] | (data_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }
    bool u32(std::uint32_t& value) {
        if (left() < 4) {
            return false;
        }
        value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value |= static_cast<std::uint32_t>(data_[at_ + i]) << (8 * i);
        }
        at_ += 4;
        return true;
    }
    bool real(REAL& value) {
        std::uint32_t bits = 0;
        if (!u32(bits)) {
            return false;
        }
        std::memcpy(&value, &bits, sizeof value);
        return std::isfinite(value);
    }
    bool bytes(std::size_t count, std::span<const std::uint8_t>& out) {
        if (left() < count) {
            return false;
        }
        out = data_.subspan(at_, count);
        at_ += count;
        return true;
    }
    std::size_t left() const { return data_.size() - at_; }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

Error malformed(const char* why) {
    return invalidArgument(why);
}

// The region as a rectangle node's x, y, width and height, when it is a
// rectangle those REALs give back exactly. Far from the origin they may not:
// the height of a rectangle whose top is at -1e10 loses its fraction.
std::optional<std::array<REAL, 4>> asRectangle(const Region& region) {
    const QRectF box = region.bounds();
    const std::array<REAL, 4> rect = {static_cast<REAL>(box.x()), static_cast<REAL>(box.y()),
                                      static_cast<REAL>(box.width()),
                                      static_cast<REAL>(box.height())};
    if (!Region(qtRect(rect[0], rect[1], rect[2], rect[3])).equals(region)) {
        return std::nullopt;
    }
    return rect;
}

void writePath(Writer& out, const QPainterPath& area) {
    Path path(FillModeAlternate);
    path.append(area, false, true);
    const std::vector<GpPointF>& points = path.points();
    Writer record;
    record.u32(kVersion);
    record.u32(static_cast<std::uint32_t>(points.size()));
    record.u32(0); // flags and reserved: plain REAL points
    for (const GpPointF& p : points) {
        record.real(p.X);
        record.real(p.Y);
    }
    for (std::uint8_t type : path.types()) {
        record.byte(type);
    }
    while (record.size() % 4 != 0) {
        record.byte(0);
    }
    out.u32(kPathNode);
    out.u32(static_cast<std::uint32_t>(record.size()));
    for (std::uint8_t b : record.bytes()) {
        out.byte(b);
    }
}

// A record's tree as read, before any area is built: nodes in the order
// they come, a combine node's two sides by index.
struct ParsedNode {
    std::uint32_t type = 0;
    QRectF rect;                  // a rectangle node's
    std::unique_ptr<Path> path;   // a path node's
    std::optional<QRegion> bands; // a root path's rectangles, when in bands
    std::size_t left = 0;         // a combine node's sides
    std::size_t right = 0;
    std::size_t parent = 0; // the root is its own
    int depth = 0;
    std::uint64_t edges = 0;     // the flattened edges of the leaves below
    std::uint64_t crossings = 0; // the crossings between those edges
};

class TreeReader {
public:
    explicit TreeReader(std::span<const std::uint8_t> nodes) : in_(nodes) {}

    // Reads the node at the reading position and everything below it.
    Result<std::size_t> node(std::size_t parent, int depth);

    std::vector<ParsedNode>& nodes() { return nodes_; }
    std::span<const Segment> segments() const { return segments_; }
    // The leaf each segment belongs to.
    std::size_t leafOf(std::size_t segment) const { return segmentLeaves_[segment]; }
    // The depth of the deepest node.
    int height() const { return height_; }

private:
    // A path record of at most `pointLimit` points, all records included.
    Result<std::unique_ptr<Path>> path(std::size_t pointLimit);
    void addOutline(ParsedNode& leaf);
    void addRectOutline(ParsedNode& leaf, const QRectF& rect);
    void addEdge(ParsedNode& leaf, const GpPointF& from, const GpPointF& to);

    Reader in_;
    std::vector<ParsedNode> nodes_;
    std::vector<Segment> segments_;
    std::vector<std::size_t> segmentLeaves_;
    std::size_t points_ = 0; // flattened, over all path records so far
    int height_ = 0;
};

Error overLimits() {
    return invalidArgument(kRegionDataOverLimits);
}

bool withinReach(double coordinate) {
    return std::abs(coordinate) <= region_data_limits::kMaxCoordinate;
}

Result<std::unique_ptr<Path>> TreeReader::path(std::size_t pointLimit) {
    std::uint32_t length = 0;
    std::span<const std::uint8_t> body;
    if (!in_.u32(length) || !in_.bytes(length, body)) {
        return malformed("path record runs past the data");
    }
    Reader record(body);
    std::uint32_t version = 0;
    std::uint32_t count = 0;
    std::uint16_t flags = 0;
    std::uint16_t reserved = 0;
    if (!record.u32(version) || !record.u32(count) || !record.u16(flags) || !record.u16(reserved) ||
        (version & kVersionMask) != (kVersion & kVersionMask)) {
        return malformed("bad path header");
    }
    if ((flags & kRelativePoints) != 0) {
        return malformed("relative path points are not read");
    }
    const bool compressed = (flags & kCompressedPoints) != 0;
    // Each point takes at least 5 bytes, so the count is bounded by the data.
    const std::size_t pointBytes = compressed ? 4 : 8;
    if (count > record.left() / (pointBytes + 1)) {
        return malformed("more points than the record holds");
    }
    if (count > pointLimit - points_) {
        return overLimits();
    }
    std::vector<GpPointF> points(count);
    for (GpPointF& p : points) {
        if (compressed) {
            std::uint16_t x = 0;
            std::uint16_t y = 0;
            (void)record.u16(x);
            (void)record.u16(y);
            p = {static_cast<REAL>(static_cast<std::int16_t>(x)),
                 static_cast<REAL>(static_cast<std::int16_t>(y))};
        } else if (!record.real(p.X) || !record.real(p.Y)) {
            return malformed("non-finite path point");
        } else if (!withinReach(static_cast<double>(p.X)) ||
                   !withinReach(static_cast<double>(p.Y))) {
            return overLimits();
        }
    }
    std::span<const std::uint8_t> types;
    (void)record.bytes(count, types);
    std::unique_ptr<Path> path = Path::fromArrays(points, types, FillModeAlternate);
    if (!path) {
        return malformed("path point types do not form figures");
    }
    return path;
}

void TreeReader::addEdge(ParsedNode& leaf, const GpPointF& from, const GpPointF& to) {
    segments_.push_back({qtPoint(from.X, from.Y), qtPoint(to.X, to.Y)});
    segmentLeaves_.push_back(static_cast<std::size_t>(&leaf - nodes_.data()));
    ++leaf.edges;
}

// The edges of a path's figures, each closed as an area is, with curves
// weighed by their flattening and crossing-tested by their control polygon.
void TreeReader::addOutline(ParsedNode& leaf) {
    const std::vector<GpPointF>& points = leaf.path->points();
    const std::vector<std::uint8_t>& types = leaf.path->types();
    std::size_t figureStart = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::uint8_t type = types[i] & PathPointTypePathTypeMask;
        if (type == PathPointTypeStart) {
            if (i > 0) {
                addEdge(leaf, points[i - 1], points[figureStart]);
            }
            figureStart = i;
        } else if (type == PathPointTypeBezier) {
            // Béziers come in threes after the point they start from.
            addEdge(leaf, points[i - 1], points[i]);
            addEdge(leaf, points[i], points[i + 1]);
            addEdge(leaf, points[i + 1], points[i + 2]);
            leaf.edges += curvePieces(points[i - 1], points[i], points[i + 1], points[i + 2]) - 3;
            i += 2;
        } else {
            addEdge(leaf, points[i - 1], points[i]);
        }
    }
    if (!points.empty()) {
        addEdge(leaf, points.back(), points[figureStart]);
    }
}

void TreeReader::addRectOutline(ParsedNode& leaf, const QRectF& rect) {
    const auto corner = [](qreal x, qreal y) {
        return GpPointF{static_cast<REAL>(x), static_cast<REAL>(y)};
    };
    const GpPointF corners[] = {corner(rect.left(), rect.top()), corner(rect.right(), rect.top()),
                                corner(rect.right(), rect.bottom()),
                                corner(rect.left(), rect.bottom())};
    for (std::size_t i = 0; i < 4; ++i) {
        addEdge(leaf, corners[i], corners[(i + 1) % 4]);
    }
}

Result<std::size_t> TreeReader::node(std::size_t parent, int depth) {
    if (depth > region_data_limits::kMaxDepth) {
        return malformed("region tree too deep");
    }
    if (nodes_.size() >= region_data_limits::kMaxNodes) {
        return overLimits();
    }
    std::uint32_t type = 0;
    if (!in_.u32(type)) {
        return malformed("node runs past the data");
    }
    const std::size_t index = nodes_.size();
    ParsedNode& added = nodes_.emplace_back();
    added.type = type;
    added.parent = depth == 0 ? index : parent;
    added.depth = depth;
    height_ = std::max(height_, depth);
    switch (type) {
    case kRectNode: {
        std::array<REAL, 4> r{};
        for (REAL& value : r) {
            if (!in_.real(value)) {
                return malformed("bad rectangle");
            }
        }
        nodes_[index].rect = qtRect(r[0], r[1], r[2], r[3]);
        const QRectF& box = nodes_[index].rect;
        if (!withinReach(box.left()) || !withinReach(box.top()) || !withinReach(box.right()) ||
            !withinReach(box.bottom())) {
            return overLimits();
        }
        addRectOutline(nodes_[index], nodes_[index].rect.normalized());
        return index;
    }
    case kPathNode: {
        // Only a record that is one path can be rectangles in bands: below a
        // combine node the path meets the booleans after all.
        const bool alone = depth == 0;
        Result<std::unique_ptr<Path>> read = path(alone ? region_data_limits::kMaxBandPathPoints
                                                        : region_data_limits::kMaxPathPoints);
        if (!read) {
            return read.error();
        }
        ParsedNode& leaf = nodes_[index];
        leaf.path = std::move(*read);
        if (alone) {
            leaf.bands = bandRectangles(leaf.path->points(), leaf.path->types());
            if (leaf.bands) {
                return index;
            }
            // Otherwise the general limit holds, before the outline is drawn.
            if (leaf.path->points().size() > region_data_limits::kMaxPathPoints) {
                return overLimits();
            }
        }
        addOutline(leaf);
        points_ += leaf.edges;
        if (points_ > region_data_limits::kMaxPathPoints) {
            return overLimits();
        }
        return index;
    }
    case kEmptyNode:
        return index;
    case kInfiniteNode:
        // The infinite region's square, as the booleans see it.
        addRectOutline(nodes_[index], Region::infiniteBounds());
        return index;
    default:
        break;
    }
    if (type < CombineModeIntersect || type > CombineModeComplement) {
        return malformed("unknown region node");
    }
    Result<std::size_t> left = node(index, depth + 1);
    if (!left) {
        return left;
    }
    Result<std::size_t> right = node(index, depth + 1);
    if (!right) {
        return right;
    }
    ParsedNode& combine = nodes_[index];
    combine.left = *left;
    combine.right = *right;
    combine.edges = nodes_[*left].edges + nodes_[*right].edges;
    return index;
}

// The lowest node with both nodes below it (or being it).
std::size_t commonAncestor(const std::vector<ParsedNode>& nodes, std::size_t a, std::size_t b) {
    while (a != b) {
        if (nodes[a].depth >= nodes[b].depth) {
            a = nodes[a].parent;
        } else {
            b = nodes[b].parent;
        }
    }
    return a;
}

// Whether the booleans the tree asks for stay within the limits.
bool withinLimits(TreeReader& tree) {
    namespace limits = region_data_limits;
    std::vector<ParsedNode>& nodes = tree.nodes();
    // A pair of edges meets every boolean from the lowest node holding both
    // up to the root: at most the tree's height of them.
    const auto booleans = static_cast<std::uint64_t>(tree.height()) + 1;
    const std::uint64_t budget = limits::kMaxPairNanoseconds / booleans;
    const OutlineSweep sweep(tree.segments());
    const std::uint64_t alongAxes = kNanosecondsPerPairAlongX * sweep.pairsAlongX() +
                                    kNanosecondsPerPairAlongY * sweep.pairsAlongY();
    if (alongAxes > budget) {
        return false;
    }
    // A crossing first meets the booleans at the lowest node holding both
    // its edges, and stays in every result above it.
    const OutlineMeasure measure =
        sweep.measure((budget - alongAxes) / kNanosecondsPerOverlappingPair, limits::kMaxCrossings,
                      [&](std::size_t s, std::size_t t) {
                          ++nodes[commonAncestor(nodes, tree.leafOf(s), tree.leafOf(t))].crossings;
                      });
    if (!measure.withinLimits) {
        return false;
    }
    // Sides come after their combine node, so going backwards sums them first.
    std::uint64_t work = 0;
    for (std::size_t i = nodes.size(); i-- > 0;) {
        ParsedNode& node = nodes[i];
        if (node.type < CombineModeIntersect || node.type > CombineModeComplement) {
            continue;
        }
        node.crossings += nodes[node.left].crossings + nodes[node.right].crossings;
        // Each crossing can add a vertex, so two edges, to the result.
        const std::uint64_t edges = node.edges + 2 * node.crossings;
        work += edges * edges;
        if (work > limits::kMaxCombineWork) {
            return false;
        }
    }
    return true;
}

Region build(std::vector<ParsedNode>& nodes, std::size_t index) {
    ParsedNode& node = nodes[index];
    switch (node.type) {
    case kRectNode:
        return Region(node.rect);
    case kPathNode:
        return node.bands ? Region(*node.bands) : Region(node.path->toPainterPath());
    case kEmptyNode: {
        Region empty;
        empty.setEmpty();
        return empty;
    }
    case kInfiniteNode:
        return Region();
    default:
        break;
    }
    Region left = build(nodes, node.left);
    left.combine(build(nodes, node.right), static_cast<GpCombineMode>(node.type));
    return left;
}

} // namespace

std::vector<std::uint8_t> encodeRegionData(const Region& region) {
    Writer out;
    out.u32(0); // size, filled in below
    out.u32(0); // checksum, filled in below
    out.u32(kVersion);
    out.u32(0); // one leaf: no children
    if (region.isInfinite()) {
        out.u32(kInfiniteNode);
    } else if (region.isEmpty()) {
        out.u32(kEmptyNode);
    } else if (const std::optional<std::array<REAL, 4>> rect = asRectangle(region)) {
        out.u32(kRectNode);
        for (REAL value : *rect) {
            out.real(value);
        }
    } else {
        writePath(out, region.area());
    }
    std::vector<std::uint8_t>& bytes = out.bytes();
    const auto afterSize = static_cast<std::uint32_t>(bytes.size() - 4);
    const auto checksum =
        static_cast<std::uint32_t>(crc32(0, bytes.data() + 8, static_cast<uInt>(bytes.size() - 8)));
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(afterSize >> (8 * i));
        bytes[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(checksum >> (8 * i));
    }
    return bytes;
}

Result<Region> decodeRegionData(std::span<const std::uint8_t> data) {
    Reader in(data);
    std::uint32_t size = 0;
    std::uint32_t checksum = 0;
    std::uint32_t version = 0;
    std::uint32_t children = 0;
    // The checksum, version and child count are 12 of the `size` bytes.
    constexpr std::uint32_t kHeaderAfterSize = 12;
    if (!in.u32(size) || size < kHeaderAfterSize || size > in.left() || !in.u32(checksum) ||
        !in.u32(version) || !in.u32(children) ||
        (version & kVersionMask) != (kVersion & kVersionMask)) {
        return malformed("bad region data header");
    }
    std::span<const std::uint8_t> nodes;
    (void)in.bytes(size - kHeaderAfterSize, nodes);
    TreeReader tree(nodes);
    Result<std::size_t> root = tree.node(0, 0);
    if (!root) {
        return root.error();
    }
    if (!withinLimits(tree)) {
        return overLimits();
    }
    return build(tree.nodes(), *root);
}

} // namespace vellumark::gdiplus
