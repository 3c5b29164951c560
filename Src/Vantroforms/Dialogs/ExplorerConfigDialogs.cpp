/*
 * Two dialog frames, one for an explorer's root and one for a named item under a parent, are
 * filled from constant layouts, and the small derived classes only pick a layout. The constructors
 * build the controls, OnInitDialog loads the description from the node's attributes, and accept
 * writes it back before closing. Opening a root, or an existing item, already declares the
 * attribute, so the node can change before OK is pressed.
 */
#include "ExplorerConfigDialogs.h"

#include "ConfigDialogParts.h"

#include <QFormLayout>
#include <QLineEdit>

using namespace ConfigDialogParts;

namespace ExplorerConfigDialogs_detail {

// Key of the attribute that both frames edit; for a named item it is also the default text.
const QString kItemDescription = QStringLiteral("Description");

// Each root layout brings its own control ids, for example 2045 and 2046 here but 2131 and 2132
// for the portfolio.
const ExplorerRootConfigDlg::Layout kStore{"ZQStoreConfigureDlg", 2035, "Datastore Explorer Configuration Dialog", 2045,
                                           "Datastore name:", 2046,
                                           "1. Should Datastores be exchanged, consideration should be given to your data privacy."};
const ExplorerRootConfigDlg::Layout kFolio{"ZQFolioConfigureDlg", 2036, "Portfolio Explorer Configuration Dialog", 2131,
                                           "Portfolio name:", 2132,
                                           "1. Should Portfolio's be exchanged, consideration should be given to your data privacy."};
const ExplorerRootConfigDlg::Layout kModel{"ZQModelConfigureDlg", 2037, "Modelstore Explorer Configuration Dialog", 2133,
                                           "Modelstore name:", 2134,
                                           "1. Should Modelstore's be exchanged, consideration should be given to your data privacy."};
const ExplorerRootConfigDlg::Layout kAdvisor{
    "ZQAdvisorConfigureDlg", 2038, "Expert Advisors Explorer Configuration Dialog", 2135, "Advisors Map name:", 2136,
    "1. Should Python Experts be exchanged, consideration should be given to your data privacy."};

// No control ids here: the frame gives every named item the same two, 2004 for the name and 2000
// for the description.
const NamedItemConfigDlg::Layout kCountry{"ZQStoreConfigCountryDlg", 2039, "Datastore Explorer Country Configuration Dialog",
                                          "Country name: ", "Description", "Datastore country name already exists"};
const NamedItemConfigDlg::Layout kStoreFolder{"ZQStoreConfigFolderDlg", 2043, "Datastore Explorer Folder Configuration Dialog",
                                         "Folder name: ", "Description:", "Datastore folder name already exists"};

} // namespace ExplorerConfigDialogs_detail

using namespace ExplorerConfigDialogs_detail;

// ---------------------------------------------------------------------------
ExplorerRootConfigDlg::ExplorerRootConfigDlg(const Layout& layout, const DovraField* config, QWidget* parent)
    : VantroformsDialog(QString::fromLatin1(layout.className), layout.templateId, QString::fromLatin1(layout.caption), parent)
{
    // The pointer is read only here; later steps go through the handle.
    if (config)
        m_config = config->r_Object();
    // Keeps Enter and Escape from closing the dialog, so an Enter typed in the description does
    // not store it.
    SetKeyRule(KeyRule::Consume);
    auto* form = new QFormLayout(this);
    m_nameEdit = AddEdit(this, form, QString::fromLatin1(layout.nameLabel), layout.nameId, 127);
    m_nameEdit->setReadOnly(true);   // the name is shown, never stored
    m_description = AddEdit(this, form, QStringLiteral("Description:"), layout.descriptionId, 127);
    AddNotes(form, {QString::fromLatin1(layout.notes)});
    AddOkCancel(this, form);
}

void ExplorerRootConfigDlg::SetNameText(const QString& name)
{
    // The member keeps the full name for NameText, while the edit cuts it at 127 characters: a
    // name of 130 shows its first 127.
    m_name = name;
    m_nameEdit->setText(name);
}

QString ExplorerRootConfigDlg::Description() const
{
    return m_description->text();
}

