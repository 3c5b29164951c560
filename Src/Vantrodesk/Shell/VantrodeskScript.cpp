/*
 * Drives the program through a script of user steps. Vantrodesk_StartScript turns the file into a
 * list of trimmed steps and hands it to a Runner; Poll repeats until some pane has a store, then
 * runs the steps in one call. Step either acts at once or leaves an answer in the shared m_prompt,
 * so a file, message or dialog step has to stand before the step that opens the box. Steps that
 * act on a pane use the one the last pane step stored in m_pane. The first failing step ends the
 * run.
 */
#include "VantrodeskScript.h"
#include "VantroFiles.h"

#include "CMainFrame.h"
#include "CQelpropertiesWnd.h"
#include "CVantroTreeCtrl.h"
#include "CWSExplorerView.h"
#include "DovrauiCommands.h"
#include "DovrauiPrompt.h"
#include "PriceImport.h"
#include "VantroMgr.h"
#include "VantrodeskScriptLocate.h"
#include "VantrodeskScriptScan.h"
#include "WSPaneFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace VantrodeskScript_detail {

// How long a step waits for the panes or the outside: a hang guard only (a wait ends as
// soon as what it waits for is there); on a loaded machine a user's turn takes minutes.
constexpr qint64 kScriptPatienceMs = 300000;

// Flushes after each line because stdout is buffered when it goes to a pipe or file; without that
// a reader outside would see the progress late, and lose it if the program died.
void Say(const QString& line)
{
    std::printf("script: %s\n", qPrintable(line));
    std::fflush(stdout);
}

// Writes UTF-8 with a newline after the last line too, so an empty list gives a file holding one
// newline, not an empty file. An existing file is replaced. False means that the file could not be
// opened.
bool WriteLines(const QString& path, const QStringList& lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write((lines.join(u'\n') + u'\n').toUtf8());
    return true;
}

// The control of an id, or "<object name>/<id>" for the one inside that child
// (a tab page whose controls share their ids with the other pages').
template <class Control>
Control* FindControl(QDialog& d, const QString& id)
{
    // Splits at the first slash: "page2/1001" looks for 1001 inside the child page2.
    const qsizetype slash = id.indexOf(u'/');
    if (slash < 0)
        return d.findChild<Control*>(id);
    QWidget* within = d.findChild<QWidget*>(id.left(slash));
    return within ? within->findChild<Control*>(id.mid(slash + 1)) : nullptr;
}

// The rows of a list view, one line each: its cells joined by '|'.
QStringList Rows(const QAbstractItemView& view)
{
    QStringList out;
    const QAbstractItemModel* m = view.model();
    for (int r = 0; m && r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join(u'|');
    }
    return out;
}

