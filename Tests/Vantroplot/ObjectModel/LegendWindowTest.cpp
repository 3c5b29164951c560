// The legend window: creation, binding, sinks, both headings drawn offscreen, the
// property list, the layout notice and copy / paste.
#include "DovrauiPump.h"
#include "PumpSettled.h"
#include "CQelpropertiesWnd.h"
#include "DovraField.h"
#include "DovrauiClipboard.h"
#include "DovrauiDC.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLegend.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "Vantrohub.h"
#include "ObjectModel/VantroplotMenus.h"

#include <QAction>
#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace LegendWindowTest {

// The chart view's side: owns "ChartCtrl_Sink" and listens for layout requests.
class ViewProbe : public QelpeerTarget
{
    QELP_DECLARE_SNKMAP()

public:
    // Counts the calls and keeps the arguments of the last one, so a test can check both how often
    // the legend asked and what it sent.
    int On_Layout(DovraField* field, WPARAM wParam, LPARAM lParam)
    {
        ++calls;
        lastW = wParam;
        lastL = lParam;
        // A clone, because the field belongs to the call and may be gone when the test looks at
        // it. A null field is kept as an empty one.
        lastField = field ? field->Clone() : DovraField();
        return 1;
    }
    int calls = 0;
    WPARAM lastW = 0;
    LPARAM lastL = 0;
    DovraField lastField;
};

const Qelp_SNKMAP* ViewProbe::QelpeerSnkMap()
{
    // Names the map of the base class as parent, so calls not listed here are still looked up
    // there. It is static because callers get its address.
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_ChartCtrl, &ViewProbe::On_Layout),
    });
    return &map;
}

struct Legend : ::testing::Test
{
    ViewProbe view;
    unsigned sink = 0;
    QWidget parent;
    // Declared after the parent and therefore destroyed before it. A Qt parent deletes the
    // children it still has, so in the other order the legend would be deleted twice.
    std::unique_ptr<GraphLegend> legend;
    DovraField viewNode{QStringLiteral("Chart")};

    void SetUp() override
    {
        // The sink must exist under this very name before create() runs, because the legend finds
        // it by name and not through the fixture.
        sink = view.CreateTargetSink(QStringLiteral("ChartCtrl_Sink"));
        ASSERT_NE(sink, 0u);
        view.RegisterWithTargetSink(sink, SNK_ChartCtrl);
        legend = std::make_unique<GraphLegend>(LegendMODE_OHLCvs);
        // The legend has more than one base class. The cast picks the GraphObject one, whose
        // address need not equal that of the widget.
        view.RegisterTarget(static_cast<GraphObject*>(legend.get()));
        parent.resize(900, 100);
    }

    // Makes the window first and then binds the legend to the view node. The binding is done even
    // if the window failed; the result speaks for the window alone.
    bool create(unsigned id = 7)
    {
        const bool ok = legend->Create(GraphLegend::Style_Child | GraphLegend::Style_Visible, RECT{0, 0, 900, 48},
                                       &parent, id);
        legend->CreateGridProps(nullptr, viewNode);
        return ok;
    }

    // Lets queued sink calls run, and those they queue in turn (a marker posted behind
    // them came through): a request that would come has come.
    static void settle() { VantroTest::PumpSettled(); }

    // The texts come in the order they were drawn, which is not the order on screen: right-aligned
    // pieces are drawn from the right end inwards.
    QStringList texts() const
    {
        QStringList out;
        for (const auto& t : legend->LastDrawnTexts())
            out << t.text;
        return out;
    }
    // Looks for the whole text and gives null if it was not drawn. The pointer leads into the
    // legend's own list, so it must not be used after another paint.
    const GraphLegend::DrawnText* find(const QString& text) const
    {
        for (const auto& t : legend->LastDrawnTexts())
            if (t.text == text)
                return &t;
        return nullptr;
    }
    // The image stays at 900 by 48 whatever the size of the legend; the layout follows the size of
    // the widget. The painter is ended before the image is handed out, since an image must not be
    // passed on while it is painted on.
    QImage paint()
    {
        QImage image = Dovraui_CreateImage(900, 48);
        QPainter g(&image);
        legend->DoDraw(g);
        g.end();
        return image;
    }
    // Takes the prices as open, high, low, close, while the record holds open, close, high, low.
    // Mind the difference when adding a field.
    void setBar(double open, double high, double low, double close, double volume, double date)
    {
        // The handler gets the record by address, so it is static and stays valid after this call.
        // A later call overwrites it.
        static SLegendBar bar;
        bar = SLegendBar{0.0, open, close, high, low, volume, date};
        // Calls the handler directly and not through the sink, so the values are in place on
        // return and no pumping is needed.
        legend->On_VantroChartNotn(nullptr, 0, LPARAM(&bar));
    }
};

// --- Creation and binding -----------------------------------------------------------------

TEST_F(Legend, ConstructionDefaults)
{
    EXPECT_EQ(legend->GetObjectType(), QStringLiteral("Legend"));
    // The height before anything is measured. Creating the window replaces it, and that change
    // leads to the first layout request.
    EXPECT_EQ(legend->ReferenceHeight(), 40);
    EXPECT_EQ(legend->GetMode(), LegendMODE_OHLCvs);
    EXPECT_FALSE(legend->GetGUID().isNull());
    ASSERT_NE(legend->GetInnerForm(), nullptr);
    EXPECT_EQ(legend->GetInnerForm()->GetName(), QStringLiteral("Legend"));
    EXPECT_TRUE(legend->GetInnerForm()->IsRegistered());
    EXPECT_TRUE(GraphLegend::RegisterClassName());
    const LOGFONTcrx title = legend->GetTitleFont();
    // A negative height in a LOGFONT means the character height without internal leading: 16
    // pixels are 12 points at 96 dpi.
    EXPECT_EQ(title.font.lfHeight, -16);
    EXPECT_EQ(title.font.lfWeight, 400);
    EXPECT_EQ(title.font.lfOutPrecision, 7);
    EXPECT_EQ(title.font.lfPitchAndFamily, 2);
    EXPECT_EQ(LOGFONTW_FaceName(title.font), QStringLiteral("Arial"));
    EXPECT_EQ(title.crText, 0u);
}

