/*
 * Carries out the script steps that wait for files, point at Explorer nodes and read the scan
 * window. VantrodeskScript_ScanStep splits the argument and picks the step; the helpers find
 * widgets from the frame and write their answers as text files for the program outside. Waiting is
 * done by ServeUntil, which keeps events running inside the step, so windows can open, close or
 * repaint before it returns. No state is kept between steps except the timer WatchMenu leaves
 * behind, which answers later, while a popup menu runs its own loop. The error text is set before
 * the check it belongs to, so it means something only when a step returns false.
 */
#include "VantrodeskScriptScan.h"

#include "CMainFrame.h"
#include "CVantroTreeCtrl.h"
#include "CWSAdvisorScanView.h"
#include "CWSChartsView.h"
#include "VantroMgr.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QAction>
#include <functional>

namespace VantrodeskScriptScan_detail {

// One limit, in milliseconds, for both ServeUntil and the menu watch.
constexpr int kWaitMs = 60000;

// Serves events until `done` or the limit; true when done.
bool ServeUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds without serving
    // events. Events handled here can destroy widgets, so a condition should look its widgets up
    // again on each pass instead of holding a pointer.
    while (!done()) {
        if (clock.elapsed() > kWaitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool WriteText(const QString& path, const QString& text)
{
    // Truncation drops an earlier answer in the same file. When the file cannot be opened, nothing
    // is written and the result is false; the QFile closes itself on return.
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

QString Centre(const QWidget* w, const QRect& local)
{
    // The rectangle must be in the coordinates of w itself. For a list or tree that means its
    // viewport, since item rectangles are relative to that and not to the outer widget.
    const QPoint at = w->mapToGlobal(local.center());
    return QStringLiteral("%1 %2").arg(at.x()).arg(at.y());
}

// Pixels of a region that differ from its most common colour: the ink drawn on
// its background.
int Ink(const QImage& image, const QRect& region)
{
    // Clipping to the image keeps pixel() within bounds; a region wholly outside leaves no pixels
    // and gives 0.
    const QRect r = region.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y)];
    int most = 0, total = 0;
    for (int n : counts) {
        most = std::max(most, n);
        total += n;
    }
    // The most frequent colour counts as background. In a 10 by 10 region with 88 white, 7 black
    // and 5 grey pixels, total is 100 and most is 88, so the ink is 12.
    return total - most;
}

CWSAdvisorScanView* ScanView(CMainFrame* frame)
{
    // With several scan windows under the frame, the last one found is used.
    const QList<CWSAdvisorScanView*> views = frame->findChildren<CWSAdvisorScanView*>();
    return views.isEmpty() ? nullptr : views.last();
}

bool ExplorerLocate(CMainFrame* frame, const QString& arg, QString& why)
{
    // The split is at the last space, so node names may contain spaces but the file name may not:
    // "A\B C out.txt" gives path "A\B C" and file "out.txt". With no space, or only a leading one,
    // the check below refuses the step.
    const qsizetype space = arg.lastIndexOf(u' ');
    const QString path = arg.left(space), file = arg.mid(space + 1);
    CWSChartsView* explorer = frame->WorkspaceWnd();
    VantroMgr* workspace = frame->WorkspaceMgr();
    why = QStringLiteral("no workspace in the Explorer");
    if (space <= 0 || !explorer || !workspace)
        return false;
    // The root's own name is put in front, because the script gives paths that start below the
    // root.
    const DovraField node = workspace->GetRoot().SelectObject(workspace->GetRoot().GetName() + u'\\' + path);
    why = QStringLiteral("no such node");
    if (node.IsVoid())
        return false;
    CVantroTreeCtrl* tree = explorer->Tree();
    // Ancestors are opened first: Qt gives an item under a collapsed parent no rectangle, and
    // there would be nothing to point at.
    for (DovraField n = node.GetParent(); n; n = n.GetParent())
        tree->ExpandQelpos(n.GetQelpos());
    QTreeWidgetItem* item = tree->FindItem(node.GetQelpos());
    why = QStringLiteral("the node is not shown");
    if (!item)
        return false;
    explorer->show();
    explorer->raise();
    tree->scrollToItem(item);
    // Lets the pending show, layout and scroll events run before the item is measured; the
    // position could otherwise be outdated.
    QCoreApplication::processEvents();
    why = QStringLiteral("cannot write ") + file;
    return WriteText(file, Centre(tree->viewport(), tree->visualItemRect(item)) + u'\n');
}

// Watches for the next popup menu (it runs its own event loop, where the steps
// cannot run, but timers do) and writes the centre of its entry `text`.
void WatchMenu(const QString& text, const QString& file)
{
    // The timer belongs to the application, so it outlives the step that started it and keeps
    // firing inside the menu's event loop.
    auto* timer = new QTimer(qApp);
    // On the heap because the slot captures by value and runs after this function has returned;
    // the slot deletes it when the watch ends.
    QElapsedTimer* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* entry = nullptr;
        for (QAction* a : menu ? menu->actions() : QList<QAction*>())
            if (a->text() == text)
                entry = a;
        // The entry must match the text exactly and the menu must be on screen, or its geometry is
        // of no use to a pointer. Otherwise the slot returns and tries again 50 ms later; at the
        // time limit the watch ends without writing a file.
        if (entry && menu->isVisible()) {
            WriteText(file, Centre(menu, menu->actionGeometry(entry)) + u'\n');
        } else if (clock->elapsed() < kWaitMs) {
            return;
        }
        delete clock;
        timer->deleteLater();
    });
    timer->start(50);
}

