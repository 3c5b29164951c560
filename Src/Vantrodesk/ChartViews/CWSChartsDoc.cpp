/*
 * Turns the data-set path stored in a chart node into two cached results: the extracted bars and
 * the paged-in data-set node. Both getters go through resolve, which finds the store, checks the
 * item and pages it in, raising an event at the first step that fails. The factory lets that event
 * reach its caller, while the node getter captures it and returns a void node. The title is
 * composed afresh from the node and the modified flag on each request.
 */
#include "CWSChartsDoc.h"

#include "WSWorkspace.h"

#include "ObjectModel/GraphOHLCvsDSet.h"

#include "Qelpevent.h"
#include "StoreExtract.h"
#include "VantroMgr.h"


namespace {
// These names go into the events resolve raises, so that a report tells which of the two getters
// asked.
const QString kFactoryModule = QStringLiteral("CWSChartsDoc::OHLCvsDSetFactory");
const QString kNodeModule = QStringLiteral("CWSChartsDoc::GetOHLCvsDSet_r");
} // namespace

CWSChartsDoc::CWSChartsDoc(VantroMgr* workspace) : m_workspace(workspace) {}

CWSChartsDoc::~CWSChartsDoc()
{
    DropCache();
}

bool CWSChartsDoc::OnOpenDocument(const QString& path)
{
    return Qelpevent_Guard(QStringLiteral("CWSChartsDoc::OnOpenDocument"), [&] {
        // Throw leaves the lambda, so the lines after it run only with a parsed position and a
        // workspace.
        const std::optional<Qelpos> pos = WS_DocumentPosition(path);
        if (!pos || !m_workspace)
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QStringLiteral("CWSChartsDoc::OnOpenDocument"))
                .Message(QStringLiteral("Invalid chart document path [%1]").arg(path))
                .Throw();
        m_node = m_workspace->Qelpos2Object(*pos, 1);
        // Cleared before the callback, so the announced title carries no "*".
        m_modified = false;
        if (onTitleChanged)
            onTitleChanged(GetTitle());
    });
}

void CWSChartsDoc::SetNode(const DovraField& node)
{
    // The caches were built from the old node's path, so they go before the node is replaced.
    DropCache();
    m_node = node;
    m_modified = false;
}

QString CWSChartsDoc::GetTitle() const
{
    QString title;
    if (m_node.r_Attr().Exists(QStringLiteral("$Template")))
        title += QChar(0x00A7);
    title += m_node.GetName();
    if (m_modified)
        title += QLatin1Char('*');
    return title;
}

void CWSChartsDoc::SetModifiedFlag(bool modified)
{
    m_modified = modified;
    // The callback runs even when the flag keeps its value.
    if (onTitleChanged)
        onTitleChanged(GetTitle());
}

void CWSChartsDoc::DropCache()
{
    if (m_bars)
        m_bars->Release();
    // Cleared after the release, so a second call does not release the same set twice.
    m_bars = nullptr;
    m_dataset = DovraField();
}

VantroMgr* CWSChartsDoc::DataStore() const
{
    const QString root = Dovra_GetRootname(m_node.r_Attr().SelectItem(QStringLiteral("DataSetPath")).r_data().c_wstr());
    return root.isEmpty() ? nullptr : WS_SelectDStore(root);
}

// Both getters share these steps; `factory` selects only the wording of the events, not the
// checks.
DovraField CWSChartsDoc::resolve(const QString& module, const QString& param, bool factory) const
{
    const QString path = m_node.r_Attr().SelectItem(QStringLiteral("DataSetPath")).r_data().c_wstr();
    const QString root = Dovra_GetRootname(path);
    VantroMgr* store = DataStore();
    if (!store) {
        Qelpevent e = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
        e.Module_(module).SetFParam(param, path);
        if (factory)
            e.Message(QStringLiteral("Requested Datastore or service[%1] not loaded").arg(root))
                .Advice(QStringLiteral("Refer File >> Open for connecting datastores and services"));
        else
            e.Message(QStringLiteral("Requested Datastore [%1] not Attached").arg(root))
                .Advice(QStringLiteral("Refer File >> Open for connecting datastore services"));
        e.Throw();
    }
    // A path that names a country, market or folder names no data set: its
    // children would be read as bars of zeros.
    DovraField item = store->GetRoot().SelectObject(path);
    if (!item || !WS_IsPriceDataSet(item)) {
        Qelpevent e = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
        e.Module_(module).SetFParam(param, path).Message(path);
        if (factory)
            e.Message(QStringLiteral("Dataset [%1] does not exist in Datastore[%2]").arg(path, store->GetRootname()));
        else
            e.Message(QStringLiteral("Requested OHLCvs dataset does not exist in Datastore Attachment[%1]")
                          .arg(store->GetRootname()));
        e.Throw();
    }
    // The store's paging agent loads the bars; a page file it refuses stays
    // refused (it reports why as the thread's last event).
    if (!store->PageIn(item))
        ThrowQelpevent();
    return item;
}

GraphOHLCvsDSet* CWSChartsDoc::OHLCvsDSetFactory(bool refresh)
{
    if (refresh && m_bars) {
        m_bars->Release();
        m_bars = nullptr;
    }
    // Cleared on every call, even when the cached bars are returned, so the next GetOHLCvsDSet_r
    // resolves and pages in again.
    m_dataset = DovraField();
    if (m_bars)
        return m_bars;
    const DovraField item = resolve(kFactoryModule, QStringLiteral("(LPCTSTR)strOHLCvsDSetPath"), true);
    OHLCvsPeriodList periods;
    // A starting capacity, not a limit on the number of bars.
    periods.reserve(1024);
    DStoreExtract_OHLCvsItems(item, periods);
    auto* bars = new GraphOHLCvsDSet(QStringLiteral("DSet"));
    if (!bars->AssignPeriods(periods)) {
        bars->Release();
        ThrowQelpevent();
    }
    // Stored only after AssignPeriods accepted the list; a refused set is released above and the
    // next call starts over.
    m_bars = bars;
    return m_bars;
}

DovraField CWSChartsDoc::GetOHLCvsDSet_r()
{
    // A void node counts as not cached, so a failed lookup is tried again on the next call.
    if (m_dataset)
        return m_dataset;
    std::optional<Qelpevent> e = Qelpevent_Capture(kNodeModule, [&] {
        m_dataset = resolve(kNodeModule, QStringLiteral("strOHLCvsDSetPath"), false);
    });
    if (e) {
        m_dataset = DovraField();
        e->SetLast();
    }
    return m_dataset;
}