TEST_F(Legend, CreateMakesTheWindowAndMeasuresTheHeading)
{
    ASSERT_TRUE(create(7));
    EXPECT_TRUE(legend->IsCreated());
    EXPECT_EQ(legend->objectName(), QStringLiteral("LegendCtrl"));
    EXPECT_EQ(legend->property("windowClass").toString(), QStringLiteral("LegendCtrl_CLASSNAME"));
    EXPECT_EQ(legend->parentWidget(), &parent);
    EXPECT_EQ(legend->geometry(), QRect(0, 0, 900, 48));
    EXPECT_EQ(legend->GetCtrlID(), 7u);
    // Shows that the legend found the view's sink by its name; it was never given the number.
    EXPECT_EQ(legend->GetChartSink(), sink);
    // Bold 12 pt over bold 8 pt at 96 dpi: well under the initial 40 pixels.
    EXPECT_GT(legend->ReferenceHeight(), 20);
    EXPECT_LT(legend->ReferenceHeight(), 40);
}

TEST_F(Legend, AChildWithoutParentFailsAndStillListens)
{
    QelpeventCapture capture;
    // Called directly instead of through create(), so no tree is bound. A child style with a null
    // parent is refused with one error event that carries a result code.
    EXPECT_FALSE(legend->Create(GraphLegend::Style_Child, RECT{0, 0, 100, 40}, nullptr, 1));
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("GraphLegend::Create"));
    EXPECT_TRUE(capture.Events()[0].HasHResult());
    EXPECT_FALSE(legend->IsCreated());
    DovraField advisor(QStringLiteral("EAdvisor"), DovraData(QStringLiteral("/scripts/Trend.pya")));
    // Posting only queues the call, so the text arrives once the loop is pumped. That it arrives
    // shows that the legend joined the sink although the window failed.
    EXPECT_EQ(view.PostQelpeerSnc(sink, SNK_CtrlEAdvisor, advisor, 0, 0), 1);
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return !legend->EAdvisor().isEmpty(); }));
    EXPECT_EQ(legend->EAdvisor(), QStringLiteral("/scripts/Trend.pya"));
}

TEST_F(Legend, FontsAreBoundUnderTheLegendAttributeOfTheViewNode)
{
    create();
    // The fonts live under an attribute of the view node, not among its items, so a walk over the
    // chart's items does not meet them.
    const DovraField item = viewNode.r_Attr().SelectItem(QStringLiteral("Legend"));
    ASSERT_TRUE(item);
    EXPECT_EQ(legend->r_Props(), item);
    const DovraField title = item.SelectItem(QStringLiteral("TitleFont"));
    const DovraField details = item.SelectItem(QStringLiteral("DetailsFont"));
    ASSERT_TRUE(title);
    ASSERT_TRUE(details);
    // A LOGFONTW of 92 bytes plus 4 bytes of colour. Other sizes are treated as damaged in the
    // tests below.
    EXPECT_EQ(title.r_data().c_size(), 96);
    // Both fonts start from the same default record, byte for byte.
    EXPECT_EQ(details.r_data().c_blob(), title.r_data().c_blob());
    // The background is the charts' shared outer brush.
    EXPECT_TRUE(legend->r_GridPropsGlobal().SelectObject(QStringLiteral("GraphForm\\OBGBrush")));
}

TEST_F(Legend, StoredFontsWinAndDamagedOnesFallBack)
{
    // The node is filled before create(), because stored values are read when the legend is bound;
    // items added later would not be taken in this way.
    DovraField item = viewNode.r_Attr().DeclareItem(QStringLiteral("Legend"));
    item.DeclareItem(QStringLiteral("TitleFont"),
                     DovrauiRecord_ToData(MakeLOGFONTcrx(-20, 400, QStringLiteral("DejaVu Sans"), RGB(0, 0, 128))));
    // 40 bytes instead of 96: the record cannot be a font.
    const char broken[40] = {};
    item.DeclareItem(QStringLiteral("DetailsFont"), DovraData(broken, sizeof broken, DovraType_Blob));
    create();
    EXPECT_EQ(legend->GetTitleFont().font.lfHeight, -20);
    EXPECT_EQ(legend->GetTitleFont().crText, RGB(0, 0, 128));
    // The default is written back over the damaged item, so the tree and the legend agree again.
    EXPECT_EQ(item.SelectItem(QStringLiteral("DetailsFont")).r_data().c_size(), 96);
    EXPECT_EQ(legend->GetDetailsFont().font.lfHeight, -16);
}

TEST_F(Legend, MarginsAndSizeMarkTheLayoutChanged)
{
    EXPECT_FALSE(legend->IsLayoutChanged());
    // Setting the margins is enough to raise the flag; no window has been created at this point.
    legend->SetMargins(60, 2, 70, 0);
    EXPECT_TRUE(legend->IsLayoutChanged());
}

// --- Sinks --------------------------------------------------------------------------------

TEST_F(Legend, LastBarRecordArrivesThroughTheChartSink)
{
    ASSERT_TRUE(create());
    // Only the address is posted, so the record must live until the queued call runs; static sees
    // to that. In the record's order 10.5 is the open and 11.75 the close.
    static SLegendBar bar{1.0, 10.5, 11.75, 12.0, 9.25, 1234567.0, 45366.0};
    EXPECT_EQ(view.PostQelpeerSnc(sink, SNK_ChartNotn, 0, LPARAM(&bar)), 1);
    // The close serves as the sign that the record has arrived; the other values are copied in the
    // same call and can be compared at once.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return legend->GetBarValues().close == 11.75; }));
    EXPECT_EQ(legend->GetBarValues().open, 10.5);
    EXPECT_EQ(legend->GetBarValues().high, 12.0);
    EXPECT_EQ(legend->GetBarValues().low, 9.25);
    EXPECT_EQ(legend->GetBarValues().volume, 1234567.0);
    EXPECT_EQ(legend->GetBarValues().date, 45366.0);
    // A null record is ignored.
    EXPECT_EQ(legend->On_VantroChartNotn(nullptr, 0, 0), 1);
    EXPECT_EQ(legend->GetBarValues().close, 11.75);
}

TEST_F(Legend, LastBarRecordAsAFieldSurvivesItsSender)
{
    ASSERT_TRUE(create());
    {
        SLegendBar bar{1.0, 20.0, 21.5, 22.0, 19.0, 500.0, 45000.0};
        // The field takes a copy of the bytes, unlike the address sent in the test before, so the
        // sender's record may be a short-lived local.
        DovraField record(QStringLiteral("OHLCv"), DovraData(&bar, sizeof bar, DovraType_Blob));
        EXPECT_EQ(view.PostQelpeerSnc(sink, SNK_ChartNotn, record, 0, 0), 1);
        bar = SLegendBar{};   // the sender's copy is gone before delivery
    }
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return legend->GetBarValues().close == 21.5; }));
    EXPECT_EQ(legend->GetBarValues().volume, 500.0);

    // A field of another size is refused with an error event; the values stay.
    const char bytes[40] = {};
    DovraField broken(QStringLiteral("OHLCv"), DovraData(bytes, sizeof bytes, DovraType_Blob));
    QelpeventCapture capture;
    // The refused record is also answered with 1. The error event, not the return value, tells
    // that it was not taken.
    EXPECT_EQ(legend->On_VantroChartNotn(&broken, 0, 0), 1);
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(legend->GetBarValues().close, 21.5);
}

