/*
 * Finds the folders that advisor maps map and decides whether a script file may run from them.
 * WSAdvisorMapFiles answers both of its queries by walking the map roots anew, asking for the
 * current workspace each time. A script known by its path gets its file and folder from
 * FindScript, and WS_ScriptRefusal then judges the pair; one known only by its file is tried by
 * WS_ScriptFileRefusal against each folder the installed lookup reports. The refusal functions
 * return the reason as text, and an empty text means acceptance.
 */
#include "WSScriptMaps.h"

#include "DovraField.h"
#include "VantroMgr.h"
#include "WSWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {
WSAdvisorMaps* g_maps = nullptr;

const QString kMapsMarker = QStringLiteral("$WSAdvisors");
const QString kMapMarker = QStringLiteral("$EAMap");

// Every map root the program can see, with the folder its relative maps start from.
void ForEachMapRoot(VantroMgr* workspace, const std::function<bool(const DovraField&, const QString&)>& fn)
{
    // Attached stores come before the listed files, and `fn` ends the walk by returning true, so
    // an attached map wins over a listed file with the same root name.
    for (VantroMgr* mgr : g_lstDStores())
        if (mgr && mgr->GetRoot().r_Attr().Exists(kMapsMarker))
            if (fn(mgr->GetRoot(), QFileInfo(mgr->GetFilename()).absolutePath()))
                return;
    if (!workspace)
        return;
    const DovraField list = workspace->GetRoot().r_Attr().SelectItem(WSKey::WSAdvisor);
    for (int i = 0; i < list.GetCount(); ++i) {
        const QString file = WS_ResolveStoreEntry(workspace, list.Child(i).r_data().c_wstr());
        // An entry that leads to no existing file is passed over, and the remaining maps still
        // count.
        if (file.isEmpty() || !QFileInfo(file).isFile())
            continue;
        // The map lives for this pass of the loop only. `fn` must copy out the strings it needs
        // and keep no DovraField of it.
        std::unique_ptr<VantroMgr> map(VantroMgr::Factory(file, VantroMgr::ModeOpen));
        if (!map || !map->GetRoot().r_Attr().Exists(kMapsMarker))
            continue;
        if (fn(map->GetRoot(), QFileInfo(file).absolutePath()))
            return;
    }
}

QString MappedDir(const DovraField& map, const QString& base)
{
    return WS_MapDirectory(map, base);
}
} // namespace

QString WS_MapDirectory(const DovraField& map, const QString& base)
{
    QString dir = map.r_data().c_wstr();
    if (dir.isEmpty())
        dir = map.r_Attr().SelectItem(QStringLiteral("MappeDirectory")).r_data().c_wstr();
    if (dir.isEmpty())
        return QString();
    // An absolute directory ignores `base`. A relative one is joined and tidied: "../scripts"
    // against "/data/maps" becomes "/data/scripts".
    return QDir::cleanPath(QDir(base).absoluteFilePath(dir));
}

WSAdvisorMapFiles::WSAdvisorMapFiles(std::function<VantroMgr*()> workspace) : m_workspace(std::move(workspace)) {}

std::optional<WSMappedScript> WSAdvisorMapFiles::FindScript(const QString& scriptPath, QString& why) const
{
    why.clear();
    // For "Experts\Scans\sub\mean.pys" the root is Experts, the map is Scans, and the file is
    // "sub/mean.pys" below the mapped directory.
    const QStringList parts = scriptPath.split(QLatin1Char('\\'));
    std::optional<WSMappedScript> found;
    ForEachMapRoot(m_workspace ? m_workspace() : nullptr, [&](const DovraField& root, const QString& base) {
        if (root.GetName().compare(parts.value(0), Qt::CaseInsensitive) != 0)
            return false;
        // With fewer than three steps no file is named, so the map stays void and ends in the
        // refusal below.
        const DovraField map = parts.size() >= 3 ? root.SelectItem(parts[1]) : DovraField();
        const QString dir = map.IsVoid() || !map.r_Attr().Exists(kMapMarker) ? QString() : MappedDir(map, base);
        if (dir.isEmpty()) {
            // The first root whose name matches settles the lookup, even by failing; later roots
            // of that name are not tried.
            why = QStringLiteral("Scanner path [%1] does not exist in Python Experts[%2]").arg(scriptPath, root.GetName());
            return true;
        }
        found = WSMappedScript{dir + QLatin1Char('/') + parts.mid(2).join(QLatin1Char('/')), dir};
        return true;
    });
    return found;
}

