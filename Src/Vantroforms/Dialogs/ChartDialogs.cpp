/*
 * Builds and runs the configuration dialogs for workspace charts, expert advisor scans and script
 * directory maps. WSChartsItemDlg lays out its controls from a WSChartsDlgShape, and its
 * subclasses supply loading and saving: OnInitDialog moves older key layouts to the current ones
 * where needed, then fills the controls; accept() has AcceptName settle the name and the item,
 * then writes the controls back. Loading also declares missing attributes, so opening a dialog on
 * an existing item can change that item. CMapEAdvisorsDlg follows the same course with a layout of
 * its own. Item() is void until a new item's name has been accepted.
 */
#include "ChartDialogs.h"

#include "ConfigDialogParts.h"
#include "DovrauiPrompt.h"
#include "WSDataExplorerDlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ChartDialogs_detail {

using ConfigDialogParts::kDescription;
const QString kCopyright = QStringLiteral("CopyrightStamp");
const QString kCheck = QStringLiteral("Check");
const QString kOldCheck = QStringLiteral("CopyrightStamp@Check");
const QString kDataSetPath = QStringLiteral("DataSetPath");
const QString kTemplate = QStringLiteral("$Template");
const QString kShadeSetPath = QStringLiteral("ShadeSetPath");
const QString kDatasetFolder = QStringLiteral("DatasetFolder");
const QString kEAdvisorScan = QStringLiteral("EAdvisorScan");
const QString kEAdvisorFile = QStringLiteral("EAdvisorFile");
const QString kEA = QStringLiteral("EA");
const QString kAdvisorMaps = QStringLiteral("$WSAdvisors");

const QList<const char*> kTemplateNotes = {
    "1. Toggle Template mode on and off via check box above.",
    "2. Templated charts accept dynamically posted or drag and dropped OHLCvs datasets.",
    "3. Structure and content is managed via normal procedures outlined above."};

const WSChartsDlgShape kOHLCv{
    "CChartOHLCvDlg", 2001, "Workspace OHLCvs Chart Configuration Dialog", "Chart name already exists",
    "Chart name:", "Description:", 255, "Copyright stamp:", "OHLCvs Dataset:", 255, true, false, "$ZQStore",
    {"Attach an Open, High, Low, Close & Volume data set to the chart.", "CHART MANAGEMENT NOTES:",
     "1. Activate chart via double left mouse click or [View Chart] context menu item.",
     "2. Add items to chart stack via Ribbon UI {Add 2 Stack} button.",
     "3. Enable or disable stack item display via Ribbon UI {EoD Stack Items} button.",
     "4. Use stack item context menus to [Shuffle Up] and [Shuffle Down] items.",
     "5. Use object grid properties to configure chart."}};

WSChartsDlgShape Renamed(const WSChartsDlgShape& shape, const char* className)
{
    WSChartsDlgShape s = shape;
    s.className = className;
    return s;
}
// Copies kOHLCv during start-up, so it must stay below it: objects in one source file are
// initialised in the order of their definition.
const WSChartsDlgShape kOHLCvMissing = Renamed(kOHLCv, "CWSChartOHLCvsMissingDlg");

const WSChartsDlgShape kPFigure{
    "CChartPFigureDlg", 2004, "Workspace Point & Figure Chart Configuration Dialog", "Chart name already exists",
    "Chart name ", "Description", 127, "Copyright stamp", "OHLCv Data Set", 127, true, false, nullptr, {}};

const WSChartsDlgShape kScan{
    "CWSChartsEAdvisorScanDlg", 2042, "Workspace PExpert Scan Configuration Dialog",
    "Expert Advisor scan name already exists", "Scan name:", "Description:", 255, "Copyright stamp:",
    "Datasets Folder:", 255, false, true, "$ZQStore",
    {"Attach the OHLCvs datasets folder to be scanned.", "Attach the python script to be used for scanning above datasets.",
     "SCAN MANAGEMENT NOTES:", "1. Activate scan via double left mouse click or [View Scan] context menu item.",
     "2. Post or drag and drop OHLCvs datasets folder from Datastore explorer.",
     "3. Post or drag and drop scanning script from the Python Experts explorer.",
     "4. Duplicate scan definitions via copy-paste sequences.",
     "5. Use object grid properties to browse scan configuration properties."}};