TEST_F(Legend, AdvisorTextFollowsSink2847)
{
    ASSERT_TRUE(create());
    DovraField advisor(QStringLiteral("EAdvisor"), DovraData(QStringLiteral("C:\\Advisors\\Trend.pya")));
    EXPECT_EQ(legend->On_VantroChartEAdvisor(&advisor, 0, 0), 1);
    EXPECT_EQ(legend->EAdvisor(), QStringLiteral("C:\\Advisors\\Trend.pya"));
    // A null field means that no advisor runs any more and clears the text, whereas a null bar
    // record is ignored.
    EXPECT_EQ(legend->On_VantroChartEAdvisor(nullptr, 0, 0), 1);
    EXPECT_TRUE(legend->EAdvisor().isEmpty());
}

// --- Price heading ------------------------------------------------------------------------

TEST_F(Legend, PriceHeadingReadsLeftToRight)
{
    ASSERT_TRUE(create());
    // Left 60, top 3, right 70, bottom 0. With a window 900 wide the right-aligned items therefore
    // end at 830.
    legend->SetMargins(60, 3, 70, 0);
    legend->Code() = QStringLiteral("ABC");
    legend->StockName() = QStringLiteral("Abacus Holdings");
    legend->Exchange() = QStringLiteral("XASX");
    legend->CopyrightStamp() = QStringLiteral("2024 Tester");
    legend->EAdvisor() = QStringLiteral("C:\\Advisors\\Trend.pya");
    // The date is a day count: 45366 days after 30 December 1899 is 15 March 2024.
    setBar(10.5, 12.0, 9.25, 11.75, 1234567.0, 45366.0);   // 2024-03-15
    paint();
    // First the top line: three items from the left, then the stamp and the advisor from the
    // right. Then the bottom line: the date at the left and five pairs from the right, each with
    // its value drawn first and its label to the left of it. The blanks after the advisor's name
    // keep it off the stamp.
    const QStringList expected{QStringLiteral("ABC"), QStringLiteral("Abacus Holdings"), QStringLiteral("XASX"),
                               QString::fromUtf16(u"\u00A9 2024 Tester"), QStringLiteral("EA: Trend.pya  "),
                               QStringLiteral("15-Mar-2024"), QStringLiteral("1,234,567"), QStringLiteral("Volume"),
                               QStringLiteral("11.75"), QStringLiteral("Close"), QStringLiteral("9.25"),
                               QStringLiteral("Low"), QStringLiteral("12.00"), QStringLiteral("High"),
                               QStringLiteral("10.50"), QStringLiteral("Open")};
    EXPECT_EQ(texts(), expected);

    // Entries 0 to 4 are the top line and 5 to 15 the bottom line, in the order of the list above.
    // A new item shifts these numbers.
    const auto& d = legend->LastDrawnTexts();
    // Left items start at the left margin, each where the previous ends.
    EXPECT_DOUBLE_EQ(d[0].box.left(), 60.0);
    EXPECT_DOUBLE_EQ(d[1].box.left(), d[0].box.right());
    EXPECT_DOUBLE_EQ(d[2].box.left(), d[1].box.right());
    // Right items end at the right margin, each where the next begins.
    EXPECT_DOUBLE_EQ(d[3].box.right(), 900.0 - 70.0);
    EXPECT_DOUBLE_EQ(d[4].box.right(), d[3].box.left());
    EXPECT_DOUBLE_EQ(d[5].box.left(), 60.0);
    EXPECT_DOUBLE_EQ(d[6].box.right(), 830.0);
    // Starts at 7 because entry 6, the volume figure, is the one that touches the margin; the rest
    // lean on their predecessor.
    for (int i = 7; i < 16; ++i)
        EXPECT_DOUBLE_EQ(d[i].box.right(), d[i - 1].box.left()) << i;
    // The top line is centred on the top margin plus half the code's height; the
    // bottom line ends 2 pixels above the bottom.
    const double centre = 3.0 + d[0].box.height() / 2.0;
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(d[i].box.center().y(), centre, 0.01) << i;
    for (int i = 5; i < 16; ++i)
        EXPECT_DOUBLE_EQ(d[i].box.bottom(), 46.0) << i;
    // The code is the largest text; labels and values share one smaller size.
    EXPECT_GT(d[0].box.height(), d[1].box.height());
    EXPECT_GT(d[1].box.height(), d[2].box.height());
    EXPECT_DOUBLE_EQ(d[6].box.height(), d[7].box.height());
}

TEST_F(Legend, HeadingItemsStandApart)
{
    // Items drawn end to end keep a blank between their inks: at every boundary of two
    // neighbouring items a run of at least 3 ink-free columns over the line's height.
    ASSERT_TRUE(create());
    legend->Code() = QStringLiteral("XQK");
    legend->StockName() = QStringLiteral("XQK Mining");
    legend->Exchange() = QStringLiteral("ASX");
    setBar(10.5, 12.0, 9.25, 11.75, 1234567.0, 45366.0);
    const QImage image = paint();
    // The bottom line ends at 46, so a pixel in the last row holds no text and gives the colour of
    // the background.
    const QColor background = image.pixelColor(899, 47);
    // Looks at the rows from the top of the line up to but not including its bottom; one pixel of
    // another colour makes the column count as inked.
    auto blankColumn = [&](int x, const QRectF& line) {
        for (int y = int(line.top()); y < int(line.bottom()); ++y)
            if (image.pixelColor(x, y) != background)
                return false;
        return true;
    };
    const auto& d = legend->LastDrawnTexts();
    ASSERT_GE(d.size(), 3u);
    struct Boundary
    {
        const char* name;
        // Positions in the list of drawn texts, where the three left items of the top line come
        // first.
        size_t before, after;
    };
    const Boundary boundaries[] = {{"code | name", 0, 1}, {"name | exchange", 1, 2}};
    for (const Boundary& b : boundaries) {
        SCOPED_TRACE(b.name);
        // The boxes touch, so the gap must come from blank space inside them; the nine columns
        // around the shared edge are searched for it.
        const double edge = d[b.before].box.right();
        EXPECT_DOUBLE_EQ(d[b.after].box.left(), edge);
        const QRectF line = d[b.before].box.united(d[b.after].box);
        int run = 0;
        // Ink sets the run back to 0 unless it has already reached 3. Blank, blank, ink falls to
        // 0, but blank, blank, blank, ink keeps 3, so ink at the far side does not undo a gap
        // already found.
        for (int x = int(edge) - 4; x <= int(edge) + 4; ++x)
            run = blankColumn(x, line) ? run + 1 : run >= 3 ? run : 0;
        EXPECT_GE(run, 3);
    }
}

