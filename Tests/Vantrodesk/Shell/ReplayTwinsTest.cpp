// Market replay in the running program tells nothing of the bars after its cursor: two
// data sets equal up to the cursor and different after it (there the prices are scaled
// and the dates thinned) look the same under replay. Every value the view shows (the
// heading, the read-out of each window, the labels and the axes) and every pixel up to
// the cursor is the same with either twin in the data set.
//
// The rows come from the tables the program offers its kinds from: the bar units of the
// ribbon, the price styles of the price label's popup, every window kind of "Add 2 Stack"
// (the chart factory's table), every overlay switch of the price chart's popup (the
// overlay table), every curve fit (the curve kinds' table) placed across the cursor and
// wholly after it, and the point-and-figure chart with each way of sizing its boxes: a
// kind that registers is a row at once. The sample's markups (time line, events and an
// announcement) stand on the price chart in every row.
//
// A row adds its kind as the user does with replay off and switches Replay on with the
// ribbon; the data set's bars after the cursor are replaced with the second twin's in its
// store (the store announcing the change, as after any import) and what the view shows is
// noted, then the first twin's bars are put back the same way and the view noted again.
// Each row is checked again with the whole period in view and the cursor moved from the
// chart's popup to the first bar, into the first period of the kinds' usual periods and
// to the last bar. With the cursor before the first bar, after each twin was replayed to
// its end, no label of any kind and not the heading shows a figure of a value.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "ChartFactory.h"
#include "StoredBar.h"
#include "StoredBarTree.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSWorkspace.h"
#include "ZQStore.h"
#include "ZQStoreView.h"

#include "Annotations/DCurves/DCurveKinds.h"
#include "Controls/ChartCtrl.h"
#include "Controls/ChartPFigureCtrl.h"
#include "Controls/PriceOverlays.h"
#include "Labels/GraphLabelIndicator.h"
#include "DSeries/GraphDSeriesPFigure.h"
#include "ObjectModel/EPUnits.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/GraphLegend.h"
#include "ObjectModel/VantroplotCodes.h"
#include "ObjectModel/VantroplotMenus.h"

#include <QDate>
#include <QRegularExpression>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QtTest/QTest>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

using namespace CommandWalkTest;
using namespace ShellTest;

