#include "CommandWalk.h"
#include "HubSettled.h"
#include "PumpSettled.h"

#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "CVantroTreeCtrl.h"
#include "CWSAdvisorScanView.h"
#include "CVantrodeskApp.h"
#include "CWSChartsView.h"
#include "CWSExplorerView.h"
#include "DovrauiDate.h"
#include "DovrauiPump.h"
#include "DovrauiWeb.h"
#include "TestSupport.h"
#include "Vantroscript.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "VantrodeskCodes.h"
#include "WSAdvisorSample.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"
#include "ZQStoreView.h"
#include "EventKeys.h"
#include "StoredBar.h"
#include "StoredBarTree.h"
#include "ZQStore.h"

#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLegend.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/GraphMarkup.h"
#include "CQelpropertiesWnd.h"
#include "Controls/ChartIndicatorCtrl.h"
#include "Controls/ChartOHLCCtrl.h"
#include "Controls/ChartPFigureCtrl.h"
#include "Controls/ChartShadesCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QtTest/QTest>

#include <algorithm>
#include <optional>

using namespace ShellTest;

namespace CommandWalkTest {

namespace {

// How long a choice is given to show its effect, and how often the whole picture is
// taken again while waiting.
constexpr int kEffectWaitMs = 4000;
// The option in force, and an entry that has nothing to do here, are not required to
// show an effect: they are given only the time an effect that does show needs to run
// out before the next choice is looked at.
constexpr int kMayShowNothingWaitMs = 1000;
constexpr int kFullLookEveryMs = 30;

void AddTree(QDataStream& s, QTreeWidget* tree)
{
    const auto* own = dynamic_cast<CVantroTreeCtrl*>(tree);
    s << tree->objectName() << tree->isVisible() << (own && own->IsEditingLabel());
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QTreeWidgetItem* item = *it;
        for (int c = 0; c < item->columnCount(); ++c)
            s << item->text(c) << item->font(c).bold() << int(item->checkState(c));
        s << item->isExpanded() << item->isSelected() << item->isHidden() << (tree->currentItem() == item);
    }
}

QByteArray Picture(QWidget* w)
{
    const QImage image = w->grab().toImage();
    return QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Md5);
}

QByteArray StoreText(VantroMgr* mgr)
{
    if (!mgr)
        return QByteArray();
    return QCryptographicHash::hash(mgr->GetRoot().PrintText(1, 1).toUtf8(), QCryptographicHash::Md5)
           + QByteArray(mgr->IsModified() ? "M" : "-");
}

// The state of a chart window's elements that its picture may not show (a markup
// outside the dates in view, a hidden label): shown flags and stored settings.
void AddCharts(QDataStream& s, QWidget* view)
{
    std::vector<ChartCtrl*> charts;
    if (auto* price = qobject_cast<CVantroOHLCvView*>(view)) {
        for (ChartCtrl* c = price->Stack().GetHeadChartCtrl(); c; c = c->GetNextChart())
            charts.push_back(c);
    } else if (auto* pfigure = qobject_cast<CVantroPFigureView*>(view)) {
        charts.assign(pfigure->Charts().begin(), pfigure->Charts().end());
    }
    for (ChartCtrl* c : charts) {
        s << c->IsObjectEoD() << QCryptographicHash::hash(c->r_GridProps().PrintText(1, 1).toUtf8(), QCryptographicHash::Md5);
        GraphForm* form = c->GetGraphForm();
        if (!form)
            continue;
        for (int pos = form->EnumMarkups(); pos;)
            if (GraphMarkup* m = form->GetNextMarkup(pos))
                s << m->GetUniqueTag() << m->IsObjectEoD() << m->GetCount();
        for (GraphLabel* label : form->Labels())
            s << label->GetName() << label->IsObjectEoD();
    }
}

// Entries whose effect shows only when there is something to do: on the sound sample
// with nothing changed they rightly change nothing.
struct Idle {
    const char* entry;
    const char* why;
};
const Idle kNothingToDo[] = {
    {.entry = ": Assert Valid (", .why = "the validity check reports only what it finds wrong"},
    {.entry = ": Save All (", .why = "saves what changed; nothing has"},
    {.entry = ": Flush (", .why = "writes out and unloads the data sets paged in below the item; none is"},
    {.entry = ", offered once Copy was chosen",
     .why = "offered once Copy filled the clipboard: pastes back onto the object the settings just copied from it"},
};

} // namespace

const char* NothingToDo(const QString& name)
{
    for (const Idle& i : kNothingToDo)
        if (name.contains(QString::fromUtf8(i.entry)))
            return i.why;
    return nullptr;
}

QString Lines(const QStringList& names)
{
    return names.isEmpty() ? QString() : QStringLiteral("\n  ") + names.join(QStringLiteral("\n  "));
}