// One dialog action; false with why set when it cannot be done.
bool DialogAction(QDialog& d, const QString& action, QString& why)
{
    // The value is everything after the second space and may hold spaces itself: "text 1001 New
    // York" gives the verb text, the id 1001 and the rest "New York".
    const QString verb = action.section(u' ', 0, 0);
    const QString id = action.section(u' ', 1, 1);
    const QString rest = action.section(u' ', 2);
    if (verb == u"accept") {
        d.accept();
        return true;
    }
    if (verb == u"reject") {
        d.reject();
        return true;
    }
    if (verb == u"text") {
        if (auto* e = FindControl<QLineEdit>(d, id)) {
            e->setText(rest);
            return true;
        }
    } else if (verb == u"combo") {
        if (auto* c = FindControl<QComboBox>(d, id)) {
            const int i = c->findText(rest);
            if (i < 0) {
                why = QStringLiteral("no item '%1' in %2").arg(rest, id);
                return false;
            }
            // setCurrentIndex does not emit activated, which Qt keeps for choices made by the
            // user; emitting it by hand reaches handlers tied to that signal, even when the item
            // was current already.
            c->setCurrentIndex(i);
            Q_EMIT c->activated(i);   // as the user's choice
            return true;
        }
    } else if (verb == u"click") {
        if (auto* b = FindControl<QAbstractButton>(d, id)) {
            b->click();
            return true;
        }
    } else if (verb == u"date") {
        if (auto* e = FindControl<QDateTimeEdit>(d, id)) {
            const QDate date = QDate::fromString(rest, Qt::ISODate);
            why = QStringLiteral("no date '%1'").arg(rest);
            if (!date.isValid())
                return false;
            e->setDate(date);
            return true;
        }
    } else if (verb == u"row") {
        // A click on the row: it becomes the current and the selected one.
        if (auto* v = FindControl<QAbstractItemView>(d, id)) {
            const QModelIndex index = v->model() ? v->model()->index(rest.toInt(), 0) : QModelIndex();
            why = QStringLiteral("no row %1 in %2").arg(rest, id);
            if (!index.isValid())
                return false;
            v->setCurrentIndex(index);
            return true;
        }
    } else if (verb == u"list") {
        if (auto* v = FindControl<QAbstractItemView>(d, id)) {
            why = QStringLiteral("cannot write ") + rest;
            return WriteLines(rest, Rows(*v));
        }
    } else {
        why = QStringLiteral("unknown dialog action '%1'").arg(action);
        return false;
    }
    why = QStringLiteral("no control %1").arg(id);
    return false;
}

// The frame is its parent, so it goes with the window; otherwise Poll removes it through
// deleteLater on each path that does not wait again. The chosen pane and the prepared answers are
// kept in members from step to step.
class Runner : public QObject
{
public:
    Runner(CMainFrame* frame, QStringList steps) : m_frame(frame), m_steps(std::move(steps))
    {
        m_clock.start();
        m_prompt.OnProblem = [](const QString& problem) { Say(QStringLiteral("prompt problem: ") + problem); };
    }

