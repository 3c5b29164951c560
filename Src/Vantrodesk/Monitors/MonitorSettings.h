#pragma once
// A monitor's settings group as stored in a data tree, read into the scan's
// MonitorGroup. Reads only; the caller owns the tree. Store's own thread.
// "No value": missing keys read as empty texts and 0; a missing
// "Monitor4Updates" stays unset.
#include "DovraField.h"
#include "MonitorScan.h"

MonitorGroup MonitorReadGroup(const DovraField& group, const QString& wildcardKey);
