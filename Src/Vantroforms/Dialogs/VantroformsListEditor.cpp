/*
 * Drives a dialog that edits a series node: a list of its child items above, and a form below for
 * one item at a time. A layout object supplies the controls, columns and command ids. A command or
 * a row selection sets the edit mode and fills the form, the action button writes the form to the
 * store, and the list is then rebuilt from the store. The current row, the position of the open
 * item and the edit mode are the shared state, and UpdateStatus must follow any change of mode.
 * Item changes go straight into the series node, while the series' own name and texts wait for OK.
 */
#include "VantroformsListEditor.h"

#include "ConfigDialogParts.h"
#include "DovrauiDate.h"
#include "DovrauiModal.h"
#include "DovrauiWeb.h"
#include "EventKeys.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "DovraPrintf.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace VantroformsListEditor_detail {

using ConfigDialogParts::kDescription;
const QString kColor = QStringLiteral("Color");
const QString kWebRef = EventKey::WebRef;
constexpr int kAction = 2020;
// Indexed by EditMode(): 0 has no action and a blank caption, 1 saves the open item, 2 and 3 add
// one, 4 deletes.
const char* const kModeCaptions[] = {"", "Save", "Insert", "Append", "Delete"};
// Indexed by ListCommand, the same order in which the layout holds its command ids; ItemMenu and
// CommandIndex cast between index and command, so the orders must stay in step.
const char* const kCommandTexts[] = {"Edit", "Insert", "Append", "Delete", "Move up", "Move Down"};
const char* const kCommandMembers[] = {"ItemEdit", "ItemInsert", "ItemAppend", "ItemDelete", "ItemMoveUp", "ItemMoveDown"};

// The blank minimum of a date field stands for "no date" (stored as 0).
const QDate kNoDate(100, 1, 1);

// Turns a stored day number into a date for the date box: 20240315 becomes 15 March 2024. A number
// that gives no valid date becomes the blank minimum.
QDate DateOf(int yyyymmdd)
{
    const COleDateTime d = YYYYMMDD_COleTime(yyyymmdd);
    return d.IsValid() ? QDate(d.GetYear(), d.GetMonth(), d.GetDay()) : kNoDate;
}

// The way back from DateOf: 2024 * 10000 + 3 * 100 + 15 gives 20240315. The blank minimum and an
// invalid date both give 0.
int YyyymmddOf(const QDate& date)
{
    return date.isValid() && date != kNoDate ? date.year() * 10000 + date.month() * 100 + date.day() : 0;
}

// The field's stored value: an attribute or a child of the item.
DovraField ValueOf(const DovraField& item, const QString& key, bool attribute)
{
    return attribute ? item.r_Attr().SelectItem(key) : item.SelectItem(key);
}

QPushButton* Button(VantroformsDialog* dlg, const QString& text, int id)
{
    auto* b = dlg->SetId(new QPushButton(text, dlg), id);
    // Enter belongs to the dialog's key rule, never to a focused button.
    b->setAutoDefault(false);
    return b;
}

} // namespace VantroformsListEditor_detail

using namespace VantroformsListEditor_detail;

const QString& VantroformsListEditor::DefaultWebRef()
{
    static const QString address = QStringLiteral("https://duckduckgo.com/");
    return address;
}

