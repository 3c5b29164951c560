#pragma once
// The procedures shared by the indicator series of the trend, volatility and range
// family (and open to the other pane indicators): the class item with its older name,
// the line passes with their legend values, the fills beyond the level lines, the
// level lines, the read-out's value lines and the series' template property page.
// The label is found or made by IndicatorLabel_FindOrMake (IndicatorBars.h), the read-
// out box is DSeries_DrawReadout (ReadoutBox.h), the windows and true range are the
// kernels' (Calc/TrendRange.h).
//
// No value: kCalcNone; a value of none breaks a line. User-interface thread only.
#include "Calc/CalcNone.h"
#include "DSeries/ColumnRoad.h"
#include "DovraField.h"
#include "DovrauiRecords.h"

#include <QBrush>
#include <QPolygon>
#include <QString>
#include <vector>

class CMFCPropertyGridProperty;
class CQelpropertiesWnd;
class GraphAxis;
class GraphDSeries;
class GraphLabelIndicator;
class QPainter;

// The class item `name` under `under` (declared once, without value); an item of the
// older name there takes the class item's name first, so settings stored under it stay
// in use. Void when `under` is.
DovraField DSeries_ClassItem(const DovraField& under, const QString& name, const QString& older);

// One polyline of a line pass: the values of the current unit's items (by position),
// the pen and the label's legend slot that receives each drawn value.
struct SLinePass
{
    const double* values;
    LOGPEN pen;
    int legendSlot;
};

// The fills of the band series: each segment's part above the upper level line and
// below the lower one (device heights), filled between the segment and the line.
struct SLineBands
{
    int upper;
    int lower;
    QBrush upperBrush;
    QBrush lowerBrush;
};

// How a line pass treats the X axis' view range.
struct SLineView
{
    int xOffset = 0;             // added to the axis position of each date
    bool allWhenUnset = true;    // view range unset: every item (else nothing is drawn)
};

// The line passes over the items of the series' current unit. Every item gets client
// x -1 first; an item dated outside the view range, with no usable date, or after the
// replay date while replay is on is passed over without breaking the line; a drawn
// item's client x is its point's x. A none value breaks its line; each drawn value is
// written into its legend slot (so the label ends with the newest). Anti-aliased.
void DSeries_DrawLinePasses(GraphDSeries& series, QPainter& g, GraphLabelIndicator& label,
                            const std::vector<SLinePass>& passes, const SLineView& view,
                            const SLineBands* bands = nullptr);

// The part of the segment a-b beyond the level line at device height `level` (above it
// on the screen when `above`), filled between the segment and the line.
void DSeries_FillBeyondLevel(QPainter& g, int x0, int y0, int x1, int y1, int level, bool above, const QBrush& brush);

// One column of a line (DSeriesLineRuns::AddColumn) with, when `fills` is given, the
// fills beyond the level lines at device heights `upper` (brush 0) and `lower` (brush
// 1) of each segment, as if every point were added one by one; returns the last value
// taken (kCalcNone when none was).
class DSeriesFillBatch;
double DSeries_AddColumnBeyondLevels(DSeriesLineRuns& line, DSeriesFillBatch* fills, int upper, int lower, int x,
                                     const double* values, size_t first, size_t last, GraphAxis* ay);
// The same with the value axis' mapping taken once for the whole line.
double DSeries_AddColumnBeyondLevels(DSeriesLineRuns& line, DSeriesFillBatch* fills, int upper, int lower, int x,
                                     const double* values, size_t first, size_t last, const DSeriesYMap& map);

// The fills of a line's segments gathered per pixel column and brush, then drawn once
// per brush as an image of its area: a pane of thousands of segments costs one blend per
// brush instead of one translucent, anti-aliased polygon per segment (each of which the
// raster engine may hand to its thread pool). In each pixel column a brush covers the
// rows between the lowest and highest ends of its pieces there, taken at the column's
// centre; the edges are not anti-aliased (the line drawn over them is).
// Pieces must come in order of x. Owned by the painting code.
class DSeriesFillBatch
{
public:
    explicit DSeriesFillBatch(size_t brushes) : m_columns(brushes) {}
    // The area between two lines over the same x0..x1: a from ya0 to ya1, b from yb0 to yb1.
    void AddBetween(size_t brush, int x0, int ya0, int yb0, int x1, int ya1, int yb1);
    // The part of the segment beyond the level (as DSeries_FillBeyondLevel).
    void AddBeyondLevel(size_t brush, int x0, int y0, int x1, int y1, int level, bool above);
    // Each brush's area filled once, no pen.
    void Fill(QPainter& g, const QBrush* brushes) const;

private:
    struct Column
    {
        int x, top, bottom;   // rows top .. bottom - 1
    };
    void addSpan(size_t brush, int x, double a, double b);
    std::vector<std::vector<Column>> m_columns;
};

// One horizontal line per level across the X axis' view range, with the label's pen of
// that key; nothing while the range is unset.
struct SLevelLine
{
    const char* penKey;
    double level;
};
void DSeries_DrawLevelLines(GraphDSeries& series, QPainter& g, GraphLabelIndicator& label,
                            const std::vector<SLevelLine>& levels);

// Widens [lo, hi] by the valid values of a column: a value below the minimum lowers
// it, otherwise one above the maximum raises it.
void DSeries_Widen(const double* values, size_t count, double& lo, double& hi);

// A script name compared with a key, case ignored.
inline bool DSeries_NameIs(const QString& name, const char* key)
{
    return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

// The read-out's first line: the item's date as "X: %d %b %Y".
QString DSeries_ReadoutDate(double date);

// A read-out line: `format` with the value, or the bare prefix when it is none.
QString DSeries_ReadoutLine(const char* format, const char* bare, double value);

// The template property page of a series: three headings ("<word> Data Series",
// "<word> Signals", "<word> Smoothing") under `group` with the rows of the keys the
// class item holds (`periodKey` and `penKey` name the word's own period and pen keys);
// returns the first heading.
CMFCPropertyGridProperty* DSeries_LatchTemplatePage(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group,
                                                    const DovraField& classItem, const QString& word,
                                                    const QString& periodKey, const QString& penKey);
