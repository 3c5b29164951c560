#pragma once
// The dialogs that the workspace and the product store run on their nodes, behind
// one small interface. The program installs the dialog library's at start
// (ZQStore_InstallImportDialogs); tests install their own (the stand-ins of
// Tests/Support/Vantrodesk, or fakes) and fill them in through the scripted prompt.
//
// Threads: user-interface thread only. Ownership: a dialog edits nodes that
// the caller owns and keeps none of them; WS_SetDialogs does not take
// ownership. Results are IDOK (confirmed) or IDCANCEL.
#include "DovraField.h"

#include <QString>
#include <functional>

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

    // ---- the product data store's dialogs. Store names are never edited here
    // (renaming also moves files on disk).
    // The store root's "Config" item; rootName goes in the caption.
    virtual int ZQStoreConfig(const DovraField& config, const QString& rootName, QWidget* owner) = 0;
    // How a store renames its node (with the node's directory or page file); the
    // dialogs that rename store nodes take it. False: nothing was renamed.
    using Rename = std::function<bool(const DovraField& node, const QString& newName)>;
    // A country node below the store root.
    virtual int ZQStoreCountry(const DovraField& root, const DovraField& country, QWidget* owner,
                               const Rename& rename = {}) = 0;
    // A market's "Config" item.
    virtual int ZQStoreMarket(const DovraField& config, const QString& rootName, const QString& market, QWidget* owner) = 0;
    // A folder of a market or markup folder.
    virtual int ZQStoreFolder(const DovraField& root, const DovraField& folder, QWidget* owner,
                              const Rename& rename = {}) = 0;
    // Editors: a data set's bars (its store manager given), an event, time or
    // shade set; each edits the set in place below `parent`.
    virtual int OHLCvSeries(const DovraField& parent, const DovraField& dataset, VantroMgr* mgr, QWidget* owner,
                            const Rename& rename = {}) = 0;
    virtual int EventSeries(const DovraField& parent, const DovraField& set, QWidget* owner) = 0;
    virtual int Timelines(const DovraField& parent, const DovraField& set, QWidget* owner) = 0;
    virtual int Shades(const DovraField& parent, const DovraField& set, QWidget* owner) = 0;
    // A trade-position set's trades, edited in place below `parent`.
    virtual int TradePositions(const DovraField& parent, const DovraField& set, QWidget* owner) = 0;
    // Imports with the country's parsing styles ("ImportFormats"): one data
    // set's period update, and the bulk end-of-day and short-position updates
    // of a market or a folder in one. They write bars into paged-in data sets
    // and set their page flag 0x1.
    virtual int ParseOHLCv(const DovraField& formats, const DovraField& dataset, VantroMgr* mgr, QWidget* owner) = 0;
    virtual int ParseBulkOHLCv(const DovraField& formats, const DovraField& node, VantroMgr* mgr, QWidget* owner) = 0;
    virtual int ParseBulkShorts(const DovraField& formats, const DovraField& node, VantroMgr* mgr, QWidget* owner) = 0;
    // The merge of another personal store's price series into the store of
    // `mgr`; `node` keeps the dialog's settings and is the first destination.
    // Merged data sets are paged in, written, marked changed (0x1) and paged out.
    virtual int BulkMerge(const DovraField& node, VantroMgr* mgr, QWidget* owner) = 0;

    // ---- the personal data store and the download-folder monitors
    // The personal store's watch settings: the root's "Config" item, edited in
    // place; rootName goes in the caption. Without the dialog library: IDCANCEL.
    virtual int ZAZezozConfig(const DovraField& config, const QString& rootName, QWidget* owner);
    // The import of a file a monitor found: end-of-day and short-position files
    // into `node` (formats and parsing style given), a single data set's file
    // (`node` the market searched), a personal store to merge. The store
    // manager goes along so that paged data sets reach their page files.
    enum class MonitorImport { BulkEoD, DataSet, Shorts, Merge };
    virtual int MonitorFileImport(MonitorImport kind, const DovraField& formats, const DovraField& node, const QString& file,
                                  const QString& style, VantroMgr* mgr, QWidget* owner);
};

// The dialogs installed. Running a dialog before any were installed is a fault of
// the program's start-up and ends the program with that message.
WSDialogs& WS_Dialogs();
// Installs dialogs (null: none); returns the previous ones.
WSDialogs* WS_SetDialogs(WSDialogs* dialogs);
