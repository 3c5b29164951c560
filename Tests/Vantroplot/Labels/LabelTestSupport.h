#pragma once
// A pane with one series under a chart tree, and a small label kind with one
// calculation parameter and one pen, built the way every label kind is built.
#include "DovraField.h"
#include "DovrauiRecords.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLabel.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace LabelTest {

// "CCI"-like label: "PeriodsCCI" (int 20, a calculation parameter) and "PenCCI"
// (solid, 1, black); one legend value.
class TestLabel : public GraphLabel
{
public:
    TestLabel(GraphDSeries* owner, const QString& name, int priority = 2000)
        : GraphLabel(owner, name, nullptr),
          m_periods(20),
          m_pen(DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, RGB(0, 0, 0))))
    {
        m_priority = priority;
    }

    DovraField CreateGridProps(GraphObject* owner, DovraField& tree) override
    {
        if (!m_labelItem)
            m_labelItem = tree.DeclareItem(GetUniqueTag());
        GraphLabel::CreateGridProps(owner, m_labelItem);
        BindSetting(m_labelItem, QStringLiteral("Periods") + m_name, m_periods);
        BindSetting(m_labelItem, QStringLiteral("Pen") + m_name, m_pen);
        return m_labelItem;
    }

    void PasteGridProps(DovraField& item, int withPeriods) override
    {
        if (item.GetName() != QLatin1String("GraphLabel"))
            return;
        if (item.r_data().c_wstr() != m_name)
            return;
        if (withPeriods)
            PasteSetting(item, QStringLiteral("Periods") + m_name, m_periods);
        PasteSetting(item, QStringLiteral("Pen") + m_name, m_pen);
        GraphLabel::PasteGridProps(item, withPeriods);
    }

    void ClearState() override
    {
        GraphLabel::ClearState();
        value = 0.0;
    }

    void DoDraw(QPainter& g) override
    {
        if (!IsObjectEoD())
            return;
        BeginLegend(g);
        DrawLegendPiece(g, QStringLiteral("%1%2 (%3) ").arg(m_name).arg(MakeEAsummary()).arg(m_periods.c_int()),
                        LabelTextColour());
        LOGPEN pen;
        DovrauiRecord_FromData(m_pen, pen);
        DrawLegendPiece(g, QString::asprintf(" %.2f", value), pen.lopnColor);
        EndLegend();
    }

    // Public views for the tests.
    using GraphLabel::BindSetting;
    using GraphLabel::PasteSetting;
    DovraData& periods() { return m_periods; }
    DovraData& pen() { return m_pen; }
    LOGPEN penRecord() const
    {
        LOGPEN r;
        DovrauiRecord_FromData(m_pen, r);
        return r;
    }

    double value = 0.0;

private:
    DovraData m_periods;
    DovraData m_pen;
};

// An edit as the property pane hands it back: the key, the value and the marker (none
// when null).
inline DovraField Edit(const char* key, const DovraData& value, const char* marker)
{
    DovraField e(QString::fromLatin1(key), value);
    if (marker)
        e.r_Attr().DeclareItem(QString::fromLatin1(marker));
    return e;
}

// The label's settings as a copy carries them: an item "GraphLabel" named after it.
inline DovraField CopyOf(GraphLabel& label, const char* name)
{
    DovraField copy(QStringLiteral("GraphLabel"), DovraData(QString::fromLatin1(name)));
    for (int i = 0; i < label.r_GridProps().GetCount(); ++i)
        copy += label.r_GridProps().Child(i);
    return copy;
}

// chart tree "Chart" -> the pane's item -> the series' item; the pane is the root.
struct PaneFixture : ::testing::Test
{
    DovraField chart{QStringLiteral("Chart")};
    GraphForm* form = nullptr;
    GraphDSeries* series = nullptr;

    void SetUp() override
    {
        const RECT r{0, 0, 600, 300};
        form = new GraphForm(QStringLiteral("Price"), &r);
        form->CreateGridProps(nullptr, chart);
        form->SetClientRect(RECT{10, 20, 590, 280});
        form->RecalcLayout(GRM_Client);
        series = new GraphDSeries(QStringLiteral("CCI"), 1, 1, 0);
        series->CreateGridProps(form, form->r_Props());
    }
    void TearDown() override
    {
        form->DetachAll();
        form->Release();
        series->Release();
    }

    // A label bound under the series' item and attached to the pane (the pane then
    // holds the only reference).
    TestLabel* attach(const QString& name, int priority = 2000, GraphDSeries* owner = nullptr)
    {
        auto* label = new TestLabel(owner ? owner : series, name, priority);
        label->CreateGridProps(owner ? owner : series, (owner ? owner : series)->r_DSeriesProps());
        form->AttachLabel(label);
        label->Release();
        return label;
    }

    // A second series with a settings tree of its own.
    DovraField otherTree{QStringLiteral("Other")};
    void bindOther(GraphDSeries& other) { other.CreateGridProps(form, otherTree); }

    DovraField sharedLabelItem() const
    {
        return form->r_GridPropsGlobal().SelectItem(QStringLiteral("GraphLabel"));
    }
};

// A label of kind L made by `owner`, bound under the owner's item and attached to the
// pane (which then holds the only reference).
template <class L, class... Args>
L* AttachLabel(GraphForm* form, GraphDSeries* owner, Args... args)
{
    auto* label = new L(owner, args...);
    label->CreateGridProps(owner, owner->r_DSeriesProps());
    form->AttachLabel(label);
    label->Release();
    return label;
}

}   // namespace LabelTest
