#pragma once
// The peer requests that every data-store pane with a store tree answers the
// same way: the stock-details request ("DStoreStockDetailsREQ") from the first
// matching data set, and the broadcast store command ("BCastDStoreCmd"), which
// is taken and walked but defines no action.
//
// Ownership: nothing is kept; the caller owns the tree and the message.
// Threads: the store's thread (the user-interface thread); a pane re-posts a
// request entered on another thread there before calling these. "No value": a
// void root (a pane without a store) answers nothing.
#include "DovraField.h"
#include <QString>

class QelpeerMsg;
class QelpeerTarget;

// The first item in tree order, descending only into items carrying "$Folder",
// that carries "$DataSet" or "OHLCv" and whose name matches the pattern
// ('*', '?', ignoring case); void when none.
DovraField DStore_FindStock(const DovraField& root, const QString& pattern);
// The answer for a requested code: an item "StkCde" valued with the code,
// holding copies of the first match's "StockName" and "ExchangeCode"
// attributes (those it has); void when nothing matches.
DovraField DStore_StockDetails(const DovraField& root, const QString& code);

// Answers the request's "StockCode" with a reply "DStoreStockDetailsRSP" for
// its sender, posted through pane; no store, no code or no match: no reply. A
// failure is reported under module with the advice "DStore stock details
// request failed" and no error reply. Returns 1 (the request is taken).
int DStore_AnswerStockDetails(QelpeerTarget& pane, QelpeerMsg* msg, const DovraField& root, const QString& module);
// Walks the command's items and does nothing else; a failure gets the advice
// "Start Webserver request abandoned", an error reply and a report. Returns 1.
int DStore_TakeStoreCommand(QelpeerTarget& pane, QelpeerMsg* msg, const QString& module);
