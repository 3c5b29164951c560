#pragma once
// The configuration dialogs that the workspace runs on its own nodes, behind
// one small interface. The program starts with stand-ins that do the least the
// dialogs must: a name with its name-exists refusal and the node's listed keys,
// edited as plain text. The dialog library replaces them later through
// WS_SetDialogs; tests fill them in through the scripted prompt (RunDialog).
//
// Threads: user-interface thread only. Ownership: a dialog edits nodes that
// the caller owns and keeps none of them; WS_SetDialogs does not take
// ownership. Results are IDOK (confirmed) or IDCANCEL.
#include "DovraField.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QCheckBox;
class QLineEdit;
class QWidget;
class VantroMgr;

class WSDialogs
{
public:
    virtual ~WSDialogs() = default;
    // Chart, point-and-figure and scan nodes under `parent`. A void `node`
    // asks for a new one: OK refuses a name already used under the parent,
    // else appends the child; on IDOK `node` is the node made or edited.
    virtual int ChartOHLCv(const DovraField& parent, DovraField& node, QWidget* owner) = 0;
    virtual int ChartPFigure(const DovraField& parent, DovraField& node, QWidget* owner) = 0;
    virtual int EAdvisorScan(const DovraField& parent, DovraField& node, QWidget* owner) = 0;
    // The workspace's "Config" item, edited in place; rootName goes in the caption.
    virtual int WorkspaceConfig(const DovraField& config, const QString& rootName, QWidget* owner) = 0;
    // A workspace folder's name and "Description"; OK refuses a sibling's name.
    virtual int WorkspaceFolder(const DovraField& root, const DovraField& folder, QWidget* owner) = 0;

    // ---- the product data store's dialogs. Not pure: the base runs the
    // stand-ins, so a class that only replaces the workspace dialogs keeps them.
    // Store names are never edited here (renaming also moves files on disk).
    // The store root's "Config" item; rootName goes in the caption.
    virtual int ZQStoreConfig(const DovraField& config, const QString& rootName, QWidget* owner);
    // How a store renames its node (with the node's directory or page file); the
    // dialogs that rename store nodes take it. False: nothing was renamed.
    using Rename = std::function<bool(const DovraField& node, const QString& newName)>;
    // A country node below the store root.
    virtual int ZQStoreCountry(const DovraField& root, const DovraField& country, QWidget* owner,
                               const Rename& rename = {});
    // A market's "Config" item.
    virtual int ZQStoreMarket(const DovraField& config, const QString& rootName, const QString& market, QWidget* owner);
    // A folder of a market or markup folder.
    virtual int ZQStoreFolder(const DovraField& root, const DovraField& folder, QWidget* owner,
                              const Rename& rename = {});
    // Editors: a data set's bars (its store manager given), an event, time or
    // shade set; each edits the set in place below `parent`.
    virtual int OHLCvSeries(const DovraField& parent, const DovraField& dataset, VantroMgr* mgr, QWidget* owner,
                            const Rename& rename = {});
    virtual int EventSeries(const DovraField& parent, const DovraField& set, QWidget* owner);
    virtual int Timelines(const DovraField& parent, const DovraField& set, QWidget* owner);
    virtual int Shades(const DovraField& parent, const DovraField& set, QWidget* owner);
    // A trade-position set's trades, edited in place below `parent`.
    virtual int TradePositions(const DovraField& parent, const DovraField& set, QWidget* owner);
    // Imports with the country's parsing styles ("ImportFormats"): one data
    // set's period update, and the bulk end-of-day and short-position updates
    // of a market or a folder in one. They write bars into paged-in data sets
    // and set their page flag 0x1.
    virtual int ParseOHLCv(const DovraField& formats, const DovraField& dataset, VantroMgr* mgr, QWidget* owner);
    virtual int ParseBulkOHLCv(const DovraField& formats, const DovraField& node, VantroMgr* mgr, QWidget* owner);
    virtual int ParseBulkShorts(const DovraField& formats, const DovraField& node, VantroMgr* mgr, QWidget* owner);
    // The merge of another personal store's price series into the store of
    // `mgr`; `node` keeps the dialog's settings and is the first destination.
    // Merged data sets are paged in, written, marked changed (0x1) and paged out.
    virtual int BulkMerge(const DovraField& node, VantroMgr* mgr, QWidget* owner);
};

// The dialogs in use (the stand-ins unless others were set).
WSDialogs& WS_Dialogs();
// Installs dialogs (null: the stand-ins again); returns the previous ones.
WSDialogs* WS_SetDialogs(WSDialogs* dialogs);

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
