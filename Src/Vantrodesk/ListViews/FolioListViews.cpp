/*
 * Wraps the portfolio list model in windows and decides which open list answers the filter
 * commands. A factory resolves the document path, builds the view for its kind and fills it once.
 * Activation then records the view in a state shared by both kinds, and a filter command flips a
 * flag of that view and collects its rows again. Construction and destruction keep the shared
 * count of open lists, which is posted to the main window for its ribbon.
 */
#include "FolioListViews.h"

#include "DovrauiMessage.h"
#include "DovrauiPump.h"
#include "Qelpevent.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <memory>
#include <vector>

namespace {

// Shared by both classes: the frame shows the "Portfolio" category while any
// portfolio list is open, whichever kind is closed last.
struct FolioListViews {
    // Raised at the end of the view's constructor and lowered in its destructor, so a base
    // constructor that throws leaves it balanced.
    int open = 0;
    QPointer<CWSFolioListView> lastActivated;
    // The main window, taken while a list is in place: a closing list's own
    // parents are already coming apart.
    QPointer<QWidget> frame;
};
FolioListViews g_folioLists;

// The base takes titles and widths; they come from the kind's own columns.
std::span<const StoreListColumn> Widths(const FolioListKind& kind)
{
    // The returned span points into these vectors, so they are static, one for each kind, and are
    // filled on the first call only.
    static std::vector<StoreListColumn> trades, divns;
    std::vector<StoreListColumn>& widths = kind.kind == VantroTemplate::FolioTrans ? trades : divns;
    if (widths.empty())
        for (const FolioListColumn& c : kind.columns)
            widths.push_back({.title = c.title, .width = c.width});
    return widths;
}

// Nothing is posted until an activation has supplied the frame, or once the frame is gone. Closing
// one of two lists posts 1, closing the last posts 0.
void PostRibbonContext()
{
    if (g_folioLists.frame)
        Vantro_PostMessage(g_folioLists.frame, WM_APP_RIBBONCONTEXT, ID_CONTEXT_VIEW_Portfolio, LPARAM(g_folioLists.open));
}

QWidget* OpenFolioList(const QString& documentPath, const DovraField& configRoot, bool trades)
{
    // A bad path raises here, before any view exists or a layout item is declared.
    const StoreListDoc doc = StoreListDoc_Open(documentPath, QStringLiteral("CWSFolioDoc::OnOpenDocument"));
    const FolioListKind& kind = trades ? FolioList_Trades() : FolioList_Divns();
    const DovraField headers = StoreList_HeadersItem(configRoot, QString::fromLatin1(kind.className));
    std::unique_ptr<CWSFolioListView> view;
    if (trades)
        view = std::make_unique<CWSFolioTransView>(doc, headers);
    else
        view = std::make_unique<CWSFolioDivnsView>(doc, headers);
    // The guard keeps a failed first fill from ending the opening, so the window is still
    // returned, with no rows.
    Qelpevent_Guard(view->RefreshModule(), [&] { view->RefreshContents(); });
    // From here the caller owns the window.
    return view.release();
}

} // namespace

CWSFolioListView::CWSFolioListView(const FolioListKind& kind, const StoreListDoc& doc, const DovraField& headers,
                                   QWidget* parent)
    : CStoreListView(kind.kind, doc, new CWSFolioListModel(kind), Widths(kind), headers, parent),
      m_kind(kind)
{
    // The base constructor was given the new model and set it on its table, so the cast only
    // recovers the type created in the initializer above.
    m_model = static_cast<CWSFolioListModel*>(List()->model());
    ++g_folioLists.open;
}

CWSFolioListView::~CWSFolioListView()
{
    --g_folioLists.open;
    // The QPointer would clear itself only later, in the base destructors; until then
    // LastActivated would return a list already being taken apart.
    if (g_folioLists.lastActivated == this)
        g_folioLists.lastActivated = nullptr;
    PostRibbonContext();
}

int CWSFolioListView::OpenViewCount()
{
    return g_folioLists.open;
}

