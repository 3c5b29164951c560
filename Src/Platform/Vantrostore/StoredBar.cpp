/*
 * Converts bars to and from their packed little-endian bytes; both directions use the same fixed
 * offsets, so a change to one must be made in the other.
 */
#include "StoredBar.h"
#include <QtEndian>
#include <cstring>

namespace {
// The doubles start at offsets such as 4 and 12, so they go through Qt's endian helpers, which
// accept unaligned addresses.
double GetF64(const unsigned char* p) { return qFromLittleEndian<double>(p); }
int32_t GetI32(const unsigned char* p) { return qFromLittleEndian<int32_t>(p); }
void PutF64(unsigned char* p, double v) { qToLittleEndian<double>(v, p); }
void PutI32(unsigned char* p, int32_t v) { qToLittleEndian<int32_t>(v, p); }
}

bool StoredBar_Decode(const void* data, int size, StoredBar& bar)
{
    if (!data || size < kStoredBarSize)
        return false;
    const auto* p = static_cast<const unsigned char*>(data);
    bar.nDate = GetI32(p);
    bar.dOpen = GetF64(p + 4);
    bar.dHigh = GetF64(p + 12);
    bar.dLow = GetF64(p + 20);
    bar.dClose = GetF64(p + 28);
    bar.dVolume = GetF64(p + 36);
    // Sizes 45 to 55 count as having no short position, and both short fields are reset so a
    // reused bar keeps no old values.
    bar.bHasShorts = size >= kStoredBarShortsSize;
    bar.dShorts = bar.bHasShorts ? GetF64(p + 44) : 0.0;
    bar.nShortsShare = bar.bHasShorts ? GetI32(p + 52) : 0;
    return true;
}

QByteArray StoredBar_Encode(const StoredBar& bar)
{
    QByteArray out(bar.bHasShorts ? kStoredBarShortsSize : kStoredBarSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    PutI32(p, bar.nDate);
    PutF64(p + 4, bar.dOpen);
    PutF64(p + 12, bar.dHigh);
    PutF64(p + 20, bar.dLow);
    PutF64(p + 28, bar.dClose);
    PutF64(p + 36, bar.dVolume);
    if (bar.bHasShorts) {
        PutF64(p + 44, bar.dShorts);
        PutI32(p + 52, bar.nShortsShare);
    }
    return out;
}
