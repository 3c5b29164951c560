/*
 * Lets the user pick a source store file, choose one item in it and one in the open destination
 * store, and merge the first into the second. Opening a file rebuilds the source tree and clears
 * the source position; selecting in either tree records a position, and the Merge button is
 * enabled only while both positions and both stores are present. A merge looks the positions up
 * again as objects, shows its results in the labels and summary, and raises the failures last. The
 * source store must outlive the tree's connection to it, so the tree is released first wherever
 * the store is replaced or destroyed.
 */
#include "BulkMergeDlg.h"

#include "CVantroTreeCtrl.h"
#include "DovrauiPrompt.h"
#include "DovrauiWaitCursor.h"
#include "Qelpevent.h"
#include "VantroMgr.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace BulkMergeDlg_detail {
const QString kSourceFilename = QStringLiteral("Filename");
} // namespace BulkMergeDlg_detail

CZAZezozBulkMergeDlg::CZAZezozBulkMergeDlg(const DovraField* node, QWidget* parent)
    : VantroformsDialog(QStringLiteral("CZAZezozBulkMergeDlg"), 2018, QStringLiteral("ZAZezoz - Bulk Merge Dialog"), parent)
{
    // Without a node the dialog still works, but no file name is remembered and no destination is
    // preselected.
    if (node)
        m_node = node->r_Object();
    auto* top = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("External Source ZAZezoz filename:"), this));
    m_file = SetId(new QLineEdit(this), 2084);
    m_file->setMaxLength(255);
    fileRow->addWidget(m_file, 1);
    auto* browse = SetId(new QPushButton(QStringLiteral("..."), this), 2085);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in the file box
    // could press this one.
    browse->setAutoDefault(false);
    fileRow->addWidget(browse);
    top->addLayout(fileRow);

    auto* trees = new QGridLayout;
    trees->addWidget(SetId(new QLabel(QStringLiteral("Source ZAZezoz:"), this), 2087), 0, 0);
    trees->addWidget(SetId(new QLabel(QStringLiteral("Destination ZAZezoz:"), this), 2088), 0, 2);
    m_sourceTree = SetId(new CVantroTreeCtrl(this), 2086);
    m_destTree = SetId(new CVantroTreeCtrl(this), 2002);
    for (CVantroTreeCtrl* t : {m_sourceTree, m_destTree}) {
        t->GetListVantroFilters() = {QStringLiteral("$Folder"), QStringLiteral("$OHLCvs"), QStringLiteral("OHLCv"),
                                     QStringLiteral("$OHLCv")};
        t->setHeaderHidden(true);
    }
    trees->addWidget(m_sourceTree, 1, 0);
    m_merge = SetId(new QPushButton(QStringLiteral("Merge >>"), this), 1019);
    m_merge->setAutoDefault(false);
    trees->addWidget(m_merge, 1, 1, Qt::AlignVCenter);
    trees->addWidget(m_destTree, 1, 2);
    m_lastSource = SetId(new QLabel(this), 2089);
    m_lastDestin = SetId(new QLabel(this), 2090);
    trees->addWidget(m_lastSource, 2, 0);
    trees->addWidget(m_lastDestin, 2, 2);
    top->addLayout(trees, 1);

    auto* types = new QGroupBox(QStringLiteral("Merge data types"), this);
    auto* typeRow = new QHBoxLayout(types);
    int id = 2127;
    for (const char* text : {"OHLCv", "Shades", "Events", "Time Sets"}) {
        // Tested before id++ below: the first box gets 2127 and counts as prices, and the other
        // three get 2128 to 2130. The order of the texts therefore decides both the ids and which
        // box is enabled.
        const bool prices = id == 2127;
        QCheckBox* box = SetId(new QCheckBox(QLatin1String(text), types), id++);
        typeRow->addWidget(box);
        // Only price series have a merge: the others are shown, unticked and disabled.
        box->setChecked(prices);
        box->setEnabled(prices);
        if (!prices)
            box->setToolTip(QStringLiteral("Not merged"));
    }
    m_ohlcv = Control<QCheckBox>(2127);
    top->addWidget(types);

    auto* steps = new QLabel(QStringLiteral(
        "OPERATION:\n"
        "1. Select the source ZAZezoz item from which the merge data exists.\n"
        "2. Select the destination ZAZezoz item into which data is to be merged.\n"
        "3. Check the data types to be merged\n"
        "4. Press the {Merge} button to perform merge.  Only matching data sets will be merged."), this);
    top->addWidget(steps);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("Summary"));
    m_summary->setWordWrap(true);
    top->addWidget(m_summary);

    auto* buttons = new QDialogButtonBox(this);
    SetId(buttons->addButton(QDialogButtonBox::Ok), 1)->setAutoDefault(false);
    SetId(buttons->addButton(QDialogButtonBox::Cancel), 2);
    top->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &CZAZezozBulkMergeDlg::OnBnClickedMergeFilename);
    connect(m_merge, &QPushButton::clicked, this, &CZAZezozBulkMergeDlg::OnBnClickedMerge);
    connect(m_sourceTree, &QTreeWidget::itemSelectionChanged, this, &CZAZezozBulkMergeDlg::OnSelectedItemSource);
    connect(m_destTree, &QTreeWidget::itemSelectionChanged, this, &CZAZezozBulkMergeDlg::OnSelectedItemDestin);
    // Connected after the boxes got their first state, so the setChecked calls above do not run
    // the handler while the dialog is still being built.
    connect(m_ohlcv, &QCheckBox::toggled, this, &CZAZezozBulkMergeDlg::DoMergeStatusUpdate);
    resize(740, 600);
}

