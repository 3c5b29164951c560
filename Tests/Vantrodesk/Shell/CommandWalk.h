#pragma once
// The command walk's equipment: the sample workspace open in the real program, a prompt
// that answers every question and dialog as the user's cancel, and a fingerprint of
// everything a chosen entry can visibly change (questions and dialogs raised, error
// messages, the clipboard written, web addresses asked for, windows opened, closed or
// activated, every window's picture, the docks' trees and lists, the frame's buttons,
// the workspace and every attached store). An enabled entry whose choice leaves the
// fingerprint as it was does nothing the user can see: the walk names it as dead. The
// option in force may change nothing; it is chosen again once another option of its
// group has taken its place, and must then show an effect.
//
// Posted work (commands, hub traffic, view-opening messages) is waited for, not assumed
// done after one pump: a choice is given until its effect shows or a few seconds pass.
// The picture before a choice is taken with the frame's marks refreshed (the frame sets
// them from a timer): a mark an earlier choice left behind is never credited to the next.
//
// The walk's log (standard output) lists, per popup, how many entries were chosen and
// how many of them were judged (required to show an effect; the option in force and an
// entry with nothing to do here are chosen without being judged).
#include "ShellFixture.h"

#include "DovrauiCommands.h"
#include "DovrauiPrompt.h"

#include <QList>
#include <cstdio>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class ChartCtrl;
class CVantroChartView;
class CVantroOHLCvView;
class CVantroPFigureView;
class CWSAdvisorScanView;
class CWSExplorerView;
class QDate;
struct StoredBar;
class QAction;
class QMenu;
class QImage;
class QRect;
class QTreeWidget;

namespace CommandWalkTest {

// Answers every question as the user's cancel, and counts them.
class CancelEverything : public VantroPrompt
{
public:
    int MessageBox(QWidget*, const QString&, const QString&, uint32_t type) override
    {
        ++questions;
        return Vantro_MessageBoxEscapeAnswer(type);
    }
    bool FileDialog(QWidget*, const VantroFileRequest&, QString&) override { return ++questions, false; }
    bool FolderDialog(QWidget*, const QString&, const QString&, QString&) override { return ++questions, false; }
    int RunDialog(QDialog&) override { return ++questions, IDCANCEL; }
    bool ColorDialog(QWidget*, uint32_t, uint32_t&) override { return ++questions, false; }
    int questions = 0;
};

// How one popup is walked.
struct WalkRules {
    // Entries chosen after all others (they take away what the popup was opened on).
    std::function<bool(UINT id, const QString& text)> last;
    // Entries that end the session or replace the workspace: only checked to be taken.
    std::function<bool(UINT id, const QString& text)> onlyTaken;
    // Entries not walked here (walked by another test, or edits).
    std::function<bool(UINT id, QAction* action)> skip;
    // Options in force besides checked radio entries: choosing them may change nothing
    // until another option has taken their place.
    std::function<bool(UINT id, QAction* action)> current;
    // Entries after whose choice the popup is listed again even when the choice showed
    // no effect (every choice that showed one lists it again; a move of the window in its
    // stack offers the move back): an entry newly offered is walked too.
    std::function<bool(UINT id)> listAgainAfter;
    // The reason an entry of this popup is listed as without behaviour (null: served).
    std::function<const char*(UINT id)> unserved;
    // Entries whose effect always shows here: judged whatever the walk's list of entries
    // with nothing to do excuses by name (its excuses are written for other popups).
    std::function<bool(UINT id)> alwaysJudged;
    // The popup offers something wherever the walk opens it: one none of whose entries
    // could be judged (every entry disabled) was not reached as the user reaches it.
    bool mustJudge = false;
};

class CommandWalk : public ShellTest::ShellFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the sample (small store) and its first price chart, sized and painted;
    // `prepare` changes the sample's files before the program starts.
    CVantroOHLCvView* OpenSample(const std::function<void(const QString& workspace)>& prepare = {});
    // The sample's first point-and-figure chart as well (the sample must be open).
    CVantroPFigureView* OpenPFigure();
    // The sample open (OpenSample) and its price window, or with `pfigure` its
    // point-and-figure window as well; the window, its chart in `chart` (null, and null
    // chart, when it did not open).
    QWidget* OpenChartWindow(bool pfigure, ChartCtrl*& chart);
    // A drag in the chart as the user's: the button pressed at `from`, the pointer moved
    // halfway and on to `to`, the button released there.
    static void DragIn(ChartCtrl* chart, const QPoint& from, const QPoint& to);
    // Adds an indicator window as the user does: the ribbon's "Add 2 Stack" menu opened
    // and the indicator's entry clicked.
    void AddIndicator(const QString& keyword);
    // Opens the menu of the ribbon's button `id` and clicks its last entry whose text
    // `match` takes (`what` names it in a failure).
    void ChooseInRibbonMenu(int id, const std::function<bool(const QString& text)>& match, const QString& what);
    // Clicks the entry of the ribbon's "EoD Stack Items" menu whose text starts with
    // `text` (a window's tag): the window is hidden, or shown again.
    void ChooseStackItem(const QString& text);
    // Adds the indicator window of `keyword` (AddIndicator) to `prices` and returns it.
    ChartCtrl* AddedIndicator(CVantroOHLCvView* prices, const char* keyword);
    // The shown window of a chart type in `view`.
    static ChartCtrl* ChartOf(QWidget* view, const QString& type);
    // Opens a chart node of the sample by its attribute ($Charts, $PFigure, $EAscan).
    void OpenNode(const QString& attribute, unsigned message);
    // The document window of a kind, null when none is open.
    QWidget* ViewOf(int kind) const;
    // Opens the scan node `name` of the open sample with a double click in the Workspace
    // Explorer and makes its window the active one; null when it did not open.
    CWSAdvisorScanView* OpenScanWindow(const QString& name);
    // The codes of the price data sets below a store folder ("Store\\Market\\..."), in
    // the store's own order, read from the store's tree; empty when there is no such folder.
    static QStringList CodesOfFolder(const QString& folder);
    // Makes the window of `view` the active one and waits until the frame routes to it.
    void Activate(QWidget* view);
    // Lets everything posted run: window messages, hub traffic, queued calls.
    void Settle();

