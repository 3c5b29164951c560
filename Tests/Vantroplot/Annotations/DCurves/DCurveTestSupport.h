#pragma once
// A pane of known linear mapping for the curve tests (the drawing tools' axes): X axis
// "Period" with device x = 50 + 5 * (x - kDay0) over 500 px (view kDay0 .. kDay0 + 100),
// Y axis "Price" with device y = 450 - 4 * y over 400 px (the plot runs from (50, 50) to
// (550, 450)), a series "Price" whose items the test appends, shown in the day unit, and
// the curve set "DCurves" bound under the chart's node and attached to the pane.
#include "../DTools/DToolTestSupport.h"

#include "Annotations/DCurves/GraphDCurveLPPL.h"
#include "Annotations/DCurves/GraphDCurveRegression.h"
#include "ObjectModel/GraphFormDCurves.h"
#include "Qelpevent.h"

#include <cstring>
#include <functional>

namespace DCurveTest {

using DToolTest::CountColour;
using DToolTest::kBlue;
using DToolTest::kGreen;
using DToolTest::kRed;
using DToolTest::LinearAxis;

// Monday 1 January 2024.
inline constexpr double kDay0 = 45292.0;

class ItemSeries : public GraphDSeries
{
public:
    explicit ItemSeries(const QString& tag) : GraphDSeries(tag, 1, 3, 0) {}
    void Add(double date, int unit, double value)
    {
        auto* item = new GraphDSet(date, static_cast<signed char>(unit));
        item->valueY = value;
        AppendItem(item);
    }
    void DoDraw(QPainter&) override { ++draws; }
    int draws = 0;
};

// The set node under a chart node, as a saved chart holds it.
inline DovraField SetNodeOf(const DovraField& chart)
{
    return chart.DeclareItem(QStringLiteral("DCurves[DCurves]"), DovraData(QStringLiteral("DCurves")));
}

inline DovraData ViewData(double left, double right, double extension)
{
    return DovraData(DCurveView_Pack(SViewDCurve{left, right, extension}), DovraType_Blob);
}

// A saved curve item as the set writes it.
inline DovraField SaveCurve(const DovraField& setNode, const QString& tag, const char* kindAttr, const DovraData& view,
                            const QString& yAxis = QStringLiteral("Price"), const QString& series = QStringLiteral("Price"))
{
    DovraField item = setNode.DeclareItem(tag, DovraData(tag));
    item.r_Attr().DeclareItem(QString::fromLatin1(kindAttr), DovraData(1));
    DovraField common = item.DeclareItem(QStringLiteral("DCurveItem"), DovraData(QString()));
    common.DeclareItem(QStringLiteral("Tag"), DovraData(tag));
    common.DeclareItem(QStringLiteral("AxisTagX"), DovraData(QStringLiteral("Period")));
    common.DeclareItem(QStringLiteral("AxisTagY"), DovraData(yAxis));
    common.DeclareItem(QStringLiteral("DSeriesTag"), DovraData(series));
    common.DeclareItem(QStringLiteral("ViewDCurve"), view);
    return item;
}

struct Pane
{
    explicit Pane(DovraField chart = DovraField(QStringLiteral("Chart")), const QString& valueTag = QStringLiteral("Price"))
        : tree(chart)
    {
        root = new GraphObject(nullptr, nullptr, 0);
        root->CreateGridProps(nullptr, tree);
        RECT rect{0, 0, 600, 500};
        form = new GraphForm(QStringLiteral("OHLCv"), &rect);
        form->CreateGridProps(root, tree);
        form->SetPUnits(5);
        x = new LinearAxis(QStringLiteral("Period"), false, kDay0);
        y = new LinearAxis(valueTag, true, 0.0);
        form->AttachAxis(x, 0);
        form->AttachAxis(y, 1);
        series = new ItemSeries(valueTag);
        form->AttachDSeries(series, QStringLiteral("Period"), valueTag);
        series->SetPUnits(5);
        set = new GraphFormDCurves(QStringLiteral("DCurves"));
        set->CreateGridProps(root, tree);
    }
    ~Pane()
    {
        if (!attached)
            set->Release();
        series->Release();
        form->Release();
        root->Release();
    }
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    // Appends the items first, then binds the set (re-creating saved curves).
    void AttachSet()
    {
        form->AttachDCurves(set);
        set->Release();
        attached = true;
    }
    // Daily items on kDay0 + i (i = 0 .. n - 1) with value f(i).
    void Fill(int n, const std::function<double(int)>& f)
    {
        for (int i = 0; i < n; ++i)
            series->Add(kDay0 + i, 5, f(i));
    }
    // The chart window's new curve (NewItem), placed with the mouse at x = px and
    // attached on the button's release: edit ends (the first fit), focus off, the
    // window's reference dropped.
    template <class Curve>
    Curve* Place(unsigned code, int px)
    {
        auto* curve = static_cast<Curve*>(set->CreateItem(code, 5));
        if (!curve)
            return nullptr;
        QImage image = Paint();
        QPainter g(&image);
        curve->FocusEoD(1);
        curve->DoMouseMove(g, QPoint(px, 300));
        set->AttachItem(curve);
        curve->DoItemEdit(0);
        curve->FocusEoD(0);
        curve->Release();
        return curve;
    }
    QImage Paint()
    {
        QImage image = Dovraui_CreateImage(600, 500);
        QPainter g(&image);
        set->RecalcLayout(0);
        form->DoDraw_DCurves(g);
        return image;
    }

    DovraField tree;
    GraphObject* root = nullptr;
    GraphForm* form = nullptr;
    LinearAxis* x = nullptr;
    LinearAxis* y = nullptr;
    ItemSeries* series = nullptr;
    GraphFormDCurves* set = nullptr;
    bool attached = false;
};

// Device x and y of the pane's mapping.
inline int DevX(double date) { return int(std::lround(50 + 5 * (date - kDay0))); }
inline int DevY(double value) { return int(std::lround(450 - 4 * value)); }

} // namespace DCurveTest
