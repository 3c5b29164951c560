// The volume-flow, on-balance volume, force index, Aroon, volume and shorts series in a
// pane with their labels: label making and descriptors (defaults, clamps, legend
// pieces and colours, paste rules, menus), value answers, the period rules, and the
// mended faults (periods below 1, the volume's flags and empty opposing range). The
// values themselves are checked against the independent reference
// (IndicatorReferenceTest) and the kernels' worked examples (VolumeFlowKernelsTest).
#include "DSeriesTestSupport.h"
#include "RangeWalkCases.h"

#include "Calc/VolumeFlow.h"
#include "DSeries/GraphDSeriesVolume.h"
#include "DSeries/GraphDSeriesVolumeFlow.h"
#include "Labels/GraphLabelVolumeFlow.h"
#include "CQelpropertiesWnd.h"
#include "ObjectModel/GraphForm.h"

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <gtest/gtest.h>
#include <cfloat>
#include <list>

namespace DSeriesVolumeFlowTest {

using DSeriesTest::kMon;

// One input bar of the tests. The fields are plain doubles so that Column can pull one of them out
// as an array through a pointer to member, the form the Calc_ kernels take their input in.
struct Bar
{
    double open, high, low, close, volume, shorts;
};

// Thirty daily bars of a small zig-zag walk with volumes and short positions.
std::vector<Bar> Bars()
{
    // The walk is fixed, so two calls give equal bars and tests may call Bars() again for their
    // expected values. Volumes rise from 1000 to 2073, which makes the last bar the one with the
    // largest volume; the range tests rely on that.
    std::vector<Bar> out;
    double c = 50.0;
    for (int i = 0; i < 30; ++i) {
        // Every third step falls by 1.5 and the others rise by 1.0, plus a drift of 0 to 0.4. From
        // 50.0 the closes run 48.5, 49.6, 50.8, 49.6, 51.0, so there are both up and down days for
        // the flow series to sign.
        const double next = c + (i % 3 == 0 ? -1.5 : 1.0) + 0.1 * (i % 5);
        // The high lies 0.5 above the larger of open and close. The low lies 0 to 0.75 below the
        // smaller one, so on every fourth bar (i = 0, 4, 8 ...) it equals the lower of the two.
        out.push_back({c, std::max(c, next) + 0.5, std::min(c, next) - 0.25 * (i % 4), next, 1000.0 + 37.0 * i,
                       500.0 + 11.0 * (i % 7)});
        // The next bar opens at this close; the walk has no gaps.
        c = next;
    }
    return out;
}

// A series that records what is replayed into it.
class Capture : public GraphDSeries
{
public:
    Capture() : GraphDSeries(QStringLiteral("Capture"), 1, 1, 0) {}
    // The four prices are left unnamed and dropped; date, unit, volume, shorts and flags are what
    // the replay test compares. The unit is stored as an int so that a code such as 5 can be told
    // from a letter such as 'D'.
    void AppendOHLCvs(DATE date, char16_t unit, double, double, double, double, double volume, double shorts,
                      int flags) override
    {
        rows.push_back({date, int(unit), volume, shorts, flags});
    }
    struct Row
    {
        DATE date;
        int unit;
        double volume, shorts;
        int flags;
    };
    // In the order of replay, so row i can be held against bar i of the source.
    std::vector<Row> rows;
};

// A pane of 400 by 300 pixels with one X and one Y axis, shared by the tests that need labels.
// Attach brings a series into the pane in the order needed, Label finds the label that the series
// then made, and Results and Column give the two sides of a comparison with a kernel. Series
// passed to Attach are given back in TearDown; a test that sets one up by hand must add it to
// `made` or release it itself.
class FlowPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const RECT rect{0, 0, 400, 300};
        form = new GraphForm(QStringLiteral("Flow"), &rect);
        // Unit code 5 is the day, the same unit that the letter 'D' feeds.
        form->SetPUnits(5);
        form->CreateGridProps(nullptr, chart);
        x = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), kMon, 10, 10);
        // Value v lies at pixel 250 - 2v, so 0 is at 250 and 100 at 50, both inside the pane. The
        // pixel test of the money flow levels depends on these numbers.
        y = new DSeriesTest::LinearTestAxis(QStringLiteral("Value"), 0, 250, 2);
        form->AttachAxis(x, GraphSide_Bottom);
        form->AttachAxis(y, GraphSide_Left);
        x->Place(0, 300, 400);
        y->Place(0, 300, 300);
    }
    void TearDown() override
    {
        // Each series leaves the pane first, then the test's own reference is released; the form
        // goes last because the series are removed through it.
        for (GraphDSeries* s : made) {
            form->RemoveDSeries(s->GetTag());
            s->Release();
        }
        form->Release();
    }
    // Binds, attaches and feeds the series (flags: 1000 + the bar's index), then
    // recalculates all units.
    template <class S>
    S* Attach(S* s)
    {
        // Each series gets a settings tree of its own, so keys of one series can't meet those of
        // another. After a single Attach the tree is trees.back(); after several, the first one's
        // is trees.front().
        trees.emplace_back(QStringLiteral("Chart"));
        // The settings must exist before the recalculation below, which makes the label that reads
        // them.
        s->CreateGridProps(form, trees.back());
        form->AttachDSeries(s, QStringLiteral("Period"), QStringLiteral("Value"));
        s->SetMapAxisX(x);
        s->SetMapAxisY(y);
        s->SetPUnits(5);
        const std::vector<Bar> bars = Bars();
        for (size_t i = 0; i < bars.size(); ++i) {
            const Bar& b = bars[i];
            // The flags serve two purposes: they identify the bar in the replay test, and the
            // shorts series reads them as thousandths of a share, so bar i has a share of 1.0 + i
            // / 1000.
            s->AppendOHLCvs(kMon + double(i), u'D', b.open, b.high, b.low, b.close, b.volume, b.shorts,
                            1000 + int(i));
        }
        // This also makes the series' label, even without items, so Label() has something to find
        // only after this call.
        s->RecalcDSet(GRM_DSet, 1);
        made.push_back(s);
        return s;
    }
    // Null when the label found is of another class, so tests that depend on the label assert it
    // first.
    GraphLabelIndicator* Label(const char* name)
    {
        return dynamic_cast<GraphLabelIndicator*>(form->SelectLabel(QString::fromLatin1(name)));
    }
    // Builds the field that a property page would send. The marker is an attribute naming the
    // label the edit is meant for, such as "$LabelCMF"; with a null marker the field stays
    // unmarked and a label answers 0 to it.
    static DovraField Edit(const QString& key, const DovraData& value, const char* marker)
    {
        DovraField edited(key, value);
        if (marker)
            edited.r_Attr().DeclareItem(QString::fromLatin1(marker));
        return edited;
    }
    // The series' result k for the unit's items.
    template <class S>
    std::vector<double> Results(S* s, size_t k)
    {
        // One value per daily item, in item order. The tests compare these vectors with ==, so a
        // series must give the very same doubles as its kernel, not just close ones.
        std::vector<double> out;
        for (const GraphDSet* item : s->UnitItems(5))
            out.push_back(s->Result(item, k));
        return out;
    }
    // The input column of the bars.
    static std::vector<double> Column(double Bar::*field)
    {
        // Takes the field as a pointer to member, as in Column(&Bar::high). The result is a copy
        // of its own, so its data() stays valid as long as the caller keeps the vector.
        std::vector<double> out;
        for (const Bar& b : Bars())
            out.push_back(b.*field);
        return out;
    }

    // The settings of the pane itself, apart from the series' trees below.
    DovraField chart{QStringLiteral("Chart")};
    GraphForm* form = nullptr;
    DSeriesTest::LinearTestAxis* x = nullptr;
    DSeriesTest::LinearTestAxis* y = nullptr;
    // Series the test holds a reference to; TearDown removes and releases them.
    std::vector<GraphDSeries*> made;
    // A list and not a vector: adding a tree for a later series leaves the earlier ones at their
    // addresses, so references taken from trees.back() stay good.
    std::list<DovraField> trees;
};

// Flattens a menu into its command ids in order, with 0 between groups of commands, so that one
// comparison covers contents, order and grouping. A null menu gives an empty list and the
// comparison fails instead of crashing.
std::vector<unsigned> Ids(QMenu* menu)
{
    std::vector<unsigned> out;
    if (menu)
        for (QAction* a : menu->actions())
            out.push_back(VantroAction_Id(a));
    return out;
}

