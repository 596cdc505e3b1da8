// The EMF+ object records the library writes and reads: paths, brushes
// (solid and texture), pens, regions and bitmap images, in their published
// layouts. Readers check every count against the bytes there are before
// they allocate.
#pragma once

#include "brush/brush.h"
#include "core/result.h"
#include "metafile/record_writer.h"
#include "pen/pen.h"
#include "region/region.h"

#include <QImage>
#include <QPainterPath>
#include <cstdint>
#include <memory>
#include <span>

namespace vellumark::gdiplus::metafile {

using Bytes = std::span<const std::uint8_t>;

// The largest bitmap an EMF+ image object may hold, in pixels.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 26;
// The most points of one path object.
inline constexpr std::uint32_t kMaxPathPoints = 1u << 22;

void writePath(ByteWriter& out, const QPainterPath& path);
Result<QPainterPath> readPath(Bytes data);

// NotImplemented for brush kinds the format cannot carry.
Result<void> writeBrush(ByteWriter& out, const Brush& brush);
// `consumed` receives the bytes the brush took, for records that follow it
// with more fields.
Result<std::unique_ptr<Brush>> readBrush(Bytes data, std::size_t* consumed = nullptr);

Result<void> writePen(ByteWriter& out, const Pen& pen);
Result<std::unique_ptr<Pen>> readPen(Bytes data);

void writeRegion(ByteWriter& out, const Region& region);
Result<Region> readRegion(Bytes data);

// A bitmap image object holding the picture as 32bppARGB pixels.
void writeBitmapImage(ByteWriter& out, const QImage& picture);
Result<QImage> readImage(Bytes data, std::size_t* consumed = nullptr);

} // namespace vellumark::gdiplus::metafile
