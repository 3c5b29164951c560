/*
 * Fills a dock pane with one list of editable rows at a time. CreatePropList empties the pane,
 * takes an owner and a GUID and opens a sink; the Add calls that follow build rows owned by the
 * pane, and the tree items point to them. Text, number and choice edits pass through the delegate,
 * check boxes through onItemChanged, and both redraw the row when it refuses a value. notifyEdit
 * posts a copy of the edited field to the sink, with the list's GUID packed into wParam and
 * lParam. Static functions reach a shared default pane, which may be null.
 */
#include "CQelpropertiesWnd.h"
#include "CQelpropertiesCodecs.h"

#include "DovrauiRecords.h"
#include "DovrauiWeb.h"
#include "Vantrohub.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <limits>

namespace CQelpropertiesWnd_detail {

// Not owned: a pane built while this is null puts itself here, and its destructor takes it out
// again.
CQelpropertiesWnd* g_defaultWnd = nullptr;

// Role on column 0 of an item that holds the address of its row as an integer; attachItem writes
// it and RowOf reads it.
const int kRowRole = Qt::UserRole + 1;

} // namespace CQelpropertiesWnd_detail


// ---------------------------------------------------------------------------
QUuid Qelprops_GUIDFromParams(WPARAM wParam, LPARAM lParam)
{
    // Each half of the 16 bytes must fill one parameter exactly, so a build with 4-byte parameters
    // stops here instead of losing half the GUID.
    static_assert(sizeof(WPARAM) == 8 && sizeof(LPARAM) == 8, "a GUID travels in wParam and lParam");
    char bytes[16];
    std::memcpy(bytes, &wParam, 8);
    std::memcpy(bytes + 8, &lParam, 8);
    return QUuid::fromRfc4122(QByteArrayView(bytes, 16));
}

// For 00112233-4455-6677-8899-aabbccddeeff, wParam gets the bytes 00 to 77 and lParam the bytes 88
// to ff. The numbers they form depend on the machine's byte order, so read them back only with
// Qelprops_GUIDFromParams.
void Qelprops_GUIDToParams(const QUuid& guid, WPARAM& wParam, LPARAM& lParam)
{
    const QByteArray bytes = guid.toRfc4122();
    std::memcpy(&wParam, bytes.constData(), 8);
    std::memcpy(&lParam, bytes.constData() + 8, 8);
}


// --- the grid ---------------------------------------------------------------------
class CQelpropertiesWnd_Delegate : public QStyledItemDelegate
{
public:
    // The grid is also the Qt parent, so the delegate is destroyed with it and needs no owner of
    // its own.
    explicit CQelpropertiesWnd_Delegate(CMFCPropertyGridCtrl* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        (void)option;
        CMFCPropertyGridProperty* row = m_grid->RowAt(index);
        // A null result keeps Qt from opening an editor, which is how the name column and rows
        // that may not be edited stay fixed.
        if (!row || index.column() != 1 || !row->IsEditable())
            return nullptr;
        // editKind() is asked rather than m_kind, because a Member row can need a combo box, a
        // spin box or a text line depending on its member.
        switch (row->editKind()) {
        case CMFCPropertyGridProperty::Enum: {
            auto* box = new QComboBox(parent);
            for (const auto& o : row->m_options)
                box->addItem(o.first, QVariant::fromValue<qint64>(o.second));
            return box;
        }
        case CMFCPropertyGridProperty::Spin: {
            auto* spin = new QSpinBox(parent);
            spin->setRange(row->m_min, row->m_max);
            return spin;
        }
        case CMFCPropertyGridProperty::Value:
        case CMFCPropertyGridProperty::Url:
        case CMFCPropertyGridProperty::Color:
            return new QLineEdit(parent);
        // Kinds without an editor widget end here, such as Bool, which changes through its check
        // box and onItemChanged.
        default:
            return nullptr;
        }
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        CMFCPropertyGridProperty* row = m_grid->RowAt(index);
        if (!row)
            return;
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // The field of a Member row holds the whole record, so its own part is read through
            // memberValue(); other rows read the field directly.
            const QVariant v = row->m_kind == CMFCPropertyGridProperty::Member
                                   ? row->memberValue()
                                   : QVariant::fromValue<qint64>(row->m_field.r_data().c_int());
            // A stored value that is not among the options gives index -1 and an empty box, which
            // setModelData refuses rather than writing a choice nobody made.
            box->setCurrentIndex(box->findData(QVariant::fromValue<qint64>(v.toLongLong())));
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            // A stored value outside the limits shows as the nearest one: with 0 to 255, a stored
            // 300 appears as 255.
            spin->setValue(row->m_kind == CMFCPropertyGridProperty::Member ? int(row->memberValue().toLongLong())
                                                                          : row->m_field.r_data().c_int());
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(row->GetValueText());
        }
    }

    // The value goes to the row and not to the model, since the row holds the field and may refuse
    // the edit.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        (void)model;
        CMFCPropertyGridProperty* row = m_grid->RowAt(index);
        if (!row)
            return;
        bool ok = false;
        if (auto* box = qobject_cast<QComboBox*>(editor))
            ok = box->currentIndex() >= 0 && row->SetValue(box->currentData());
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            ok = row->SetValue(QVariant::fromValue<qint64>(spin->value()));
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            ok = row->SetValueText(line->text());
        if (!ok)
            row->refresh();   // a refused edit shows the stored value again
    }