// Builds the controls from the layout but shows no stored values yet; OnInitDialog does that when
// the dialog opens. Controls are named by id, and the other methods find most of them again
// through that id.
VantroformsListEditor::VantroformsListEditor(const ListEditorLayout& layout, const DovraField* parentNode,
                                             const DovraField* series, QWidget* parent)
    : VantroformsItemDialog(layout.className, layout.templateId, layout.caption, layout.nameExists, parentNode, series,
                            parent),
      m_layout(layout)
{
    // A new series is edited detached and appended at OK.
    m_series = Item().IsVoid() ? DovraField(QString()) : Item();
    SetKeyRule(KeyRule::ListEditor);

    auto* top = new QVBoxLayout(this);
    m_seriesGrid = new QGridLayout;
    top->addLayout(m_seriesGrid);
    // Without series fields the name, description and web reference boxes do not exist, so code
    // that touches them must test seriesFields or the pointer first, as NameText, OnInitDialog and
    // accept do.
    if (layout.seriesFields) {
        auto edit = [this](int id, int limit) {
            auto* e = SetId(new QLineEdit(this), id);
            e->setMaxLength(limit);
            return e;
        };
        m_name = edit(layout.ids.name, 127);
        m_description = edit(layout.ids.description, 127);
        m_webRef = edit(layout.ids.webRef, 255);
        m_seriesGrid->addWidget(new QLabel(layout.labels.name, this), 0, 0);
        m_seriesGrid->addWidget(m_name, 0, 1);
        m_seriesGrid->addWidget(new QLabel(layout.labels.description, this), 1, 0);
        m_seriesGrid->addWidget(m_description, 1, 1);
        m_seriesGrid->addWidget(new QLabel(layout.labels.webRef, this), 2, 0);
        m_seriesGrid->addWidget(m_webRef, 2, 1);
        auto* seriesTest = Button(this, QStringLiteral("Test"), layout.ids.webRefTest);
        m_seriesGrid->addWidget(seriesTest, 2, 2);
        connect(seriesTest, &QPushButton::clicked, this, &VantroformsListEditor::OnBtnClickedSeriesWebRef);
        // NameText reads this box, so each keystroke refreshes the status that is built from it.
        connect(m_name, &QLineEdit::textChanged, this, &VantroformsListEditor::UpdateStatus);
        connect(m_description, &QLineEdit::textChanged, this, &VantroformsListEditor::UpdateStatus);
    }

    m_list = SetId(new QTreeWidget(this), layout.ids.list);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows stand in store order, which Move up and Move Down change, so the headers offer no
    // clicking.
    m_list->header()->setSectionsClickable(false);
    top->addWidget(m_list, 1);
    // Opens the newly selected row in the form. While PopulateItems or SelectRow changes the list
    // itself, m_populating holds this back; an emptied selection is ignored too, so clearing
    // before selecting another row does not open anything.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_populating)
            return;
        const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
        if (selected.isEmpty())
            return;
        m_current = m_list->indexOfTopLevelItem(selected.last());
        OnItemEdit();
    });

    auto* group = new QGroupBox(layout.labels.group, this);
    auto* grid = new QGridLayout(group);
    m_tag = SetId(new QLineEdit(group), layout.tagId);
    m_tag->setMaxLength(layout.tagLimit);
    grid->addWidget(new QLabel(layout.tagLabel, group), 0, 0);
    grid->addWidget(m_tag, 0, 1);
    int row = 1;
    // Makes one form row per layout field, below the tag in row 0. The kind picks the widget class
    // here, and ClearField, ShowField and FieldValue cast by the same kind, so a new kind has to
    // be added in all four places.
    for (const ListEditorField& f : layout.fields) {
        QWidget* control = nullptr;
        switch (f.kind) {
        case ListEditorField::Date: {
            auto* d = new QDateEdit(group);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            d->setCalendarPopup(true);
            d->setDateRange(kNoDate, QDate(9999, 12, 31));
            // Qt shows this text in place of the minimum date, which makes kNoDate look blank. It
            // is a space because an empty text would turn the feature off.
            d->setSpecialValueText(QStringLiteral(" "));
            d->setDate(kNoDate);
            control = d;
            break;
        }
        case ListEditorField::Choice: {
            auto* c = new QComboBox(group);
            c->setEditable(true);
            // Text typed by the user is accepted as a value but does not become a new entry of the
            // list.
            c->setInsertPolicy(QComboBox::NoInsert);
            for (int i = 0; i < layout.choices.size(); ++i)
                c->addItem(layout.choices[i], i == 0 ? 1 : -i);
            c->setCurrentIndex(0);
            control = c;
            break;
        }
        default: {
            auto* e = new QLineEdit(group);
            // The limit has two meanings: for text it is the greatest length, for a UInt field it
            // is the greatest value, which FieldValue checks on saving.
            if (f.kind == ListEditorField::Text)
                e->setMaxLength(f.limit);
            else
                e->setText(QStringLiteral("0"));
            control = e;
            break;
        }
        }
        SetId(control, f.id);
        auto* label = new QLabel(f.label, group);
        if (f.labelId)
            SetId(label, f.labelId);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        if (f.testId) {
            auto* test = Button(this, QStringLiteral("Test"), f.testId);
            test->setParent(group);
            grid->addWidget(test, row, 2);
            connect(test, &QPushButton::clicked, this, &VantroformsListEditor::OnBtnClickedItemWebRef);
        }
        ++row;
    }
    if (layout.statusId) {
        auto* status = SetId(new QLabel(group), layout.statusId);
        status->setWordWrap(true);
        grid->addWidget(status, row++, 0, 1, 3);
    }
    // The caption is only a start value; UpdateStatus replaces it with the one for the current
    // edit mode.
    auto* action = Button(this, QStringLiteral("Action"), kAction);
    action->setParent(group);
    grid->addWidget(action, row, 2);
    connect(action, &QPushButton::clicked, this, &VantroformsListEditor::OnBtnClickedSaveItem);
    top->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = Button(this, QStringLiteral("OK"), 1);
    auto* cancel = Button(this, QStringLiteral("Cancel"), 2);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &VantroformsListEditor::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString VantroformsListEditor::NameText() const
{
    return m_name ? m_name->text() : m_series.GetName();
}

