#include "CWSAdvisorScanDoc.h"
#include "VantroFiles.h"

#include "WSScriptMaps.h"
#include "WSWorkspace.h"

#include "ObjectModel/GraphOHLCvsDSet.h"

#include "Qelpevent.h"
#include "StoreExtract.h"
#include "VantroMgr.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
const QString kScriptKey = QStringLiteral("EAdvisorScan");
const QString kFileKey = QStringLiteral("EAdvisorFile");
const QString kInitModule = QStringLiteral("CWSAdvisorScanDoc::InitDatasetScan");
const QString kStepModule = QStringLiteral("CWSAdvisorScanDoc::GetNextScanDataset");
const QString kAttachModule = QStringLiteral("CWSAdvisorScanDoc::AttachNewScanScript");
const QString kLoadModule = QStringLiteral("CWSAdvisorScanDoc::LoadScanScript");
constexpr qint64 kScriptLimit = 200000;

bool HasAttr(const DovraField& item, const char* name)
{
    return item.r_Attr().Exists(QString::fromLatin1(name));
}

// Data sets read ahead of the step: enough to keep the reader busy while a
// script runs, few enough that the walk stays close to the step.
constexpr size_t kReadAhead = 4;

std::mutex g_readHookMutex;
std::function<void()> g_readHook;

std::function<void()> ReadHook()
{
    std::lock_guard lk(g_readHookMutex);
    return g_readHook;
}

} // namespace

namespace CWSAdvisorScanDoc_detail {

// Which file a path names: equal stamps, same file with the same content (an
// atomic save gives a new inode, a write in place new times).
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    timespec ctime{};
    bool operator==(const FileStamp& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
               && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

bool StampOf(const QString& path, FileStamp& stamp)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    return true;
}

} // namespace CWSAdvisorScanDoc_detail


// One data set's page file read ahead: the path is set on the user-interface
// thread before the read is queued, the rest by the reader before `done`.
struct CWSAdvisorScanRead {
    QString pageFile;
    OHLCvsPeriodList periods;
    CWSAdvisorScanDoc_detail::FileStamp stamp;
    bool read = false;   // the file was read whole and did not change meanwhile
    bool done = false;   // under the reader's mutex
};

