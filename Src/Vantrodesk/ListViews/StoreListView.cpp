/*
 * Gives a list window its document, its table and its link to the store. The path is resolved to a
 * manager and an item, the constructor builds the table and restores the column layout, and a
 * trigger on the store's root brings later changes in as events. Such an event either closes the
 * window or queues one refresh, which calls the derived class's RefreshContents. The manager
 * pointer can outlive its store, so StoreAttached comes before the uses made of it after
 * construction.
 */
#include "StoreListView.h"

#include "DovrauiPump.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "VantrouiControls.h"
#include "VantrodeskCodes.h"
#include "WSWorkspace.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

StoreListDoc StoreListDoc_Open(const QString& documentPath, const QString& module)
{
    // The code after each call relies on Throw leaving the function; doc.mgr, for one, is
    // dereferenced right after its check.
    auto refuse = [&](const QString& message) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message(message).Throw();
    };
    // Two decimal numbers and one separating character, nothing else.
    static const QRegularExpression shape(QStringLiteral("^(-?\\d{1,20})[^\\d-](-?\\d{1,10})$"));
    // The separator may be neither a digit nor a minus, so a minus belongs to the number after it:
    // "4096:-5" gives 4096 and -5, while "4096-5" is refused.
    const QRegularExpressionMatch m = shape.match(documentPath);
    if (!m.hasMatch())
        refuse(QStringLiteral("Invalid document path [%1]").arg(documentPath));
    bool okMgr = false, okPos = false;
    // Twenty digits can exceed 64 bits. The conversion then fails, no store matches, and the path
    // is refused as not attached.
    const qint64 address = m.captured(1).toLongLong(&okMgr);
    // Read at 64 bits so that both spellings of a 32-bit position work: -1 and 4294967295 end as
    // the same value after the casts below.
    const qint64 position = m.captured(2).toLongLong(&okPos);
    StoreListDoc doc;
    // The address is only compared with the attached stores, never followed blindly.
    for (VantroMgr* mgr : g_lstDStores())
        if (okMgr && qint64(reinterpret_cast<quintptr>(mgr)) == address)
            doc.mgr = mgr;
    if (!doc.mgr)
        refuse(QStringLiteral("The data store of [%1] is not attached").arg(documentPath));
    // The message carries the position as a signed 32-bit value.
    doc.item = okPos ? doc.mgr->Qelpos2Object(Qelpos(quint32(qint32(position))), 0) : DovraField();
    // Catches both a position that could not be converted and one that names no item.
    if (!doc.item)
        refuse(QStringLiteral("No item at position %1 of [%2]").arg(position).arg(doc.mgr->GetRootname()));
    return doc;
}

DovraField StoreList_HeadersItem(const DovraField& configRoot, const QString& className)
{
    // A void result switches layout keeping off, as both the constructor and SaveLayout test for
    // it.
    if (!configRoot)
        return DovraField();
    return configRoot.DeclareItem(QStringLiteral("Classes")).DeclareItem(className).DeclareItem(QStringLiteral("Headers"));
}