// Builds the member name for error events: the stem "Foo" with "ItemEdit" gives "OnFooItemEdit".
// Callers turn it into a temporary byte array inside the Guard call, which lives until that call
// has returned.
QString VantroformsListEditor::Member(const char* what) const
{
    return QStringLiteral("On") + m_layout.stem + QLatin1String(what);
}

// Declares the series attributes with their defaults and shows what the declaration hands back, so
// the boxes follow the node and not the default passed in. The rows come after the columns, and
// the first row, if there is one, is opened for editing.
void VantroformsListEditor::OnInitDialog()
{
    const DovraAttr attrs = m_series.r_Attr();
    const QString description =
        attrs.DeclareItem(kDescription, DovraData(m_layout.descriptionDefault)).r_data().c_wstr();
    const QString webRef = attrs.DeclareItem(kWebRef, DovraData(DefaultWebRef())).r_data().c_wstr();
    if (m_layout.seriesFields) {
        attrs.DeclareItem(kColor, DovraData(kDefaultColor));
        m_description->setText(description);
        m_webRef->setText(webRef);
        m_name->setText(m_series.GetName());
    }

    QStringList titles;
    for (const ListEditorColumn& c : m_layout.columns)
        titles << c.title;
    m_list->setColumnCount(int(titles.size()));
    m_list->setHeaderLabels(titles);
    for (int i = 0; i < m_layout.columns.size(); ++i)
        m_list->setColumnWidth(i, m_layout.columns[i].width);
    PopulateItems();
    // PopulateItems opens no item when the list is empty, so this call is what blanks and disables
    // the action button in that case.
    UpdateStatus();
}

// Brings the action button, the status label and the dialog's own status in line with the edit
// mode. Call it after each SetEditMode, which by itself changes nothing on screen.
void VantroformsListEditor::UpdateStatus()
{
    auto* action = Control<QPushButton>(kAction);
    const int mode = EditMode();
    // SetEditMode takes any number, so the range is checked before it indexes the five captions.
    if (mode >= 0 && mode <= 4)
        action->setText(QLatin1String(kModeCaptions[mode]));
    action->setEnabled(mode > 0);
    if (m_layout.statusId)
        Control<QLabel>(m_layout.statusId)->setText(StatusText());
    DoStatusUpdate();
}

// ---------------------------------------------------------------------------
// The list

int VantroformsListEditor::RowCount() const
{
    return m_list->topLevelItemCount();
}

QString VantroformsListEditor::RowText(int row, int column) const
{
    const QTreeWidgetItem* r = m_list->topLevelItem(row);
    return r ? r->text(column) : QString();
}

DovraField VantroformsListEditor::ItemAt(Qelpos position) const
{
    // Only an item of this series: a stale or foreign position finds nothing.
    const DovraField item = position ? Qelpos_Resolve(position) : DovraField();
    return !item.IsVoid() && !item.IsAttribute() && item.GetParent() == m_series ? item : DovraField();
}

DovraField VantroformsListEditor::RowItem(int row) const
{
    const QTreeWidgetItem* r = m_list->topLevelItem(row);
    // A row keeps only the position of its item, as a number, and it is resolved anew on each
    // call. An item that has gone or left the series therefore comes back void, which callers must
    // test.
    return r ? ItemAt(Qelpos(r->data(0, Qt::UserRole).toUInt())) : DovraField();
}

