#pragma once
// Extraction of a data set's price bars in every period unit.
//
// A price data set keeps its bars as items "Y%04d", below them "M%02d" and
// below those "D%02d", each holding a stored bar record (StoredBar.h). An
// import writes values only into the item of its period; the items created on
// the way keep missing values. The extraction builds, from what is stored:
//
//   Day     every day item that holds a price.
//   Week    the days of each calendar week, Sunday to Saturday (weeks run across
//           month and year ends); dated by the week's Sunday.
//   Month   the days of the month; a month without day bars takes its own record.
//   Quarter the months of the quarter (as built above).
//   Year    the months of the year; a year without any month takes its own record.
//
// A bar built from shorter bars takes the first open, the highest high, the
// lowest low, the last close, the sum of the volumes, the last reported short
// position and the last reported share of the total issue (each the latest
// non-zero one, so a day without a report keeps the one before it); a missing
// value of one day does not hide the others. Every bar is dated by the start of
// its period. Missing values come out as -DBL_MAX.
#include "StoredBar.h"
#include <QList>
#include <QString>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <vector>

class DovraField;

// One extracted bar. It is also the chart's shared bar record, 88 bytes in the
// layout the charts store and archive (GraphOHLCvsDSet): the extracted list goes
// into a chart as it is. Reserved members stay zero.
struct OHLCvsPeriod {
    char16_t unit = u'D';    // 'Y', 'Q', 'M', 'W' or 'D'
    char16_t reserved0[3] = {0, 0, 0};
    double date = 0.0;       // the framework's date of the period's start (days since 30 Dec 1899)
    double open = -DBL_MAX;
    double close = -DBL_MAX;
    double high = -DBL_MAX;
    double low = -DBL_MAX;
    double volume = -DBL_MAX;
    double reserved1 = 0.0;
    double shorts = 0.0;     // reported short position, 0 when none
    // The reported share of the total issue in thousandths of a percent (2500 is
    // 2.5 %), 0 when none; the charts' shorts pane reads it as the bar's flags.
    int32_t flags = 0;
    int32_t reserved2[3] = {0, 0, 0};
};
static_assert(sizeof(OHLCvsPeriod) == 88);
static_assert(offsetof(OHLCvsPeriod, date) == 8);
static_assert(offsetof(OHLCvsPeriod, open) == 16);
static_assert(offsetof(OHLCvsPeriod, close) == 24);
static_assert(offsetof(OHLCvsPeriod, high) == 32);
static_assert(offsetof(OHLCvsPeriod, low) == 40);
static_assert(offsetof(OHLCvsPeriod, volume) == 48);
static_assert(offsetof(OHLCvsPeriod, shorts) == 64);
static_assert(offsetof(OHLCvsPeriod, flags) == 72);
using OHLCvsPeriodList = QList<OHLCvsPeriod>;

// Bars of all five units of the data set, appended to `list` in the order year,
// quarter, month, week, day, each unit by ascending date. Items whose names are
// not bar names, whose date does not exist or whose record is shorter than 44
// bytes are passed over. Returns the number of bars appended (0 for a void
// field or a data set without bars).
int DStoreExtract_OHLCvsItems(const DovraField& dataset, OHLCvsPeriodList& list);

// The same bars straight from a data set's page file (the store file whose root's
// children are the data set's items), without loading it as a tree: what
// DStoreExtract_OHLCvsItems gives for the data set paged in from that file.
// Returns -1 (list untouched, `why` set) for a file a load would refuse.
int DStoreExtract_OHLCvsPageFile(const QString& pageFile, OHLCvsPeriodList& list, QString* why = nullptr);

// What a data set holds, without building its bars.
struct OHLCvsLimits {
    int nItems = 0;          // stored bar records that hold a price (year, month and day items)
    // Earliest and latest period start among them, 0 when none. Whole days, so
    // the framework's date and its normalised form (DATE2Normalised) coincide.
    double dFirst = 0.0;
    double dLast = 0.0;
    QString units;           // the units the extraction gives, e.g. "Year, Quarter, Month, Week & Day"
};
// Fills `limits`; returns its item count.
int DStoreExtract_OHLCvsLimits(const DovraField& dataset, OHLCvsLimits& limits);

