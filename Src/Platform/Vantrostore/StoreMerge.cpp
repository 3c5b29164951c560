/*
 * Merges the year, month and day bar items of one data tree into another. The entry point checks
 * its arguments and looks for overlapping trees, then a recursive walk pairs children by name. A
 * child new to the target is appended; a matched pair has its records merged and its next level
 * walked. Records are decoded, merged value by value, and written back when something changed.
 */
#include "StoreMerge.h"
#include "DovraField.h"
#include "StoredBar.h"
#include <algorithm>

namespace StoreMerge_detail {

bool ReadBar(const DovraData& data, StoredBar& bar)
{
    const int type = data.c_type();
    if ((type != DovraType_Bars && type != DovraType_Blob) || data.c_size() < kStoredBarSize)
        return false;
    // The size is capped at 56 before it is narrowed to int, so a very long blob still decodes
    // from its leading bytes.
    return StoredBar_Decode(data.c_vBlob(), int(std::min<qsizetype>(data.c_size(), kStoredBarShortsSize)), bar);
}

// Writes the source record's values into the target record.
void MergeRecord(const DovraField& target, const DovraField& source)
{
    StoredBar src;
    if (!ReadBar(source.r_data(), src))
        return;
    DovraData tdata = target.r_data();
    StoredBar dst;
    if (!ReadBar(tdata, dst)) {
        tdata = DovraData(source.r_data());
        return;
    }
    const qsizetype oldSize = tdata.c_size();
    bool changed = false;
    auto take = [&](double& to, double from) {
        // An unset source value, such as a volume of 0 or a NaN, leaves the target's value alone;
        // an equal one does not count as a change.
        if (StoredBar_IsSet(from) && to != from) {
            to = from;
            changed = true;
        }
    };
    take(dst.dOpen, src.dOpen);
    take(dst.dHigh, src.dHigh);
    take(dst.dLow, src.dLow);
    take(dst.dClose, src.dClose);
    take(dst.dVolume, src.dVolume);
    if (src.bHasShorts && src.dShorts != 0.0
        && (!dst.bHasShorts || dst.dShorts != src.dShorts || dst.nShortsShare != src.nShortsShare)) {
        dst.bHasShorts = true;
        dst.dShorts = src.dShorts;
        dst.nShortsShare = src.nShortsShare;
        changed = true;
    }
    if (!changed)
        return;
    const QByteArray encoded = StoredBar_Encode(dst);
    // A 60-byte target encodes to 56 bytes and keeps its last 4; a 44-byte target that gains a
    // short position grows to 56.
    if (oldSize > encoded.size()) {
        // Keep any bytes past the record as they were.
        QByteArray whole(tdata.c_vBlob(), oldSize);
        std::copy(encoded.begin(), encoded.end(), whole.begin());
        tdata.Recreate(tdata.c_type(), whole.constData(), whole.size());
    } else {
        tdata.Recreate(tdata.c_type(), encoded.constData(), encoded.size());
    }
}

int MergeLevel(const DovraField& target, const DovraField& source, char16_t unit)
{
    // Counts across levels: an existing year that gains two months adds 3, while an appended year
    // adds 1 whatever it contains.
    int merged = 0;
    const int n = source.GetCount();
    for (int i = 0; i < n; ++i) {
        const DovraField item = source.Child(i);
        const QString name = item.GetName();
        if (!ZQStore_IsBarItemName(name, unit))
            continue;
        const DovraField existing = target.SelectItem(name);
        if (existing.IsVoid()) {
            target.Append(item);
        } else {
            MergeRecord(existing, item);
            if (const char16_t next = StoredBar_LevelBelow(unit))
                merged += MergeLevel(existing, item, next);
        }
        ++merged;
    }
    return merged;
}

} // namespace StoreMerge_detail

int ZQStore_MergeOHLCvsItems(const DovraField& target, const DovraField& source, char16_t unit)
{
    if (target.IsVoid() || source.IsVoid())
        return -1;
    // Folded to upper case because the check below accepts capitals only.
    if (unit >= u'a' && unit <= u'z')
        unit = char16_t(unit - (u'a' - u'A'));
    if (unit != u'Y' && unit != u'M' && unit != u'D')
        return -1;
    if (target == source)
        return 0;
    // Source bars appended to the target while walking must not be walked again
    // when the target lies inside the source: merge from a copy then.
    for (DovraField up = target; !up.IsVoid(); up = up.GetParent())
        if (up == source)
            return StoreMerge_detail::MergeLevel(target, source.Clone(), unit);
    return StoreMerge_detail::MergeLevel(target, source, unit);
}