void CommandWalk::SetUp()
{
    ShellFixture::SetUp();
    // Web addresses go to the recorded browser, not into a page window.
    g_bExternalURLSpawn = true;
    cancelScope = std::make_unique<VantroPromptScope>(cancel);
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] { ++clipboardWrites; });
    Vantro_SetUrlOpener([this](const QUrl& url) {
        addresses << url.toString();
        return true;
    });
}

void CommandWalk::TearDown()
{
    QGuiApplication::clipboard()->disconnect();
    Vantro_SetUrlOpener({});
    g_bExternalURLSpawn = false;
    if (app)
        app->MainFrame()->CloseAllDocuments(true);
    cancelScope.reset();
    ShellFixture::TearDown();
}

void CommandWalk::Settle()
{
    // A script run a choice started (a scan's Step) ends before the next choice, whose
    // effect may show only then (Pause), however slow the interpreter's start.
    for (int round = 0; round < 3; ++round) {
        if (!VantroTest::PumpUntil([] { return VantroTest::HubPending() == 0 && !ExpertAdvisor_IsRunning(); },
                                   VantroTest::kSoonMs)) {
            ADD_FAILURE() << "still busy after " << VantroTest::kSoonMs << " ms: " << VantroTest::HubPending()
                          << " hub jobs, a script " << (ExpertAdvisor_IsRunning() ? "running" : "not running");
            return;
        }
        if (!VantroTest::PumpSettled())
            return;
        QCoreApplication::processEvents();
    }
}

void CommandWalk::OpenNode(const QString& attribute, unsigned message)
{
    VantroMgr* workspace = app->m_pWorkspaceMgr;
    ASSERT_NE(workspace, nullptr);
    for (VantroRecurs r(workspace->GetRoot()); !r.IsEoRecurs(); ++r) {
        if (r.r_item().r_Attr().Exists(attribute)) {
            Vantro_PostThreadMessage(message, WPARAM(workspace), LPARAM(r.r_item().GetQelpos()));
            return;
        }
        r.Push();
    }
    FAIL() << "no node " << attribute.toStdString();
}

CWSAdvisorScanView* CommandWalk::OpenScanWindow(const QString& name)
{
    CVantroTreeCtrl* explorer = app->MainFrame()->WorkspaceWnd()->Tree();
    const QList<QTreeWidgetItem*> found = explorer->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.size() != 1)
        return nullptr;
    explorer->scrollToItem(found.front());
    const QPoint at = explorer->visualItemRect(found.front()).center();
    // A double click: the first click's press and release, then the second's.
    QTest::mouseClick(explorer->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(explorer->viewport(), Qt::LeftButton, {}, at);
    if (!VantroTest::PumpUntil([&] { return ViewOf(int(VantroTemplate::Scan)) != nullptr; }, 10000))
        return nullptr;
    auto* scan = qobject_cast<CWSAdvisorScanView*>(ViewOf(int(VantroTemplate::Scan)));
    if (!scan)
        return nullptr;
    scan->resize(800, 500);
    Activate(scan);
    return scan;
}

QStringList CommandWalk::CodesOfFolder(const QString& folder)
{
    const QStringList parts = folder.split(u'\\');
    VantroMgr* store = parts.isEmpty() ? nullptr : WS_SelectDStore(parts.front());
    DovraField at = store ? store->GetRoot() : DovraField();
    for (qsizetype i = 1; i < parts.size() && at; ++i)
        at = at.SelectItem(parts[i]);
    QStringList codes;
    for (VantroRecurs r(at); at && !r.IsEoRecurs(); ++r) {
        if (r.r_item().r_Attr().Exists(QStringLiteral("$OHLCvs")))
            codes << r.r_item().GetName();
        r.Push();
    }
    return codes;
}

QWidget* CommandWalk::ViewOf(int kind) const
{
    for (QMdiSubWindow* sub : app->MainFrame()->MdiArea()->subWindowList())
        if (CVantroView* view = Vantro_ViewOf(sub->widget()); view && int(view->Kind()) == kind)
            return sub->widget();
    return nullptr;
}

void CommandWalk::Activate(QWidget* view)
{
    CVantroView* v = Vantro_ViewOf(view);
    ASSERT_NE(v, nullptr);
    app->MainFrame()->ActivateView(v);
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return app->MainFrame()->ActiveView() == v; }, 10000));
    Settle();
}

