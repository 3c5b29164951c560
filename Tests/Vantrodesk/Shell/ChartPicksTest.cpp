// Where two objects of the price chart overlap, one rule picks one of them, the one on
// top (a record's label over a drawing tool over a fitted curve; of two curves the one
// drawn last), whether the user left-clicks or right-clicks there: the property pane
// shows its page (a click), the popup is its own (a right click), it alone is drawn
// picked (a tool with its handles, a curve opaque with its limit lines), and the Delete
// key asks about it alone and removes it, leaving the other. The object under it may
// have been picked just before by a click where it lies alone: it lets go. Each scene
// is made as a user makes it: tools and curves armed on the ribbon and placed with the
// mouse, the record a portfolio trade loaded with the chart's "Trade Positions..." and
// shown with its label's filters.
#include "CommandWalk.h"

#include "CQelpropertiesWnd.h"
#include "CVantroOHLCvView.h"
#include "CWSExplorerView.h"
#include "FolioRecords.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"

#include "Annotations/DCurves/GraphDCurve.h"
#include "Annotations/Markups/GraphMarkupPositions.h"
#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDCurves.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QtTest/QTest>

#include <functional>
#include <memory>

namespace {

enum class Kind { Record, Tool, Curve };
enum class PickRoad { Click, Popup };

struct PickCase {
    const char* name;
    Kind top;           // what is picked
    Kind under;         // what lies under it where it is picked
    PickRoad road;          // a left click, or a right click (the popup then closed unused)
    bool underFirst;    // the object under it picked first, where it lies alone
};

void PrintTo(const PickCase& c, std::ostream* out)
{
    *out << c.name;
}

const PickCase kPicks[] = {
    {.name = "record_over_curve", .top = Kind::Record, .under = Kind::Curve, .road = PickRoad::Click, .underFirst = false},
    {.name = "record_over_tool", .top = Kind::Record, .under = Kind::Tool, .road = PickRoad::Click, .underFirst = false},
    {.name = "tool_over_curve", .top = Kind::Tool, .under = Kind::Curve, .road = PickRoad::Click, .underFirst = false},
    {.name = "curve_over_curve", .top = Kind::Curve, .under = Kind::Curve, .road = PickRoad::Click, .underFirst = false},
    {.name = "record_over_picked_curve", .top = Kind::Record, .under = Kind::Curve, .road = PickRoad::Click, .underFirst = true},
    {.name = "record_over_picked_tool", .top = Kind::Record, .under = Kind::Tool, .road = PickRoad::Click, .underFirst = true},
    {.name = "tool_over_picked_curve", .top = Kind::Tool, .under = Kind::Curve, .road = PickRoad::Click, .underFirst = true},
    {.name = "popup_record_over_curve", .top = Kind::Record, .under = Kind::Curve, .road = PickRoad::Popup, .underFirst = false},
    {.name = "popup_record_over_tool", .top = Kind::Record, .under = Kind::Tool, .road = PickRoad::Popup, .underFirst = false},
    {.name = "popup_tool_over_curve", .top = Kind::Tool, .under = Kind::Curve, .road = PickRoad::Popup, .underFirst = false},
    {.name = "popup_curve_over_curve", .top = Kind::Curve, .under = Kind::Curve, .road = PickRoad::Popup, .underFirst = false},
    {.name = "popup_record_over_picked_curve", .top = Kind::Record, .under = Kind::Curve, .road = PickRoad::Popup,
     .underFirst = true},
    {.name = "popup_record_over_picked_tool", .top = Kind::Record, .under = Kind::Tool, .road = PickRoad::Popup,
     .underFirst = true},
    {.name = "popup_tool_over_picked_curve", .top = Kind::Tool, .under = Kind::Curve, .road = PickRoad::Popup,
     .underFirst = true},
};

// The "Delete..." entry of each kind's own popup.
UINT PickDeleteIdOf(Kind kind)
{
    switch (kind) {
    case Kind::Record: return ID_ObjectDelete;
    case Kind::Tool: return ID_DToolDelete;
    case Kind::Curve: return ID_DCurveDelete;
    }
    return 0;
}

const QString kContract = QStringLiteral("N1");

class ChartPicks : public CommandWalkTest::CommandWalk, public ::testing::WithParamInterface<PickCase>
{
protected:
    void Open()
    {
        view = qobject_cast<CVantroOHLCvView*>(OpenChartWindow(false, chart));
        ASSERT_TRUE(view && chart);
        Activate(view);
        form = chart->GetGraphForm();
        plot = form->GetClientRectGraph().ToQRect();
        ASSERT_GT(plot.width(), 300);
        chart->grab();
    }
    GraphFormDCurves* Curves() const { return form->SelectDCurves(QStringLiteral("DCurves")); }
    GraphFormDTools* Tools() const { return form->SelectDTools(QStringLiteral("DTools")); }
    // A linear curve armed on the ribbon, its right limit set by a press, a short move and
    // the release in the plot; the curve placed (null when none was).
    GraphDCurve* PlaceCurve()
    {
        const int before = Curves() ? Curves()->GetCount() : 0;
        EXPECT_TRUE(ClickRibbon(ChartCmd::CurveLinear));
        Settle();
        const QPoint at(plot.left() + plot.width() * 11 / 20, plot.center().y());
        DragIn(chart, at, at + QPoint(5, 0));
        Settle();
        chart->grab();
        EXPECT_EQ(Curves()->GetCount(), before + 1) << "no curve placed";
        return Curves()->GetCount() == before + 1 ? dynamic_cast<GraphDCurve*>(Curves()->GetItem(before)) : nullptr;
    }
    // A trend line armed on the ribbon and dragged from a to b.
    GraphDItem* PlaceLine(const QPoint& a, const QPoint& b)
    {
        const int before = Tools() ? Tools()->GetCount() : 0;
        EXPECT_TRUE(ClickRibbon(ChartCmd::ToolLine));
        Settle();
        DragIn(chart, a, b);
        Settle();
        chart->grab();
        EXPECT_EQ(Tools()->GetCount(), before + 1) << "no line placed";
        return Tools()->GetCount() == before + 1 ? Tools()->GetItem(before) : nullptr;
    }
    // The middle of the curve's band in column x; y -1 when the band misses the column.
    QPoint BandAt(GraphDCurve* curve, int x) const
    {
        int first = -1, last = -1;
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            if (curve->ContextHitTest(0, QPoint(x, y), 4)) {
                first = first < 0 ? y : first;
                last = y;
            }
        return QPoint(x, first < 0 ? -1 : (first + last) / 2);
    }
    // The middle column between the curve's limits.
    static int MiddleOf(GraphDCurve* curve)
    {
        const SViewDCurve v = curve->View();
        GraphAxis* ax = curve->GetMapAxisX();
        return (ax->World2devX(v.left, 0) + ax->World2devX(v.right, 0)) / 2;
    }
    // A portfolio "Book" of one account holding a buy of 200 of the chart's stock at
    // `date` and `unitPrice`, attached from the ribbon, its trades loaded on the chart
    // from the plot's popup and shown with the label's Buy and Open filters; the record.
    const SPositionItem* LoadRecord(double date, double unitPrice)
    {
        const QString file = Path(QStringLiteral("Book.Vdeskpfo"));
        {
            std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(file, VantroMgr::ModeCreate));
            EXPECT_TRUE(mgr);
            if (!mgr)
                return nullptr;
            const DovraField root = mgr->GetRoot();
            root.r_Attr().DeclareItem(QStringLiteral("$WSFolio"));
            const DovraField account = root.r_Desc().PushBack(QStringLiteral("Acc"), DovraData(0));
            FolioDeclareAccountSkeleton(account);
            EXPECT_TRUE(FolioInsertContract(account[QStringLiteral("Transactions")],
                                            ShellTest::BuyOf200(kContract, view->StockCode(), date, unitPrice)));
            EXPECT_TRUE(mgr->Save());
        }
        {
            VantroPromptScope answers(prompt);
            prompt.AnswerFile(file);
            EXPECT_TRUE(ClickRibbon(ID_FILE_OPEN_PORTFOLIO));
            EXPECT_TRUE(VantroTest::PumpUntil([&] { return prompt.PendingAnswers() == 0; }, 10000));
        }
        Settle();
        Activate(view);
        book = nullptr;
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(QStringLiteral("WSFolio")))
            if (p && p->GetVantroMgr())
                book = p->GetVantroMgr();
        EXPECT_NE(book, nullptr);
        if (!book)
            return nullptr;
        ChooseWithPicker(chart, plot.bottomRight() - QPoint(4, 4), ID_TradePositionsLoad, book,
                         book->GetRoot()[QStringLiteral("Acc")][QStringLiteral("Transactions")]);
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return Markup() && Markup()->GetCount() == 1; }, 10000));
        GraphLabel* label = nullptr;
        for (GraphLabel* l : form->Labels())
            if (Markup() && l->GetOwnerMarkup() == Markup())
                label = l;
        EXPECT_NE(label, nullptr);
        if (!label)
            return nullptr;
        chart->grab();
        for (UINT filter : {UINT(ID_TradesBuy), UINT(ID_TradesOpen)}) {
            QMenu* popup = RightClick(chart, label->GetObjectRect().ToQRect().center());
            QAction* entry = nullptr;
            for (QAction* a : popup ? Commands(popup) : QList<QAction*>())
                if (IdOf(a) == filter)
                    entry = a;
            EXPECT_TRUE(entry && entry->isEnabled()) << filter;
            if (entry && !entry->isChecked())
                entry->trigger();
            Settle();
            chart->grab();
        }
        const SPositionItem* r = Record();
        EXPECT_TRUE(r && r->drawn) << "the record is not drawn";
        return r && r->drawn ? r : nullptr;
    }
    QImage Picture() { return chart->grab().toImage(); }
    GraphMarkupPositions* Markup() const
    {
        for (int pos = form->EnumMarkups(); pos;)
            if (auto* m = dynamic_cast<GraphMarkupPositions*>(form->GetNextMarkup(pos)))
                return m;
        return nullptr;
    }
    const SPositionItem* Record() const { return Markup() ? Markup()->Items().Find(kContract) : nullptr; }
    bool ContractKept() const
    {
        return book && FolioFindContract(book->GetRoot()[QStringLiteral("Acc")], kContract);
    }
    // The first point of `area` where `hit` is true; (-1, -1) when none.
    static QPoint FirstIn(const QRect& area, const std::function<bool(const QPoint&)>& hit)
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (hit(QPoint(x, y)))
                    return QPoint(x, y);
        return QPoint(-1, -1);
    }

    CVantroOHLCvView* view = nullptr;
    ChartCtrl* chart = nullptr;
    GraphForm* form = nullptr;
    QRect plot;
    VantroMgr* book = nullptr;
};

