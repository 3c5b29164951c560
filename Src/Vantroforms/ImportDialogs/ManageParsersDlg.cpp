#include "ManageParsersDlg.h"

#include "ParsingStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace ManageParsersDlg_detail {

const char* const kAction = "OnBtnClickedAction";
constexpr int kDefinitionId = 2098;

ListEditorLayout ManagerLayout()
{
    using K = ListEditorField::Kind;
    ListEditorLayout l;
    l.className = QStringLiteral("CManageParsersOHLCvDlg");
    l.templateId = 2003;
    l.caption = QStringLiteral("OHLCv - Parsers List Selection and Management Dialog");
    l.ids = {0, 0, 0, 0, 2030};
    l.labels.group = QStringLiteral("Parser Details");
    l.descriptionDefault = QStringLiteral("Description");
    l.tagId = 2019;
    l.tagLabel = QStringLiteral("Parser Tag");
    l.tagLimit = 63;
    l.fields = {{kStyleParseAttr, kDefinitionId, QStringLiteral("Definition"), K::Text, 511, 0, 0, true}};
    l.columns = {{QStringLiteral("Parser Tag"), 100, QString(), K::Text},
                 {QStringLiteral("Parser Definition"), 400, kStyleParseAttr, K::Text, true}};
    l.commands = {CManageParsersOHLCvDlg::CmdEdit,   CManageParsersOHLCvDlg::CmdInsert,
                  CManageParsersOHLCvDlg::CmdAppend, CManageParsersOHLCvDlg::CmdDelete,
                  CManageParsersOHLCvDlg::CmdMoveUp, CManageParsersOHLCvDlg::CmdMoveDown};
    l.seriesFields = false;
    l.movable = false;   // the importers sort the styles
    l.statusId = 2025;
    l.actionMember = QString::fromLatin1(kAction);
    return l;
}

} // namespace ManageParsersDlg_detail

using namespace ManageParsersDlg_detail;

