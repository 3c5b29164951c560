#pragma once
// Merge of the bar items of two data sets (paging a data set in and out of its
// own file merges what the tree holds into what the file holds).
#include "StoredBarTree.h"

// Merges the bar items of `source` into `target`, starting at the level of the
// unit letter: 'Y' takes the children "Y%04d" of both (and below them "M%02d"
// and "D%02d"), 'M' the children "M%02d", 'D' the children "D%02d".
//   - An item missing in the target is appended as a copy with its subtree.
//   - An item present in both keeps the target's record where the source's
//     record holds no value; every value the source holds (open, high, low,
//     close, volume; a short position other than 0) replaces the target's. A
//     target record that is not a bar record takes the source's whole record.
//   - Items of the target that the source lacks, and children of the source
//     that are not bar items, are left alone: a merge never removes anything.
// Returns the number of source items merged (appended or updated); -1 when the
// letter is none of Y, M, D or either field is void, 0 when both are the same item.
int ZQStore_MergeOHLCvsItems(const DovraField& target, const DovraField& source, char16_t unit = u'Y');