bool Report(CWSAdvisorScanView& view, const QString& ribbon, const QString& file, QString& why)
{
    QTableWidget* list = view.ResultList();
    // One image serves the ink counts and the saved picture, so the figures can be checked against
    // it.
    const QImage image = view.grab().toImage();
    QStringList lines;
    auto pane = [&](const char* name) { return view.StatusBar()->findChild<QLabel*>(QString::fromLatin1(name)); };
    const QLabel* scanned = pane("ScanCountPane");
    const QLabel* selected = pane("ScanSelPane");
    lines << QStringLiteral("scan=") + (scanned ? scanned->text() : QString());
    lines << QStringLiteral("sel=") + (selected ? selected->text() : QString());
    lines << QStringLiteral("position=%1").arg(view.ScanPosition());
    lines << QStringLiteral("failed=%1").arg(view.FailedCount());
    lines << QStringLiteral("rows=%1").arg(list->rowCount());
    lines << QStringLiteral("codes=") + view.ListedCodes().join(u',');
    // Ink inside each row's code cell and each status pane, on the window's image.
    int painted = 0;
    for (int r = 0; r < list->rowCount(); ++r) {
        const QRect cell = list->visualItemRect(list->item(r, 0));
        // The cell is moved from viewport to window coordinates, as the image shows the whole
        // view.
        const QRect inView(list->viewport()->mapTo(&view, cell.topLeft()), cell.size());
        // One pixel is trimmed from each side to leave out the cell's border. The comparison adds
        // 1 for a row with more than 10 ink pixels and 0 otherwise, so painted counts rows, not
        // pixels.
        painted += Ink(image, inView.adjusted(1, 1, -1, -1)) > 10;
    }
    lines << QStringLiteral("painted_rows=%1").arg(painted);
    for (const QLabel* label : {scanned, selected})
        if (label)
            lines << QStringLiteral("ink_%1=%2")
                         .arg(label->objectName())
                         .arg(Ink(image, QRect(label->mapTo(&view, QPoint(0, 0)), label->size())));
    // An empty list has no first row, and the line is then left out.
    if (list->rowCount() > 0)
        lines << QStringLiteral("first_row=") + Centre(list->viewport(), list->visualItemRect(list->item(0, 0)));
    QStringList columns;
    for (int c = 0; c < list->columnCount(); ++c)
        columns << (list->horizontalHeaderItem(c) ? list->horizontalHeaderItem(c)->text().replace(u'\n', u' ').trimmed() : QString());
    lines << QStringLiteral("columns=") + columns.join(u'|');
    for (int r = 0; r < list->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << (list->item(r, c) ? list->item(r, c)->text() : QString());
        lines << QStringLiteral("row=") + cells.join(u'|');
    }
    lines << QStringLiteral("ribbon=") + ribbon;
    why = QStringLiteral("cannot write ") + file;
    // The picture is saved first, and the text is written only if that worked.
    return image.save(file + QStringLiteral(".png")) && WriteText(file, lines.join(u'\n') + u'\n');
}

} // namespace VantrodeskScriptScan_detail