    // Waits for the panes, then runs every step.
    void Poll()
    {
        if (!m_frame) {
            deleteLater();
            return;
        }
        bool ready = false;
        // One pane with a store is enough to begin. Another pane may still lack its store then,
        // which is why Step tests the chosen pane again before acting on it.
        for (CWSExplorerView* pane : m_frame->Panes()->AllPanes())
            ready = ready || pane->GetVantroMgr();
        if (!ready) {
            if (m_clock.elapsed() > kScriptPatienceMs) {
                Say(QStringLiteral("FAIL start: no pane with a store"));
                Say(QStringLiteral("done"));
                deleteLater();
                return;
            }
            // Polls again through the event loop so that the panes can go on loading meanwhile.
            // With this as the context object the call is dropped if the runner is destroyed
            // first.
            QTimer::singleShot(100, this, [this] { Poll(); });
            return;
        }
        {
            // The scope object covers the steps alone: the block closes before "done" is said, so
            // whoever reads that line finds the scope already ended.
            VantroPromptScope scope(m_prompt);
            for (const QString& step : m_steps) {
                QString why;
                if (!Step(step, why)) {
                    Say(QStringLiteral("FAIL %1: %2").arg(step, why));
                    break;
                }
                Say(QStringLiteral("ok ") + step);
            }
        }
        Say(QStringLiteral("done"));
        deleteLater();
    }

private:
    // False ends the script, and why is read only then; many branches therefore fill it in before
    // they try, and leave it set on success. The order of the tests matters: a new step that uses
    // m_pane belongs below the check on m_pane, one that needs no pane above it.
    bool Step(const QString& step, QString& why)
    {
        const QString verb = step.section(u' ', 0, 0);
        const QString arg = step.section(u' ', 1);
        if (verb == u"pane") {
            m_pane = nullptr;
            for (CWSExplorerView* pane : m_frame->Panes()->AllPanes())
                if (pane->objectName() == arg)
                    m_pane = pane;
            why = QStringLiteral("no such pane");
            return m_pane != nullptr;
        }
        if (verb == u"file") {
            m_prompt.AnswerFile(arg);
            return true;
        }
        if (verb == u"message") {
            static const QHash<QString, int> answers{{QStringLiteral("yes"), IDYES}, {QStringLiteral("no"), IDNO},
                                                     {QStringLiteral("ok"), IDOK}, {QStringLiteral("cancel"), IDCANCEL}};
            why = QStringLiteral("unknown answer");
            if (!answers.contains(arg))
                return false;
            m_prompt.AnswerMessage(answers.value(arg));
            return true;
        }
        if (verb == u"frame") {
            bool number = false;
            const UINT id = arg.toUInt(&number);
            why = QStringLiteral("the command did not run to its end");
            const bool ran = number && m_frame->OnCommand(id);
            QCoreApplication::processEvents();
            return ran;
        }
        if (verb == u"views")
            return Views(arg, why);
        if (verb == u"wait")
            return WaitFor(arg, why);
        if (verb == u"dialog") {
            // Only a semicolon with a space on both sides separates actions, so a value may
            // contain a bare one: "text 1001 a;b ; accept" gives two actions.
            const QStringList actions = arg.split(QStringLiteral(" ; "), Qt::SkipEmptyParts);
            // The list is captured by value because it has to outlive this call: the dialog opens
            // in a later step. An action that fails is printed and rejects the dialog, but does
            // not by itself fail a step.
            m_prompt.AnswerDialog([actions](QDialog& d) {
                for (const QString& a : actions) {
                    QString failure;
                    if (!DialogAction(d, a.trimmed(), failure)) {
                        Say(QStringLiteral("dialog problem: ") + failure);
                        d.reject();
                        return;
                    }
                }
            });
            return true;
        }
        if (verb == u"locate")
            return VantrodeskScript_StartLocator(m_frame, arg, why);
        if (VantrodeskScript_IsScanStep(verb))
            return VantrodeskScript_ScanStep(m_frame, verb, arg, why);
        // The property window shows whatever the user's last click chose, a
        // pane's item or a document window's list.
        if (verb == u"properties")
            return Properties(arg, why);
        if (!m_pane || !m_pane->GetVantroMgr()) {
            why = QStringLiteral("no pane with a store chosen");
            return false;
        }
        if (verb == u"select")
            return Select(arg, why);
        if (verb == u"command") {
            bool number = false;
            const UINT id = arg.toUInt(&number);
            why = QStringLiteral("the command did not run to its end");
            const bool ran = number && Vantro_ExecuteCommand(m_pane, id);
            // The steps are one user's actions: what the command left queued runs first.
            QCoreApplication::processEvents();
            return ran;
        }
        if (verb == u"datasets") {
            QStringList paths;
            PriceImport_ForEachDataSet(m_pane->GetVantroMgr()->GetRoot(),
                                       [&](const DovraField& set) { paths << Dovra_GetPath(set); });
            why = QStringLiteral("cannot write ") + arg;
            return WriteLines(arg, paths);
        }
        why = QStringLiteral("unknown step");
        return false;
    }