// ---- the building blocks, usable without a data tree

// One stored record with the start of its period as yyyymmdd.
struct VantroStoredPeriod {
    int32_t ymd = 0;
    StoredBar bar;
};
// The stored records of one data set by level; dates must be valid.
struct VantroStoredBars {
    std::vector<VantroStoredPeriod> years;
    std::vector<VantroStoredPeriod> months;
    std::vector<VantroStoredPeriod> days;
};
// Reads the bar items of a data set (see DStoreExtract_OHLCvsItems for what is
// passed over). Returns false for a void field.
bool Vantrostore_ReadStoredBars(const DovraField& dataset, VantroStoredBars& out);
// The same from a page file (see DStoreExtract_OHLCvsPageFile); false, with
// `out` in no defined state, for a file a load would refuse.
bool Vantrostore_ReadStoredBarsFile(const QString& pageFile, VantroStoredBars& out, QString* why = nullptr);
// Builds the bars of all units (rules above). The records may come in any
// order; of two records for the same period the first one counts.
int Vantrostore_BuildPeriods(const VantroStoredBars& stored, OHLCvsPeriodList& list);

// ---- the bars as they stood at the end of a day (market replay)

// A coarse bar of a list whose period holds the day, as the bars up to that day
// build it: its index in the list and the bar, or `dropped` when none of them lies
// in its period.
struct OHLCvsPeriodCut {
    size_t index = 0;
    bool dropped = false;
    OHLCvsPeriod bar;
};
// The week, month, quarter and year bars of `bars` (a list as the extraction gives
// it) whose periods hold `cursor` (the framework's date; a bar dated on or before it
// lies up to it), built by the rules above from the bars up to the cursor only: a
// week or month from its days up to the cursor, a quarter or year from its month
// bars before the cursor's month and that month as built here. A bar of another
// unit, or dated after the cursor, is never given, nor one that comes out as the
// list holds it; the rest in list order. An empty answer: the list as it is.
std::vector<OHLCvsPeriodCut> Vantrostore_CutPeriodsAt(const OHLCvsPeriod* bars, size_t count, double cursor);
// Whether two cuts give the same bars.
bool operator==(const OHLCvsPeriodCut& a, const OHLCvsPeriodCut& b);
// Where each unit's bars lie in a list made of one run of bars per unit, each run in
// date order (as the extraction gives it): [begin, end) per unit letter Y, Q, M, W, D
// (empty for a unit without bars).
struct OHLCvsUnitRuns {
    size_t begin[5] = {};
    size_t end[5] = {};
    // Where the last cut's reading started in each run: the next search starts there
    // (a replay step moves it a little) instead of halving the whole run.
    size_t near[5] = {};
};
// The runs of `bars`; false for a list not so made (a unit in two runs, a date below
// the one before it in its run, a date that is no number, another unit letter).
bool Vantrostore_UnitRuns(const OHLCvsPeriod* bars, size_t count, OHLCvsUnitRuns& runs);
// Vantrostore_CutPeriodsAt's answer for a list of those runs, read from the bars of
// each run dated near the cursor only (found by searching outward from where the last
// cut's were, `runs.near`, which it updates): a replay step costs the same whatever the
// length of the history.
std::vector<OHLCvsPeriodCut> Vantrostore_CutPeriodsAtRuns(const OHLCvsPeriod* bars, size_t count,
                                                          OHLCvsUnitRuns& runs, double cursor);

// Date arithmetic used by the extraction (proleptic Gregorian calendar).
// The framework's date (days since 30 Dec 1899) of a yyyymmdd day.
double Vantrostore_DateFromYmd(int32_t ymd);
// True when yyyymmdd names an existing day in the years 100 to 9999.
bool Vantrostore_IsValidYmd(int32_t ymd);
