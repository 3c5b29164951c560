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
#include "DovraField.h"
#include "MonitorScan.h"

MonitorGroup MonitorReadGroup(const DovraField& group, const QString& wildcardKey);

// Whether the stored group switches its monitor on (MonitorSwitchedOn).
bool MonitorGroupSwitchedOn(const DovraField& group, MonitorStore store);

// Writes the restart point into the group: "LastUpdate" and, with entries,
// "SeenFiles" (without: the item goes). True when anything stored changed;
// nothing for a void group.
bool MonitorWriteRestart(const DovraField& group, const MonitorRestart& restart);