    // Everything a choice can change, as bytes.
    QByteArray Fingerprint();
    // Runs `trigger` and waits for the fingerprint to change; an entry that changes
    // nothing is recorded as dead under `name`. True when it had an effect.
    // `current`: the entry is the option in force, which may rightly change nothing.
    // `excusable`: the walk's list of entries with nothing to do may excuse it by name.
    bool Choose(const QString& name, const std::function<void()>& trigger, bool current = false,
                bool excusable = true);
    // One entry of a walk, found again and chosen as the user does.
    struct Step {
        QString name;
        std::function<QAction*()> offered;      // the entry as offered now; null when it is not
        std::function<void()> reach;            // shows where the entry is, before the choice (may be null)
        std::function<void(QAction*)> click;    // chooses the entry offered
        std::function<bool(QAction*)> inForce;  // the option in force (default: a checked radio entry)
        bool excusable = true;                  // see Choose
    };
    // Chooses the entry `action` of `step`. An option in force that changes nothing is
    // only excused for the moment and kept in `excused`: once a later choice had an
    // effect and put it out of force (another option of its group took its place), it
    // is chosen again and must show an effect, so that an option that cannot be chosen
    // back is found. Returns whether the choice had an effect.
    bool WalkStep(const Step& step, QAction* action, QList<Step>& excused);
    // A checked radio entry: the option in force.
    static bool IsOptionInForce(const QAction* action);
    // Walks every enabled command entry of the popup that `open` shows, opening it
    // again before each choice (a choice may change or take away what it was opened on).
    // Entries listed as disabled for want of behaviour must be disabled where they show.
    // Returns how many entries were chosen.
    int WalkPopup(const QString& where, const std::function<QMenu*()>& open, const WalkRules& rules = {});
    // The same over a list of actions read again before each choice, an entry found
    // again by its id and text (a popup makes its entries anew at each opening). After
    // every choice that showed an effect (and one of `rules.listAgainAfter`) the list is
    // read again in the state the choice left: an entry the choice newly offered (one
    // disabled before, such as the replay's Move once the replay plays) is walked too,
    // while the list is still the same popup's.
    int WalkEntries(const QString& where, const std::function<QList<QAction*>()>& actions, const WalkRules& rules = {});
    // Walks the popup of a pane's tree at one item, or at the empty part of the tree.
    int WalkPaneItem(const QString& where, CWSExplorerView* pane, const std::function<QTreeWidgetItem*()>& item,
                     bool emptyPart = false);
    // Walks one item of each distinct popup of a pane's tree, and its empty part.
    int WalkPane(const QString& where, CWSExplorerView* pane);