namespace {

// The first twin: the 260 weekdays from Monday 1 September 2025, a close wandering
// round 100 in two waves, open, high, low and volume varied bar by bar.
constexpr int kTwinBars = 260;

QDate TwinDayOf(int i)
{
    return WeekdayFrom(QDate(2025, 9, 1), i);
}
double TwinDateOf(int i)
{
    return DayNumberOf(TwinDayOf(i));
}
StoredBar TwinBarOf(int i)
{
    const double close = 100.0 + 12.0 * std::sin(i / 9.0) + 4.0 * std::sin(i * 0.77) + 0.08 * i;
    const double open = close + 1.5 * std::sin(i * 1.9);
    const double high = std::max(open, close) + 0.6 + 0.5 * std::fabs(std::sin(i * 2.3));
    const double low = std::min(open, close) - 0.5 - 0.4 * std::fabs(std::cos(i * 1.1));
    const double volume = std::round(10000.0 + 4000.0 * (1.0 + std::sin(i * 0.5)) + 37.0 * (i % 11));
    return StoredBar_Make(BarPeriodStart(TwinDayOf(i), BarPeriod::Daily), open, high, low, close, volume);
}
// The second twin's bar after the cursor: only every third day is kept (and the last,
// so that both twins span the same dates), at three times the price and five times the
// volume.
std::optional<StoredBar> LaterTwinBarOf(int i)
{
    if (i % 3 != 0 && i != kTwinBars - 1)
        return std::nullopt;
    StoredBar bar = TwinBarOf(i);
    bar.dOpen *= 3.0;
    bar.dHigh *= 3.0;
    bar.dLow *= 3.0;
    bar.dClose *= 3.0;
    bar.dVolume *= 5.0;
    return bar;
}

enum class Group { Window, Curve, PFigure };

// One row: what the user adds and how.
struct TwinRow
{
    std::string name;
    Group group;
    unsigned id = 0;             // the ribbon button or popup entry
    QString keyword;             // a window kind's "Add 2 Stack" entry
    double curveAt = 0.0;        // a curve's right limit, as a share of the plot's width
};

void PrintTo(const TwinRow& r, std::ostream* os)
{
    *os << r.name;
}

// A name of letters, digits and underscores.
std::string RowName(const QString& text)
{
    std::string name;
    for (QChar c : text) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            name += char(c.unicode());
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

// The ribbon button of a curve kind, by the kind's code (the view's curve button codes).
int CurveButtonOf(unsigned code)
{
    static const std::map<unsigned, int> buttons = {{2, ChartBaseCmd::CurveLinear},
                                                    {4, ChartBaseCmd::CurvePolynomial},
                                                    {8, ChartBaseCmd::CurveExponential},
                                                    {16, ChartBaseCmd::CurveLPPLBubble},
                                                    {32, ChartBaseCmd::CurveLPPLAntiBubble}};
    const auto it = buttons.find(code);
    return it == buttons.end() ? 0 : it->second;
}

std::vector<TwinRow> WindowRows()
{
    std::vector<TwinRow> rows;
    for (const ChartKindInfo& k : ChartFactory_Kinds())
        if (k.addId != 0)
            rows.push_back({.name = std::string("window_") + k.keyword, .group = Group::Window,
                            .keyword = QString::fromLatin1(k.keyword)});
    return rows;
}

std::vector<TwinRow> CurveRows()
{
    std::vector<TwinRow> rows;
    for (int k = 0; k < DCurveKind_Count; ++k) {
        const SDCurveKind& kind = DCurveKind_Info(EDCurveKind(k));
        const std::string name = "curve_" + RowName(QString::fromLatin1(kind.kindName));
        // Its window across the cursor (from a quarter of the plot's dates before the
        // right limit), and wholly after it.
        rows.push_back({.name = name + "_across_the_cursor", .group = Group::Curve, .id = kind.code, .curveAt = 0.62});
        rows.push_back({.name = name + "_after_the_cursor", .group = Group::Curve, .id = kind.code, .curveAt = 0.93});
    }
    return rows;
}

std::vector<TwinRow> PFigureRows()
{
    std::vector<TwinRow> rows;
    // As it opens (traditional boxes; the ribbon's "Traditional" is a menu of box sizes),
    // then with percent and manual boxes.
    rows.push_back({.name = "pfigure_as_opened", .group = Group::PFigure, .id = 0});
    for (const VantroIdName& n : PFigureCmd::kIds)
        if (n.id == PFigureCmd::Percent || n.id == PFigureCmd::Manual)
            rows.push_back({.name = std::string("pfigure_") + n.name, .group = Group::PFigure, .id = unsigned(n.id)});
    rows.push_back({.name = "pfigure_price_by_volume", .group = Group::PFigure, .id = ID_PFigurePricebyVolume});
    return rows;
}

// What the view shows under replay.
struct Seen
{
    QImage picture;                  // the whole view
    QRegion free;                    // where the twins may differ: each plot after the cursor, but its labels
    QString heading;
    std::map<std::string, QString> readouts;   // by window and place
    std::map<std::string, QRect> windows;      // each window's place in the view
    std::map<std::string, QString> axes;       // each axis' range and depth, by window and axis
};

class ReplayTwinsBase : public CommandWalk
{
protected:
    // The sample with the first twin's bars, its price chart active, six months in view.
    void Open()
    {
        price = OpenSample([](const QString& ws) { PutSampleBars(ws, kTwinBars, TwinBarOf, TwinDayOf); });
        ASSERT_NE(price, nullptr);
        app->MainFrame()->resize(1800, 1300);
        price->resize(1000, 760);
        Activate(price);
        ASSERT_TRUE(ClickRibbon(ChartCmd::ID_ZOOM_6MONTHS));
        Settle();
        view = price;
        ASSERT_NE(Chart(), nullptr);
    }
    GraphForm* Form() const { return Chart()->GetGraphForm(); }
    QRect Plot() const { return Form()->GetClientRectGraph().ToQRect(); }

    void AddKind(const TwinRow& r)
    {
        switch (r.group) {
        case Group::Window:
            ASSERT_NE(AddedIndicator(price, r.keyword.toLatin1().constData()), nullptr);
            break;
        case Group::Curve: {
            const int button = CurveButtonOf(r.id);
            ASSERT_NE(button, 0) << "no ribbon button for the curve code " << r.id;
            ASSERT_TRUE(ClickRibbon(button));
            QCoreApplication::processEvents();
            const QPoint at(Plot().left() + int(Plot().width() * r.curveAt), Plot().center().y());
            QTest::mouseMove(Chart(), at);
            QTest::mousePress(Chart(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseMove(Chart(), at + QPoint(5, 0));
            QTest::mouseRelease(Chart(), Qt::LeftButton, Qt::NoModifier, at + QPoint(5, 0));
            break;
        }
        case Group::PFigure: {
            CVantroPFigureView* pf = OpenPFigure();
            ASSERT_NE(pf, nullptr);
            pf->resize(1000, 760);
            Activate(pf);
            ASSERT_TRUE(ClickRibbon(PFigureCmd::PeriodDaily));
            view = pf;
            ASSERT_NE(Chart(), nullptr);
            if (r.id == ID_PFigurePricebyVolume) {
                QMenu* menu = RightClick(Chart(), QPoint(Plot().right() - 15, Plot().top() + 15));
                ASSERT_NE(menu, nullptr);
                ChooseEntry(menu, r.id);
                menu->hide();
            } else if (r.id != 0) {
                ASSERT_TRUE(ClickRibbon(int(r.id)));
            }
            break;
        }
        }
        Settle();
    }

    // The visible chart windows of the view.
    std::vector<ChartCtrl*> Windows() const
    {
        std::vector<ChartCtrl*> shown;
        for (QWidget* w : view->findChildren<QWidget*>())
            if (auto* c = dynamic_cast<ChartCtrl*>(w); c && c->isVisible())
                shown.push_back(c);
        return shown;
    }
    static std::string NameOf(ChartCtrl* c, size_t index)
    {
        return c->GetChartType().toStdString() + "#" + std::to_string(index);
    }
    // The first x of the plot after what the bars up to the cursor draw.
    int AfterCursorX(ChartCtrl* c) const
    {
        GraphForm* form = c->GetGraphForm();
        GraphDSeries* main = c->GetMainSeries();
        if (GraphAxis* columns = form->SelectAxis(QStringLiteral("PFigure")); columns && main) {
            // The point-and-figure chart: after the column of the last bar up to the cursor.
            auto* pf = dynamic_cast<GraphDSeriesPFigure*>(main);
            double column = -1.0;
            if (pf)
                for (PFigureItem* item : pf->UnitItems<PFigureItem>(5))
                    if (item->ownDate <= cursor && item->column > -DBL_MAX)
                        column = std::max(column, item->column);
            return columns->Axis2devX(column + 1.0, 0);
        }
        GraphAxis* period = form->SelectAxis(QStringLiteral("Period"));
        return period->Axis2devX(cursor, 0) + 2 * (main ? main->BarCenterOS() : 4) + 2;
    }
    // A read-out of window `c` with the pointer at client x, amid the plot's height.
    QString ReadoutAt(ChartCtrl* c, int x)
    {
        const QRect plot = c->GetGraphForm()->GetClientRectGraph().ToQRect();
        const QPoint point(x, plot.center().y());
        QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(c->mapToGlobal(point)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(c, &move);
        Settle();
        return c->GetInspectReadout().lines.join(u'|');
    }
    Seen Look()
    {
        Seen seen;
        const std::vector<ChartCtrl*> windows = Windows();
        for (size_t k = 0; k < windows.size(); ++k) {
            ChartCtrl* c = windows[k];
            const QRect plot = c->GetGraphForm()->GetClientRectGraph().ToQRect();
            const int after = AfterCursorX(c);
            const std::string name = NameOf(c, k);
            // Over a bar well before the cursor, and past the last bar shown.
            seen.readouts[name + " before the cursor"] = ReadoutAt(c, std::max(plot.left() + 2, after - 60));
            seen.readouts[name + " after the cursor"] = ReadoutAt(c, std::min(plot.right() - 2, after + 40));
        }
        // The pointer leaves the charts; everything painted anew.
        for (ChartCtrl* c : windows) {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(c, &leave);
        }
        Settle();
        for (ChartCtrl* c : windows) {
            c->InvalidateChart();
            c->repaint();
        }
        Settle();
        if (GraphLegend* legend = Legend()) {
            legend->repaint();
            QStringList texts;
            for (const GraphLegend::DrawnText& t : legend->LastDrawnTexts())
                texts << t.text;
            seen.heading = texts.join(u'|');
        }
        seen.picture = view->grab().toImage();
        for (size_t k = 0; k < windows.size(); ++k) {
            ChartCtrl* c = windows[k];
            const QRect plot = c->GetGraphForm()->GetClientRectGraph().ToQRect();
            const int after = AfterCursorX(c);
            const QPoint origin = c->mapTo(view, QPoint(0, 0));
            seen.windows[NameOf(c, k)] = QRect(origin, c->size());
            GraphForm* form = c->GetGraphForm();
            for (int pos = form->EnumAxis(); pos;)
                if (GraphAxis* axis = form->GetNextAxis(pos))
                    seen.axes[NameOf(c, k) + " " + axis->GetTag().toStdString()] =
                        QString::asprintf("%.9g to %.9g (scaled %.9g to %.9g), margin %d", axis->GetViewLimitMin(),
                                          axis->GetViewLimitMax(), axis->ScaledLimitMin(), axis->ScaledLimitMax(),
                                          axis->GetMarginDepth());
            if (after > plot.right())
                continue;
            QRegion free(QRect(after, plot.top(), plot.right() - after + 1, plot.height()));
            for (GraphLabel* l : c->GetGraphForm()->Labels()) {
                const RECT& r = l->GetObjectRect();
                free -= QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
            }
            seen.free += free.translated(origin);
        }
        return seen;
    }
    // The view's chart as it is now: the point-and-figure view builds its charts anew
    // whenever it reads the bars again, so no pointer to one is kept across the events.
    ChartCtrl* Chart() const
    {
        if (auto* p = qobject_cast<CVantroPFigureView*>(view))
            return p->Chart();
        if (auto* p = qobject_cast<CVantroOHLCvView*>(view))
            return p->PriceChart();
        return nullptr;
    }
    GraphLegend* Legend() const
    {
        if (auto* p = qobject_cast<CVantroOHLCvView*>(view))
            return p->Legend();
        if (auto* p = qobject_cast<CVantroPFigureView*>(view))
            return p->Legend();
        return nullptr;
    }
    // The data set's bars made the second twin's (after the cursor) or the first's again,
    // through the program's store, which announces the change.
    void PutTwin(bool second)
    {
        ZQStoreView* pane = ProductStorePane();
        ASSERT_NE(pane, nullptr);
        ZQStore& store = pane->Store();
        QStringList paths;
        for (VantroRecurs r(app->m_pWorkspaceMgr->GetRoot()); !r.IsEoRecurs(); ++r) {
            for (const QString& kind : {WSKey::Charts, WSKey::PFigure})
                if (r.r_item().r_Attr().Exists(kind) && paths.size() < 2) {
                    const QString path = r.r_item().r_Attr().SelectItem(WSKey::DataSetPath).r_data().c_wstr();
                    if (!paths.contains(path))
                        paths << path;
                }
            r.Push();
        }
        ASSERT_FALSE(paths.isEmpty());
        later = 0;
        for (const QString& path : paths) {
            DovraField set = store.Root().SelectObject(path);
            ASSERT_FALSE(set.IsVoid()) << path.toStdString();
            ASSERT_TRUE(store.PageInDataset(set.GetQelpos()));
            set.DeleteWildcard(QStringLiteral("Y????"));
            int kept = 0;
            for (int i = 0; i < kTwinBars; ++i) {
                const std::optional<StoredBar> bar = !second || TwinDateOf(i) <= cursor ? std::optional(TwinBarOf(i)) : LaterTwinBarOf(i);
                if (!bar)
                    continue;
                ++kept;
                StoredBar_DeclareItem(set, TwinDayOf(i), BarPeriod::Daily).r_data() =
                    DovraData(StoredBar_Encode(*bar), DovraType_Bars);
            }
            later = kept;
            store.PageFlags(set, VantroMgr::PageModified, 0);
            store.Mgr()->TriggerUPDATE(set);
        }
        // The view reads the bars again (the point-and-figure view builds its charts anew).
        const auto bars = [&] {
            ChartCtrl* chart = Chart();
            return chart && chart->GetMainSeries() ? chart->GetMainSeries()->UnitItems(5).size() : size_t(0);
        };
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return bars() == size_t(later); }, 10000))
            << "the chart did not follow the store: " << bars() << " bars, "
            << later << " in the store";
        Settle();
    }

    // Compares what the two twins showed.
    void ExpectSame(const Seen& a, const Seen& b, const std::string& row)
    {
        std::printf("[ twins    ] %s\n", row.c_str());
        EXPECT_EQ(a.heading.toStdString(), b.heading.toStdString()) << row << ": the heading";
        for (const auto& [where, text] : a.readouts) {
            const auto it = b.readouts.find(where);
            EXPECT_EQ(text.toStdString(), it == b.readouts.end() ? std::string("(none)") : it->second.toStdString())
                << row << ": the read-out of " << where;
        }
        EXPECT_EQ(a.windows.size(), b.windows.size()) << row << ": the windows shown";
        for (const auto& [axis, range] : a.axes) {
            const auto it = b.axes.find(axis);
            EXPECT_EQ(range.toStdString(), it == b.axes.end() ? std::string("(none)") : it->second.toStdString())
                << row << ": the axis " << axis;
        }
        ASSERT_EQ(a.picture.size(), b.picture.size());
        const QRegion free = a.free.intersected(b.free);
        int differ = 0;
        QPoint first(-1, -1);
        QRect spread;
        for (int y = 0; y < a.picture.height(); ++y)
            for (int x = 0; x < a.picture.width(); ++x)
                if (a.picture.pixel(x, y) != b.picture.pixel(x, y) && !free.contains(QPoint(x, y))) {
                    if (++differ == 1)
                        first = QPoint(x, y);
                    spread |= QRect(x, y, 1, 1);
                }
        std::string window = "the view's frame";
        for (const auto& [name, place] : a.windows)
            if (place.contains(first))
                window = name + " at " + std::to_string(first.x() - place.left()) + "," + std::to_string(first.y() - place.top());
        EXPECT_EQ(differ, 0) << row << ": pixels up to the cursor differ between the twins, first in " << window << ", all within "
                             << spread.left() << "," << spread.top() << " to " << spread.right() << "," << spread.bottom()
                             << " of the view";
        if (differ && qEnvironmentVariableIsSet("VANTRO_TWINS_PNG")) {
            const QString dir = qEnvironmentVariable("VANTRO_TWINS_PNG");
            a.picture.save(dir + u'/' + QString::fromStdString(row) + QStringLiteral("_a.png"));
            b.picture.save(dir + u'/' + QString::fromStdString(row) + QStringLiteral("_b.png"));
        }
    }

    // Replay on, what the view shows with each twin compared, the first twin back and
    // replay off again (the cursor stays for the next row).
    void Check(const std::string& row)
    {
        SCOPED_TRACE(row);
        ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
        Settle();
        cursor = Chart()->GetReplayCursor();
        ASSERT_GT(cursor, TwinDateOf(20));
        ASSERT_LT(cursor, TwinDateOf(kTwinBars - 40)) << "the replay hides bars";
        ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Inspect));
        Settle();
        // Each twin seen just after the view read it from the store, so that both are
        // seen alike (a view laid out anew by the reading).
        PutTwin(true);
        if (HasFatalFailure())
            return;
        ASSERT_NE(Chart()->GetReplaySink(), 0u) << "replay is still on";
        ASSERT_EQ(Chart()->GetReplayCursor(), cursor);
        const Seen second = Look();
        PutTwin(false);
        if (HasFatalFailure())
            return;
        ASSERT_NE(Chart()->GetReplaySink(), 0u) << "replay is still on";
        ASSERT_EQ(Chart()->GetReplayCursor(), cursor);
        const Seen first = Look();
        ExpectSame(first, second, row);
        ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Inspect));
        ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
        Settle();
        EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
    }
    // The cursor moved to bar `bar` from the chart's popup ("Market Replay" > "Move" over
    // the bar, right-clicked up the plot from its bottom until the plot's own popup shows:
    // a label or a box under the pointer has a popup of its own); the last bar by steps of
    // the unit (the right arrow) from the one before it. The point-and-figure chart moves
    // to the last bar of the column under the pointer: its first column for the first bar.
    // With `anyDate` the entry is taken whatever date it names (a data set thinned there).
    void MoveCursorTo(int bar, bool anyDate = false)
    {
        const bool last = bar == kTwinBars - 1;
        int x = 0;
        if (GraphAxis* columns = Form()->SelectAxis(QStringLiteral("PFigure"))) {
            auto* pf = dynamic_cast<GraphDSeriesPFigure*>(Chart()->GetMainSeries());
            ASSERT_NE(pf, nullptr);
            double first = DBL_MAX, end = -DBL_MAX;
            for (PFigureItem* item : pf->UnitItems<PFigureItem>(5))
                if (item->column > -DBL_MAX) {
                    first = std::min(first, item->column);
                    end = std::max(end, item->column);
                }
            ASSERT_LT(first, DBL_MAX);
            const double column = last ? end - 1.0 : first;
            x = (columns->Axis2devX(column, 0) + columns->Axis2devX(column + 1.0, 0)) / 2;
        } else {
            GraphAxis* period = Form()->SelectAxis(QStringLiteral("Period"));
            ASSERT_NE(period, nullptr);
            x = period->Axis2devX(TwinDateOf(last ? bar - 1 : bar), 0);
        }
        ASSERT_GE(x, Plot().left()) << "bar " << bar << " is in view";
        ASSERT_LE(x, Plot().right()) << "bar " << bar << " is in view";
        // The entry names the date it moves to: over the bar's own pixel columns it is the bar's.
        // (A coarser unit's bar or a column holds several days: any date of it.)
        const bool pfigure = Form()->SelectAxis(QStringLiteral("PFigure")) != nullptr || Chart()->GetPUnits() != EPUnits_Day;
        const QString wanted = QStringLiteral("Move ") + TwinDayOf(last ? bar - 1 : bar).toString(QStringLiteral("yyyy-MM-dd"));
        const bool moved = ChooseMove({x, x + 1, x + 2, x + 3, x - 1}, pfigure || anyDate ? QString() : wanted);
        ASSERT_TRUE(moved) << "no Market Replay > Move offered over bar " << bar;
        Settle();
        for (int i = 0; last && i < 60 && Chart()->GetReplayCursor() < TwinDateOf(bar); ++i) {
            QTest::keyClick(Chart(), Qt::Key_Right);
            Settle();
        }
    }
    // "Market Replay" > "Move" chosen from the chart's popup at the first of the plot's
    // columns `xs` that offers it (named `wanted`, unless empty), right-clicked up the
    // plot from its bottom until the plot's own popup shows (a label or a box under the
    // pointer has a popup of its own). Whether it was chosen.
    bool ChooseMove(std::initializer_list<int> xs, const QString& wanted)
    {
        for (int x : xs) {
            for (int y = Plot().bottom() - 4; y > Plot().top() + 4; y -= 6) {
                QMenu* menu = RightClick(Chart(), QPoint(x, y));
                const QList<QAction*> entries = menu ? Commands(menu) : QList<QAction*>();
                const auto move = std::find_if(entries.begin(), entries.end(), [](QAction* a) { return IdOf(a) == ID_ReplayMove; });
                const bool chosen = move != entries.end() && (*move)->isEnabled() && (wanted.isEmpty() || (*move)->text() == wanted);
                if (chosen)
                    (*move)->trigger();
                if (menu)
                    menu->hide();
                if (chosen)
                    return true;
                if (move != entries.end())
                    break;   // the plot's popup: this column is done
            }
        }
        return false;
    }
    // The twins with the cursor near the data set's first bar, where a kind has fewer bars
    // before the cursor than its period (14, 20 and 26 are the kinds' usual ones), and at
    // its last bar, the whole period in view; the view as the row found it again after.
    void CheckPlaces(const std::string& row)
    {
        struct Place
        {
            const char* name;
            int bar;
        };
        static const Place kPlaces[] = {{"first_bar", 0}, {"fifth_bar", 4}, {"seventeenth_bar", 16}, {"last_bar", kTwinBars - 1}};
        const bool pfigure = qobject_cast<CVantroPFigureView*>(view) != nullptr;
        const bool days = !pfigure && Chart()->GetPUnits() == EPUnits_Day;
        if (!pfigure)
            ASSERT_TRUE(ClickRibbon(ChartCmd::ID_ZOOM_WHOLEPERIOD));
        ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
        Settle();
        for (const Place& p : kPlaces) {
            // The point-and-figure chart goes to its first and its last column, a coarser
            // unit to its first and its last bar.
            if (!days && p.bar != 0 && p.bar != kTwinBars - 1)
                continue;
            const std::string name = row + "_cursor_at_the_" + p.name;
            SCOPED_TRACE(name);
            MoveCursorTo(p.bar);
            if (HasFatalFailure())
                return;
            cursor = Chart()->GetReplayCursor();
            if (p.bar == kTwinBars - 1)
                ASSERT_GE(cursor, TwinDateOf(p.bar)) << "the cursor stands at the last bar";
            else if (!days)
                ASSERT_LT(cursor, TwinDateOf(40)) << "the cursor stands in the first column or bar";
            else
                ASSERT_EQ(cursor, TwinDateOf(p.bar)) << "the cursor stands at bar " << p.bar;
            ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Inspect));
            Settle();
            // Each twin replayed to its end and the cursor moved back: what was shown there
            // (where the twins differ) must leave nothing behind. (The point-and-figure
            // chart's first column and a coarser unit's first bar may reach further in the
            // second twin: they are seen as put.)
            const auto seenAfterTheEnd = [&](bool second) {
                PutTwin(second);
                if (HasFatalFailure())
                    return Seen();
                if (p.bar != kTwinBars - 1 && days) {
                    MoveCursorTo(kTwinBars - 1);
                    if (HasFatalFailure())
                        return Seen();
                    MoveCursorTo(p.bar);
                    if (HasFatalFailure())
                        return Seen();
                }
                EXPECT_EQ(Chart()->GetReplayCursor(), cursor);
                return Look();
            };
            const Seen second = seenAfterTheEnd(true);
            if (HasFatalFailure())
                return;
            const Seen first = seenAfterTheEnd(false);
            if (HasFatalFailure())
                return;
            ExpectSame(first, second, name);
            ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Inspect));
            Settle();
        }
        // The cursor back at the replay's limit (Home), replay off, the row's zoom.
        QTest::keyClick(Chart(), Qt::Key_Home);
        Settle();
        ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
        Settle();
        if (!pfigure)
            ASSERT_TRUE(ClickRibbon(ChartCmd::ID_ZOOM_6MONTHS));
        Settle();
        EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
    }
    // One row of a kind added (replay off) and checked. A curve whose window lies wholly
    // after the cursor shows nothing at all under replay: the chart looks as without it.
    void Run(const TwinRow& r)
    {
        Open();
        if (HasFatalFailure())
            return;
        const bool hidden = r.group == Group::Curve && r.curveAt > 0.75;
        QImage bare;
        if (hidden) {
            ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
            Settle();
            bare = Chart()->grab().toImage();
            const int windowStart = Plot().left() + int(Plot().width() * (r.curveAt - 0.25));
            ASSERT_GT(windowStart, Form()->SelectAxis(QStringLiteral("Period"))->Axis2devX(Chart()->GetReplayCursor(), 0) + 10)
                << "the curve's window lies after the cursor";
            ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
            Settle();
        }
        AddKind(r);
        if (HasFatalFailure())
            return;
        if (hidden) {
            ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
            Settle();
            const QImage shown = Chart()->grab().toImage();
            ASSERT_EQ(shown.size(), bare.size());
            int painted = 0;
            QPoint first(-1, -1);
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (shown.pixel(x, y) != bare.pixel(x, y) && ++painted == 1)
                        first = QPoint(x, y);
            EXPECT_EQ(painted, 0) << "the curve after the cursor is painted, first at " << first.x() << "," << first.y()
                                  << " (the plot's bottom at y " << Plot().bottom() << ")";
            ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
            Settle();
        }
        Check(r.name);
        if (HasFatalFailure())
            return;
        CheckPlaces(r.name);
    }
    // The options of a popup (its checkable entries), as offered.
    static std::vector<std::pair<unsigned, QString>> Options(QMenu* menu)
    {
        std::vector<std::pair<unsigned, QString>> entries;
        if (!menu)
            return entries;
        for (QAction* a : Commands(menu))
            if (a->isCheckable())
                entries.emplace_back(IdOf(a), a->text());
        menu->hide();
        return entries;
    }
    QMenu* LabelPopup()
    {
        GraphLabel* label = nullptr;
        for (GraphLabel* l : Form()->Labels())
            if (l->IsOwnedBy(Chart()->GetMainSeries()))
                label = l;
        if (!label)
            return nullptr;
        const RECT& box = label->GetObjectRect();
        return RightClick(Chart(), QPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
    }
    QMenu* PlotPopup() { return RightClick(Chart(), QPoint(Plot().right() - 15, Plot().top() + 15)); }
    void Choose(QMenu* menu, unsigned id)
    {
        ASSERT_NE(menu, nullptr);
        ChooseEntry(menu, id);
        menu->hide();
        Settle();
    }

    CVantroOHLCvView* price = nullptr;
    QWidget* view = nullptr;
    double cursor = 0.0;
    int later = 0;
};