CManageParsersOHLCvDlg::CManageParsersOHLCvDlg(const DovraField* formats, const DovraField* styleList, QWidget* parent)
    : VantroformsListEditor(ManagerLayout(), formats, styleList, parent)
{
    // The built-ins to copy from sit above the managed list.
    QGridLayout* grid = SeriesGrid();
    grid->addWidget(new QLabel(QStringLiteral("Parsers List Selections"), this), 0, 0);
    m_selection = SetId(new QTreeWidget(this), 2015);
    m_selection->setRootIsDecorated(false);
    m_selection->setAllColumnsShowFocus(true);
    m_selection->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_selection->setSelectionMode(QAbstractItemView::SingleSelection);
    m_selection->setHeaderLabels({QStringLiteral("Parser Tag"), QStringLiteral("Parser Definition")});
    m_selection->setColumnWidth(0, 100);
    m_selection->setColumnWidth(1, 400);
    m_selection->setMaximumHeight(140);
    grid->addWidget(m_selection, 1, 0);
    auto* selectRow = new QHBoxLayout;
    auto* select = SetId(new QPushButton(QStringLiteral("Select"), this), 2111);
    auto* deselect = SetId(new QPushButton(QStringLiteral("Deselect"), this), 2112);
    select->setAutoDefault(false);
    deselect->setAutoDefault(false);
    selectRow->addWidget(select);
    selectRow->addWidget(deselect);
    selectRow->addStretch();
    grid->addLayout(selectRow, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Parsers List Management"), this), 3, 0);
    connect(select, &QPushButton::clicked, this, &CManageParsersOHLCvDlg::OnBnClickedSelect);
    connect(deselect, &QPushButton::clicked, this, &CManageParsersOHLCvDlg::OnBnClickedDeselect);
    resize(620, 640);
}

void CManageParsersOHLCvDlg::OnInitDialog()
{
    // The built-in test reads the list's name, so it is known before the rows open.
    m_listName = Series().GetName();
    m_selection->clear();
    for (const SParsingStyleDef& def : ParsingDefs_BuiltIns(m_listName))
        new QTreeWidgetItem(m_selection, {QString::fromUtf16(def.name), QString::fromUtf16(def.parse)});
    VantroformsListEditor::OnInitDialog();
}

bool CManageParsersOHLCvDlg::IsBuiltIn(const QString& name) const
{
    for (const SParsingStyleDef& def : ParsingDefs_BuiltIns(m_listName)) {
        if (name.compare(QString::fromUtf16(def.name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool CManageParsersOHLCvDlg::ListsItem(const DovraField& style) const
{
    // A child without a template is no parsing style.
    return !style.r_Attr().SelectItem(kStyleParseAttr).IsVoid();
}

QString CManageParsersOHLCvDlg::StatusText() const
{
    const DovraField open = EditMode() == 1 ? OpenItem() : DovraField();
    return !open.IsVoid() && IsBuiltIn(open.GetName())
               ? QStringLiteral("Built-in style: read-only; a changed copy needs a new Parser Tag")
               : QString();
}

QString CManageParsersOHLCvDlg::Definition() const
{
    return Control<QLineEdit>(kDefinitionId)->text();
}

void CManageParsersOHLCvDlg::OnBnClickedSelect()
{
    const QTreeWidgetItem* item = m_selection->currentItem();
    if (!item)
        return;
    TagEdit()->setText(item->text(0));
    OnItemAppend();
    // Append started from the last style's definition; the chosen built-in's wins.
    Control<QLineEdit>(kDefinitionId)->setText(item->text(1));
    Control<QLabel>(2025)->setText(QStringLiteral("A copy of a built-in style: give it a new Parser Tag, then Append"));
}

void CManageParsersOHLCvDlg::OnBnClickedDeselect()
{
    m_selection->setCurrentItem(nullptr);
    m_selection->clearSelection();
}

bool CManageParsersOHLCvDlg::NameTaken(const QString& name, const DovraField& except) const
{
    const DovraField list = Series();
    const int n = list.GetCount();
    for (int i = 0; i < n; ++i) {
        const DovraField child = list.Child(i);
        if (child != except && child.GetName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The tag and definition as a style named differently from every other one; the
// tag is written trimmed.
bool CManageParsersOHLCvDlg::CheckEntry(const DovraField& except)
{
    const QString tag = TagEdit()->text().trimmed();
    if (tag.isEmpty()) {
        Refuse(kAction, QStringLiteral("The Parser Tag must not be empty"));
        return false;
    }
    if (Definition().trimmed().isEmpty()) {
        Refuse(kAction, QStringLiteral("The Definition must not be empty"));
        return false;
    }
    if (NameTaken(tag, except)) {
        Refuse(kAction, QStringLiteral("Parser Tag \"%1\" already exists").arg(tag));
        return false;
    }
    TagEdit()->setText(tag);
    return true;
}

CManageParsersOHLCvDlg::ItemAction CManageParsersOHLCvDlg::CheckAction(int mode, const DovraField& style)
{
    switch (mode) {
    case 2:
    case 3: return CheckEntry(DovraField()) ? ItemAction::Write : ItemAction::Skip;
    case 1: {
        if (style.IsVoid())
            return ItemAction::Write;   // nothing open: the editor writes nothing
        if (!IsBuiltIn(style.GetName()))
            return CheckEntry(style) ? ItemAction::Write : ItemAction::Skip;
        const bool sameTag = TagEdit()->text().trimmed().compare(style.GetName(), Qt::CaseInsensitive) == 0;
        const bool sameDef = Definition() == style.r_Attr().SelectItem(kStyleParseAttr).r_data().c_wstr();
        if (sameTag && sameDef)
            return ItemAction::Skip;
        if (sameTag) {
            Refuse(kAction, QStringLiteral("\"%1\" is a built-in style and cannot be changed: save the "
                                           "changed style under a new Parser Tag").arg(style.GetName()));
            return ItemAction::Skip;
        }
        // A changed copy under its new name; the built-in stays as it is.
        return CheckEntry(DovraField()) ? ItemAction::Add : ItemAction::Skip;
    }
    case 4:
        if (!style.IsVoid() && IsBuiltIn(style.GetName())) {
            Refuse(kAction, QStringLiteral("\"%1\" is a built-in style and cannot be deleted").arg(style.GetName()));
            return ItemAction::Skip;
        }
        return ItemAction::Write;
    default: return ItemAction::Write;
    }
}