    // The chart's popup at a point of the chart.
    static QMenu* RightClick(ChartCtrl* chart, const QPoint& at);
    // The price view's heading, its bottom line as drawn now: the date first, then each
    // label with its value.
    static QStringList Heading(CVantroOHLCvView* view);
    // The first pane of a kind (its workspace key), null when none is attached.
    CWSExplorerView* PaneOf(const QString& kind) const;
    // Chooses the popup's entry that sends `id`, as the user does (it must be offered, enabled).
    static void ChooseEntry(QMenu* popup, UINT id);
    // Clicks the File menu's title in the menu bar, then its entry that sends `id`.
    void ChooseInFileMenu(int id);
    // Chooses the entry `id` of the chart's popup at `at`, and answers the data-item
    // picker it opens as the user does: the store chosen, the item picked, OK.
    void ChooseWithPicker(ChartCtrl* chart, const QPoint& at, UINT id, VantroMgr* store, const DovraField& item);
    // Right-clicks the item at `position` in the pane's tree and chooses the entry that sends `id`.
    static void ChooseInPane(CWSExplorerView* pane, Qelpos position, UINT id);
    // Chooses the Python Experts pane's entry `id` on the sample map's script `name` (ChooseInPane).
    void ChooseOnSampleScript(const QString& name, UINT id);
    // Every command entry of a menu and its submenus, in order.
    static QList<QAction*> Commands(QMenu* menu);
    // The share of the rows of `plot` whose pixel in column x (or a neighbour) has the
    // colour `rgb`: a line drawn down the plot (a curve's limit) spans it top to bottom.
    static double ColumnShare(const QImage& image, const QRect& plot, int x, unsigned rgb);
    // The command an entry sends.
    static UINT IdOf(const QAction* action);

    // Logs how many entries of the popup `where` were chosen and judged since the counts
    // `chosenBefore` and `judgedBefore`; with `mustJudge`, a popup of which nothing was
    // judged is named in `unjudged`.
    void Tally(const QString& where, int chosenBefore, int judgedBefore, bool mustJudge = false);

    // Entries found dead, by name.
    QStringList dead;
    // Popups walked of which no entry was judged.
    QStringList unjudged;
    // Entries without effect that had nothing to do here, with the reason.
    QStringList idle;
    // Enabled entries listed as without behaviour.
    QStringList listedButEnabled;
    int chosen = 0;
    // The commands of the popup entries chosen so far.
    QSet<UINT> chosenIds;
    // The commands of the popup entries whose choice showed an effect so far.
    QSet<UINT> effectIds;
    // Choices that were required to show an effect.
    int judged = 0;
    CancelEverything cancel;
    int clipboardWrites = 0;
    QStringList addresses;
    std::unique_ptr<VantroPromptScope> cancelScope;
};

// Puts `count` daily bars made by `barOf`, dated by `dayOf` (all but the one numbered
// `missing`), in place of the bars of the data sets that the workspace's first price
// chart and first point-and-figure chart show (OpenSample's `prepare`).
void PutSampleBars(const QString& workspace, int count, StoredBar (*barOf)(int), QDate (*dayOf)(int),
                   int missing = -1);

// Weekday number `i` (Monday to Friday, 0 the first) from the Monday `monday`, as the
// tests' daily bars are dated; and a day's number (days since 30 December 1899).
QDate WeekdayFrom(const QDate& monday, int i);
double DayNumberOf(const QDate& day);
// A daily bar of the tests' usual shape: opening 0.5 below its close, its high 1 above
// the close and its low 1.5 below.
StoredBar DailyBarClosingAt(const QDate& day, double close, double volume);
// A day as the heading writes it ("18-Jun-2021").
QString HeadingDate(const QDate& day);

// The report of a walk: every dead entry on its own line.
QString Lines(const QStringList& names);
// Why an entry (by its walk name) may show no effect here; null when it must.
const char* NothingToDo(const QString& name);

} // namespace CommandWalkTest

// The report of a walk: dead entries, entries listed as without behaviour but enabled,
// and popups of which nothing was judged, by name.
#define EXPECT_WALK_CLEAN()                                                                        \
    do {                                                                                           \
        EXPECT_TRUE(dead.isEmpty()) << "entries with no effect:" << qPrintable(Lines(dead));       \
        EXPECT_TRUE(listedButEnabled.isEmpty()) << "entries listed as without behaviour, enabled:" \
                                                << qPrintable(Lines(listedButEnabled));            \
        EXPECT_TRUE(unjudged.isEmpty()) << "popups of which no entry was judged:"                  \
                                        << qPrintable(Lines(unjudged));                            \
    } while (0)