CVantroOHLCvView* CommandWalk::OpenSample(const std::function<void(const QString& workspace)>& prepare)
{
    const QString ws = Path("Walk.Vdeskws");
    WriteSample(ws);
    if (prepare)
        prepare(ws);
    Start({ws});
    if (!app->m_pWorkspaceMgr)
        return nullptr;
    OpenNode(WSKey::Charts, WM_APP_VIEWOHLCVCHART);
    VantroTest::PumpUntil([&] { return ViewOf(int(VantroTemplate::PriceChart)) != nullptr; }, 10000);
    auto* view = qobject_cast<CVantroOHLCvView*>(ViewOf(int(VantroTemplate::PriceChart)));
    if (!view)
        return nullptr;
    // The small store holds about a year of bars, later than the sample's time line,
    // event and shade band: each is moved among the last bars, an announcement is saved
    // with the chart beside the time line, and the chart opened again, so that every
    // markup it keeps shows a record (and a shades window's Load finds a band to show).
    const double last = view->Model().LastDate(5);
    if (last <= 0)
        return view;
    const auto ymd = [](double day) { return COleTime_YYYYMMDD(COleDateTime(DATE(day))); };
    for (VantroRecurs r(app->m_pWorkspaceMgr->GetRoot()); !r.IsEoRecurs(); ++r) {
        if (r.r_item().GetName() == QStringLiteral("First term")) {
            r.r_item().SelectItem(QStringLiteral("ValueX1")).r_data() = DovraData(last - 90);
            r.r_item().SelectItem(QStringLiteral("ValueX2")).r_data() = DovraData(last - 30);
            // The chart's markups: an announcement saved beside the time lines.
            DovraField announcements = r.r_item().GetParent().GetParent().GetParent().DeclareItem(QStringLiteral("MarkupAnnouncements"));
            announcements.r_Attr().DeclareItem(QStringLiteral("$MarkupAnnouncements"), DovraData(0));
            DovraField notices = announcements.DeclareItem(QStringLiteral("Notices"));
            notices.r_Attr().DeclareItem(QStringLiteral("$Announcements"));
            DovraField notice = notices.DeclareItem(QStringLiteral("Results"));
            notice.r_Attr().DeclareItem(QStringLiteral("$Announcement"));
            notice.DeclareItem(QStringLiteral("ValueX1"), DovraData(last - 8));
            notice.DeclareItem(QStringLiteral("ValueX2"), DovraData(last - 6));
            notice.DeclareItem(QStringLiteral("ValueY"), DovraData(-1.7976931348623157e308));
            for (const char* key : {"URL", "Desc", "Comments"})
                notice.DeclareItem(QString::fromLatin1(key), DovraData(QString()));
        }
        r.Push();
    }
    for (CWSExplorerView* pane : app->MainFrame()->Panes()->AllPanes()) {
        VantroMgr* store = qobject_cast<ZQStoreView*>(pane) ? pane->GetVantroMgr() : nullptr;
        if (!store)
            continue;
        for (VantroRecurs r(store->GetRoot()); !r.IsEoRecurs(); ++r) {
            const QString name = r.r_item().GetName();
            const std::pair<double, double> days = name == QStringLiteral("General election") ? std::pair(last - 35, last - 35)
                                                   : name == QStringLiteral("Slowdown")         ? std::pair(last - 45, last - 25)
                                                                                                : std::pair(0.0, 0.0);
            if (days.first > 0) {
                r.r_item().DeclareItem(QString::fromLatin1(EventKey::Begin)).r_data() = DovraData(ymd(days.first));
                r.r_item().DeclareItem(QString::fromLatin1(EventKey::End)).r_data() = DovraData(ymd(days.second));
            }
            r.Push();
        }
    }
    app->MainFrame()->CloseAllDocuments(true);
    Settle();
    OpenNode(WSKey::Charts, WM_APP_VIEWOHLCVCHART);
    VantroTest::PumpUntil([&] { return ViewOf(int(VantroTemplate::PriceChart)) != nullptr; }, 10000);
    view = qobject_cast<CVantroOHLCvView*>(ViewOf(int(VantroTemplate::PriceChart)));
    if (!view)
        return nullptr;
    view->resize(900, 600);
    view->grab();
    // The chart's ribbon tab is shown by a posted message, which a loaded machine may
    // not have delivered within the first pump.
    VantroTest::PumpUntil([&] { return app->MainFrame()->IsCategoryVisible(ID_CONTEXT_CHART_OHLCv); }, 10000);
    Settle();
    return view;
}

CVantroPFigureView* CommandWalk::OpenPFigure()
{
    OpenNode(WSKey::PFigure, WM_APP_VIEWPFIGURECHART);
    VantroTest::PumpUntil([&] { return ViewOf(int(VantroTemplate::PFigureChart)) != nullptr; }, 10000);
    auto* view = qobject_cast<CVantroPFigureView*>(ViewOf(int(VantroTemplate::PFigureChart)));
    if (!view)
        return nullptr;
    view->resize(900, 600);
    view->grab();
    VantroTest::PumpUntil([&] { return app->MainFrame()->IsCategoryVisible(ID_CONTEXT_CHART_PFigure); }, 10000);
    Settle();
    return view;
}

