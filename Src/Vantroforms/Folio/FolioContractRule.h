#pragma once
// The one rule for a contract's quantity, unit price and date, whichever road
// the contract comes in by: a broker or dividend file, the contract and
// modelled-trade dialogs, a paste, a "WSModelTradePost" request. Each road
// turns a fault into its own refusal (a listed bad line, an error event).
//
//   quantity    a whole number of units from 0 to kFolioQtyMax (every whole
//               number up to it is exact in a double);
//   unit price  a finite number, not negative;
//   date        a day of the years 1900 to 9999 (day numbers since 1899-12-30
//               with the time of day as fraction).
//
// "No value" is kFolioNoValue (the system's lowest double, as a broker line
// holds what it lacks): it passes, since no such value is written. Pure
// functions of their arguments, any thread.
#include <QString>

#include <cfloat>

inline constexpr double kFolioNoValue = -DBL_MAX;
inline constexpr double kFolioQtyMax = 1e15;
inline constexpr int kFolioFirstYear = 1900;
inline constexpr int kFolioLastYear = 9999;

// Empty when the three keep the rule; otherwise the first fault, naming the
// value and what it breaks ("quantity -100 is not a whole number of units
// from 0 to 1e+15").
QString FolioContractFault(double qty, double unitPrice, double date);

// The date rule for a reader that has a year before it has a day: empty for
// the years 1900 to 9999, otherwise the fault.
QString FolioYearFault(int year);