private:
    CMFCPropertyGridCtrl* m_grid;
};

CMFCPropertyGridCtrl::CMFCPropertyGridCtrl(QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    header()->setStretchLastSection(true);
    setColumnWidth(0, 160);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setItemDelegate(new CQelpropertiesWnd_Delegate(this));
}

void CMFCPropertyGridCtrl::ExpandAll(bool expand)
{
    // The iterator walks nested items too, so records inside a heading open or close along with
    // it.
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it)
        if ((*it)->childCount() > 0)
            (*it)->setExpanded(expand);
}

// The result points to a row owned by the pane, so it must not be kept once the list is emptied.
// An item without the role yields 0 and therefore null.
CMFCPropertyGridProperty* CMFCPropertyGridCtrl::RowOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    return reinterpret_cast<CMFCPropertyGridProperty*>(item->data(0, CQelpropertiesWnd_detail::kRowRole).value<quintptr>());
}

bool CMFCPropertyGridCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Names have no editor, so an edit begun on a name is moved to the value beside it; otherwise
    // double-clicking the name would do nothing.
    if (index.isValid() && index.column() == 0)
        return QTreeWidget::edit(index.siblingAtColumn(1), trigger, event);
    return QTreeWidget::edit(index, trigger, event);
}

CMFCPropertyGridProperty* CMFCPropertyGridCtrl::RowAt(const QModelIndex& index) const
{
    // The row address is stored on column 0 only, so a value index is moved there first. An
    // invalid index ends as null.
    return RowOf(itemFromIndex(index.siblingAtColumn(0)));
}