// The reader thread: reads queued page files in order. It only reads files
// into the reads' own lists; lists given back are filled again (their memory
// is already touched).
class CWSAdvisorScanAhead
{
public:
    CWSAdvisorScanAhead() : m_thread([this] { main(); }) {}
    ~CWSAdvisorScanAhead()
    {
        {
            std::lock_guard lk(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void Post(std::shared_ptr<CWSAdvisorScanRead> read)
    {
        {
            std::lock_guard lk(m_mutex);
            m_queue.push_back(std::move(read));
        }
        m_wake.notify_all();
    }
    bool IsDone(const CWSAdvisorScanRead& read)
    {
        std::lock_guard lk(m_mutex);
        return read.done;
    }
    void Wait(CWSAdvisorScanRead& read)
    {
        std::unique_lock lk(m_mutex);
        m_doneCv.wait(lk, [&] { return read.done; });
    }
    // Forgets what is queued and not started.
    void Drop()
    {
        std::lock_guard lk(m_mutex);
        m_queue.clear();
    }
    void GiveBack(OHLCvsPeriodList&& list)
    {
        std::lock_guard lk(m_mutex);
        if (m_spare.size() < kReadAhead + 2)
            m_spare.push_back(std::move(list));
    }

private:
    void main()
    {
        std::unique_lock lk(m_mutex);
        for (;;) {
            m_wake.wait(lk, [&] { return m_quit || !m_queue.empty(); });
            if (m_quit)
                return;
            std::shared_ptr<CWSAdvisorScanRead> read = std::move(m_queue.front());
            m_queue.pop_front();
            OHLCvsPeriodList list;
            if (!m_spare.empty()) {
                list = std::move(m_spare.back());
                m_spare.pop_back();
            }
            lk.unlock();
            if (const std::function<void()> hook = ReadHook())
                hook();
            list.clear();
            using CWSAdvisorScanDoc_detail::StampOf;
            CWSAdvisorScanDoc_detail::FileStamp before, after;
            const bool ok = StampOf(read->pageFile, before) && DStoreExtract_OHLCvsPageFile(read->pageFile, list) >= 0
                            && StampOf(read->pageFile, after) && before == after;
            read->periods = std::move(list);
            read->stamp = before;
            read->read = ok;
            lk.lock();
            read->done = true;
            m_doneCv.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_doneCv;
    std::deque<std::shared_ptr<CWSAdvisorScanRead>> m_queue;
    std::vector<OHLCvsPeriodList> m_spare;
    bool m_quit = false;
    std::thread m_thread;   // last: started once the members above exist
};

CWSAdvisorScanDoc::CWSAdvisorScanDoc(VantroMgr* workspace) : m_workspace(workspace) {}

void CWSAdvisorScanDoc::SetReadHook(std::function<void()> hook)
{
    std::lock_guard lk(g_readHookMutex);
    g_readHook = std::move(hook);
}

CWSAdvisorScanDoc::~CWSAdvisorScanDoc()
{
    ResetDatasetScan();
    m_reader.reset();
    for (GraphOHLCvsDSet* set : m_barSets)
        if (set)
            set->Release();
}

bool CWSAdvisorScanDoc::OnOpenDocument(const QString& path)
{
    return Qelpevent_Guard(QStringLiteral("CWSAdvisorScanDoc::OnOpenDocument"), [&] {
        const std::optional<Qelpos> pos = WS_DocumentPosition(path);
        if (!pos || !m_workspace)
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QStringLiteral("CWSAdvisorScanDoc::OnOpenDocument"))
                .Message(QStringLiteral("Invalid scan document path [%1]").arg(path))
                .Throw();
        SetNode(m_workspace->Qelpos2Object(*pos, 1));
    });
}

void CWSAdvisorScanDoc::SetNode(const DovraField& node)
{
    ResetDatasetScan();
    m_node = node;
    m_modified = false;
    const DovraAttr attrs = m_node.r_Attr();
    m_scriptPath = attrs.DeclareItem(kScriptKey, DovraData(QString())).r_data().c_wstr();
    m_scriptFile = attrs.DeclareItem(kFileKey, DovraData(QString())).r_data().c_wstr();
    if (onTitleChanged)
        onTitleChanged(GetTitle());
}

QString CWSAdvisorScanDoc::GetTitle() const
{
    return m_node.GetName() + (m_modified ? QStringLiteral("*") : QString());
}

void CWSAdvisorScanDoc::SetModifiedFlag(bool modified)
{
    m_modified = modified;
    if (onTitleChanged)
        onTitleChanged(GetTitle());
}

void CWSAdvisorScanDoc::AttachNewScanScript(const QString& scriptPath)
{
    releaseBars();
    const QString root = Dovra_GetRootname(scriptPath);
    WSAdvisorMaps* maps = WS_AdvisorMaps();
    QString why;
    const std::optional<WSMappedScript> found = maps ? maps->FindScript(scriptPath, why) : std::nullopt;
    if (!found) {
        // No map attached (or none of that name): nothing is changed.
        Qelpevent e = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
        e.Module_(kAttachModule).SetFParam(QStringLiteral("lpszScanScriptPath"), scriptPath).Message(scriptPath);
        if (!maps || why.isEmpty())
            e.Message(QStringLiteral("Python Experts map [%1] is not loaded").arg(root))
                .Advice(QStringLiteral("Refer Ribbon Bar >> Attachments Tab >> Python Experts for mapping scripts"));
        else
            e.Message(why);
        e.SetLast();
        e.Throw();
    }
    m_scriptPath = scriptPath;
    m_scriptFile = found->file;
    const DovraAttr attrs = m_node.r_Attr();
    attrs.DeclareItem(kScriptKey, DovraData(m_scriptPath), 1);
    attrs.DeclareItem(kFileKey, DovraData(m_scriptFile), 1);
}

QByteArray CWSAdvisorScanDoc::LoadScanScript(QString* file) const
{
    auto refuse = [&](const QString& why) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(kLoadModule)
            .SetFParam(QStringLiteral("strScanScriptPath"), m_scriptPath)
            .Message(why)
            .Advice(WS_ScriptRefusalAdvice())
            .Throw();
    };
    if (m_scriptPath.isEmpty())
        refuse(QStringLiteral("No scan script is set for scan [%1]").arg(m_node.GetName()));
    WSAdvisorMaps* maps = WS_AdvisorMaps();
    QString why;
    const std::optional<WSMappedScript> found = maps ? maps->FindScript(m_scriptPath, why) : std::nullopt;
    if (!found)
        refuse(QStringLiteral("Scan script [%1] is not in an attached Python Experts map%2")
                   .arg(m_scriptPath, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    const QString refusal = WS_ScriptRefusal(*found, WSScriptUse::Scan);
    if (!refusal.isEmpty())
        refuse(QStringLiteral("Scan script [%1] refused: %2").arg(found->file, refusal));
    QString unread;
    const std::optional<QByteArray> text = Vantro_ReadRegular(found->file, kScriptLimit, unread);
    if (!text)
        refuse(QStringLiteral("Scan script [%1] cannot be read: %2").arg(found->file, unread));
    if (file)
        *file = found->file;
    return *text;
}

int CWSAdvisorScanDoc::InitDatasetScan(const QString& folderPath)
{
    if (m_store)
        return 0;
    int result = -1;
    Qelpevent_Guard(kInitModule, [&] {
        const QString root = Dovra_GetRootname(folderPath);
        VantroMgr* store = root.isEmpty() ? nullptr : WS_SelectDStore(root);
        if (!store) {
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(kInitModule)
                .SetFParam(QStringLiteral("lpszDatasetPath"), folderPath)
                .Message(QStringLiteral("Requested Datastore service[%1] not loaded").arg(root))
                .Advice(QStringLiteral("Refer Ribbon Bar >> Attachments Tab >> Datastore for connecting datastore services"))
                .Cancel();
            return;
        }
        m_store = store;
        const DovraField folder = store->GetRoot().SelectObject(folderPath);
        if (folder.IsVoid()) {
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(kInitModule)
                .SetFParam(QStringLiteral("lpszDatasetPath"), folderPath)
                .Message(folderPath)
                .Message(QStringLiteral("Requested scan dataset does not exist in Datastore[%1]").arg(folderPath))
                .SetLast();
            return;
        }
        m_walker = std::make_unique<VantroRecurs>(folder);
        m_top = folder;
        m_steps = 0;
        m_skipped = 0;
        m_barSetPath.clear();
        result = 0;
    });
    return result;
}

void CWSAdvisorScanDoc::releaseBars()
{
    if (m_bars)
        m_bars->Release();
    m_bars = nullptr;
}

void CWSAdvisorScanDoc::ResetDatasetScan()
{
    Qelpevent_Guard(QStringLiteral("CWSAdvisorScanDoc::ResetDatasetScan"), [&] {
        m_walker.reset();
        m_ahead.clear();
        if (m_reader)
            m_reader->Drop();
        m_top = DovraField();
        m_store = nullptr;
        m_steps = 0;
        m_skipped = 0;
        m_barSetPath.clear();
        m_datasetPath.clear();
        releaseBars();
    });
}

GraphOHLCvsDSet* CWSAdvisorScanDoc::loadBars(const DovraField& item, std::shared_ptr<CWSAdvisorScanRead> read)
{
    const OHLCvsPeriodList* periods = &m_periods;
    if (read) {
        // The bars read ahead count only for the file the store names now, as it
        // was read.
        if (onReadWait && !m_reader->IsDone(*read))
            onReadWait(Dovra_GetPath(item));
        m_reader->Wait(*read);
        CWSAdvisorScanDoc_detail::FileStamp now;
        if (!(read->read && m_store->PageFile(item) == read->pageFile
              && CWSAdvisorScanDoc_detail::StampOf(read->pageFile, now) && now == read->stamp))
            read.reset();
        else
            periods = &read->periods;
    }
    if (!read) {
        m_periods.clear();
        extractPeriods(item);
    }
    GraphOHLCvsDSet* bars = reusableBarSet();
    const bool assigned = bars->AssignPeriods(*periods);
    if (read)
        m_reader->GiveBack(std::move(read->periods));
    if (!assigned) {
        bars->Release();
        ThrowQelpevent();
    }
    return bars;
}

void CWSAdvisorScanDoc::extractPeriods(const DovraField& item)
{
    // A data set whose bars are all in its page file is read straight from the
    // file, no tree built: the bars a page-in would give. An unreadable file is
    // left to the page-in below, which reports it and marks the data set failed.
    if (const QString pageFile = m_store->PageFile(item);
        !pageFile.isEmpty() && DStoreExtract_OHLCvsPageFile(pageFile, m_periods) >= 0)
        return;
    // The store's own paging loads the bars (its agent: the product store); a
    // page file it cannot read raises and stays refused, never written.
    const bool wasIn = m_store->PageFlags(item, 0, 0) & VantroMgr::PagedIn;
    if (!m_store->PageIn(item))
        ThrowQelpevent();
    struct Unload {
        VantroMgr* store;
        DovraField item;
        bool active;
        ~Unload()
        {
            // Only what this step loaded and left unchanged goes: a data set the
            // page-in marked changed (bars merged from the root file, no page file
            // yet) keeps its bars until the store's own save writes them.
            if (active && !(store->PageFlags(item, 0, 0) & VantroMgr::PageModified))
                Qelpevent_Guard(QStringLiteral("CWSAdvisorScanDoc::PageOutDataset"), [&] { store->PageOut(item, true); });
        }
    } unload{m_store, item, !wasIn};
    DStoreExtract_OHLCvsItems(item, m_periods);
}

GraphOHLCvsDSet* CWSAdvisorScanDoc::reusableBarSet()
{
    for (GraphOHLCvsDSet*& set : m_barSets) {
        if (!set)
            set = new GraphOHLCvsDSet(QStringLiteral("DSet"));
        if (set->GetRefCount() == 1) {
            set->AddRef();
            return set;
        }
    }
    return new GraphOHLCvsDSet(QStringLiteral("DSet"));
}

DovraField CWSAdvisorScanDoc::walkToNext()
{
    while (!m_walker->IsEoRecurs()) {
        // Search: descend into folders, stop at the next data set.
        const DovraField current = m_walker->r_item();
        if (!current.IsVoid() && WS_IsPriceDataSet(current)) {
            ++*m_walker;   // past the data set, whatever its step gives
            return current;
        }
        if (!current.IsVoid() && HasAttr(current, "$Folder"))
            m_walker->Push();
        ++*m_walker;
    }
    return DovraField();
}

void CWSAdvisorScanDoc::fillAhead()
{
    while (m_ahead.size() < kReadAhead) {
        DovraField item = walkToNext();
        if (item.IsVoid())
            return;
        std::shared_ptr<CWSAdvisorScanRead> read;
        if (QString pageFile = m_store->PageFile(item); !pageFile.isEmpty()) {
            if (!m_reader)
                m_reader = std::make_unique<CWSAdvisorScanAhead>();
            read = std::make_shared<CWSAdvisorScanRead>();
            read->pageFile = std::move(pageFile);
            m_reader->Post(read);
        }
        m_ahead.push_back({std::move(item), std::move(read)});
    }
}

int CWSAdvisorScanDoc::GetNextScanDataset(DovraField& dataset)
{
    releaseBars();
    m_barSetPath.clear();
    if (!m_walker || !m_store)
        return -1;
    for (;;) {
        fillAhead();
        if (m_ahead.empty())
            break;
        Ahead next = std::move(m_ahead.front());
        m_ahead.pop_front();
        fillAhead();   // the reader goes on while this step is delivered
        const DovraField item = next.item;
        // Removed from the scanned folder since it was queued: a walk that had
        // not reached it would not have found it.
        DovraField up = item;
        while (!up.IsVoid() && !(up == m_top))
            up = up.GetParent();
        if (up.IsVoid())
            continue;
        GraphOHLCvsDSet* bars = nullptr;
        const std::optional<Qelpevent> failure = Qelpevent_Capture(kStepModule, [&] { bars = loadBars(item, next.read); });
        if (failure) {
            // Reported and passed over: the rest of the folder is still scanned.
            ++m_skipped;
            failure->Cancel();
            continue;
        }
        m_bars = bars;
        dataset = item;
        m_datasetPath = Dovra_GetPath(item);
        m_barSetPath = m_datasetPath;
        return ++m_steps;
    }
    m_barSetPath.clear();
    return -1;
}