// Attaches six series to one pane and checks what each label takes when nothing is stored: owner,
// priority, period and pen from the table, then the settings that only one or two labels have.
TEST_F(FlowPane, EachSeriesMakesItsLabelWithTheDefaults)
{
    auto* chaikin = Attach(new GraphDSeriesChaikin(QStringLiteral("Chaikin"), CalcTypeChaikin_Default,
                                                   DrawStyleChaikin_Default));
    auto* cmf = Attach(new GraphDSeriesCMF(QStringLiteral("CMF"), CalcTypeCMF_Default, DrawStyleCMF_Default));
    auto* mfi = Attach(new GraphDSeriesMFI(QStringLiteral("MFI"), CalcTypeMFI_Default, DrawStyleMFI_Default));
    auto* obv = Attach(new GraphDSeriesOBV(QStringLiteral("OBV"), DrawStyleOBV_Default));
    auto* efi = Attach(new GraphDSeriesEFI(QStringLiteral("EFI"), DrawStyleEFI_Default));
    auto* aroon = Attach(new GraphDSeriesAroon(QStringLiteral("Aroon"), DrawStyleAroon_UpDown));
    struct Row
    {
        const char* label;
        GraphDSeries* owner;
        const char* type;
        // Null for the on-balance volume, whose default label has no period to check.
        const char* periodKey;
        int period;
        const char* penKey;
        uint32_t penWidth;
        // A COLORREF is 0x00BBGGRR: 0x00C000 is a green, and 0x0000FF for the Aroon down line
        // below is red, not blue.
        COLORREF penColour;
    };
    const Row rows[] = {
        {"Chaikin", chaikin, "Chaikin", "PeriodsSlow", 10, "PenChaikin", 1, 0x000000},
        {"CMF", cmf, "CMF", "PeriodsCMF", 20, "PenCMF", 1, 0x000000},
        {"MFI", mfi, "MFI", "PeriodsMFI", 14, "PenMFI", 1, 0x000000},
        {"OBV", obv, "OBV", nullptr, 0, "PenOBV", 1, 0x000000},
        {"EFI", efi, "EFI", "PeriodsEFI", 20, "PenEFI", 1, 0x000000},
        {"Aroon", aroon, "Aroon", "PeriodsAroon", 25, "PenAroonUp", 2, 0x00C000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        GraphLabelIndicator* label = Label(r.label);
        // Ends the test at a missing label, since the lines below use the pointer.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetOwnerSeries(), r.owner);
        EXPECT_EQ(label->LabelPriority(), 2000);
        EXPECT_EQ(r.owner->GetDSeriesType(), QString::fromLatin1(r.type));
        if (r.periodKey)
            EXPECT_EQ(label->Period(r.periodKey), r.period);
        // A LOGPEN keeps its width in the x of a POINT.
        EXPECT_EQ(label->Pen(r.penKey).lopnWidth.x, int(r.penWidth));
        EXPECT_EQ(label->Pen(r.penKey).lopnColor, r.penColour);
    }
    // The table holds one period and one pen per label; the second ones and the levels and brushes
    // follow here.
    EXPECT_EQ(Label("Chaikin")->Period("PeriodsFast"), 3);
    EXPECT_EQ(Label("MFI")->Double("OBought"), 70.0);
    EXPECT_EQ(Label("MFI")->Double("OSold"), 30.0);
    EXPECT_EQ(Label("MFI")->Pen("PenMedium").lopnStyle, uint32_t(PS_DASHDOTDOT));
    EXPECT_EQ(Label("CMF")->Brush("BrushCMF").lbColor, 0x80FF80u);
    EXPECT_EQ(Label("EFI")->Brush("BrushFill").lbColor, 0x00FF00u);
    EXPECT_EQ(Label("Aroon")->Pen("PenAroonDown").lopnColor, 0x0000FFu);
    // Settings under the class items, marked for the labels' pages; older class item
    // names are taken over.
    EXPECT_TRUE(trees.front().Exists(QStringLiteral("DSeriesChaikin")));
    // The path is class item, then the label's name, then the setting. The "$LabelCMF" attribute
    // on the setting is the marker by which a label knows an edit as its own, as the period edit
    // test shows.
    EXPECT_TRUE(cmf->ClassItem().SelectItem(QStringLiteral("CMF")).SelectItem(QStringLiteral("PeriodsCMF"))
                    .r_Attr()
                    .Exists(QStringLiteral("$LabelCMF")));
    // Fixed unit ranges: MFI 0..100, Aroon 0..100.
    EXPECT_EQ(mfi->ValueYmin(5), 0.0);
    EXPECT_EQ(mfi->ValueYmax(5), 100.0);
    EXPECT_EQ(aroon->ValueYmin(5), 0.0);
    EXPECT_EQ(aroon->ValueYmax(5), 100.0);
}

// The tree has to hold the old item before the series binds to it, so the series is set up by hand
// and not through Attach. The old name must be gone afterwards and its contents found under the
// new one.
TEST_F(FlowPane, OlderClassItemNamesAreTakenOver)
{
    trees.emplace_back(QStringLiteral("Chart"));
    DovraField& tree = trees.back();
    DovraField old = tree.DeclareItem(QStringLiteral("GraphDSeriesChaikin"));
    // A child with a value that no default supplies. Finding 7 under the new name shows that the
    // contents moved along, not just that a new item was made.
    old.DeclareItem(QStringLiteral("Kept"), DovraData(7));
    auto* s = new GraphDSeriesChaikin(QStringLiteral("Chaikin"), CalcTypeChaikin_Default, DrawStyleChaikin_Default);
    s->CreateGridProps(form, tree);
    EXPECT_FALSE(tree.Exists(QStringLiteral("GraphDSeriesChaikin")));
    ASSERT_TRUE(tree.Exists(QStringLiteral("DSeriesChaikin")));
    EXPECT_EQ(tree.SelectItem(QStringLiteral("DSeriesChaikin")).SelectItem(QStringLiteral("Kept")).r_data().c_int(), 7);
    // This series was not attached to the pane or added to `made`, so the test gives up its
    // reference here.
    s->Release();
}

// Sends typed periods through the labels and checks what is stored, then that the series has
// already recalculated with it. CMF is held to 5..50, EFI to 5..100 and MFI to 5..40, while
// Chaikin and Aroon store what was typed.
TEST_F(FlowPane, PeriodEditsAreClampedAndRecalculate)
{
    auto* chaikin = Attach(new GraphDSeriesChaikin(QStringLiteral("Chaikin"), CalcTypeChaikin_Default,
                                                   DrawStyleChaikin_Default));
    auto* cmf = Attach(new GraphDSeriesCMF(QStringLiteral("CMF"), CalcTypeCMF_Default, DrawStyleCMF_Default));
    auto* efi = Attach(new GraphDSeriesEFI(QStringLiteral("EFI"), DrawStyleEFI_Default));
    Attach(new GraphDSeriesMFI(QStringLiteral("MFI"), CalcTypeMFI_Default, DrawStyleMFI_Default));
    Attach(new GraphDSeriesAroon(QStringLiteral("Aroon"), DrawStyleAroon_UpDown));
    struct Row
    {
        const char* name;
        const char* label;
        const char* key;
        int typed;
        int stored;
    };
    // The order matters. The last row of a key is the period left in force for the kernel
    // comparison below: 50 for CMF, 5 for EFI, and 1 and 200 for Chaikin. Swapping the two EFI
    // rows would leave 100 and make that comparison fail.
    const Row rows[] = {
        {"CMF below", "CMF", "PeriodsCMF", 2, 5},        {"CMF above", "CMF", "PeriodsCMF", 60, 50},
        {"EFI above", "EFI", "PeriodsEFI", 150, 100},    {"EFI below", "EFI", "PeriodsEFI", 1, 5},
        {"MFI below", "MFI", "PeriodsMFI", 3, 5},        {"MFI above", "MFI", "PeriodsMFI", 60, 40},
        {"Chaikin as typed", "Chaikin", "PeriodsFast", 1, 1}, {"Chaikin large", "Chaikin", "PeriodsSlow", 200, 200},
        {"Aroon as typed", "Aroon", "PeriodsAroon", 2, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GraphLabelIndicator* label = Label(r.label);
        const QString marker = QStringLiteral("$Label%1").arg(QLatin1String(r.label));
        // The pointer from qPrintable lives until the end of the full expression. That is long
        // enough, because Edit turns it into a QString of its own before returning.
        EXPECT_EQ(label->UpdateGridProps(Edit(QString::fromLatin1(r.key), DovraData(r.typed), qPrintable(marker)), 0), 1);
        EXPECT_EQ(label->Setting(r.key)->c_int(), r.stored);
    }
    // Each recalculated at once with the stored period.
    const auto h = Column(&Bar::high), l = Column(&Bar::low), c = Column(&Bar::close), v = Column(&Bar::volume);
    // `want` takes the output of each kernel in turn; mfv, force and adl take the intermediate
    // lines the kernels also write.
    std::vector<double> mfv(c.size()), want(c.size()), force(c.size()), adl(c.size());
    // A period of 50 over 30 bars, and 200 for Chaikin below: the windows are longer than the
    // data, and series and kernel must still agree at every bar.
    Calc_CMF(h.data(), l.data(), c.data(), v.data(), c.size(), 50, mfv.data(), want.data());
    EXPECT_EQ(Results(cmf, GraphDSeriesCMF::CMF), want);
    Calc_EFI(c.data(), v.data(), c.size(), 5, force.data(), want.data());
    EXPECT_EQ(Results(efi, GraphDSeriesEFI::EFI), want);
    Calc_Chaikin(h.data(), l.data(), c.data(), v.data(), c.size(), 1, 200, adl.data(), want.data());
    EXPECT_EQ(Results(chaikin, GraphDSeriesChaikin::Osc), want);
    // Marked, unknown key: 0; pens and levels are only stored; unmarked edits are not the label's.
    EXPECT_EQ(Label("MFI")->UpdateGridProps(Edit(QStringLiteral("Nonsense"), DovraData(1), "$LabelMFI"), 0), 0);
    EXPECT_EQ(Label("MFI")->UpdateGridProps(Edit(QStringLiteral("OBought"), DovraData(80.0), "$LabelMFI"), 0), 1);
    EXPECT_EQ(Label("MFI")->Double("OBought"), 80.0);
    // The same key and a valid value, but no marker: the answer is 0 and the level stays at the 80
    // stored by the edit before.
    EXPECT_EQ(Label("MFI")->UpdateGridProps(Edit(QStringLiteral("OBought"), DovraData(90.0), nullptr), 0), 0);
    EXPECT_EQ(Label("MFI")->Double("OBought"), 80.0);
}

// Stored periods of 0 or below (Chaikin and Aroon have no edit range) are used as 1.
TEST_F(FlowPane, StoredPeriodsBelowOneAreUsedAsOne)
{
    auto* chaikin = Attach(new GraphDSeriesChaikin(QStringLiteral("Chaikin"), CalcTypeChaikin_Default,
                                                   DrawStyleChaikin_Default));
    auto* aroon = Attach(new GraphDSeriesAroon(QStringLiteral("Aroon"), DrawStyleAroon_UpDown));
    *Label("Chaikin")->Setting("PeriodsFast") = DovraData(0);
    *Label("Chaikin")->Setting("PeriodsSlow") = DovraData(-4);
    *Label("Aroon")->Setting("PeriodsAroon") = DovraData(0);
    // The settings were written directly and not through UpdateGridProps, so nothing has
    // recalculated yet; without these two calls the results would still be those of the default
    // periods.
    chaikin->RecalcDSet(GRM_DSet, 1);
    aroon->RecalcDSet(GRM_DSet, 1);
    const auto h = Column(&Bar::high), l = Column(&Bar::low), c = Column(&Bar::close), v = Column(&Bar::volume);
    std::vector<double> adl(c.size()), osc(c.size()), up(c.size()), down(c.size()), diff(c.size());
    // With fast and slow both taken as 1 the two means are equal, and their difference is 0.
    Calc_Chaikin(h.data(), l.data(), c.data(), v.data(), c.size(), 1, 1, adl.data(), osc.data());
    EXPECT_EQ(Results(chaikin, GraphDSeriesChaikin::Osc), osc);
    // Starts at the second bar; the first is covered by the comparison with the kernel above.
    for (size_t i = 1; i < osc.size(); ++i)
        EXPECT_EQ(osc[i], 0.0);   // both means are the bar's own line
    Calc_Aroon(h.data(), l.data(), c.data(), c.size(), 1, up.data(), down.data(), diff.data());
    EXPECT_EQ(Results(aroon, GraphDSeriesAroon::Up), up);
    EXPECT_EQ(up[5], 100.0);   // a window of one bar: its own extremes
    // The parameter answers the period in use and not the stored one: 1, although the setting
    // holds 0.
    EXPECT_EQ(chaikin->GetParam_i(QStringLiteral("FASTperiods")), 1);
    EXPECT_EQ(aroon->GetParam_i(QStringLiteral("Aroonperiods")), 1);
}

// Covers the lookups by name that callers outside the pane use, and above all their different
// answers when there is nothing to give: INT_MIN for an unknown parameter, -DBL_MAX for an unknown
// value, 0 for an unknown date code or a label that is gone.
TEST_F(FlowPane, ValueAnswersByName)
{
    auto* chaikin = Attach(new GraphDSeriesChaikin(QStringLiteral("Chaikin"), CalcTypeChaikin_Default,
                                                   DrawStyleChaikin_Default));
    auto* mfi = Attach(new GraphDSeriesMFI(QStringLiteral("MFI"), CalcTypeMFI_Default, DrawStyleMFI_Default));
    auto* efi = Attach(new GraphDSeriesEFI(QStringLiteral("EFI"), DrawStyleEFI_Default));
    auto* obv = Attach(new GraphDSeriesOBV(QStringLiteral("OBV"), DrawStyleOBV_Default));
    const GraphDSet* last = mfi->UnitItems(5).back();
    mfi->QzPyw_FastForward(5);   // the cursor on the newest item
    // Offset 0 is the item under the cursor, and the name is taken in either case: "mfi" here,
    // "MFI" below.
    EXPECT_EQ(mfi->GetValue_d(QStringLiteral("mfi"), 5, 0), mfi->Result(last, GraphDSeriesMFI::MFI));
    // Negative offsets go back in time. With 30 items the newest is at index 29, so -1 is index
    // 28.
    EXPECT_EQ(mfi->GetValue_d(QStringLiteral("MFI"), 5, -1), mfi->Result(mfi->UnitItems(5)[28], GraphDSeriesMFI::MFI));
    EXPECT_EQ(mfi->GetParam_i(QStringLiteral("MFIperiods")), 14);
    // The level is stored as a double; the integer query gives it as 70 and the double query below
    // as 70.0.
    EXPECT_EQ(mfi->GetParam_i(QStringLiteral("OBought")), 70);
    EXPECT_EQ(mfi->GetParam_i(QStringLiteral("OSold")), 30);
    EXPECT_EQ(mfi->GetParam_d(QStringLiteral("OBought")), 70.0);
    EXPECT_EQ(mfi->GetValue_i(QStringLiteral("BoS"), 5, 0), 0);
    EXPECT_EQ(chaikin->GetParam_i(QStringLiteral("SLOWperiods")), 10);
    EXPECT_EQ(chaikin->GetParam_i(QStringLiteral("Other")), INT_MIN);
    EXPECT_EQ(efi->GetParam_i(QStringLiteral("EFIperiods")), 20);
    EXPECT_EQ(efi->GetValue_d(QStringLiteral("Nope"), 5, 0), -DBL_MAX);
    // MapDate2value: own code or none the value, 'D' the date, others 0.
    const DATE d = kMon + 10;
    const GraphDSet* item = efi->Date2DSetItem(d);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(efi->MapDate2value(d, QString()), efi->Result(item, GraphDSeriesEFI::EFI));
    EXPECT_EQ(efi->MapDate2value(d, QStringLiteral("E")), efi->Result(item, GraphDSeriesEFI::EFI));
    EXPECT_EQ(efi->MapDate2value(d, QStringLiteral("D")), d);
    EXPECT_EQ(efi->MapDate2value(d, QStringLiteral("X")), 0.0);
    EXPECT_EQ(obv->MapDate2value(d, QStringLiteral("O")), obv->Result(obv->Date2DSetItem(d), GraphDSeriesOBV::OBV));
    // The last value is the close of the newest bar, not the oscillator's result.
    EXPECT_EQ(chaikin->GetLastValue(QString()), Bars().back().close);
    EXPECT_EQ(chaikin->GetLastValue(QStringLiteral("D")), kMon + 29);
    // OBV's parameters need its label; then the "Signal" label answers (none yet: 0).
    EXPECT_EQ(obv->GetParam_i(QStringLiteral("PeriodSignal")), 0);
    // Switching the signal line on brings the label that answers for its period. No recalculation
    // is needed in between; the period answered is 15.
    obv->SetConfig_i(QStringLiteral("Signaline"), 1);
    EXPECT_EQ(obv->GetParam_i(QStringLiteral("PeriodSignal")), 15);
    // Without a label: 0.
    form->DropLabel(Label("EFI"));
    EXPECT_EQ(efi->GetParam_i(QStringLiteral("EFIperiods")), 0);
}

// Feeds the same bars to two series, once with the letter 'D' and once with the unit code 5, and
// expects the same items and results. The second series is set up by hand because Attach feeds
// letters.
TEST_F(FlowPane, OnBalanceVolumeTakesLettersAndCodesAlike)
{
    auto* byLetters = Attach(new GraphDSeriesOBV(QStringLiteral("OBV"), DrawStyleOBV_Default));
    auto* byCodes = new GraphDSeriesOBV(QStringLiteral("OBV2"), DrawStyleOBV_Default);
    trees.emplace_back(QStringLiteral("Chart"));
    byCodes->CreateGridProps(form, trees.back());
    form->AttachDSeries(byCodes, QStringLiteral("Period"), QStringLiteral("Value"));
    // Registered by hand, as Attach would have done, so that TearDown removes and releases it.
    made.push_back(byCodes);
    const std::vector<Bar> bars = Bars();
    // This append takes no shorts and no flags; the on-balance volume comes out the same without
    // them.
    for (size_t i = 0; i < bars.size(); ++i)
        byCodes->AppendOHLCv(kMon + double(i), char16_t(5), bars[i].open, bars[i].high, bars[i].low, bars[i].close,
                             bars[i].volume);
    byCodes->RecalcDSet(GRM_DSet, 1);
    // If the code were not understood as the day, the daily list would be empty; the size is
    // checked before the values are compared.
    ASSERT_EQ(byCodes->UnitItems(5).size(), bars.size());
    EXPECT_EQ(Results(byCodes, GraphDSeriesOBV::OBV), Results(byLetters, GraphDSeriesOBV::OBV));
    // Its X range runs from the first to the last taken bar.
    EXPECT_EQ(byLetters->ValueXmin(), kMon);
    EXPECT_EQ(byLetters->ValueXmax(), kMon + 29);
    // Shown and hidden with its label.
    byLetters->ObjectEoD(0);
    EXPECT_FALSE(Label("OBV")->IsObjectEoD());
    byLetters->ObjectEoD(1);
    EXPECT_TRUE(Label("OBV")->IsObjectEoD());
}

// Checks the crossing signals against the items themselves, then the Y range of each kind of draw
// style, then that an edit of a level pen reaches its own setting and no other.
TEST_F(FlowPane, AroonSignalsAndLimits)
{
    auto* aroon = Attach(new GraphDSeriesAroon(QStringLiteral("Aroon"), DrawStyleAroon_UpDown));
    const auto items = aroon->UnitItems<AroonItem>(5);
    // BoS and BoSage answer the crossings of the up and down lines; each crossing is a signal.
    size_t buys = 0, sells = 0;
    aroon->QzPyw_FastForward(5);
    for (size_t i = 0; i < items.size(); ++i) {
        // The cursor is on the newest item, so item i is at offset -(29 - i): -29 for the first
        // and 0 for the last.
        EXPECT_EQ(aroon->GetValue_i(QStringLiteral("BoS"), 5, -int(items.size() - 1 - i)), items[i]->bos);
        // The comparison counts as 1 or 0. A positive bos is a buy and a negative one a sell, and
        // the lists of signals must have just as many entries.
        buys += items[i]->bos > 0;
        sells += items[i]->bos < 0;
    }
    EXPECT_EQ(aroon->BuySignals().size(), buys);
    EXPECT_EQ(aroon->SellSignals().size(), sells);
    // Makes sure that the bars have at least one crossing; without one the checks above would hold
    // for a series that finds no signals.
    EXPECT_GT(buys + sells, 0u);
    struct Row
    {
        int style;
        double ymin, ymax;
    };
    // Styles 1 and 7 take in negative values and need -100..100, while 6 stays in 0..100. Style 0
    // has no range of its own and must leave the caller's values alone, hence the 5 and 6 expected
    // there.
    for (const Row& r : {Row{6, 0, 100}, Row{1, -100, 100}, Row{7, -100, 100}, Row{0, 5, 6}}) {
        SCOPED_TRACE(r.style);
        aroon->SetDrawStyle(r.style);
        // Start values that no style gives, so a bound left untouched can be told from one that
        // was set.
        double lo = 5, hi = 6;
        aroon->SummariseLimitsX(kMon, kMon + 30, lo, hi);
        EXPECT_EQ(lo, r.ymin);
        EXPECT_EQ(hi, r.ymax);
    }
    // The stored levels and level pens are kept; a level pen edit leaves the buy pen.
    auto buyColour = [&] {
        LOGPEN pen{};
        DovrauiRecord_FromData(aroon->r_DSeriesProps().SelectItem(QStringLiteral("PenBuySignal")).r_data(), pen);
        return pen.lopnColor;
    };
    const COLORREF buy = buyColour();
    DovraField edit(QStringLiteral("PenHiLevel"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 3, 0x123456)));
    // The edit goes to the series and not to a label, and is taken although it carries no marker.
    EXPECT_EQ(aroon->UpdateGridProps(edit, 0), 1);
    EXPECT_EQ(buyColour(), buy);
    EXPECT_TRUE(trees.back().SelectItem(QStringLiteral("DSeriesAroon")).Exists(QStringLiteral("HiLevel")));
}

// Sets a value in each label by hand and checks the texts the legend entry is made of and the
// colour of its last piece. No drawing is involved, so the format rules are tested apart from the
// values.
TEST_F(FlowPane, LegendPiecesWithTheirColours)
{
    Attach(new GraphDSeriesChaikin(QStringLiteral("Chaikin"), CalcTypeChaikin_Default, DrawStyleChaikin_Default));
    Attach(new GraphDSeriesCMF(QStringLiteral("CMF"), CalcTypeCMF_Default, DrawStyleCMF_Default));
    Attach(new GraphDSeriesMFI(QStringLiteral("MFI"), CalcTypeMFI_Default, DrawStyleMFI_Default));
    Attach(new GraphDSeriesOBV(QStringLiteral("OBV"), DrawStyleOBV_Default));
    Attach(new GraphDSeriesEFI(QStringLiteral("EFI"), DrawStyleEFI_Default));
    Attach(new GraphDSeriesAroon(QStringLiteral("Aroon"), DrawStyleAroon_UpDown));
    Attach(new GraphDSeriesVolume(QStringLiteral("Volume"), DrawStyleVolume_Bars));
    Attach(new GraphDSeriesShorts(QStringLiteral("Shorts"), DrawStyleShorts_PoTotal));
    *Label("Chaikin")->Setting("PenChaikin") = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0x00AA00));
    struct Row
    {
        const char* label;
        double value;
        // The expected pieces in order, spaces included. Some labels put title and value into one
        // piece, others into two, so the number of pieces is part of the rule.
        std::vector<QString> texts;
        COLORREF lastColour;   // colour of the last piece
    };
    // The first piece of the CMF entry serves as the reference for the font's colour, so the test
    // doesn't depend on which colour that is.
    const COLORREF font = Label("CMF")->LegendPieces()[0].colour;
    const Row rows[] = {
        // A value above a thousand rounded, with thousands separators, in the pen's colour.
        {"Chaikin", 12345.6, {"Chaikin  (3,10) ", "12,346 "}, 0x00AA00},
        // The value part of the title: three decimals, the font's colour.
        {"CMF", 0.12345, {"CMF  (20) 0.123"}, font},
        {"MFI", 63.456, {"MFI  (14)", " 63.46"}, 0x000000},
        {"OBV", 1234567.4, {"OBV ", " 1,234,567"}, font},
        {"EFI", -1234.6, {"EFI  (20) -1235"}, font},
        // The Aroon entry shows no value.
        {"Aroon", 55.0, {"AROON  (25)"}, font},
        {"Volume", 9876543.0, {"Volume ", " 9,876,543"}, font},
        // The shorts title carries the draw-type text.
        {"Shorts", 2500.0, {"Shorts (PoTotal)", " 2,500"}, font},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        GraphLabelIndicator* label = Label(r.label);
        label->SetLegendValue(0, r.value);
        const auto pieces = label->LegendPieces();
        // Checked before the loop, which indexes the expected texts by the number of pieces found.
        ASSERT_EQ(pieces.size(), r.texts.size());
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(pieces[i].text, r.texts[i]);
        EXPECT_EQ(pieces.back().colour, r.lastColour);
        // Nothing drawn in view: the entry shows no number.
        label->ClearState();
        EXPECT_EQ(label->LegendValue(0), kCalcNone);
        // A legend piece that shows a value names its index in the descriptor; a negative index
        // means no value. The Aroon entry has none, so there is no "n/a" to look for.
        if (label->Desc().legend.back().value >= 0)
            EXPECT_TRUE(label->LegendPieces().back().text.contains(QStringLiteral("n/a")))
                << label->LegendPieces().back().text.toStdString();
    }
    auto* shorts = dynamic_cast<GraphDSeriesShorts*>(form->SelectDSeries(QStringLiteral("Shorts")));
    // A style without a name of its own: the title says "Unknown" and does not keep the former
    // text.
    shorts->SetDrawStyle(9);
    EXPECT_EQ(Label("Shorts")->LegendPieces()[0].text, QStringLiteral("Shorts (Unknown)"));
}