TEST_F(Legend, ANarrowWindowShortensTheLabelsThenDropsVolumeBeforeAnyPrice)
{
    // Widths are worked out from the pieces' own boxes (in full at full width, shortened
    // where the full ones do not fit), so the table holds whatever the fonts measure:
    // the date stays, the labels shorten first, Volume goes next, then the prices from
    // the outer end (Open first); a pair goes as a whole and nothing is drawn over another.
    ASSERT_TRUE(create());
    // No side margins, so the room needed is just the date plus the pairs.
    legend->SetMargins(0, 3, 0, 0);
    legend->Code() = QStringLiteral("XQK");
    legend->StockName() = QStringLiteral("XQK Mining");
    legend->Exchange() = QStringLiteral("ASX");
    setBar(131.73, 133.1, 129.05, 132.4, 1234567.0, 45366.0);
    paint();
    const QString date = QStringLiteral("15-Mar-2024");
    // Guards the pointer used in the next line, since find gives null for a text that was not
    // drawn.
    ASSERT_NE(find(date), nullptr);
    const double dateWidth = find(date)->box.width();
    // The pairs from the right end: Volume, Close, Low, High, Open, labels in full and short.
    const QStringList full{QStringLiteral("Volume"), QStringLiteral("Close"), QStringLiteral("Low"),
                           QStringLiteral("High"), QStringLiteral("Open")};
    const QStringList brief{QStringLiteral("Vol"), QStringLiteral("C"), QStringLiteral("L"), QStringLiteral("H"),
                            QStringLiteral("O")};
    // widths[k]: the width of the first k pairs from the right, as drawn now.
    auto pairWidths = [&](const QStringList& labels, int count, double* widths) {
        widths[0] = 0.0;
        for (int k = 0; k < count; ++k) {
            const int at = texts().indexOf(labels[k]);
            if (at <= 0)
                return false;
            widths[k + 1] = widths[k] + legend->LastDrawnTexts()[size_t(at)].box.width() +
                            legend->LastDrawnTexts()[size_t(at - 1)].box.width();
        }
        return true;
    };
    double fullPairs[6] = {0.0};
    ASSERT_TRUE(pairWidths(full, 5, fullPairs));
    // One pixel short of the full form: the short one, all five pairs.
    legend->resize(int(std::floor(dateWidth + fullPairs[5])) - 1, 48);
    // The window is now just too narrow for the full labels, which makes the legend draw the short
    // ones, so their widths can be measured from the boxes as well.
    paint();
    double shortPairs[6] = {0.0};
    ASSERT_TRUE(pairWidths(brief, 5, shortPairs)) << texts().join(u'|').toStdString();
    // Entry 1 holds the Volume pair alone, so taking it from the sum of all five leaves the four
    // price pairs.
    const double prices = shortPairs[5] - shortPairs[1];   // the four price pairs, short
    // The price pairs' widths from Close leftwards, short.
    auto pricesUpTo = [&](int k) { return shortPairs[k + 1] - shortPairs[1]; };
    struct Row
    {
        const char* name;
        int width;
        bool dateShown;
        const QStringList* labels;   // the labels drawn
        bool volume;
        // With -1 the labels are not checked for the row, as there is no room for the date and the
        // row makes no statement about the pairs.
        int prices;                  // price pairs shown, from Close leftwards
    };
    // Each limit is tried from both sides: rounded up, the pieces just fit; rounded down and one
    // pixel less, they do not. The rows run from wide to narrow, and each gives up one more thing
    // than the last or tests the exact fit.
    const Row rows[] = {
        {.name = "room for all in full", .width = int(std::ceil(dateWidth + fullPairs[5])), .dateShown = true,
         .labels = &full, .volume = true, .prices = 4},
        {.name = "Open would touch the date in full", .width = int(std::floor(dateWidth + fullPairs[5])) - 1,
         .dateShown = true, .labels = &brief, .volume = true, .prices = 4},
        {.name = "room for the short prices only", .width = int(std::ceil(dateWidth + prices)), .dateShown = true,
         .labels = &brief, .volume = false, .prices = 4},
        {.name = "Open would touch the date", .width = int(std::floor(dateWidth + prices)) - 1, .dateShown = true,
         .labels = &brief, .volume = false, .prices = 3},
        {.name = "room for Close", .width = int(std::ceil(dateWidth + pricesUpTo(1))), .dateShown = true,
         .labels = &brief, .volume = false, .prices = 1},
        {.name = "Close would touch the date", .width = int(std::floor(dateWidth + pricesUpTo(1))) - 1,
         .dateShown = true, .labels = &brief, .volume = false, .prices = 0},
        {.name = "narrower than the date", .width = int(std::floor(dateWidth)) - 1, .dateShown = false,
         .labels = nullptr, .volume = false, .prices = -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        legend->resize(row.width, 48);
        paint();
        const auto& d = legend->LastDrawnTexts();
        // Holds for every row: the boxes stay inside the window and no two of them overlap,
        // whatever was left out to get there.
        for (size_t a = 0; a < d.size(); ++a) {
            EXPECT_GE(d[a].box.left(), 0.0) << d[a].text.toStdString();
            EXPECT_LE(d[a].box.right(), double(row.width)) << d[a].text.toStdString();
            for (size_t b = a + 1; b < d.size(); ++b)
                EXPECT_FALSE(d[a].box.intersects(d[b].box)) << d[a].text.toStdString() << " / " << d[b].text.toStdString();
        }
        const QStringList t = texts();
        EXPECT_EQ(t.contains(date), row.dateShown);
        for (const QStringList* labels : {&full, &brief})
            for (int k = 0; k < 5; ++k) {
                // Looks for an entry equal to the label, not for a part of one, so the short "C"
                // is not found inside "Close".
                const int at = t.indexOf((*labels)[k]);
                if (row.prices >= 0) {
                    // The pointers tell which set of labels the row expects; the other set must be
                    // absent. Position 0 is Volume, which has its own column. With prices at 3,
                    // positions 1 to 3 (Close, Low, High) are shown and 4 (Open) is not.
                    const bool expected = labels == row.labels && (k == 0 ? row.volume : k <= row.prices);
                    EXPECT_EQ(at >= 0, expected) << (*labels)[k].toStdString() << " in " << t.join(u'|').toStdString();
                }
                if (at >= 0) {   // a label always follows its value
                    ASSERT_GT(at, 0);
                    // The entry before a label must be a figure. Another label there would mean
                    // that a pair had lost its value.
                    EXPECT_FALSE(full.contains(t[at - 1]) || brief.contains(t[at - 1])) << (*labels)[k].toStdString();
                }
            }
    }
    // Only pieces of one line meet: in a heading so low that the code's box reaches into
    // the bottom line's, the date under the code is still drawn.
    legend->resize(900, 30);
    paint();
    ASSERT_NE(find(QStringLiteral("XQK")), nullptr);
    ASSERT_NE(find(date), nullptr);
    // Makes sure that the window is low enough for the two boxes to overlap; otherwise the checks
    // around it would pass without testing anything.
    EXPECT_TRUE(find(QStringLiteral("XQK"))->box.intersects(find(date)->box)) << "the case is not met";
    EXPECT_EQ(find(QStringLiteral("XQK"))->line, 0);
    EXPECT_EQ(find(date)->line, 1);
}

TEST_F(Legend, ValuesThatDoNotExistOmitTheirPairAndEmptyTextsTheirItems)
{
    ASSERT_TRUE(create());
    legend->Code() = QStringLiteral("ABC");
    // kCalcNone marks a value that does not exist. Open and volume are left out with their labels,
    // while the other three pairs stay.
    setBar(kCalcNone, 12.0, 9.25, 11.75, kCalcNone, 45366.0);
    paint();
    const QStringList t = texts();
    EXPECT_FALSE(t.contains(QStringLiteral("Open")));
    EXPECT_FALSE(t.contains(QStringLiteral("Volume")));
    EXPECT_TRUE(t.contains(QStringLiteral("High")));
    // Without an advisor the whole item is dropped, not just its name.
    EXPECT_FALSE(t.contains(QStringLiteral("EA: ")));
    for (const QString& s : t)
        EXPECT_FALSE(s.startsWith(QChar(0x00A9))) << "no stamp set";
    // Zero values are shown.
    setBar(0.0, 0.0, 0.0, 0.0, 0.0, 45366.0);
    paint();
    // Takes what follows the date, so the top line does not matter here. The volume is written
    // without decimals and the prices with two, and a zero counts as a value like any other.
    EXPECT_EQ(texts().mid(texts().indexOf(QStringLiteral("15-Mar-2024")) + 1),
              (QStringList{QStringLiteral("0"), QStringLiteral("Volume"), QStringLiteral("0.00"),
                           QStringLiteral("Close"), QStringLiteral("0.00"), QStringLiteral("Low"),
                           QStringLiteral("0.00"), QStringLiteral("High"), QStringLiteral("0.00"),
                           QStringLiteral("Open")}));
}

// A paint that drew no bar (nothing up to the replay cursor, nothing in the window) posts a
// record of no values: the heading's bar line shows no date and no figure, before the first
// record as after one.
TEST_F(Legend, ARecordOfNoBarLeavesTheBarLineEmpty)
{
    ASSERT_TRUE(create());
    legend->Code() = QStringLiteral("ABC");
    const auto barLine = [&] {
        paint();
        QStringList line;
        for (const auto& t : legend->LastDrawnTexts())
            if (t.line == 1)
                line << t.text;
        return line;
    };
    EXPECT_EQ(barLine(), QStringList()) << "before any record";
    setBar(10.5, 12.0, 9.25, 11.75, 1234567.0, 45366.0);
    // One date and two texts for each of the five pairs: 1 + 5 * 2 = 11.
    EXPECT_EQ(barLine().size(), 11) << "the date and five pairs";
    static SLegendBar none;
    // A default record holds no values and no date, which differs from a record of zeros: that one
    // would be drawn as 0.00.
    none = SLegendBar{};
    legend->On_VantroChartNotn(nullptr, 0, LPARAM(&none));
    EXPECT_EQ(barLine(), QStringList()) << "after a paint that drew no bar";
    // The top line does not depend on the bar, so the code is still drawn.
    EXPECT_TRUE(texts().contains(QStringLiteral("ABC")));
}

TEST_F(Legend, AdvisorPathsShowTheirFileNameOnly)
{
    ASSERT_TRUE(create());
    // Both kinds of slash end the folder part on every platform, and a name without a folder is
    // shown as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Advisors\\Trend.pya", "EA: Trend.pya  "},
        {"/home/user/advisors/Trend.pya", "EA: Trend.pya  "},
        {"Trend.pya", "EA: Trend.pya  "},
    };
    for (const auto& [path, text] : cases) {
        legend->EAdvisor() = QString::fromLatin1(path);
        paint();
        EXPECT_NE(find(QString::fromLatin1(text)), nullptr) << path;
    }
}