class ReplayTwins : public ReplayTwinsBase, public ::testing::WithParamInterface<TwinRow>
{
};

class ReplayTwinsGroup : public ReplayTwinsBase
{
};

// A row per window kind, curve kind and way of sizing point-and-figure boxes.
TEST_P(ReplayTwins, TwinsEqualUpToTheCursorLookTheSame)
{
    Run(GetParam());
}

std::string RowParamName(const ::testing::TestParamInfo<TwinRow>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Windows, ReplayTwins, ::testing::ValuesIn(WindowRows()), RowParamName);
INSTANTIATE_TEST_SUITE_P(Curves, ReplayTwins, ::testing::ValuesIn(CurveRows()), RowParamName);
INSTANTIATE_TEST_SUITE_P(PFigure, ReplayTwins, ::testing::ValuesIn(PFigureRows()), RowParamName);

// The price chart as the sample shows it (its markups among it), then in each bar unit
// of the ribbon.
TEST_F(ReplayTwinsGroup, EveryBarUnitAndTheSampleMarkups)
{
    Open();
    if (HasFatalFailure())
        return;
    Check("sample_markups");
    if (HasFatalFailure())
        return;
    CheckPlaces("sample_markups");
    if (HasFatalFailure())
        return;
    for (const VantroIdName& n : ChartBaseCmd::kIds) {
        const std::string name = n.name;
        if (n.id < ChartBaseCmd::PeriodFirst || n.id > ChartBaseCmd::PeriodLast || name == "PeriodFirst" || name == "PeriodLast")
            continue;
        ASSERT_TRUE(ClickRibbon(n.id));
        Settle();
        Check("unit_" + name);
        if (HasFatalFailure())
            return;
        CheckPlaces("unit_" + name);
        if (HasFatalFailure())
            return;
    }
}