// An attribute's text, declared with `def` when missing (kept when present). A
// void node (a new item) shows the default.
QString DeclareText(const DovraField& node, const QString& key, const QString& def)
{
    // For an existing node the default is stored, not just shown, so code that migrates an older
    // key has to run before this; otherwise the default is already there when the old value
    // arrives.
    if (!node)
        return def;
    return node.r_Attr().DeclareItem(key, DovraData(def)).r_data().c_wstr();
}

// The copyright flag: the attribute "Check" of "CopyrightStamp", declared 0.
int DeclareCheck(const DovraField& node)
{
    if (!node)
        return 0;
    // The stamp's default text is the same as in ReadCommonKeys, since whichever runs first is the
    // one that creates it. Any non-zero stored value reads as 1.
    const DovraField stamp = node.r_Attr().DeclareItem(kCopyright, DovraData(QStringLiteral("Your Copyright")));
    return stamp.r_Attr().DeclareItem(kCheck, DovraData(0)).r_data().c_int() != 0 ? 1 : 0;
}

void StoreText(const DovraAttr& attrs, const QString& key, const QString& text)
{
    // The last argument 1 marks a save that replaces the value present, where DeclareText's
    // two-argument call keeps it.
    attrs.DeclareItem(key, DovraData(text), 1);
}

// An older layout kept some keys as children: the child (with its own
// attributes) becomes the attribute unless one is there already, which wins.
void MoveChildToAttribute(const DovraField& node, const QString& key)
{
    const DovraField child = node.SelectItem(key);
    if (!child)
        return;
    // With both present the attribute stays and the child's value is given up; with the child
    // alone, it is attached first and dropped after. Either way the child is gone, so a later run
    // has nothing to do.
    if (!node.r_Attr().Exists(key))
        node.r_Attr().PushBack(child);
    child.Drop();
}

// Hands the edit back so that creation, length limit and control id fit in one expression.
QLineEdit* LimitedEdit(QLineEdit* edit, int maxLength)
{
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace ChartDialogs_detail

using namespace ChartDialogs_detail;

// ---------------------------------------------------------------------------
WSChartsItemDlg::WSChartsItemDlg(const WSChartsDlgShape& shape, const DovraField* parentNode, const DovraField* item,
                                 QWidget* parent)
    : VantroformsItemDialog(QString::fromLatin1(shape.className), shape.templateId, QString::fromLatin1(shape.caption),
                            QString::fromLatin1(shape.nameExists), parentNode, item, parent),
      m_shape(shape)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const char* label, QWidget* field, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(field, row, 1, 1, extra ? 1 : 2);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    m_name = SetId(LimitedEdit(new QLineEdit(this), 127), 2004);
    addRow(shape.nameLabel, m_name);
    m_desc = SetId(LimitedEdit(new QLineEdit(this), shape.descMax), 2000);
    addRow(shape.descLabel, m_desc);
    // The check box serves as the label of this row, so addRow, which makes its own QLabel, does
    // not fit.
    m_copyCheck = SetId(new QCheckBox(QString::fromLatin1(shape.copyLabel), this), 2008);
    m_copyText = SetId(LimitedEdit(new QLineEdit(this), 31), 2012);
    grid->addWidget(m_copyCheck, row, 0);
    grid->addWidget(m_copyText, row, 1, 1, 2);
    ++row;
    m_path = SetId(LimitedEdit(new QLineEdit(this), shape.pathMax), 2003);
    auto* pick = SetId(new QPushButton(QStringLiteral("..."), this), 2005);
    addRow(shape.pathLabel, m_path, pick);
    // m_script is made for scan shapes alone and m_template for template shapes; other code tests
    // the pointer or belongs to a subclass whose shape has the control. Button 2145 is connected
    // by CWSChartsEAdvisorScanDlg, which has its handler.
    if (shape.scan) {
        m_script = SetId(LimitedEdit(new QLineEdit(this), 255), 2144);
        addRow("Scanning script:", m_script, SetId(new QPushButton(QStringLiteral("..."), this), 2145));
    }
    layout->addLayout(grid);
    for (const char* note : shape.notes)
        layout->addWidget(new QLabel(QString::fromLatin1(note), this));
    if (shape.templateMode) {
        auto* group = new QGroupBox(QStringLiteral("TEMPLATE MODE"), this);
        auto* inner = new QVBoxLayout(group);
        m_template = SetId(new QCheckBox(QStringLiteral("Template Mode:"), group), 2009);
        inner->addWidget(m_template);
        for (const char* note : kTemplateNotes)
            inner->addWidget(new QLabel(QString::fromLatin1(note), group));
        layout->addWidget(group);
    }
    auto* buttons = new QFormLayout;
    layout->addLayout(buttons);
    ConfigDialogParts::AddOkCancel(this, buttons);

    // textChanged and toggled also fire for changes made by code, so UpdateControls can run while
    // OnInitDialog is still filling the fields and has to cope with a half-filled dialog. The null
    // tests cover the controls this shape does not have.
    for (QLineEdit* edit : {m_name, m_desc, m_path, m_script})
        if (edit)
            connect(edit, &QLineEdit::textChanged, this, &WSChartsItemDlg::UpdateControls);
    for (QCheckBox* box : {m_copyCheck, m_template})
        if (box)
            connect(box, &QCheckBox::toggled, this, &WSChartsItemDlg::UpdateControls);
    connect(pick, &QPushButton::clicked, this,
            [this] { Guard("OnBtnClickedVantroNodeDlg", [this] { OnBtnClickedVantroNodeDlg(); }); });
}

