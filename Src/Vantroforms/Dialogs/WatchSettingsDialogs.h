#pragma once
// The download-folder watch settings of a market (ZQStoreConfigMarketDlg) and of a
// personal store (CZAZezozConfigDlg): a description and three tab pages, each editing
// one watch-settings item of the "Config" item that the caller declares and hands in.
//
//   market:   "BulkOHLCvEoD" (EoD styles), "SingleOHLCvDSets" (EoD styles),
//             "BulkOHLCsY2Date" ("ASIC - CSV")
//   personal: "BulkOHLCvEoD" (EoD styles), "BulkZAZezozMerge" (no style),
//             "BulkY2DateShorts" ("ASIC - CSV")
//
// A settings item holds "DownloadDir" (text, "<Download Directory>"), the page's
// wildcard key (text, the key in angle brackets), "ParsingStyle" (text; not on the merge
// page), "Monitor4Updates" (int 0/1) and "LastUpdate" (a DATE, whole seconds; declared
// with the dialog's clock, the local time unless SetClock replaced it). "Config" also
// holds "Description" ("<Description>") and "ActiveTabIndex" (int, the tab current at
// the last OK).
//
// Constructing the dialog, and each page at opening, moves older layouts into this one
// (settings kept as attributes, older item and key names); opening declares every key
// with its default, keeping stored values. All of that stays after Cancel; the user's
// entries reach the tree only on OK (description, then the pages in tab order, then
// "ActiveTabIndex"). Enter and Escape close nothing. Control ids as object names: 2045
// name (read-only: the dialog renames nothing), 2046 description, 2083 tabs; on each
// page (object name: its class) 2043 folder with browse 2041, 2020 wildcard, 2047
// style, 2042 monitor check, 2048 date, 2049 time.
//
// The monitor check shows whether the monitors run the page's watch: the caller
// hands in the rule they follow (SetSwitchRule), asked of the item after its
// upgrade, and a missing "Monitor4Updates" is declared with that state, so OK
// and Cancel both leave the watch as it ran. An item the dialog makes (no watch
// ran), or any item without a rule, reads the key as stored, 0 when missing.
//
// Ownership: the caller owns "Config"; dialog and pages keep handles. Threads: the
// user-interface thread. Results: IDOK or IDCANCEL.
#include "DovrauiDate.h"
#include "VantroformsDialog.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTabWidget;
class QTimeEdit;

// What tells the pages apart (one row per page; see WatchSettingsDialogs.cpp).
struct WatchPageLayout;

// One page of watch settings on its item of "Config".
class WatchSettingsPage : public QWidget
{
    Q_OBJECT
public:
    // Upgrades the item's older layouts and binds the item (nothing is read yet).
    WatchSettingsPage(const WatchPageLayout& layout, const DovraField& config, QWidget* parent);

    // Whether the monitors run the watch of a settings item.
    using SwitchRule = std::function<bool(const DovraField& item)>;
    // Declares the item's keys (keeping stored values) and shows them; failures are
    // reported under "<page class>::OnInitDialog" and the page still shows.
    void OnInitDialog(const std::function<COleDateTime()>& clock, const SwitchRule& switchedOn);
    // Stores the controls into the item.
    void DoOK();
    // Chooses the folder through the folder prompt; stores nothing.
    void OnBtnClickedDownloadDirectory();

    DovraField Item() const { return m_item; }
    QString Label() const;

private:
    const WatchPageLayout& m_layout;
    DovraField m_item;
    bool m_itemWasThere = false;   // before the dialog declared it
    QLineEdit* m_folder;
    QLineEdit* m_wildcard;
    QComboBox* m_style = nullptr;
    QCheckBox* m_monitor;
    QDateEdit* m_date;
    QTimeEdit* m_time;
};

class WatchSettingsDlg : public VantroformsDialog
{
    Q_OBJECT
public:
    struct Layout {
        const char* className;
        int templateId;
        const char* caption;
        const char* nameLabel;
        const char* notes;
        bool nameIsStore;   // box 2045 shows the store's name (else the caller's SetMarketName)
        const WatchPageLayout* pages[3];
    };
    WatchSettingsDlg(const Layout& layout, const DovraField* config, QWidget* parent);

    // The store's name (the caption's tail).
    void SetStoreName(const QString& name);
    QString NameText() const override { return m_storeName; }
    // The time that "LastUpdate" takes when it is declared (default: now).
    void SetClock(std::function<COleDateTime()> clock) { m_clock = std::move(clock); }
    // The monitors' rule for whether a page's watch runs (the check box shows it).
    void SetSwitchRule(WatchSettingsPage::SwitchRule rule) { m_switchRule = std::move(rule); }

    QTabWidget* Tabs() const { return m_tabs; }
    WatchSettingsPage* Page(int index) const;
    void accept() override;

protected:
    void OnInitDialog() override;
    QLineEdit* NameEdit() const { return m_name; }

private:
    const Layout& m_layout;
    DovraField m_config;
    QString m_storeName;
    QLineEdit* m_name;
    QLineEdit* m_description;
    QTabWidget* m_tabs;
    std::function<COleDateTime()> m_clock;
    WatchSettingsPage::SwitchRule m_switchRule;
};

// A market's settings: the caller writes the store's and the market's names.
class ZQStoreConfigMarketDlg : public WatchSettingsDlg
{
    Q_OBJECT
public:
    ZQStoreConfigMarketDlg(const DovraField* config, QWidget* parent);
    void SetMarketName(const QString& name);
};

// A personal store's settings: box 2045 shows the store's name.
class CZAZezozConfigDlg : public WatchSettingsDlg
{
    Q_OBJECT
public:
    CZAZezozConfigDlg(const DovraField* config, QWidget* parent);
};
