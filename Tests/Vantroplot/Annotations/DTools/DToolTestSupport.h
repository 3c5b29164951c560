#pragma once
// A pane of known linear mapping for the drawing-tool tests: X axis "Period" with
// device x = 50 + 5 * (x - x0) over 500 px, Y axis "Price" with device
// y = 450 - 4 * (y - y0) over 400 px (the plot runs from (50, 50) to (550, 450)), a
// series "Price" of daily unit, and the tool set "DTools" bound under the chart's node.
#include "Annotations/DTools/GraphDTool.h"
#include "DovrauiDC.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace DToolTest {

// Default draw pen (red), default edit pen (blue), a fill of the tests (green).
inline constexpr QRgb kRed = qRgb(255, 0, 0);
inline constexpr QRgb kBlue = qRgb(0, 0, 255);
inline constexpr QRgb kGreen = qRgb(0, 255, 0);

class LinearAxis : public GraphAxis
{
public:
    LinearAxis(const QString& tag, bool vertical, double world0, int type = 1)
        : GraphAxis(tag), m_vertical(vertical), m_world0(world0)
    {
        m_type = type;
        m_origin.x = 50;
        m_origin.y = 450;
        m_length = vertical ? 400 : 500;
        ViewLimitMin() = world0;
        ViewLimitMax() = world0 + 100;
    }
    void SetSize(int, int, int, int, int) override {}
    unsigned RecalcLayout(unsigned) override { return 0; }
    void DoDraw(QPainter&) override {}
    int World2devX(double x, int) override { return int(std::lround(50 + 5 * (x - m_world0))); }
    int World2devY(double y, int) override { return int(std::lround(450 - 4 * (y - m_world0))); }
    double Device2worldX(int px) override { return m_world0 + (px - 50) / 5.0; }
    double Device2worldY(int py) override { return m_world0 + (450 - py) / 4.0; }
    void SetType(int type) { m_type = type; }

private:
    bool m_vertical;
    double m_world0;
};

class PlainSeries : public GraphDSeries
{
public:
    explicit PlainSeries(const QString& tag) : GraphDSeries(tag, 1, 3, 0) {}
    void DoDraw(QPainter&) override {}
};

// Y world values start at yWorld0 (-100 for a pane of negative values).
struct Pane
{
    explicit Pane(double yWorld0 = 0.0, DovraField chart = DovraField(QStringLiteral("Chart")), bool withAxes = true)
        : tree(chart)
    {
        root = new GraphObject(nullptr, nullptr, 0);
        root->CreateGridProps(nullptr, tree);
        RECT rect{0, 0, 600, 500};
        form = new GraphForm(QStringLiteral("OHLCv"), &rect);
        form->CreateGridProps(root, tree);
        form->SetPUnits(5);
        if (withAxes) {
            x = new LinearAxis(QStringLiteral("Period"), false, 0.0);
            y = new LinearAxis(QStringLiteral("Price"), true, yWorld0);
            form->AttachAxis(x, 0);
            form->AttachAxis(y, 1);
        }
        series = new PlainSeries(QStringLiteral("Price"));
        form->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Price"));
        series->SetPUnits(5);
        set = new GraphFormDTools(QStringLiteral("DTools"));
        set->CreateGridProps(root, tree);
        form->AttachDTools(set);
    }
    ~Pane()
    {
        // The tools hold the pane and the pane their set: the chart window breaks
        // that ring before its last release, and so does this.
        form->DetachAll();
        set->Release();
        series->Release();
        form->Release();
        root->Release();
    }
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    // A tool made as the chart window makes one: tag from the set, bound to the
    // pane's main series and axes, in hand (editing, not attached).
    template <class Tool>
    Tool* Create(const char* prefix)
    {
        return InHand(new Tool(QStringLiteral("DTools"), set->GetUniqueItemTag(QString::fromLatin1(prefix))));
    }
    // The same for a kind code, made through the kind registry.
    GraphDTool* CreateKind(DToolItem_e code)
    {
        const SDToolKindEntry* entry = GraphDToolKinds_Find(unsigned(code));
        const SDToolKind* kind = DToolKind_Find(code);
        if (!entry || !kind)
            return nullptr;
        const QString tag = set->GetUniqueItemTag(QString::fromLatin1(kind->prefix));
        return InHand(dynamic_cast<GraphDTool*>(entry->make(QStringLiteral("DTools"), tag)));
    }
    template <class Tool>
    Tool* InHand(Tool* tool)
    {
        tool->Attach2Form(form);
        tool->SetMapAxisX(QStringLiteral("Period"));
        tool->SetMapAxisY(QStringLiteral("Price"));
        tool->SetDSeries(QStringLiteral("Price"));
        tool->FocusEoD(0);
        tool->DoItemEdit(1);
        return tool;
    }
    // Lists the tool in the set and drops the caller's reference, as the release does.
    template <class Tool>
    Tool* Attach(Tool* tool)
    {
        set->AttachItem(tool);
        tool->DoItemEdit(0);
        tool->FocusEoD(0);
        tool->Release();
        return tool;
    }
    QImage Paint()
    {
        QImage image = Dovraui_CreateImage(600, 500);
        PaintInto(image);
        return image;
    }
    // The tools and the focus drawn over an image the caller keeps (cleared first),
    // for callers that paint many panes.
    void PaintInto(QImage& image)
    {
        image.fill(Qt::white);
        QPainter g(&image);
        form->DoDraw_DTools(g);
        set->DoDraw_Focus(g);
    }