// Pastes from a clipboard item that names its label type. Pen and brush are taken in either mode,
// the period only when the second argument is 1, and nothing at all from an item of another type.
TEST_F(FlowPane, PasteTakesPeriodsOnlyWithPeriods)
{
    Attach(new GraphDSeriesCMF(QStringLiteral("CMF"), CalcTypeCMF_Default, DrawStyleCMF_Default));
    GraphLabelIndicator* label = Label("CMF");
    // Builds the clipboard item: its data is the label type, its children the settings. The period
    // of 30 and the colours differ from the defaults, so each setting taken over can be seen.
    auto pasted = [](const char* name) {
        DovraField item(QStringLiteral("GraphLabel"), DovraData(QString::fromLatin1(name)));
        item.DeclareItem(QStringLiteral("PeriodsCMF"), DovraData(30));
        item.DeclareItem(QStringLiteral("PenCMF"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 2, 0x00FF00)));
        item.DeclareItem(QStringLiteral("BrushCMF"), DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, 0xABCDEF, 3, 40, 1)));
        return item;
    };
    DovraField clipboard = pasted("CMF");
    label->PasteGridProps(clipboard, 0);
    EXPECT_EQ(label->Pen("PenCMF").lopnColor, 0x00FF00u);
    EXPECT_EQ(label->Brush("BrushCMF").lbColor, 0xABCDEFu);
    // The item carried 30, but without the period flag the default of 20 stays.
    EXPECT_EQ(label->Period("PeriodsCMF"), 20);
    DovraField withPeriods = pasted("CMF");
    label->PasteGridProps(withPeriods, 1);
    EXPECT_EQ(label->Period("PeriodsCMF"), 30);
    DovraField other = pasted("EFI");
    // The item is named "EFI" but holds CMF keys with a new pen colour. If the paste went by the
    // keys alone, the pen would turn to 0x123456; it must keep the colour from before.
    other.SelectItem(QStringLiteral("PenCMF")).r_data() = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0x123456));
    label->PasteGridProps(other, 1);
    EXPECT_EQ(label->Pen("PenCMF").lopnColor, 0x00FF00u);
}

