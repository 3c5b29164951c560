#pragma once
// CDEDuvivView: the SQL data-store pane. A WSDataSetPane on a ".VdeskSQL" store
// (root marker "$DEDuviv") that also keeps an SQL hub: its login and configuration
// commands run the SQL login dialogs with the dialog's target registered on the
// pane's hub, and a login that ends without a connection (cancelled, or closed after
// failures) closes the hub again. The store's "SQL" item keeps only the dialogs'
// settings (recent servers and users, "AutoConnect", which nothing acts on); never a
// password.
//
// Ownership: the pane owns its hub (null until the first login, deleted by Logout and
// by the destructor, which closes it first). Threads: user-interface thread; the hub
// runs its own thread; "OHLCvQResponse" moves itself to the user-interface thread.
// "No value": a null hub means "logged out".
#include "WSDataSetPane.h"

#include <QUuid>
#include <array>
#include <memory>

class QelpeerHubODBC;
class CDEDuvivLoginDlg;

class CDEDuvivView : public WSDataSetPane
{
    Q_OBJECT
    QELP_DECLARE_MSGMAP()
    QELP_DECLARE_SNKMAP()
public:
    explicit CDEDuvivView(QWidget* parent = nullptr);
    ~CDEDuvivView() override;

    static const WSDataSetPaneKind& Descriptor();
    QString ClassConfigKey() const override { return QStringLiteral("CDEDuvivView"); }

    QelpeerHubODBC* Hub() const { return m_hub.get(); }
    // Login (32909): a hub (made and started when missing), then the login dialog.
    // Returns the dialog's answer; a login that did not connect closes the hub.
    int Connect2Server();
    // Configuration (33107): the same with the configuration dialog on "SQL".
    int Configure();
    // Logout (33110): closes and deletes the hub; false without one.
    bool Logout();

    // Property lists: pane (33513), folder (32788), data set (33514).
    enum PropList { PL_Pane, PL_Folder, PL_DataSet, PL_Count };
    bool ShowPropList(PropList list, QTreeWidgetItem* item);
    static QString SizeText(qint64 bytes);

    int On_OHLCvQResponse(QelpeerMsg* msg);
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam) override;

protected:
    void ShowItemProperties(QTreeWidgetItem* item) override;
    void FillPropList(CQelpropertiesWnd* wnd, int list, const DovraField& node) override;
    void CheckNew(const QString& module) override;

private:
    void EnsureHub();
    int RunLogin(CDEDuvivLoginDlg& dialog);
    void CloseHub();

    std::unique_ptr<QelpeerHubODBC> m_hub;
};

// Registers the SQL data-store kind with the pane framework (once, at start-up).
void CDEDuvivView_RegisterKind();
