/*
 * Answers questions from outside the program about where on the screen a thing is, through files.
 * A timer of the Locator looks for the question file, and Look searches the open windows for the
 * thing and gives its centre in global coordinates. While the thing is not shown the question
 * stays and the search is repeated, until kLookMs has passed. Then the question file is removed
 * and the answer, a position or a line that begins with "none", is written beside it.
 */
#include "VantrodeskScriptLocate.h"

#include "CMainFrame.h"
#include "CVantroTreeCtrl.h"
#include "CWSChartsView.h"
#include "CWSExplorerView.h"
#include "VantroMgr.h"
#include "WSPaneFrame.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTimer>

namespace VantrodeskScriptLocate_detail {

constexpr int kLookMs = 20000;

// Takes the mnemonic marks out of a caption. A doubled ampersand stands for a real one and is
// parked as character 1 while the single ones are removed: "Save && &Close" becomes "Save &
// Close".
QString Plain(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The rectangle is in the coordinates of w. A button of 100 by 20 with its corner at 200, 300 on
// the screen gives "249 309", the middle of 0 to 99 being taken as 49.
QString Centre(const QWidget* w, const QRect& local)
{
    const QPoint at = w->mapToGlobal(local.center());
    return QStringLiteral("%1 %2").arg(at.x()).arg(at.y());
}

// isVisible stays true for a widget that is scrolled out of its parent; the empty visible region
// is what tells that nothing of it can be clicked.
bool Shown(const QWidget* w)
{
    return w && w->isVisible() && !w->visibleRegion().isEmpty();
}

// The windows to search, the modal dialog or popup first.
QList<QWidget*> Windows()
{
    QList<QWidget*> out;
    if (QWidget* popup = QApplication::activePopupWidget())
        out << popup;
    if (QWidget* modal = QApplication::activeModalWidget())
        out << modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !out.contains(w))
            out << w;
    return out;
}

// Stops at the first window that has a match, so a thing in an open popup or modal dialog hides
// its namesake in the main window behind it.
template <class W>
QList<W*> ShownChildren(const QString& name = QString())
{
    QList<W*> out;
    for (QWidget* top : Windows()) {
        if (auto* self = qobject_cast<W*>(top); self && (name.isEmpty() || top->objectName() == name) && Shown(self))
            out << self;
        for (W* w : top->findChildren<W*>(name))
            if (Shown(w))
                out << w;
        if (!out.isEmpty())
            break;   // the topmost window that has one
    }
    return out;
}

// The answer ("x y") or empty while the thing is not shown; `why` says what is missing.
QString Look(CMainFrame* frame, const QString& question, QString& why)
{
    const QString kind = question.section(u' ', 0, 0);
    const QString arg = question.section(u' ', 1);
    why = QStringLiteral("not shown");
    if (kind == u"tab") {
        // A tab scrolled out of the bar still has a rectangle; the test on its centre rejects it.
        for (QTabBar* bar : ShownChildren<QTabBar>())
            for (int i = 0; i < bar->count(); ++i)
                if ((Plain(bar->tabText(i)) == arg || bar->tabToolTip(i) == arg) &&
                    bar->rect().contains(bar->tabRect(i).center()))
                    return Centre(bar, bar->tabRect(i));
        return {};
    }
    if (kind == u"button") {
        const qsizetype slash = arg.lastIndexOf(u'/');
        const QString within = slash < 0 ? QString() : arg.left(slash), text = arg.mid(slash + 1);
        QList<QAbstractButton*> buttons;
        if (within.isEmpty()) {
            buttons = ShownChildren<QAbstractButton>();
        } else {
            for (QWidget* box : ShownChildren<QWidget>(within))
                for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                    if (Shown(b))
                        buttons << b;
        }
        for (QAbstractButton* b : buttons)
            if (Plain(b->text()) == text && b->isEnabled())
                return Centre(b, b->rect());
        return {};
    }
    if (kind == u"menu") {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* a : menu && menu->isVisible() ? menu->actions() : QList<QAction*>())
            if (Plain(a->text()) == arg && a->isEnabled())
                return Centre(menu, menu->actionGeometry(a));
        return {};
    }
    if (kind == u"control") {
        // The control itself, not a caption or frame that shares its id.
        const QList<QWidget*> found = ShownChildren<QWidget>(arg);
        for (QWidget* w : found)
            if (w->focusPolicy() & Qt::ClickFocus)
                return Centre(w, w->rect());
        return found.isEmpty() ? QString() : Centre(found.first(), found.first()->rect());
    }
    if (kind == u"row") {
        const QString name = arg.section(u' ', 0, 0);
        const int row = arg.section(u' ', 1).toInt();
        for (QAbstractItemView* v : ShownChildren<QAbstractItemView>(name)) {
            const QModelIndex index = v->model() ? v->model()->index(row, 0) : QModelIndex();
            if (!index.isValid())
                continue;
            // Scrolls before measuring, since the rectangle of a row out of view lies outside the
            // viewport.
            v->scrollTo(index);
            return Centre(v->viewport(), v->visualRect(index));
        }
        return {};
    }
    if (kind == u"node") {
        const QString paneName = arg.section(u' ', 0, 0);
        const QString path = arg.section(u' ', 1);
        CVantroTreeCtrl* tree = nullptr;
        DovraField node;
        QDockWidget* dock = nullptr;
        if (paneName == u"WorkspaceView") {
            VantroMgr* ws = frame->WorkspaceMgr();
            dock = frame->WorkspaceWnd();
            tree = frame->WorkspaceWnd() ? frame->WorkspaceWnd()->Tree() : nullptr;
            // The path asked for leaves out the root here, so it is put in front: with a root
            // named W, A\B becomes W\A\B. The panes below take the path as given.
            if (ws)
                node = ws->GetRoot().SelectObject(ws->GetRoot().GetName() + u'\\' + path);
        } else {
            for (CWSExplorerView* pane : frame->Panes()->AllPanes())
                if (pane->objectName() == paneName && pane->GetVantroMgr()) {
                    dock = pane;
                    tree = pane->TreeCtrl();
                    node = pane->GetVantroMgr()->GetRoot().SelectObject(path);
                }
        }
        why = QStringLiteral("no such node");
        if (!tree || node.IsVoid())
            return {};
        for (DovraField n = node.GetParent(); n; n = n.GetParent())
            tree->ExpandQelpos(n.GetQelpos());
        QTreeWidgetItem* item = tree->FindItem(node.GetQelpos());
        why = QStringLiteral("the node is not in the tree");
        if (!item)
            return {};
        why = QStringLiteral("the pane is not in view (its tab not chosen)");
        if (!Shown(dock) || !Shown(tree->viewport()))
            return {};
        tree->scrollToItem(item);
        return Centre(tree->viewport(), tree->visualItemRect(item));
    }
    why = QStringLiteral("unknown thing '%1'").arg(kind);
    return {};
}