// Compares whole menus, order and separators included, because the labels differ in small ways:
// EFI has no separator before its properties command, and MFI and CMF lead with the signal line.
TEST_F(FlowPane, LabelMenusCarryTheirOwnCommands)
{
    Attach(new GraphDSeriesChaikin(QStringLiteral("Chaikin"), CalcTypeChaikin_Default, DrawStyleChaikin_Default));
    Attach(new GraphDSeriesCMF(QStringLiteral("CMF"), CalcTypeCMF_Default, DrawStyleCMF_Default));
    Attach(new GraphDSeriesMFI(QStringLiteral("MFI"), CalcTypeMFI_Default, DrawStyleMFI_Default));
    auto* obv = Attach(new GraphDSeriesOBV(QStringLiteral("OBV"), DrawStyleOBV_Default));
    Attach(new GraphDSeriesEFI(QStringLiteral("EFI"), DrawStyleEFI_Default));
    Attach(new GraphDSeriesAroon(QStringLiteral("Aroon"), DrawStyleAroon_UpDown));
    auto* volume = Attach(new GraphDSeriesVolume(QStringLiteral("Volume"), DrawStyleVolume_Bars));
    Attach(new GraphDSeriesShorts(QStringLiteral("Shorts"), DrawStyleShorts_Bars));
    const unsigned C = ID_ObjectCopy, P = ID_ObjectPaste;
    struct Row
    {
        const char* label;
        std::vector<unsigned> ids;
    };
    const Row rows[] = {
        {"Chaikin", {C, P, 0, ID_ChaikinProperties}},
        {"CMF", {ID_SignalLine, 0, C, P, 0, ID_CMFProperties}},
        {"MFI", {ID_SignalLine, 0, C, P, 0, ID_MFIProperties}},
        {"OBV", {C, P, 0, ID_OBVProperties}},
        {"EFI", {C, P, ID_EFIProperties}},
        {"Aroon", {ID_BuySignals, ID_SellSignals, 0, C, P, 0, ID_AroonProperties}},
        {"Volume",
         {ID_VolumeBar, ID_VolumeOppBars, ID_VolumeLine, 0, ID_VolumeShorts, 0, C, P, 0, ID_LabelProperties}},
        {"Shorts",
         {ID_ShortsBar, ID_ShortsOppBars, ID_ShortsLine, ID_ShortsPoTotal, 0, C, P, 0, ID_LabelProperties}},
    };
    // DoContextMenu wants a position; the contents checked here don't depend on it.
    QPoint at;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(Ids(Label(r.label)->DoContextMenu(nullptr, at)), r.ids);
    }
    // As overlays (the price pane's volume, the volume pane's on-balance volume) the
    // labels offer their overlay popups, led by the command that switches them.
    volume->SetasOverlay(1);
    obv->SetasOverlay(1);
    EXPECT_EQ(Ids(Label("Volume")->DoContextMenu(nullptr, at)),
              (std::vector<unsigned>{ID_VolumeOverlay, 0, ID_VolumeBar, ID_VolumeOppBars, ID_VolumeLine, 0,
                                     ID_VolumeShorts, 0, C, P, 0, ID_LabelProperties}));
    EXPECT_EQ(Ids(Label("OBV")->DoContextMenu(nullptr, at)),
              (std::vector<unsigned>{ID_OBVOverlay, 0, C, P, ID_OBVProperties}));
}

