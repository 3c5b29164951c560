#pragma once
// The pane of the indicator series tests: a form with a linear X axis ("Period", day kMon
// at x 10) and a linear Y axis ("Value"), series made on it from bars of unit 'D' (and
// 'W' on request) with their settings under a fresh chart item or a given tree (or only
// joined, neither fed nor calculated), and the
// answers the tests read back (a field column of unit 5, a label by name, an edit as
// the property pane sends it). Series made here are removed and released at the end.
#include "DSeriesTestSupport.h"

#include "Labels/GraphLabelIndicator.h"
#include "ObjectModel/GraphForm.h"

#include <gtest/gtest.h>
#include <list>
#include <vector>

namespace DSeriesTest {

struct PaneBars
{
    std::vector<double> high, low, close;
};

class IndicatorPane : public ::testing::Test
{
public:
    // X: `pixelsPerDay` from x 10; Y: value `yFrom` at device y `yOrigin`, `yPixels` a unit.
    IndicatorPane(double pixelsPerDay, double yFrom, double yOrigin, double yPixels)
        : m_pixelsPerDay(pixelsPerDay), m_yFrom(yFrom), m_yOrigin(yOrigin), m_yPixels(yPixels)
    {
    }
    void SetUp() override
    {
        const RECT rect{0, 0, 400, 300};
        form = new GraphForm(QStringLiteral("Pane"), &rect);
        form->SetPUnits(5);
        form->CreateGridProps(nullptr, chart);
        x = new LinearTestAxis(QStringLiteral("Period"), kMon, 10, m_pixelsPerDay);
        y = new LinearTestAxis(QStringLiteral("Value"), m_yFrom, m_yOrigin, m_yPixels);
        form->AttachAxis(x, GraphSide_Bottom);
        form->AttachAxis(y, GraphSide_Left);
        x->Place(0, 300, 400);
        y->Place(0, 300, 300);
    }
    void TearDown() override
    {
        for (GraphDSeries* s : made) {
            form->RemoveDSeries(s->GetTag());
            s->Release();
        }
        form->Release();
    }
    // The bars a series is made from when none are given.
    virtual PaneBars DefaultBars() const = 0;

    template <class S>
    S* Make(S* s)
    {
        return Make(s, DefaultBars());
    }
    // A series fed with `bars` (unit 'D', and every second bar as 'W' when `weekly`),
    // settings under `tree` (a fresh chart item when null), calculated.
    template <class S>
    S* Make(S* s, const PaneBars& bars, DovraField* tree = nullptr, bool weekly = false)
    {
        Join(s, tree);
        for (size_t i = 0; i < bars.close.size(); ++i)
            s->AppendOHLCvs(kMon + double(i), u'D', bars.close[i], bars.high[i], bars.low[i], bars.close[i], 100.0, 0,
                            0);
        if (weekly)
            for (size_t i = 0; i < bars.close.size(); i += 2)
                s->AppendOHLCvs(kMon + double(i), u'W', bars.close[i], bars.high[i], bars.low[i], bars.close[i], 500.0,
                                0, 0);
        s->RecalcDSet(GRM_DSet, 1);
        return s;
    }
    // A series bound (settings under `tree`, a fresh chart item when null) and joined to
    // the pane on both axes: neither fed nor calculated.
    template <class S>
    S* Join(S* s, DovraField* tree = nullptr)
    {
        trees.emplace_back(QStringLiteral("Chart"));
        s->CreateGridProps(form, tree ? *tree : trees.back());
        form->AttachDSeries(s, QStringLiteral("Period"), QStringLiteral("Value"));
        s->SetMapAxisX(x);
        s->SetMapAxisY(y);
        s->SetPUnits(5);
        made.push_back(s);
        return s;
    }
    template <class S>
    std::vector<double> Column(S* s, size_t field, int unit = 5)
    {
        std::vector<double> out;
        for (const GraphDSet* item : s->UnitItems(unit))
            out.push_back(s->Field(item, field));
        return out;
    }
    GraphLabelIndicator* Label(const char* name)
    {
        return dynamic_cast<GraphLabelIndicator*>(form->SelectLabel(QString::fromLatin1(name)));
    }
    // An edit as the property pane sends it, with the label's marker when given.
    static DovraField Edit(const QString& key, const DovraData& value, const char* marker)
    {
        DovraField edited(key, value);
        if (marker)
            edited.r_Attr().DeclareItem(QString::fromLatin1(marker));
        return edited;
    }

    DovraField chart{QStringLiteral("Chart")};
    GraphForm* form = nullptr;
    LinearTestAxis* x = nullptr;
    LinearTestAxis* y = nullptr;
    std::vector<GraphDSeries*> made;
    std::list<DovraField> trees;

private:
    double m_pixelsPerDay, m_yFrom, m_yOrigin, m_yPixels;
};

}   // namespace DSeriesTest