TEST_P(ChartPicks, TheObjectOnTopIsPickedShownAndDeleted)
{
    const PickCase& c = GetParam();
    Open();
    if (HasFatalFailure())
        return;
    GraphDCurve* curve = nullptr;
    GraphDCurve* upperCurve = nullptr;
    GraphDItem* line = nullptr;
    QPoint lineEnd(-1, -1);   // where the line's first end was placed
    const SPositionItem* record = nullptr;
    QRect box;                // the record's label
    QPoint at(-1, -1);
    const auto curveAt = [&](GraphDCurve* which) {
        return [&, which](const QPoint& p) { return which->ContextHitTest(0, p, 4) != 0; };
    };
    const auto lineAt = [&](const QPoint& p) { return line && form->SelectDTools(0, p, 1) == line; };
    const auto placeLine = [&](const QPoint& a, const QPoint& b) {
        lineEnd = a;
        line = PlaceLine(a, b);
    };
    switch (c.top) {
    case Kind::Record: {
        GraphAxis* period = form->SelectAxis(QStringLiteral("Period"));
        GraphAxis* price = form->SelectAxis(QStringLiteral("Price"));
        ASSERT_TRUE(period && price);
        QPoint anchor;
        if (c.under == Kind::Curve) {
            curve = PlaceCurve();
            ASSERT_NE(curve, nullptr);
            const QPoint band = BandAt(curve, MiddleOf(curve));
            ASSERT_GE(band.y(), 0) << "no band between the curve's limits";
            // A buy's label stands two to three of its heights (about 15 pixels) below
            // the trade's price: the price is set above the band by that much.
            anchor = band - QPoint(0, 37);
        } else {
            anchor = QPoint(plot.left() + plot.width() * 2 / 5, plot.center().y() - 40);
        }
        record = LoadRecord(period->Device2worldX(anchor.x()), price->Device2worldY(anchor.y()));
        ASSERT_NE(record, nullptr);
        box = record->hit;
        if (c.under == Kind::Tool) {
            placeLine(QPoint(box.left() - 40, box.center().y()), QPoint(box.right() + 40, box.center().y()));
            ASSERT_NE(line, nullptr);
        }
        at = FirstIn(box.adjusted(2, 2, -2, -2), [&](const QPoint& p) {
            return c.under == Kind::Curve ? curveAt(curve)(p) : lineAt(p);
        });
        ASSERT_NE(at, QPoint(-1, -1)) << "the record's label [" << box.left() << "," << box.top() << " " << box.width()
                                      << "x" << box.height() << "] does not lie over the other object";
        break;
    }
    case Kind::Tool: {
        curve = PlaceCurve();
        ASSERT_NE(curve, nullptr);
        const QPoint band = BandAt(curve, MiddleOf(curve));
        ASSERT_GE(band.y(), 0);
        placeLine(band + QPoint(-30, -60), band + QPoint(30, 60));
        ASSERT_NE(line, nullptr);
        at = FirstIn(QRect(band - QPoint(6, 12), band + QPoint(6, 12)),
                     [&](const QPoint& p) { return lineAt(p) && curveAt(curve)(p); });
        ASSERT_NE(at, QPoint(-1, -1)) << "the line does not cross the band";
        break;
    }
    case Kind::Curve: {
        curve = PlaceCurve();
        ASSERT_NE(curve, nullptr);
        upperCurve = PlaceCurve();
        ASSERT_NE(upperCurve, nullptr);
        // Placed alike, the two fit alike: the later one is drawn over the earlier.
        at = BandAt(upperCurve, MiddleOf(upperCurve));
        ASSERT_GE(at.y(), 0);
        ASSERT_TRUE(curveAt(curve)(at)) << "the curves do not overlap";
        break;
    }
    }
    // A click away first, so that nothing is in hand from the placing: the chart as it
    // shows nothing picked.
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, plot.topLeft() + QPoint(plot.width() - 3, 3));
    Settle();
    const QImage bare = Picture();
    const auto limitOf = [](GraphDCurve* which) { return which->GetMapAxisX()->World2devX(which->View().left, 0); };
    // Painted: the line's handle at its first end; the curve's limit line.
    const auto handleShown = [&](const QImage& now) {
        int changed = 0;
        for (int y = lineEnd.y() - 10; y <= lineEnd.y() + 10; ++y)
            for (int x = lineEnd.x() - 10; x <= lineEnd.x() + 10; ++x)
                changed += now.pixel(x, y) != bare.pixel(x, y);
        return changed > 0;
    };
    const auto limitShown = [&](const QImage& now, GraphDCurve* which) {
        return ColumnShare(now, plot, limitOf(which), COLORREF_ToQColor(which->DrawPen().lopnColor).rgb()) > 0.8;
    };

    if (c.underFirst) {
        // The object under it picked first by a click where it lies alone.
        QPoint alone(-1, -1);
        if (c.under == Kind::Tool)
            alone = FirstIn(QRect(QPoint(box.left() - 30, box.top()), QPoint(box.left() - 10, box.bottom())), lineAt);
        else
            for (int x = limitOf(curve) + 4; x < MiddleOf(curve) && alone.x() < 0; ++x) {
                const QPoint p = BandAt(curve, x);
                if (p.y() >= 0 && !lineAt(p) && !box.adjusted(-4, -4, 4, 4).contains(p))
                    alone = p;
            }
        ASSERT_NE(alone, QPoint(-1, -1)) << "no place where the object under lies alone";
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, alone);
        Settle();
        if (c.under == Kind::Tool) {
            ASSERT_EQ(chart->GetSelectedDTool(), line);
            ASSERT_TRUE(line->IsFocusEoD() && handleShown(Picture())) << "the line clicked alone is not drawn picked";
        } else {
            ASSERT_EQ(chart->GetSelectedDCurve(), curve);
            ASSERT_TRUE(curve->IsFocusEoD() && limitShown(Picture(), curve)) << "the curve clicked alone is not drawn picked";
        }
    }

    CQelpropertiesWnd* page = CQelpropertiesWnd::GetDefaultWnd();
    ASSERT_NE(page, nullptr);
    if (c.road == PickRoad::Click) {
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
        Settle();
        switch (c.top) {
        case Kind::Record:
            EXPECT_TRUE(page->IsPropList(Markup()->GetGUID())) << "the record's page is not shown";
            break;
        case Kind::Tool:
            EXPECT_TRUE(page->IsPropList(line->GetItemGUID())) << "the line's page is not shown";
            break;
        case Kind::Curve:
            EXPECT_TRUE(page->IsPropList(upperCurve->GetItemGUID())) << "the upper curve's page is not shown";
            break;
        }
    } else {
        // The popup at that place is the top object's own.
        QMenu* popup = RightClick(chart, at);
        ASSERT_NE(popup, nullptr);
        QList<UINT> ids;
        for (QAction* a : Commands(popup))
            ids << IdOf(a);
        popup->hide();
        Settle();
        EXPECT_TRUE(ids.contains(PickDeleteIdOf(c.top))) << "the popup is not the top object's";
        if (c.under != c.top)
            EXPECT_FALSE(ids.contains(PickDeleteIdOf(c.under))) << "the popup is the one under's";
    }
    const QImage shown = Picture();

    // It alone is picked and drawn picked.
    switch (c.top) {
    case Kind::Record:
        EXPECT_EQ(chart->GetSelectedMarkup(), Markup());
        break;
    case Kind::Tool:
        EXPECT_EQ(chart->GetSelectedDTool(), line);
        EXPECT_TRUE(line->IsFocusEoD()) << "the line is not drawn picked";
        EXPECT_TRUE(handleShown(shown)) << "the line's handle is not painted";
        break;
    case Kind::Curve:
        EXPECT_EQ(chart->GetSelectedDCurve(), upperCurve);
        EXPECT_TRUE(upperCurve->IsFocusEoD()) << "the upper curve is not drawn picked";
        EXPECT_TRUE(limitShown(shown, upperCurve)) << "the upper curve's limit line is not painted";
        break;
    }
    if (c.under == Kind::Curve) {
        EXPECT_FALSE(curve->IsFocusEoD()) << "the curve under it is drawn picked";
        EXPECT_NE(chart->GetSelectedDCurve(), curve) << "the curve under it is picked";
        if (c.top != Kind::Curve)
            EXPECT_FALSE(limitShown(shown, curve)) << "the curve under it shows its limit line";
    }
    if (c.under == Kind::Tool) {
        EXPECT_EQ(chart->GetSelectedDTool(), nullptr) << "the line under it is picked";
        EXPECT_FALSE(line->IsFocusEoD()) << "the line under it is drawn picked";
        EXPECT_FALSE(handleShown(shown)) << "the line under it shows its handle";
    }
    if (c.top != Kind::Record)
        EXPECT_EQ(chart->GetSelectedMarkup(), nullptr);

    // Delete asks about it alone, removes it and leaves the other.
    const int curves = Curves()->GetCount(), tools = Tools()->GetCount();
    const QString lineTag = line ? line->GetTag() : QString();
    const QString upperTag = upperCurve ? upperCurve->GetTag() : QString();
    const int asked = int(prompt.Questions().size());
    {
        VantroPromptScope answers(prompt);
        prompt.AnswerMessage(IDYES);
        QTest::keyClick(chart, Qt::Key_Delete);
        switch (c.top) {
        case Kind::Record:
            EXPECT_TRUE(VantroTest::PumpUntil([&] { return !ContractKept(); }, 10000)) << "the record was not deleted";
            break;
        case Kind::Tool:
            EXPECT_TRUE(VantroTest::PumpUntil([&] { return Tools()->GetCount() == tools - 1; }, 10000))
                << "the line was not deleted";
            break;
        case Kind::Curve:
            EXPECT_TRUE(VantroTest::PumpUntil([&] { return Curves()->GetCount() == curves - 1; }, 10000))
                << "the upper curve was not deleted";
            EXPECT_EQ(Curves()->GetCount() > 0 ? Curves()->GetItem(0) : nullptr, curve) << "the lower curve went";
            break;
        }
        Settle();
    }
    ASSERT_EQ(int(prompt.Questions().size()), asked + 1) << "Delete asked no question, or more than one";
    const QString caption = prompt.Questions().back().caption;
    switch (c.top) {
    case Kind::Record:
        EXPECT_FALSE(caption.startsWith(QStringLiteral("Regression Curve")) || caption.startsWith(QStringLiteral("Drawing Tool")))
            << caption.toStdString();
        break;
    case Kind::Tool:
        EXPECT_EQ(caption, QStringLiteral("Drawing Tool = ") + lineTag);
        break;
    case Kind::Curve:
        EXPECT_EQ(caption, QStringLiteral("Regression Curve = ") + upperTag);
        break;
    }
    if (c.under == Kind::Curve && c.top != Kind::Curve)
        EXPECT_EQ(Curves()->GetCount(), curves) << "the curve under it was deleted";
    if (c.under == Kind::Tool)
        EXPECT_EQ(Tools()->GetCount(), tools) << "the line under it was deleted";
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Overlaps, ChartPicks, ::testing::ValuesIn(kPicks),
                         [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

} // namespace
