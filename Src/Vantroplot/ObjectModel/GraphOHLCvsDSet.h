#pragma once
// The price bars of every period unit that the charts of one stack share.
//
// The view builds one set from the store's extraction of a data set (FromDataset,
// or AssignPeriods with an extracted list: every unit, each bar dated by the start
// of its period, years first and days last), latches it into the stack, which latches it into every pane; each pane has
// the set replay its bars into every series (LoadOHLCvsDSet), while market replay is
// on as they stood at the end of the replay cursor's day. The set is
// reference-counted: the stack and every pane hold one reference.
//
// The stack's latch is one pass (LatchPass) over its panes: in it a series may take
// copies of the items of one the same bars were loaded into earlier in the pass
// (GraphDSeries::FillAsCopyOf) instead of replaying and recalculating them. The pass
// remembers those series only while it is open, and only for the bars as they stood
// then: every change to the list renews the set's revision (Revision), and so does
// handing the list out writable. User-interface thread only.
#include "ObjectModel/GraphObject.h"
#include "DovrauiDate.h"
#include "StoreExtract.h"
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <optional>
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
    // order (AppendOHLCvs) and sets recalculation bits 0x012 on it. In an open pass
    // the series may copy one loaded earlier in it instead (same items as a result).
    // With a replay cursor the records are the bars as they stood at its end: each
    // coarse bar whose period holds it built from the bars up to it (ReplayCuts), so
    // no bar the series shows tells a later value.
    GraphDSeries* LoadOHLCvsDSet(GraphDSeries* series, std::optional<double> replayCursor = std::nullopt) const;
    // The coarse bars that a replay cursor there shows otherwise than the list
    // (Vantrostore_CutPeriodsAt); kept for the last cursor asked while the list stays.
    const std::vector<OHLCvsPeriodCut>& ReplayCuts(double cursor) const;

    // Open while it lives (passes may nest: the outermost one ends it). The series
    // loaded in it must outlive it.
    class LatchPass
    {
    public:
        explicit LatchPass(const GraphOHLCvsDSet* set);
        ~LatchPass();
        LatchPass(const LatchPass&) = delete;
        LatchPass& operator=(const LatchPass&) = delete;

    private:
        const GraphOHLCvsDSet* m_set;
    };

    const QString& GetTag() const { return m_tag; }
    const List& GetOHLCvsDataset() const { return m_bars; }
    // Writable: the revision moves on, as the caller may change the bars.
    List& GetOHLCvsDataset()
    {
        ++m_revision;
        return m_bars;
    }
    // Moves on with every change to the list (and every writable hand-out of it).
    uint64_t Revision() const { return m_revision; }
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
    uint64_t m_revision = 0;
    // The open pass: its depth and the series loaded by replay in it, each with the
    // revision it was loaded at and its items stamp right after (a copy is taken only
    // from a series nothing has changed since).
    struct Loaded
    {
        GraphDSeries* series;
        uint64_t revision;
        uint64_t cutStamp;
        uint64_t itemsStamp;
    };
    mutable int m_passDepth = 0;
    mutable std::vector<Loaded> m_passLoaded;
    // ReplayCuts' answer for one cursor and revision, and the list with it applied
    // (what a load at that cursor replays; made when a load first needs it); the stamp
    // moves on whenever the cuts differ from the ones before (0: the list as it is).
    struct ReplayView
    {
        bool known = false;
        double cursor = 0.0;
        uint64_t revision = 0;
        std::vector<OHLCvsPeriodCut> cuts;
        bool barsMade = false;
        List bars;
        uint64_t stamp = 0;
    };
    mutable ReplayView m_replay;
    mutable uint64_t m_replayStamps = 0;
    // The list's runs per unit (Vantrostore_UnitRuns) for one revision.
    struct Runs
    {
        bool known = false;
        bool made = false;
        uint64_t revision = 0;
        OHLCvsUnitRuns runs;
    };
    mutable Runs m_runs;
    const List& replayBars() const;
};
