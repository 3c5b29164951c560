/*
 * Merges bars and descriptive attributes of one price store into another, pairing data sets by
 * name. PersonalMerge_Merge indexes the source sets, walks the destination sets and hands each
 * pair to PersonalMerge_MergeDataSet, which merges descriptions first and then the bar tree from
 * the year level down. Only what differs is written, and the summary counts those writes, so a
 * pair that already agrees counts as a pair but not as a changed data set. Items found only in the
 * destination are kept.
 */
#include "PersonalMerge.h"

#include "PriceImport.h"
#include "Qelpevent.h"
#include "StoreMerge.h"
#include "StoredBar.h"
#include "VantroMgr.h"

#include <QHash>
#include <QUrl>
#include <cmath>

namespace PersonalMerge_detail {

const QString kOverwrite = QStringLiteral("Overwrite");

// Accepts a record longer than kStoredBarSize, since later bytes may follow the values; a shorter
// one counts as no bar at all.
bool IsWholeBar(const DovraData& data)
{
    const int type = data.c_type();
    return (type == DovraType_Bars || type == DovraType_Blob) && data.c_size() >= kStoredBarSize;
}

// The record with each value the store cannot hold (NaN, infinities, magnitudes
// beyond kStoredBarMaxValue) made missing: an absurd number in the source store is
// not carried into this one. Bytes past the values stay as they are.
DovraData SaneRecord(const DovraData& record)
{
    StoredBar bar;
    QByteArray bytes = record.c_blob();
    if (!StoredBar_Decode(bytes, bar))
        return record;
    bool changed = false;
    for (double* v : {&bar.dOpen, &bar.dHigh, &bar.dLow, &bar.dClose, &bar.dVolume}) {
        // Written as a negated «<=» because every comparison with NaN is false: a plain «>» would
        // let NaN through. A value already marked missing is skipped and does not count as a
        // change.
        if (*v != kStoredBarNoValue && !(std::fabs(*v) <= kStoredBarMaxValue)) {
            *v = kStoredBarNoValue;
            changed = true;
        }
    }
    // An unchanged record goes back as it came, not encoded anew, so its bytes stay identical to
    // the source's.
    if (!changed)
        return record;
    const QByteArray encoded = StoredBar_Encode(bar);
    bytes.replace(0, encoded.size(), encoded);   // never longer than what was decoded
    return DovraData(bytes, record.c_type());
}

// The bar items of source at the unit's level into destin, then the levels below.
// Counts the records written. An item is added only with a whole record or with
// something below it, so a short source record never leaves an empty bar behind.
void MergeLevel(const DovraField& source, const DovraField& destin, char16_t unit, PersonalMergeSummary& out)
{
    // Zero below the lowest level, which ends the recursion.
    const char16_t next = StoredBar_LevelBelow(unit);
    destin.r_Desc().SetPermissions(DovraPerm_Items, 0);
    const int n = source.GetCount();
    for (int i = 0; i < n; ++i) {
        const DovraField s = source.Child(i);
        if (!ZQStore_IsBarItemName(s.GetName(), unit))
            continue;
        const bool whole = IsWholeBar(s.r_data());
        const DovraData record = whole ? SaneRecord(s.r_data()) : DovraData(s.r_data());
        DovraField d = destin.SelectItem(s.GetName());
        if (!d) {
            DovraField fresh(s.GetName());
            // The levels below are merged into the detached item first, because only then is it
            // known whether the item has any content and may be added.
            if (next)
                MergeLevel(s, fresh, next, out);
            if (!whole && fresh.GetCount() == 0)
                continue;
            // From here on d is the item inside the destination; the record must be written there
            // and not to fresh.
            d = destin.r_Desc().PushBack(fresh);
        } else if (next) {
            MergeLevel(s, d, next, out);
        }
        // Compares with the cleaned record, not the raw one. Otherwise a source bar with an absurd
        // value would differ from its stored copy and be written and counted again at every merge.
        if (whole && d.r_data() != record) {
            d.r_data() = record;
            ++out.nBars;
        }
    }
}

// Runs only if the destination set carries a nonzero "Overwrite" attribute. Bars do not depend on
// it: MergeLevel replaces differing records either way.
void MergeDescriptions(const DovraField& source, const DovraField& destin, PersonalMergeSummary& out)
{
    const DovraField overwrite = destin.r_Attr().SelectItem(kOverwrite);
    if (!overwrite || overwrite.r_data().c_uint() == 0)
        return;
    const QStringList& keys = PersonalMerge_DescriptiveKeys();
    for (int k = 0; k < keys.size(); ++k) {
        const QString value = source.r_Attr().SelectItem(keys[k]).r_data().c_wstr();
        // An empty source value never clears a description in the destination.
        if (value.isEmpty())
            continue;
        // Key 0 is the stock's name, which is free text; all later keys must hold web addresses.
        // The refusal names the data set and the key, and quotes at most 128 characters of the
        // value.
        if (k > 0 && !PersonalMerge_IsWebAddress(value)) {
            out.refused << QStringLiteral("%1@%2: %3").arg(destin.GetName(), keys[k], value.left(128));
            continue;
        }
        const DovraField d = destin.r_Attr().SelectItem(keys[k]);
        // The type is compared too, so the same text stored under another type is written again as
        // a string.
        if (d && d.r_data().c_type() == DovraType_WStr && d.r_data().c_wstr() == value)
            continue;
        destin.r_Attr().DeclareItem(keys[k], DovraData(value), 1);
        ++out.nAttributes;
    }
}

} // namespace PersonalMerge_detail

