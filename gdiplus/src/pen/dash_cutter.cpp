#include "pen/dash_cutter.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace vellumark::gdiplus {

namespace {

// Where a walk along the pattern stands: which entry, and how much of it
// is left.
struct PatternPosition {
    std::size_t index = 0;
    qreal left = 0;

    bool on() const { return index % 2 == 0; }
};

class PatternWalk {
public:
    PatternWalk(std::span<const qreal> pattern, qreal offset)
        : pattern_(pattern), period_(std::accumulate(pattern.begin(), pattern.end(), qreal{0})) {
        at_.left = pattern_[0];
        skip(offset < 0 ? period_ - std::fmod(-offset, period_) : offset);
    }

    const PatternPosition& at() const { return at_; }
    bool nextOn() const { return (at_.index + 1) % pattern_.size() % 2 == 0; }
    void turn() {
        at_.index = (at_.index + 1) % pattern_.size();
        at_.left = pattern_[at_.index];
    }
    void use(qreal length) { at_.left -= length; }

    // Moves `length` along without cutting anything: whole periods change
    // nothing, so the work does not grow with the length.
    void skip(qreal length) {
        if (!(length > 0)) {
            return;
        }
        if (length < at_.left) {
            at_.left -= length;
            return;
        }
        length -= at_.left;
        turn();
        length = std::fmod(length, period_);
        for (std::size_t steps = 0; length >= at_.left && steps <= pattern_.size(); ++steps) {
            length -= at_.left;
            turn();
        }
        at_.left -= std::min(length, at_.left);
    }

private:
    std::span<const qreal> pattern_;
    qreal period_;
    PatternPosition at_;
};

// The stretch of `segment` (as distances from its start) inside `window`;
// an empty stretch at the segment's end when none of it is.
std::pair<qreal, qreal> visibleStretch(const QLineF& segment, qreal length,
                                       const std::optional<QRectF>& window) {
    if (!window) {
        return {0, length};
    }
    // Liang and Barsky's clipping of the segment's parameter to each side.
    qreal low = 0;
    qreal high = 1;
    const qreal dx = segment.dx();
    const qreal dy = segment.dy();
    const std::pair<qreal, qreal> sides[] = {{-dx, segment.x1() - window->left()},
                                             {dx, window->right() - segment.x1()},
                                             {-dy, segment.y1() - window->top()},
                                             {dy, window->bottom() - segment.y1()}};
    for (const auto& [towards, room] : sides) {
        if (towards == 0) {
            if (room < 0) {
                return {length, length};
            }
            continue;
        }
        const qreal t = room / towards;
        if (towards < 0) {
            low = std::max(low, t);
        } else {
            high = std::min(high, t);
        }
    }
    if (!(low <= high)) {
        return {length, length};
    }
    return {low * length, high * length};
}

// The part of `segment` inside `window`, between the distances `enter` and
// `leave` from its start, as a line of its own: distances along it stay
// small however far away the segment starts, so a walk along it advances
// by every dash.
struct VisiblePiece {
    qreal enter;
    qreal leave;
    QLineF line;
    qreal length;
};

VisiblePiece visiblePiece(const QLineF& segment, qreal length,
                          const std::optional<QRectF>& window) {
    const auto [enter, leave] = visibleStretch(segment, length, window);
    const QLineF line(enter > 0 ? segment.pointAt(enter / length) : segment.p1(),
                      leave < length ? segment.pointAt(leave / length) : segment.p2());
    return {enter, leave, line, enter < leave ? line.length() : 0};
}

// Fewer dashes than the figure's visible stretches must hold: each whole
// period along a straight stretch holds every dash of the pattern.
std::size_t leastDashes(const QPolygonF& figure, std::span<const qreal> pattern,
                        const std::optional<QRectF>& window) {
    const qreal period = std::accumulate(pattern.begin(), pattern.end(), qreal{0});
    const qreal dashesPerPeriod = static_cast<qreal>((pattern.size() + 1) / 2);
    if (!(period > 0) || !std::isfinite(period)) {
        return 0;
    }
    qreal least = 0;
    for (qsizetype i = 1; i < figure.size(); ++i) {
        const QLineF segment(figure[i - 1], figure[i]);
        const VisiblePiece piece = visiblePiece(segment, segment.length(), window);
        least += std::floor(piece.length / period) * dashesPerPeriod;
        if (!(least <= static_cast<qreal>(kMaxDashes))) {
            break;
        }
    }
    return least <= static_cast<qreal>(kMaxDashes) ? static_cast<std::size_t>(least)
                                                   : kMaxDashes + 1;
}

} // namespace

