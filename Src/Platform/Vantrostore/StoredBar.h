#pragma once
// The bar record stored under a data set's "Y%04d"/"M%02d"/"D%02d" items (data type 34).
// Little-endian, packed:
//   0  int32  date of the period's start, yyyymmdd
//   4  double open, 12 high, 20 low, 28 close, 36 volume          -> 44 bytes
//  44  double short position, 52 int32 share of the total issue in
//      thousandths of a percent                                    -> 56 bytes
// The lowest double marks a missing value; values of 1e-07 or less count as unset,
// and so do NaN, infinities and values beyond kStoredBarMaxValue.
#include <QByteArray>
#include <cfloat>
#include <cstdint>

struct StoredBar {
    int32_t nDate = 0;
    double dOpen = -DBL_MAX;
    double dHigh = -DBL_MAX;
    double dLow = -DBL_MAX;
    double dClose = -DBL_MAX;
    double dVolume = -DBL_MAX;
    double dShorts = 0.0;
    int32_t nShortsShare = 0;
    bool bHasShorts = false;   // the record was (or is to be) 56 bytes
};

// A 44-byte record of a period starting on yyyymmdd `ymd`.
inline StoredBar StoredBar_Make(int32_t ymd, double open, double high, double low, double close, double volume)
{
    StoredBar b;
    b.nDate = ymd;
    b.dOpen = open;
    b.dHigh = high;
    b.dLow = low;
    b.dClose = close;
    b.dVolume = volume;
    return b;
}

inline constexpr int kStoredBarSize = 44;
inline constexpr int kStoredBarShortsSize = 56;
inline constexpr double kStoredBarNoValue = -DBL_MAX;
inline constexpr double kStoredBarUnset = 1e-07;
// No price, volume or short position comes near it; larger values (a typo in a
// file, a broken exporter) would overflow the sums drawn from a series.
inline constexpr double kStoredBarMaxValue = 1e15;

// Decodes a record; false (and bar untouched) when fewer than 44 bytes are given.
// Records of 56 bytes or more also yield the short position.
bool StoredBar_Decode(const void* data, int size, StoredBar& bar);
inline bool StoredBar_Decode(const QByteArray& data, StoredBar& bar)
{
    return StoredBar_Decode(data.constData(), int(data.size()), bar);
}
// Encodes 44 bytes, or 56 when bar.bHasShorts.
QByteArray StoredBar_Encode(const StoredBar& bar);
// True when v holds a value (not missing, not unset, not absurd).
inline bool StoredBar_IsSet(double v) { return v > kStoredBarUnset && v <= kStoredBarMaxValue; }
