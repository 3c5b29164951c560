/*
 * Lists a directory of scripts as child nodes of a store node, tells what kind a node is, and
 * renames, copies and deletes the files behind the items. A fill resolves the map's directory and
 * the directory to list, checks that the second lies inside the first, then goes down one
 * sub-directory at a time and matches the disk against the children already there. Kinds are read
 * from node attributes, and the fill, the watch list and the lookups share those tests. Nothing is
 * remembered between calls except in the tree itself, which is why EA_WatchedDirs has to follow a
 * fill.
 */
#include "ExpertsItems.h"

#include "VantroFiles.h"
#include "VantrodeskCodes.h"
#include "WSNames.h"
#include "WSScriptMaps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Held without the dot, because they are compared with QFileInfo::suffix(), which gives the text
// after the last dot: "a.b.PY" yields "PY" and matches "py" ignoring case.
const QStringList kScriptSuffixes = {QStringLiteral("py"), QStringLiteral("pya"), QStringLiteral("pyw"),
                                     QStringLiteral("pys")};

// Deeper trees than this are not shown: a map is a folder of scripts, not a disk.
constexpr int kMaxDepth = 16;

// An empty list matches nothing here; EA_IsScript therefore treats "no patterns" as "any script"
// before it calls this.
bool MatchesAny(const QStringList& patterns, const QString& name)
{
    for (const QString& p : patterns)
        if (Dovra_Wildcard(p, name))
            return true;
    return false;
}

// A listed file must be a script file: a regular file (a link followed), whose
// whole path, links resolved, lies inside the mapped folder `base`.
bool ListableScript(const QFileInfo& fi, const QString& base)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(fi.absoluteFilePath());
    // stat follows links, so a dangling link fails here, and a link to a FIFO or device is judged
    // by its target and refused by S_ISREG.
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    QString why;
    // A plain file needs no second look, since the folder it was listed from has already been
    // found inside `base` and linked folders are not entered. A link can point elsewhere, so its
    // target is resolved.
    return !fi.isSymLink() || !Vantro_ResolveInside(fi.absoluteFilePath(), base, why).isEmpty();
}

// A listed item's identity: its kind and its exact name (names on disk differ by case).
QString ItemKey(const DovraField& item)
{
    // The kind is part of the key so that a folder "a.py" replaced on disk by a file "a.py"
    // changes from "d/a.py" to "s/a.py" and does not inherit the old node. A child of neither kind
    // gets an empty key, which no listed entry can have.
    const DovraAttr attrs = item.r_Attr();
    if (attrs.Exists(EAKey::Folder))
        return QStringLiteral("d/") + item.GetName();
    if (attrs.Exists(EAKey::Script))
        return QStringLiteral("s/") + item.GetName();
    return QString();
}

