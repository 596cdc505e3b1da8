#include "pen/stroke_outline.h"

#include "core/boolean_cost.h"
#include "core/curve_flattening.h"
#include "pen/dash_cutter.h"
#include "pen/line_caps.h"

#include <QLineF>
#include <QPainterPathStroker>
#include <algorithm>
#include <iterator>
#include <numeric>
#include <optional>
#include <span>
#include <utility>

namespace vellumark::gdiplus {

namespace {

// The widest published caps (the anchors) reach this many widths from the
// end of a line.
constexpr qreal kCapReachWidths = 4.0;

// Curves reaching this far beyond what can be seen, or stroked by a pen
// wider than this, are cut into chords before stroking (strokeOutline).
constexpr qreal kFineCurveMarginPixels = 64;
constexpr qreal kWidestFineCurvePenPixels = 1024;

// Points a centre line's curves may become before stroking: every one may
// take a join, and a round join is an arc of its own.
constexpr std::size_t kMostCentreLinePoints = 1024;

// The shortest dash pattern period, in device pixels, drawn as dashes.
constexpr qreal kFinestPeriodPixels = 1.0;

// Lines to stroke and the caps to add to them.
struct StrokeParts {
    QPainterPath lines;
    QPainterPath caps;
};

Qt::PenJoinStyle qtJoin(GpLineJoin join) {
    switch (join) {
    case LineJoinBevel:
        return Qt::BevelJoin;
    case LineJoinRound:
        return Qt::RoundJoin;
    case LineJoinMiterClipped:
        return Qt::MiterJoin; // Qt clips the miter at the limit
    default:
        return Qt::SvgMiterJoin; // bevels beyond the limit, as published for miter
    }
}

// Each figure (subpath) of a path on its own.
std::vector<QPainterPath> figuresOf(const QPainterPath& path) {
    std::vector<QPainterPath> figures;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo() || figures.empty()) {
            figures.emplace_back(QPointF(e));
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            figures.back().cubicTo(QPointF(e), QPointF(path.elementAt(i + 1)),
                                   QPointF(path.elementAt(i + 2)));
            i += 2;
        } else {
            figures.back().lineTo(QPointF(e));
        }
    }
    return figures;
}

// The figure's points with Bézier control points, which give its tangents
// at the ends.
QPolygonF controlPolygon(const QPainterPath& figure) {
    QPolygonF points;
    for (int i = 0; i < figure.elementCount(); ++i) {
        points << QPointF(figure.elementAt(i));
    }
    return points;
}

// Qt's stroker, too, takes a figure that returns to its first point as
// closed.
bool isClosed(const QPolygonF& points) {
    return points.size() > 2 && points.front() == points.back();
}

// The unit direction leaving the line at points[0], away from the first
// point that differs from it; none when every point coincides.
template <typename Points> std::optional<QPointF> outwardAtFront(const Points& points) {
    for (auto it = std::next(points.begin()); it != points.end(); ++it) {
        const QLineF back(*it, *points.begin());
        if (back.length() > 0) {
            const QLineF unit = back.unitVector();
            return unit.p2() - unit.p1();
        }
    }
    return std::nullopt;
}

// Caps both ends of an open line given by its (control) points.
void capEnds(const QPolygonF& points, GpLineCap start, GpLineCap end, qreal width,
             StrokeParts& parts) {
    if (const std::optional<QPointF> out = outwardAtFront(points)) {
        parts.caps.addPath(lineCapShape(start, points.front(), *out, width));
    }
    const std::span<const QPointF> all(points.constData(), static_cast<std::size_t>(points.size()));
    const std::vector<QPointF> reversed(all.rbegin(), all.rend());
    if (const std::optional<QPointF> out = outwardAtFront(reversed)) {
        parts.caps.addPath(lineCapShape(end, points.back(), *out, width));
    }
}

// The cap Qt's stroker draws for a published cap of the same shape.
std::optional<Qt::PenCapStyle> qtCap(GpLineCap cap) {
    switch (cap) {
    case LineCapFlat:
        return Qt::FlatCap;
    case LineCapSquare:
        return Qt::SquareCap;
    case LineCapRound:
        return Qt::RoundCap;
    default:
        return std::nullopt;
    }
}

// The one cap every end of the stroke takes, when Qt's stroker can draw
// it: then no cap shapes need uniting with the stroke, which for many
// dashes costs far more than the stroke itself.
std::optional<Qt::PenCapStyle> strokerCaps(const StrokeStyle& style) {
    const bool sameEnds =
        style.startCap == style.endCap &&
        (style.dashPattern.empty() || lineCapForDashCap(style.dashCap) == style.startCap);
    return sameEnds ? qtCap(style.startCap) : std::nullopt;
}