// StockName must stay first: MergeDescriptions skips the address check for index 0 only.
const QStringList& PersonalMerge_DescriptiveKeys()
{
    static const QStringList keys{QStringLiteral("StockName"),     QStringLiteral("StockHPageURL"),
                                  QStringLiteral("StockWikiURL"),  QStringLiteral("StockBlog1URL"),
                                  QStringLiteral("StockBlog2URL"), QStringLiteral("StockStat1URL"),
                                  QStringLiteral("StockStat2URL")};
    return keys;
}

// Needs a scheme and a host: «page.html» has no scheme and «mailto:» is not a web scheme, so both
// are refused.
bool PersonalMerge_IsWebAddress(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

std::unique_ptr<VantroMgr> PersonalMerge_OpenSource(const QString& path, const QString& module)
{
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    if (!mgr) {
        const Qelpevent* last = GetQelpevent();
        Qelpevent ev = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
        ev.Module_(module).Message(QStringLiteral("Cannot open the merge source %1").arg(path));
        // The text of the earlier event is taken over before ClearQelpevent, so the reason for the
        // failure stays in the new error.
        if (last)
            ev.Message(last->Text().simplified());
        ClearQelpevent();
        ev.Advice(QStringLiteral("Nothing was merged")).Throw(true);
    }
    return mgr;
}

PersonalMergeSummary PersonalMerge_MergeDataSet(const DovraField& source, const DovraField& destin)
{
    PersonalMergeSummary out;
    if (!source || !destin)
        return out;
    out.nPairs = 1;
    PersonalMerge_detail::MergeDescriptions(source, destin, out);
    PersonalMerge_detail::MergeLevel(source, destin, u'Y', out);
    // Refused descriptions alone do not make a changed data set; they still reach the caller
    // through the summary.
    if (out.nBars > 0 || out.nAttributes > 0) {
        out.nDataSets = 1;
        out.sLastSource = Dovra_GetPath(source);
        out.sLastDestin = Dovra_GetPath(destin);
    }
    return out;
}

PersonalMergeSummary PersonalMerge_Merge(const DovraField& source, const DovraField& destin, VantroMgr* mgr,
                                         bool bars)
{
    PersonalMergeSummary out;
    if (!source || !destin)
        return out;
    // The first source data set of each name.
    QHash<QString, DovraField> sources;
    PriceImport_ForEachDataSet(source, [&](const DovraField& set) {
        // Names must match exactly, including case. A later source set with a name already seen is
        // ignored, while several destination sets of one name each merge from the same source.
        if (!sources.contains(set.GetName()))
            sources.insert(set.GetName(), set);
    });
    PriceImport_ForEachDataSet(destin, [&](const DovraField& set) {
        const DovraField s = sources.value(set.GetName());
        if (!s)
            return;
        ++out.nPairs;
        // Without bars the call only counts pairs and writes nothing: source sets A and B against
        // destination sets A, A and C give 2.
        if (!bars)
            return;
        PriceImport_WriteDataSet(mgr, set, out.failed, [&] {
            const PersonalMergeSummary one = PersonalMerge_MergeDataSet(s, set);
            out.nBars += one.nBars;
            out.nAttributes += one.nAttributes;
            out.refused += one.refused;
            // Refusals are added before this test, so they are reported even for a set in which
            // nothing was written. The returned value tells PriceImport_WriteDataSet whether the
            // set was changed.
            if (one.nDataSets == 0)
                return false;
            ++out.nDataSets;
            out.sLastSource = one.sLastSource;
            out.sLastDestin = one.sLastDestin;
            return true;
        });
    });
    return out;
}