QString WSChartsItemDlg::NameText() const
{
    return m_name->text();
}

void WSChartsItemDlg::UpdateControls()
{
    // Unticking the box only greys out the text; WriteCommonKeys still stores it, so it is there
    // again when the box is ticked later.
    m_copyText->setEnabled(m_copyCheck->isChecked());
    DoStatusUpdate();
}

bool WSChartsItemDlg::RunPicker(const QString& kind, const QString& path, QString& picked, DovraField* node)
{
    // An empty kind adds no filter. On anything but OK the outputs keep their former values, so
    // callers act on them only after a true return; node may be null when the path is enough.
    CWSDataExplorerDlg picker(this);
    picker.m_pLstDStores = m_pLstDStores;
    picker.SetSelectedItemPath(path);
    if (!kind.isEmpty())
        picker.m_lstKinds << kind;
    if (picker.DoModal() != IDOK)
        return false;
    picked = picker.GetSelectedItemPath();
    if (node)
        *node = picker.GetSelectedObject();
    return true;
}

void WSChartsItemDlg::OnBtnClickedVantroNodeDlg()
{
    QString picked;
    // The point and figure shape has a null pathKind, which becomes an empty kind and so no filter
    // in the picker.
    const QString kind = m_shape.pathKind ? QString::fromLatin1(m_shape.pathKind) : QString();
    if (RunPicker(kind, m_path->text(), picked))
        m_path->setText(picked);
}

void WSChartsItemDlg::ReadCommonKeys()
{
    // For a new item this shows the defaults and an empty name and stores nothing.
    const DovraField item = Item();
    m_desc->setText(DeclareText(item, kDescription, QStringLiteral("Description")));
    m_name->setText(item ? item.GetName() : QString());
    m_copyText->setText(DeclareText(item, kCopyright, QStringLiteral("Your Copyright")));
    if (item)
        item.r_Attr().Delete(kOldCheck);
    m_copyCheck->setChecked(DeclareCheck(item) != 0);
}

