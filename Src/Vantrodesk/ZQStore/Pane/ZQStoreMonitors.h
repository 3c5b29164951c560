#pragma once
// The product store's three download-folder monitors: their settings groups
// per market and the jobs built from them (window-free rules; the pane runs
// the workers and asks the questions, ZQStoreView).
//
// Ownership: functions read the caller's tree and keep nothing. Threads: the
// store's thread. "No value": a market without a usable group gives no job.
#include "DovraField.h"
#include "MonitorScan.h"
#include "WSDialogs.h"

#include <array>
#include <vector>

struct ZQStoreMonitorKind {
    const char* group;        // below each market's "Config"
    const char* wildcardKey;
    const char* pumpName;
    const char* question;     // followed by "\t: Market=" and the market's path
    WSDialogs::MonitorImport import;
    const char* module;       // of the report handler's errors
    const char* scanAdvice;   // a download folder that cannot be read ends the monitor
    const char* abandoned;    // added to every error of the report handler
};
inline constexpr std::array<ZQStoreMonitorKind, 3> kZQStoreMonitors{{
    {.group = "BulkOHLCvEoD", .wildcardKey = "Wildcard4EoD", .pumpName = "ZQStore",
     .question = "New End-of-Day OHLCv file found in download directory.\nDo you wish to parse and update this file "
                 "now?\nNOTES\t: Alternatively, manually parse into ZQStore later.\n",
     .import = WSDialogs::MonitorImport::BulkEoD, .module = "ZQStoreView::On_BulkUpdateOHLCvEoD",
     .scanAdvice = "Automatic EoD update sequences abandoned until manually restarted",
     .abandoned = "Bulk End-of-Day OHLCv sequence abandoned"},
    {.group = "SingleOHLCvDSets", .wildcardKey = "Wildcard4SDSets", .pumpName = "ZQStoreOHLCvDSets",
     .question = "New OHLCv data set file found in download directory.\nDo you wish to parse and update this file "
                 "now?\nNOTES\t: Alternatively, manually parse into ZQStore later.\n",
     .import = WSDialogs::MonitorImport::DataSet, .module = "ZQStoreView::On_ZQStoreOHLCvDSet",
     .scanAdvice = "Automatic Single OHLCv data set update sequences abandoned until manually restarted",
     .abandoned = "ZQStore single DSet update abandoned"},
    {.group = "BulkOHLCsY2Date", .wildcardKey = "Wildcard4Y2Date", .pumpName = "ZQStoreY2Date",
     .question = "New Y2Date Shorts file found in download directory.\nDo you wish to parse and update this file "
                 "now?\nNOTES\t: Alternatively, manually parse into ZQStore later.\n",
     .import = WSDialogs::MonitorImport::Shorts, .module = "ZQStoreView::On_BulkUpdateY2DateShorts",
     .scanAdvice = "Automatic Y2Date update sequences abandoned until manually restarted",
     .abandoned = "Bulk Y2Date Shorts sequence abandoned"},
}};

// The jobs of one monitor: every market (the walk does not descend into
// markets) whose group switches it on with a wildcard, a parsing style and a
// folder ("<user>"/"<username>" replaced by `user`), in tree order.
std::vector<MonitorJob> ZQStore_MonitorJobs(const DovraField& root, int slot, const QString& user);
// The market's settings group of the monitor (void when missing).
DovraField ZQStore_MonitorGroup(const DovraField& market, int slot);
// The login name of the user running the program.
QString ZQStore_LoginName();
