#pragma once
// The sample product store, made by a deterministic generator (a fixed seed and
// the standard's fully specified minstd generator, so the same call always
// writes the same bytes). It lies beside the sample workspace, in the folder
// the workspace's first "ZQStore" entry names, and holds one data set for
// every store path that the workspace's chart nodes name.
//
// Thread: any (touches only what it makes; it attaches the store to the list
// of attached stores while it writes). "No value": false with a last error event.
#include <QString>

struct ZQStoreSampleShape {
    int minYears = 5;             // each data set spans minYears .. maxYears of weekday bars
    int maxYears = 30;
    int lastYmd = 20261130;       // the last bar's day, yyyymmdd
    int firstChartYears = 25;     // at least this span for the first price chart's data set
    unsigned seed = 20261214u;
};

// Writes the store for the workspace file. An existing store is kept as it is
// with keepExisting, else refused.
bool ZQStore_WriteSample(const QString& workspacePath, const ZQStoreSampleShape& shape = ZQStoreSampleShape(),
                         bool keepExisting = false);

class DovraField;
// Appends `years` of weekday bars ending at lastYmd to a data set node: a
// random walk with drift from `seed`, with a ten-day gap when gap is set and
// short positions (56-byte records) when shorts is set. Returns the bar count.
int ZQStore_FillSampleBars(const DovraField& dataset, int years, int lastYmd, unsigned seed, bool gap, bool shorts);

// A large store for measurements at `folder` (the root named after it): `sets`
// price data sets, 250 per market and two markets per country; with years > 0
// each data set has a page file of that many years of weekday bars (not in the
// root file). False with a last error event.
bool ZQStore_WriteBulkStore(const QString& folder, int sets, int years);
