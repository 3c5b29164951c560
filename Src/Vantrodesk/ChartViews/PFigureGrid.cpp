/*
 * Converts between a window start, counted in columns or boxes, and scroll bar units, and reads
 * the sizes and counts typed by the user. ScrollTotal and ScrollPosition carry a window onto the
 * bar, and ScrollStart turns a bar position back into a start. ScrollStart and WheelStart may
 * return a start outside the series, which ClampStart then brings back.
 */
#include "PFigureGrid.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace PFigureGrid {

const BoxStyle& StyleOf(unsigned id)
{
    for (const BoxStyle& s : kBoxStyles)
        if (s.id == id)
            return s;
    // The fallback relies on Traditional being the first entry of the table.
    return kBoxStyles[0];
}

const BoxStyle* StyleNamed(const QString& name)
{
    for (const BoxStyle& s : kBoxStyles)
        if (name.compare(QLatin1String(s.item), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

int GridSize(int textHeight)
{
    // A tiny font would give a zero grid, by which the cell count divides.
    return std::max(1, textHeight - 2);
}

int VisibleCells(int pixels, int grid)
{
    return std::max(0, pixels) / std::max(1, grid);
}

int ScrollTotal(double span, int visible, int client)
{
    if (!std::isfinite(span) || span < double(visible))
        return 10;
    // With span 100, 20 visible cells and a client of 400 pixels this is trunc(100 / 21 + 1) = 5
    // pages, so the total is 2000.
    const double pages = std::trunc(span / (double(visible) + 1.0) + 1.0);
    // Bounded by what a scroll bar can hold.
    return int(std::min(double(std::max(0, client)) * pages, 1.0e9));
}

int ScrollPosition(int rangeMin, int rangeMax, double start, double first, double span)
{
    if (!(span > 0.0) || !std::isfinite(span) || !std::isfinite(start) || rangeMax <= rangeMin)
        return 0;
    const double p = std::trunc(double(rangeMax - rangeMin) * (start - first) / span);
    // Clamped before the cast, because converting a double outside the range of int is undefined.
    return int(std::clamp(p, -1.0e9, 1.0e9));
}

double ClampStart(double start, double first, double last)
{
    if (!std::isfinite(start))
        start = first;
    if (start < first)
        start = first;
    // For start 12.5 and last 10 the step is floor(2.5) + 1 = 3, giving 9.5; a start equal to last
    // drops by 1.
    if (!(start < last) && std::isfinite(last)) {
        // The whole steps at once: as many as it takes to lie below `last`.
        start -= std::floor(start - last) + 1.0;
        if (!(start < last))
            start = last - 1.0;
    }
    return start;
}

double ScrollStart(int code, double start, const ScrollBar& bar, double first, double last, int visible)
{
    double p = 0.0;
    switch (code) {
    case LineUp: return start - 1.0;
    case LineDown: return start + 1.0;
    case PageUp: p = std::max(bar.position - bar.page, bar.minimum); break;
    case PageDown: p = std::min(bar.position + bar.page, bar.maximum); break;
    case ThumbPosition:
    case ThumbTrack: p = bar.track; break;
    case Top: return first;
    case Bottom: return last - double(visible);
    default: return start;
    }
    const int range = bar.maximum - bar.minimum;
    if (range <= 0)
        return first;
    // Page and thumb codes end here: position 800 in a range of 2000 over a series from 10 to 110
    // gives 50.
    return first + (last - first) * p / double(range);
}

double WheelStart(double start, int delta)
{
    return start + double(delta / 120);
}

std::optional<unsigned> ParseReversals(const QString& text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    // strtol sets errno on overflow but never clears it, so an earlier error would refuse good
    // text.
    errno = 0;
    const long v = std::strtol(bytes.constData(), nullptr, 0);
    if (errno != 0 || v < 1 || v > 99)
        return std::nullopt;
    return unsigned(v);
}

double ParseSize(const QString& text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    return std::strtod(bytes.constData(), nullptr);
}

double ClampPercent(double percent, bool* outside)
{
    // The negated test makes a NaN, which fails both comparisons, count as outside.
    const bool out = !(percent >= 1.0 && percent <= 10.0);
    if (outside)
        *outside = out;
    if (!out)
        return percent;
    // A NaN is as far from the range as it gets: the lower bound.
    return percent > 10.0 ? 10.0 : 1.0;
}

} // namespace PFigureGrid
