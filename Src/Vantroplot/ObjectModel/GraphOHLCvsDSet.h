#pragma once
// The price bars of every period unit that the charts of one stack share.
//
// The view builds one set from the store's extraction of a data set (FromDataset,
// or AssignPeriods with an extracted list: every unit, each bar dated by the start
// of its period, years first and days last), latches it into the stack, which latches it into every pane; each pane has
// the set replay its bars into every series (LoadOHLCvsDSet). The set is
// reference-counted: the stack and every pane hold one reference.
#include "ObjectModel/GraphObject.h"
#include "DovrauiDate.h"
#include "StoreExtract.h"
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

class GraphDSeries;

// One bar: the store's extracted period record (88 bytes, little-endian when
// stored and archived; reserved bytes written as zeros and never read), so that the
// store's period list becomes a bar set without conversion (AssignPeriods).
using OHLCvsDSet = OHLCvsPeriod;

inline constexpr int kOHLCvsDSetSize = 88;

// Raw record bytes (88, little-endian, reserved bytes zero) and back. Decoding
// refuses any other size or an unknown unit letter and leaves `out` untouched.
QByteArray OHLCvsDSet_Encode(const OHLCvsDSet& bar);
bool OHLCvsDSet_Decode(const char* data, qsizetype size, OHLCvsDSet& out);

class GraphOHLCvsDSet : public GraphObject
{
public:
    using List = std::vector<OHLCvsDSet>;

    explicit GraphOHLCvsDSet(const QString& tag);
    ~GraphOHLCvsDSet() override;

    // Note the argument order open, high, low, close (the record keeps open, close,
    // high, low).
    void AppendOHLCvsDSet(DATE date, char16_t unit, double open, double high, double low, double close,
                          double volume, double shorts, int flags);
    // Replaces the list with the store's extracted periods. A period of an unknown
    // unit refuses the whole list: the list is unchanged, the error event is recorded
    // as the thread's last (module "GraphOHLCvsDSet::AssignPeriods") and false returned.
    bool AssignPeriods(const OHLCvsPeriodList& periods);
    // A new set (its one reference is the caller's) holding the bars of every unit of
    // a data set as the store extracts them (DStoreExtract_OHLCvsItems).
    static GraphOHLCvsDSet* FromDataset(const QString& tag, const DovraField& dataset);
    // Null gives null. Deletes every item of the series, replays every record in list
    // order (AppendOHLCvs) and sets recalculation bits 0x012 on it.
    GraphDSeries* LoadOHLCvsDSet(GraphDSeries* series) const;

    const QString& GetTag() const { return m_tag; }
    const List& GetOHLCvsDataset() const { return m_bars; }
    List& GetOHLCvsDataset() { return m_bars; }
    int GetCount() const { return int(m_bars.size()); }
    void Reserve(qsizetype n) { m_bars.reserve(size_t(n)); }

    // Archive form: element count (32-bit little-endian) then the raw records.
    QByteArray Serialize() const;
    // Replaces the list from an archive. Checks the count against the size and every
    // record; on any fault the list is unchanged, the error event is recorded as the
    // thread's last (module "GraphOHLCvsDSet::Deserialize") and false returned.
    bool Deserialize(const QByteArray& archive);

private:
    QString m_tag;
    List m_bars;
};