// The body runs before the members are destroyed, and the child widgets go only later, in the
// QWidget destructor. Without these calls the source tree would still be bound when m_source
// deletes its store.
CZAZezozBulkMergeDlg::~CZAZezozBulkMergeDlg()
{
    // The trees drop their subscriptions before the source store goes.
    m_sourceTree->RecyleThisObject();
    m_destTree->RecyleThisObject();
}

int CZAZezozBulkMergeDlg::AttachZAZezozMsgMgr(VantroMgr* mgr)
{
    // Only the pointer is kept. OnInitDialog binds the destination tree to it, so it has to be set
    // before the dialog is shown.
    m_dest = mgr;
    return 1;
}

int CZAZezozBulkMergeDlg::DoModal(const QString& file)
{
    // Set before the dialog starts: OnInitDialog fills in the remembered name only when the box is
    // empty, so a file given here wins over it.
    m_file->setText(file);
    return DoModal();
}

QString CZAZezozBulkMergeDlg::SourcePath() const { return m_file->text(); }

void CZAZezozBulkMergeDlg::BindTree(CVantroTreeCtrl* tree, VantroMgr* mgr)
{
    // Released first, so a tree is never connected to two stores; with a null mgr it simply stays
    // unbound.
    tree->RecyleThisObject();
    if (mgr) {
        tree->Connect(mgr, mgr->GetRoot().GetQelpos(), nullptr);
        tree->ExpandQelpos(mgr->GetRoot().GetQelpos());
    }
}

void CZAZezozBulkMergeDlg::OnInitDialog()
{
    CWaitCursor wait;
    m_lastSource->clear();
    m_lastDestin->clear();
    if (m_node) {
        m_settings = m_node.r_Attr().DeclareItem(ClassName());
        DovraRefactor_Move(m_settings.r_Attr(), m_settings, BulkMergeDlg_detail::kSourceFilename);
        if (m_file->text().isEmpty())
            m_file->setText(m_settings.SelectItem(BulkMergeDlg_detail::kSourceFilename).r_data().c_wstr());
    }
    BindTree(m_destTree, m_dest);
    // The caller's node, when it is shown, is the destination to start with.
    if (m_dest && m_node && m_node.GetMgr() == m_dest)
        m_destTree->SelectQelpos(m_node.GetQelpos());
    // Called directly, since no selection signal comes when nothing was preselected. It sets
    // m_destPos and the state of the Merge button either way.
    OnSelectedItemDestin();
    PopulateSourceFor("OnInitDialog");
}

void CZAZezozBulkMergeDlg::PopulateSource()
{
    PopulateSourceFor("PopulateSource");
}

// The failure names the handler that reports it.
void CZAZezozBulkMergeDlg::PopulateSourceFor(const char* member)
{
    CWaitCursor wait;
    // The order matters: the tree lets go of the old store before reset deletes it, and the old
    // position is dropped because it belongs to that store. The status update then disables Merge,
    // so if opening the new file raises, the dialog is left with no source and nothing to merge.
    m_sourceTree->RecyleThisObject();
    m_source.reset();
    m_sourcePos = QelposNone;
    DoMergeStatusUpdate();
    // An empty name is no error: the dialog just has no source yet.
    if (m_file->text().isEmpty())
        return;
    m_source = PersonalMerge_OpenSource(m_file->text(), ClassName() + QStringLiteral("::") + QLatin1String(member));
    BindTree(m_sourceTree, m_source.get());
}