void ExplorerRootConfigDlg::OnInitDialog()
{
    // Runs at opening, and nothing in this class puts the attribute back on Cancel.
    DovraRefactor_Delete(m_config.r_Attr(), QStringLiteral("Monitor4Update"));
    // Without the third argument DeclareItem keeps a description that is already there and returns
    // it; the default is used only when the attribute is absent.
    m_description->setText(
        m_config.r_Attr().DeclareItem(kItemDescription, DovraData(QStringLiteral("<Description>"))).r_data().c_wstr());
}

void ExplorerRootConfigDlg::accept()
{
    Guard("OnOK", [this] {
        // The 1 makes DeclareItem overwrite the stored value. The write comes before
        // QDialog::accept, so if it throws, the dialog is not accepted.
        m_config.r_Attr().DeclareItem(kItemDescription, DovraData(m_description->text()), 1);
        QDialog::accept();
    });
}

ZQStoreConfigureDlg::ZQStoreConfigureDlg(const DovraField* config, QWidget* parent)
    : ExplorerRootConfigDlg(kStore, config, parent)
{
}

ZQFolioConfigureDlg::ZQFolioConfigureDlg(const DovraField* config, QWidget* parent)
    : ExplorerRootConfigDlg(kFolio, config, parent)
{
}

ZQModelConfigureDlg::ZQModelConfigureDlg(const DovraField* config, QWidget* parent)
    : ExplorerRootConfigDlg(kModel, config, parent)
{
}

ZQAdvisorConfigureDlg::ZQAdvisorConfigureDlg(const DovraField* config, QWidget* parent)
    : ExplorerRootConfigDlg(kAdvisor, config, parent)
{
}

// ---------------------------------------------------------------------------
NamedItemConfigDlg::NamedItemConfigDlg(const Layout& layout, const DovraField* parentNode, const DovraField* item,
                                       QWidget* parent)
    : VantroformsItemDialog(QString::fromLatin1(layout.className), layout.templateId, QString::fromLatin1(layout.caption),
                            QString::fromLatin1(layout.nameExists), parentNode, item, parent)
{
    auto* form = new QFormLayout(this);
    m_name = AddEdit(this, form, QString::fromLatin1(layout.nameLabel), 2004, 127);
    m_description = AddEdit(this, form, QString::fromLatin1(layout.descriptionLabel), 2000, 255);
    AddOkCancel(this, form);
    // textChanged also fires for setText, so loading the name at opening refreshes the dialog just
    // as typing does.
    connect(m_name, &QLineEdit::textChanged, this, [this] { DoStatusUpdate(); });
}

QString NamedItemConfigDlg::NameText() const
{
    return m_name->text();
}

void NamedItemConfigDlg::OnInitDialog()
{
    const DovraField item = Item();
    // A void item must not be read, so both edits stay empty until the user fills them.
    if (!item)
        return;   // a new item: nothing to read
    m_description->setText(item.r_Attr().DeclareItem(kItemDescription, DovraData(kItemDescription)).r_data().c_wstr());
    m_name->setText(item.GetName());
}

void NamedItemConfigDlg::accept()
{
    Guard("OnOK", [this] {
        // Only the ends are trimmed: " North Sea " is checked as "North Sea". This must precede
        // the description, because a new item does not exist until its name is accepted.
        if (!AcceptName(m_name->text().trimmed()))
            return;   // refused and reported: the dialog stays open
        // Item() is asked again here, since for a new item the handle was void before AcceptName.
        // The description is stored as typed, untrimmed.
        Item().r_Attr().DeclareItem(kItemDescription, DovraData(m_description->text()), 1);
        QDialog::accept();
    });
}

ZQStoreConfigCountryDlg::ZQStoreConfigCountryDlg(const DovraField* parentNode, const DovraField* item, QWidget* parent)
    : NamedItemConfigDlg(kCountry, parentNode, item, parent)
{
}

// Shares the controls and OK steps of the country dialog; only the class name, template id and
// texts of the layout differ.
ZQStoreConfigFolderDlg::ZQStoreConfigFolderDlg(const DovraField* parentNode, const DovraField* item, QWidget* parent)
    : NamedItemConfigDlg(kStoreFolder, parentNode, item, parent)
{
}
