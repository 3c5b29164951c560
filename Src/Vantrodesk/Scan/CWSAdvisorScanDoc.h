#pragma once
// CWSAdvisorScanDoc: the document of a scan window. It stands for one scan node
// of the workspace, keeps which mapped scan script the scan runs, and walks the
// price data sets below one folder of an attached product store, one per step:
// the store's own paging loads the data set (no copy of its rules) or, when all
// its bars are in its page file, they are read from that file without building
// its tree; its bars are extracted once into the step's bar set, and a data set the step paged in is
// unloaded again at once, so a whole market is scanned holding one data set's
// bars at a time. A data set whose page file cannot be loaded (or whose bars are
// refused) is reported and skipped; the store never writes a page file it could
// not read. The document never runs a script and draws nothing.
//
// Ownership: the workspace owns the nodes and the attached stores; the document
// owns its walker, its two bar sets and one more reference on the step's bar set.
// Threads: user-interface thread only (the reader thread touches no tree, store
// or bar set: it reads files into bar lists of its own). "No value": step -1 (no walk, walk ended
// or failed), a null bar set, empty paths.
#include "DovraField.h"
#include "StoreExtract.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <memory>

class GraphOHLCvsDSet;
class VantroMgr;
class CWSAdvisorScanAhead;
struct CWSAdvisorScanRead;
class VantroRecurs;

class CWSAdvisorScanDoc
{
public:
    explicit CWSAdvisorScanDoc(VantroMgr* workspace);
    ~CWSAdvisorScanDoc();
    CWSAdvisorScanDoc(const CWSAdvisorScanDoc&) = delete;
    CWSAdvisorScanDoc& operator=(const CWSAdvisorScanDoc&) = delete;

    // Opens "%i:%i" (manager, scan node position). A failure is reported (module
    // "CWSAdvisorScanDoc::OnOpenDocument") and false returned.
    bool OnOpenDocument(const QString& path);
    // Binds a node directly (tests, benchmarks); declares the script attributes.
    void SetNode(const DovraField& node);
    DovraField Node() const { return m_node; }
    VantroMgr* Workspace() const { return m_workspace; }

    // The scan node's name, "*" while modified.
    QString GetTitle() const;
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true);
    std::function<void(const QString&)> onTitleChanged;

    // Sets the scan script from its path in an attached advisor map (root name
    // first). Raises, changing nothing, when no advisor map is attached or the
    // map has no node at the path.
    void AttachNewScanScript(const QString& scriptPath);
    // The scan script's text for a run: "EAdvisorScan" is resolved in the attached
    // maps again (the stored "EAdvisorFile" is only shown), the file must pass the
    // mapped-script rule and hold at most 200000 bytes. Raises when refused.
    QByteArray LoadScanScript(QString* file = nullptr) const;   // `file`: the file read
    QString ScanScriptPath() const { return m_scriptPath; }
    QString ScanScriptFile() const { return m_scriptFile; }

    // Sets up the walk over the folder (root name first): 0 on success or when a
    // walk is already set up, -1 on failure (see the texts in the source).
    int InitDatasetScan(const QString& folderPath);
    // Delivers the next data set: binds `dataset`, builds its bar set and returns
    // the step count (1 for the first), or -1 at the end or on failure.
    int GetNextScanDataset(DovraField& dataset);
    // Forgets the walk, the store and the bar set; the step count becomes 0.
    void ResetDatasetScan();
    // The bar set of the data set last delivered (null when none); not owned.
    GraphOHLCvsDSet* OHLCvsDSetFactory() const { return m_bars; }

    QString CurrentDatasetPath() const { return m_datasetPath; }
    QString BarSetPath() const { return m_barSetPath; }
    int StepCount() const { return m_steps; }
    // Data sets passed over since the walk was set up (unreadable page file,
    // refused bars); each was reported.
    int SkippedCount() const { return m_skipped; }
    bool HasWalk() const { return m_walker != nullptr; }

    // Called with the data set's path when a step is about to wait for the reader
    // thread to finish reading its bars (a loaded machine), so the window can say so.
    std::function<void(const QString&)> onReadWait;
    // Test equipment: called on the reader thread before each read (empty: nothing).
    static void SetReadHook(std::function<void()> hook);

private:
    void releaseBars();
    // The walk's next data set (void at the end), the walker moved past it.
    DovraField walkToNext();
    // Queues the walk's next data sets up to the read-ahead depth.
    void fillAhead();
    // One data set: its bars read ahead when still current, else paged in,
    // extracted, unloaded when this step paged it in.
    GraphOHLCvsDSet* loadBars(const DovraField& item, std::shared_ptr<CWSAdvisorScanRead> read);
    // Its bars into m_periods: from its page file alone when the store names one
    // (VantroMgr::PageFile), else paged in and unloaded again.
    void extractPeriods(const DovraField& item);
    // A bar set to fill: one of the document's own that nobody else holds any
    // more, so that its storage is filled again rather than fresh memory touched.
    GraphOHLCvsDSet* reusableBarSet();

    VantroMgr* m_workspace;
    DovraField m_node;
    std::unique_ptr<VantroRecurs> m_walker;
    VantroMgr* m_store = nullptr;
    QString m_datasetPath;
    QString m_scriptPath;
    QString m_scriptFile;
    QString m_barSetPath;
    GraphOHLCvsDSet* m_bars = nullptr;
    // Two, as the stack still holds the last step's set while the next is filled;
    // each holds one reference of the document's.
    std::array<GraphOHLCvsDSet*, 2> m_barSets{};
    OHLCvsPeriodList m_periods;   // the extraction's list, kept for its capacity
    DovraField m_top;             // the scanned folder
    // The reader thread (started at the first step) and the data sets queued
    // ahead, in walk order, each with its read (null: no page file named).
    std::unique_ptr<CWSAdvisorScanAhead> m_reader;
    struct Ahead {
        DovraField item;
        std::shared_ptr<CWSAdvisorScanRead> read;
    };
    std::deque<Ahead> m_ahead;
    int m_steps = 0;
    int m_skipped = 0;
    bool m_modified = false;
};
