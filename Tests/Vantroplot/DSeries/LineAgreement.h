#pragma once
// How a line drawn as column spans is checked against the same segments drawn one by
// one as plain (not anti-aliased) Qt lines: every pixel of the spans' picture is the
// background or exactly one of the pens' colours, and, in each pixel column and for
// each colour, every run of that colour's rows in one picture has both its ends within
// one pixel (one row and one column at most) of a pixel of that colour in the other,
// both ways. The first pixel that breaks it, for a failure message (empty when none
// does).
#include <QImage>
#include <QString>
#include <algorithm>
#include <vector>

namespace DSeriesTest {

namespace LineAgreement_detail {

// The rows of column x painted `colour`.
inline std::vector<int> rowsOf(const QImage& image, int x, QRgb colour)
{
    std::vector<int> rows;
    if (x < 0 || x >= image.width())
        return rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) == colour)
            rows.push_back(y);
    return rows;
}

inline bool near(const std::vector<int>& rows, int y)
{
    const auto at = std::lower_bound(rows.begin(), rows.end(), y - 1);
    return at != rows.end() && *at <= y + 1;
}

// The first run end of `a` with no row of `b` (the rows of this column and its
// neighbours) within one row, or -1.
inline int strayEnd(const std::vector<int>& a, const std::vector<int> (&b)[3])
{
    for (size_t i = 0; i < a.size(); ++i) {
        const bool start = i == 0 || a[i - 1] != a[i] - 1;
        const bool end = i + 1 == a.size() || a[i + 1] != a[i] + 1;
        if ((start || end) && !near(b[0], a[i]) && !near(b[1], a[i]) && !near(b[2], a[i]))
            return a[i];
    }
    return -1;
}

}   // namespace LineAgreement_detail

inline QString LineDisagreement(const QImage& spans, const QImage& lines, QRgb background, const std::vector<QRgb>& colours)
{
    using namespace LineAgreement_detail;
    for (int y = 0; y < spans.height(); ++y)
        for (int x = 0; x < spans.width(); ++x) {
            const QRgb p = spans.pixel(x, y);
            if (p != background && std::find(colours.begin(), colours.end(), p) == colours.end())
                return QString::asprintf("(%d, %d): %08x is no pen's colour", x, y, p);
        }
    for (int x = 0; x < spans.width(); ++x)
        for (const QRgb c : colours) {
            const std::vector<int> a[3] = {rowsOf(spans, x - 1, c), rowsOf(spans, x, c), rowsOf(spans, x + 1, c)};
            const std::vector<int> b[3] = {rowsOf(lines, x - 1, c), rowsOf(lines, x, c), rowsOf(lines, x + 1, c)};
            if (const int y = strayEnd(a[1], b); y >= 0)
                return QString::asprintf("(%d, %d): a span of %08x ends beyond a row of the lines", x, y, c);
            if (const int y = strayEnd(b[1], a); y >= 0)
                return QString::asprintf("(%d, %d): a line of %08x ends beyond a row of the spans", x, y, c);
        }
    return QString();
}

}   // namespace DSeriesTest