TEST_F(Legend, AModeOutsideTheRangeDrawsNothingOnceThenThePriceHeading)
{
    ASSERT_TRUE(create());
    legend->Code() = QStringLiteral("ABC");
    // 9 is no mode of the legend. The next paint draws no text and sets the mode back to the price
    // heading, so the state repairs itself within one paint.
    legend->SetMode(9);
    paint();
    EXPECT_TRUE(legend->LastDrawnTexts().empty());
    EXPECT_EQ(legend->GetMode(), LegendMODE_OHLCvs);
    paint();
    EXPECT_EQ(texts().value(0), QStringLiteral("ABC"));
}

TEST_F(Legend, PaintedWindowHasInkOnlyInsideItsTexts)
{
    ASSERT_TRUE(create());
    legend->SetMargins(10, 2, 10, 0);
    legend->Code() = QStringLiteral("ABC");
    legend->StockName() = QStringLiteral("Abacus");
    setBar(10.5, 12.0, 9.25, 11.75, 1000.0, 45366.0);
    // Goes through the widget's own painting instead of DoDraw, so the path from the paint event
    // to the heading is covered too.
    const QImage image = legend->grab().toImage();
    ASSERT_EQ(image.size(), QSize(900, 48));
    ASSERT_FALSE(legend->LastDrawnTexts().empty());
    int ink = 0;
    int stray = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Pixels lighter than the middle grey count as background, which lets the faint edges
            // of antialiased letters pass.
            if (qGray(image.pixel(x, y)) > 128)
                continue;
            ++ink;
            bool inBox = false;
            // Each box is widened by one pixel for smoothing at its edges, and the centre of the
            // pixel is tested, hence the added 0.5.
            for (const auto& t : legend->LastDrawnTexts())
                inBox = inBox || t.box.adjusted(-1, -1, 1, 1).contains(QPointF(x + 0.5, y + 0.5));
            if (!inBox)
                ++stray;
        }
    // An empty picture would have no stray ink either; this makes sure that text was really drawn.
    EXPECT_GT(ink, 100);
    EXPECT_EQ(stray, 0);
    for (const auto& t : legend->LastDrawnTexts())
        EXPECT_TRUE(QRectF(0, 0, 900, 48).contains(t.box)) << t.text.toStdString() << " " << t.box.left() << "," << t.box.top() << " " << t.box.width() << "x" << t.box.height();
}

