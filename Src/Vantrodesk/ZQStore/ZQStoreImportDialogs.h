#pragma once
// The product store's import commands on the dialog library's importers: the
// bulk end-of-day and short-position updates of a market or folder, and one data
// set's period update; the editors of event, time, shade and trade-position sets.
// The other dialogs stay those in use before.
//
// Threads: user-interface thread. Ownership: ZQStore_InstallImportDialogs keeps one
// process-wide instance; nothing to free.
#include "WSDialogs.h"

class ZQStoreImportDialogs : public WSStandInDialogs
{
public:
    int ParseOHLCv(const DovraField& formats, const DovraField& dataset, VantroMgr* mgr, QWidget* owner) override;
    int ParseBulkOHLCv(const DovraField& formats, const DovraField& node, VantroMgr* mgr, QWidget* owner) override;
    int ParseBulkShorts(const DovraField& formats, const DovraField& node, VantroMgr* mgr, QWidget* owner) override;

    // The markup series editors (events, time lines, shades, trade positions).
    int EventSeries(const DovraField& parent, const DovraField& set, QWidget* owner) override;
    int Timelines(const DovraField& parent, const DovraField& set, QWidget* owner) override;
    int Shades(const DovraField& parent, const DovraField& set, QWidget* owner) override;
    int TradePositions(const DovraField& parent, const DovraField& set, QWidget* owner) override;
};

// Makes the importers the dialogs in use (at program start); returns the previous ones.
WSDialogs* ZQStore_InstallImportDialogs();