void WSChartsItemDlg::WriteCommonKeys() const
{
    // Needs an item that exists, so callers run it after AcceptName has succeeded.
    const DovraField item = Item();
    const DovraAttr attrs = item.r_Attr();
    StoreText(attrs, kDescription, m_desc->text());
    StoreText(attrs, kCopyright, m_copyText->text());
    attrs.SelectItem(kCopyright).r_Attr().DeclareItem(kCheck, DovraData(m_copyCheck->isChecked() ? 1 : 0), 1);
    // Template mode is told by the presence of the key: OnInitDialog tests Exists, so turning it
    // off must delete the key, as a stored 0 would still read as on. Scan dialogs have no such box
    // and leave the key alone.
    if (m_template) {
        if (m_template->isChecked())
            attrs.DeclareItem(kTemplate, DovraData(1));
        else
            attrs.Delete(kTemplate);
    }
    DovraRefactor_Delete(attrs, kEA);
}

// ---------------------------------------------------------------------------
CChartOHLCvDlg::CChartOHLCvDlg(const DovraField* parentNode, const DovraField* item, QWidget* parent)
    : WSChartsItemDlg(kOHLCv, parentNode, item, parent)
{
}

CChartOHLCvDlg::CChartOHLCvDlg(const WSChartsDlgShape& shape, const DovraField* parentNode, const DovraField* item,
                               QWidget* parent)
    : WSChartsItemDlg(shape, parentNode, item, parent)
{
}

void CChartOHLCvDlg::OnInitDialog()
{
    const DovraField item = Item();
    ReadCommonKeys();
    m_path->setText(DeclareText(item, kDataSetPath, QStringLiteral("<Path>")));
    m_template->setChecked(item.r_Attr().Exists(kTemplate));
    if (item)
        DovraRefactor_Delete(item, kShadeSetPath);
    // Setting a text equal to the old one sends no signal, so the enabled states are brought up to
    // date once more here.
    UpdateControls();
}

void CChartOHLCvDlg::accept()
{
    Guard("OnOK", [this] {
        // Read before AcceptName, since a new item is there afterwards and the two cases could no
        // longer be told apart. A refused name returns before any key is written and without
        // closing the dialog.
        const bool creating = !Item();
        if (!AcceptName(m_name->text().trimmed()))
            return;
        const DovraField item = Item();
        if (creating)
            item.DeclareItem(QStringLiteral("OHLCv"), DovraData(QStringLiteral("OHLCv")));
        WriteCommonKeys();
        StoreText(item.r_Attr(), kDataSetPath, m_path->text());
        QDialog::accept();
    });
}

CWSChartOHLCvsMissingDlg::CWSChartOHLCvsMissingDlg(const DovraField* parentNode, const DovraField* item, QWidget* parent)
    : CChartOHLCvDlg(kOHLCvMissing, parentNode, item, parent)
{
}

// ---------------------------------------------------------------------------
CChartPFigureDlg::CChartPFigureDlg(const DovraField* parentNode, const DovraField* item, QWidget* parent)
    : WSChartsItemDlg(kPFigure, parentNode, item, parent)
{
}

void CChartPFigureDlg::OnInitDialog()
{
    const DovraField item = Item();
    if (item) {
        // Must precede ReadCommonKeys. A child Description holding "My chart" becomes the
        // attribute and is shown; the other way round DeclareText would have created the attribute
        // with its default, and MoveChildToAttribute would then have dropped "My chart".
        for (const QString& key : {kDescription, kCopyright, kDataSetPath})
            MoveChildToAttribute(item, key);
        // The child "CopyrightStamp" carried the flag as its attribute, now moved
        // with it; a literal child of that name is an older layout still.
        const int at = item.r_Desc().IndexOf(kOldCheck);
        if (at >= 0)
            item.r_Desc().Item(at).Drop();
    }
    ReadCommonKeys();
    m_path->setText(DeclareText(item, kDataSetPath, QStringLiteral("<Path>")));
    m_template->setChecked(item.r_Attr().Exists(kTemplate));
    if (item) {
        DovraRefactor_Delete(item, kShadeSetPath);
        item.DeclareItem(QStringLiteral("ViewList"));
    }
    UpdateControls();
}

