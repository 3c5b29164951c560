#pragma once
// The dialogs the store's pane runs on a store's nodes, called through the
// workspace dialogs interface (WS_Dialogs()) so that tests and the dialog library
// can put their own in place. Each answers IDOK or IDCANCEL; IDCANCEL without a
// dialog when the store is not open or the node is of the wrong kind.
//
// Threads: user-interface thread. Ownership: the caller keeps the store and its
// nodes; `owner` only parents the dialog and may be null.
#include "DovraField.h"

class QWidget;
class ZQStore;

// Configuration of the store, a country, a market, a folder.
int ZQStore_ConfigureStore(ZQStore& store, QWidget* owner);
int ZQStore_ConfigureCountry(ZQStore& store, const DovraField& country, QWidget* owner);
int ZQStore_ConfigureMarket(ZQStore& store, const DovraField& market, QWidget* owner);
int ZQStore_ConfigureFolder(ZQStore& store, const DovraField& folder, QWidget* owner);
// Period update of one data set (paged in first; a failed page file refuses).
int ZQStore_PeriodUpdate(ZQStore& store, const DovraField& dataset, QWidget* owner);
// Bulk end-of-day or short-position update of a market or a folder in one.
int ZQStore_BulkUpdate(ZQStore& store, const DovraField& node, bool shorts, QWidget* owner);
// The merge of another personal store's price series, `node` the first
// destination (the dialog pages every data set it writes in and out).
int ZQStore_BulkMerge(ZQStore& store, const DovraField& node, QWidget* owner);
// The bar editor; on OK the page file is written at once.
int ZQStore_EditOHLCv(ZQStore& store, const DovraField& dataset, QWidget* owner);
// The editor of an event, time, shade or trade-position set; on OK the set is
// announced as updated.
int ZQStore_EditMarkupSet(ZQStore& store, const DovraField& set, QWidget* owner);