// Every price style of the price label's popup.
TEST_F(ReplayTwinsGroup, EveryPriceStyle)
{
    Open();
    if (HasFatalFailure())
        return;
    const auto styles = Options(LabelPopup());
    ASSERT_GE(styles.size(), 2u) << "the price label's popup offers its styles";
    for (const auto& [id, text] : styles) {
        Choose(LabelPopup(), id);
        Check("style_" + RowName(text));
        if (HasFatalFailure())
            return;
        CheckPlaces("style_" + RowName(text));
        if (HasFatalFailure())
            return;
    }
}

// Every overlay switch of the price chart's popup, each switched on, checked and off again.
TEST_F(ReplayTwinsGroup, EveryOverlay)
{
    Open();
    if (HasFatalFailure())
        return;
    int overlays = 0;
    for (const PriceOverlayRow& r : PriceOverlays_Table()) {
        if (r.kind == PriceOverlayKind::Result)
            continue;
        for (const PriceOverlayVariant& v : r.variants) {
            const std::string name = "overlay_" + RowName(QString::fromLatin1(r.switchKey)
                                                          + (r.variants.size() > 1 ? u'_' + QString::fromLatin1(v.menuText) : QString()));
            Choose(PlotPopup(), v.command);
            Check(name);
            if (HasFatalFailure())
                return;
            CheckPlaces(name);
            if (HasFatalFailure())
                return;
            Choose(PlotPopup(), v.command);
            ++overlays;
        }
    }
    EXPECT_GT(overlays, 10);
}