// Brings the children of `node` in line with one directory in three passes: collect the entries
// worth showing, drop the children that no longer match one, then walk the sorted entries and put
// a kept or new node at each place. Sub-directories are filled by recursion, with `base` passed
// down unchanged so that links are judged against the whole map.
int Fill(const DovraField& node, const QString& dir, const QString& base, int depth, EAOrder order)
{
    // The first directory is depth 0, so depths 0 to 16 are listed. A folder found at depth 16
    // still gets its item, but the call for depth 17 leaves that item without children.
    if (depth > kMaxDepth) {
        node.Truncate();
        return 0;
    }
    QDir d(dir);
    // Links to directories are left out: they could lead out of the map or round in a circle.
    const QFileInfoList infos = d.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    std::vector<EAEntry> entries;
    QHash<QString, QFileInfo> byName;
    for (const QFileInfo& fi : infos) {
        const QString name = fi.fileName();
        // The wildcard leaves out "__pycache__" and other names containing that word, for files
        // and folders alike.
        if (name.startsWith(QLatin1Char('.')) || Dovra_Wildcard(QStringLiteral("*pycache*"), name))
            continue;
        // The two kinds are tested differently: a directory is skipped when it is a link, anything
        // else when its extension is not in the script list.
        if (fi.isDir() ? fi.isSymLink() : !kScriptSuffixes.contains(fi.suffix(), Qt::CaseInsensitive))
            continue;
        if (!fi.isDir() && !ListableScript(fi, base))
            continue;
        entries.push_back(EAEntry{.name = name, .folder = fi.isDir(), .accessed = fi.lastRead().toMSecsSinceEpoch()});
        byName.insert(name, fi);
    }
    EA_OrderEntries(entries, order);
    QSet<QString> wanted;
    for (const EAEntry& e : entries)
        wanted.insert((e.folder ? QStringLiteral("d/") : QStringLiteral("s/")) + e.name);
    // An item still on disk keeps its node, so its place in the tree (expanded,
    // selected, bold) stays; what is gone, or no listed item, goes.
    QHash<QString, DovraField> kept;
    // Runs from the last child to the first, so that a Drop does not shift the indexes still to be
    // visited. Should two children share a key, the later one stays and the earlier one goes.
    for (int i = node.GetCount() - 1; i >= 0; --i) {
        const DovraField child = node.Child(i);
        const QString key = ItemKey(child);
        if (!wanted.contains(key) || kept.contains(key))
            child.Drop();
        else
            kept.insert(key, child);
    }
    int made = 0;
    for (int k = 0; k < int(entries.size()); ++k) {
        const EAEntry& e = entries[size_t(k)];
        const QString path = byName.value(e.name).absoluteFilePath();
        // A key that was not kept gives a void field, which the next test takes as the sign to
        // make a new node.
        DovraField item = kept.value((e.folder ? QStringLiteral("d/") : QStringLiteral("s/")) + e.name);
        if (!item) {
            item = node.r_Desc().PushBack(e.name, DovraData(path));
            item.r_Attr().DeclareItem(e.folder ? EAKey::Folder : EAKey::Script);
        } else if (item.r_data().c_wstr() != path) {
            // A node is matched by name and kind alone, so after the map is pointed at another
            // directory holding the same names its text still has the old path and is renewed
            // here.
            item.r_data() = DovraData(path);
        }
        // The items before k are in place; this one stands at k or after it.
        if (node.Child(k) != item)
            Dovra_Swap(node.Child(k), item);
        // Kept items count as well as new ones, and a folder adds what lies below it: a folder
        // with two scripts counts 3.
        made += 1 + (e.folder ? Fill(item, path, base, depth + 1, order) : 0);
    }
    return made;
}

QString SystemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

// The order of the tests matters: a node without a parent is Root whatever attributes it carries,
// and a node marked as both map and folder is Map.
EAKind EA_KindOf(const DovraField& node)
{
    if (!node)
        return EAKind::None;
    if (!node.HasParent())
        return EAKind::Root;
    const DovraAttr attrs = node.r_Attr();
    if (attrs.Exists(EAKey::Map))
        return EAKind::Map;
    if (attrs.Exists(EAKey::Folder))
        return EAKind::Folder;
    if (attrs.Exists(EAKey::Script))
        return EAKind::Script;
    return EAKind::Other;
}

bool EA_IsScript(const DovraField& node, const QStringList& patterns)
{
    if (EA_KindOf(node) != EAKind::Script)
        return false;
    return patterns.isEmpty() || MatchesAny(patterns, node.GetName());
}

QString EA_ItemKindText(const DovraField& node)
{
    // A void node is named apart here, so the default branch below is left for nodes of kind
    // Other.
    if (!node)
        return QStringLiteral("NULL");
    switch (EA_KindOf(node)) {
    case EAKind::Script: return QStringLiteral("Script");
    case EAKind::Map: return QStringLiteral("Map");
    case EAKind::Root: return QStringLiteral("Root");
    case EAKind::Folder: return QStringLiteral("Folder");
    default: return QStringLiteral("Unknown");
    }
}

QStringList EA_ChartPatterns()
{
    return {QStringLiteral("*.pya"), QStringLiteral("*.pyw")};
}

QStringList EA_ScanPatterns()
{
    return {QStringLiteral("*.pys"), QStringLiteral("*.pyw")};
}

