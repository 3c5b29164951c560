#pragma once
// Walker over the calendar boundaries of one period unit: the period axis draws a
// mark at every boundary it visits, the curve fits step their curves with it.
//
//   SPeriodStepper s;
//   s.Init(start, end, 7);
//   s.UnitLevel(EPUnits_Month);
//   while (!s.IsAtEnd()) { use(s.m_current, s.m_changed); s.StepNext(); }
//
// Every step moves strictly forward or stops the walk: a step that gives a date the
// calendar cannot hold, or no later date, leaves the stepper at its end, so a walk
// that reaches the edge of the date range ends instead of looping.
#include "DovrauiDate.h"

struct SPeriodStepper
{
    // Levels of the walk and of the boundary crossed by the last step.
    enum : int {
        Level_Year = 2,
        Level_Quarter = 4,
        Level_Month = 8,
        Level_Week = 16,
        Level_Day = 32,
        Level_Hour = 64,
        Level_Minute = 128
    };

    int m_level = 0;
    COleDateTime m_current;
    COleDateTime m_previous;
    COleDateTime m_start;
    COleDateTime m_end;
    int m_changed = 0;          // coarsest unit the last step crossed; 0 before the first step
    int m_daysInWeek = 7;       // 5 or fewer: stepping days skips Saturdays and Sundays
    bool m_stalled = false;     // a step failed to move on: the walk is over
    // Day walks only: pass over the days inside a week and month and stop at the next
    // day that starts a new week or month (the same day the plain walk would cross it
    // on, with the same m_changed). For callers that have nothing to do on plain days.
    bool m_skipPlainDays = false;
    // With m_skipPlainDays, also pass over the weeks that start (on a Sunday) before this
    // linear day, still stopping at every new month; for callers that know those weeks
    // add nothing. Left as it is by the walk: the caller sets it before each step.
    double m_skipWeeksBefore = -1.0e300;
    // With m_skipPlainDays, Level_Month also passes over the months that start no quarter,
    // Level_Quarter those and the quarters that start no year (0: none). The crossing
    // reported for a day is still the one the plain walk meets there.
    int m_skipMonths = 0;
    // With m_skipPlainDays, also pass over every month (year starts included) whose first
    // day comes before this linear day; for callers that know those boundaries add
    // nothing. Left as it is by the walk, like m_skipWeeksBefore.
    double m_skipMonthsBefore = -1.0e300;
    // Calendar fields of the date m_fieldsDate (the current one after a step).
    SYSTEMTIME m_fields;
    DATE m_fieldsDate = 0.0;
    bool m_fieldsOk = false;

    void Init(const COleDateTime& start, const COleDateTime& end, int daysInWeek);
    // EPUnits to level: 1 -> 2, 2 -> 4, 3 -> 8, 4 -> 16, anything else 32. Stored.
    int UnitLevel(int units);
    // Moves to the next boundary after the current date; false when the walk stopped.
    bool StepNext();
    bool IsAtEnd() const;
};
