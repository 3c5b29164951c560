#pragma once
// A monitor's settings group as stored in a data tree, read into the scan's
// MonitorGroup, and the restart point a pane writes back. The caller owns the
// tree. Store's own thread.
// "No value": missing keys read as empty texts and 0; a missing
// "Monitor4Updates" stays unset, and so do the entries of a group without
// "SeenFiles".
//
// "LastUpdate" keeps its meaning: files not later than it are not offered.
// Beside it, "SeenFiles" holds the entries of every file the monitor counted
// that is still there, whatever its date, which a restarted monitor must not
// offer again, should the clock have gone back below the last update: its
// value is the last update they were stored with, each child "File" one entry
// (value: the entry's name; attribute "DATE": its last-write time, a local
// DATE). The items are those older versions wrote; they held only entries from
// a day below the last update on (or at or after it), and read the lower ones
// as files not later than it, which they never offer either. A file missing
// from entries an older version stored is asked about again once the clock
// went back below the last update, rather than lost.
// The panes keep the entries out of the tree: "SeenFiles" then carries, beside
// its value, the attributes "Ledger" (the ledger's file name in the store's
// ledger folder, MonitorLedger.h) and "Length" (the bytes of it that hold the
// entries), and its children "Unasked" (value and "DATE" as "File"'s) are the
// entries the point leaves out, files still to be offered. A group that still
// carries "File" children (written by an older version) is read as before;
// MonitorMoveEntries moves them to a ledger when its monitor starts.
#include "DovraField.h"
#include "MonitorScan.h"

MonitorGroup MonitorReadGroup(const DovraField& group, const QString& wildcardKey);

// Whether the stored group switches its monitor on (MonitorSwitchedOn).
bool MonitorGroupSwitchedOn(const DovraField& group, MonitorStore store);

// Writes the restart point into the group: "LastUpdate" and, with entries,
// "SeenFiles" (without: the item goes). True when anything stored changed;
// nothing for a void group.
bool MonitorWriteRestart(const DovraField& group, const MonitorRestart& restart);

// The entries a job read from its group's "File" children (an older version's)
// go to a new ledger in job.ledgerFolder, and the group names it instead: the
// job then starts from it. True when the group changed; nothing when the job
// has no such entries or the ledger cannot be written (they stay in the group).
bool MonitorMoveEntries(const DovraField& group, MonitorJob& job);
