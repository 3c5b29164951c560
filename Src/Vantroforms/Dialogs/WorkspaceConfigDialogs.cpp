/*
 * Builds the workspace settings dialog around one table that ties each stored key to its default
 * and its edit control. Opening runs that table from "Config" into the edits, and OK runs it back,
 * so both directions cover the same keys. The Test buttons bypass the table and work on the edit's
 * current text. The folder dialog adds only its layout to NamedItemConfigDlg, which does the rest.
 */
#include "WorkspaceConfigDialogs.h"

#include "ConfigDialogParts.h"
#include "DovrauiWeb.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ConfigDialogParts;

namespace WorkspaceConfigDialogs_detail {

// The settings of "Config": key, default, edit id.
struct Setting {
    // Each editId needs an edit made by the CWSChartsConfigDlg constructor, because opening and OK
    // both look the control up by this number.
    const char* key;
    const char* def;
    int editId;
};
const Setting kSettings[] = {
    {"Description", "<Description>", 2046}, {"StockTradingURL", kWSDefaultTradingURL, 2081},
    {"NewsFeedURL1", "", 2084},           {"NewsFeedURL2", "", 2086},
    {"NewsFeedURL3", "", 2088},
};
const char* const kObsolete[] = {"Monitor4Update", "CustomTA1", "CustomTA2", "CustomTA3"};

const NamedItemConfigDlg::Layout kWSFolder{"CWSChartsConfigFolderDlg", 2044, "Workspace Explorer Folder Configuration Dialog",
                                         "Folder name: ", "Description:", "Workspace folder name already exists"};

} // namespace WorkspaceConfigDialogs_detail

using namespace WorkspaceConfigDialogs_detail;

CWSChartsConfigDlg::CWSChartsConfigDlg(const DovraField* config, QWidget* parent)
    : VantroformsDialog(QStringLiteral("CWSChartsConfigDlg"), 2014, QStringLiteral("Workspace Explorer Configuration Dialog"),
                        parent)
{
    if (config)
        m_config = config->r_Object();
    SetKeyRule(KeyRule::Consume);
    auto* form = new QFormLayout(this);
    // Id 2045 has no row in kSettings, so OK never writes the name back.
    AddEdit(this, form, QStringLiteral("Workspace name:"), 2045, 127)->setReadOnly(true);
    AddEdit(this, form, QStringLiteral("Description:"), 2046, 127);
    form->addRow(new QLabel(QStringLiteral("External web site URL integration:")));
    QLineEdit* edit = nullptr;
    // The edit id here places the control, while the handler passes its own literal to PostEdit,
    // so the two must agree: button 2077 sits beside edit 2086, and OnBtnClickedNewsFeedURL2 posts
    // 2086.
    const struct {
        const char* label;
        int editId, buttonId;
        void (CWSChartsConfigDlg::*handler)();
    } urls[] = {
        {"Broker URL:", 2081, 2075, &CWSChartsConfigDlg::OnBtnClickedTradingURL},
        {"News Feed #1 URL:", 2084, 2076, &CWSChartsConfigDlg::OnBtnClickedNewsFeedURL1},
        {"News Feed #2 URL:", 2086, 2077, &CWSChartsConfigDlg::OnBtnClickedNewsFeedURL2},
        {"News Feed #3 URL:", 2088, 2078, &CWSChartsConfigDlg::OnBtnClickedNewsFeedURL3},
    };
    for (const auto& u : urls) {
        QPushButton* test = AddEditWithTest(this, form, QString::fromLatin1(u.label), u.editId, 255, u.buttonId, &edit);
        connect(test, &QPushButton::clicked, this, u.handler);
    }
    AddNotes(form, {QStringLiteral("1. Should workspaces be exchanged, consideration should be given to your data privacy.")});
    AddOkCancel(this, form);
}

void CWSChartsConfigDlg::SetNameText(const QString& name)
{
    m_name = name;
    Control<QLineEdit>(2045)->setText(name);
}

void CWSChartsConfigDlg::OnInitDialog()
{
    // Each key is deleted both as an attribute and as a child, since either layout may have left
    // it.
    for (const char* key : kObsolete) {
        DovraRefactor_Delete(m_config.r_Attr(), QString::fromLatin1(key));
        DovraRefactor_Delete(m_config, QString::fromLatin1(key));
    }
    for (const Setting& s : kSettings) {
        const QString key = QString::fromLatin1(s.key);
        // An older layout kept them as attributes.
        DovraRefactor_Move(m_config.r_Attr(), m_config, key);
        // Runs after the move, so a value from the older layout is already in place and is kept;
        // the default serves only a key that is still missing.
        Control<QLineEdit>(s.editId)->setText(m_config.DeclareItem(key, DovraData(QString::fromLatin1(s.def))).r_data().c_wstr());
    }
}

void CWSChartsConfigDlg::accept()
{
    // The final 1 overwrites the stored value, even with an empty text. If a store throws,
    // QDialog::accept is skipped and the dialog stays open, but keys already written keep their
    // new texts.
    Guard("OnOK", [this] {
        for (const Setting& s : kSettings)
            m_config.DeclareItem(QString::fromLatin1(s.key), DovraData(Control<QLineEdit>(s.editId)->text()), 1);
        QDialog::accept();
    });
}

void CWSChartsConfigDlg::PostEdit(const char* member, int editId)
{
    Guard(member, [&] { CWndApp_PostHtmlURL(Control<QLineEdit>(editId)->text(), 0); });
}

void CWSChartsConfigDlg::OnBtnClickedTradingURL()
{
    PostEdit("OnBtnClickedTradingURL", 2081);
}

void CWSChartsConfigDlg::OnBtnClickedNewsFeedURL1()
{
    PostEdit("OnBtnClickedNewsFeedURL1", 2084);
}

void CWSChartsConfigDlg::OnBtnClickedNewsFeedURL2()
{
    PostEdit("OnBtnClickedNewsFeedURL2", 2086);
}

void CWSChartsConfigDlg::OnBtnClickedNewsFeedURL3()
{
    PostEdit("OnBtnClickedNewsFeedURL3", 2088);
}

CWSChartsConfigFolderDlg::CWSChartsConfigFolderDlg(const DovraField* parentNode, const DovraField* item, QWidget* parent)
    : NamedItemConfigDlg(kWSFolder, parentNode, item, parent)
{
}