QWidget* CommandWalk::OpenChartWindow(bool pfigure, ChartCtrl*& chart)
{
    chart = nullptr;
    CVantroOHLCvView* prices = OpenSample();
    if (!prices)
        return nullptr;
    chart = prices->PriceChart();
    if (!pfigure)
        return prices;
    CVantroPFigureView* pf = OpenPFigure();
    chart = pf ? pf->Chart() : nullptr;
    return pf;
}

void CommandWalk::DragIn(ChartCtrl* chart, const QPoint& from, const QPoint& to)
{
    QTest::mouseMove(chart, from);
    QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(chart, (from + to) / 2);
    QTest::mouseMove(chart, to);
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, to);
}

QByteArray CommandWalk::Fingerprint()
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << cancel.questions << quint64(capture->Count()) << clipboardWrites << addresses;
    CMainFrame* frame = app->MainFrame();
    // Windows: which, in what order, which active, and what each shows.
    QMdiSubWindow* active = frame->MdiArea()->activeSubWindow();
    for (QMdiSubWindow* sub : frame->MdiArea()->subWindowList()) {
        s << quintptr(sub) << (sub == active) << sub->windowTitle();
        if (QWidget* w = sub->widget())
            s << Picture(w);
    }
    for (QMdiSubWindow* sub : frame->MdiArea()->subWindowList())
        AddCharts(s, sub->widget());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            s << quintptr(w);
    // Docks: shown or not, their trees (the property window's grid among them) and lists.
    for (QDockWidget* d : frame->findChildren<QDockWidget*>())
        s << d->objectName() << d->windowTitle() << d->isHidden();
    for (QTreeWidget* t : frame->findChildren<QTreeWidget*>())
        if (!frame->MdiArea()->isAncestorOf(t))
            AddTree(s, t);
    for (QListWidget* l : frame->findChildren<QListWidget*>())
        if (!frame->MdiArea()->isAncestorOf(l))
            s << l->count() << (l->count() ? l->item(l->count() - 1)->text() : QString());
    // The frame's buttons and ribbon tabs.
    for (QAction* a : frame->findChildren<QAction*>())
        s << a->text() << a->isEnabled() << a->isChecked() << a->isVisible();
    if (QTabWidget* ribbon = frame->Ribbon())
        for (int i = 0; i < ribbon->count(); ++i)
            s << ribbon->isTabVisible(i);
    s << g_bExternalURLSpawn;
    // The workspace and every attached store.
    s << StoreText(app->m_pWorkspaceMgr);
    for (CWSExplorerView* pane : frame->Panes()->AllPanes())
        s << pane->windowTitle() << StoreText(pane->GetVantroMgr()) << pane->IsStoreModified();
    return bytes;
}

bool CommandWalk::Choose(const QString& name, const std::function<void()>& trigger, bool current, bool excusable)
{
    const char* const nothingToDo = excusable ? NothingToDo(name) : nullptr;
    // Web addresses stay with the recorded browser after a choice of the ribbon's toggle
    // sent them to page windows; the property window starts empty, so that a list it
    // shows is seen.
    if (!g_bExternalURLSpawn)
        g_bExternalURLSpawn = true;
    CQelpropertiesWnd::EmptyDefaultWnd();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(w) && w->isVisible())
            w->close();   // a menu an earlier choice opened
    Settle();
    // The frame sets its buttons' marks from a timer: set now, a mark the last choice
    // (or the toggle's flag put back above) changed is in the picture before this choice
    // rather than taken for its effect.
    if (app && app->MainFrame())
        app->MainFrame()->UpdateCommandUI();
    const QByteArray before = Fingerprint();
    trigger();
    // Looked at once the events the choice posted have run, then every little while.
    QElapsedTimer sinceFull;
    bool first = true;
    const bool changed = VantroTest::PumpUntil(
        [&] {
            if (!first && sinceFull.elapsed() < kFullLookEveryMs)
                return false;
            first = false;
            sinceFull.start();
            return Fingerprint() != before;
        },
        current || nothingToDo ? kMayShowNothingWaitMs : kEffectWaitMs);
    ++chosen;
    if (!current && !nothingToDo)
        ++judged;
    // An option chosen again that is the current one leaves things as they are.
    if (!changed && !current) {
        if (nothingToDo)
            idle << QStringLiteral("%1 (%2)").arg(name, QString::fromUtf8(nothingToDo));
        else
            dead << name;
    }
    // What the choice started runs to its end before the next one is looked at.
    Settle();
    return changed;
}

bool CommandWalk::IsOptionInForce(const QAction* action)
{
    return action->isCheckable() && action->isChecked() && action->actionGroup();
}

