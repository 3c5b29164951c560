/*
 * Measures a painted chart surface by counting pixels that differ from the background, and writes
 * the result as key=value lines. The writer lets pending messages run, repaints and grabs the
 * surface, then asks the source for its facts. The facts supply the rectangles to measure and the
 * opening lines; the image supplies the counts that follow. The kind of chart decides which
 * measurements are made.
 */
#include "ChartViewReport.h"

#include "DovrauiPump.h"

#include <QHash>
#include <QImage>
#include <QSaveFile>
#include <QWidget>
#include <QStringList>
#include <algorithm>
#include <climits>

namespace {

// The most frequent colour of a rectangle: the background.
QRgb Background(const QImage& image, const QRect& r)
{
    // Every third pixel in each direction is sampled, so a 300 by 300 area takes 10,000 lookups.
    // An empty rectangle yields 0.
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); y += 3)
        for (int x = r.left(); x <= r.right(); x += 3)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

int Ink(const QImage& image, const QRect& r, QRgb background)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixel(x, y) != background;
    return n;
}

} // namespace

namespace ChartViewReport_detail {

QStringList Lines(const ChartReportFacts& facts)
{
    const QRect& plot = facts.plot;
    QStringList lines;
    lines << QStringLiteral("code=%1").arg(facts.code);
    lines << QStringLiteral("heading=%1").arg(facts.heading.join(QLatin1Char('|')));
    lines << QStringLiteral("plot=%1,%2,%3,%4").arg(plot.left()).arg(plot.top()).arg(plot.right()).arg(plot.bottom());
    // Both placeholders are filled in one call, so a key or value that itself contains %1 or %2 is
    // not substituted again.
    for (const auto& [key, value] : facts.values)
        lines << QStringLiteral("%1=%2").arg(key, value);
    return lines;
}

QString PriceReport(const ChartReportFacts& facts, const QImage& image)
{
    const QRect chart = facts.chart.intersected(image.rect());
    const QRect& plot = facts.plot;
    const QRect inner = plot.adjusted(2, 2, -2, -2);
    const QRgb bg = Background(image, inner);

    // The top of the ink in every column of the plot (a column inked over most
    // of its height is a grid line and counts as empty). A candle's wick rises
    // above its body at its centre: a column whose top is above both
    // neighbours' is a candle.
    // Rows inked over most of the width are grid lines too.
    std::vector<bool> gridRow(size_t(std::max(inner.height(), 0)), false);
    // Grid rows must be known before the columns are scanned, or a horizontal line would give
    // every column a top. At an inner width of 100, 60 inked pixels make a grid row and 59 do not.
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        int n = 0;
        for (int x = inner.left(); x <= inner.right(); ++x)
            n += image.pixel(x, y) != bg;
        gridRow[size_t(y - inner.top())] = n >= inner.width() * 6 / 10;
    }
    // Smaller y is higher up, so INT_MAX ranks an empty column below every inked one; a lone inked
    // column between two empty ones still counts as a peak.
    std::vector<int> tops(size_t(std::max(inner.width(), 0)), INT_MAX);
    int first = -1, last = -1;
    for (int x = inner.left(); x <= inner.right(); ++x) {
        int n = 0, topY = INT_MAX;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            if (!gridRow[size_t(y - inner.top())] && image.pixel(x, y) != bg) {
                ++n;
                topY = std::min(topY, y);
            }
        // A skipped column keeps INT_MAX and does not move first or last. An inner height of 200
        // puts the limit at 120 pixels.
        if (n == 0 || n >= inner.height() * 6 / 10)
            continue;
        tops[size_t(x - inner.left())] = topY;
        if (first < 0)
            first = x;
        last = x;
    }
    std::vector<int> starts;
    // The comparison is strict: tops of 50, 42, 50 give one candle, while 50, 42, 42, 50 give
    // none. The outermost columns are not tested.
    for (size_t i = 1; i + 1 < tops.size(); ++i)
        if (tops[i] < tops[i - 1] && tops[i] < tops[i + 1])
            starts.push_back(int(i));
    // The distance between neighbouring candles seen most often.
    QHash<int, int> gaps;
    for (size_t i = 1; i < starts.size(); ++i)
        ++gaps[starts[i] - starts[i - 1]];
    int spacing = 0, most = 0;
    // Starts at 10, 18, 26 and 35 give the gaps 8, 8 and 9, hence a spacing of 8. A tie goes to
    // the smaller gap, which keeps the result independent of the hash's order. Fewer than two
    // candles leave 0.
    for (auto it = gaps.cbegin(); it != gaps.cend(); ++it)
        if (it.value() > most || (it.value() == most && it.key() < spacing)) {
            most = it.value();
            spacing = it.key();
        }

    const QRect leftMargin(QPoint(chart.left(), plot.top()), QPoint(plot.left() - 1, plot.bottom()));

    QStringList lines = Lines(facts);
    lines << QStringLiteral("candles=%1").arg(starts.size());
    lines << QStringLiteral("spacing=%1").arg(spacing);
    lines << QStringLiteral("firstink=%1").arg(first);
    lines << QStringLiteral("lastink=%1").arg(last);
    lines << QStringLiteral("leftink=%1").arg(leftMargin.isValid() ? Ink(image, leftMargin, bg) : 0);
    lines << QStringLiteral("plotink=%1").arg(inner.isValid() ? Ink(image, inner, bg) : 0);
    // The box is printed with its own corners, but the percentage covers the part inside the
    // image: 50 inked pixels of 200 visible ones give 25. A box wholly outside gives 0.
    for (const auto& [what, box] : facts.boxes) {
        const QRect seen = box.intersected(image.rect());
        const int area = seen.isValid() ? seen.width() * seen.height() : 0;
        lines << QStringLiteral("box=%1,%2,%3,%4,%5,%6")
                     .arg(what)
                     .arg(box.left())
                     .arg(box.top())
                     .arg(box.right())
                     .arg(box.bottom())
                     .arg(area ? Ink(image, seen, bg) * 100 / area : 0);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString PointFigureReport(const ChartReportFacts& facts, const QImage& image)
{
    const QRect inner = facts.plot.intersected(image.rect()).adjusted(2, 2, -2, -2);
    QStringList lines = Lines(facts);
    lines << QStringLiteral("ink=%1").arg(inner.isValid() ? Ink(image, inner, Background(image, inner)) : 0);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace ChartViewReport_detail

QString ChartViews_Report(const ChartReportFacts& facts, const QImage& image)
{
    using namespace ChartViewReport_detail;
    if (!facts.valid || image.isNull())
        return QString();
    return facts.kind == ChartReportFacts::Kind::Price ? PriceReport(facts, image) : PointFigureReport(facts, image);
}

void ChartViews_WriteReport(const QString& path, ChartReportSource& source)
{
    // The heading takes the last bar drawn from a notice the chart posted in its paint.
    RunMsgPump2Completion(500);
    QWidget* surface = source.ReportSurface();
    // The paint comes before the facts are read, so that they describe the drawing just made.
    surface->repaint();
    const QImage image = surface->grab().toImage();
    image.save(path + QStringLiteral(".png"));
    // QSaveFile fills a temporary file and puts it in place at commit(), so a reader polling for
    // the path does not meet half a report.
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(ChartViews_Report(source.ReportFacts(), image).toUtf8());
        out.commit();
    }
}
