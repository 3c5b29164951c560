/*
 * Packs bars into fixed little-endian records and back, and keeps the shared bar list that is
 * replayed into chart series. Changes made to the list here move m_revision on; the unit runs, the
 * replay cuts and the series remembered in a pass are checked against it instead of being cleared.
 * A load with a cursor asks ReplayCuts first, and when there are cuts it feeds the series from the
 * cut copy that replayBars builds. While a LatchPass is open, a load first tries to copy a series
 * filled earlier from the same bars.
 */
#include "ObjectModel/GraphOHLCvsDSet.h"

#include "ObjectModel/GraphDSeries.h"
#include "Qelpevent.h"

#include <QtEndian>
#include <cstring>

namespace GraphOHLCvsDSet_detail {

bool isUnitLetter(char16_t c)
{
    return c == u'Y' || c == u'Q' || c == u'M' || c == u'W' || c == u'D';
}

void putDouble(char* at, double v)
{
    // Going through the integer bits gives the same bytes on a host of either byte order, and
    // memcpy needs no aligned address.
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    qToLittleEndian(bits, at);
}

double getDouble(const char* at)
{
    const quint64 bits = qFromLittleEndian<quint64>(at);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

}   // namespace GraphOHLCvsDSet_detail

QByteArray OHLCvsDSet_Encode(const OHLCvsDSet& bar)
{
    using namespace GraphOHLCvsDSet_detail;
    // The zero fill covers the bytes no field is written to: 2 to 7, 56 to 63 and 76 to 87.
    QByteArray out(kOHLCvsDSetSize, '\0');
    char* p = out.data();
    qToLittleEndian(quint16(bar.unit), p);
    putDouble(p + 8, bar.date);
    putDouble(p + 16, bar.open);
    putDouble(p + 24, bar.close);
    putDouble(p + 32, bar.high);
    putDouble(p + 40, bar.low);
    putDouble(p + 48, bar.volume);
    putDouble(p + 64, bar.shorts);
    qToLittleEndian(qint32(bar.flags), p + 72);
    return out;
}

bool OHLCvsDSet_Decode(const char* data, qsizetype size, OHLCvsDSet& out)
{
    using namespace GraphOHLCvsDSet_detail;
    if (!data || size != kOHLCvsDSetSize)
        return false;
    const char16_t unit = char16_t(qFromLittleEndian<quint16>(data));
    if (!isUnitLetter(unit))
        return false;
    OHLCvsDSet bar;
    bar.unit = unit;
    bar.date = getDouble(data + 8);
    bar.open = getDouble(data + 16);
    bar.close = getDouble(data + 24);
    bar.high = getDouble(data + 32);
    bar.low = getDouble(data + 40);
    bar.volume = getDouble(data + 48);
    bar.shorts = getDouble(data + 64);
    bar.flags = qFromLittleEndian<qint32>(data + 72);
    out = bar;
    return true;
}

GraphOHLCvsDSet::GraphOHLCvsDSet(const QString& tag) : m_tag(tag)
{
    SetObjectType(QStringLiteral("OHLCvsDSet"));
    m_bars.reserve(10);
}

GraphOHLCvsDSet::~GraphOHLCvsDSet() = default;

void GraphOHLCvsDSet::AppendOHLCvsDSet(DATE date, char16_t unit, double open, double high, double low, double close,
                                       double volume, double shorts, int flags)
{
    OHLCvsDSet bar;
    bar.unit = unit;
    bar.date = date;
    bar.open = open;
    bar.close = close;
    bar.high = high;
    bar.low = low;
    bar.volume = volume;
    bar.shorts = shorts;
    bar.flags = flags;
    m_bars.push_back(bar);
    ++m_revision;
}

bool GraphOHLCvsDSet::AssignPeriods(const OHLCvsPeriodList& periods)
{
    // The whole list is checked before the first bar is replaced, so a refusal leaves the revision
    // alone and the cached cuts stay usable.
    for (qsizetype i = 0; i < periods.size(); ++i)
        if (!GraphOHLCvsDSet_detail::isUnitLetter(periods[i].unit))
            return Qelpevent::MakeEvent(1).Module_(QELPEVENT_MODULE)
                .Message("Period %lld has no valid period unit", qlonglong(i)).SetLast();
    m_bars.assign(periods.cbegin(), periods.cend());
    ++m_revision;
    return true;
}

GraphOHLCvsDSet* GraphOHLCvsDSet::FromDataset(const QString& tag, const DovraField& dataset)
{
    OHLCvsPeriodList periods;
    DStoreExtract_OHLCvsItems(dataset, periods);
    auto* set = new GraphOHLCvsDSet(tag);
    set->AssignPeriods(periods);   // the extraction gives only the five units
    return set;
}

const std::vector<OHLCvsPeriodCut>& GraphOHLCvsDSet::ReplayCuts(double cursor) const
{
    ReplayView& v = m_replay;
    if (v.known && v.cursor == cursor && v.revision == m_revision)
        return v.cuts;
    // The runs depend on the list and not on the cursor, so moving the cursor over an unchanged
    // list works out only the cuts again.
    if (m_runs.revision != m_revision || !m_runs.known) {
        // Once per list: the extraction's list is read near the cursor only.
        m_runs.made = Vantrostore_UnitRuns(m_bars.data(), m_bars.size(), m_runs.runs);
        m_runs.revision = m_revision;
        m_runs.known = true;
    }
    std::vector<OHLCvsPeriodCut> cuts = m_runs.made
        ? Vantrostore_CutPeriodsAtRuns(m_bars.data(), m_bars.size(), m_runs.runs, cursor)
        : Vantrostore_CutPeriodsAt(m_bars.data(), m_bars.size(), cursor);
    // Equal cuts on an unchanged list keep the built bars and their stamp, so a cursor move that
    // alters no coarse bar costs no new copy of the list.
    if (!v.known || v.revision != m_revision || cuts != v.cuts) {
        v.bars.clear();
        v.barsMade = false;
        // The stamp has to be set before the move below empties `cuts`. The counter moves on only
        // for cuts that are not empty: after stamp 3, an empty answer gives 0 and the next
        // different one gives 4, so no stamp stands for two cut lists.
        v.stamp = cuts.empty() ? 0 : ++m_replayStamps;
        v.cuts = std::move(cuts);
    }
    v.known = true;
    v.cursor = cursor;
    v.revision = m_revision;
    return v.cuts;
}

const GraphOHLCvsDSet::List& GraphOHLCvsDSet::replayBars() const
{
    ReplayView& v = m_replay;
    if (!v.barsMade) {
        // Cuts come in list order: one walk copies the list with them applied.
        v.bars.clear();
        v.bars.reserve(m_bars.size());
        size_t next = 0;
        for (size_t i = 0; i < m_bars.size(); ++i) {
            // With five bars and cuts at index 0 (replaced) and 2 (dropped), the result is the cut
            // bar, then bars 1, 3 and 4. The index must rise from cut to cut: one that lies behind
            // `i` would never match and would hold up those after it.
            if (next < v.cuts.size() && v.cuts[next].index == i) {
                if (!v.cuts[next].dropped)
                    v.bars.push_back(v.cuts[next].bar);
                ++next;
            } else {
                v.bars.push_back(m_bars[i]);
            }
        }
        v.barsMade = true;
    }
    return v.bars;
}

GraphDSeries* GraphOHLCvsDSet::LoadOHLCvsDSet(GraphDSeries* series, std::optional<double> replayCursor) const
{
    if (!series)
        return nullptr;
    series->DeleteAllDSet();
    // A cursor that cuts nothing loads the plain list under stamp 0, so such a load and one
    // without a cursor can copy from each other.
    const bool cut = replayCursor && !ReplayCuts(*replayCursor).empty();
    const List& bars = cut ? replayBars() : m_bars;
    const uint64_t cutStamp = cut ? m_replay.stamp : 0;
    bool copied = false;
    if (m_passDepth > 0) {
        // The source must come from the same bars and cuts and be unchanged since its load. The
        // series itself is passed over because its items were deleted above. When FillAsCopyOf
        // refuses, the search goes on and may end in a normal replay.
        for (const Loaded& earlier : m_passLoaded)
            if (earlier.revision == m_revision && earlier.cutStamp == cutStamp && earlier.series != series
                && earlier.series->ItemsStamp() == earlier.itemsStamp && series->FillAsCopyOf(*earlier.series)) {
                copied = true;
                break;
            }
    }
    if (!copied) {
        // The counts per unit are passed on before the bars are appended. The unit code is used as
        // an index, so it must lie between 0 and 5.
        size_t perUnit[6] = {};
        for (const OHLCvsDSet& b : bars)
            ++perUnit[GraphDSeries_UnitCode(b.unit)];
        series->ExpectItems(bars.size(), perUnit);
        series->AppendBars(bars.data(), bars.size());
        if (m_passDepth > 0)
            m_passLoaded.push_back(Loaded{series, m_revision, cutStamp, series->ItemsStamp()});
    }
    series->SetRecalcMask(GRM_DSet | GRM_Client, 0);
    return series;
}

GraphOHLCvsDSet::LatchPass::LatchPass(const GraphOHLCvsDSet* set) : m_set(set)
{
    if (m_set)
        ++m_set->m_passDepth;
}

GraphOHLCvsDSet::LatchPass::~LatchPass()
{
    // The inner passes of a nest only lower the depth; at 0 the plain series pointers are dropped,
    // so none is kept beyond the outermost pass.
    if (m_set && --m_set->m_passDepth == 0)
        m_set->m_passLoaded.clear();
}

QByteArray GraphOHLCvsDSet::Serialize() const
{
    QByteArray out;
    out.reserve(4 + qsizetype(m_bars.size()) * kOHLCvsDSetSize);
    char count[4];
    qToLittleEndian(quint32(m_bars.size()), count);
    out.append(count, 4);
    for (const OHLCvsDSet& b : m_bars)
        out.append(OHLCvsDSet_Encode(b));
    return out;
}

bool GraphOHLCvsDSet::Deserialize(const QByteArray& archive)
{
    const QString module = QStringLiteral("GraphOHLCvsDSet::Deserialize");
    if (archive.size() < 4)
        return Qelpevent::MakeEvent(1).Module_(module).Message("Bar archive too short (%lld bytes)",
                                                               qlonglong(archive.size())).SetLast();
    const quint32 count = qFromLittleEndian<quint32>(archive.constData());
    const qsizetype expected = 4 + qsizetype(count) * kOHLCvsDSetSize;
    // For a count of 2 the size must be 180 bytes: 179 fails the division test (175 / 88 is 1) and
    // 181 fails the exact comparison. Testing before the reserve below keeps a false count from
    // asking for more memory than the archive's own size justifies.
    if (qsizetype(count) > (archive.size() - 4) / kOHLCvsDSetSize || archive.size() != expected)
        return Qelpevent::MakeEvent(1).Module_(module)
            .Message("Bar archive holds %lld bytes for %u records", qlonglong(archive.size()), count).SetLast();
    // Records are decoded into a local list that is swapped in after the last one succeeds, so a
    // bad record halfway through leaves the bars and the revision as they were.
    List bars;
    bars.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        OHLCvsDSet bar;
        if (!OHLCvsDSet_Decode(archive.constData() + 4 + qsizetype(i) * kOHLCvsDSetSize, kOHLCvsDSetSize, bar))
            return Qelpevent::MakeEvent(1).Module_(module).Message("Bar record %u has no valid period unit", i).SetLast();
        bars.push_back(bar);
    }
    m_bars.swap(bars);
    ++m_revision;
    return true;
}
