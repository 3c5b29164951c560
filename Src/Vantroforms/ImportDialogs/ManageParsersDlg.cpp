/*
 * Edits one list of parsing styles in place, where each style is a named child node with its
 * template in the kStyleParseAttr attribute. Making a row current goes through SelectRow to
 * OnItemEdit, which fills the fields and records the open style in m_editPos, while the insert,
 * append and delete commands only change the edit mode. OnBtnClickedAction then reads that mode,
 * checks the entry and writes to the nodes. After a change PopulateList rebuilds the rows from the
 * nodes. Rows and m_editPos hold positions instead of handles, and StyleAt checks a position
 * before it is used.
 */
#include "ManageParsersDlg.h"

#include "ParsingStyles.h"
#include "Qelpevent.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ManageParsersDlg_detail {

const char* const kAction = "OnBtnClickedAction";
const QString kDescription = QStringLiteral("Description");
const QString kWebRef = QStringLiteral("WebRef");
const QString kDefaultWebRef = QStringLiteral("https://duckduckgo.com/");

QTreeWidget* StyleView(QWidget* parent)
{
    auto* view = new QTreeWidget(parent);
    view->setRootIsDecorated(false);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setHeaderLabels({QStringLiteral("Parser Tag"), QStringLiteral("Parser Definition")});
    view->setColumnWidth(0, 100);
    view->setColumnWidth(1, 400);
    return view;
}

// Mode 0 has no caption; UpdateItemStatus disables the button in that mode.
QString ModeCaption(int mode)
{
    switch (mode) {
    case 1: return QStringLiteral("Save");
    case 2: return QStringLiteral("Insert");
    case 3: return QStringLiteral("Append");
    case 4: return QStringLiteral("Delete");
    default: return QString();
    }
}

} // namespace ManageParsersDlg_detail

using namespace ManageParsersDlg_detail;

CManageParsersOHLCvDlg::CManageParsersOHLCvDlg(const DovraField* formats, const DovraField* styleList, QWidget* parent)
    : VantroformsDialog(QStringLiteral("CManageParsersOHLCvDlg"), 2003,
                        QStringLiteral("OHLCv - Parsers List Selection and Management Dialog"), parent)
{
    if (formats)
        m_formats = formats->r_Object();
    // Without a list m_list stays void, and both OnInitDialog and OnBtnClickedAction return at
    // once.
    if (styleList)
        m_list = styleList->r_Object();
    SetKeyRule(KeyRule::ListEditor);

    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("Parsers List Selections"), this));
    m_selection = SetId(StyleView(this), 2015);
    m_selection->setMaximumHeight(140);
    top->addWidget(m_selection);
    auto* selectRow = new QHBoxLayout;
    auto* select = SetId(new QPushButton(QStringLiteral("Select"), this), 2111);
    auto* deselect = SetId(new QPushButton(QStringLiteral("Deselect"), this), 2112);
    selectRow->addWidget(select);
    selectRow->addWidget(deselect);
    selectRow->addStretch();
    top->addLayout(selectRow);

    top->addWidget(new QLabel(QStringLiteral("Parsers List Management"), this));
    m_styles = SetId(StyleView(this), 2030);
    // Qt emits customContextMenuRequested only under this policy; without it ShowContextMenu would
    // not be reached from the mouse.
    m_styles->setContextMenuPolicy(Qt::CustomContextMenu);
    top->addWidget(m_styles, 1);

    auto* details = new QGroupBox(QStringLiteral("Parser Details"), this);
    auto* grid = new QGridLayout(details);
    grid->addWidget(new QLabel(QStringLiteral("Parser Tag"), details), 0, 0);
    m_tag = SetId(new QLineEdit(details), 2019);
    m_tag->setMaxLength(63);
    grid->addWidget(m_tag, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Definition"), details), 1, 0);
    m_definition = SetId(new QLineEdit(details), 2098);
    m_definition->setMaxLength(511);
    grid->addWidget(m_definition, 1, 1);
    m_status = SetId(new QLabel(details), 2025);
    m_status->setWordWrap(true);
    grid->addWidget(m_status, 2, 0, 1, 2);
    m_action = SetId(new QPushButton(QStringLiteral("Action"), details), 2020);
    grid->addWidget(m_action, 3, 1, Qt::AlignRight);
    top->addWidget(details);

    auto* buttons = new QDialogButtonBox(this);
    SetId(buttons->addButton(QDialogButtonBox::Ok), 1);
    SetId(buttons->addButton(QDialogButtonBox::Cancel), 2);
    top->addWidget(buttons);
    // Push buttons in a QDialog are autoDefault, so Enter in a field could click one of them. The
    // loop must stay after the last button is created, because findChildren sees only those that
    // exist by then.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(select, &QPushButton::clicked, this, &CManageParsersOHLCvDlg::OnBnClickedSelect);
    connect(deselect, &QPushButton::clicked, this, &CManageParsersOHLCvDlg::OnBnClickedDeselect);
    connect(m_action, &QPushButton::clicked, this, &CManageParsersOHLCvDlg::OnBtnClickedAction);
    // The item is null when nothing is current any more. SelectRow and PopulateList block this
    // signal while they change the tree, so the handler does not call itself again.
    connect(m_styles, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // A newly selected row is opened for editing.
        if (item)
            SelectRow(m_styles->indexOfTopLevelItem(item));
    });
    connect(m_styles, &QWidget::customContextMenuRequested, this, &CManageParsersOHLCvDlg::ShowContextMenu);
    resize(620, 640);
}