// Rebuilds the rows from the store, then selects and reopens the current row. Reopening refills
// the form, so anything typed there and not saved is replaced.
void VantroformsListEditor::PopulateItems()
{
    m_populating = true;
    m_list->clear();
    DovraCurs cursor(m_series);
    for (int i = 0; cursor.Goto(i); ++i) {
        if (!cursor.IsItem())
            continue;
        const DovraField item = cursor.r_item();
        // Hidden items take no row, so a row number is not a child index: of A, B and C with B
        // hidden, C is child 2 but row 1. Reach an item through RowItem, not by its row number.
        if (!ListsItem(item))
            continue;
        auto* row = new QTreeWidgetItem(m_list);
        row->setData(0, Qt::UserRole, uint(item.GetQelpos()));
        for (int c = 0; c < m_layout.columns.size(); ++c) {
            const ListEditorColumn& col = m_layout.columns[c];
            if (col.child.isEmpty()) {
                row->setText(c, item.GetName());
                continue;
            }
            const DovraField child = ValueOf(item, col.child, col.attribute);
            if (child.IsVoid())
                continue;
            const DovraData v = child.r_data();
            switch (col.kind) {
            case ListEditorField::Date: row->setText(c, YYYYMMDD_COleTime(v.c_int()).Format("%Y-%m-%d")); break;
            case ListEditorField::UInt: row->setText(c, QString::number(v.c_uint())); break;
            // Two decimals are for the list only. ShowField puts up to 15 digits in the form, so
            // 2.345678 reads 2.35 here but is not rounded by opening and saving the item.
            case ListEditorField::Double: row->setText(c, CString_Printf("%.2f", v.c_double())); break;
            default: row->setText(c, v.c_wstr()); break;
            }
        }
    }
    // Keeps the current row in range. After the last of three rows is deleted, n is 2 and the
    // current row goes from 2 to 1; with no rows left it becomes -1. If there was no current row
    // but rows exist, the first is taken.
    const int n = RowCount();
    if (m_current >= n)
        m_current = n - 1;
    else if (m_current < 0 && n > 0)
        m_current = 0;
    // Done while m_populating is still set, so the selection signal does not open the item; the
    // explicit OnItemEdit below does it once.
    if (m_current >= 0)
        m_list->topLevelItem(m_current)->setSelected(true);
    m_populating = false;
    if (m_current >= 0) {
        SetEditMode(1);
        OnItemEdit();
    }
}

// Selects a row and opens its item. A row out of range, such as the -1 of a click beside the rows,
// clears the selection and the current row but leaves the form and the edit mode as they are.
void VantroformsListEditor::SelectRow(int row)
{
    if (row < 0 || row >= RowCount()) {
        m_populating = true;
        m_list->clearSelection();
        m_populating = false;
        m_current = -1;
        return;
    }
    // Selecting a row that is already selected sends no signal, so the item is opened directly
    // here.
    if (m_list->topLevelItem(row)->isSelected()) {
        m_current = row;
        OnItemEdit();
        return;
    }
    m_list->clearSelection();
    m_list->topLevelItem(row)->setSelected(true);   // the selection opens the item
}

// Insert and Append work on an empty list; the others need a current row. With three rows in a
// movable list, row 0 can only move down and row 2 only up.
bool VantroformsListEditor::CommandEnabled(ListCommand command) const
{
    switch (command) {
    case ListCommand::Insert:
    case ListCommand::Append: return true;
    case ListCommand::Edit:
    case ListCommand::Delete: return m_current >= 0;
    case ListCommand::MoveUp: return m_layout.movable && m_current >= 1;
    case ListCommand::MoveDown: return m_layout.movable && m_current >= 0 && m_current < RowCount() - 1;
    }
    return false;
}

int VantroformsListEditor::CommandIndex(int commandId) const
{
    for (size_t i = 0; i < m_layout.commands.size(); ++i)
        if (m_layout.commands[i] == commandId)
            return int(i);
    return -1;
}

bool VantroformsListEditor::CommandEnabled(int commandId) const
{
    const int i = CommandIndex(commandId);
    return i >= 0 && CommandEnabled(ListCommand(i));
}