bool cutDashes(const QPolygonF& figure, std::span<const qreal> pattern, qreal offset,
               std::vector<Dash>& dashes, const std::optional<QRectF>& window) {
    if (figure.size() < 2 || pattern.empty()) {
        return true;
    }
    const std::size_t first = dashes.size();
    // Known before cutting a single one (a closed figure may join its first
    // and last dashes into one).
    if (dashes.size() + leastDashes(figure, pattern, window) > kMaxDashes + 1) {
        return false;
    }
    // Every turn of the pattern costs, not only those that start a dash: a
    // pattern whose entries are all dashes (one entry) or so small beside
    // the line that the walk stops advancing turns without end otherwise.
    std::size_t turnsLeft = 2 * kMaxDashes + pattern.size();
    PatternWalk walk(pattern, offset);
    bool open = false;   // dashes.back() is a dash still being drawn
    qreal travelled = 0; // along the figure, before the current segment
    const auto startDash = [&](QPointF at, bool startsFigure) {
        if (dashes.size() >= kMaxDashes) {
            return false;
        }
        dashes.push_back({QPolygonF{at}, startsFigure, false});
        open = true;
        return true;
    };
    for (qsizetype i = 1; i < figure.size(); ++i) {
        const QLineF segment(figure[i - 1], figure[i]);
        const qreal length = segment.length();
        const VisiblePiece piece = visiblePiece(segment, length, window);
        if (piece.enter > 0) {
            open = false; // the dash ended where it left the window
            walk.skip(piece.enter);
        }
        const QLineF& seen = piece.line;
        qreal walked = 0;
        if (walk.at().on() && !open && piece.enter < piece.leave) {
            if (!startDash(seen.p1(), travelled == 0 && piece.enter == 0)) {
                return false;
            }
        }
        while (piece.length - walked > walk.at().left) {
            if (--turnsLeft == 0) {
                return false;
            }
            walked += walk.at().left;
            const QPointF turn = seen.pointAt(walked / piece.length);
            if (walk.at().on() && walk.nextOn()) {
                // A dash running on into the next dash has no end here.
            } else if (walk.at().on()) {
                dashes.back().line << turn;
                open = false;
            } else if (!startDash(turn, false)) {
                return false;
            }
            walk.turn();
        }
        walk.use(piece.length - walked);
        if (piece.leave < length) {
            if (open) {
                dashes.back().line << seen.p2();
            }
            open = false;
            walk.skip(length - piece.leave);
        } else if (open && length > 0) {
            dashes.back().line << figure[i];
        }
        travelled += length;
    }
    if (open) {
        dashes.back().endsFigure = true;
    }
    const bool closed = figure.front() == figure.back();
    if (closed && dashes.size() - first >= 2 && dashes[first].startsFigure &&
        dashes.back().endsFigure) {
        // One dash runs through the closing point: join its two halves.
        Dash& last = dashes.back();
        last.line += dashes[first].line.mid(1);
        last.endsFigure = false;
        dashes[first] = std::move(last);
        dashes[first].startsFigure = false;
        dashes.pop_back();
    }
    return true;
}

} // namespace vellumark::gdiplus
