#pragma once
// The product store's and the Workspace Explorer's commands on the dialog library's
// dialogs: the importers (bulk end-of-day and short-position updates of a market or
// folder, one data set's period update, the merge of another personal store), the
// configuration dialogs of the store, its countries, markets, folders and data sets
// and of the workspace and its folders, the editors of event, time, shade and trade-position sets, and the Explorer's chart,
// point-and-figure and scan dialogs: every dialog of WSDialogs.
//
// Threads: user-interface thread. Ownership: ZQStore_InstallImportDialogs keeps one
// process-wide instance; nothing to free.
#include "WSDialogs.h"

class ZQStoreImportDialogs : public WSDialogs
{
public:
    int ParseOHLCv(const DovraField& formats, const DovraField& dataset, VantroMgr* mgr, QWidget* owner) override;
    int ParseBulkOHLCv(const DovraField& formats, const DovraField& node, VantroMgr* mgr, QWidget* owner) override;
    int ParseBulkShorts(const DovraField& formats, const DovraField& node, VantroMgr* mgr, QWidget* owner) override;

    // Explorer, workspace, market and stock-series configuration dialogs.
    int WorkspaceConfig(const DovraField& config, const QString& rootName, QWidget* owner) override;
    int WorkspaceFolder(const DovraField& root, const DovraField& folder, QWidget* owner) override;
    int ZQStoreConfig(const DovraField& config, const QString& rootName, QWidget* owner) override;
    int ZQStoreCountry(const DovraField& root, const DovraField& country, QWidget* owner, const Rename& rename) override;
    int ZQStoreMarket(const DovraField& config, const QString& rootName, const QString& market, QWidget* owner) override;
    int ZQStoreFolder(const DovraField& root, const DovraField& folder, QWidget* owner, const Rename& rename) override;
    int OHLCvSeries(const DovraField& parent, const DovraField& dataset, VantroMgr* mgr, QWidget* owner,
                    const Rename& rename) override;
    // The markup series editors (events, time lines, shades, trade positions).
    int EventSeries(const DovraField& parent, const DovraField& set, QWidget* owner) override;
    int Timelines(const DovraField& parent, const DovraField& set, QWidget* owner) override;
    int Shades(const DovraField& parent, const DovraField& set, QWidget* owner) override;
    int TradePositions(const DovraField& parent, const DovraField& set, QWidget* owner) override;

    // The Explorer's chart and scan nodes: the library's dialogs on the attached stores.
    int ChartOHLCv(const DovraField& parent, DovraField& node, QWidget* owner) override;
    int ChartPFigure(const DovraField& parent, DovraField& node, QWidget* owner) override;
    int EAdvisorScan(const DovraField& parent, DovraField& node, QWidget* owner) override;

    // The merge of another personal store (CZAZezozBulkMergeDlg).
    int BulkMerge(const DovraField& node, VantroMgr* mgr, QWidget* owner) override;

    // The personal store's watch settings (CZAZezozConfigDlg) and the monitors' imports.
    int ZAZezozConfig(const DovraField& config, const QString& rootName, QWidget* owner) override;
    int MonitorFileImport(MonitorImport kind, const DovraField& formats, const DovraField& node, const QString& file,
                          const QString& style, VantroMgr* mgr, QWidget* owner) override;
};

// Makes the importers the dialogs in use (at program start); returns the previous ones.
WSDialogs* ZQStore_InstallImportDialogs();
