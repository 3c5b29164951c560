#pragma once
// Period unit of a bar, series or axis. Bars carry it as the letters Y, Q, M, W, D.
#include <QString>

enum EPUnits : int {
    EPUnits_Year = 1,
    EPUnits_Quarter = 2,
    EPUnits_Month = 3,
    EPUnits_Week = 4,
    EPUnits_Day = 5,
};

// "Year", "Quarter", "Month", "Week", "Day"; "PUnits?" for any other value
// (takes an int so that unchecked stored codes can be named too).
QString EPUnits_Name(int unit);