// Drives the volume label by command id as a menu would: the draw style must change on the series,
// and the state of the command must show which style is on.
TEST_F(FlowPane, VolumeStyleCommandsAndTheShortsSwitch)
{
    auto* volume = Attach(new GraphDSeriesVolume(QStringLiteral("Volume"), DrawStyleVolume_Bars));
    auto* label = dynamic_cast<GraphLabelVolume*>(Label("Volume"));
    ASSERT_NE(label, nullptr);
    // Made by the series with priority 100.
    EXPECT_EQ(label->LabelPriority(), 100);
    struct Row
    {
        unsigned id;
        int style;
    };
    // The series starts with bars, so bars come last: each of the three commands then makes a real
    // change and none can pass by leaving the style as it was.
    for (const Row& r : {Row{ID_VolumeLine, 1}, Row{ID_VolumeOppBars, 3}, Row{ID_VolumeBar, 2}}) {
        SCOPED_TRACE(r.id);
        label->OnLabelContextRange(r.id);
        EXPECT_EQ(volume->GetDrawStyle(), r.style);
        // A fresh command state is disabled until the label takes charge of the id, which is why
        // the last check of this test can tell an id that is not served.
        VantroCmdUI ui(r.id);
        label->OnUpdateLabelContextRange(ui);
        EXPECT_TRUE(ui.IsEnabled());
        EXPECT_EQ(ui.GetCheck(), 1);
    }
    // "Shorts" toggles between 0 and 1 whatever non-zero value is stored; the mark follows.
    *label->Setting("Shorts") = DovraData(5);
    label->OnLabelContextRange(ID_VolumeShorts);
    EXPECT_EQ(label->ShortsOn(), 0);
    label->OnLabelContextRange(ID_VolumeShorts);
    EXPECT_EQ(label->ShortsOn(), 1);
    VantroCmdUI shortsUi(ID_VolumeShorts);
    label->OnUpdateLabelContextRange(shortsUi);
    EXPECT_EQ(shortsUi.GetCheck(), 1);
    // An id the label does not serve stays disabled.
    VantroCmdUI other(ID_ShortsBar);
    label->OnUpdateLabelContextRange(other);
    EXPECT_FALSE(other.IsEnabled());
}

// The volume hands its bars on with the flags each brought (they were dropped before).
TEST_F(FlowPane, VolumeReplaysItsBarsWithTheirFlags)
{
    auto* volume = Attach(new GraphDSeriesVolume(QStringLiteral("Volume"), DrawStyleVolume_Bars));
    // The receiver is not attached to the pane, so the test releases it itself at the end.
    auto* capture = new Capture;
    volume->AppendIntoOHLCv(capture);
    ASSERT_EQ(capture->rows.size(), 30u);
    for (size_t i = 0; i < capture->rows.size(); ++i) {
        // Attach gave bar i the flags 1000 + i, so a flag that is lost or shifted by one bar shows
        // up at its index.
        EXPECT_EQ(capture->rows[i].flags, 1000 + int(i));
        EXPECT_EQ(capture->rows[i].unit, 5);   // unit codes, as the overlay rule keeps them
        EXPECT_EQ(capture->rows[i].volume, Bars()[i].volume);
        EXPECT_EQ(capture->rows[i].shorts, Bars()[i].shorts);
    }
    // The replay also passes on the period unit the source is set to.
    EXPECT_EQ(capture->GetPUnits(), volume->GetPUnits());
    capture->Release();
}

