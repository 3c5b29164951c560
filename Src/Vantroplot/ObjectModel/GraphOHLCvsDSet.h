#pragma once
// The price bars of every period unit that the charts of one stack share.
//
// The view builds one set (AppendOHLCvsDSet per bar of every unit, all units in one
// list), latches it into the stack, which latches it into every pane; each pane has
// the set replay its bars into every series (LoadOHLCvsDSet). The set is
// reference-counted: the stack and every pane hold one reference.
#include "ObjectModel/GraphObject.h"
#include "DovrauiDate.h"
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

class GraphDSeries;

// One bar: 88 bytes, little-endian, the stored and archived record.
// Reserved bytes are written as zeros and never read.
struct OHLCvsDSet
{
    char16_t unit = 0;              // 'Y', 'Q', 'M', 'W' or 'D'
    char16_t reserved0[3] = {0, 0, 0};
    double date = 0.0;              // DATE
    double open = 0.0;
    double close = 0.0;
    double high = 0.0;
    double low = 0.0;
    double volume = 0.0;
    double reserved1 = 0.0;
    double shorts = 0.0;            // reported short position
    int32_t flags = 0;              // passed through to the series
    int32_t reserved2[3] = {0, 0, 0};
};
static_assert(sizeof(OHLCvsDSet) == 88);
static_assert(offsetof(OHLCvsDSet, date) == 8);
static_assert(offsetof(OHLCvsDSet, open) == 16);
static_assert(offsetof(OHLCvsDSet, close) == 24);
static_assert(offsetof(OHLCvsDSet, high) == 32);
static_assert(offsetof(OHLCvsDSet, low) == 40);
static_assert(offsetof(OHLCvsDSet, volume) == 48);
static_assert(offsetof(OHLCvsDSet, shorts) == 64);
static_assert(offsetof(OHLCvsDSet, flags) == 72);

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