bool CommandWalk::WalkStep(const Step& step, QAction* action, QList<Step>& excused)
{
    const auto inForce = [](const Step& s, QAction* a) { return s.inForce ? s.inForce(a) : IsOptionInForce(a); };
    const bool current = inForce(step, action);
    if (step.reach)
        step.reach();
    const bool changed = Choose(step.name, [&] { step.click(action); }, current, step.excusable);
    if (!changed) {
        if (current)
            excused << step;
        return false;
    }
    // The excused options this effect put out of force (their groups changed) are chosen
    // again; an effect of theirs may put others out of force in turn.
    for (qsizetype i = 0; i < excused.size();) {
        const Step again = excused[i];
        QAction* a = again.offered();
        if (!a || !a->isEnabled() || inForce(again, a)) {
            ++i;
            continue;
        }
        excused.removeAt(i);
        const QString name = again.name + QStringLiteral(", chosen again once out of force");
        SCOPED_TRACE(name.toStdString());
        if (again.reach)
            again.reach();
        if (Choose(name, [&] { again.click(a); }, false, again.excusable))
            i = 0;
    }
    return true;
}

double CommandWalk::ColumnShare(const QImage& image, const QRect& plot, int x, unsigned rgb)
{
    int rows = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        bool on = false;
        for (int dx = -1; dx <= 1 && !on; ++dx)
            on = (image.pixel(x + dx, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
        rows += on;
    }
    return double(rows) / double(plot.height() + 1);
}

QList<QAction*> CommandWalk::Commands(QMenu* menu)
{
    QList<QAction*> found;
    for (QAction* a : menu->actions()) {
        if (a->menu())
            found += Commands(a->menu());
        else if (!a->isSeparator() && (VantroAction_Id(a) || a->data().isValid() || !a->text().isEmpty()))
            found << a;
    }
    return found;
}

UINT CommandWalk::IdOf(const QAction* action)
{
    return VantroAction_Id(action) ? VantroAction_Id(action) : action->data().toUInt();
}

CWSExplorerView* CommandWalk::PaneOf(const QString& kind) const
{
    for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(kind))
        if (p)
            return p;
    return nullptr;
}

void CommandWalk::ChooseEntry(QMenu* popup, UINT id)
{
    ASSERT_NE(popup, nullptr);
    QAction* entry = nullptr;
    for (QAction* a : Commands(popup))
        if (IdOf(a) == id)
            entry = a;
    ASSERT_NE(entry, nullptr) << id;
    ASSERT_TRUE(entry->isEnabled()) << id;
    entry->trigger();
}

void CommandWalk::ChooseInFileMenu(int id)
{
    QMenuBar* bar = app->MainFrame()->Menus();
    app->MainFrame()->UpdateCommandUI();
    QAction* title = nullptr;
    for (QAction* a : bar->actions())
        if (a->menu() && a->text().remove(u'&') == QStringLiteral("File"))
            title = a;
    ASSERT_NE(title, nullptr) << "no File menu";
    QMenu* menu = title->menu();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return menu->isVisible(); }, 10000)) << "the File menu not shown";
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
        if (IdOf(a) == UINT(id))
            entry = a;
    ASSERT_NE(entry, nullptr) << id;
    ASSERT_TRUE(entry->isEnabled()) << entry->text().toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    Settle();
}

void CommandWalk::ChooseWithPicker(ChartCtrl* chart, const QPoint& at, UINT id, VantroMgr* store, const DovraField& item)
{
    VantroPromptScope answers(prompt);
    prompt.AnswerDialog(ShellTest::PickItem(store, item));
    ChooseEntry(RightClick(chart, at), id);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return prompt.PendingAnswers() == 0; }, 10000));
    Settle();
}

void CommandWalk::ChooseOnSampleScript(const QString& name, UINT id)
{
    CWSExplorerView* pane = PaneOf(WSKey::WSAdvisor);
    ASSERT_NE(pane, nullptr);
    const DovraField script = pane->GetVantroMgr()->GetRoot().SelectObject(
        WSAdvisorSample::MapRoot + u'\\' + WSAdvisorSample::MapName + u'\\' + name);
    ASSERT_TRUE(script);
    ChooseInPane(pane, script.GetQelpos(), id);
}