// The three patterns exclude one another, so their order is free. A plain ".py" script matches
// none of them and gets no drag format.
QString EA_DragFormat(const QString& scriptName)
{
    if (Dovra_Wildcard(QStringLiteral("*.pyw"), scriptName))
        return QString::fromLatin1(ScriptDrop::kPyw);
    if (Dovra_Wildcard(QStringLiteral("*.pya"), scriptName))
        return QString::fromLatin1(ScriptDrop::kPya);
    if (Dovra_Wildcard(QStringLiteral("*.pys"), scriptName))
        return QString::fromLatin1(ScriptDrop::kPys);
    return QString();
}

QByteArray EA_DragBytes(const QString& mapPath)
{
    // The limit is held against UTF-8 bytes including the closing NUL, not against characters. A
    // path that is one byte short of kMaxBytes therefore still fits, and one that is exactly
    // kMaxBytes long does not.
    QByteArray bytes = mapPath.toUtf8();
    bytes.append('\0');
    return bytes.size() > ScriptDrop::kMaxBytes ? QByteArray() : bytes;
}

// Returns the first marker in the order of `foreignMarkers` that the root carries, passing over
// empty texts and the advisor map's own marker. The old folio marker is forgiven only when a
// direct child of the root is a map; without one it counts as foreign.
QString EA_ForeignMarker(const DovraField& root, const QStringList& foreignMarkers)
{
    bool hasMaps = false;
    for (int i = 0; i < root.GetCount() && !hasMaps; ++i)
        hasMaps = root.Child(i).r_Attr().Exists(EAKey::Map);
    for (const QString& marker : foreignMarkers) {
        if (marker.isEmpty() || marker.compare(EAKey::Marker, Qt::CaseInsensitive) == 0)
            continue;
        if (!root.r_Attr().Exists(marker))
            continue;
        if (hasMaps && marker.compare(EAKey::OldFolio, Qt::CaseInsensitive) == 0)
            continue;
        return marker;
    }
    return QString();
}

DovraField EA_MapOf(const DovraField& node)
{
    if (!node)
        return {};
    if (EA_KindOf(node) == EAKind::Map)
        return node;
    return Dovra_FindParentWithAttr(node, EAKey::Map);
}

QString EA_MappedDirOf(const DovraField& node, const QString& mapFile)
{
    const DovraField map = EA_MapOf(node);
    if (!map)
        return QString();
    const QString dir = WS_MapDirectory(map, QFileInfo(mapFile).absolutePath());
    // canonicalFilePath is empty for a path that does not exist, so "no directory named" and
    // "directory missing" look alike to the caller. EA_WatchedDirs asks WS_MapDirectory again to
    // tell them apart.
    return dir.isEmpty() ? QString() : QFileInfo(dir).canonicalFilePath();
}

QString EA_DirectoryOf(const DovraField& node, const QString& mapFile)
{
    switch (EA_KindOf(node)) {
    case EAKind::Map: return EA_MappedDirOf(node, mapFile);
    case EAKind::Folder: {
        // The text is returned as it was listed, without resolving links, unlike a map's
        // directory. A folder that serves only as a label has no directory in its text and ends in
        // the empty return.
        const QString dir = node.r_data().c_wstr();
        if (dir.isEmpty() || !QFileInfo(dir).isDir())
            return QString();
        return dir;
    }
    default: return QString();
    }
}

EAOrder EA_OrderOfSortCommand(int id)
{
    switch (id) {
    case ID_WSPANE_SORT_ALPHA: return EAOrder::Alpha;
    case ID_WSPANE_SORT_TYPE: return EAOrder::Type;
    case ID_WSPANE_SORT_ACCESS: return EAOrder::Access;
    default: return EAOrder::GroupByType;
    }
}

