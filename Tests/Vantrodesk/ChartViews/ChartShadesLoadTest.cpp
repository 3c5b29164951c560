// The shade-set load of both chart windows on a real product store and
// workspace: a shades chart's "Load..." reaches the view, the user picks a set
// in the item picker (scripted), the bands replace the chart's, every chart of
// the view that shows shades takes them, and they come back when the window is
// opened again. Items that are no shade set, bad dates and a cancel change
// nothing.
#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"

#include "../ZQStore/ZQStoreTestSupport.h"
#include "StorePicking.h"

#include "Controls/ChartPFigureCtrl.h"
#include "Controls/ChartShadesCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormShades.h"

#include "CVantroTreeCtrl.h"
#include "DovrauiDate.h"
#include "DovrauiPrompt.h"
#include "DovrauiPump.h"
#include "Qelpevent.h"
#include "VantroMgr.h"

#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using namespace ZQTest;
using namespace StorePicking;

namespace {

// Turns the stored bytes of one band into a struct the tests can compare.
ShadeItemBlob BlobOf(const DovraField& band)
{
    ShadeItemBlob b{};
    const QByteArray bytes = band.r_data().c_blob();
    // Only a blob of exactly the struct's size is copied. Any other size leaves the zeroed struct,
    // whose enabled field of 0 then fails the check for 1 in ExpectRecessions.
    if (bytes.size() == int(sizeof b))
        std::memcpy(&b, bytes.constData(), sizeof b);
    return b;
}

// Bands a chart shows in its own shades set.
int ShownBands(ChartCtrl* chart)
{
    // A result of -1 means there is no chart, form or shades set, while 0 means the set is there
    // but empty. The tests rely on that difference.
    GraphForm* form = chart ? chart->GetGraphForm() : nullptr;
    if (!form)
        return -1;
    // The set named Private is tried first, and the one named after the chart's unique tag only
    // when that is missing.
    GraphFormShades* set = form->SelectShades(QStringLiteral("Private"));
    if (!set)
        set = form->SelectShades(chart->GetUniqueTag());
    return set ? set->GetCount() : -1;
}


// The fixture keeps one good shade set, Recessions, and can open either chart window on a node
// that outlives the window. Opening the window a second time therefore tests what the first one
// saved.
class ShadesLoad : public PoliticsStore
{
protected:
    void SetUp() override
    {
        PoliticsStore::SetUp();
        // Begin and End are whole numbers in the form yyyymmdd. The charts hold day numbers
        // instead, which ExpectRecessions compares.
        m_shadeSet = NewShadeSet(QStringLiteral("Recessions"),
                                 {{"GFC", 20071201, 20090630}, {"Covid", 20200201, 20200430}});
        // Colour and description belong to the set, not to its items, yet each loaded band is
        // expected to carry this colour.
        m_shadeSet.r_Attr().DeclareItem(QStringLiteral("Color")).r_data() = DovraData(unsigned(0x00336699));
        m_shadeSet.r_Attr().DeclareItem(QStringLiteral("Description")).r_data() = QStringLiteral("Slow years");
    }
    void TearDown() override
    {
        // The shades chart was created inside the viewport of m_pfigure and registered with its
        // chart object, so it goes before that window.
        m_shades.reset();
        m_pfigure.reset();
        m_price.reset();
    }
    struct Item {
        const char* name;
        int begin;
        int end;
    };
    // The dates are written as given, with no check, so that the tests can also build sets with an
    // end of 0 or a month 13.
    DovraField NewShadeSet(const QString& name, std::initializer_list<Item> items)
    {
        DovraField set = m_store->NewMarkupSet(m_markup, ZQSKind::ShadeSet);
        EXPECT_TRUE(m_store->Rename(set, name, nullptr));
        for (const Item& i : items) {
            DovraField item = set.r_Desc().PushBack(QString::fromLatin1(i.name));
            item.DeclareItem(QStringLiteral("Begin")).r_data() = DovraData(i.begin);
            item.DeclareItem(QStringLiteral("End")).r_data() = DovraData(i.end);
        }
        return set;
    }
    // Both windows use the same price data path. The kind attribute is what differs between their
    // nodes.
    DovraField ChartNode(const QString& name, const QString& kind)
    {
        DovraField chart = m_ws->GetRoot().DeclareItem(name);
        chart.r_Attr().DeclareItem(kind);
        chart.r_Attr().DeclareItem(QStringLiteral("DataSetPath")).r_data() = QStringLiteral("Prices\\Land1\\XYZ\\ABC");
        return chart;
    }