TEST_F(Legend, AnEnabledOuterBrushFillsTheBackground)
{
    ASSERT_TRUE(create());
    // The brush is a shared setting of the charts and not one of the legend's own, so it is found
    // among the globals.
    DovraField brush = legend->r_GridPropsGlobal().SelectObject(QStringLiteral("GraphForm\\OBGBrush"));
    ASSERT_TRUE(brush);
    DovraField edit(QStringLiteral("OBGBrush"), DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, RGB(0, 0, 255), 0, 255, 1)));
    // The inner form takes edits of the brush; the legend then paints its background with what the
    // form holds.
    ASSERT_EQ(legend->GetInnerForm()->UpdateGridProps(edit, 1), 1);
    QImage image = Dovraui_CreateImage(900, 48);
    {
        // The scope ends the painter before the picture is read below.
        QPainter g(&image);
        legend->DoDraw(g);
    }
    EXPECT_EQ(image.pixelColor(450, 24), QColor(0, 0, 255));   // COLORREF 0x00FF0000 is blue
}

// --- Scan heading -------------------------------------------------------------------------

TEST_F(Legend, ScanHeadingShowsTheScanSettings)
{
    // The mode is set before the window is created, so already the first measurement works on the
    // scan heading.
    legend->SetMode(LegendMODE_Scan);
    ASSERT_TRUE(create());
    legend->Code() = QStringLiteral("XYZ");
    legend->ChartDescription() = QStringLiteral("Breakout scan");
    legend->EScannerScript() = QStringLiteral("Breakout.pys");
    legend->RefDate() = COleDateTime(2023, 1, 31, 0, 0, 0);
    legend->LBPeriods() = 20;
    legend->Units() = EPUnits_Week;
    legend->DataSetName() = QStringLiteral("ASX\\Industrials");
    paint();
    // Right-aligned pairs are drawn value first (script, then "EScanner:"), the settings from the
    // left caption first ("Ref Date:", then the date). No stamp is set, so the script itself ends
    // at the right edge.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("XYZ"), QStringLiteral("Breakout scan"), QStringLiteral("Breakout.pys"),
                                    QStringLiteral("EScanner:"), QStringLiteral("Ref Date:"), QStringLiteral("31-Jan-2023"),
                                    QStringLiteral("LBPeriods:"), QStringLiteral("20"), QStringLiteral("Units:"),
                                    QStringLiteral("Week"), QStringLiteral("ASX\\Industrials"), QStringLiteral("OHLCvsDSet:")}));
    const auto& d = legend->LastDrawnTexts();
    EXPECT_DOUBLE_EQ(d[2].box.right(), 900.0);
    EXPECT_DOUBLE_EQ(d[3].box.right(), d[2].box.left());
    // The data set is the right-hand item of the bottom line and ends at the edge just as the
    // script does above it.
    EXPECT_DOUBLE_EQ(d[10].box.right(), 900.0);
}

