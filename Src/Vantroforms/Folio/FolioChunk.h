#pragma once
// The portfolio's exchange file ("chunk"), without any window: a store file
// whose root is named "Vdeskws" with the text value "WSFolio" and holds a copy
// of one item of a portfolio (an account, a folder, a record). Export writes
// it; import reads it back under a target item by the paste rules
// (FolioPaste.h): the chunk's folders (an account is one) are appended whole,
// contracts, payments and bookings as they were, each under its own name or
// "<name> - Copy"...; a repeated contract id or a booking split from its
// counterpart refuses the whole chunk. An account goes only under the
// portfolio's root (a void-parent item), where accounts live. A record
// exported alone goes back into a transactions or dividends folder
// (FolioPasteRecords: into the folder itself, the year folder of its date).
//
// Ownership: the chunk's store is opened and released inside each call; the
// imported items are copies owned by the target's tree. Threads: the tree's
// own rule. Errors: a file that cannot be read or written, a file of another
// kind and a refused chunk raise a Qelpevent under `module` (the store's own
// failure as its last event) before anything is written to the target.
#include "DovraField.h"

#include <QList>
#include <QString>

// The root's name and value that mark a portfolio chunk.
inline constexpr const char* kFolioChunkRoot = "Vdeskws";
inline constexpr const char* kFolioChunkValue = "WSFolio";

// Writes a chunk holding a copy of `node` to `path` (replacing the file).
void FolioExportChunk(const DovraField& node, const QString& path);

// The chunk's root read from `path` (detached), its kind checked:
// "Dataset import file not Personnel Data Store compatible" (root name),
// "Dataset import file not .Vdesk#Dataset compatible chunk" (root value).
DovraField FolioReadChunk(const QString& path, const QString& module);

// Imports the chunk at `path` under `target`; returns the appended items.
// A chunk holding neither folders nor records is refused ("Dataset import
// file holds nothing a portfolio takes").
QList<DovraField> FolioImportChunk(const DovraField& target, const QString& path, const QString& module);