    // The point-and-figure window with a shades chart of its own, whose saved
    // node lies in the chart node (as a chart of the window keeps it).
    CVantroPFigureView* OpenPFigure()
    {
        // A call while the window is open closes it first, the shades chart before the view, so
        // calling this twice is a close and reopen.
        m_shades.reset();
        m_pfigure.reset();
        // The node is built on the first call only. Making a new one each time would lose the
        // bands that the reopen test looks for.
        if (!m_pfChart) {
            m_pfChart = ChartNode(QStringLiteral("ABC P&F"), QStringLiteral("$PFigure"));
            m_pfChart.DeclareItem(QStringLiteral("ViewList")).r_Desc().PushBack(QStringLiteral("PFigure"));
        }
        // The view is given the workspace and the position of the chart node packed into one open
        // path, not the node itself.
        m_pfigure.reset(static_cast<CVantroPFigureView*>(
            ChartViews_OpenPFigureView(m_ws.get(), DocOpenPath(WPARAM(m_ws.get()), LPARAM(m_pfChart.GetQelpos())))));
        if (!m_pfigure)
            return nullptr;
        m_pfigure->resize(400, 300);
        auto* shades = new ChartShadesCtrl(QStringLiteral("Shades"));
        m_shades.reset(shades);
        // The shades chart is registered with the view's chart object first, then tied to its
        // saved node, and only then created in the viewport.
        m_pfigure->ChartObject().RegisterTarget(shades, QELP_REGID);
        DovraField node = m_pfChart.DeclareItem(QStringLiteral("ShadesChart"));
        shades->CreateGridProps(&m_pfigure->ChartObject(), node);
        shades->Create(ChartCtrl::Style_Child | ChartCtrl::Style_Visible, RECT{0, 0, 200, 100}, m_pfigure->viewport(),
                       30001);
        RunPosted();
        // Grabbing renders the widget into a picture, which makes it lay out and paint without
        // being shown on screen.
        m_pfigure->grab();
        return m_pfigure.get();
    }
    CVantroOHLCvView* OpenPrice()
    {
        if (!m_priceChart) {
            // The two children are the charts the price window is to show. The Shades one is what
            // PriceShades finds later.
            m_priceChart = ChartNode(QStringLiteral("ABC chart"), QStringLiteral("$Charts"));
            m_priceChart.DeclareItem(QStringLiteral("OHLCv"));
            m_priceChart.DeclareItem(QStringLiteral("Shades"));
        }
        return OpenPriceView(m_ws.get(), m_priceChart, m_price);
    }
    ChartShadesCtrl* PriceShades() const
    {
        // The walk follows the stack from its head and returns the first shades chart, or null if
        // there is none. m_price must be open.
        for (ChartCtrl* c = m_price->Stack().GetHeadChartCtrl(); c; c = c->GetNextChart())
            if (auto* s = dynamic_cast<ChartShadesCtrl*>(c))
                return s;
        return nullptr;
    }
    static QStringList BandNames(const ChartShadesCtrl* shades)
    {
        QStringList names;
        const DovraField items = shades->ShadeItems();
        // The names keep the order of the items, so comparing the lists also checks the order of
        // the bands.
        for (int i = 0; i < items.GetCount(); ++i)
            names << items.Child(i).GetName();
        return names;
    }
    // The two bands of "Recessions", with their days counted from 1899-12-30
    // (worked out with Python's date arithmetic: 2007-12-01 is day 39417,
    // 2009-06-30 day 39994, 2020-02-01 day 43862, 2020-04-30 day 43951).
    static void ExpectRecessions(const ChartShadesCtrl* shades)
    {
        // A failed ASSERT leaves only this helper, not the calling test. It keeps the loop below
        // from reading bands that are not there.
        ASSERT_EQ(BandNames(shades), (QStringList{"GFC", "Covid"}));
        const struct {
            double begin, end;
        } days[] = {{39417, 39994}, {43862, 43951}};
        for (int i = 0; i < 2; ++i) {
            const ShadeItemBlob b = BlobOf(shades->ShadeItems().Child(i));
            EXPECT_EQ(b.x0, days[i].begin) << i;
            EXPECT_EQ(b.x1, days[i].end) << i;
            EXPECT_EQ(b.colour, 0x00336699u) << i;
            EXPECT_EQ(b.enabled, 1) << i;
        }
        EXPECT_EQ(shades->GetShadesTag(), QStringLiteral("Recessions"));
        // The source is the path of the picked set in the store, and the tag above is only its
        // last part.
        EXPECT_EQ(shades->GetDataSource(), QStringLiteral("Prices\\Land1\\Politics\\Recessions"));
        EXPECT_EQ(shades->GetDescription(), QStringLiteral("Slow years"));
    }