// Writes under another name and renames once the file is closed, so a reader that waits for path
// finds it complete. The old file goes first because QFile::rename does not overwrite.
bool Write(const QString& path, const QString& text)
{
    QFile f(path + QStringLiteral(".part"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write((text + u'\n').toUtf8()) < 0)
        return false;
    f.close();
    QFile::remove(path);
    return QFile::rename(path + QStringLiteral(".part"), path);
}

// A child of the frame, not of the script's runner, so it goes on serving after the last step. As
// it works from a timer, it also answers while a modal dialog runs its own event loop.
class Locator : public QObject
{
public:
    Locator(CMainFrame* frame, QString file) : QObject(frame), m_frame(frame), m_file(std::move(file))
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { Serve(); });
        timer->start(50);
    }

private:
    void Serve()
    {
        if (!m_frame || !QFile::exists(m_file))
            return;
        QFile f(m_file);
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QString question = QString::fromUtf8(f.readAll()).trimmed();
        f.close();
        if (question != m_question) {
            m_question = question;
            m_clock.start();
        }
        QString why;
        QString answer = question.isEmpty() ? QString() : Look(m_frame, question, why);
        // An unknown kind cannot come right by waiting, so its reason, recognised by the word
        // "unknown" at its start, is answered at once.
        if (answer.isEmpty() && m_clock.elapsed() < kLookMs && !why.startsWith(QStringLiteral("unknown")))
            return;   // not shown yet
        if (answer.isEmpty())
            answer = QStringLiteral("none ") + why;
        // The question goes before the answer appears: a next question written as soon as the
        // answer is seen would otherwise be deleted here. Clearing m_question gives the same
        // question, asked again, a full time limit.
        QFile::remove(m_file);
        m_question.clear();
        Write(m_file + QStringLiteral(".at"), answer);
    }

    QPointer<CMainFrame> m_frame;
    QString m_file;
    QString m_question;
    QElapsedTimer m_clock;
};

} // namespace VantrodeskScriptLocate_detail

bool VantrodeskScript_StartLocator(CMainFrame* frame, const QString& file, QString& why)
{
    why = QStringLiteral("no file named");
    if (!frame || file.isEmpty())
        return false;
    new VantrodeskScriptLocate_detail::Locator(frame, file);
    return true;
}