    // A click on the node's tree item: selection and the item under the mouse.
    bool Select(const QString& path, QString& why)
    {
        CVantroTreeCtrl* tree = m_pane->TreeCtrl();
        const DovraField node = m_pane->GetVantroMgr()->GetRoot().SelectObject(path);
        why = QStringLiteral("no such node");
        if (!node)
            return false;
        // Prepending turns the walk from the node upwards into a list from the top down: for A\B\C
        // it holds A, then B. The node itself is not in it, as only its ancestors must be open for
        // its item to show.
        QList<Qelpos> chain;
        for (DovraField n = node.GetParent(); n; n = n.GetParent())
            chain.prepend(n.GetQelpos());
        for (Qelpos p : chain)
            tree->ExpandQelpos(p);
        QTreeWidgetItem* item = tree->FindItem(node.GetQelpos());
        why = QStringLiteral("the node is not shown");
        if (!item)
            return false;
        m_pane->show();
        m_pane->raise();
        tree->scrollToItem(item);
        // Lets the pane's showing, the layout and the scrolling take effect before the item is
        // measured; a rectangle taken earlier could point at another place.
        QCoreApplication::processEvents();
        const QPoint at = tree->visualItemRect(item).center();
        // The events go to the viewport, since item views take their mouse input there and
        // visualItemRect is in its coordinates. The release below names the left button but no
        // held buttons, as a real one does.
        QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &press);
        QApplication::sendEvent(tree->viewport(), &release);
        QCoreApplication::processEvents();
        why = QStringLiteral("the click did not select it");
        return tree->GetSelectedItem() == item && tree->GetCursorItem() == item;
    }

    // The program goes on (its windows paint, its replies arrive) until the outside
    // has written the file.
    bool WaitFor(const QString& file, QString& why)
    {
        QElapsedTimer waited;
        waited.start();
        // Existence is the only test, so the file must be complete by the time it bears this name;
        // one already there ends the wait at once. The short sleep in each turn keeps the wait
        // from occupying a processor.
        while (!QFileInfo::exists(file)) {
            why = QStringLiteral("nothing came in %1 s").arg(kScriptPatienceMs / 1000);
            if (waited.elapsed() > kScriptPatienceMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        return true;
    }

    // Every document window: its title, then the rows of each list in it.
    bool Views(const QString& file, QString& why)
    {
        QCoreApplication::processEvents();
        QStringList lines;
        for (QMdiSubWindow* w : m_frame->MdiArea()->subWindowList()) {
            lines << QStringLiteral("window ") + w->windowTitle();
            for (const QAbstractItemView* v : w->findChildren<QAbstractItemView*>())
                if (v->isVisible())
                    lines << Rows(*v);
        }
        why = QStringLiteral("cannot write ") + file;
        return WriteLines(file, lines);
    }
    bool Properties(const QString& file, QString& why)
    {
        CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
        why = QStringLiteral("no property window");
        if (!wnd)
            return false;
        QStringList lines;
        // A std::function because the lambda has to call itself by name. Rows come out depth first
        // without indentation: a row with two sub-items gives its own line, then theirs in order.
        std::function<void(const CMFCPropertyGridProperty*)> add = [&](const CMFCPropertyGridProperty* row) {
            lines << row->GetName() + u'=' + row->GetValueText();
            for (int i = 0; i < row->GetSubItemsCount(); ++i)
                add(row->GetSubItem(i));
        };
        for (const CMFCPropertyGridProperty* row : wnd->GetTopRows())
            add(row);
        why = QStringLiteral("cannot write ") + file;
        return WriteLines(file, lines);
    }

    QPointer<CMainFrame> m_frame;
    QStringList m_steps;
    QElapsedTimer m_clock;
    VantroScriptedPrompt m_prompt;
    CWSExplorerView* m_pane = nullptr;
};

} // namespace VantrodeskScript_detail

void Vantrodesk_StartScript(CMainFrame* frame)
{
    using namespace VantrodeskScript_detail;
    const QString path = qEnvironmentVariable("VANTRODESK_SCRIPT");
    if (path.isEmpty() || !frame)
        return;
    QFile f;
    QString why;
    if (!Vantro_OpenRegular(f, path, why)) {
        Say(QStringLiteral("FAIL start: cannot read ") + path + QStringLiteral(": ") + why);
        Say(QStringLiteral("done"));
        return;
    }
    QStringList steps;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        // Trimming comes before the test for '#', so indented comment lines are dropped too, and
        // it removes the carriage return of files with Windows line ends.
        const QString step = line.trimmed();
        if (!step.isEmpty() && !step.startsWith(u'#'))
            steps << step;
    }
    auto* runner = new Runner(frame, steps);
    runner->setParent(frame);
    // Starts only when the event loop runs next, after this function has returned, so the caller
    // never waits for the script.
    QTimer::singleShot(0, runner, [runner] { runner->Poll(); });
}