// Opposing bars with no item in view: the range is none .. none, not -none (the
// largest double) .. none.
TEST_F(FlowPane, VolumeRangeWithoutQualifyingItems)
{
    auto* volume = Attach(new GraphDSeriesVolume(QStringLiteral("Volume"), DrawStyleVolume_OppBars));
    double lo = 0, hi = 0;
    // The last bar lies at kMon + 29, so this view starts 71 days after the data ends.
    volume->SummariseLimitsX(kMon + 100, kMon + 200, lo, hi);
    EXPECT_EQ(lo, -DBL_MAX);
    EXPECT_EQ(hi, -DBL_MAX);
    // With items: symmetric.
    volume->SummariseLimitsX(kMon, kMon + 29, lo, hi);
    // The last bar has the largest volume, 1000 + 37 * 29 = 2073. Opposing bars are drawn to both
    // sides of zero, so the range is -2073 .. 2073.
    EXPECT_EQ(hi, Bars().back().volume);
    EXPECT_EQ(lo, -hi);
    // Bars: 0 .. none without items.
    volume->SetDrawStyle(DrawStyleVolume_Bars);
    volume->SummariseLimitsX(kMon + 100, kMon + 200, lo, hi);
    EXPECT_EQ(lo, -DBL_MAX);
    EXPECT_EQ(hi, -DBL_MAX);
    // The unit's stored range: 0 .. the largest volume.
    volume->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(volume->ValueYmin(5), 0.0);
    EXPECT_EQ(volume->ValueYmax(5), Bars().back().volume);
}

