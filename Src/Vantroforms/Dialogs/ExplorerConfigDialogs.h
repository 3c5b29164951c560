#pragma once
// The explorers' configuration dialogs.
//
// Explorer roots (one node: the "Config" attribute item of the explorer's root, declared
// by the caller): ZQStoreConfigureDlg (product store), ZQFolioConfigureDlg (portfolio),
// ZQModelConfigureDlg (modelling book), ZQAdvisorConfigureDlg (advisor map). The caller
// writes the store's name with SetNameText; it is shown (read-only) and in the caption,
// never stored. Opening drops the obsolete attribute "Monitor4Update" and declares the
// attribute "Description" ("<Description>"); OK stores the description. Enter and Escape
// never close them.
//
// Named items (two nodes: the parent and the item, void to create one): a product store's
// country (ZQStoreConfigCountryDlg) and folder (ZQStoreConfigFolderDlg), and the workspace
// folder (CWSChartsConfigFolderDlg, WorkspaceConfigDialogs.h). Name edit 2004, description
// edit 2000 (the item's attribute "Description", default "Description"). OK refuses a new
// item or a rename onto another child's name with the dialog's name-exists text and stays
// open; renames go through SetRenamer when the caller's items own files. The caption
// follows the name as it is typed.
//
// Ownership: the caller owns every node; the dialogs keep handles. Threads: the
// user-interface thread. Results: IDOK or IDCANCEL.
#include "VantroformsDialog.h"

class QLineEdit;

class ExplorerRootConfigDlg : public VantroformsDialog
{
    Q_OBJECT
public:
    struct Layout {
        const char* className;
        int templateId;
        const char* caption;
        int nameId;
        const char* nameLabel;
        int descriptionId;
        const char* notes;
    };
    ExplorerRootConfigDlg(const Layout& layout, const DovraField* config, QWidget* parent);

    // The store's name, written by the caller before DoModal.
    void SetNameText(const QString& name);
    QString NameText() const override { return m_name; }
    QString Description() const;

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    DovraField m_config;
    QString m_name;
    QLineEdit* m_nameEdit;
    QLineEdit* m_description;
};

class ZQStoreConfigureDlg : public ExplorerRootConfigDlg
{
    Q_OBJECT
public:
    ZQStoreConfigureDlg(const DovraField* config, QWidget* parent);
};

class ZQFolioConfigureDlg : public ExplorerRootConfigDlg
{
    Q_OBJECT
public:
    ZQFolioConfigureDlg(const DovraField* config, QWidget* parent);
};

class ZQModelConfigureDlg : public ExplorerRootConfigDlg
{
    Q_OBJECT
public:
    ZQModelConfigureDlg(const DovraField* config, QWidget* parent);
};

class ZQAdvisorConfigureDlg : public ExplorerRootConfigDlg
{
    Q_OBJECT
public:
    ZQAdvisorConfigureDlg(const DovraField* config, QWidget* parent);
};

// A named item with a description.
class NamedItemConfigDlg : public VantroformsItemDialog
{
    Q_OBJECT
public:
    struct Layout {
        const char* className;
        int templateId;
        const char* caption;
        const char* nameLabel;
        const char* descriptionLabel;
        const char* nameExists;
    };
    NamedItemConfigDlg(const Layout& layout, const DovraField* parentNode, const DovraField* item, QWidget* parent);

    QString NameText() const override;
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    QLineEdit* m_name;
    QLineEdit* m_description;
};

class ZQStoreConfigCountryDlg : public NamedItemConfigDlg
{
    Q_OBJECT
public:
    ZQStoreConfigCountryDlg(const DovraField* parentNode, const DovraField* item, QWidget* parent);
};

class ZQStoreConfigFolderDlg : public NamedItemConfigDlg
{
    Q_OBJECT
public:
    ZQStoreConfigFolderDlg(const DovraField* parentNode, const DovraField* item, QWidget* parent);
};