void CommandWalk::ChooseInPane(CWSExplorerView* pane, Qelpos position, UINT id)
{
    CVantroTreeCtrl* tree = pane->TreeCtrl();
    tree->expandAll();
    QTreeWidgetItem* item = tree->FindItem(position);
    ASSERT_NE(item, nullptr);
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mousePress(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
    ChooseEntry(pane->OnTreeContextMenu(at, tree->viewport()->mapToGlobal(at)), id);
}

QMenu* CommandWalk::RightClick(ChartCtrl* chart, const QPoint& at)
{
    // Each window kind shows its own popup.
    const QPoint global = chart->mapToGlobal(at);
    if (auto* c = dynamic_cast<ChartOHLCCtrl*>(chart))
        return c->OnContextMenu(global);
    if (auto* c = dynamic_cast<ChartPFigureCtrl*>(chart))
        return c->OnContextMenu(global);
    if (auto* c = dynamic_cast<ChartIndicatorCtrl*>(chart))
        return c->OnContextMenu(global);
    if (auto* c = dynamic_cast<ChartShadesCtrl*>(chart))
        return c->OnContextMenu(global);
    ADD_FAILURE() << "a chart window of no known kind";
    return nullptr;
}

void CommandWalk::Tally(const QString& where, int chosenBefore, int judgedBefore, bool mustJudge)
{
    const int n = chosen - chosenBefore, j = judged - judgedBefore;
    std::printf("[walk] %s: %d chosen, %d judged\n", qPrintable(where), n, j);
    std::fflush(stdout);
    if (mustJudge && j == 0)
        unjudged << QStringLiteral("%1 (%2 chosen)").arg(where).arg(n);
}

int CommandWalk::WalkPopup(const QString& where, const std::function<QMenu*()>& open, const WalkRules& rules)
{
    if (!open()) {
        ADD_FAILURE() << where.toStdString() << ": no popup";
        return 0;
    }
    const int chosenBefore = chosen, judgedBefore = judged;
    const int n = WalkEntries(where, [&]() -> QList<QAction*> {
        QMenu* menu = open();
        return menu ? Commands(menu) : QList<QAction*>();
    }, rules);
    Tally(where, chosenBefore, judgedBefore, rules.mustJudge);
    return n;
}

int CommandWalk::WalkEntries(const QString& where, const std::function<QList<QAction*>()>& actions, const WalkRules& rules)
{
    struct Entry {
        UINT id;
        QString text;
        QString after;   // the choice that offered it, when the first listing did not
        bool operator==(const Entry& o) const { return id == o.id && text == o.text; }
    };
    // The ids the popup showed at its first opening: the popup read again is the same
    // one while it still shows all of them (a choice that took away what it was opened
    // on leaves another popup at the point, whose entries are not this one's).
    QList<UINT> ids;
    QList<Entry> entries, later, listed;
    // Commands chosen here: an entry whose text changed with the choice (a date it now
    // names) is the same entry, not one newly offered.
    QSet<UINT> walkedHere;
    const auto list = [&](const QList<QAction*>& offered, const QString& after) {
        for (QAction* a : offered) {
            const Entry e{IdOf(a), a->text(), after};
            if (listed.contains(e) || !a->isEnabled() || (rules.skip && rules.skip(e.id, a))
                || walkedHere.contains(e.id))
                continue;
            listed << e;
            (rules.last && rules.last(e.id, e.text) ? later : entries).push_back(e);
        }
    };
    const QList<QAction*> first = actions();
    for (QAction* a : first) {
        const UINT id = IdOf(a);
        ids << id;
        if (const char* reason = rules.unserved ? rules.unserved(id) : nullptr; reason && a->isEnabled())
            listedButEnabled << QStringLiteral("%1: %2 (%3), listed: %4").arg(where, a->text()).arg(id).arg(QString::fromUtf8(reason));
    }
    list(first, QString());
    // Of the entries that take away what the popup was opened on only the first is
    // reached: one not chosen in an earlier popup goes first.
    std::stable_partition(later.begin(), later.end(), [this](const Entry& e) { return !chosenIds.contains(e.id); });
    const auto find = [&actions](UINT id, const QString& text) -> QAction* {
        QAction* action = nullptr;
        for (QAction* a : actions())
            if (IdOf(a) == id && a->text() == text)
                action = a;
        return action;
    };
    // A choice may offer what the popup did not offer before (the other way of a move,
    // the replay's steps once it plays): the popup is listed again after every choice
    // that showed an effect, in the state the choice left, as the user opens it next, and
    // such entries are walked too, before those that take its object away.
    const auto listAgain = [&](const QString& after) {
        const QList<QAction*> now = actions();
        QList<UINT> shown;
        for (QAction* a : now)
            shown << IdOf(a);
        for (UINT id : ids)
            if (!shown.removeOne(id))
                return;   // another popup now
        list(now, after);
    };
    QList<Step> excused;
    int n = 0;
    for (qsizetype next = 0, nextLater = 0; next < entries.size() || nextLater < later.size();) {
        const Entry e = next < entries.size() ? entries[next++] : later[nextLater++];
        QAction* action = find(e.id, e.text);
        if (!action || !action->isEnabled())
            continue;   // an earlier choice changed what is offered, or took it away
        if (rules.onlyTaken && rules.onlyTaken(e.id, e.text))
            continue;
        const Step step{
            .name = QStringLiteral("%1: %2 (%3)").arg(where, e.text).arg(e.id)
                    + (e.after.isEmpty() ? QString() : QStringLiteral(", offered once %1 was chosen").arg(e.after)),
            .offered = [&find, e] { return find(e.id, e.text); },
            .click = [](QAction* a) { a->trigger(); },
            .inForce = [&rules, id = e.id](QAction* a) { return IsOptionInForce(a) || (rules.current && rules.current(id, a)); },
            .excusable = !(rules.alwaysJudged && rules.alwaysJudged(e.id)),
        };
        SCOPED_TRACE(step.name.toStdString());
        const bool changed = WalkStep(step, action, excused);
        chosenIds << e.id;
        if (changed)
            effectIds << e.id;
        walkedHere << e.id;
        ++n;
        if (changed || (rules.listAgainAfter && rules.listAgainAfter(e.id)))
            listAgain(e.text);
    }
    return n;
}

int CommandWalk::WalkPaneItem(const QString& where, CWSExplorerView* pane, const std::function<QTreeWidgetItem*()>& item,
                              bool emptyPart)
{
    CVantroTreeCtrl* tree = pane->TreeCtrl();
    const QPointer<CWSExplorerView> alive(pane);
    auto open = [=]() -> QMenu* {
        if (!alive)
            return nullptr;   // released by the last choice
        tree->expandAll();
        QPoint at;
        if (QTreeWidgetItem* i = emptyPart ? nullptr : item()) {
            tree->scrollToItem(i);
            at = tree->visualItemRect(i).center();
        } else if (!emptyPart) {
            return nullptr;   // the item went away
        } else {
            at = QPoint(5, tree->viewport()->height() - 3);
            if (tree->itemAt(at))
                return nullptr;
        }
        // The right button goes down and up on the point first, as a user's right-click.
        QTest::mousePress(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
        return pane->OnTreeContextMenu(at, tree->viewport()->mapToGlobal(at));
    };
    WalkRules rules;
    // Release takes the pane away, Remove and Delete the item: after the others.
    rules.last = [](UINT, const QString& text) {
        return text.startsWith(QStringLiteral("Release")) || text.startsWith(QStringLiteral("Remove"))
               || text.startsWith(QStringLiteral("Delete")) || text.startsWith(QStringLiteral("Cut"));
    };
    if (emptyPart && !open())
        return 0;   // this kind shows no popup below its items
    return WalkPopup(where, open, rules);
}

int CommandWalk::WalkPane(const QString& where, CWSExplorerView* pane)
{
    CVantroTreeCtrl* tree = pane->TreeCtrl();
    tree->expandAll();
    // One item of each popup: popups told apart by their entries.
    QMap<QString, Qelpos> byPopup;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QPoint at = tree->visualItemRect(*it).center();
        tree->scrollToItem(*it);
        QMenu* popup = pane->OnTreeContextMenu(tree->visualItemRect(*it).center(), tree->viewport()->mapToGlobal(at));
        if (!popup)
            continue;
        QStringList texts;
        for (QAction* a : Commands(popup))
            texts << a->text();
        const QString key = texts.join(u'|');
        if (!byPopup.contains(key))
            byPopup.insert(key, tree->GetItemQelpos(*it));
    }
    int n = 0;
    // The empty part below the items first, when the tree leaves one.
    if (!tree->itemAt(QPoint(5, tree->viewport()->height() - 3)))
        n += WalkPaneItem(where + QStringLiteral(" [empty part]"), pane, [] { return nullptr; }, true);
    // A popup offering Release (which takes the pane away) after the others.
    QList<QPair<QString, Qelpos>> order;
    for (auto it = byPopup.constBegin(); it != byPopup.constEnd(); ++it) {
        if (it.key().contains(QStringLiteral("Release")))
            order.push_back({it.key(), it.value()});
        else
            order.push_front({it.key(), it.value()});
    }
    const QPointer<CWSExplorerView> alive(pane);
    for (const auto& [key, position] : order) {
        if (!alive)
            break;
        const QString name = pane->GetVantroMgr() && pane->GetVantroMgr()->IsField(position)
                                 ? pane->GetVantroMgr()->Qelpos2Object(position).GetName()
                                 : QStringLiteral("item");
        n += WalkPaneItem(QStringLiteral("%1 [%2]").arg(where, name), pane, [=, position = position]() -> QTreeWidgetItem* {
            if (!alive)
                return nullptr;
            tree->expandAll();
            return tree->FindItem(position);
        });
    }
    return n;
}

void CommandWalk::ChooseInRibbonMenu(int id, const std::function<bool(const QString& text)>& match, const QString& what)
{
    QToolButton* button = RibbonButton(id);
    ASSERT_NE(button, nullptr);
    QMenu* menu = button->defaultAction()->menu();
    ASSERT_NE(menu, nullptr);
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return menu->isVisible(); }, 10000));
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
        if (match(a->text()))
            entry = a;
    ASSERT_NE(entry, nullptr) << what.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
    Settle();
}