void CChartPFigureDlg::accept()
{
    Guard("OnOK", [this] {
        if (!AcceptName(m_name->text().trimmed()))
            return;
        const DovraField item = Item();
        WriteCommonKeys();
        StoreText(item.r_Attr(), kDataSetPath, m_path->text());
        // A new item has not been through the ViewList step of OnInitDialog, so it is declared
        // here as well. The test below keeps repeated saves from adding a second PFigure.
        const DovraField views = item.DeclareItem(QStringLiteral("ViewList"));
        if (!views.Exists(QStringLiteral("PFigure")))
            views.r_Desc().PushBack(QStringLiteral("PFigure"));
        QDialog::accept();
    });
}

// ---------------------------------------------------------------------------
CWSChartsEAdvisorScanDlg::CWSChartsEAdvisorScanDlg(const DovraField* parentNode, const DovraField* item, QWidget* parent)
    : WSChartsItemDlg(kScan, parentNode, item, parent)
{
    // The base constructor has already made button 2145, because kScan is a scan shape, so it can
    // be looked up by id here.
    connect(Control<QPushButton>(2145), &QPushButton::clicked, this,
            [this] { Guard("OnBtnClickedEAdvisorScript", [this] { OnBtnClickedEAdvisorScript(); }); });
}

void CWSChartsEAdvisorScanDlg::OnInitDialog()
{
    const DovraField item = Item();
    if (item) {
        // Renamed before the new key is declared, so the stored script path shows.
        DovraRefactor_Rename(item, QStringLiteral("PythonScript"), kEAdvisorScan);
        MoveChildToAttribute(item, kDatasetFolder);
    }
    ReadCommonKeys();
    m_path->setText(DeclareText(item, kDatasetFolder, QStringLiteral("<DatasetFolder>")));
    m_script->setText(DeclareText(item, kEAdvisorScan, QStringLiteral("<PythonScanScript>")));
    // No control shows the script file, so it travels from load to save in m_scriptFile.
    m_scriptFile = DeclareText(item, kEAdvisorFile, QStringLiteral("<PythonScanFile>"));
    UpdateControls();
}

void CWSChartsEAdvisorScanDlg::OnBtnClickedEAdvisorScript()
{
    QString picked;
    DovraField node;
    if (!RunPicker(kAdvisorMaps, m_script->text(), picked, &node))
        return;
    // Path and file come from the same picked node and are set together; the file is the node's
    // own data.
    m_script->setText(picked);
    m_scriptFile = node.r_data().c_wstr();
}

void CWSChartsEAdvisorScanDlg::accept()
{
    Guard("OnOK", [this] {
        const bool creating = !Item();
        if (!AcceptName(m_name->text().trimmed()))
            return;
        const DovraField item = Item();
        if (creating)
            item.DeclareItem(QStringLiteral("EAscan"), DovraData(QStringLiteral("EAscan")));
        DovraRefactor_Rename(item, QStringLiteral("PythonScript"), kEAdvisorScan);
        WriteCommonKeys();
        const DovraAttr attrs = item.r_Attr();
        StoreText(attrs, kDatasetFolder, m_path->text());
        StoreText(attrs, kEAdvisorScan, m_script->text());
        StoreText(attrs, kEAdvisorFile, m_scriptFile);
        QDialog::accept();
    });
}