    DovraField m_shadeSet, m_pfChart, m_priceChart;
    std::unique_ptr<CVantroPFigureView> m_pfigure;
    std::unique_ptr<ChartShadesCtrl> m_shades;
    std::unique_ptr<CVantroOHLCvView> m_price;
};

} // namespace

TEST_F(ShadesLoad, PointAndFigureWindowLoadsAPickedSetAndKeepsItAcrossReopen)
{
    CVantroPFigureView* view = OpenPFigure();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->Chart());
    // Zero and not -1: the chart already has a shades set before the load, and it is empty.
    EXPECT_EQ(ShownBands(view->Chart()), 0);

    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    // The answer has to be queued before the load, because the picker opens during it.
    prompt.AnswerDialog(Pick(m_shadeSet));
    QelpeventCapture capture;
    m_shades->OnLoadShades();   // the shades chart's "Load..."
    RunPosted();
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join(u'\n'));
    // No answer left over means the picker really was opened once.
    EXPECT_EQ(prompt.PendingAnswers(), 0);
    EXPECT_EQ(capture.Count(), 0u);
    ExpectRecessions(m_shades.get());
    // The point-and-figure chart shows the bands too.
    EXPECT_EQ(ShownBands(view->Chart()), 2);

    // Closed and opened again: the bands come from the node.
    ASSERT_TRUE(OpenPFigure());
    // This is a new shades chart on the old node, and no answer is queued for it, so its bands can
    // only come from what was saved.
    ExpectRecessions(m_shades.get());
    EXPECT_EQ(ShownBands(m_pfigure->Chart()), 2);
}