// Compares by the chosen order first and by name last, so entries that tie on kind, extension or
// read time still have a fixed place. In Alpha order "b.py", "a.py" and "A.py" become "A.py",
// "a.py", "b.py": the two equal but for case are settled by the exact name, where "A" sorts before
// "a".
void EA_OrderEntries(std::vector<EAEntry>& entries, EAOrder order)
{
    // Names compare as the directory listing compares them ignoring case; the
    // exact name settles names equal but for case.
    auto byName = [](const EAEntry& a, const EAEntry& b) {
        const int c = a.name.toLower().compare(b.name.toLower());
        return c != 0 ? c < 0 : a.name < b.name;
    };
    auto suffix = [](const EAEntry& e) { return e.folder ? QString() : QFileInfo(e.name).suffix().toLower(); };
    // The comparison has to stay strict, never true for two equal entries, or the sort's behaviour
    // is undefined; each case below returns early only on a difference.
    std::stable_sort(entries.begin(), entries.end(), [&](const EAEntry& a, const EAEntry& b) {
        switch (order) {
        case EAOrder::GroupByType:
            if (a.folder != b.folder)
                return a.folder;
            break;
        case EAOrder::Alpha: break;
        case EAOrder::Type: {
            if (a.folder != b.folder)
                return a.folder;
            // Folders have been split off by now, so two folders compare equal empty suffixes and
            // fall through to the name. Among scripts "z.py" comes before "a.pyw", because "py"
            // sorts before "pyw".
            const QString sa = suffix(a), sb = suffix(b);
            if (sa != sb)
                return sa < sb;
            break;
        }
        case EAOrder::Access:
            // The later time comes first, and folders are not set apart in this order.
            if (a.accessed != b.accessed)
                return a.accessed > b.accessed;
            break;
        }
        return byName(a, b);
    });
}

