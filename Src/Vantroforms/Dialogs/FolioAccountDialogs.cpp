/*
 * Builds and runs two kinds of account dialog: one names an account and edits its description, the
 * other edits the identifying texts kept on a transaction or dividends folder. Each kind has a
 * base class that does the work, while the concrete classes just supply captions, template ids,
 * notes or a folder marker. The constructor lays out the controls, OnInitDialog fills them from
 * the tree, and accept writes them back before it closes the dialog. The second kind finds its
 * boxes by numeric id, so the ids used when reading must match those the boxes were built with.
 */
#include "FolioAccountDialogs.h"

#include "ConfigDialogParts.h"
#include "FolioDialogParts.h"
#include "FolioRecords.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

using namespace ConfigDialogParts;

// Nothing of the account is read here; the boxes stay unfilled until OnInitDialog. The nameExists
// text goes to the base class, so each subclass words its own refusal of a duplicate.
FolioAccountDialog::FolioAccountDialog(const QString& className, int templateId, const QString& caption,
                                       const QString& nameExists, const QStringList& notes,
                                       const DovraField* parentNode, const DovraField* account, QWidget* parent)
    : VantroformsItemDialog(className, templateId, caption, nameExists, parentNode, account, parent)
{
    auto* form = new QFormLayout(this);
    m_name = AddEdit(this, form, QStringLiteral("Account name: "), 2004, 127);
    m_description = AddEdit(this, form, QStringLiteral("Description"), 2000, 255);
    form->addRow(new QLabel(QStringLiteral("ACCOUNT MANAGEMENT NOTES:"), this));
    for (const QString& line : notes)
        form->addRow(new QLabel(line, this));
    AddOkCancel(this, form);
    // NameText returns the live text of this box, so the status is refreshed at each change of it
    // and not just on OK.
    connect(m_name, &QLineEdit::textChanged, this, [this] { DoStatusUpdate(); });
}

QString FolioAccountDialog::NameText() const
{
    return m_name->text();
}

void FolioAccountDialog::OnInitDialog()
{
    const DovraField account = Item();
    // An empty item means a new account: the box gets the key itself as its starting text and
    // nothing is written to the tree yet.
    if (!account) {
        m_description->setText(kDescription);
        return;
    }
    // Declared without the overwrite argument, so a stored description is shown as it is and the
    // default serves an account that has none.
    m_description->setText(account.r_Attr().DeclareItem(kDescription, DovraData(kDescription)).r_data().c_wstr());
    m_name->setText(account.GetName());
    DovraRefactor_Delete(account, QStringLiteral("ShadeSetPath"));
}

void FolioAccountDialog::accept()
{
    Guard("OnOK", [this] {
        // The name goes first and trimmed, so " Main " is tried as "Main". On a refusal the lambda
        // returns before the description or skeleton is touched, and the dialog stays open.
        if (!AcceptName(m_name->text().trimmed()))
            return;
        // Fetched after AcceptName, because a new account has no item until its name is accepted.
        const DovraField account = Item();
        // The final 1 makes the box text replace the value already stored.
        account.r_Attr().DeclareItem(kDescription, DovraData(m_description->text()), 1);
        FolioDeclareAccountSkeleton(account);
        QDialog::accept();
    });
}

CWSFolioAccountDlg::CWSFolioAccountDlg(const DovraField* portfolioFolder, const DovraField* account, QWidget* parent)
    : FolioAccountDialog(QStringLiteral("CWSFolioAccountDlg"), 2019,
                         QStringLiteral("Workspace Portfolio Account Management Dialog"),
                         QStringLiteral("Portfolio account name already exists"),
                         {QStringLiteral("1. An account keeps its broker transactions, positions and dividends."),
                          QStringLiteral("2. Account details (Id, Name, HIN) are edited on its Transactions and "
                                         "Dividends folders.")},
                         portfolioFolder, account, parent)
{
}

CWSModelAccountDlg::CWSModelAccountDlg(const DovraField* root, const DovraField* account, QWidget* parent)
    : FolioAccountDialog(QStringLiteral("CWSModelAccountDlg"), 2027,
                         QStringLiteral("Workspace Modelling Account Configuration Dialog"),
                         QStringLiteral("Modelling account name already exists"),
                         {QStringLiteral("1. Create accounts as deemed necessary to statisfy modelling requirements."),
                          QStringLiteral("2. Reference accounts as per modelling markups explorer.")},
                         root, account, parent)
{
}

// ---------------------------------------------------------------------------
FolioAccountDetailsDialog::FolioAccountDetailsDialog(const QString& className, int templateId, const QString& group,
                                                     const QString& marker, const DovraField* node, QWidget* parent)
    : VantroformsDialog(className, templateId, QStringLiteral("Transaction Account Management Dialog"), parent),
      m_marker(marker)
{
    // With a null node m_node stays empty, and the search in OnInitDialog starts from that empty
    // handle.
    if (node)
        m_node = node->r_Object();
    auto* form = new QFormLayout(this);
    form->addRow(new QLabel(group, this));
    FolioDialogParts::AddAccountBoxes(this, form, true);
    AddOkCancel(this, form);
}

QString FolioAccountDetailsDialog::NameText() const
{
    return Control<QLineEdit>(2105)->text();
}

// The folder is looked up at opening and kept in m_folder, so the texts shown and the texts stored
// by OK belong to the same folder.
void FolioAccountDetailsDialog::OnInitDialog()
{
    m_folder = FolioSynchroniseFolders(m_node, m_marker, ClassName() + QStringLiteral("::SynchroniseFolders"));
    FolioDialogParts::ShowAccount(this, m_folder);
}

void FolioAccountDetailsDialog::accept()
{
    Guard("OnOK", [this] {
        if (!m_folder) {
            Refuse("OnOK", QStringLiteral("Folder synchronisation failed"));
            return;
        }
        // The table pairs an attribute key with a box id. An entry added to it is stored here with
        // no further code, provided a control with that id exists. An emptied box overwrites the
        // stored text too.
        for (const FolioDialogParts::SAccountBox& b : FolioDialogParts::kAccountBoxes)
            m_folder.r_Attr().DeclareItem(QString::fromLatin1(b.key), DovraData(Control<QLineEdit>(b.id)->text()), 1);
        QDialog::accept();
    });
}

CWSFolioTransactionDlg::CWSFolioTransactionDlg(const DovraField* node, const DovraField* item, QWidget* parent)
    : FolioAccountDetailsDialog(QStringLiteral("CWSFolioTransactionDlg"), 2022,
                                QStringLiteral("Transaction Account Details:"), FolioKey::Transaction, node,
                                parent)
{
    (void)item;   // the node the trace print showed; the search starts at `node`
}

CWSFolioDividendsDlg::CWSFolioDividendsDlg(const DovraField* node, const DovraField* item, QWidget* parent)
    : FolioAccountDetailsDialog(QStringLiteral("CWSFolioDividendsDlg"), 2026,
                                QStringLiteral("Dividend Account Details:"), FolioKey::DividendsKind, node, parent)
{
    (void)item;
}
