#pragma once
// Test equipment: stand-ins for the workspace dialogs that do the least the
// dialogs must (a name with its name-exists refusal and the node's listed keys,
// edited as plain text), for tests of the Explorer, the workspace and the store
// pane that do not need the dialog library. The editors and importers, which
// only the dialog library has, report that and answer IDCANCEL.
//
// Threads: user-interface thread. Ownership: as WSDialogs.
#include "WSDialogs.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

// One editable key of a stand-in dialog.
struct WSDialogField {
    enum Where { Name, Attribute, Child, Flag };   // Flag: an attribute present or absent
    QString key;       // also the object name of the field's widget
    Where where;
};

// What one stand-in edits.
struct WSDialogLayout {
    QString caption;
    QString module;           // for the refusal's error event
    QString nameExists;       // refusal text; empty: names are not checked
    QList<WSDialogField> fields;
};

// The stand-in dialog: one line edit (or check box for a Flag) per field,
// named by its key, so a script finds it with findChild<QLineEdit*>(key).
// accept() refuses a name already used among `siblingsOf`'s children (other
// than the node itself) with an error event and stays open.
class WSNodeDialog : public QDialog
{
    Q_OBJECT
public:
    WSNodeDialog(const WSDialogLayout& layout, const DovraField& siblingsOf, const DovraField& node, QWidget* owner);
    void accept() override;
    // The field's text (check boxes: "1" or empty).
    QString Value(const QString& key) const;
    void SetValue(const QString& key, const QString& value);
    // Writes the fields into `node`.
    void WriteTo(const DovraField& node) const;
    // The name typed in, trimmed.
    QString EnteredName() const;

private:
    WSDialogLayout m_layout;
    DovraField m_siblingsOf;
    DovraField m_node;
};

// The stand-ins. The store's configuration dialogs edit descriptions and
// parsing styles; the editors and imports, which need the dialog library,
// report that they are not available and answer IDCANCEL.
class WSStandInDialogs : public WSDialogs
{
public:
    int ZQStoreConfig(const DovraField& config, const QString& rootName, QWidget* owner) override;
    int ZQStoreCountry(const DovraField& root, const DovraField& country, QWidget* owner,
                       const Rename& rename = {}) override;
    int ZQStoreMarket(const DovraField& config, const QString& rootName, const QString& market, QWidget* owner) override;
    int ZQStoreFolder(const DovraField& root, const DovraField& folder, QWidget* owner,
                      const Rename& rename = {}) override;
    int OHLCvSeries(const DovraField& parent, const DovraField& dataset, VantroMgr* mgr, QWidget* owner,
                    const Rename& rename = {}) override;
    int EventSeries(const DovraField& parent, const DovraField& set, QWidget* owner) override;
    int Timelines(const DovraField& parent, const DovraField& set, QWidget* owner) override;
    int Shades(const DovraField& parent, const DovraField& set, QWidget* owner) override;
    int TradePositions(const DovraField& parent, const DovraField& set, QWidget* owner) override;
    int ParseOHLCv(const DovraField& formats, const DovraField& dataset, VantroMgr* mgr, QWidget* owner) override;
    int ParseBulkOHLCv(const DovraField& formats, const DovraField& node, VantroMgr* mgr, QWidget* owner) override;
    int ParseBulkShorts(const DovraField& formats, const DovraField& node, VantroMgr* mgr, QWidget* owner) override;
    int BulkMerge(const DovraField& node, VantroMgr* mgr, QWidget* owner) override;
    int ChartOHLCv(const DovraField& parent, DovraField& node, QWidget* owner) override;
    int ChartPFigure(const DovraField& parent, DovraField& node, QWidget* owner) override;
    int EAdvisorScan(const DovraField& parent, DovraField& node, QWidget* owner) override;
    int WorkspaceConfig(const DovraField& config, const QString& rootName, QWidget* owner) override;
    int WorkspaceFolder(const DovraField& root, const DovraField& folder, QWidget* owner) override;

    // The specs, for tests and for the dialog library's replacements.
    static const WSDialogLayout& ChartOHLCvLayout();
    static const WSDialogLayout& ChartPFigureLayout();
    static const WSDialogLayout& EAdvisorScanLayout();
    static const WSDialogLayout& WorkspaceConfigLayout();
    static const WSDialogLayout& WorkspaceFolderLayout();
    static const WSDialogLayout& ZQStoreConfigLayout();
    static const WSDialogLayout& ZQStoreCountryLayout();
    static const WSDialogLayout& ZQStoreMarketLayout();
    static const WSDialogLayout& ZQStoreFolderLayout();

private:
    int RunNode(const WSDialogLayout& layout, const DovraField& parent, DovraField& node, QWidget* owner,
                const QStringList& newItems);
};

// Installs the stand-ins for the lifetime of the scope.
class WSStandInScope
{
public:
    WSStandInScope() : m_previous(WS_SetDialogs(&m_dialogs)) {}
    ~WSStandInScope() { WS_SetDialogs(m_previous); }
    WSStandInScope(const WSStandInScope&) = delete;
    WSStandInScope& operator=(const WSStandInScope&) = delete;

private:
    WSStandInDialogs m_dialogs;
    WSDialogs* m_previous;
};
