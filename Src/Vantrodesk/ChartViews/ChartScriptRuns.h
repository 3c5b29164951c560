#pragma once
// ChartScriptRuns: who runs what on a chart view's stack. A chart keeps the file
// of its local advisor script ("EA1") and the workspace the global one
// ("EAdvisorGlobal"); both are only shown until the user runs one (Run LOCAL,
// Run GLOBAL, a script drop or a map's run command). A script runs only when its
// file passes the mapped-script rule (WSScriptMaps.h); else the run is refused
// with an error naming the path. Automatic re-runs (a period change, replay, a
// series recalculation) follow only a run the user started in this view, and
// stop with Cancel.
//
// Runs go through the script thread (ExpertAdvisor_Start); a run asked for while
// one is in progress waits for nothing: it is refused by the bridge, or for a
// re-run, remembered and done at the end. What a run prints goes to the output
// pane's "Debug" list as it comes. A run that fails is written there too, after
// what it printed (where the script failed and why, and its traceback), and reported
// to the user at once when the user started it, or when it is the first failure
// among the automatic re-runs; a stop the user asked for (Cancel) is only written.
//
// Ownership: the view owns this and the stack; the stack must outlive it.
// Threads: user-interface thread. "No value": empty paths, no text loaded.
#include "DovraField.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <functional>

class GraphCStack;
class QObject;
class VantroMgr;
struct ExpertAdvisorEnd;

// Where a chart view keeps its scripts' files: the chart node's "EA1" (the local
// script) and the workspace's "EAdvisorGlobal". A null node or workspace keeps nothing.
struct ChartScriptStore {
    DovraField chartNode;
    VantroMgr* workspace = nullptr;
};

// A run the user starts from outside the view's buttons.
struct ChartScriptRequest {
    enum class Source {
        MapItem,   // a map's Run LOCAL/GLOBAL: `text` is the script item's file
        Drop,      // a script dropped from the Python Experts pane: `text` is its map path
    };
    Source source = Source::MapItem;
    QString text;
    bool global = false;   // MapItem: made the global script (a drop is always local)
};

class ChartScriptRuns
{
public:
    ChartScriptRuns(GraphCStack& stack, QObject* context);
    ~ChartScriptRuns();

    void SetLocal(const QString& file) { m_local = file; }
    void SetGlobal(const QString& file) { m_global = file; }
    QString Local() const { return m_local; }
    QString Global() const { return m_global; }
    QString Current() const { return m_current; }

    // The user's commands. A refused or failed start is reported (modules
    // "CVantroChartView::OnBtnEAdvisorRun" / "...RunGlobal") and false returned.
    bool RunLocal();
    bool RunGlobal();
    void Cancel();
    // A script dropped from the Python Experts pane (its map path): resolved in
    // the attached maps, made the local script and run. False when refused.
    bool RunDropped(const QString& scriptPath);
    // A map's Run LOCAL/GLOBAL (the same path, made the local or the global
    // script); errors carry `module`. False when refused.
    bool RunMapped(const QString& scriptPath, bool global, const QString& module);
    // A script file named by a map's script item: the mapped-script rule first (a
    // refused file stops no run and changes nothing), then made the local or the
    // global script and run. A refusal carries the run's module (as RunLocal or
    // RunGlobal report it). False when refused.
    bool RunFile(const QString& file, bool global);
    // The one handler of a run started from outside the view's buttons: a map
    // item's file through RunFile, a dropped map path through RunDropped. A run
    // that starts keeps its file in `store`: a global one as the workspace's
    // (overwritten), a dropped one as the chart's local script (overwritten), a
    // map's local one only where the chart has none saved. False when refused
    // (nothing kept); an empty dropped path is refused without a report.
    bool RunRequested(const ChartScriptRequest& request, const ChartScriptStore& store);
    // The kept files read back, shown and never run: the global one, and the local
    // one while no script is loaded. Nothing without a workspace.
    void ReadKept(const ChartScriptStore& store);
    // The map path a drop carries: the bytes up to the first NUL; empty when the
    // drop is empty or longer than any map path.
    static QString DroppedPath(const QByteArray& bytes);
    // An automatic re-run: only while a script the user started is loaded.
    bool ReRun();
    // A series recalculation notice: remembered for a re-run while a script the
    // user started is loaded, unless it comes from a run itself (during a run, or
    // before the first paint after it has been served); TakeRecalc answers and
    // forgets it. Painted: the view has painted (ends the quiet after a run once the
    // paint's own notices are in).
    void NoteRecalc();
    bool TakeRecalc();
    void Painted();
    // The view has painted: a recalculation noted since the last paint re-runs the
    // loaded script once this paint is done (TakeRecalc), then Painted.
    void AfterPaint();

    bool IsLoaded() const { return m_loaded; }
    bool IsRunning() const { return m_running; }
    int Runs() const { return m_runs; }
    // Called after every run's end (repaint, show result series).
    std::function<void(const ExpertAdvisorEnd&)> onEnded;

private:
    bool start(const QString& file, const QString& module);
    // `module`: the user's command that starts the run; empty for a re-run.
    bool launch(const QString& module);
    void reportEnd(const ExpertAdvisorEnd& end, bool userRun);

    GraphCStack& m_stack;
    QPointer<QObject> m_context;
    QString m_local;
    QString m_global;
    QString m_current;
    QByteArray m_text;
    bool m_loaded = false;
    bool m_running = false;
    bool m_rerunPending = false;
    bool m_recalcPending = false;
    bool m_quiet = false;   // from a run's start until its own recalculations are served
    bool m_stopAsked = false;   // Cancel stopped the run in progress
    bool m_failed = false;      // the last run failed
    int m_runs = 0;
};