// Adds one bar with a known share to the thirty and follows it through the value answers, the
// change column, the names of the draw styles and the range of style 4.
TEST_F(FlowPane, ShortsShareChangeAndDrawTypes)
{
    auto* shorts = Attach(new GraphDSeriesShorts(QStringLiteral("Shorts"), DrawStyleShorts_Bars));
    // Flags of 2500 are thousandths, a share of 2.5. The other bars have 1.000 to 1.029, so this
    // one alone decides the largest share. Its date leaves a gap of ten days, which doesn't matter
    // for the change.
    shorts->AppendOHLCvs(kMon + 40, u'D', 1, 1, 1, 1, 1, 600.0, 2500);
    shorts->RecalcDSet(GRM_DSet, 1);
    shorts->QzPyw_FastForward(5);
    EXPECT_EQ(shorts->GetValue_d(QStringLiteral("PoT"), 5, 0), 2.5);
    const std::vector<Bar> bars = Bars();
    // The change is against the item before, whatever the gap in dates: the last of the thirty
    // bars has 500 + 11 * 1 = 511 shorts, which gives 600 - 511 = 89.
    EXPECT_EQ(shorts->GetValue_d(QStringLiteral("Delta"), 5, 0), 600.0 - bars.back().shorts);
    EXPECT_EQ(shorts->Change(shorts->UnitItems(5)[0]), 0.0);   // the first of the unit
    EXPECT_EQ(shorts->Change(shorts->UnitItems(5)[1]), bars[1].shorts - bars[0].shorts);
    struct Row
    {
        int style;
        const char* text;
    };
    // Style 0 stands for any value without a name.
    for (const Row& r : {Row{1, "Total"}, Row{2, "Volume"}, Row{3, "OppVolume"}, Row{4, "PoTotal"}, Row{0, "Unknown"}}) {
        shorts->SetDrawStyle(r.style);
        EXPECT_EQ(shorts->GetDrawType_s(), QString::fromLatin1(r.text));
    }
    auto* label = dynamic_cast<GraphLabelVolume*>(Label("Shorts"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->LabelPriority(), 20170);
    // The command is given to the label and the new style read from the series.
    label->OnLabelContextRange(ID_ShortsPoTotal);
    EXPECT_EQ(shorts->GetDrawStyle(), 4);
    // Share of the total in style 4: 0 .. the largest share.
    double lo = -1, hi = -1;
    shorts->SummariseLimitsX(kMon, kMon + 50, lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 2.5);   // flags 2500 of the added bar
}

// The shorts' Y range starts at the first item in view when the unit's dates are in
// order; in every style it must be the walk's from the unit's first item (worked out
// here over the items with the series' own change column).
TEST(ShortsRange, AnswersAsTheWalkFromTheFirstItem)
{
    for (const RangeWalkCases::Dates& d : RangeWalkCases::DateRows()) {
        SCOPED_TRACE(d.name);
        // A plain object without pane, settings or label: the range must work from the items
        // alone.
        GraphDSeriesShorts shorts(QStringLiteral("Shorts"), DrawStyleShorts_Bars);
        // The expected columns, filled in append order next to the series so that they can be
        // indexed by an item's position in the unit.
        std::vector<double> total, share;
        for (size_t i = 0; i < d.dates.size(); ++i) {
            // Shorts that rise and fall (none in one item, 0 in another), shares of the total.
            const double s = i % 5 == 3 ? -DBL_MAX : i % 5 == 4 ? 0.0 : double((i * 37) % 11) * 100.0;
            // Gives 0 to 1500 in steps of 250, so shares from 0 to 1.5. Item 0 has none and item 1
            // has 13 % 7 = 6, so 1.5.
            const int flags = int((i * 13) % 7) * 250;
            shorts.AppendOHLCvs(d.dates[i], u'D', 1, 1, 1, 1, 1, s, flags);
            total.push_back(s);
            share.push_back(flags / 1000.0);
        }
        shorts.RecalcDSet(GRM_DSet, 1);
        shorts.SetPUnits(EPUnits_Day);
        const auto view = shorts.UnitItems(EPUnits_Day);
        // The series must know whether its dates are in order, since that decides whether the
        // range may start at the first item in view.
        EXPECT_EQ(view.datesInOrder(), d.inOrder);
        for (int style : {DrawStyleShorts_Bars, DrawStyleShorts_OppBars, DrawStyleShorts_Total, DrawStyleShorts_PoTotal}) {
            shorts.SetDrawStyle(style);
            for (const RangeWalkCases::View& v : RangeWalkCases::ViewRows()) {
                SCOPED_TRACE(std::string(v.name) + ", style " + std::to_string(style));
                double wantHi = -DBL_MAX;
                for (const GraphDSet* item : view) {
                    // Written as a negation so that a NaN date is passed over as well as a missing
                    // one. Items before the view are skipped, not a reason to stop.
                    if (!(item->date > -DBL_MAX) || item->date < v.from)
                        continue;
                    // The walk ends at the first item past the view. With dates out of order,
                    // items further on that would fit are left out, and the series must leave out
                    // the same ones.
                    if (item->date > v.to)
                        break;
                    const size_t i = size_t(item->unitIndex);
                    // A value that isn't drawn in the style counts as none: shares and totals of 0
                    // or below, and changes of exactly 0. Bars and opposing bars go by the size of
                    // the change, so a fall counts as much as a rise.
                    const double x = style == DrawStyleShorts_PoTotal ? (share[i] > 0.0 ? share[i] : -DBL_MAX)
                                     : style == DrawStyleShorts_Total ? (total[i] > 0.0 ? total[i] : -DBL_MAX)
                                     : shorts.Change(item) != 0.0     ? std::abs(shorts.Change(item))
                                                                      : -DBL_MAX;
                    wantHi = std::max(wantHi, x);
                }
                // In all styles but the opposing bars the range starts at 0, even when nothing
                // qualifies. Opposing bars mirror the upper bound, except that none stays none and
                // isn't negated to the largest double.
                const double wantLo = style != DrawStyleShorts_OppBars ? 0.0 : wantHi > -DBL_MAX ? -wantHi : -DBL_MAX;
                double lo = 1.0, hi = 1.0;
                shorts.SummariseLimitsX(v.from, v.to, lo, hi);
                EXPECT_EQ(hi, wantHi);
                EXPECT_EQ(lo, wantLo);
            }
        }
    }
}

// The level lines belong to the scale and not to the data, so they must appear in an empty pane
// too. The series is set up by hand because Attach would feed it bars.
TEST_F(FlowPane, MoneyFlowDrawsItsLevelsWithoutItems)
{
    auto* mfi = new GraphDSeriesMFI(QStringLiteral("MFI"), CalcTypeMFI_Default, DrawStyleMFI_Default);
    trees.emplace_back(QStringLiteral("Chart"));
    mfi->CreateGridProps(form, trees.back());
    form->AttachDSeries(mfi, QStringLiteral("Period"), QStringLiteral("Value"));
    mfi->SetMapAxisX(x);
    mfi->SetMapAxisY(y);
    made.push_back(mfi);
    mfi->RecalcDSet(GRM_DSet, 1);   // no items: makes the label
    ASSERT_NE(Label("MFI"), nullptr);
    // The view is given by hand, since there are no items from which one could follow.
    x->SetViewLimitMin(kMon);
    x->SetViewLimitMax(kMon + 35);
    QImage image(400, 300, QImage::Format_ARGB32);
    // On pure white, any darker pixel with equal red and blue must come from the drawing.
    image.fill(Qt::white);
    QPainter g(&image);
    mfi->DoDraw(g);
    g.end();
    // The overbought line (grey) at Y(70) = 250 - 140 across the view.
    int grey = 0;
    // Looks at two rows because a thin line at 110 may come out on 109. The loop covers 330
    // columns and needs more than 300 of them, which leaves room for small gaps but not for a line
    // over part of the view.
    for (int px = 20; px < 350; ++px) {
        const QColor c(image.pixel(px, 110));
        const QColor d(image.pixel(px, 109));
        grey += (c.red() < 250 && c.red() == c.blue()) || (d.red() < 250 && d.red() == d.blue());
    }
    EXPECT_GT(grey, 300);
}

// Replay steps remake the last weeks of a volume series in place (ReplaceBars), each
// step from another week on, with volumes above, below and inside the range before;
// the volume range over runs ending in the remade weeks, inside them and before them is
// then the range of the same weeks loaded into a new series, worked out here from the
// volumes themselves.
TEST_F(FlowPane, RemadeVolumeWeeksAnswerTheirNewRange)
{
    constexpr int kWeeks = 400;
    // The volume of week i in variant v lies in 5000..8000. Week 1 of variant 0, for example, has
    // 7919 % 3001 = 1917, so 6917. Another v shifts the whole pattern and so gives the same weeks
    // new volumes within the same bounds.
    const auto weekOf = [](int i, int v) {
        OHLCvsPeriod b;
        b.unit = u'W';
        b.date = kMon + 7.0 * i;
        b.open = b.high = b.low = b.close = 10.0;
        b.volume = 5000.0 + double((i * 7919 + v * 104729) % 3001);
        return b;
    };
    // The test's own copy of what the series should hold. Each step must change it together with
    // the series, because the expected ranges are taken from it.
    std::vector<OHLCvsPeriod> weeks;
    for (int i = 0; i < kWeeks; ++i)
        weeks.push_back(weekOf(i, 0));
    trees.emplace_back(QStringLiteral("Chart"));
    auto* volume = new GraphDSeriesVolume(QStringLiteral("Volume"), DrawStyleVolume_Bars);
    volume->CreateGridProps(form, trees.back());
    form->AttachDSeries(volume, QStringLiteral("Period"), QStringLiteral("Value"));
    made.push_back(volume);
    volume->SetMapAxisX(x);
    volume->SetMapAxisY(y);
    volume->SetPUnits(EPUnits_Week);
    // Loaded in one block; the steps below then go through ReplaceBars without another full load.
    volume->AppendBars(weeks.data(), weeks.size());
    volume->RecalcDSet(GRM_DSet, 1);
    const double last = kMon + 7.0 * (kWeeks - 1);
    // The spans are the whole run, the last 61 weeks, a run ending five weeks before the last, one
    // ending 70 weeks before it (index 329, ahead of every remade week, the first of which is
    // 360), and the last week alone.
    const std::pair<double, double> spans[] = {{kMon, last}, {last - 7.0 * 60, last}, {last - 7.0 * 30, last - 7.0 * 5},
                                               {last - 7.0 * 200, last - 7.0 * 70}, {last, last}};
    const auto check = [&](const char* when) {
        for (const auto& [from, to] : spans) {
            // Every span holds at least one week, so these start values don't survive the loop.
            // The lower bound is the smallest volume in the span and not 0.
            double lo = 0.0, hi = 0.0, wantLo = DBL_MAX, wantHi = -DBL_MAX;
            for (const OHLCvsPeriod& w : weeks)
                if (w.date >= from && w.date <= to) {
                    wantLo = std::min(wantLo, w.volume);
                    wantHi = std::max(wantHi, w.volume);
                }
            volume->SummariseLimitsX(from, to, lo, hi);
            EXPECT_EQ(lo, wantLo) << when << ": " << from - kMon << " .. " << to - kMon;
            EXPECT_EQ(hi, wantHi) << when << ": " << from - kMon << " .. " << to - kMon;
        }
    };
    check("loaded");
    // From 40, 20, 25 and 1 weeks before the end: the first new volumes above every
    // other, the next below every other, then ripples inside the range.
    const struct
    {
        int weeksFromEnd, v;
        // Scale 3 lifts the remade weeks to 15000..24000, above the rest, and 0.1 drops them to
        // 500..800, below it. An old largest or smallest value kept by mistake would therefore
        // show in the next check.
        double scale;
    } steps[] = {{40, 1, 3.0}, {20, 2, 0.1}, {25, 3, 1.0}, {1, 4, 1.0}};
    for (const auto& step : steps) {
        const int from = kWeeks - step.weeksFromEnd;
        for (int i = from; i < kWeeks; ++i) {
            weeks[size_t(i)] = weekOf(i, step.v);
            weeks[size_t(i)].volume *= step.scale;
        }
        // Passes the tail of the changed copy, from the first remade week to the end. No
        // recalculation follows: the ranges must be right from the replacement alone.
        ASSERT_TRUE(volume->ReplaceBars(&weeks[size_t(from)], size_t(kWeeks - from))) << step.weeksFromEnd;
        check("after a step");
    }
}

// A legend shows what the last drawing left behind. The test draws twice, first without a view
// range and then with one, to tell a label that was given a value from one that was not.
TEST_F(FlowPane, DrawingLeavesTheNewestValueInTheLegend)
{
    auto* cmf = Attach(new GraphDSeriesCMF(QStringLiteral("CMF"), CalcTypeCMF_Default, DrawStyleCMF_Default));
    auto* chaikin = Attach(new GraphDSeriesChaikin(QStringLiteral("Chaikin"), CalcTypeChaikin_Default,
                                                   DrawStyleChaikin_Default));
    // Chaikin draws nothing without a view range; CMF takes every item then.
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    // This first round must come before the limits are set below, since it needs an axis without a
    // view range.
    chaikin->DoDraw(g);
    cmf->DoDraw(g);
    EXPECT_EQ(Label("Chaikin")->LegendValue(0), kCalcNone);
    const GraphDSet* last = cmf->UnitItems(5).back();
    EXPECT_EQ(Label("CMF")->LegendValue(0), cmf->Result(last, GraphDSeriesCMF::CMF));
    x->SetViewLimitMin(kMon);
    x->SetViewLimitMax(kMon + 35);
    chaikin->DoDraw(g);
    g.end();
    EXPECT_EQ(Label("Chaikin")->LegendValue(0), chaikin->Result(chaikin->UnitItems(5).back(), GraphDSeriesChaikin::Osc));
    // Drawing also leaves the pixel position on the item, which shows that the item itself was
    // drawn.
    EXPECT_GT(chaikin->UnitItems(5).back()->clientX, 0);
}

// A level stored as another type binds as a double with the calculation's default; a
// stored double stays. Another calc type (from a stored setting) defaults to 0.8 / 0.2
// and its page shows only the common rows.
TEST_F(FlowPane, MoneyFlowLevelsMigrateByCalcType)
{
    struct Row
    {
        const char* name;
        int calcType;
        DovraData stored;
        double level;
        // Whether the page shows the rows for the levels, which belong to the money flow
        // calculation only.
        bool ownRows;
    };
    // The stored 75 differs from the default of 70, so the result tells which one was used: the
    // int 75 gives way to 70.0, the double 75.0 stays, and under calc type 2 the int gives way to
    // 0.8.
    const Row rows[] = {
        {"an int level, money flow", 1, DovraData(75), 70.0, true},
        {"a double level stays", 1, DovraData(75.0), 75.0, true},
        {"an int level, another calc type", 2, DovraData(75), 0.8, false},
    };
    int k = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        trees.emplace_back(QStringLiteral("Chart"));
        // The level is put into the tree under class item and label name before the series binds
        // to it, as if it came from a saved chart.
        DovraField label = trees.back().DeclareItem(QStringLiteral("DSeriesMFI")).DeclareItem(QStringLiteral("MFI"));
        label.DeclareItem(QStringLiteral("OBought"), r.stored);
        const QString tag = QStringLiteral("MFI%1").arg(k++);
        auto* mfi = new GraphDSeriesMFI(tag, CalcTypeMFI_Default, DrawStyleMFI_Default);
        mfi->CreateGridProps(form, trees.back());
        mfi->SetCalcType(r.calcType);   // as a stored series setting would have it
        const RECT rect{0, 0, 400, 300};
        // A pane for each row: all three labels are called "MFI", and in a shared pane SelectLabel
        // could find that of another row.
        auto* pane = new GraphForm(tag, &rect);
        pane->AttachAxis(new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), kMon, 10, 10), GraphSide_Bottom);
        pane->AttachAxis(new DSeriesTest::LinearTestAxis(QStringLiteral("Value"), 0, 250, 2), GraphSide_Left);
        pane->AttachDSeries(mfi, QStringLiteral("Period"), QStringLiteral("Value"));
        // The label is made here, with the calc type set above. It takes its defaults by that
        // type, so the type has to be set before.
        mfi->RecalcDSet(GRM_DSet, 1);
        auto* made = dynamic_cast<GraphLabelIndicator*>(pane->SelectLabel(QStringLiteral("MFI")));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Double("OBought"), r.level);
        CQelpropertiesWnd page;
        ASSERT_TRUE(page.CreatePropList(made, made->GetGUID()));
        made->LatchWithQelpropsWnd(&page, nullptr);
        QStringList names;
        // Top rows only; the heading looked for is one of them.
        for (CMFCPropertyGridProperty* row : page.GetTopRows())
            names << row->GetName();
        EXPECT_EQ(names.contains(QStringLiteral("Over Bought Analysis")), r.ownRows) << qPrintable(names.join(','));
        // The page holds rows made for this label, so it is emptied before the label's series and
        // pane are released.
        page.EmptyPropList();
        pane->RemoveDSeries(tag);
        mfi->Release();
        pane->Release();
    }
}

