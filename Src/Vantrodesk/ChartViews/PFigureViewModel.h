#pragma once
// PFigureViewModel: the point-and-figure view's saved state and its two
// windows, without any window. The state lives in the chart node's child
// "CPFigureChartView": the box-size style "FormatID", the reversal count
// "Reversals", the grid font "FontPFigure" (attributes), and, under the base's
// "VantroChartView"/"PeriodUnits", one item per period unit ("Year" .. "Day")
// holding one item per style ("Traditional", "Percent", "Manual") with that
// unit's and style's window starts "ZoomPeriodMin" and "ZoomPRangeMin" and an
// empty "TrendLines". Every value is a DovraData bound to its item, so a
// change is in the workspace at once.
//
// The windows: a horizontal start in the series' X values (columns) and a
// vertical start in its Y values (boxes), each as wide as the whole cells that
// fit the client area, kept inside the current unit's value limits.
//
// Stored values are checked where they are read: an unknown style becomes
// Traditional, a reversal count outside 1..99 becomes 3, a font record of the
// wrong kind becomes the default font, a period unit outside 1..5 becomes
// Week and a non-finite window start becomes 0.
//
// Ownership: holds handles into the chart node's tree (the workspace owns the
// items). Threads: user-interface thread. "No value": before Bind the values
// are the defaults, bound to nothing; value limits are 0 until set.
#include "DovraField.h"
#include "DovrauiRecords.h"

#include <QSet>
#include <QString>
#include <array>

namespace PFigureKey {
inline const QString ViewState = QStringLiteral("CPFigureChartView");
inline const QString ViewList = QStringLiteral("ViewList");
inline const QString Chart = QStringLiteral("PFigure");
inline const QString FormatID = QStringLiteral("FormatID");
inline const QString Reversals = QStringLiteral("Reversals");
inline const QString FontPFigure = QStringLiteral("FontPFigure");
inline const QString ZoomPeriodMin = QStringLiteral("ZoomPeriodMin");
inline const QString ZoomPRangeMin = QStringLiteral("ZoomPRangeMin");
inline const QString TrendLines = QStringLiteral("TrendLines");
} // namespace PFigureKey

class PFigureViewModel
{
public:
    PFigureViewModel();

    // Binds the view state of a chart node (LoadViewState): a legacy
    // "PeriodUnits" on the state node moves into "VantroChartView"; every value
    // is bound and checked.
    void Bind(const DovraField& chartNode);
    DovraField ViewStateNode() const { return m_state; }
    // The default grid font: Arial, 13 pixels, bold italic, colour 0.
    static LOGFONTcrx DefaultFont();

    // Switches the unit (outside 1..5: Week) and selects its node; the style's
    // starts are bound by the next SetBoxStyle. Returns the unit in force.
    int SetPeriodUnits(int unit);
    int PeriodUnits() const { return m_periodUnits.c_int(); }
    // Stores the style (an unknown id: Traditional) and, with a unit node,
    // binds that unit's and style's window starts. Returns the style in force.
    unsigned SetBoxStyle(unsigned id);
    // Stores the style alone (a view without a chart); an unknown id: Traditional.
    unsigned StoreFormatID(unsigned id);
    unsigned FormatID() const { return m_formatId.c_uint(); }
    DovraField StyleNode() const { return m_styleNode; }
    DovraField TrendLinesNode() const { return m_trendLines; }

    // 1 to 99; another value is refused (false).
    bool SetReversals(unsigned n);
    unsigned Reversals() const { return m_reversals.c_uint(); }
    LOGFONTcrx Font() const;
    DovraField FontItem() const;

    // --- Value limits of the current unit (RecalcValueLimits): the starts are
    // clamped into them.
    void SetValueLimits(double firstX, double lastX, double lowY, double highY);
    double FirstX() const { return m_firstX[index()]; }
    double LastX() const { return m_lastX[index()]; }
    double LowY() const { return m_lowY[index()]; }
    double HighY() const { return m_highY[index()]; }

    // --- The windows.
    // Whole cells of the client area (RecalcVisibleCells): the starts are raised
    // to the first values and the ends follow.
    void SetVisibleCells(int columns, int rows);
    int VisibleColumns() const { return m_columns; }
    int VisibleRows() const { return m_rows; }
    // The starts kept inside the series (SyncPeriodScroll, SyncRangeScroll).
    void SyncPeriod();
    void SyncRange();
    double ZoomPeriodMin() const { return m_zoomPeriodMin.c_double(); }
    double ZoomPRangeMin() const { return m_zoomPRangeMin.c_double(); }
    double PeriodEnd() const { return ZoomPeriodMin() + m_columns; }
    double RangeEnd() const { return ZoomPRangeMin() + m_rows; }
    // The user's moves: each ends FollowsEnd.
    void SetZoomPeriodMin(double v);
    void SetZoomPRangeMin(double v);
    // A unit and style whose window was never kept opens on its latest columns, as the
    // price view opens on its latest bars: until the user moves a window, SyncPeriod
    // puts the horizontal start where the window ends at the last column, and the view
    // places the vertical window over the shown boxes with ShowBoxes. A window opened
    // this way keeps following when its style is chosen again; only the user's move
    // keeps it where it is.
    bool FollowsEnd() const { return m_followEnd; }
    // New box sizes make other columns and boxes: the current unit's and style's window
    // follows the end again.
    void FollowEnd();
    // Puts the vertical start so that boxes low..high are shown, centred when they fit
    // and with the highest shown otherwise; a non-finite bound leaves the start.
    void ShowBoxes(double low, double high);

private:
    size_t index() const;

    DovraField m_chart;
    DovraField m_state;
    DovraField m_unitNode;
    DovraField m_styleNode;
    DovraField m_trendLines;
    DovraData m_periodUnits;
    DovraData m_formatId;
    DovraData m_reversals;
    DovraData m_font;
    DovraData m_zoomPeriodMin;
    DovraData m_zoomPRangeMin;
    bool m_followEnd = false;
    // Unit and style nodes ("Day/Manual") whose window follows the end.
    QSet<QString> m_following;
    QString followKey() const;
    int m_columns = 1;
    int m_rows = 1;
    std::array<double, 8> m_firstX{}, m_lastX{}, m_lowY{}, m_highY{};
};
