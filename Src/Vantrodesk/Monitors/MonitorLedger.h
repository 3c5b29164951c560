#pragma once
// The entries of a monitor job (MonitorSeen: every file it counted that is
// still there) kept in a file of their own beside the store, so that neither
// the store's root file nor a question's restart point carries them: the point
// names the ledger, the length of it that holds its entries and the few
// entries it leaves out (files still to be offered).
//
// File: a header, then records in the order written, each adding an entry
// (name and time) or removing one by name. A writer only appends, after
// cutting what lies past the length a stored point took (records of a point
// never saved); a reader takes the records up to the length its point names,
// so a point saved before later records were appended reads as it was saved.
// Records are whole or cut: a ledger shorter than the length, or not a
// ledger, reads as no entries (the rule for a last update stored alone). A
// ledger grows by what passes change (downloads, removals, rewrites), never by
// the folder's size, and is not compacted.
//
// Threads: a writer on one thread at a time (the worker's); reading any.
// Ownership: the caller's. "No value": nullopt for unreadable entries; a
// writer whose write failed gives its ledger up (IsOpen false) and writes no more.
#include "MonitorScan.h"

#include <QString>
#include <optional>

// The folder of the ledgers of the store saved in `storeFile`: beside it.
QString MonitorLedgerFolder(const QString& storeFile);

// The entries the ledger holds up to ref.length (the unasked not left out);
// nullopt when the file is missing, is not a ledger or is shorter.
std::optional<MonitorSeen> MonitorLedgerRead(const QString& folder, const MonitorLedgerRef& ref);

// The entries held, less the unasked at their times.
MonitorSeen MonitorLedgerLeaveOut(MonitorSeen held, const MonitorSeen& unasked);
// The point's entries: the ledger's, less its unasked.
std::optional<MonitorSeen> MonitorLedgerEntries(const QString& folder, const MonitorLedgerRef& ref);

// Appends to one ledger. Open takes up a ledger at the length a point names
// (cutting anything after it), or starts a new one under a new name holding
// `start`, made at the first Write; Write appends what changed from the
// entries held to `entries`.
class MonitorLedgerWriter
{
public:
    // `held`: the entries the ledger holds at ref.length (MonitorLedgerRead's);
    // without ref or held (or when the ledger cannot be cut) a new one is started.
    void Open(const QString& folder, const std::optional<MonitorLedgerRef>& ref,
              const std::optional<MonitorSeen>& held, const MonitorSeen& start);
    // Appends the changes and flushes them to disk; the ledger's name and new
    // length, nullopt on failure (the ledger is then given up).
    std::optional<MonitorLedgerRef> Write(const MonitorSeen& entries);
    bool IsOpen() const { return !m_name.isEmpty(); }

private:
    bool Create(const MonitorSeen& entries);

    QString m_folder{};
    QString m_name{};
    qint64 m_length = 0;   // 0: not made yet
    MonitorSeen m_held{};
};