void CommandWalk::AddIndicator(const QString& keyword)
{
    ChooseInRibbonMenu(ChartCmd::AddChart, [&](const QString& text) { return text == keyword; }, keyword);
}

void CommandWalk::ChooseStackItem(const QString& text)
{
    ChooseInRibbonMenu(ChartCmd::StackItems, [&](const QString& entry) { return entry.startsWith(text); }, text);
}

ChartCtrl* CommandWalk::AddedIndicator(CVantroOHLCvView* prices, const char* keyword)
{
    const QString name = QString::fromLatin1(keyword);
    AddIndicator(name);
    if (HasFatalFailure())
        return nullptr;
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return ChartOf(prices, name); }, 10000)) << keyword;
    return ChartOf(prices, name);
}

ChartCtrl* CommandWalk::ChartOf(QWidget* view, const QString& type)
{
    // Chart windows declare no meta-object of their own: found by their C++ type.
    for (QWidget* w : view->findChildren<QWidget*>())
        if (auto* c = dynamic_cast<ChartCtrl*>(w); c && c->GetChartType() == type && c->isVisible())
            return c;
    return nullptr;
}

QDate WeekdayFrom(const QDate& monday, int i)
{
    return monday.addDays(7 * (i / 5) + i % 5);
}

double DayNumberOf(const QDate& day)
{
    return double(QDate(1899, 12, 30).daysTo(day));
}

