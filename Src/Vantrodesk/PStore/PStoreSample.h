#pragma once
// The sample personal store: the workspace's first personal-store entry is
// written as a store of two folders with price data sets (one with short
// positions, "$SHORTS"), an event set and a trade set; it watches no download
// folder. Deterministic bytes for a given workspace.
//
// Threads: any one thread; no state. Returns false with a last error event.
#include <QString>

bool PStore_WriteSample(const QString& workspacePath, bool keepExisting);
