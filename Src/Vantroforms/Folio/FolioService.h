#pragma once
// What the portfolio and modelling panes send to chart markups, and the
// modelled trades the trade dialog posts, without any window.
//
// Ownership: the functions work on handles into the caller's tree and keep
// none; the copies handed to `send` are detached and belong to the callee for
// the call only. Threads: the tree's own rule (the UI thread in the program).
// "No value": a publication stamp below 0 means "never published"; an empty
// wildcard matches every stock code.
//
// Change tracking: a record's value is the stamp of its last change
// (FolioStampNow: milliseconds, strictly increasing), so "changed since the
// last publication" is exactly "stamp > publication stamp", with the
// publication stamp taken from the same clock before the walk.
#include "DovraField.h"
#include "FolioRecords.h"

#include <QString>
#include <functional>

enum class FolioRecordKind {
    Trade,     // "$Contract" of a portfolio: "QtyBkd" declared when missing
    Payment,   // "$Payment": the copy gains what the markups read of a trade
    Model,     // "$Contract" of a modelling book: no "QtyBkd"
};

// Whether a stock code passes a registration's wildcard ('*' any run, '?' one
// character), case not significant (the codes' rule, FolioRecords.h): a chart
// of "bhp" gets the trades recorded as "BHP".
bool FolioWildcardMatch(const QString& wildcard, const QString& code);

// Walks every record of the kind at any depth below `path` (not into
// records), stamps a record whose value is no double, and calls `send` with a
// copy of each record that matches the wildcard and, unless `since` < 0, is
// stamped after `since`; a trade sent without "QtyBkd" gets it (0) first.
// The copy is named by its key and carries the path item's "AccId" and
// "AccNam" as attributes. Returns true when the walk wrote to the tree.
bool FolioPublish(const DovraField& path, FolioRecordKind kind, const QString& wildcard, double since,
                  const std::function<void(const DovraField& copy)>& send);

// The copy a markup receives for one record (the publication's copy).
DovraField FolioPublicationCopy(const DovraField& record, const DovraField& path, FolioRecordKind kind);

// Checks a "WSModelTradePost" request before anything is written: a numeric
// "Dte", finite amounts, "Qty", "UntPrc" and "Dte" by the contract rule
// (FolioContractRule.h), "TrdTyp" 'B' or 'S', texts within their limits. False
// with the fault named in `fault`.
bool FolioModelPostCheck(const DovraField& request, QString* fault);

// Files a checked post under the account's "Transactions" item: the year
// folder of its date, a key "M<date>o<thousandths>" made unique among the
// folder's records (two posts in one thousandth of a day get base, base(0)),
// the items in the book's order, "TotVal" = Qty x UntPrc + Brkage. `now` is
// the current local date-time (day number). Returns the new contract.
DovraField FolioModelPost(const DovraField& transactions, const DovraField& request, double now);