QStringList WSAdvisorMapFiles::MappedDirs() const
{
    QStringList dirs;
    ForEachMapRoot(m_workspace ? m_workspace() : nullptr, [&](const DovraField& root, const QString& base) {
        for (int i = 0; i < root.GetCount(); ++i)
            if (root.Child(i).r_Attr().Exists(kMapMarker))
                if (const QString dir = MappedDir(root.Child(i), base); !dir.isEmpty())
                    dirs << dir;
        // Returning false keeps the walk going, so the directories of all roots are gathered.
        return false;
    });
    return dirs;
}

WSAdvisorMaps* WS_SetAdvisorMaps(WSAdvisorMaps* maps)
{
    // Only the pointer is swapped; the previous lookup is handed back and not deleted.
    WSAdvisorMaps* old = g_maps;
    g_maps = maps;
    return old;
}

WSAdvisorMaps* WS_AdvisorMaps()
{
    return g_maps;
}

QStringList WS_ScriptExtensions(WSScriptUse use)
{
    if (use == WSScriptUse::Chart)
        return {QStringLiteral(".pya"), QStringLiteral(".pyw")};
    return {QStringLiteral(".pys"), QStringLiteral(".pyw")};
}

QString WS_ScriptRefusalAdvice()
{
    return QStringLiteral("Map the script's folder in the Python Experts pane and run it from there");
}

QString WS_ScriptRefusal(const WSMappedScript& script, WSScriptUse use)
{
    const QString name = script.file;
    if (name.isEmpty())
        return QStringLiteral("No script file is named");
    bool extensionOk = false;
    for (const QString& ext : WS_ScriptExtensions(use))
        extensionOk = extensionOk || name.endsWith(ext, Qt::CaseInsensitive);
    if (!extensionOk)
        return QStringLiteral("Script [%1] is not a %2 script (%3)")
            .arg(name, use == WSScriptUse::Chart ? QStringLiteral("chart") : QStringLiteral("scan"),
                 WS_ScriptExtensions(use).join(QLatin1Char('/')));
    // Links are resolved first, so a link inside the folder cannot point out of it.
    const QString real = QFileInfo(name).canonicalFilePath();
    const QString dir = script.mappedDir.isEmpty() ? QString() : QFileInfo(script.mappedDir).canonicalFilePath();
    // canonicalFilePath returns an empty string for a file that does not exist, so this is the
    // existence test and must precede the checks that use `real`.
    if (real.isEmpty())
        return QStringLiteral("Script file [%1] does not exist").arg(name);
    if (!QFileInfo(real).isFile())
        return QStringLiteral("Script [%1] is not a regular file").arg(name);
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return QStringLiteral("Mapped folder [%1] of script [%2] does not exist").arg(script.mappedDir, name);
    // The closing slash makes the comparison stop at a folder boundary; without it
    // "/data/scripts2/a.pys" would pass as lying inside "/data/scripts".
    const QString prefix = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    if (!real.startsWith(prefix))
        return QStringLiteral("Script [%1] lies outside its mapped folder [%2]").arg(name, script.mappedDir);
    return QString();
}

QString WS_ScriptFileRefusal(const QString& file, WSScriptUse use)
{
    const QStringList dirs = g_maps ? g_maps->MappedDirs() : QStringList();
    QString first;
    // One folder that accepts the file is enough, whatever the others answered.
    for (const QString& dir : dirs) {
        const QString why = WS_ScriptRefusal(WSMappedScript{file, dir}, use);
        if (why.isEmpty())
            return why;
        // Lying outside one folder is normal when several are mapped, so a reason without the word
        // "outside" replaces the one kept. The test reads the wording of WS_ScriptRefusal, so the
        // two must change together.
        if (first.isEmpty() || !why.contains(QStringLiteral("outside")))
            first = why;
    }
    if (dirs.isEmpty() || first.contains(QStringLiteral("outside")))
        return QStringLiteral("Script [%1] is not inside a folder mapped by an attached Python Experts map").arg(file);
    return first;
}