TEST_F(FlowPane, PagesOfTheLabels)
{
    Attach(new GraphDSeriesAroon(QStringLiteral("Aroon"), DrawStyleAroon_UpDown));
    auto* volume = Attach(new GraphDSeriesVolume(QStringLiteral("Volume"), DrawStyleVolume_Bars));
    auto* shorts = Attach(new GraphDSeriesShorts(QStringLiteral("Shorts"), DrawStyleShorts_Bars));
    // Builds a fresh page for the label and returns it as text: "name/description" for a top row,
    // then its sub rows with two spaces in front. If no page can be made the list is empty and the
    // checks on it fail.
    auto headings = [](GraphLabel* label) {
        CQelpropertiesWnd page;
        QStringList out;
        if (!page.CreatePropList(label, label->GetGUID()))
            return out;
        label->LatchWithQelpropsWnd(&page, nullptr);
        for (CMFCPropertyGridProperty* row : page.GetTopRows()) {
            out << row->GetName() + QStringLiteral("/") + row->GetDescription();
            for (int i = 0; i < row->GetSubItemsCount(); ++i)
                out << QStringLiteral("  ") + row->GetSubItem(i)->GetName();
        }
        page.EmptyPropList();
        return out;
    };
    // The Aroon page ends with the series' own buy and sell cosmetics.
    const QStringList aroon = headings(Label("Aroon"));
    // The description is compared along with the name, as "Cosmetics" alone wouldn't tell one
    // section from another.
    EXPECT_TRUE(aroon.contains(QStringLiteral("Buy-Sell Cosmetics/Aroon data series buy and sell (X-Over) signal cosmetics")))
        << qPrintable(aroon.join('|'));
    EXPECT_TRUE(aroon.contains(QStringLiteral("  Lookback Period"))) << qPrintable(aroon.join('|'));
    // The volume page's cosmetics follow the draw style.
    struct Row
    {
        GraphDSeries* series;
        const char* label;
        int style;
        const char* description;
    };
    const Row rows[] = {
        {volume, "Volume", 2, "Cosmetics/Volume bars display cosmetics"},
        {volume, "Volume", 3, "Cosmetics/Volume (Opposing Bars) display cosmetics"},
        {volume, "Volume", 1, "Cosmetics/Volume (Lines) display cosmetics"},
        {shorts, "Shorts", 4, "Cosmetics/Shorts (Percentage of Totals) display cosmetics"},
        {shorts, "Shorts", 1, "Cosmetics/Shorts (Lines) display cosmetics"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.description);
        // Set before the page is built: a page shows the style in force when its rows are made.
        r.series->SetDrawStyle(r.style);
        const QStringList page = headings(Label(r.label));
        EXPECT_TRUE(page.contains(QString::fromLatin1(r.description))) << qPrintable(page.join('|'));
    }
    // The last row of the table left the lines style, so the share style is set again before
    // looking for its extra colour.
    shorts->SetDrawStyle(4);
    EXPECT_TRUE(headings(Label("Shorts")).contains(QStringLiteral("  Buyback Color")));
}

}   // namespace DSeriesVolumeFlowTest

namespace DSeriesVolumeFlowTest {

// Daily bars two days apart with scattered volumes and a weekly bar after every fifth;
// the daily ones in the order given (dates shuffled when `ordered` is false).
GraphDSeriesVolume* VolumeOverDays(bool ordered, std::vector<std::pair<double, double>>& days)
{
    auto* volume = new GraphDSeriesVolume(QStringLiteral("Volume"), DrawStyleVolume_Bars);
    days.clear();
    // Dates run from kMon to kMon + 598 in steps of two, volumes from 1000 to 1612 at most. For i
    // = 1 it is 7919 % 613 = 563, so 1563.
    for (int i = 0; i < 300; ++i)
        days.push_back({kMon + 2.0 * i, 1000.0 + double((i * 7919) % 613)});
    // Date and volume change places together, so the set of bars stays the same and just their
    // order breaks: day 400 comes at index 40 and day 80 at index 200.
    if (!ordered)
        std::swap(days[40], days[200]);
    for (size_t i = 0; i < days.size(); ++i) {
        volume->AppendOHLCvs(days[i].first, u'D', 1, 1, 1, 1, days[i].second, -DBL_MAX, 0);
        // The weekly volumes of 9004 to 9299 lie far above the daily ones, so a weekly bar that
        // got into the daily range would show at once. They stand between the daily bars in the
        // feed to test that the units are kept apart.
        if (i % 5 == 4)
            volume->AppendOHLCvs(days[i].first, u'W', 1, 1, 1, 1, 9000.0 + double(i), -DBL_MAX, 0);
    }
    volume->SetPUnits(5);
    return volume;
}

}   // namespace DSeriesVolumeFlowTest

// The Y range of any span of days, from the columns' table (dates in order) or the walk
// (not in order), is the lowest and highest volume of the days dated within it, as a
// plain loop over the bars finds them; each unit stores its own largest volume.
TEST(VolumeRange, SpansAnsweredAsAPlainLoopFindsThem)
{
    using namespace DSeriesVolumeFlowTest;
    struct Span
    {
        const char* name;
        double from, to;   // in days after the first bar
    };
    // "between two bars" is 5.5 to 6.5 and holds the single bar of day 6, "one day past the end"
    // holds just that of day 598. "before all" and "after all" hold none, so both bounds must come
    // out as -DBL_MAX.
    const Span spans[] = {{"everything", -10, 700},  {"first bar", 0, 0},        {"inside a block", 3, 41},
                          {"across blocks", 50, 431}, {"last bars", 590, 598},   {"between two bars", 5.5, 6.5},
                          {"before all", -30, -1},    {"after all", 600, 900},   {"one day past the end", 597, 598}};
    for (bool ordered : {true, false}) {
        std::vector<std::pair<double, double>> days;
        GraphDSeriesVolume* volume = VolumeOverDays(ordered, days);
        for (const Span& s : spans) {
            SCOPED_TRACE(testing::Message() << s.name << (ordered ? "" : " (shuffled)"));
            double lo = -DBL_MAX, hi = -DBL_MAX;
            // Tells an empty span from one with bars, so the first bar found sets both bounds and
            // the start values count only when there is none.
            bool any = false;
            for (const auto& [date, v] : days) {
                // The walk over items out of order stops at the first one past the span.
                if (!ordered && date > kMon + s.to)
                    break;
                if (date < kMon + s.from || date > kMon + s.to)
                    continue;
                // In the shuffled run over 50 to 431, day 400 is met at index 40 and day 80 at
                // index 200. Both come before index 216 (day 432), where the walk stops, so both
                // count.
                lo = any ? std::min(lo, v) : v;
                hi = any ? std::max(hi, v) : v;
                any = true;
            }
            double gotLo = 0, gotHi = 0;
            volume->SummariseLimitsX(kMon + s.from, kMon + s.to, gotLo, gotHi);
            EXPECT_EQ(gotLo, lo);
            EXPECT_EQ(gotHi, hi);
        }
        // The spans above were answered before any recalculation; this call is needed for the
        // stored ranges per unit that follow.
        volume->RecalcDSet(GRM_DSet, 1);
        double dayMax = -DBL_MAX;
        for (const auto& d : days)
            dayMax = std::max(dayMax, d.second);
        EXPECT_EQ(volume->ValueYmax(5), dayMax);
        // Unit 4 is the week. Its last bar came after day index 299, so its largest volume is
        // 9299, untouched by the daily maximum.
        EXPECT_EQ(volume->ValueYmax(4), 9000.0 + 299.0);
        EXPECT_EQ(volume->ValueYmin(4), 0.0);
        // Made without a pane, so nothing else gives up the reference that the helper handed over.
        volume->Release();
    }
}
