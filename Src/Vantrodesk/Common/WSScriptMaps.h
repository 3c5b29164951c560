#pragma once
// Which scripts may run: only a file that an attached advisor map maps. The maps
// themselves belong to the Python Experts pane; the views and the scan reach them
// through WSAdvisorMaps, one lookup installed by the program (a test installs a
// double), so no view trusts a script path stored in the workspace.
//
// Ownership: the installer owns the lookup and removes it before deleting it.
// Threads: user-interface thread. "No value": no lookup installed means no map is
// attached; every run is then refused.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A script node of an advisor map: the file its text names and the directory the
// map maps (both as stored; the rule below resolves links).
struct WSMappedScript {
    QString file;
    QString mappedDir;
};

class WSAdvisorMaps
{
public:
    virtual ~WSAdvisorMaps() = default;
    // The script node at `scriptPath` (the map's root name first). When the map
    // is not attached or has no such node: nullopt, `why` says which.
    virtual std::optional<WSMappedScript> FindScript(const QString& scriptPath, QString& why) const = 0;
    // The directories the attached maps map (for a script known by its file).
    virtual QStringList MappedDirs() const = 0;
};

class VantroMgr;
class DovraField;

// The directory a map item ("$EAMap") maps: its text, else its "MappeDirectory",
// a relative one taken against `base` (the map file's folder). Empty: none.
QString WS_MapDirectory(const DovraField& map, const QString& base);

// The maps as their files hold them, for a program in which no advisor-map pane
// holds them yet: first every attached store whose root carries "$WSAdvisors",
// then the map files the workspace lists ("WSAdvisor"/"WSA", relative entries
// against the workspace's folder), each read when asked and never written. A map
// item ("$EAMap") maps the directory its text names; a relative one is taken
// against the map file's folder. A script path is "<map root>\<map>\<file>",
// the file's path below the mapped directory.
class WSAdvisorMapFiles : public WSAdvisorMaps
{
public:
    explicit WSAdvisorMapFiles(std::function<VantroMgr*()> workspace);
    std::optional<WSMappedScript> FindScript(const QString& scriptPath, QString& why) const override;
    QStringList MappedDirs() const override;

private:
    std::function<VantroMgr*()> m_workspace;
};

// The program's lookup (null: none attached). Returns the previous one.
WSAdvisorMaps* WS_SetAdvisorMaps(WSAdvisorMaps* maps);
WSAdvisorMaps* WS_AdvisorMaps();

// What a script is run for: the extensions each use accepts.
enum class WSScriptUse { Chart, Scan };
QStringList WS_ScriptExtensions(WSScriptUse use);   // ".pya"/".pyw" or ".pys"/".pyw"

// Why `script` may not run for `use`: its file, links resolved, must lie inside
// the mapped directory (links resolved too), be a regular file and carry one of
// the use's extensions. Empty when it may run.
QString WS_ScriptRefusal(const WSMappedScript& script, WSScriptUse use);

// Why a script known only by its file (a chart's stored "EA1") may not run: it
// must pass the rule above inside one of the attached maps' directories.
QString WS_ScriptFileRefusal(const QString& file, WSScriptUse use);

// The advice every refusal carries.
QString WS_ScriptRefusalAdvice();
