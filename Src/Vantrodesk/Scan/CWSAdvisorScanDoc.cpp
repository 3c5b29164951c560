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

} // namespace

CWSAdvisorScanDoc::CWSAdvisorScanDoc(VantroMgr* workspace) : m_workspace(workspace) {}

CWSAdvisorScanDoc::~CWSAdvisorScanDoc()
{
    ResetDatasetScan();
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

QByteArray CWSAdvisorScanDoc::LoadScanScript() const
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
        m_store = nullptr;
        m_steps = 0;
        m_skipped = 0;
        m_barSetPath.clear();
        m_datasetPath.clear();
        releaseBars();
    });
}

GraphOHLCvsDSet* CWSAdvisorScanDoc::loadBars(const DovraField& item)
{
    m_periods.clear();
    extractPeriods(item);
    GraphOHLCvsDSet* bars = reusableBarSet();
    if (!bars->AssignPeriods(m_periods)) {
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

int CWSAdvisorScanDoc::GetNextScanDataset(DovraField& dataset)
{
    releaseBars();
    m_barSetPath.clear();
    if (!m_walker || !m_store)
        return -1;
    while (!m_walker->IsEoRecurs()) {
        // Search: descend into folders, stop at the next data set.
        DovraField item;
        while (!m_walker->IsEoRecurs()) {
            const DovraField current = m_walker->r_item();
            if (!current.IsVoid() && WS_IsPriceDataSet(current)) {
                item = current;
                break;
            }
            if (!current.IsVoid() && HasAttr(current, "$Folder"))
                m_walker->Push();
            ++*m_walker;
        }
        if (item.IsVoid())
            break;
        ++*m_walker;   // past the data set, whatever its step gives
        GraphOHLCvsDSet* bars = nullptr;
        const std::optional<Qelpevent> failure = Qelpevent_Capture(kStepModule, [&] { bars = loadBars(item); });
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
