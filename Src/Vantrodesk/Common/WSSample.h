#pragma once
// The sample workspace, made by a deterministic generator: a fixed seed and our
// own random sequence, so the same call always writes the same bytes. The
// shipped Samples/Sample.Vdeskws is this generator's default output; larger
// trees of the same shape feed the benchmarks.
//
// Thread: any (touches only the tree it makes). Chart nodes name data sets by
// store path ("DataSetPath"), never by file; the only script named is the sample
// scan's, by its path in the sample advisor map.
#include <QString>

class VantroMgr;

struct WSSampleShape {
    int folders = 3;              // top-level folders
    int subfolders = 1;           // folders inside each top-level folder
    int chartsPerFolder = 4;      // price charts per folder (point-and-figure: half, scans: one)
    int storeEntries = 1;         // entries per store list (only the product store list in the sample)
    bool allStoreLists = false;   // fill all seven store lists (benchmarks)
    bool personalStore = true;    // list the personal store "SamplePDS.Vdeskpds" (beside the product store)
    bool advisorSample = true;    // list the sample advisor map and add the "Sample scan" node (WSAdvisorSample.h)
    unsigned seed = 20261214u;
};

// The tree of a new workspace (the root already named), filled in place.
void WS_FillSample(VantroMgr* workspace, const WSSampleShape& shape = WSSampleShape());
// Creates and saves a sample workspace at path; false with a last error event.
bool WS_WriteSample(const QString& path, const WSSampleShape& shape = WSSampleShape());
// Number of items below the root (children, recursively, attributes excluded).
int WS_CountNodes(VantroMgr* workspace);