StoredBar DailyBarClosingAt(const QDate& day, double close, double volume)
{
    StoredBar bar;
    bar.nDate = BarPeriodStart(day, BarPeriod::Daily);
    bar.dClose = close;
    bar.dOpen = close - 0.5;
    bar.dHigh = close + 1.0;
    bar.dLow = close - 1.5;
    bar.dVolume = volume;
    return bar;
}

QString HeadingDate(const QDate& day)
{
    return QLocale::c().toString(day, QStringLiteral("dd-MMM-yyyy"));
}

QStringList CommandWalk::Heading(CVantroOHLCvView* view)
{
    view->repaint();
    view->Legend()->repaint();
    std::vector<GraphLegend::DrawnText> texts = view->Legend()->LastDrawnTexts();
    std::erase_if(texts, [](const GraphLegend::DrawnText& t) { return t.line != 1; });
    std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.box.left() < b.box.left(); });
    QStringList line;
    for (const GraphLegend::DrawnText& t : texts)
        line << t.text;
    return line;
}

// Puts `count` bars made by `barOf` in place of the bars of the data sets that the
// workspace's first price chart and first point-and-figure chart show.
void PutSampleBars(const QString& workspace, int count, StoredBar (*barOf)(int), QDate (*dayOf)(int), int missing)
{
    QStringList paths;
    {
        std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(workspace, VantroMgr::ModeOpen));
        ASSERT_TRUE(ws);
        for (const QString& kind : {WSKey::Charts, WSKey::PFigure}) {
            QString path;
            for (VantroRecurs r(ws->GetRoot()); !r.IsEoRecurs() && path.isEmpty(); ++r) {
                if (r.r_item().r_Attr().Exists(kind))
                    path = r.r_item().r_Attr().SelectItem(WSKey::DataSetPath).r_data().c_wstr();
                r.Push();
            }
            ASSERT_FALSE(path.isEmpty());
            if (!paths.contains(path))
                paths << path;
        }
    }
    const std::optional<Qelpevent> failure = Qelpevent_Capture(QStringLiteral("PutSampleBars"), [&] {
        ZQStore store;
        store.Open(SampleStoreFolder(workspace), nullptr);
        for (const QString& path : paths) {
            const DovraField set = store.Root().SelectObject(path);
            ASSERT_FALSE(set.IsVoid()) << path.toStdString();
            ASSERT_TRUE(store.PageInDataset(set.GetQelpos()));
            // A page-out merges into the page file: the old file goes, the new one holds only these.
            set.DeleteWildcard(QStringLiteral("Y????"));
            ASSERT_TRUE(QFile::remove(store.GetDatasetPath(set)));
            for (int i = 0; i < count; ++i)
                if (i != missing)
                    StoredBar_DeclareItem(set, dayOf(i), BarPeriod::Daily).r_data() =
                        DovraData(StoredBar_Encode(barOf(i)), DovraType_Bars);
            store.PageFlags(set, VantroMgr::PageModified, 0);
        }
        store.Save();
    });
    ASSERT_FALSE(failure.has_value()) << failure->GetMessage().toStdString();
}

} // namespace CommandWalkTest