    DovraField tree;
    GraphObject* root = nullptr;
    GraphForm* form = nullptr;
    LinearAxis* x = nullptr;
    LinearAxis* y = nullptr;
    PlainSeries* series = nullptr;
    GraphFormDTools* set = nullptr;
};

// A solid pen record.
inline DovraData PenOf(COLORREF colour, int width)
{
    return DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, width, colour)), DovraType_Blob);
}

// Device pixels where the colour is close to `rgb`.
inline int CountColour(const QImage& image, QRgb rgb, const QRect& within = QRect())
{
    const QRect r = within.isNull() ? image.rect() : within.intersected(image.rect());
    int n = 0;
    for (int yy = r.top(); yy <= r.bottom(); ++yy)
        for (int xx = r.left(); xx <= r.right(); ++xx) {
            const QRgb p = image.pixel(xx, yy);
            if (std::abs(qRed(p) - qRed(rgb)) < 40 && std::abs(qGreen(p) - qGreen(rgb)) < 40
                && std::abs(qBlue(p) - qBlue(rgb)) < 40)
                ++n;
        }
    return n;
}

// A saved tool of two anchors under the trend line's keys ("X1" .. "Y2"), as an older or
// a current version wrote it.
inline DovraField SaveLine(const DovraField& setNode, const QString& tag, const char* kindAttr, double x1, double y1,
                    double x2, double y2, const QString& yAxis = QStringLiteral("Price"))
{
    DovraField item = setNode.DeclareItem(tag, DovraData(tag));
    item.r_Attr().DeclareItem(QString::fromLatin1(kindAttr), DovraData(1));
    item.DeclareItem(QStringLiteral("X1"), DovraData(x1));
    item.DeclareItem(QStringLiteral("Y1"), DovraData(y1));
    item.DeclareItem(QStringLiteral("X2"), DovraData(x2));
    item.DeclareItem(QStringLiteral("Y2"), DovraData(y2));
    DovraField common = item.DeclareItem(QStringLiteral("TrendItem"), DovraData(QString()));
    common.DeclareItem(QStringLiteral("AxisTagX"), DovraData(QStringLiteral("Period")));
    common.DeclareItem(QStringLiteral("AxisTagY"), DovraData(yAxis));
    common.DeclareItem(QStringLiteral("DSeriesTag"), DovraData(QStringLiteral("Price")));
    return item;
}

// Line B of a saved pair of lines (channel, wedge) under its keys ("XB1" .. "YB2").
inline void SaveLineB(const DovraField& item, double x1, double y1, double x2, double y2)
{
    item.DeclareItem(QStringLiteral("XB1"), DovraData(x1));
    item.DeclareItem(QStringLiteral("YB1"), DovraData(y1));
    item.DeclareItem(QStringLiteral("XB2"), DovraData(x2));
    item.DeclareItem(QStringLiteral("YB2"), DovraData(y2));
}

inline DovraField SetNodeOf(const DovraField& chart)
{
    return chart.DeclareItem(QStringLiteral("DTools[DTools]"), DovraData(QStringLiteral("DTools")));
}

} // namespace DToolTest