TEST_F(Legend, ScanHeadingWithoutReferenceDateShowsToday)
{
    legend->SetMode(LegendMODE_Scan);
    ASSERT_TRUE(create());
    legend->CopyrightStamp() = QStringLiteral("Me");
    paint();
    // The C locale gives English month names whatever the language of the machine, in the same
    // form as the heading.
    const QString today = QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd-MMM-yyyy"));
    const QStringList t = texts();
    // Its place is looked up rather than assumed, because the empty texts of this heading change
    // the numbering. The date follows its caption.
    const int at = t.indexOf(QStringLiteral("Ref Date:"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(t.value(at + 1), today);
    // The stamp ends at the right edge and the script stands left of it.
    const GraphLegend::DrawnText* stamp = find(QString::fromUtf16(u"\u00A9 Me"));
    const GraphLegend::DrawnText* caption = find(QStringLiteral("EScanner:"));
    ASSERT_NE(stamp, nullptr);
    ASSERT_NE(caption, nullptr);
    EXPECT_DOUBLE_EQ(stamp->box.right(), 900.0);
    EXPECT_LE(caption->box.right(), stamp->box.left());
}

// --- Properties and layout ----------------------------------------------------------------

TEST_F(Legend, PropertiesShowBothFontsOnce)
{
    // Constructing the pane is enough for the legend to find it; the test does not set a default
    // pane itself.
    CQelpropertiesWnd pane;
    ASSERT_TRUE(create());
    legend->OnLegendProperties();
    EXPECT_TRUE(pane.IsPropList(legend->GetGUID()));
    EXPECT_EQ(pane.GetComboTag(), QStringLiteral("Chart Legend"));
    CMFCPropertyGridProperty* heading = pane.FindRow(QStringLiteral("Legend"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->GetDescription(), QStringLiteral("Legend cosmetic settings"));
    CMFCPropertyGridProperty* title = pane.FindRow(QStringLiteral("Label Font"));
    CMFCPropertyGridProperty* details = pane.FindRow(QStringLiteral("Details Font"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(title->GetDescription(), QStringLiteral("Font to be used for Labelling"));
    // The row is tied to the legend's own tree item, not to a copy of the font.
    EXPECT_EQ(title->GetBoundField(), legend->r_Props().SelectItem(QStringLiteral("TitleFont")));
    EXPECT_EQ(details->GetBoundField(), legend->r_Props().SelectItem(QStringLiteral("DetailsFont")));
    // Shown already: a second request leaves the list as it is.
    pane.AddGroup_HEADING(nullptr, QStringLiteral("Sentinel"), QString());
    // The extra group added just before would vanish if the list were built again, so its presence
    // shows that the second request did nothing.
    legend->OnLegendProperties();
    EXPECT_NE(pane.FindRow(QStringLiteral("Sentinel")), nullptr);
}

TEST_F(Legend, TitleFontEditsPostOneLayoutRequestPerHeightChange)
{
    CQelpropertiesWnd pane;
    ASSERT_TRUE(create(7));
    // The request of the first measurement is queued by create(); it is let through here so that
    // it is not mistaken for the result of the edit below.
    settle();
    const int initial = view.calls;   // the first measure left 40 pixels: one request
    EXPECT_EQ(initial, 1);
    ASSERT_TRUE(view.lastField);
    EXPECT_EQ(view.lastField.GetName(), QStringLiteral("ChartCtrl"));
    EXPECT_TRUE(view.lastField.Exists(QStringLiteral("RecalcLayout")));
    // The request names its sender by the widget's address and its control id. The cast matters,
    // as another base of the legend can have another address.
    EXPECT_EQ(view.lastW, WPARAM(static_cast<QWidget*>(legend.get())));
    EXPECT_EQ(view.lastL, LPARAM(7));

    legend->OnLegendProperties();
    WPARAM w = 0;
    LPARAM l = 0;
    Qelprops_GUIDToParams(legend->GetGUID(), w, l);
    const int before = legend->ReferenceHeight();
    DovraField edit(QStringLiteral("TitleFont"),
                    DovrauiRecord_ToData(MakeLOGFONTcrx(-32, 400, QStringLiteral("Arial"), RGB(0, 0, 0))));
    // Twice the character height of the default makes the heading higher. That change of height,
    // not the edit as such, is what sends the request.
    EXPECT_EQ(legend->On_VantroProperties(&edit, w, l), 1);
    EXPECT_EQ(legend->GetTitleFont().font.lfHeight, -32);
    EXPECT_GT(legend->ReferenceHeight(), before);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return view.calls == initial + 1; }));

    // The same height again: no request.
    legend->RecalcLayout(0);
    // The same font again is taken, hence 1, but the measured height stays the same.
    EXPECT_EQ(legend->On_VantroProperties(&edit, w, l), 1);
    // That nothing came can be said only after the queue has run empty.
    settle();
    EXPECT_EQ(view.calls, initial + 1);
}

TEST_F(Legend, PropertyEditsOfOtherListsOrOfTheWrongSizeAreNotTaken)
{
    ASSERT_TRUE(create());
    DovraField edit(QStringLiteral("TitleFont"),
                    DovrauiRecord_ToData(MakeLOGFONTcrx(-30, 400, QStringLiteral("Arial"), RGB(0, 0, 0))));
    // No pane: 0.
    EXPECT_EQ(legend->On_VantroProperties(&edit, 0, 0), 0);
    // From here on a pane exists, but it does not show the legend's list yet.
    CQelpropertiesWnd pane;
    // Another list's edit: taken as handled, applied nowhere.
    WPARAM w = 0;
    LPARAM l = 0;
    Qelprops_GUIDToParams(QUuid::createUuid(), w, l);
    // The answer 1 says that the edit is dealt with and not that it was applied; the font below
    // has kept its height.
    EXPECT_EQ(legend->On_VantroProperties(&edit, w, l), 1);
    EXPECT_EQ(legend->GetTitleFont().font.lfHeight, -16);
    // A font record of the wrong size is refused with an error event.
    legend->OnLegendProperties();
    Qelprops_GUIDToParams(legend->GetGUID(), w, l);
    // 92 bytes are a plain LOGFONTW without the 4 bytes of colour, so near the right size that
    // only an exact comparison catches it.
    const char bytes[92] = {};
    DovraField bad(QStringLiteral("DetailsFont"), DovraData(bytes, sizeof bytes, DovraType_Blob));
    QelpeventCapture capture;
    // A refused record is answered with 1 as well; the event is the sign of the refusal.
    EXPECT_EQ(legend->On_VantroProperties(&bad, w, l), 1);
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(legend->GetDetailsFont().font.lfHeight, -16);
}

TEST_F(Legend, AnEditOfAnotherListIsNotTakenEvenWhileThePaneShowsTheLegend)
{
    ASSERT_TRUE(create());
    CQelpropertiesWnd pane;
    legend->OnLegendProperties();
    ASSERT_TRUE(pane.IsPropList(legend->GetGUID()));
    WPARAM w = 0;
    LPARAM l = 0;
    // A new GUID belongs to no list. What decides is the GUID sent with the edit, not which list
    // the pane happens to show.
    Qelprops_GUIDToParams(QUuid::createUuid(), w, l);
    DovraField edit(QStringLiteral("TitleFont"),
                    DovrauiRecord_ToData(MakeLOGFONTcrx(-30, 400, QStringLiteral("Arial"), RGB(0, 0, 0))));
    EXPECT_EQ(legend->On_VantroProperties(&edit, w, l), 1);
    EXPECT_EQ(legend->GetTitleFont().font.lfHeight, -16);
    // The legend's own list: taken.
    Qelprops_GUIDToParams(legend->GetGUID(), w, l);
    // The very same edit is applied once it carries the legend's GUID, so the GUID alone made the
    // difference.
    EXPECT_EQ(legend->On_VantroProperties(&edit, w, l), 1);
    EXPECT_EQ(legend->GetTitleFont().font.lfHeight, -30);
}

// --- Menu, commands, clipboard ------------------------------------------------------------

TEST_F(Legend, MenuResourceHoldsCopyPasteAndProperties)
{
    std::unique_ptr<QMenu> menu(Vantroplot_LoadMenu(IDR_LEGEND_MENU, legend.get()));
    ASSERT_TRUE(menu);
    // The resource has an outer menu whose first entry is the popup; its actions are the ones the
    // user sees.
    QMenu* popup = VantroMenu_SubMenu(menu.get(), 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QStringLiteral("Legend(0)"));
    const QList<QAction*> a = popup->actions();
    ASSERT_EQ(a.size(), 4);
    // The numbers are the command ids by which an action finds its handler, so changing one here
    // or there breaks the link.
    EXPECT_EQ(VantroAction_Id(a[0]), 33182u);
    EXPECT_EQ(a[0]->text(), QStringLiteral("Copy"));
    EXPECT_EQ(VantroAction_Id(a[1]), 33183u);
    EXPECT_EQ(a[1]->text(), QStringLiteral("Paste"));
    EXPECT_TRUE(a[2]->isSeparator());
    EXPECT_EQ(VantroAction_Id(a[3]), 32787u);
    EXPECT_EQ(a[3]->text(), QStringLiteral("Properties"));
    // An id without a menu gives null, so callers have to test the result.
    EXPECT_EQ(Vantroplot_LoadMenu(1, nullptr), nullptr);
}

TEST_F(Legend, PropertiesCommandOpensTheList)
{
    CQelpropertiesWnd pane;
    ASSERT_TRUE(create());
    // 32787 is the id of the Properties entry in the legend's menu. Enabling and running are asked
    // for separately, as a menu does.
    EXPECT_TRUE(Vantro_UpdateCommand(legend.get(), 32787).IsEnabled());
    EXPECT_TRUE(Vantro_ExecuteCommand(legend.get(), 32787));
    EXPECT_TRUE(pane.IsPropList(legend->GetGUID()));
}

TEST_F(Legend, CopyAndPasteCarryTheFonts)
{
    ASSERT_TRUE(create());
    // This stays linked to the tree item: the assignment in the next line changes the legend's
    // stored font, which the copy then carries. A detached value would leave the old font on the
    // clipboard.
    DovraData title = legend->r_Props().SelectItem(QStringLiteral("TitleFont")).r_data();
    title = DovrauiRecord_ToData(MakeLOGFONTcrx(-22, 700, QStringLiteral("DejaVu Sans"), RGB(0, 100, 0)));
    legend->OnObjectCopy();
    EXPECT_EQ(GraphObject::LastCopiedKind(), QStringLiteral("Chart"));
    EXPECT_EQ(GraphObject::LastCopiedText(), QStringLiteral("Legend"));

    // A second legend that has a tree but no window; pasting needs just the bound settings.
    GraphLegend other(LegendMODE_OHLCvs);
    DovraField otherNode(QStringLiteral("Other"));
    other.CreateGridProps(nullptr, otherNode);
    VantroCmdUI ui(ID_ObjectPaste);
    // Sets both the state and the wording of the command from what was copied last: kind Chart
    // with text Legend is what a legend can take.
    other.OnUpdateObjectPaste(ui);
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_EQ(ui.GetText(), QStringLiteral("Paste (Chart Legend)"));
    QelpeventCapture capture;
    other.OnObjectPaste();
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(other.GetTitleFont().font.lfHeight, -22);
    EXPECT_EQ(other.GetTitleFont().crText, RGB(0, 100, 0));
    // The pasted font reaches the tree of the second legend too, byte for byte, so it would be
    // saved with it.
    EXPECT_EQ(otherNode.r_Attr().SelectItem(QStringLiteral("Legend")).SelectItem(QStringLiteral("TitleFont")).r_data().c_blob(),
              DovrauiRecord_Encode(MakeLOGFONTcrx(-22, 700, QStringLiteral("DejaVu Sans"), RGB(0, 100, 0))));
}

TEST_F(Legend, PasteCommandTextsByCopiedKind)
{
    DovraField props(QStringLiteral("Props"));
    // The kind selects the word before the copied text, and a kind without a word of its own, such
    // as Axis, leaves the plain command. All of them stay disabled, because none is a copied
    // legend.
    const std::pair<const char*, const char*> cases[] = {
        {"GraphLabel", "Paste (Label CCI)"},
        {"GraphDTools", "Paste (DTools CCI)"},
        {"GraphDCurve", "Paste (DCurve CCI)"},
        {"Chart", "Paste (Chart CCI)"},
        {"Axis", "Paste"},
    };
    for (const auto& [kind, text] : cases) {
        ASSERT_EQ(legend->Copy2Clipboard(QString::fromLatin1(kind), QStringLiteral("CCI"), props), 1);
        VantroCmdUI ui(ID_ObjectPaste);
        legend->OnUpdateObjectPaste(ui);
        EXPECT_FALSE(ui.IsEnabled()) << kind;
        EXPECT_EQ(ui.GetText(), QString::fromLatin1(text)) << kind;
    }
}

TEST_F(Legend, ATreeOfAnotherKindChangesNothing)
{
    ASSERT_TRUE(create());
    // The name Chart fits, but the data says Axis. Both have to match, or a font of an axis,
    // stored under the same key, would end up in the legend.
    DovraField axis(QStringLiteral("Chart"), DovraData(QStringLiteral("Axis")));
    axis.DeclareItem(QStringLiteral("TitleFont"),
                     DovrauiRecord_ToData(MakeLOGFONTcrx(-40, 400, QStringLiteral("Arial"), RGB(0, 0, 0))));
    // Called directly, a tree that does not fit is passed over quietly; the command further down
    // reports it.
    legend->PasteGridProps(axis, 0);
    EXPECT_EQ(legend->GetTitleFont().font.lfHeight, -16);

    // Through the clipboard it is refused with an error event.
    const UINT format = Vantro_RegisterClipboardFormat(GraphObject::ClipboardFormatName());
    ASSERT_TRUE(Vantro_Copy2Clipboard(nullptr, format, axis));
    QelpeventCapture capture;
    legend->OnObjectPaste();
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("GraphLegend::OnObjectPaste"));
    EXPECT_EQ(legend->GetTitleFont().font.lfHeight, -16);
}

TEST_F(Legend, APastedFontOfTheWrongSizeIsRefused)
{
    ASSERT_TRUE(create());
    DovraField tree(QStringLiteral("Chart"), DovraData(QStringLiteral("Legend")));
    // 64 bytes instead of the 96 of a font record.
    const char bytes[64] = {};
    tree.DeclareItem(QStringLiteral("TitleFont"), DovraData(bytes, sizeof bytes, DovraType_Blob));
    tree.DeclareItem(QStringLiteral("DetailsFont"),
                     DovrauiRecord_ToData(MakeLOGFONTcrx(-9, 400, QStringLiteral("Arial"), RGB(0, 0, 0))));
    QelpeventCapture capture;
    legend->PasteGridProps(tree, 0);
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(legend->GetTitleFont().font.lfHeight, -16);
    // Each font is judged by itself: the title is refused and the details font beside it is still
    // taken.
    EXPECT_EQ(legend->GetDetailsFont().font.lfHeight, -9);
    // The refused bytes did not reach the tree either, so the stored title remains a full record.
    EXPECT_EQ(legend->r_Props().SelectItem(QStringLiteral("TitleFont")).r_data().c_size(), 96);
}

}   // namespace LegendWindowTest