// Uniting a stroke with its caps may cost Qt's booleans at most this: a
// wide pen whose joins fold over each other many times (found by the
// drawing fuzz target) would otherwise take minutes.
constexpr std::uint64_t kMaxCapUnionNanoseconds = 50'000'000;
constexpr std::size_t kMaxCapUnionCrossings = 8192;

// Whether Qt's boolean of the two paths is within the budget above.
bool booleanAffordable(const QPainterPath& a, const QPainterPath& b) {
    return booleanWithin(a, b, kMaxCapUnionNanoseconds, kMaxCapUnionCrossings);
}

// The stroke and its caps as one path whose nonzero winding covers their
// union, without a boolean: every cap figure turned the way the stroke's
// outline turns. Figures are reversed element by element, curves kept, so
// the work follows the paths' size.
QPainterPath woundTogether(const QPainterPath& body, const QPainterPath& caps) {
    const bool bodyPositive = twiceSignedArea(body) >= 0;
    QPainterPath out = body;
    out.setFillRule(Qt::WindingFill);
    for (const QPainterPath& figure : figuresOf(caps)) {
        out.addPath((twiceSignedArea(figure) >= 0) == bodyPositive ? figure : figure.toReversed());
        out.closeSubpath();
    }
    return out;
}

// The lines as hairlines (StrokeStyle::hairline): parallelograms whose ends
// follow the minor axis, all wound the same way so that where they overlap
// the winding fill keeps them.
QPainterPath hairlines(const QPainterPath& lines) {
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    for (const QPolygonF& line : lines.toSubpathPolygons()) {
        for (qsizetype i = 1; i < line.size(); ++i) {
            QPointF from = line[i - 1];
            QPointF to = line[i];
            const QPointF along = to - from;
            const bool wide = std::abs(along.x()) >= std::abs(along.y());
            if (wide ? from.x() > to.x() : from.y() > to.y()) {
                std::swap(from, to);
            }
            const QPointF half = wide ? QPointF(0, 0.5) : QPointF(0.5, 0);
            QPolygonF band{from - half, to - half, to + half, from + half};
            if (!wide) {
                std::reverse(band.begin(), band.end());
            }
            out.addPolygon(band);
            out.closeSubpath();
        }
    }
    return out;
}

// `fineCurves`: Qt offsets curves to within the painted tolerance instead of
// its default quarter unit, which left a curved stroke a few percent thin.
QPainterPath strokeParts(const StrokeParts& parts, qreal width, const StrokeStyle& style,
                         bool fineCurves) {
    if (style.hairline) {
        const QPainterPath body = hairlines(parts.lines);
        return parts.caps.isEmpty() ? body : woundTogether(body, parts.caps);
    }
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    if (fineCurves) {
        stroker.setCurveThreshold(kPaintedFlatness / style.pixelsPerUnit);
    }
    stroker.setCapStyle(strokerCaps(style).value_or(Qt::FlatCap));
    stroker.setJoinStyle(qtJoin(style.join));
    stroker.setMiterLimit(style.miterLimit);
    QPainterPath body = stroker.createStroke(parts.lines);
    if (parts.caps.isEmpty()) {
        return body;
    }
    QPainterPath caps = parts.caps;
    caps.setFillRule(Qt::WindingFill); // every cap is wound the same way
    // Caps beyond the ends only touch the lines, so winding them the way the
    // outline turns fills the union exactly, without a boolean (which for
    // many dashes cost seconds).
    const bool beyondEnds =
        capLiesBeyondEnd(style.startCap) && capLiesBeyondEnd(style.endCap) &&
        (style.dashPattern.empty() || capLiesBeyondEnd(lineCapForDashCap(style.dashCap)));
    if (beyondEnds) {
        return woundTogether(body, caps);
    }
    return booleanAffordable(body, caps) ? body.united(caps) : woundTogether(body, caps);
}

} // namespace