// An unknown command id has index -1 and counts as disabled, so it is dropped here and never cast
// to a ListCommand. A disabled command is dropped in the same way.
void VantroformsListEditor::RunCommand(int commandId)
{
    if (CommandEnabled(commandId))
        RunCommand(ListCommand(CommandIndex(commandId)));
}

// Default answer of the check made just before the store is changed: go on. Skip stops the action
// without writing, and Add makes a new item out of what the form holds.
VantroformsListEditor::ItemAction VantroformsListEditor::CheckAction(int, const DovraField&)
{
    return ItemAction::Write;
}

bool VantroformsListEditor::ListsItem(const DovraField&) const
{
    return true;
}

QString VantroformsListEditor::StatusText() const
{
    return QString();
}

void VantroformsListEditor::RunCommand(ListCommand command)
{
    switch (command) {
    case ListCommand::Edit: OnItemEdit(); break;
    case ListCommand::Insert: OnItemInsert(); break;
    case ListCommand::Append: OnItemAppend(); break;
    case ListCommand::Delete: OnItemDelete(); break;
    case ListCommand::MoveUp: OnItemMoveUp(); break;
    case ListCommand::MoveDown: OnItemMoveDown(); break;
    }
}

// Builds the popup with each action named by its command id. What is enabled is settled at this
// moment, so the row must be selected before the menu is made. The caller may delete the menu, as
// contextMenuEvent does.
QMenu* VantroformsListEditor::ItemMenu(QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("ListCtrl(0)"), parent);
    for (int i = 0; i < 6; ++i) {
        const auto command = ListCommand(i);
        if (command == ListCommand::Delete || command == ListCommand::MoveUp)
            menu->addSeparator();
        QAction* a = menu->addAction(QLatin1String(kCommandTexts[i]));
        a->setObjectName(QString::number(m_layout.commands[size_t(i)]));
        a->setEnabled(CommandEnabled(command));
        if (command == ListCommand::MoveUp)
            a->setStatusTip(m_layout.moveUpTip);
        if (command == ListCommand::MoveDown)
            a->setStatusTip(m_layout.moveDownTip);
        connect(a, &QAction::triggered, this, [this, command] { RunCommand(command); });
    }
    return menu;
}

void VantroformsListEditor::contextMenuEvent(QContextMenuEvent* event)
{
    m_list->setFocus();
    // The keyboard form shows no menu.
    if (event->reason() == QContextMenuEvent::Keyboard)
        return;
    // The list finds rows by viewport coordinates, so the global point is converted first. A point
    // outside the viewport, over the form for example, counts as no row, which leaves just Insert
    // and Append enabled.
    const QPoint at = m_list->viewport()->mapFromGlobal(event->globalPos());
    QTreeWidgetItem* hit = m_list->viewport()->rect().contains(at) ? m_list->itemAt(at) : nullptr;
    SelectRow(hit ? m_list->indexOfTopLevelItem(hit) : -1);
    QMenu* menu = ItemMenu(this);
    {
        // The inner scope ends this object before the menu it was given is deleted.
        VantroModalLoop running(this, menu);
        menu->exec(event->globalPos());
    }
    delete menu;
}

// ---------------------------------------------------------------------------
// Fields

QWidget* VantroformsListEditor::FieldControl(const ListEditorField& f) const
{
    // The lookup returns the first control with this id, so ids must be unique in the dialog. The
    // callers' casts rely on the control being the one the constructor made for this kind.
    return Control<QWidget>(f.id);
}

void VantroformsListEditor::ClearField(const ListEditorField& f)
{
    QWidget* w = FieldControl(f);
    switch (f.kind) {
    case ListEditorField::Date: static_cast<QDateEdit*>(w)->setDate(kNoDate); break;
    case ListEditorField::Choice: static_cast<QComboBox*>(w)->setCurrentIndex(0); break;
    case ListEditorField::Text: static_cast<QLineEdit*>(w)->clear(); break;
    default: static_cast<QLineEdit*>(w)->setText(QStringLiteral("0")); break;
    }
}