CWSFolioListView* CWSFolioListView::LastActivated()
{
    return g_folioLists.lastActivated.data();
}

void CWSFolioListView::RefreshContents()
{
    // Collection finishes before SetRecords is called, so an error raised during the walk leaves
    // the rows as they were.
    m_model->SetRecords(FolioList_Collect(m_kind, Item(), m_filter));
}

// One mapping serves both the toggle and the check mark, and null marks an id that is no filter.
bool* CWSFolioListView::FlagOf(int id)
{
    switch (id) {
    case FolioListCmd::FilterBuy: return &m_filter.buy;
    case FolioListCmd::FilterSell: return &m_filter.sell;
    case FolioListCmd::FilterOpen: return &m_filter.open;
    case FolioListCmd::FilterClosed: return &m_filter.closed;
    default: return nullptr;
    }
}

bool CWSFolioListView::OnCommand(int id)
{
    bool* flag = FlagOf(id);
    // False leaves the command unanswered by this list, so it can be offered to another one. With
    // no list recorded, the first one asked takes it.
    if (!flag || (LastActivated() && LastActivated() != this))
        return false;
    *flag = !*flag;
    // The flag is flipped first because the rebuild reads m_filter.
    Qelpevent_Guard(RefreshModule(), [&] { RefreshContents(); });
    return true;
}

bool CWSFolioListView::OnUpdateCommand(int id, bool& enabled, bool& checked)
{
    bool* flag = FlagOf(id);
    // The same test as in OnCommand, so a filter shows as enabled only where its command would be
    // accepted.
    if (!flag || (LastActivated() && LastActivated() != this))
        return false;
    enabled = true;
    checked = *flag;
    return true;
}

void CWSFolioListView::OnActivateView(bool activate)
{
    if (!activate) {
        // The newly activated list may already be recorded when the old one hears of its
        // deactivation, so a list clears only its own entry.
        if (g_folioLists.lastActivated == this)
            g_folioLists.lastActivated = nullptr;
        return;
    }
    // A repeated activation ends here and sends no further ribbon or bold messages.
    if (g_folioLists.lastActivated == this)
        return;
    g_folioLists.lastActivated = this;
    // A list that is its own top-level window has no main window to offer, so the frame recorded
    // earlier stays.
    if (QWidget* top = window(); top && top != this)
        g_folioLists.frame = top;
    PostRibbonContext();
    // The pane bolds the folder this list shows.
    if (StoreAttached())
        CWnd_BCastMessage(WM_APP_BOLDACTIVEITEM, WPARAM(reinterpret_cast<quintptr>(Mgr())), LPARAM(GetItemQelpos()));
}

void CWSFolioListView::OnDocumentState(Qt::WindowStates was, Qt::WindowStates now)
{
    // Only a flip of the active bit counts. Going from active and maximized to maximized reports a
    // deactivation; maximizing an already active window reports nothing.
    if ((was ^ now) & Qt::WindowActive)
        OnActivateView(now & Qt::WindowActive);
}

bool CWSFolioListView::event(QEvent* e)
{
    // Inside a document area the sub-window's active state counts (every
    // document's view sees the main window's activation); a window of its
    // own follows its activation.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // The unique connection keeps a second parent change to the same sub-window from delivering
    // each state change twice.
    if (e->type() == QEvent::ParentChange && sub)
        connect(sub, &QMdiSubWindow::windowStateChanged, this, &CWSFolioListView::OnDocumentState, Qt::UniqueConnection);
    else if (!sub && (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate))
        OnActivateView(e->type() == QEvent::WindowActivate);
    // The base must still see each event, since store announcements and the queued refresh arrive
    // through it.
    return CStoreListView::event(e);
}

QWidget* ListViews_OpenFolioTrans(const QString& documentPath, const DovraField& configRoot)
{
    return OpenFolioList(documentPath, configRoot, true);
}

QWidget* ListViews_OpenFolioDivns(const QString& documentPath, const DovraField& configRoot)
{
    return OpenFolioList(documentPath, configRoot, false);
}
