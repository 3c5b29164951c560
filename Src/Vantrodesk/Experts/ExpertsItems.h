#pragma once
// ExpertsItems: the rules of an advisor map ("$WSAdvisors") without windows.
// A map item ("$EAMap") names a directory of scripts; its children are not
// kept but filled from that directory at every refresh: a script item
// ("$Script", text the file's full path) per script file and a folder item
// ("$Folder", text the directory's path) per sub-directory. Everything the
// pane does on disk goes through here: a name the user gives is one path
// component, and rename, copy and delete act only inside the mapped directory
// of the item's map (links resolved), never replacing an existing file.
//
// Threads: user-interface thread (the store's tree is not locked).
// Ownership: functions edit nodes the caller owns and keep none.
// "No value": a void node is kind None; an empty text means "nothing refused" for
// the *Refusal functions and "none" for the paths.
#include "DovraField.h"
#include "FolioKeys.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace EAKey {
inline const QString Marker = QStringLiteral("$WSAdvisors");   // the map file's root
inline const QString Map = QStringLiteral("$EAMap");
inline const QString Folder = QStringLiteral("$Folder");
inline const QString Script = QStringLiteral("$Script");
inline const QString Filename = QStringLiteral("Filename");
inline const QString Config = QStringLiteral("Config");
inline const QString Description = QStringLiteral("Description");
inline const QString MappedDir = QStringLiteral("MappeDirectory");
inline const QString OldFolio = FolioKey::FolioStore;    // left by old versions
} // namespace EAKey

enum class EAKind { None, Root, Map, Folder, Script, Other };

// The kind of a node as every command tests it: map before folder (a map is a folder too).
EAKind EA_KindOf(const DovraField& node);
// A script node whose name matches one of the patterns ("*.pya"); none: any script.
bool EA_IsScript(const DovraField& node, const QStringList& patterns = {});
// The "Type" a script's property list shows: "NULL", "Script", "Map", "Root", "Folder" or "Unknown".
QString EA_ItemKindText(const DovraField& node);
// Chart and scan patterns of the commands.
QStringList EA_ChartPatterns();   // "*.pya", "*.pyw"
QStringList EA_ScanPatterns();    // "*.pys", "*.pyw"
// The drag format of a script's name: 513 ".pyw", 514 ".pya", 515 ".pys" (as MIME
// types, ScriptDrop); empty for any other name.
QString EA_DragFormat(const QString& scriptName);
// What a drag carries: the map path as UTF-8 with its NUL; empty when it would
// not fit the drop limit.
QByteArray EA_DragBytes(const QString& mapPath);

// Why a map file's root may not be taken as an advisor map: it carries another
// store kind's marker (one of `foreignMarkers`). An old map's "$WSFolio" beside
// "$EAMap" children is no refusal. Empty: it may be taken.
QString EA_ForeignMarker(const DovraField& root, const QStringList& foreignMarkers);

// The map a node belongs to (the node itself when it is a map); void for none.
DovraField EA_MapOf(const DovraField& node);
// The mapped directory of a node's map: absolute, links resolved; empty when the
// node has no map or the directory does not exist. `mapFile` is the map file
// (relative directories are taken against its folder).
QString EA_MappedDirOf(const DovraField& node, const QString& mapFile);
// The directory a node stands for (a map's mapped directory, a disk folder's
// path); empty for the root and for folders that name no directory.
QString EA_DirectoryOf(const DovraField& node, const QString& mapFile);

// The order of the items of one listed directory, by the pane's sort choice:
// GroupByType (145, the default) folders first, then scripts; Alpha (146) folders
// and scripts together; Type (147) folders first, then scripts by extension;
// Access (148) the most recently read first. Ties go by name ignoring case.
enum class EAOrder { GroupByType, Alpha, Type, Access };
// The order of a sort command 145..148 (others: GroupByType).
EAOrder EA_OrderOfSortCommand(int id);
// One item of a listed directory, as the order sees it.
struct EAEntry {
    QString name;
    bool folder = false;
    qint64 accessed = 0;   // last read, ms since the epoch
};
// Sorts one level's entries in `order` (a strict order: equal names keep their places).
void EA_OrderEntries(std::vector<EAEntry>& entries, EAOrder order);

// Fills a map (or one of its disk folders) from `dir`: sub-directories become
// folder items (filled in turn) and the files with a script extension (".py",
// ".pya", ".pyw", ".pys") script items, each level in `order`. An item already
// there for the same name and kind is kept (its node and position stay, so the
// tree keeps its item); the other old children go. Hidden names, "*pycache*" and links to directories are left out, and
// so is every file that is not a regular file (a FIFO, a device, a link to one)
// or is a link leading out of `mappedDir` (the map's folder; empty: `dir`
// itself). A `dir` outside `mappedDir` lists nothing. Returns the number of items made.
int EA_FillFromDirectory(const DovraField& node, const QString& dir, EAOrder order = EAOrder::GroupByType,
                         const QString& mappedDir = QString());
// The directories whose entries a map's listing shows, for a watch to look at:
// its mapped directory and every folder listed below it, links resolved (a
// folder that is a link now is not named). While the mapped directory is
// missing, the nearest existing directory above where it belongs, so that its
// return is seen. Empty for a node that is no map or names no directory.
QStringList EA_WatchedDirs(const DovraField& map, const QString& mapFile);
// Removes the children of every map of the root (what a save must not keep).
void EA_StripMaps(const DovraField& root);

// Why `name` cannot be a new file or label name: empty, "." or "..", a NUL or
// control character, one of the characters no item name holds (WS_NameRefusal:
// < > " / \ | ? * ^, named with why), or over 255 bytes.
QString EA_NameRefusal(const QString& name);
// Whether `path`, resolved whole (a link in its last component too), lies
// inside `mappedDir`; a path that does not exist yet by its resolved folder.
bool EA_InsideDir(const QString& path, const QString& mappedDir);

// The paste destination in `dir` for the file `source`: its name, else with
// " - Copy(1)" .. " - Copy(9)" before the extension; empty when all are taken
// (`lastTried` names the last one).
QString EA_PasteDestination(const QString& dir, const QString& source, QString* lastTried = nullptr);

// Disk operations; each returns an empty text on success, else why it failed
// (the system's reason included). None replaces an existing file.
QString EA_RenameNoReplace(const QString& from, const QString& to);
QString EA_CopyNoReplace(const QString& from, const QString& to);
QString EA_RemoveFile(const QString& path);