// ---------------------------------------------------------------------------
CMapEAdvisorsDlg::CMapEAdvisorsDlg(const DovraField* parentNode, const DovraField* item, QWidget* parent)
    : VantroformsItemDialog(QStringLiteral("CMapEAdvisorsDlg"), 2030, QStringLiteral("Python Experts Directory Map Dialog"),
                            QStringLiteral("Advisors map name[%1] already exists"), parentNode, item, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_name = SetId(LimitedEdit(new QLineEdit(this), 127), 2004);
    m_desc = SetId(LimitedEdit(new QLineEdit(this), 127), 2000);
    m_dir = SetId(LimitedEdit(new QLineEdit(this), 127), 2003);
    auto* pick = SetId(new QPushButton(QStringLiteral("..."), this), 2005);
    grid->addWidget(new QLabel(QStringLiteral("Map name: "), this), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Description"), this), 1, 0);
    grid->addWidget(m_desc, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Mapped Directory:"), this), 2, 0);
    grid->addWidget(m_dir, 2, 1);
    grid->addWidget(pick, 2, 2);
    layout->addLayout(grid);
    for (const char* note :
         {"EXPERT ADVISORS MAPPING NOTES:",
          "1. Use the {...} button to select the directory containing .pyw, .pya and .pys scripts to be mapped.",
          "2. Tickmoor will subsequently explore this directory and display the *.pyw, *.pya and *.pws script files located.",
          "script files located.  All other files will be ignored.",
          "3. Remove map by selecting \"Unmap\" from explorer context menu..",
          "4. Tickmoor will dynamically monitor contents of mapped directory."})
        layout->addWidget(new QLabel(QString::fromLatin1(note), this));
    auto* buttons = new QFormLayout;
    layout->addLayout(buttons);
    ConfigDialogParts::AddOkCancel(this, buttons);

    for (QLineEdit* edit : {m_name, m_desc, m_dir})
        connect(edit, &QLineEdit::textChanged, this, &CMapEAdvisorsDlg::UpdateControls);
    connect(pick, &QPushButton::clicked, this,
            [this] { Guard("OnBtnClickedVantroNodeDlg", [this] { OnBtnClickedVantroNodeDlg(); }); });
}

QString CMapEAdvisorsDlg::NameText() const
{
    return m_name->text();
}

void CMapEAdvisorsDlg::UpdateControls()
{
    // OK needs both a name and a directory. A new map starts with placeholder text in the
    // directory field, so it is the empty name that fails this test at first.
    Control<QPushButton>(IDOK)->setEnabled(!m_name->text().isEmpty() && !m_dir->text().isEmpty());
    DoStatusUpdate();
}

void CMapEAdvisorsDlg::OnInitDialog()
{
    const DovraField item = Item();
    m_desc->setText(DeclareText(item, kDescription, QStringLiteral("<Description>")));
    // The key is spelled MappeDirectory here and in accept(); the two must stay alike, and stored
    // maps carry that spelling.
    m_dir->setText(DeclareText(item, QStringLiteral("MappeDirectory"), QStringLiteral("<Windows Folder>")));
    m_name->setText(item ? item.GetName() : QString());
    UpdateControls();
}

void CMapEAdvisorsDlg::OnBtnClickedVantroNodeDlg()
{
    QString chosen;
    if (Vantro_FolderDialog(QStringLiteral("Select Expert Advisors script Directory"), m_dir->text(), chosen, this))
        m_dir->setText(chosen);
}

void CMapEAdvisorsDlg::accept()
{
    Guard("OnOK", [this] {
        // OK is disabled then, but accept() has other callers than the button.
        if (m_name->text().isEmpty() || m_dir->text().isEmpty())
            return;
        const bool creating = !Item();
        const QString name = m_name->text().trimmed();
        // The text has to be in place before AcceptName runs: for the name Scripts it reads
        // "Advisors map name[Scripts] already exists". The one passed to the constructor still
        // holds %1.
        SetNameExistsText(QStringLiteral("Advisors map name[%1] already exists").arg(name));
        if (!AcceptName(name))
            return;
        const DovraField item = Item();
        if (creating) {
            item.r_Attr().DeclareItem(QStringLiteral("$EAMap"), DovraData(0));
            item.r_Attr().DeclareItem(QStringLiteral("$Folder"), DovraData(0));
        }
        StoreText(item.r_Attr(), kDescription, m_desc->text());
        StoreText(item.r_Attr(), QStringLiteral("MappeDirectory"), m_dir->text());
        // The directory is held twice, as the MappeDirectory attribute and as the item's own data.
        // The dialog loads from the attribute, so code that changes the directory elsewhere has to
        // set both.
        item.r_data() = m_dir->text();
        QDialog::accept();
    });
}