QPainterPath strokeOutline(const QPainterPath& centreLine, const StrokeStyle& style) {
    const qreal width = style.width;
    std::vector<qreal> pattern;
    for (qreal length : style.dashPattern) {
        pattern.push_back(length * width);
    }
    // Dash and gap together shorter than a pixel run into a solid line;
    // cutting them would only cost (a dash and its caps each).
    const qreal period = std::accumulate(pattern.begin(), pattern.end(), qreal{0});
    if (!pattern.empty() && !(period * style.pixelsPerUnit >= kFinestPeriodPixels)) {
        StrokeStyle solid = style;
        solid.dashPattern.clear();
        return strokeOutline(centreLine, solid);
    }
    const GpLineCap dashCap = lineCapForDashCap(style.dashCap);

    StrokeParts centred;
    StrokeParts inset;
    QPainterPath insetArea;
    insetArea.setFillRule(centreLine.fillRule());
    std::vector<Dash> dashes;
    // The caps (anchors reach furthest) and miter joins of a dash lie within
    // this many widths of its centre line.
    const qreal reach = width * (std::max(style.miterLimit, kCapReachWidths) + 1.0);
    const bool ownCaps = !strokerCaps(style);
    // Dashes are cut only where they can show: within what can be seen,
    // grown by the reach of caps and joins.
    std::optional<QRectF> window;
    if (style.visible) {
        window = style.visible->adjusted(-reach, -reach, reach, reach);
    }
    // Dashes are cut along fine chords of curves, as painting draws them.
    const qreal flatness = kPaintedFlatness / style.pixelsPerUnit;
    const QRectF seen = window.value_or(QRectF(QPointF(-qInf(), -qInf()), QPointF(qInf(), qInf())));
    // Curves of a size the surface shows, under a pen no wider than a
    // surface, are offset by the stroker to the painted tolerance. Larger
    // ones are cut into chords first, finely only near the window, so that
    // the stroker's work stays bounded by what can be seen; inset strokes
    // keep their curves, whose area the inset cut takes through a boolean.
    const qreal margin = kFineCurveMarginPixels / style.pixelsPerUnit;
    const bool fineCurves = style.visible &&
                            width * style.pixelsPerUnit <= kWidestFineCurvePenPixels &&
                            style.visible->adjusted(-margin, -margin, margin, margin)
                                .contains(centreLine.controlPointRect());
    const QPainterPath stroked =
        fineCurves || !window || style.inset
            ? centreLine
            : flattenedWithin(centreLine, seen, flatness, kMostCentreLinePoints);
    for (const QPainterPath& figure : figuresOf(stroked)) {
        const QPolygonF points = controlPolygon(figure);
        const bool closed = isClosed(points);
        StrokeParts& parts = style.inset && closed ? inset : centred;
        if (&parts == &inset) {
            insetArea.addPath(figure);
        }
        const bool solid = pattern.empty();
        const auto strokeWhole = [&] {
            parts.lines.addPath(figure);
            if (!closed && ownCaps) {
                capEnds(points, style.startCap, style.endCap, width, parts);
            }
        };
        if (solid && (!window || window->contains(figure.controlPointRect()))) {
            strokeWhole();
            continue;
        }
        // A solid line reaching beyond the window is cut where it leaves it,
        // as one endless dash: Qt's stroker loses lines whose ends lie 1e12
        // away, and the cut ends lie beyond the reach of anything they draw.
        const qreal endless = qInf();
        const std::span<const qreal> walked =
            solid ? std::span<const qreal>(&endless, 1) : std::span<const qreal>(pattern);
        const std::size_t first = dashes.size();
        const QList<QPolygonF> flattened =
            flattenedWithin(figure, seen, flatness, kMostCentreLinePoints).toSubpathPolygons();
        if (flattened.isEmpty()) {
            continue;
        }
        if (!cutDashes(flattened.front(), walked, style.dashOffset * width, dashes, window)) {
            dashes.resize(first);
            if (solid) {
                strokeWhole(); // in and out of the window too often to cut
                continue;
            }
            // Too fine to see: the dashes run together into a solid line.
            StrokeStyle whole = style;
            whole.dashPattern.clear();
            return strokeOutline(centreLine, whole);
        }
        const GpLineCap cutCap = solid ? LineCapFlat : dashCap;
        for (std::size_t i = first; i < dashes.size(); ++i) {
            const Dash& dash = dashes[i];
            QPainterPath line;
            line.addPolygon(dash.line);
            parts.lines.addPath(line);
            if (!ownCaps) {
                continue;
            }
            capEnds(dash.line, dash.startsFigure && !closed ? style.startCap : cutCap,
                    dash.endsFigure && !closed ? style.endCap : cutCap, width, parts);
        }
    }

    QPainterPath outline = strokeParts(centred, width, style, fineCurves);
    if (inset.lines.isEmpty()) {
        return outline;
    }
    const QPainterPath doubled = strokeParts(inset, 2 * width, style, fineCurves);
    // Cutting the doubled stroke to the figures' area costs a boolean; one
    // that would cost too much (figures folded over themselves thousands of
    // times, found by the drawing fuzz target) leaves the stroke centred.
    const bool affordable = booleanAffordable(doubled, insetArea);
    const QPainterPath inside =
        affordable ? doubled.intersected(insetArea) : strokeParts(inset, width, style, fineCurves);
    if (outline.isEmpty()) {
        return inside;
    }
    // The union has a budget of its own: the cut may have left many more
    // edges than either side had.
    return affordable && booleanAffordable(outline, inside) ? outline.united(inside)
                                                            : woundTogether(outline, inside);
}

} // namespace vellumark::gdiplus