void CManageParsersOHLCvDlg::OnInitDialog()
{
    if (!m_list)
        return;
    m_description = m_list.r_Attr().DeclareItem(kDescription, DovraData(kDescription)).r_data().c_wstr();
    m_webRef = m_list.r_Attr().DeclareItem(kWebRef, DovraData(kDefaultWebRef)).r_data().c_wstr();
    // The name selects the built-in table, here and in IsBuiltIn, so it must be set before
    // PopulateList, whose status update asks IsBuiltIn.
    m_listName = m_list.GetName();
    m_selection->clear();
    for (const SParsingStyleDef& def : ParsingDefs_BuiltIns(m_listName))
        new QTreeWidgetItem(m_selection, {QString::fromUtf16(def.name), QString::fromUtf16(def.parse)});
    PopulateList();
}

// The answer comes from the built-in table alone, not from the node, so any style in the list that
// bears a built-in's name is treated as read-only.
bool CManageParsersOHLCvDlg::IsBuiltIn(const QString& name) const
{
    for (const SParsingStyleDef& def : ParsingDefs_BuiltIns(m_listName)) {
        if (name.compare(QString::fromUtf16(def.name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Gives a void handle for no position, for one that does not resolve, for a node with another
// parent and for an attribute. Callers therefore need to test only the result before they write or
// drop.
DovraField CManageParsersOHLCvDlg::StyleAt(Qelpos position) const
{
    const DovraField style = position != QelposNone ? Qelpos_Resolve(position) : DovraField();
    return style && style.GetParent() == m_list && !style.IsAttribute() ? style : DovraField();
}

// Row -1 and a row past the end both give a void handle. OnItemAppend relies on this: with an
// empty list it asks for row -1 and leaves the definition as it is.
DovraField CManageParsersOHLCvDlg::RowStyle(int row) const
{
    const QTreeWidgetItem* item = row >= 0 ? m_styles->topLevelItem(row) : nullptr;
    return item ? StyleAt(item->data(0, Qt::UserRole).toUInt()) : DovraField();
}

void CManageParsersOHLCvDlg::PopulateList()
{
    {
        // Clearing the tree changes its current item. With signals on, that would run SelectRow on
        // a half-filled tree and overwrite m_currentRow, which is needed below.
        const QSignalBlocker block(m_styles);
        m_styles->clear();
        const int n = m_list.GetCount();
        for (int i = 0; i < n; ++i) {
            const DovraField style = m_list.Child(i);
            // Children without a template get no row, so a row number can differ from the child's
            // index; this is why the row keeps the style's position.
            const DovraField parse = style.r_Attr().SelectItem(kStyleParseAttr);
            if (!parse)
                continue;
            auto* row = new QTreeWidgetItem(m_styles, {style.GetName(), parse.r_data().c_wstr()});
            row->setData(0, Qt::UserRole, style.GetQelpos());
        }
    }
    // Keeps the current row inside the new list. With three rows and row 2 current, deleting it
    // leaves two rows and makes row 1 current; deleting the only row gives -1, and the first style
    // added after that becomes row 0.
    const int rows = m_styles->topLevelItemCount();
    if (m_currentRow >= rows)
        m_currentRow = rows - 1;
    else if (m_currentRow < 0 && rows > 0)
        m_currentRow = 0;
    // Opening the row also returns the edit mode to 1. When the list is empty this is skipped, so
    // the mode and the fields stay as they were.
    if (m_currentRow >= 0)
        SelectRow(m_currentRow);
    UpdateItemStatus();
}

// A row past the end counts as -1. With no row the selection is cleared, but OnItemEdit finds no
// style and leaves the fields and the mode alone. Selecting the row that is already current loads
// it again and drops unsaved text.
void CManageParsersOHLCvDlg::SelectRow(int row)
{
    m_currentRow = row < m_styles->topLevelItemCount() ? row : -1;
    {
        const QSignalBlocker block(m_styles);
        m_styles->setCurrentItem(m_currentRow >= 0 ? m_styles->topLevelItem(m_currentRow) : nullptr);
    }
    OnItemEdit();
}

// ShowContextMenu greys its entries by this answer and RunCommand asks again, so a command started
// from code obeys the same rule.
bool CManageParsersOHLCvDlg::CommandEnabled(int id) const
{
    switch (id) {
    case CmdEdit:
    case CmdDelete: return m_currentRow >= 0;
    case CmdInsert:
    case CmdAppend: return true;
    default: return false;
    }
}

void CManageParsersOHLCvDlg::RunCommand(int id)
{
    if (!CommandEnabled(id))
        return;
    switch (id) {
    case CmdEdit: OnItemEdit(); break;
    case CmdInsert: OnItemInsert(); break;
    case CmdAppend: OnItemAppend(); break;
    case CmdDelete: OnItemDelete(); break;
    default: break;
    }
}

void CManageParsersOHLCvDlg::ShowContextMenu(const QPoint& pos)
{
    // A right click first makes the row under the pointer current, so that Edit and Delete apply
    // to it. A click below the last row keeps the current one.
    if (QTreeWidgetItem* item = m_styles->itemAt(pos))
        SelectRow(m_styles->indexOfTopLevelItem(item));
    QMenu menu(this);
    const QList<QPair<int, const char*>> entries{{CmdEdit, "Edit"}, {CmdInsert, "Insert"}, {CmdAppend, "Append"},
                                                 {0, nullptr},      {CmdDelete, "Delete"}, {0, nullptr},
                                                 {CmdMoveUp, "Move up"}, {CmdMoveDown, "Move Down"}};
    for (const auto& [id, text] : entries) {
        // An entry without text stands for a separator; its id is not used.
        if (!text) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(QLatin1String(text));
        a->setEnabled(CommandEnabled(id));
        connect(a, &QAction::triggered, this, [this, cmd = id] { RunCommand(cmd); });
    }
    // The position arrives in viewport coordinates, so the viewport has to map it. Mapping through
    // the view would ignore the height of the header.
    menu.exec(m_styles->viewport()->mapToGlobal(pos));
}

void CManageParsersOHLCvDlg::OnItemEdit()
{
    const DovraField style = RowStyle(m_currentRow);
    if (!style)
        return;
    // Save writes to this position, not to the current row.
    m_editPos = style.GetQelpos();
    m_tag->setText(style.GetName());
    // A style without a template shows an empty definition, never the last one's.
    m_definition->setText(style.r_Attr().SelectItem(kStyleParseAttr).r_data().c_wstr());
    SetEditMode(1);
    UpdateItemStatus();
}

// Only the mode and the position change. The fields keep their text, so the style opened last
// serves as the draft of the new one.
void CManageParsersOHLCvDlg::OnItemInsert()
{
    SetEditMode(2);
    m_editPos = QelposNone;
    UpdateItemStatus();
}

void CManageParsersOHLCvDlg::OnItemAppend()
{
    SetEditMode(3);
    m_editPos = QelposNone;
    // The last style's definition is the start of the new one; the tag stays.
    if (const DovraField last = RowStyle(m_styles->topLevelItemCount() - 1))
        m_definition->setText(last.r_Attr().SelectItem(kStyleParseAttr).r_data().c_wstr());
    UpdateItemStatus();
}

// Nothing is dropped yet: this only arms the action button, which then deletes the current row's
// style.
void CManageParsersOHLCvDlg::OnItemDelete()
{
    SetEditMode(4);
    m_editPos = QelposNone;
    UpdateItemStatus();
}

void CManageParsersOHLCvDlg::OnBnClickedSelect()
{
    const QTreeWidgetItem* item = m_selection->currentItem();
    if (!item)
        return;
    m_tag->setText(item->text(0));
    m_definition->setText(item->text(1));
    OnItemAppend();
    // OnItemAppend has just put the last style's definition into the field and cleared the status
    // through UpdateItemStatus, so the built-in's definition and the hint must both be set after
    // it.
    m_definition->setText(item->text(1));
    m_status->setText(QStringLiteral("A copy of a built-in style: give it a new Parser Tag, then Append"));
}

void CManageParsersOHLCvDlg::OnBnClickedDeselect()
{
    // OnBnClickedSelect reads the current item, so clearing the selection alone would still let it
    // copy the old row.
    m_selection->setCurrentItem(nullptr);
    m_selection->clearSelection();
}

// Checks every child, including those without a template that have no row. The exception is the
// style being saved, which may thus keep its own name or change only its case; a void handle makes
// no exception.
bool CManageParsersOHLCvDlg::NameTaken(const QString& name, const DovraField& except) const
{
    const int n = m_list.GetCount();
    for (int i = 0; i < n; ++i) {
        const DovraField child = m_list.Child(i);
        if (child != except && child.GetName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The tag and definition as a style named differently from every other one.
bool CManageParsersOHLCvDlg::CheckEntry(const DovraField& except)
{
    // The tag is checked and stored trimmed, so " abc " becomes "abc". The definition is trimmed
    // only for the empty test and is stored with its outer spaces.
    const QString tag = m_tag->text().trimmed();
    if (tag.isEmpty()) {
        Refuse(kAction, QStringLiteral("The Parser Tag must not be empty"));
        return false;
    }
    if (m_definition->text().trimmed().isEmpty()) {
        Refuse(kAction, QStringLiteral("The Definition must not be empty"));
        return false;
    }
    if (NameTaken(tag, except)) {
        Refuse(kAction, QStringLiteral("Parser Tag \"%1\" already exists").arg(tag));
        return false;
    }
    return true;
}

// A new style at the end of the list.
DovraField CManageParsersOHLCvDlg::AddStyle()
{
    const DovraField style = m_list.r_Desc().PushBack(m_tag->text().trimmed());
    style.r_Attr().DeclareItem(kStyleParseAttr, DovraData(m_definition->text()), 1);
    // The new style counts as open from here, until the PopulateList that follows a successful add
    // opens the current row and sets both values again.
    SetEditMode(1);
    m_editPos = style.GetQelpos();
    return style;
}

void CManageParsersOHLCvDlg::OnBtnClickedAction()
{
    if (!m_list)
        return;
    // Set only once a branch has made its change, so any earlier break leaves it false and the
    // user's fields are not refilled.
    bool changed = false;
    Guard(kAction, [&] {
        switch (EditMode()) {
        case 2:
        case 3:
            // A refused entry stops the expression before AddStyle, so nothing is added.
            changed = CheckEntry(DovraField()) && AddStyle();
            break;
        case 1: {
            const DovraField style = StyleAt(m_editPos);
            if (!style)
                break;
            // A built-in has three outcomes: nothing edited does nothing, a new definition under
            // the same tag is refused, and a new tag adds a copy. Changing "Abc" to "abc" still
            // counts as the same tag.
            if (IsBuiltIn(style.GetName())) {
                const bool sameTag = m_tag->text().trimmed().compare(style.GetName(), Qt::CaseInsensitive) == 0;
                // Compared exactly, so even an added space counts as a changed definition.
                const bool sameDef = m_definition->text() == style.r_Attr().SelectItem(kStyleParseAttr).r_data().c_wstr();
                if (sameTag && sameDef)
                    break;
                if (sameTag) {
                    Refuse(kAction, QStringLiteral("\"%1\" is a built-in style and cannot be changed: save the "
                                                   "changed style under a new Parser Tag").arg(style.GetName()));
                    break;
                }
                // A changed copy under its new name; the built-in stays as it is.
                changed = CheckEntry(DovraField()) && AddStyle();
                break;
            }
            // Passing the style itself lets it keep its tag when only the definition changes.
            if (!CheckEntry(style))
                break;
            style.r_name().c_name(m_tag->text().trimmed(), 0);
            style.r_Attr().DeclareItem(kStyleParseAttr, DovraData(m_definition->text()), 1);
            changed = true;
            break;
        }
        case 4: {
            // OnItemDelete has cleared m_editPos, so the target comes from the current row.
            const DovraField style = RowStyle(m_currentRow);
            if (!style)
                break;   // no current row: nothing is deleted
            if (IsBuiltIn(style.GetName())) {
                Refuse(kAction, QStringLiteral("\"%1\" is a built-in style and cannot be deleted").arg(style.GetName()));
                break;
            }
            style.Drop();
            // The position must not outlive its style. The row number may now be past the end,
            // which PopulateList corrects.
            m_editPos = QelposNone;
            changed = true;
            break;
        }
        default: break;
        }
    });
    // Refilling opens the current row again; a refused entry keeps its fields.
    if (changed)
        PopulateList();
    else
        UpdateItemStatus();
}

void CManageParsersOHLCvDlg::UpdateItemStatus()
{
    const int mode = EditMode();
    m_action->setText(ModeCaption(mode));
    m_action->setEnabled(mode > 0);
    const DovraField open = StyleAt(m_editPos);
    // Each call replaces the status text, so a caller with its own message has to set it
    // afterwards.
    m_status->setText(mode == 1 && open && IsBuiltIn(open.GetName())
                          ? QStringLiteral("Built-in style: read-only; a changed copy needs a new Parser Tag")
                          : QString());
    DoStatusUpdate();
}