// --- the pane ---------------------------------------------------------------------
CQelpropertiesWnd::CQelpropertiesWnd(QWidget* parent)
    : QDockWidget(QStringLiteral("Properties"), parent)
{
    // QMainWindow saves and restores dock layouts by object name, so changing this string would
    // orphan a stored position.
    setObjectName(QStringLiteral("CQelpropertiesWnd"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    m_combo = new QComboBox(body);
    m_combo->setEditable(false);
    layout->addWidget(m_combo);

    auto* links = new QHBoxLayout();
    m_btnWiki = new QToolButton(body);
    m_btnWiki->setText(QStringLiteral("Wiki"));
    m_btnUTube1 = new QToolButton(body);
    m_btnUTube1->setText(QStringLiteral("UTube1"));
    links->addWidget(m_btnWiki);
    links->addWidget(m_btnUTube1);
    links->addStretch(1);
    layout->addLayout(links);

    m_grid = new CMFCPropertyGridCtrl(body);
    layout->addWidget(m_grid, 1);

    m_description = new QLabel(body);
    m_description->setWordWrap(true);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setMinimumHeight(48);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_description);
    setWidget(body);

    // A disabled button gets no click, but its filter still sees the press.
    m_btnWiki->installEventFilter(this);
    m_btnUTube1->installEventFilter(this);
    connect(m_btnWiki, &QToolButton::clicked, this, [this] { OnLinkWiki(); });
    connect(m_btnUTube1, &QToolButton::clicked, this, [this] { OnLinkUTube1(); });
    // itemChanged also fires for changes made by code, so onItemChanged depends on m_updating to
    // tell them from the user's.
    connect(m_grid, &QTreeWidget::itemChanged, this, &CQelpropertiesWnd::onItemChanged);
    // This also runs when there is no current item, as after the grid is cleared; RowOf then gives
    // null and the description goes blank.
    connect(m_grid, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { showDescription(m_grid->RowOf(current)); });
    updateLinkButtons();

    // A second pane does not take over the default by being created; that needs SetDefaultWnd.
    if (!CQelpropertiesWnd_detail::g_defaultWnd)
        CQelpropertiesWnd_detail::g_defaultWnd = this;
}

CQelpropertiesWnd::~CQelpropertiesWnd()
{
    if (CQelpropertiesWnd_detail::g_defaultWnd == this)
        CQelpropertiesWnd_detail::g_defaultWnd = nullptr;
    // Left set for good: the pane is going away, and nothing the grid still signals may be taken
    // for an edit.
    m_updating = true;
    m_grid->clear();
    m_rows.clear();
    // Moves the current sink in with the retired ones, so the loop below closes it as well.
    retireSink();
    for (unsigned sink : m_oldSinks)
        VantroSinkClose(sink);
}

CQelpropertiesWnd* CQelpropertiesWnd::GetDefaultWnd()
{
    return CQelpropertiesWnd_detail::g_defaultWnd;
}

// Null is accepted and leaves no default pane; the static functions that act on it then do nothing
// or return false.
void CQelpropertiesWnd::SetDefaultWnd(CQelpropertiesWnd* wnd)
{
    CQelpropertiesWnd_detail::g_defaultWnd = wnd;
}

void CQelpropertiesWnd::EmptyDefaultWnd()
{
    if (CQelpropertiesWnd* wnd = GetDefaultWnd())
        wnd->EmptyPropList();
}

void CQelpropertiesWnd::DetachDefaultWnd(const QelpeerTarget* owner)
{
    if (CQelpropertiesWnd* wnd = GetDefaultWnd())
        wnd->DetachPropList(owner);
}

// Rebuilds the list in place if it is the one on show. The old rows are destroyed, so fill has to
// add them again; a non-null renewed gives the new list a different GUID. If another list is
// shown, nothing changes and the result is false.
bool CQelpropertiesWnd::RenewDefaultList(const QUuid& shown, const std::function<void(CQelpropertiesWnd*)>& fill,
                                         const QUuid& renewed)
{
    CQelpropertiesWnd* wnd = GetDefaultWnd();
    if (!wnd || !wnd->IsPropList(shown) || !wnd->m_owner)
        return false;
    // Rows the user had closed stay closed; the others open as the list first showed.
    QStringList closed;
    // State is remembered by title because the rows themselves are about to go. Rows with equal
    // titles share it: if one of two rows named Pen is closed, both come back closed.
    for (const auto& r : wnd->m_rows)
        if (r->m_item && r->m_item->childCount() > 0 && !r->m_item->isExpanded())
            closed << r->m_title;
    const int scroll = wnd->m_grid->verticalScrollBar() ? wnd->m_grid->verticalScrollBar()->value() : 0;
    // Owner and code are passed by value, so they outlast EmptyPropList, which resets both members
    // before the new list is set up.
    if (!wnd->CreatePropList(wnd->m_owner, renewed.isNull() ? shown : renewed, wnd->m_code))
        return false;
    if (fill)
        fill(wnd);
    // Has to follow fill, since only rows that already have children are considered. A title that
    // was not closed before is opened, even a new record row that addRecordRow had closed.
    for (const auto& r : wnd->m_rows)
        if (r->m_item && r->m_item->childCount() > 0)
            r->m_item->setExpanded(!closed.contains(r->m_title));
    // Comes last because the scroll range depends on which rows are open; Qt clamps a position
    // past the new end.
    if (wnd->m_grid->verticalScrollBar())
        wnd->m_grid->verticalScrollBar()->setValue(scroll);
    return true;
}

// A different list is left alone, so a caller can drop its own list without knowing whether
// another has replaced it.
void CQelpropertiesWnd::DropDefaultList(const QUuid& shown)
{
    if (CQelpropertiesWnd* wnd = GetDefaultWnd(); wnd && wnd->IsPropList(shown))
        wnd->EmptyPropList();
}

// The old list goes first even when owner is null, so a null owner leaves an empty pane and
// returns false. Rows, caption and links must be added after this call.
bool CQelpropertiesWnd::CreatePropList(QelpeerTarget* owner, const QUuid& guid, unsigned code)
{
    EmptyPropList();
    if (!owner)
        return false;
    m_owner = owner;
    m_guid = guid;
    m_code = code;
    // Edits reach the owner through its subscription to a sink of this list:
    // the framework drops the subscription when the owner is destroyed, so an
    // owner that goes without detaching is never called (nor touched) again.
    static quint64 lists = 0;
    // The counter is shared by all panes and only goes up, so each list has its own sink name:
    // CQelpropertiesWnd_Sink_1, then CQelpropertiesWnd_Sink_2. Late edits of an old list thus stay
    // apart from those of the new one.
    m_sink = VantroSinkCreate(QStringLiteral("CQelpropertiesWnd_Sink_%1").arg(++lists));
    VantroSinkRegister(m_sink, owner, code);
    return true;
}

void CQelpropertiesWnd::retireSink()
{
    // The sink of a list that is no longer shown stays open a while, so that
    // edits already posted for it are still delivered; the oldest are closed.
    if (m_sink)
        m_oldSinks.push_back(m_sink);
    // Zeroed so that emptying an already empty pane does not retire the same sink twice.
    m_sink = 0;
    // Four retired sinks are kept: when a fifth arrives, the one at the front, which is the
    // oldest, is closed.
    while (m_oldSinks.size() > 4) {
        VantroSinkClose(m_oldSinks.front());
        m_oldSinks.erase(m_oldSinks.begin());
    }
}

bool CQelpropertiesWnd::CreatePropList(CQelpropertiesWnd* wnd, QelpeerTarget* owner, const QUuid& guid, unsigned code)
{
    return wnd && wnd->CreatePropList(owner, guid, code);
}

// Returns the pane to the state without a list. Row pointers handed out by the Add functions are
// dead afterwards.
void CQelpropertiesWnd::EmptyPropList()
{
    m_updating = true;
    // The items go before the rows their data points to, and under m_updating so that signals from
    // the clearing are not read as edits.
    m_grid->clear();
    m_updating = false;
    m_rows.clear();
    // Points into m_rows, so it must go with them; until a new heading is added, AddGroup without
    // a parent makes top-level rows.
    m_lastHeading = nullptr;
    retireSink();
    m_owner = nullptr;
    m_guid = QUuid();
    m_code = SNK_Properties;
    m_combo->clear();
    m_captionSet = false;
    m_strWikiURL.clear();
    m_strUTube1URL.clear();
    // Dropped so that notifyEdit does not tie a field edited in the next list to these buttons.
    m_linkWiki = DovraField();
    m_linkUTube1 = DovraField();
    m_description->clear();
    updateLinkButtons();
}

void CQelpropertiesWnd::DetachPropList(const QelpeerTarget* owner)
{
    // The pane may already show another owner's list, which must stay. Null is refused because it
    // would match the m_owner of an empty pane.
    if (owner && m_owner == owner)
        EmptyPropList();
}

// For the receiver of a posted edit: a retired sink can still deliver edits of an earlier list,
// and the GUID tells them apart. A null guid never matches, not even when both parameters are
// zero.
bool CQelpropertiesWnd::IsEditOfList(WPARAM wParam, LPARAM lParam, const QUuid& guid)
{
    return !guid.isNull() && Qelprops_GUIDFromParams(wParam, lParam) == guid;
}

void CQelpropertiesWnd::SetComboTag(const QString& text)
{
    m_combo->clear();
    m_combo->addItem(text);
    m_combo->setCurrentIndex(0);
    // From here on headings no longer lend the list their title.
    m_captionSet = true;
}

QString CQelpropertiesWnd::GetComboTag() const
{
    return m_combo->currentText();
}

// Common path of the Add functions: creates the row, ties it to its field and parent, gives it to
// m_rows and puts its item in the tree. The row is first drawn in here, before callers set
// options, mask or fixed text, so those callers refresh it again.
template <class Row>
Row* CQelpropertiesWnd::addRow(CMFCPropertyGridProperty::Kind kind, CMFCPropertyGridProperty* parent,
                               const DovraField& field, const QString& title, const QString& description,
                               const QelpropsAttrList& attrs)
{
    std::unique_ptr<Row> owned;
    // The constructor of CMFCPropertyGridBnumProperty takes no kind, so the kind argument has no
    // effect in this branch.
    if constexpr (std::is_same_v<Row, CMFCPropertyGridBnumProperty>)
        owned.reset(new CMFCPropertyGridBnumProperty(this, title, description));
    else
        owned.reset(new CMFCPropertyGridProperty(this, kind, title, description));
    Row* row = owned.get();
    row->m_field = field;
    if (!attrs.IsEmpty()) {
        // The extra attributes stay in a field of the row, apart from the edited one, until
        // notifyEdit merges them into the posted copy.
        row->m_attrs = DovraField(QStringLiteral("Attributes"));
        DovraAttr copy = row->m_attrs.r_Attr();
        copy = attrs.get();
    }
    // A parent from another list (kept by a caller past CreatePropList) is not ours.
    bool ours = false;
    // The parent pointer is only compared here, not followed, as the row behind it may be gone.
    // Null and foreign parents both lead to a top-level row.
    for (const auto& r : m_rows)
        ours = ours || r.get() == parent;
    row->m_parent = ours ? parent : nullptr;
    if (row->m_parent)
        row->m_parent->m_children.push_back(row);
    // Moving the unique_ptr leaves the object where it is, so row and the address stored in the
    // item stay valid.
    m_rows.push_back(std::move(owned));
    attachItem(row);
    return row;
}

void CQelpropertiesWnd::attachItem(CMFCPropertyGridProperty* row)
{
    // Restored at the end rather than set to false, so a caller that already holds the guard keeps
    // it.
    const bool was = m_updating;
    m_updating = true;
    auto* item = new QTreeWidgetItem();
    item->setText(0, row->m_title);
    item->setToolTip(0, row->m_description);
    item->setToolTip(1, row->m_description);
    item->setData(0, CQelpropertiesWnd_detail::kRowRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(row)));
    row->m_item = item;
    if (row->m_parent && row->m_parent->m_item)
        row->m_parent->m_item->addChild(item);
    else
        m_grid->addTopLevelItem(item);
    if (row->m_kind == CMFCPropertyGridProperty::Heading) {
        QFont f = item->font(0);
        f.setBold(true);
        item->setFont(0, f);
        // Spanning and expanding work only on an item that is already in the tree, so they follow
        // the insertion.
        item->setFirstColumnSpanned(true);
        item->setExpanded(true);
    }
    row->refresh();
    m_updating = was;
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddGroup_HEADING(CMFCPropertyGridProperty* parent, const QString& title,
                                                              const QString& description)
{
    CMFCPropertyGridProperty* row = addRow(CMFCPropertyGridProperty::Heading, parent, DovraField(), title, description, nullptr);
    // Nested headings count too; AddGroup without a parent puts its rows under the latest one.
    m_lastHeading = row;
    // A list is never shown without a caption: its first heading names it until one is given.
    if (!m_captionSet && !row->m_parent && m_combo->count() == 0 && !title.isEmpty()) {
        m_combo->addItem(title);
        m_combo->setCurrentIndex(0);
    }
    return row;
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddGroup(CMFCPropertyGridProperty* parent, const QString& value,
                                                      const QString& title, const QString& description)
{
    CMFCPropertyGridProperty* row = addRow(CMFCPropertyGridProperty::ReadOnly, parent, DovraField(), title, description, nullptr);
    // This text comes from the caller and not from a field, so it is set after addRow and the row
    // has to be drawn again.
    row->m_readOnlyText = value;
    row->refresh();
    return row;
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddGroup(const QString& value, const QString& title, const QString& description)
{
    return AddGroup(m_lastHeading, value, title, description);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                     const QString& title, const QString& description, const QelpropsAttrList& attrs)
{
    return addRow(CMFCPropertyGridProperty::Value, parent, field, title, description, attrs);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_SPIN(CMFCPropertyGridProperty* parent, const DovraField& field, int min,
                                                          int max, const QString& title, const QString& description,
                                                          const QelpropsAttrList& attrs)
{
    CMFCPropertyGridProperty* row = addRow(CMFCPropertyGridProperty::Spin, parent, field, title, description, attrs);
    // Limits in the wrong order are swapped: 10 and 0 become 0 to 10, where QSpinBox given 10 and
    // 0 would allow only 10.
    row->m_min = qMin(min, max);
    row->m_max = qMax(min, max);
    return row;
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_BOOL(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                          const QString& title, const QString& description, const QelpropsAttrList& attrs)
{
    return addRow(CMFCPropertyGridProperty::Bool, parent, field, title, description, attrs);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_ENUM(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                          const QList<QPair<QString, qint64>>& options, const QString& title,
                                                          const QString& description, const QelpropsAttrList& attrs)
{
    CMFCPropertyGridProperty* row = addRow(CMFCPropertyGridProperty::Enum, parent, field, title, description, attrs);
    row->m_options = options;
    // addRow drew the row while it had no options yet.
    row->refresh();
    return row;
}

CMFCPropertyGridBnumProperty* CQelpropertiesWnd::AddItem_BNUM(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                              const QString& title, const QString& description,
                                                              const QelpropsAttrList& attrs)
{
    auto* row = addRow<CMFCPropertyGridBnumProperty>(CMFCPropertyGridProperty::BMask, parent, field, title, description, attrs);
    // A row without a field has nothing to read, so its mask starts at 0.
    row->m_mask = field.IsVoid() ? 0 : field.r_data().c_uint();
    row->refresh();
    return row;
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_COLOR(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                           const QString& title, const QString& description, const QelpropsAttrList& attrs)
{
    return addRow(CMFCPropertyGridProperty::Color, parent, field, title, description, attrs);
}

// The member row shares the record's field, so notifyEdit, which clones m_field, posts the whole
// record even when one member changes.
CMFCPropertyGridProperty* CQelpropertiesWnd::addMember(CMFCPropertyGridProperty* record, int member, const QString& title)
{
    namespace D = CQelpropertiesWnd_detail;
    using P = CMFCPropertyGridProperty;
    CMFCPropertyGridProperty* row = addRow(P::Member, record, record->m_field, title, record->m_description, nullptr);
    row->m_member = P::MemberId(member);
    switch (row->m_member) {
    case P::M_PenStyle: row->m_options = D::penStyles(); break;
    case P::M_BrushStyle: row->m_options = D::brushStyles(); break;
    case P::M_BrushHatch: row->m_options = D::hatches(); break;
    case P::M_PenWidth: row->m_min = 0; row->m_max = 64; break;
    case P::M_PenAlpha:
    case P::M_BrushAlpha: row->m_min = 0; row->m_max = 255; break;
    // Heights may be negative, unlike the other ranges here, which start at 0.
    case P::M_FontHeight: row->m_min = -512; row->m_max = 512; break;
    case P::M_FontWeight: row->m_min = 0; row->m_max = 1000; break;
    default: break;
    }
    row->refresh();
    return row;
}

// Builds the record row, then a child row for each member of its kind. If m_allowEdit is off, the
// row is uneditable for that reason alone and still lists its members.
CMFCPropertyGridProperty* CQelpropertiesWnd::addRecordRow(CMFCPropertyGridProperty::Kind kind,
                                                          CMFCPropertyGridProperty* parent, const DovraField& field,
                                                          const QString& title, const QString& description,
                                                          const QelpropsAttrList& attrs)
{
    using P = CMFCPropertyGridProperty;
    P* row = addRow(kind, parent, field, title, description, attrs);
    // A record of the wrong type or size shows as invalid and read-only, without members.
    if (!row->IsEditable() && row->m_allowEdit)
        return row;
    switch (kind) {
    case P::Pen:
    case P::PenCrx:
        addMember(row, P::M_PenStyle, QStringLiteral("Style"));
        addMember(row, P::M_PenWidth, QStringLiteral("Width"));
        addMember(row, P::M_PenColor, QStringLiteral("Colour"));
        if (kind == P::PenCrx) {
            addMember(row, P::M_PenAlpha, QStringLiteral("Alpha"));
            addMember(row, P::M_PenEnabled, QStringLiteral("Enabled"));
        }
        break;
    case P::Brush:
        addMember(row, P::M_BrushStyle, QStringLiteral("Style"));
        addMember(row, P::M_BrushColor, QStringLiteral("Colour"));
        addMember(row, P::M_BrushHatch, QStringLiteral("Hatch"));
        addMember(row, P::M_BrushAlpha, QStringLiteral("Alpha"));
        addMember(row, P::M_BrushEnabled, QStringLiteral("Enabled"));
        break;
    case P::Font: {
        addMember(row, P::M_FontFace, QStringLiteral("Face"));
        addMember(row, P::M_FontHeight, QStringLiteral("Height"));
        addMember(row, P::M_FontWeight, QStringLiteral("Weight"));
        addMember(row, P::M_FontItalic, QStringLiteral("Italic"));
        addMember(row, P::M_FontUnderline, QStringLiteral("Underline"));
        addMember(row, P::M_FontStrikeOut, QStringLiteral("Strike Out"));
        LOGFONTcrx r;
        bool withColour = false;
        // The record itself tells whether it carries a colour, so AddItem_FONT and AddItem_FONTcrx
        // can share one kind.
        if (CQelpropertiesWnd_detail::readFont(field, r, withColour) && withColour)
            addMember(row, P::M_FontColor, QStringLiteral("Colour"));
        break;
    }
    default: break;
    }
    // Records start closed, unlike headings, and RenewDefaultList therefore counts them as closed
    // until the user opens them.
    row->m_item->setExpanded(false);
    return row;
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_PEN(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                         const QString& title, const QString& description, const QelpropsAttrList& attrs)
{
    return addRecordRow(CMFCPropertyGridProperty::Pen, parent, field, title, description, attrs);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_PENcrx(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                            const QString& title, const QString& description, const QelpropsAttrList& attrs)
{
    return addRecordRow(CMFCPropertyGridProperty::PenCrx, parent, field, title, description, attrs);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_BRUSHcrx(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                              const QString& title, const QString& description,
                                                              const QelpropsAttrList& attrs)
{
    return addRecordRow(CMFCPropertyGridProperty::Brush, parent, field, title, description, attrs);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_FONTcrx(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                             const QString& title, const QString& description,
                                                             const QelpropsAttrList& attrs)
{
    return addRecordRow(CMFCPropertyGridProperty::Font, parent, field, title, description, attrs);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_FONT(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                          const QString& title, const QString& description, const QelpropsAttrList& attrs)
{
    return addRecordRow(CMFCPropertyGridProperty::Font, parent, field, title, description, attrs);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_URL(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                         const QString& title, const QString& description, const QelpropsAttrList& attrs)
{
    return addRow(CMFCPropertyGridProperty::Url, parent, field, title, description, attrs);
}

void CQelpropertiesWnd::ExpandAll(bool expand)
{
    m_grid->ExpandAll(expand);
    updateLinkButtons();
}

QList<CMFCPropertyGridProperty*> CQelpropertiesWnd::GetTopRows() const
{
    QList<CMFCPropertyGridProperty*> top;
    for (const auto& r : m_rows)
        if (!r->m_parent)
            top.append(r.get());
    return top;
}

// Compares without case and returns the first match in the order of adding, nested rows included:
// with two pens in the list, "style" finds the Style row of the first.
CMFCPropertyGridProperty* CQelpropertiesWnd::FindRow(const QString& title) const
{
    for (const auto& r : m_rows)
        if (r->m_title.compare(title, Qt::CaseInsensitive) == 0)
            return r.get();
    return nullptr;
}

void CQelpropertiesWnd::SetLinkURLs(const QString& wiki, const QString& utube1)
{
    m_strWikiURL = wiki;
    m_strUTube1URL = utube1;
    updateLinkButtons();
}

// Remembers the fields so that notifyEdit can keep the addresses in step with edits. Call it after
// CreatePropList, which clears both links.
void CQelpropertiesWnd::SetLinkFields(const DovraField& wiki, const DovraField& utube1)
{
    m_linkWiki = wiki;
    m_linkUTube1 = utube1;
    SetLinkURLs(wiki ? wiki.r_data().c_wstr() : QString(), utube1 ? utube1.r_data().c_wstr() : QString());
}

bool CQelpropertiesWnd::openLink(const QString& address)
{
    updateLinkButtons();
    // A blank address ends quietly with false; any other is sent without its surrounding spaces,
    // the same text updateLinkButtons judges.
    if (address.trimmed().isEmpty())
        return false;
    // Only web addresses leave the program; anything else is refused and reported.
    return CWndApp_PostHtmlURL(address.trimmed(), 0);
}

bool CQelpropertiesWnd::OnLinkWiki()
{
    return openLink(m_strWikiURL);
}

bool CQelpropertiesWnd::OnLinkUTube1()
{
    return openLink(m_strUTube1URL);
}

bool CQelpropertiesWnd::eventFilter(QObject* watched, QEvent* event)
{
    // A click on a button drawn off for a refused address says why, as a press of
    // an enabled one would; a button without an address stays silent.
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_btnWiki || watched == m_btnUTube1)) {
        auto* button = static_cast<QToolButton*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Enabled buttons are left to their clicked signal, which would otherwise open the link
        // twice. The rect test drops a press that was dragged off the button, as a normal click
        // does.
        if (!button->isEnabled() && mouse->button() == Qt::LeftButton && button->rect().contains(mouse->position().toPoint())) {
            openLink(button == m_btnWiki ? m_strWikiURL : m_strUTube1URL);
            return true;
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

void CQelpropertiesWnd::updateLinkButtons()
{
    // A refused address is told before a press: the button is off and says why.
    const auto show = [](QToolButton* button, const QString& address) {
        const QString text = address.trimmed();
        button->setEnabled(Vantro_IsWebAddress(text));
        button->setToolTip(Vantro_WebAddressTip(text));
    };
    show(m_btnWiki, m_strWikiURL);
    show(m_btnUTube1, m_strUTube1URL);
}

void CQelpropertiesWnd::showDescription(CMFCPropertyGridProperty* row)
{
    m_description->setText(row ? row->m_title + QLatin1Char('\n') + row->m_description : QString());
}

// Handles check boxes only; typed and chosen values reach the row through the delegate's
// setModelData.
void CQelpropertiesWnd::onItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_updating || column != 1)
        return;
    CMFCPropertyGridProperty* row = m_grid->RowOf(item);
    if (!row || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    // Qt has already flipped the box at this point, so a refused value must be drawn back.
    const bool on = item->checkState(1) == Qt::Checked;
    if (!row->SetValue(QVariant(on)))
        row->refresh();
}

// Tells of an edit in a fixed order: link button, sink, then propertyEdited, which goes out even
// when there is no sink or the row has no field.
void CQelpropertiesWnd::notifyEdit(CMFCPropertyGridProperty* row)
{
    ++m_edits;
    // A button shows the address its row now holds, before the owner hears of it.
    if (!row->m_field.IsVoid() && (row->m_field == m_linkWiki || row->m_field == m_linkUTube1)) {
        (row->m_field == m_linkWiki ? m_strWikiURL : m_strUTube1URL) = row->m_field.r_data().c_wstr();
        updateLinkButtons();
    }
    if (m_sink && !row->m_field.IsVoid()) {
        // The edited item as the owner sees it: name, new value, its own
        // attributes and those the row was added with.
        DovraField copy = row->m_field.Clone();
        // Merging into the clone keeps the row's extra attributes out of the stored field.
        if (!row->m_attrs.IsVoid()) {
            const DovraAttr extra = row->m_attrs.r_Attr();
            for (int i = 0; i < extra.Count(); ++i) {
                const DovraField a = extra.Item(i);
                // The field's own attribute wins over one of the same name given with the row.
                if (!copy.r_Attr().Exists(a.GetName()))
                    copy.r_Attr() += a;
            }
        }
        WPARAM w = 0;
        LPARAM l = 0;
        // Lets the owner check with IsEditOfList which list the edit came from, even if another
        // has replaced it by the time it arrives.
        Qelprops_GUIDToParams(m_guid, w, l);
        PostVantroSink(m_sink, m_code, nullptr, &copy, w, l);
    }
    emit propertyEdited(row);
}