TEST_F(ShadesLoad, AnItemThatIsNoShadeSetABadDateOrACancelKeepsTheBands)
{
    ASSERT_TRUE(OpenPFigure());
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    prompt.AnswerDialog(Pick(m_shadeSet));
    // Here the handler is called directly with the handle of the shades chart, where the test
    // above went through the chart's own request.
    m_pfigure->On_CtrlShadesLoad(nullptr, WPARAM(m_shades->GetHandle()), 0);
    RunPosted();
    ExpectRecessions(m_shades.get());

    // The first item of Broken is valid and the second has no end. The whole set must be refused,
    // so Fine must not appear alone.
    const DovraField broken = NewShadeSet(QStringLiteral("Broken"), {{"Fine", 20100104, 20100301}, {"Open", 20110101, 0}});
    // 20101301 has the shape of a date, but its month is 13.
    const DovraField badMonth = NewShadeSet(QStringLiteral("BadMonth"), {{"Thirteen", 20101301, 20110101}});
    const struct {
        const char* name;
        DovraField pick;
        bool ok;
        const char* message;   // "" no event
    } cases[] = {
        {"a price data set", m_set, true, "Selected item NOT a shade data set"},
        {"a markup folder", m_markup, true, "Selected item NOT a shade data set"},
        {"an item without an end", broken, true, "Shade item [Open] of [Broken] has no valid Begin and End dates"},
        {"a month that names no day", badMonth, true, "Shade item [Thirteen] of [BadMonth] has no valid Begin and End dates"},
        {"a cancelled picker", broken, false, ""},
    };
    for (const auto& c : cases) {
        prompt.AnswerDialog(Pick(c.pick, c.ok));
        QelpeventCapture capture;
        // The result is 1 whether the pick is refused or cancelled, so the events and the bands
        // have to tell what happened.
        EXPECT_EQ(m_pfigure->On_CtrlShadesLoad(nullptr, WPARAM(m_shades->GetHandle()), 0), 1) << c.name;
        RunPosted();
        if (*c.message) {
            ASSERT_EQ(capture.Count(), 1u) << c.name;
            EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("CPFigureChartView::On_CtrlShadesLoad")) << c.name;
            EXPECT_EQ(capture.Events()[0].GetMessage(), QString::fromLatin1(c.message)) << c.name;
        } else {
            EXPECT_EQ(capture.Count(), 0u) << c.name;
        }
        // The good set was loaded before the loop, so each row must still find its two bands, in
        // the shades chart and in the point-and-figure chart.
        ExpectRecessions(m_shades.get());
        EXPECT_EQ(ShownBands(m_pfigure->Chart()), 2) << c.name;
    }
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join(u'\n'));

    // An id that names no shades chart does nothing and asks nothing.
    QelpeventCapture capture;
    // This handle belongs to a real chart of the window, but one of another kind. The next call
    // uses an id taken from no chart.
    EXPECT_EQ(m_pfigure->On_CtrlShadesLoad(nullptr, WPARAM(m_pfigure->Chart()->GetHandle()), 0), 1);
    EXPECT_EQ(m_pfigure->On_CtrlShadesLoad(nullptr, WPARAM(0x7fff0000), 0), 1);
    EXPECT_EQ(capture.Count(), 0u);
    // One question from the first load and five from the rows make 6, so the two calls above asked
    // nothing.
    EXPECT_EQ(prompt.Questions().size(), 6);
}

TEST_F(ShadesLoad, PriceWindowLoadsIntoItsShadesChartAndKeepsItAcrossReopen)
{
    ASSERT_TRUE(OpenPrice());
    ChartShadesCtrl* shades = PriceShades();
    ASSERT_NE(shades, nullptr);
    ASSERT_NE(m_price->PriceChart(), nullptr);

    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    // A wrong pick first: reported under the price window's name, nothing loaded.
    prompt.AnswerDialog(Pick(m_set));
    {
        // The block ends this capture before the good pick, which has its own and expects no
        // event.
        QelpeventCapture capture;
        shades->OnLoadShades();
        RunPosted();
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("CVantroOHLCvView::On_CtrlShadesLoad"));
        EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("Selected item NOT a shade data set"));
        // The chart had no bands before, so a refused set must leave the list empty.
        EXPECT_TRUE(BandNames(shades).isEmpty());
    }
    prompt.AnswerDialog(Pick(m_shadeSet));
    QelpeventCapture capture;
    shades->OnLoadShades();
    RunPosted();
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join(u'\n'));
    ExpectRecessions(shades);
    // The price chart in the same stack takes the bands too, although the request came from the
    // shades chart.
    EXPECT_EQ(ShownBands(m_price->PriceChart()), 2);

    ASSERT_TRUE(OpenPrice());
    // The window was opened anew, so the shades chart is looked up again and the old pointer is
    // not used any more.
    ChartShadesCtrl* reopened = PriceShades();
    ASSERT_NE(reopened, nullptr);
    ExpectRecessions(reopened);
    EXPECT_EQ(ShownBands(m_price->PriceChart()), 2);
}
