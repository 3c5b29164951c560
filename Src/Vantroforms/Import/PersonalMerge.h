#pragma once
// The merge of another personal store (".Vdeskpds") into an open store, without
// any window: the bulk-merge dialog and the download-folder monitors share it.
//
//   std::unique_ptr<VantroMgr> src = PersonalMerge_OpenSource(path, module);   // raises
//   PersonalMergeSummary s = PersonalMerge_Merge(src->GetRoot(), target, mgr);
//
// Data sets are the price data sets of the importers (PriceImport_IsDataSet),
// reached through items carrying "$Folder": a selected folder covers its
// sub-folders. Every destination data set takes the FIRST source data set of
// exactly the same name (case counts: "abc" never feeds "ABC").
//
// One pair, source S into destination D:
//  - bars: the year, month and day items of S ("Y%04d", "M%02d", "D%02d", nothing
//    else) missing in D are added; present in both, D's record becomes S's when
//    they differ (the source's bar wins). A source record shorter than a whole
//    bar (44 bytes) never replaces or adds a record; a value the store cannot
//    hold (NaN, infinite, beyond kStoredBarMaxValue) arrives as missing. D's own
//    items stay.
//  - descriptions: only when D's "Overwrite" is present and not 0, the stock name
//    and the six web addresses of S are copied where S has a non-empty value.
//    A web address is taken only when it is an absolute http or https address
//    with a host; others are left out and listed (refused).
//
// Safety: the source is read through the store reader (VantroMgr::Factory), which
// checks every length and count and refuses a broken file whole; it is opened
// read-only in memory and never saved. With a store manager that pages (a product
// store), each destination data set is paged in before and out after it is
// written, and marked changed; one whose page-in fails is listed, not written.
//
// Ownership: the caller owns both trees and the manager. Threads: one thread per
// call; the trees must not change meanwhile. "No value": a void field merges nothing.
#include <QString>
#include <QStringList>
#include <memory>

#include "DovraField.h"

class VantroMgr;

// The descriptive attributes a merge may copy; the first is the stock name, the
// others are web addresses.
const QStringList& PersonalMerge_DescriptiveKeys();

// Opens a merge source read-only. Raises an error event (module given, naming the
// file) when it is no readable store.
std::unique_ptr<VantroMgr> PersonalMerge_OpenSource(const QString& path, const QString& module);

// True when text is an absolute http or https address with a host.
bool PersonalMerge_IsWebAddress(const QString& text);

struct PersonalMergeSummary {
    int nPairs = 0;        // destination data sets that found a source namesake
    int nDataSets = 0;     // destination data sets changed
    int nBars = 0;         // bar records written (added or replaced)
    int nAttributes = 0;   // descriptive attributes set
    QStringList refused;   // "<data set>@<attribute>: <address>" not taken
    QStringList failed;    // "<data set>: <reason>" not written
    QString sLastSource;   // paths (Dovra_GetPath) of the last pair that changed
    QString sLastDestin;
};

// Merges one pair; returns what changed (nPairs 1). No paging here.
PersonalMergeSummary PersonalMerge_MergeDataSet(const DovraField& source, const DovraField& destin);

// Every data set at or below destin from its namesake at or below source. With
// bars false nothing is merged (the pairs are still counted). mgr: the
// destination's manager (paging), may be null.
PersonalMergeSummary PersonalMerge_Merge(const DovraField& source, const DovraField& destin, VantroMgr* mgr,
                                         bool bars = true);