CStoreListView::CStoreListView(VantroTemplate kind, const StoreListDoc& doc, QAbstractItemModel* model,
                               std::span<const StoreListColumn> columns, const DovraField& headers, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_mgr(doc.mgr), m_item(doc.item), m_headers(headers), m_list(new QTableView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    // setModel does not take ownership, so the model is made a child here and goes with the
    // window.
    model->setParent(this);
    m_list->setModel(model);
    m_list->setFrameShape(QFrame::Box);
    m_list->setShowGrid(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setWordWrap(false);
    m_list->setContextMenuPolicy(Qt::NoContextMenu);
    // Uniform rows: the view never measures rows, so a long list opens at once.
    m_list->verticalHeader()->setVisible(false);
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One fixed height for all rows, from the font at construction: a font height of 16 gives rows
    // of 20 pixels.
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    QHeaderView* header = m_list->horizontalHeader();
    header->setSectionsMovable(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(false);
    // The header has sections only after setModel, so the widths must follow it. The loop stops at
    // the shorter of the two counts, and a column without a width keeps the default.
    for (int i = 0; i < int(columns.size()) && i < model->columnCount(); ++i)
        header->resizeSection(i, columns[i].width);
    // Applied after the default widths so that the stored layout wins.
    if (m_headers)
        CListCtrl_DeserialiseHeader(header, m_headers);
    // The whole store is followed: a change above the item (a folder's dialog,
    // the removal of a folder holding it) concerns this window too.
    if (m_mgr && m_item)
        m_mgr->CreateTrigger(4, this, m_mgr->GetRoot().GetQelpos());
    setWindowTitle(m_item ? m_item.GetName() : QString());
}

CStoreListView::~CStoreListView()
{
    // Must run in this destructor's body, while the table is still alive; the child widgets are
    // deleted later, by QWidget's destructor.
    SaveLayout();
    if (StoreAttached())
        m_mgr->DropTriggers(QelposAll, this, 0);
}

// Compares the pointer without following it, so it can be asked after the manager is gone.
bool CStoreListView::StoreAttached() const
{
    return m_mgr && g_lstDStores().contains(m_mgr);
}

void CStoreListView::SaveLayout()
{
    if (!m_headers)
        return;
    // Emptied before writing, so that nothing of the previous layout remains beside the new one.
    m_headers.Truncate();
    CListCtrl_SerialiseHeader(m_list->horizontalHeader(), m_headers);
}

bool CStoreListView::Shows(WPARAM wParam, LPARAM lParam) const
{
    // Both positions are narrowed to signed 32 bits, because a message value may arrive
    // sign-extended: 0xFFFFFFF0 and -16 must compare equal.
    return m_mgr && WPARAM(reinterpret_cast<quintptr>(m_mgr)) == wParam && m_item
        && qint32(m_item.GetQelpos()) == qint32(lParam);
}

namespace {
QEvent::Type RefreshEventType()
{
    // registerEventType hands out a new number at each call; the static keeps the one that sender
    // and receiver share.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}
} // namespace

bool CStoreListView::event(QEvent* e)
{
    if (e->type() == RefreshEventType()) {
        OnQueuedRefresh();
        return true;
    }
    if (e->type() == DovraTriggerEvent::Type()) {
        const auto* t = static_cast<DovraTriggerEvent*>(e);
        // The null test matters when this view has no manager either, as two nulls would compare
        // equal. Announcements of other stores are consumed without effect.
        if (t->mgr() && t->mgr() == m_mgr && m_item)
            OnStoreTrigger(t->message(), t->position());
        return true;
    }
    return QWidget::event(e);
}

void CStoreListView::OnStoreTrigger(quint32 message, Qelpos position)
{
    // Needs only the item's own handle, so it comes before the attachment test and closes the
    // window even when the store is already detached.
    if (message == WM_APP_TRIGDELETE && position == m_item.GetQelpos()) {
        Vantro_DropViewWindow(this);
        return;
    }
    // The manager is read only while its store is attached.
    if (!StoreAttached())
        return;
    // Announced before the removal, delivered after: an item above this one
    // went when this one is no longer in the store.
    if (m_mgr->Qelpos2Object(m_item.GetQelpos()).IsVoid()) {
        Vantro_DropViewWindow(this);
        return;
    }
    // If three announcements arrive before the posted event is handled, the first sets the flag
    // and posts, and the other two find it set.
    if (VantroMgr_TriggerConcerns(m_mgr->Qelpos2Object(position), m_item) && !m_refreshQueued) {
        m_refreshQueued = true;
        QCoreApplication::postEvent(this, new QEvent(RefreshEventType()));
    }
}

void CStoreListView::OnQueuedRefresh()
{
    // Cleared before the rebuild, so a change announced while the rows are being read queues
    // another refresh and is not lost.
    m_refreshQueued = false;
    if (!StoreAttached())
        return;
    // The item may have been removed between posting and delivery, so the test made when the
    // refresh was queued is repeated.
    if (m_mgr->Qelpos2Object(m_item.GetQelpos()).IsVoid()) {
        Vantro_DropViewWindow(this);
        return;
    }
    Qelpevent_Guard(RefreshModule(), [&] { RefreshContents(); });
}

void CStoreListView::changeEvent(QEvent* e)
{
    // The pane bolds the item of the list that became active.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && StoreAttached())
        CWnd_BCastMessage(WM_APP_BOLDACTIVEITEM, WPARAM(reinterpret_cast<quintptr>(m_mgr)), LPARAM(m_item.GetQelpos()));
    QWidget::changeEvent(e);
}