void CZAZezozBulkMergeDlg::OnBnClickedMergeFilename()
{
    VantroFileRequest request;
    request.open = true;
    request.title = QStringLiteral("ZAZezoz Merge File");
    request.defaultExt = QStringLiteral("Vdeskpds");
    request.filter = QStringLiteral("ZAZezoz files (*.Vdeskpds)|*.Vdeskpds|All files (*.*)|*.*||");
    request.fileName = m_file->text();
    QString chosen;
    if (!Vantro_FileDialog(request, chosen, this))
        return;
    // Reached only when a file was chosen; cancelling the file dialog keeps the current name,
    // store and tree.
    m_file->setText(chosen);
    Guard("OnBnClickedMergeFilename", [this] { PopulateSourceFor("OnBnClickedMergeFilename"); });
}

DovraField CZAZezozBulkMergeDlg::Selected(CVantroTreeCtrl* tree, Qelpos position) const
{
    // Gives an empty field when the tree has no store or no position is set, which callers test
    // before use.
    VantroMgr* mgr = tree->GetVantroMgr();
    return mgr && position != QelposNone ? mgr->Qelpos2Object(position) : DovraField();
}

void CZAZezozBulkMergeDlg::OnSelectedItemSource()
{
    m_sourcePos = m_sourceTree->GetItemQelpos(m_sourceTree->GetSelectedItem());
    DoMergeStatusUpdate();
}

void CZAZezozBulkMergeDlg::OnSelectedItemDestin()
{
    m_destPos = m_destTree->GetItemQelpos(m_destTree->GetSelectedItem());
    DoMergeStatusUpdate();
}

void CZAZezozBulkMergeDlg::DoMergeStatusUpdate()
{
    // Run after each change of position or source, and again after a merge. Both positions can be
    // set only to be cleared by a new source file, so the stores and positions are tested
    // together.
    m_merge->setEnabled(m_sourcePos != QelposNone && m_destPos != QelposNone && m_source && m_dest);
    DoStatusUpdate();
}

void CZAZezozBulkMergeDlg::OnBnClickedMerge()
{
    CWaitCursor wait;
    m_lastSource->clear();
    m_lastDestin->clear();
    Guard("OnBnClickedMerge", [this] {
        const DovraField source = Selected(m_sourceTree, m_sourcePos);
        const DovraField destin = Selected(m_destTree, m_destPos);
        // The button is disabled without both selections, but this handler is public and can be
        // called directly, so the objects are tested here as well.
        if (!source || !destin)
            return;
        m_last = PersonalMerge_Merge(source, destin, m_dest, m_ohlcv->isChecked());
        m_lastSource->setText(m_last.sLastSource);
        m_lastDestin->setText(m_last.sLastDestin);
        QString text = QStringLiteral("Merged: %1 matching data set(s), %2 changed, %3 bar(s) written, %4 description(s) set")
                           .arg(m_last.nPairs).arg(m_last.nDataSets).arg(m_last.nBars).arg(m_last.nAttributes);
        // Appended after the arg calls, so a "%2" inside an address is left as it is and not taken
        // for a placeholder.
        if (!m_last.refused.isEmpty())
            text += QStringLiteral("\nWeb addresses left out (only http and https are taken):\n") + m_last.refused.join(u'\n');
        m_summary->setText(text);
        // Raised only when something changed, and before the failures below are thrown, so data
        // sets that did merge are announced even if others failed.
        if (m_last.nDataSets > 0 && m_dest)
            m_dest->TriggerUPDATE(destin);
        // Comes last because Throw leaves the lambda: the labels, the summary and the update are
        // done by then. With 2 names in failed, the event says "2 data set(s) not merged" and then
        // lists both.
        if (!m_last.failed.isEmpty()) {
            Qelpevent ev = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
            ev.Module_(ClassName() + QStringLiteral("::OnBnClickedMerge"));
            ev.Message(QStringLiteral("%1 data set(s) not merged").arg(m_last.failed.size()));
            for (const QString& f : m_last.failed)
                ev.Message(f);
            ev.Advice(QStringLiteral("The other data sets were merged")).Throw(true);
        }
    });
    DoMergeStatusUpdate();
}

void CZAZezozBulkMergeDlg::accept()
{
    Guard("OnOK", [this] {
        // m_settings is set only when the dialog was given a node. An empty box leaves the
        // remembered name as it was.
        if (m_settings && !m_file->text().isEmpty())
            m_settings.DeclareItem(BulkMergeDlg_detail::kSourceFilename, DovraData(m_file->text()), 1);
    });
    QDialog::accept();
}