// The cursor at the data set's fifth bar, fewer bars before it than the MACD's, PPO's,
// PVO's, DPO's and Keltner channels' periods: their legends name each kind with no
// number ("n/a" where a value would stand) and the value axes of the windows whose scale
// follows their values span -1 to 1; at the last bar they show numbers again.
TEST_F(ReplayTwinsGroup, WithNoValueUpToTheCursorLegendsShowNoNumber)
{
    Open();
    if (HasFatalFailure())
        return;
    std::vector<ChartCtrl*> windows;
    for (const char* kind : {"MACD", "PPO", "PVO", "DPO"}) {
        windows.push_back(AddedIndicator(price, kind));
        ASSERT_NE(windows.back(), nullptr) << kind;
    }
    Choose(PlotPopup(), ID_KeltnerChannels);
    ASSERT_NE(Form()->SelectDSeries(QStringLiteral("Keltner")), nullptr);
    windows.push_back(Chart());
    Activate(price);
    ASSERT_TRUE(ClickRibbon(ChartCmd::ID_ZOOM_WHOLEPERIOD));
    ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
    Settle();
    // The legend entries (as last painted) of the windows' kinds, and their value axes.
    const auto look = [&](bool values) {
        for (ChartCtrl* c : windows) {
            c->repaint();
            const bool price = c == Chart();
            GraphDSeries* s = price ? Form()->SelectDSeries(QStringLiteral("Keltner")) : c->GetMainSeries();
            ASSERT_NE(s, nullptr);
            const std::string kind = s->GetTag().toStdString();
            for (GraphLabel* l : s->OwnLabels()) {
                auto* label = dynamic_cast<GraphLabelIndicator*>(l);
                ASSERT_NE(label, nullptr) << kind;
                QString text;
                for (const GraphLabelIndicator::Piece& p : label->LegendPieces())
                    text += p.text;
                EXPECT_EQ(text.contains(QStringLiteral("n/a")), !values) << kind << ": " << text.toStdString();
            }
            GraphAxis* axis = s->GetMapAxisY();
            ASSERT_NE(axis, nullptr);
            if (price || kind == "DPO")
                continue;   // the prices, and the DPO's fixed scale
            const bool spansOne = axis->GetViewLimitMin() == -1.0 && axis->GetViewLimitMax() == 1.0;
            EXPECT_EQ(spansOne, !values) << kind << ": " << axis->GetViewLimitMin() << " to " << axis->GetViewLimitMax();
        }
    };
    MoveCursorTo(4);
    ASSERT_EQ(Chart()->GetReplayCursor(), TwinDateOf(4));
    Settle();
    look(false);
    MoveCursorTo(kTwinBars - 1);
    ASSERT_GE(Chart()->GetReplayCursor(), TwinDateOf(kTwinBars - 1));
    Settle();
    look(true);
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

// --- Figures only where values exist ---------------------------------------------------

// One row: the price chart with what the row adds: the window kinds of "Add 2 Stack" (the
// chart factory's table), a few to a row, or every overlay switch of the price chart's
// popup with a simple and an exponential average. The price label, the sample's markups
// and the heading are in every row.
struct FigureRow
{
    std::string name;
    std::vector<QString> windows;
    bool overlays = false;
};

void PrintTo(const FigureRow& r, std::ostream* os)
{
    *os << r.name;
}

std::vector<FigureRow> FigureRows()
{
    constexpr size_t kPerRow = 5;
    std::vector<FigureRow> rows;
    std::vector<QString> kinds;
    for (const ChartKindInfo& k : ChartFactory_Kinds())
        if (k.addId != 0)
            kinds.push_back(QString::fromLatin1(k.keyword));
    for (size_t i = 0; i < kinds.size(); i += kPerRow) {
        FigureRow row{.name = "windows"};
        for (size_t j = i; j < std::min(kinds.size(), i + kPerRow); ++j) {
            row.windows.push_back(kinds[j]);
            row.name += "_" + RowName(kinds[j]);
        }
        rows.push_back(row);
    }
    rows.push_back({.name = "price_with_every_overlay", .overlays = true});
    return rows;
}

// A figure of a value standing in for no value: zero (0, 0.00, -0.000, "0" of a volume) or
// a number as large as the calculation's mark of no value.
bool IsPlaceholderFigure(const QString& figure)
{
    QString digits = figure;
    digits.remove(u',');
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok && (v == 0.0 || std::fabs(v) > 1e15);
}

std::vector<QString> PlaceholderFigures(const QString& text)
{
    // A whole number with thousands separators, or digits with decimals: "10,15,20" lists three.
    static const QRegularExpression figure(QStringLiteral("-?(\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d+)?"));
    std::vector<QString> found;
    for (auto it = figure.globalMatch(text); it.hasNext();) {
        const QString f = it.next().captured(0);
        if (IsPlaceholderFigure(f))
            found.push_back(f);
    }
    return found;
}

class ReplayFigures : public ReplayTwinsBase, public ::testing::WithParamInterface<FigureRow>
{
protected:
    // The entry `id` of the price chart's popup switched on (a checked one is left as it is).
    void SwitchOn(unsigned id)
    {
        QMenu* menu = PlotPopup();
        ASSERT_NE(menu, nullptr);
        QAction* entry = nullptr;
        for (QAction* a : Commands(menu))
            if (IdOf(a) == id)
                entry = a;
        ASSERT_NE(entry, nullptr) << id;
        if (!(entry->isCheckable() && entry->isChecked()))
            entry->trigger();
        menu->hide();
        Settle();
    }
    // Every overlay variant of the price chart's popup switched on, and a simple and an
    // exponential average of the averages' period entries (20 and 50 periods).
    void SwitchOnEveryOverlay()
    {
        for (const PriceOverlayRow& r : PriceOverlays_Table()) {
            if (r.kind == PriceOverlayKind::Result)
                continue;
            for (const PriceOverlayVariant& v : r.variants) {
                SwitchOn(v.command);
                if (HasFatalFailure())
                    return;
            }
        }
        SwitchOn(ID_SMA020);
        if (HasFatalFailure())
            return;
        SwitchOn(ID_EMA050);
    }
    // Each drawn label's legend line by window and label, and the heading's bar line, all
    // painted anew.
    std::map<std::string, QString> Lines()
    {
        std::map<std::string, QString> lines;
        const std::vector<ChartCtrl*> windows = Windows();
        for (ChartCtrl* c : windows) {
            c->InvalidateChart();
            c->repaint();
        }
        Settle();
        for (size_t k = 0; k < windows.size(); ++k) {
            int n = 0;
            for (GraphLabel* l : windows[k]->GetGraphForm()->Labels())
                if (l->GetFlags() & 0x201)
                    lines[NameOf(windows[k], k) + " label " + std::to_string(n++) + " " + l->GetUniqueTag().toStdString()] =
                        l->GetLegendLine();
        }
        if (GraphLegend* legend = Legend()) {
            legend->repaint();
            QStringList bar;
            for (const GraphLegend::DrawnText& t : legend->LastDrawnTexts())
                if (t.line == 1)
                    bar << t.text;
            lines["heading"] = bar.join(u' ');
        }
        return lines;
    }
};

// Every label shows a figure only where its value exists, and so does the heading: with
// the cursor before the data set's first bar nothing exists up to it, so no label of any
// kind (each indicator's fields, each overlay, the price label, the averages) shows a
// figure of a value and the heading shows no date and no price. Each twin is replayed to its
// last bar first (numbers everywhere) and the cursor moved back (Left from the first bar):
// what each label shows then is the same for both twins (nothing of an earlier paint is
// left), and no figure stands for the missing value (a zero or the mark of no value). In
// days, weeks and months.
TEST_P(ReplayFigures, BeforeTheFirstValueNoLabelNorTheHeadingShowsAFigure)
{
    const FigureRow& row = GetParam();
    Open();
    if (HasFatalFailure())
        return;
    for (const QString& kind : row.windows)
        ASSERT_NE(AddedIndicator(price, kind.toLatin1().constData()), nullptr) << kind.toStdString();
    if (row.overlays)
        SwitchOnEveryOverlay();
    if (HasFatalFailure())
        return;
    Activate(price);
    ASSERT_TRUE(ClickRibbon(ChartCmd::ID_ZOOM_WHOLEPERIOD));
    Settle();
    struct Unit
    {
        const char* name;
        int button;
    };
    static const Unit kUnits[] = {{"days", ChartBaseCmd::PeriodDaily},
                                  {"weeks", ChartBaseCmd::PeriodWeekly},
                                  {"months", ChartBaseCmd::PeriodMonthly}};
    for (const Unit& u : kUnits) {
        const std::string name = row.name + "_in_" + u.name;
        SCOPED_TRACE(name);
        ASSERT_TRUE(ClickRibbon(u.button));
        Settle();
        ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
        Settle();
        std::map<std::string, QString> seen[2];
        for (const bool second : {true, false}) {
            // The twin's bars from the first on (all of them lie after the cursor to come).
            cursor = TwinDateOf(0) - 1.0;
            PutTwin(second);
            if (HasFatalFailure())
                return;
            MoveCursorTo(kTwinBars - 1, true);
            if (HasFatalFailure())
                return;
            ASSERT_GE(Chart()->GetReplayCursor(), TwinDateOf(kTwinBars - 1)) << "the cursor stands at the last bar";
            MoveCursorTo(0);
            if (HasFatalFailure())
                return;
            QTest::keyClick(Chart(), Qt::Key_Left);
            Settle();
            ASSERT_LT(Chart()->GetReplayCursor(), TwinDateOf(0)) << "the cursor stands before the first bar";
            seen[second ? 1 : 0] = Lines();
        }
        const std::map<std::string, QString>& first = seen[0];
        for (const auto& [where, text] : first) {
            const auto it = seen[1].find(where);
            EXPECT_EQ(text.toStdString(), it == seen[1].end() ? std::string("(none)") : it->second.toStdString())
                << name << ": " << where << " shows a figure of what an earlier paint drew";
            for (const QString& f : PlaceholderFigures(text))
                ADD_FAILURE() << name << ": " << where << " shows " << f.toStdString() << " for no value: "
                              << text.toStdString();
        }
        EXPECT_GT(first.size(), 2u) << "labels seen";
        ASSERT_TRUE(first.count("heading"));
        EXPECT_EQ(first.at("heading").toStdString(), std::string()) << name << ": the heading with no bar drawn";
        ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
        Settle();
    }
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

std::string FigureRowName(const ::testing::TestParamInfo<FigureRow>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReplayFigures, ::testing::ValuesIn(FigureRows()), FigureRowName);

} // namespace