bool VantrodeskScript_IsScanStep(const QString& verb)
{
    return verb == u"explorer" || verb == u"wait" || verb == u"scan";
}

bool VantrodeskScript_ScanStep(CMainFrame* frame, const QString& verb, const QString& arg, QString& why)
{
    using namespace VantrodeskScriptScan_detail;
    // The first word selects the step and the remainder keeps its spaces: "report my file.txt"
    // gives "report" and "my file.txt". The wait step uses the whole argument as its file name
    // instead.
    const QString what = arg.section(u' ', 0, 0);
    const QString rest = arg.section(u' ', 1);
    if (verb == u"wait") {
        why = QStringLiteral("the file did not come");
        return ServeUntil([&] { return QFileInfo::exists(arg); });
    }
    if (verb == u"explorer" && what == u"locate")
        return ExplorerLocate(frame, rest, why);
    if (verb != u"scan") {
        why = QStringLiteral("unknown step");
        return false;
    }
    if (what == u"open") {
        why = QStringLiteral("no scan window opened");
        // Handled before the lookup below, because here a missing window is what is being waited
        // for. ScanView is asked again on each pass as the window may appear or go meanwhile.
        if (!ServeUntil([&] { return ScanView(frame) && ScanView(frame)->ResultList()->viewport()->isVisible(); }))
            return false;
        // The window settles (layout, first paint) before anyone points at it.
        QElapsedTimer settle;
        settle.start();
        return ServeUntil([&] { return settle.elapsed() > 300; });
    }
    CWSAdvisorScanView* view = ScanView(frame);
    why = QStringLiteral("no scan window");
    if (!view)
        return false;
    if (what == u"locate") {
        const QWidget* port = view->ResultList()->viewport();
        // The watch starts before the answer is written, so the outside cannot open the menu ahead
        // of it.
        WatchMenu(QStringLiteral("Run Auto"), rest + QStringLiteral(".menu"));
        why = QStringLiteral("cannot write ") + rest;
        // Aims at a 10 pixel band whose top lies 20 above the bottom edge: a viewport 300 wide and
        // 200 high gives the local point (149, 184).
        return WriteText(rest, Centre(port, QRect(0, port->height() - 20, port->width(), 10)) + u'\n');
    }
    if (what == u"end") {
        // A run has ended when no step runs and none is due.
        why = QStringLiteral("the run did not end");
        return ServeUntil([&] {
            CWSAdvisorScanView* v = ScanView(frame);
            // ScannedCount must be above 0, or a run that has not begun yet would pass as ended.
            return v && !v->IsStepping() && !v->IsAutoRunning() && v->ScannedCount() > 0;
        });
    }
    QTabWidget* ribbon = frame->Ribbon();
    if (what == u"report")
        return Report(*view, ribbon->tabText(ribbon->currentIndex()), rest, why);
    if (what == u"ribbon") {
        // The current tab's "Run Auto" button, as the user sees it.
        QToolButton* button = nullptr;
        // Only the page of the current tab is searched, and hidden buttons are passed over because
        // the pointer cannot reach them.
        for (QToolButton* b : ribbon->currentWidget()->findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction()->text() == u"Run Auto" && b->isVisible())
                button = b;
        why = QStringLiteral("no \"Run Auto\" button on the current tab");
        if (!button)
            return false;
        why = QStringLiteral("cannot write ") + rest;
        return WriteText(rest, ribbon->tabText(ribbon->currentIndex()) + u'\n' + Centre(button, button->rect()) + u'\n');
    }
    why = QStringLiteral("unknown scan step");
    return false;
}
