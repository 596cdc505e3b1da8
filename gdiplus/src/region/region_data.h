// The published region data record: what GdipGetRegionData writes and
// GdipCreateRegionRgnData reads back. Little-endian 32-bit fields:
//   size      the number of bytes after this field
//   checksum  CRC-32 of the bytes after this field (written, not checked)
//   version   0xDBC01002 (any 0xDBC01xxx is read)
//   children  the number of nodes below the root node
//   the root node
// A node is a 32-bit type and its data. Types 1 to 5 combine two nodes that
// follow (left, then right) with the combine mode of the same value;
// 0x10000000 holds a RectF; 0x10000001 a byte count and a path record
// (version, point count, 16-bit flags, 16 reserved bits, the points, one
// type byte each, zero padding to 4 bytes); 0x10000002 is the empty and
// 0x10000003 the infinite region. Points are REAL pairs, or 16-bit integer
// pairs under the compressed flag 0x4000; relative (run-length) points are
// not read.
//
// Our regions write one leaf: infinite, empty, a rectangle, or the area's
// outline as a path (for rectangle regions, their rectangles in bands).
// Reading takes whole trees, within limits, so hostile data gets
// InvalidParameter and never a deep recursion or minutes of path booleans.
// The whole tree is read and weighed before any area is built; a record
// that is one path of rectangles in bands needs no booleans and is read
// within a larger limit of its own.
#pragma once

#include "core/boolean_cost.h"
#include "core/result.h"
#include "region/region.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vellumark::gdiplus {

// The reader's limits. Regions that callers build, and the records other
// writers make of them, stay far below these: a record is one node per
// rectangle, path or combine, paths of shapes or text run to hundreds or a
// few thousand points, and outlines overlap and cross each other a handful
// of times. The booleans that unbounded records ask for take minutes (see
// core/boolean_cost.h); the worst records we could build within all of
// these limits together read in under 0.2 s each in an optimised build.
namespace region_data_limits {
// The largest magnitude of a coordinate (rectangle edges and path points):
// four times the published infinite square's reach, and the last power of
// two below which REALs are whole units apart. Far beyond, Qt's booleans
// lose the area to rounding.
inline constexpr double kMaxCoordinate = kMaxBooleanCoordinate;
// Nesting of combine nodes; bounds the reader's recursion.
inline constexpr int kMaxDepth = 64;
// Nodes of the tree.
inline constexpr std::size_t kMaxNodes = 1024;
// Points of all path records, each curve counted as the line pieces the
// booleans flatten it into: what every estimate below counts from.
inline constexpr std::size_t kMaxPathPoints = 16384;
// Points of a record that is one path of whole-unit rectangles in bands
// (region_data_bands.h), which is read without booleans: about 800,000
// rectangles, a 32 MB record.
inline constexpr std::size_t kMaxBandPathPoints = std::size_t{1} << 22;
// Points where edges of the record's outlines (curves by their control
// polygons) cross: 8192 is a 127-point star, read in 0.03 s.
inline constexpr std::size_t kMaxCrossings = 8192;
// Over the booleans a pair of edges can meet (the tree's height plus one),
// a record may ask for 0.2 s of Qt's pair work (core/boolean_cost.h).
inline constexpr std::uint64_t kMaxPairNanoseconds = 200'000'000;
// Over the combine nodes, the square of the edges the two sides bring
// (crossings included), as Qt's booleans grow on a zigzag: 2^28 is one
// boolean on 16384 edges, or 63 on 2000, about 0.15 s.
inline constexpr std::uint64_t kMaxCombineWork = std::uint64_t{1} << 28;
} // namespace region_data_limits

// The reason decodeRegionData gives data that is well formed but over the
// limits, so that a caller can tell it from malformed data.
inline constexpr char kRegionDataOverLimits[] = "region data over the reader's limits";

// A record of the region: read back, it gives a region equal to one made
// from the region's own outline, Region(region.area()). That is the region
// itself, except where Qt's booleans, simplifying an outline whose crossing
// points were rounded to REALs, come to another area (nearly collinear
// edges, slivers).
std::vector<std::uint8_t> encodeRegionData(const Region& region);
// InvalidParameter for data that is not a region record or is over the
// limits above.
Result<Region> decodeRegionData(std::span<const std::uint8_t> data);

} // namespace vellumark::gdiplus