void VantroformsListEditor::ShowField(const ListEditorField& f, const DovraField& item)
{
    const DovraField child = ValueOf(item, f.child, f.attribute);
    // A missing value clears the control. Otherwise the value of the item shown before would stay
    // in the form and be written into this one on saving.
    if (child.IsVoid()) {
        ClearField(f);
        return;
    }
    const DovraData v = child.r_data();
    QWidget* w = FieldControl(f);
    switch (f.kind) {
    case ListEditorField::Date: static_cast<QDateEdit*>(w)->setDate(DateOf(v.c_int())); break;
    case ListEditorField::UInt: static_cast<QLineEdit*>(w)->setText(QString::number(v.c_uint())); break;
    case ListEditorField::Double:
        static_cast<QLineEdit*>(w)->setText(QString::number(v.c_double(), 'g', 15));
        break;
    case ListEditorField::Choice: {
        // The first entry that begins with the stored text; another text shows as it is.
        auto* c = static_cast<QComboBox*>(w);
        const QString text = v.c_wstr();
        int found = -1;
        // Matches by prefix without regard to case: stored "ab" selects an entry "Abc". An empty
        // text is kept out of the loop because each entry begins with it and the first would be
        // chosen.
        for (int i = 0; i < c->count() && found < 0 && !text.isEmpty(); ++i)
            if (c->itemText(i).startsWith(text, Qt::CaseInsensitive))
                found = i;
        if (found >= 0)
            c->setCurrentIndex(found);
        else
            c->setEditText(text);
        break;
    }
    case ListEditorField::Text: static_cast<QLineEdit*>(w)->setText(v.c_wstr()); break;
    }
}

