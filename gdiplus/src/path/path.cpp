/*
 * Keeps a path as parallel arrays of points and type bytes; figureOpen_ says whether the next
 * segment continues the last figure. fromArrays checks the type sequence before adopting caller
 * arrays. append converts QPainterPath elements into this form, and appendFigures splices in
 * another Path. The close operations set close flags on figure ends. painterPath turns the arrays
 * back into a QPainterPath, either as stored or, for the centre line, with open figure ends passed
 * through keepOpenEndApart.
 */
#include "path/path.h"

#include "core/qt_geometry.h"
#include "path/shape_geometry.h"

namespace vellumark::gdiplus {

namespace {

constexpr std::uint8_t kTypeMask = PathPointTypePathTypeMask;

GpPointF toPoint(const QPointF& p) {
    return {static_cast<REAL>(p.x()), static_cast<REAL>(p.y())};
}

QPointF toQt(const GpPointF& p) {
    return qtPoint(p.X, p.Y);
}

} // namespace

std::unique_ptr<Path> Path::fromArrays(std::span<const GpPointF> points,
                                       std::span<const std::uint8_t> types, GpFillMode fillMode) {
    // A figure must begin with a start point, and each Bézier needs three Bézier-typed points in a
    // row. Any other sequence rejects the whole array with null.
    std::size_t i = 0;
    bool inFigure = false;
    while (i < types.size()) {
        const std::uint8_t type = types[i] & kTypeMask;
        if (type == PathPointTypeStart) {
            inFigure = true;
            ++i;
        } else if (!inFigure) {
            return nullptr;
        } else if (type == PathPointTypeLine) {
            ++i;
        } else if (type == PathPointTypeBezier && i + 2 < types.size() &&
                   (types[i + 1] & kTypeMask) == PathPointTypeBezier &&
                   (types[i + 2] & kTypeMask) == PathPointTypeBezier) {
            i += 3;
        } else {
            return nullptr;
        }
        // A close flag on the last point read ends the figure, so the next point must be a start
        // again. For Start, Line|Close, Line the final Line is rejected.
        if (i > 0 && (types[i - 1] & PathPointTypeCloseSubpath) != 0) {
            inFigure = false;
        }
    }
    auto path = std::make_unique<Path>(fillMode);
    path->points_.assign(points.begin(), points.end());
    path->types_.assign(types.begin(), types.end());
    // A figure that ends unclosed stays open, so a later append can continue it.
    path->figureOpen_ = inFigure;
    return path;
}

void Path::reset() {
    points_.clear();
    types_.clear();
    figureOpen_ = false;
    // Resetting also returns the fill mode to alternate.
    fillMode_ = FillModeAlternate;
}

void Path::closeFigure() {
    // The last stored point is the end of the open figure. With no open figure, no flag is set.
    if (figureOpen_ && !types_.empty()) {
        types_.back() |= PathPointTypeCloseSubpath;
    }
    figureOpen_ = false;
}

void Path::closeAllFigures() {
    for (std::size_t i = 0; i < types_.size(); ++i) {
        const bool lastOfFigure =
            i + 1 == types_.size() || (types_[i + 1] & kTypeMask) == PathPointTypeStart;
        if (lastOfFigure) {
            types_[i] |= PathPointTypeCloseSubpath;
        }
    }
    figureOpen_ = false;
}

void Path::append(const QPainterPath& outline, bool join, bool closed) {
    // A join happens only when asked for and a figure is still open. The outline's first move then
    // becomes a line from that figure's end.
    bool joining = join && figureOpen_;
    std::size_t figureStart = points_.size();
    auto finishFigure = [&] {
        if (!closed || points_.size() <= figureStart) {
            return;
        }
        // Qt closes a subpath with a line back to its start; here the close
        // flag says that.
        const GpPointF start = points_[figureStart];
        // A final line back onto the start point repeats what the close flag draws, so it is
        // dropped. A square given as a move and four lines keeps four points.
        if (points_.size() - figureStart > 1 && (types_.back() & kTypeMask) == PathPointTypeLine &&
            points_.back().X == start.X && points_.back().Y == start.Y) {
            points_.pop_back();
            types_.pop_back();
        }
        types_.back() |= PathPointTypeCloseSubpath;
        figureOpen_ = false;
    };
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        if (e.isMoveTo()) {
            if (i > 0) {
                finishFigure();
            }
            const GpPointF point = toPoint(e);
            // When the outline starts exactly where the open figure ended, no point is added, and
            // the following elements extend that figure.
            if (joining && point.X == points_.back().X && point.Y == points_.back().Y) {
                joining = false; // already there: the figure just goes on
                continue;
            }
            figureStart = points_.size();
            points_.push_back(point);
            types_.push_back(joining ? PathPointTypeLine : PathPointTypeStart);
            joining = false;
            figureOpen_ = true;
        } else {
            points_.push_back(toPoint(e));
            // Every element that is not a line, including Qt's curve data elements, is stored as a
            // Bézier point, so a cubicTo gives three.
            types_.push_back(e.isLineTo() ? PathPointTypeLine : PathPointTypeBezier);
        }
    }
    finishFigure();
}

void Path::appendFigures(const Path& other, bool connect) {
    if (other.points_.empty()) {
        return;
    }
    const std::size_t first = points_.size();
    points_.insert(points_.end(), other.points_.begin(), other.points_.end());
    types_.insert(types_.end(), other.types_.begin(), other.types_.end());
    // Turns the other path's opening start into a line, joining this path's open end to it. The
    // open state then follows the appended path.
    if (connect && figureOpen_ && (types_[first] & kTypeMask) == PathPointTypeStart) {
        types_[first] = static_cast<std::uint8_t>((types_[first] & ~kTypeMask) | PathPointTypeLine);
    }
    figureOpen_ = other.figureOpen_;
}

QPainterPath Path::toPainterPath() const {
    return painterPath(false);
}

QPainterPath Path::toCentreLine() const {
    return painterPath(true);
}

QPainterPath Path::painterPath(bool openEndsApart) const {
    QPainterPath out;
    // Only winding maps to Qt's winding fill; every other mode gets odd-even.
    out.setFillRule(fillMode_ == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const std::uint8_t type = types_[i] & kTypeMask;
        if (type == PathPointTypeStart) {
            out.moveTo(toQt(points_[i]));
        } else if (type == PathPointTypeBezier && i + 2 < points_.size()) {
            out.cubicTo(toQt(points_[i]), toQt(points_[i + 1]), toQt(points_[i + 2]));
            i += 2;
        } else {
            out.lineTo(toQt(points_[i]));
        }
        const bool lastOfFigure =
            i + 1 == points_.size() || (types_[i + 1] & kTypeMask) == PathPointTypeStart;
        // The flag is tested on the last point handled, which after a Bézier is its third point,
        // since i has moved on by two.
        if ((types_[i] & PathPointTypeCloseSubpath) != 0) {
            out.closeSubpath();
        } else if (openEndsApart && lastOfFigure) {
            // Only the centre line sends open figure ends through keepOpenEndApart; toPainterPath
            // leaves them as they are.
            geometry::keepOpenEndApart(out);
        }
    }
    return out;
}

} // namespace vellumark::gdiplus
