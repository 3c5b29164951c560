/*
 * Reads a broker's file of contract lines into memory and writes the resulting trades below a
 * target folder, for two dialogs that differ in caption, template number, folder marker and group
 * heading. Opening looks for the account folder from the target and restores the kept style and
 * path. Parse then fills m_parse using the selected template, and Save hands its trades to
 * FolioWriteTrades. Save therefore depends on both an earlier Parse and the folder found at
 * opening.
 */
#include "FolioImportDialogs.h"

#include "FolioDialogParts.h"
#include "FolioRecords.h"
#include "ParsingStyles.h"
#include "Qelpevent.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace FolioImportDialogs_detail {

const QString kBrokerFilter = QStringLiteral(
    "Comma Separated Variable files (*.csv)|*.csv|Text files (*.txt)|*.txt|"
    "Vantrodesk Dataset Import files (.Vdesk#Transactions)|*.Vdesk#Transactions|All files (*.*)|*.*||");

} // namespace FolioImportDialogs_detail

using namespace FolioImportDialogs_detail;

FolioImportDialog::FolioImportDialog(const Frame& frame, const QString& marker, const QString& group,
                                     const DovraField* formats, const DovraField* target, QWidget* parent)
    : ImportDialogFrame(frame, formats, parent), m_marker(marker)
{
    // A null target is accepted and leaves m_target empty; accept tests for that before it writes
    // the choice.
    if (target)
        m_target = target->r_Object();
    auto* form = new QFormLayout;
    form->addRow(new QLabel(group, this));
    for (const FolioDialogParts::SAccountBox& b : FolioDialogParts::kAccountBoxes) {
        auto* edit = SetId(new QLineEdit(this), b.id);
        edit->setMaxLength(127);
        edit->setEnabled(false);
        form->addRow(QString::fromLatin1(b.label), edit);
    }
    // The base constructor has installed a QVBoxLayout, so index 0 puts the account rows above the
    // file and style controls. The cast holds only while the base keeps that layout type.
    static_cast<QVBoxLayout*>(layout())->insertLayout(0, form);
}

void FolioImportDialog::OnInitDialog()
{
    // The user's own styles and lists stay: only the built-in list is declared.
    ParsingDefs4Transactions(m_formats);
    if (m_target)
        m_target.SetPermissions(DovraPerm_Items, 0);
    m_account = FolioSynchroniseFolders(m_target, m_marker, ClassName() + QStringLiteral("::SynchroniseFolders"));
    FolioDialogParts::ShowAccount(this, m_account);
    const DovraAttr attrs = m_target.r_Attr();
    FillStyles(attrs.SelectItem(QStringLiteral("Format")).r_data().c_wstr());
    m_file->setText(attrs.SelectItem(QStringLiteral("Filename")).r_data().c_wstr());
    // FillStyles moves the selection by code, which does not send the activated signal, so the
    // handler is called by hand to load the template and set the buttons.
    OnCboSelChangeImportFormat();
}

void FolioImportDialog::ClearRecords()
{
    // The object itself stays allocated, so HasRecords has to look at the trades as well as the
    // pointer.
    if (m_parse)
        m_parse->Clear();
}

QString FolioImportDialog::RepeatedNoteText() const
{
    return QStringLiteral("Dropped: contract number already read");
}

void FolioImportDialog::Parse()
{
    SParseStyle style;
    CompileTransParsingStyle(m_template, style);
    // Each Parse starts with a new object, so the trades of an earlier file are gone even if this
    // read fails.
    m_parse = std::make_unique<FolioBrokerParse>(style);
    QStringList headings;
    for (const SParseColumn& c : style.columns)
        headings << c.sHeading;
    // The destructor also runs while an exception unwinds, so lines read before a failure are
    // still shown. It uses m_parse, which must be set before this object exists.
    struct Show {
        FolioImportDialog* d;
        QStringList headings;
        ~Show() { d->ShowParse(headings, d->m_parse->Summary()); }
    } show{this, headings};
    m_parse->ParseFile(FilePath(), ClassName() + QStringLiteral("::OnBnClickedParse"), 50,
                       Progress(QStringLiteral("Parsing")));
}

void FolioImportDialog::Save()
{
    if (!m_parse)
        return;
    if (!m_account)
        Qelpevent::MakeEvent(1)
            .Module_(ClassName() + QStringLiteral("::OnBnClickedSave"))
            .Message(QStringLiteral("Folder synchronisation failed"))
            .Throw(true);
    const FolioBrokerWrite w = FolioWriteTrades(m_target, m_parse->Trades(), Overwrite());
    // The choice is kept once the write has returned; a write that throws leaves the earlier path
    // and style in place.
    KeepChoice();
    AddSummaryText(QStringLiteral("Saved: %1 new contract(s), %2 already there (%3)")
                       .arg(w.nNew)
                       .arg(w.nExisting)
                       .arg(Overwrite() ? QStringLiteral("overwritten") : QStringLiteral("missing items added")));
    for (const QString& r : w.refused)
        AddSummaryText(QStringLiteral("Refused: ") + r);
}

void FolioImportDialog::KeepChoice()
{
    m_target.r_Attr().DeclareItem(QStringLiteral("Filename"), DovraData(FilePath()), 1);
    m_target.r_Attr().DeclareItem(QStringLiteral("Format"), DovraData(StyleName()), 1);
}

void FolioImportDialog::accept()
{
    // Without a target there is nowhere to keep the choice, and the dialog still closes with OK.
    Guard("OnOK", [this] {
        if (m_target)
            KeepChoice();
    });
    QDialog::accept();
}

CWSFolioParseTransDlg::CWSFolioParseTransDlg(const DovraField* formats, const DovraField* target, QWidget* parent)
    : FolioImportDialog({QStringLiteral("CWSFolioParseTransDlg"), 2020, QStringLiteral("Transactions - Bulk Import Dialog"),
                         kStyleListTransactions, kBrokerFilter, QStringLiteral("csv"), false, QString(), false},
                        FolioKey::Transaction, QStringLiteral("Transaction Account Details:"), formats, target,
                        parent)
{
}

// Uses the same style list as the transactions dialog, so a style made in one is offered in the
// other.
CWSFolioParseDivnsDlg::CWSFolioParseDivnsDlg(const DovraField* formats, const DovraField* target, QWidget* parent)
    : FolioImportDialog({QStringLiteral("CWSFolioParseDivnsDlg"), 2024, QStringLiteral("Dividends - Bulk Import Dialog"),
                         kStyleListTransactions, kBrokerFilter, QStringLiteral("csv"), false, QString(), false},
                        FolioKey::DividendsKind, QStringLiteral("Dividend Account Details:"), formats, target,
                        parent)
{
}