int EA_FillFromDirectory(const DovraField& node, const QString& dir, EAOrder order, const QString& mappedDir)
{
    if (!node)
        return 0;
    const QString base = QFileInfo(mappedDir.isEmpty() ? dir : mappedDir).canonicalFilePath();
    const QString real = dir.isEmpty() ? QString() : QFileInfo(dir).canonicalFilePath();
    // The slash is added before the prefix test so that "/s/map2" is not taken to lie inside
    // "/s/map"; a base of "/" already ends in one. When the test fails the old children are
    // removed as well, so a missing directory shows as empty.
    if (real.isEmpty() || base.isEmpty() || !QFileInfo(real).isDir()
        || !(real == base || real.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/')))) {
        node.Truncate();
        return 0;
    }
    // The fill gets `dir` as the caller spelled it, not the resolved path, so the items' texts
    // keep that spelling.
    return Fill(node, dir, base, 0, order);
}

namespace {

// Walks the listed nodes rather than the disk, so it ends with the tree and names only folders
// that have an item. Skipping a folder also skips what is listed below it.
void AddListedFolders(const DovraField& node, const QString& mappedDir, QStringList& dirs)
{
    for (int i = 0; i < node.GetCount(); ++i) {
        const DovraField child = node.Child(i);
        if (EA_KindOf(child) != EAKind::Folder)
            continue;
        // A folder that became a link since it was listed is not followed.
        const QFileInfo fi(child.r_data().c_wstr());
        const QString real = fi.canonicalFilePath();
        if (fi.isSymLink() || !fi.isDir() || real.isEmpty() || real == mappedDir || !EA_InsideDir(real, mappedDir))
            continue;
        dirs << real;
        AddListedFolders(child, mappedDir, dirs);
    }
}

} // namespace

QStringList EA_WatchedDirs(const DovraField& map, const QString& mapFile)
{
    if (EA_KindOf(map) != EAKind::Map)
        return {};
    const QString mapped = EA_MappedDirOf(map, mapFile);
    if (!mapped.isEmpty() && QFileInfo(mapped).isDir()) {
        QStringList dirs{mapped};
        AddListedFolders(map, mapped, dirs);
        return dirs;
    }
    // Missing: the nearest directory above it that exists sees it come back.
    const QString named = WS_MapDirectory(map, QFileInfo(mapFile).absolutePath());
    if (named.isEmpty())
        return {};
    // Starts one level above the missing directory and climbs while no directory is there: for
    // "/s/a/b" with only "/s" present it tries "/s/a", then stops at "/s". The second condition
    // ends the climb at the root, whose parent is itself.
    QString up = QFileInfo(named).absolutePath();
    while (!QFileInfo(up).isDir() && up != QFileInfo(up).absolutePath())
        up = QFileInfo(up).absolutePath();
    const QString real = QFileInfo(up).canonicalFilePath();
    return real.isEmpty() ? QStringList() : QStringList{real};
}

// Looks at the root's direct children only; the map nodes themselves stay and lose just their
// listings, which a later fill makes again.
void EA_StripMaps(const DovraField& root)
{
    for (int i = 0; i < root.GetCount(); ++i)
        if (root.Child(i).r_Attr().Exists(EAKey::Map))
            root.Child(i).Truncate();
}

QString EA_NameRefusal(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("[%1] is not a usable name").arg(name);
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("A name may not hold control characters");
    if (const QString refused = WS_NameRefusal(name); !refused.isEmpty())
        return refused;
    // Counted in UTF-8 bytes, not characters: 128 two-byte letters are 256 bytes and are refused.
    if (name.toUtf8().size() > 255)
        return QStringLiteral("A name may not be longer than 255 bytes");
    return QString();
}

bool EA_InsideDir(const QString& path, const QString& mappedDir)
{
    QString why;
    return !Vantro_ResolveInside(path, mappedDir, why).isEmpty();
}

QString EA_PasteDestination(const QString& dir, const QString& source, QString* lastTried)
{
    const QFileInfo src(source);
    const QString base = src.completeBaseName();
    const QString ext = src.suffix().isEmpty() ? QString() : QLatin1Char('.') + src.suffix();
    QString candidate = QDir(dir).filePath(src.fileName());
    // A dangling link does not count as existing, so isSymLink is asked too and its name is
    // treated as taken. For "a.py" the loop tries "a - Copy(1).py" up to "a - Copy(9).py"; when
    // that one is taken as well, n is 10 and the result is empty.
    for (int n = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n) {
        if (n > 9) {
            if (lastTried)
                *lastTried = candidate;
            return QString();
        }
        candidate = QDir(dir).filePath(QStringLiteral("%1 - Copy(%2)%3").arg(base).arg(n).arg(ext));
    }
    if (lastTried)
        *lastTried = candidate;
    return candidate;
}

// A move to another file system is not turned into a copy: the kernel refuses it and its reason is
// returned.
QString EA_RenameNoReplace(const QString& from, const QString& to)
{
    // The kernel refuses an existing target itself, so no other writer can slip in between.
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                    RENAME_NOREPLACE) != 0)
        return SystemError(errno);
    return QString();
}

QString EA_CopyNoReplace(const QString& from, const QString& to)
{
    QFile in;
    QString refused;
    if (!Vantro_OpenRegular(in, from, refused))
        return refused;
    QFile out(to);
    // NewOnly makes the open fail when the target exists, so from here on `out` is a file this
    // call has created.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return out.errorString();
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        // An empty read before the end of the file means the read failed, and a short write fails
        // the copy too. An empty source skips the loop and gives an empty copy.
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    // Buffered data may only now reach the system, so a full disk can first show here, before
    // success is reported.
    ok = ok && out.flush();
    if (!ok) {
        const QString why = out.errorString().isEmpty() ? in.errorString() : out.errorString();
        out.close();
        // Removes the part written so far, so a failed copy leaves no incomplete script to be
        // listed. The file is this call's own, as the open above would not have accepted an
        // existing one.
        out.remove();
        return why;
    }
    out.setPermissions(in.permissions());
    return QString();
}

QString EA_RemoveFile(const QString& path)
{
    const QFileInfo fi(path);
    // std::remove would also delete an empty directory, so real directories are turned away first.
    // A link to a directory passes, and only the link is removed.
    if (fi.isDir() && !fi.isSymLink())
        return QStringLiteral("it is a directory");
    if (std::remove(QFile::encodeName(path).constData()) != 0)
        return SystemError(errno);
    return QString();
}