// Reads one control into a value of the type its kind stores. Bad number input is reported under
// the given member and answers false, so the caller can stop before anything is written.
bool VantroformsListEditor::FieldValue(const ListEditorField& f, DovraData& value, const char* member) const
{
    QWidget* w = FieldControl(f);
    switch (f.kind) {
    case ListEditorField::Date: value = DovraData(YyyymmddOf(static_cast<QDateEdit*>(w)->date())); return true;
    case ListEditorField::Choice: value = DovraData(static_cast<QComboBox*>(w)->currentText()); return true;
    case ListEditorField::Text: value = DovraData(static_cast<QLineEdit*>(w)->text()); return true;
    case ListEditorField::UInt: {
        bool ok = false;
        // Parsed in 64 bits so that an oversized entry is compared with the limit and not wrapped
        // round. With a limit of 100, "100" passes, while "101", "-1" and an empty box are
        // refused.
        const qulonglong n = static_cast<QLineEdit*>(w)->text().trimmed().toULongLong(&ok);
        if (!ok || n > qulonglong(f.limit)) {
            Refuse(member, QStringLiteral("Please enter an integer between 0 and %1.").arg(f.limit));
            return false;
        }
        value = DovraData(unsigned(n));
        return true;
    }
    case ListEditorField::Double: {
        bool ok = false;
        // Reads a decimal point whatever the user's region, which matches how ShowField writes the
        // number. The parser also takes "inf" and "nan", hence the test for a finite value.
        const double d = QLocale::c().toDouble(static_cast<QLineEdit*>(w)->text().trimmed(), &ok);
        if (!ok || !std::isfinite(d)) {
            Refuse(member, QStringLiteral("Please enter a number."));
            return false;
        }
        value = DovraData(d);
        return true;
    }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Item commands

void VantroformsListEditor::OnItemEdit()
{
    Guard(Member("ItemEdit").toLatin1().constData(), [this] {
        if (m_current < 0)
            return;
        const QTreeWidgetItem* row = m_list->topLevelItem(m_current);
        if (!row)
            return;
        // Saving goes to the item at this position, not to whatever row is current at that time.
        m_editPos = Qelpos(row->data(0, Qt::UserRole).toUInt());
        const DovraField item = ItemAt(m_editPos);
        if (item.IsVoid())
            return;
        m_tag->setText(item.GetName());
        if (!m_layout.renamedChild.isEmpty()) {
            // Older items kept the key under its former name; the newer one wins.
            if (item.Exists(m_layout.renamedTo))
                item.r_Desc().Delete(m_layout.renamedChild);
            else if (const DovraField old = item.SelectItem(m_layout.renamedChild); !old.IsVoid())
                old.r_name().c_name(m_layout.renamedTo, 0);
        }
        for (const ListEditorField& f : m_layout.fields)
            ShowField(f, item);
        SetEditMode(1);
    });
    // Stands outside the guarded body so that the button and status are refreshed after an early
    // return or a reported failure too.
    UpdateStatus();
}

void VantroformsListEditor::OnItemInsert()
{
    // The fields keep what they show as the start of the new item.
    SetEditMode(2);
    // Position 0 resolves to no item, so the item edited before can't be reached through it while
    // a new one is being entered.
    m_editPos = 0;
    UpdateStatus();
}

// Only arms the deletion: the item is dropped when the action button, now captioned Delete, is
// clicked.
void VantroformsListEditor::OnItemDelete()
{
    SetEditMode(4);
    m_editPos = 0;
    UpdateStatus();
}

// Starts a new item with the values of the last listed one. With no last item, date fields get
// today's date and the other fields keep what they show. The last item's name is copied only if
// the layout asks for it.
void VantroformsListEditor::OnItemAppend()
{
    Guard(Member("ItemAppend").toLatin1().constData(), [this] {
        SetEditMode(3);
        m_editPos = 0;
        const DovraField last = RowCount() > 0 ? RowItem(RowCount() - 1) : DovraField();
        if (last.IsVoid()) {
            for (const ListEditorField& f : m_layout.fields)
                if (f.kind == ListEditorField::Date)
                    static_cast<QDateEdit*>(FieldControl(f))->setDate(QDate::currentDate());
            return;
        }
        if (m_layout.tagPresetOnAppend)
            m_tag->setText(last.GetName());
        for (const ListEditorField& f : m_layout.fields)
            ShowField(f, last);
    });
    UpdateStatus();
}

// Writes the form's values under an item, matched to the layout fields by index, so there must be
// one value per field in the same order. A new item gets its children pushed in layout order; an
// existing one has them declared by name, so they are not added a second time.
void VantroformsListEditor::WriteChildren(const DovraField& item, bool append, const QList<DovraData>& values) const
{
    for (int i = 0; i < m_layout.fields.size(); ++i) {
        if (m_layout.fields[i].attribute)
            item.r_Attr().DeclareItem(m_layout.fields[i].child, values[i], 1);
        else if (append)
            item.r_Desc().PushBack(m_layout.fields[i].child, values[i]);
        else
            item.r_Desc().DeclareItem(m_layout.fields[i].child, values[i], 1);
    }
}

// Carries out the current mode in a fixed order: read all the fields, ask CheckAction, change the
// store, announce the change, rebuild the list. An early return skips the announcement and the
// rebuild.
void VantroformsListEditor::OnBtnClickedSaveItem()
{
    // Held in a local because the pointer is used inside the body as well as by Guard.
    const QByteArray member = m_layout.actionMember.toLatin1();
    Guard(member.constData(), [this, &member] {
        int mode = EditMode();
        QList<DovraData> values;
        // All values are collected before the first write, so one refused field leaves the store
        // untouched. A deletion reads no fields, so a bad entry in the form can't block it.
        if (mode >= 1 && mode <= 3) {
            for (const ListEditorField& f : m_layout.fields) {
                DovraData v;
                if (!FieldValue(f, v, member.constData()))
                    return;   // reported; nothing written
                values << v;
            }
        }
        if (mode >= 1 && mode <= 4) {
            const DovraField target = mode == 1   ? ItemAt(m_editPos)
                                      : mode == 4 && m_current >= 0 ? RowItem(m_current)
                                                                    : DovraField();
            switch (CheckAction(mode, target)) {
            case ItemAction::Skip: return;   // reported by the hook; nothing written
            case ItemAction::Add: mode = 3; break;
            case ItemAction::Write: break;
            }
        }
        switch (mode) {
        case 2:
        case 3: {
            const DovraField item = m_series.r_Desc().PushBack(m_tag->text());
            WriteChildren(item, true, values);
            SetEditMode(1);
            m_editPos = item.GetQelpos();
            break;
        }
        case 1: {
            // Resolved by position once more, so an item that no longer belongs to the series is
            // not written.
            const DovraField item = ItemAt(m_editPos);
            if (item.IsVoid())
                return;
            item.r_name().c_name(m_tag->text(), 0);
            WriteChildren(item, false, values);
            break;
        }
        case 4: {
            // Without a current row nothing is dropped.
            const DovraField item = m_current >= 0 ? RowItem(m_current) : DovraField();
            if (!item.IsVoid())
                item.Drop();
            m_editPos = 0;
            break;
        }
        default: return;
        }
        AnnounceItems();
        PopulateItems();
        // PopulateItems leaves the mode alone when no row is left. Without this reset, deleting
        // the last item would keep the button enabled as Delete.
        if (RowCount() == 0)
            SetEditMode(0);
    });
    UpdateStatus();
}

void VantroformsListEditor::AnnounceItems() const
{
    // The change is in the store already and stays after Cancel: its views learn of it now.
    VantroMgr* mgr = m_series.GetMgr();
    if (!mgr)
        return;
    mgr->SetModified();
    mgr->TriggerUPDATE(m_series);
}

// Swaps the item with the one in the row above. The current row is lowered before the rebuild so
// that the selection follows the item: moved up from row 2, it is selected again in row 1. If the
// swap fails, nothing changes.
void VantroformsListEditor::OnItemMoveUp()
{
    if (m_current >= 1) {
        const DovraField a = RowItem(m_current), b = RowItem(m_current - 1);
        if (!a.IsVoid() && !b.IsVoid() && Dovra_Swap(a, b)) {
            --m_current;
            AnnounceItems();
            PopulateItems();
        }
    }
    UpdateStatus();
}

// Mirror of OnItemMoveUp: the last row has no neighbour below and stays put, and the current row
// is raised before the rebuild to follow the item.
void VantroformsListEditor::OnItemMoveDown()
{
    if (m_current >= 0 && m_current < RowCount() - 1) {
        const DovraField a = RowItem(m_current), b = RowItem(m_current + 1);
        if (!a.IsVoid() && !b.IsVoid() && Dovra_Swap(a, b)) {
            ++m_current;
            AnnounceItems();
            PopulateItems();
        }
    }
    UpdateStatus();
}

// ---------------------------------------------------------------------------
// Web references and OK

void VantroformsListEditor::OnBtnClickedSeriesWebRef()
{
    const QString address = m_webRef->text().trimmed();
    if (address.isEmpty())
        return;
    // The layout decides how the address is opened; in the second form the class and member name
    // go along with it.
    if (m_layout.webRefPosts)
        CWndApp_PostHtmlURL(address, 0);
    else
        Vantro_OpenWebAddress(address, ClassName() + QStringLiteral("::") + m_layout.webRefTestMember);
}

// Serves the Test buttons of the form without looking at which was clicked: the first field with a
// test id supplies the address. That field must be one shown in a line edit, because of the cast.
void VantroformsListEditor::OnBtnClickedItemWebRef()
{
    for (const ListEditorField& f : m_layout.fields) {
        if (!f.testId)
            continue;
        const QString address = static_cast<QLineEdit*>(FieldControl(f))->text().trimmed();
        if (!address.isEmpty())
            Vantro_OpenWebAddress(address, ClassName() + QStringLiteral("::OnBtnClickedItemWebRef"));
        return;
    }
}

void VantroformsListEditor::accept()
{
    // Without series fields there is no name or text left to store, so OK simply closes.
    if (!m_layout.seriesFields) {
        QDialog::accept();
        return;
    }
    Guard("OnOK", [this] {
        // Has to be read before AcceptName, which gives a new series its item in the tree;
        // afterwards Item() would no longer be void.
        const bool isNew = Item().IsVoid();
        if (!AcceptName(m_name->text().trimmed()))
            return;   // refused and reported; the dialog stays open
        if (isNew) {
            // The new series takes over what was edited on the detached node.
            const DovraField made = Item();
            made.r_Attr() = m_series.r_Attr();
            made.r_Desc() = m_series.r_Desc();
            // From here on the series is the node in the tree, so the description and web
            // reference below are written there and not to the detached one.
            m_series = made;
        }
        m_series.r_Attr().DeclareItem(kDescription, DovraData(m_description->text()), 1);
        m_series.r_Attr().DeclareItem(kWebRef, DovraData(m_webRef->text()), 1);
        // The description lives in the attribute only.
        if (m_series.Exists(kDescription))
            m_series.r_Desc().Delete(kDescription);
        // Last step of the guarded body: if anything before it raises, the failure is reported and
        // the dialog stays open.
        QDialog::accept();
    });
}
