#pragma once
// Doubles of the chart core tests: an axis whose margin need is set by the test, a
// series that records the bars it is fed, a label of fixed size that records where
// the pane put it, and a counting tool set.
#include "ObjectModel/GraphFormDCurves.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphLabel.h"

#include <QPainter>
#include <functional>
#include <vector>

namespace ChartCoreTest {

struct SizeCall {
    int side, x, y, length, depth;
};

// An axis that needs `need(call index)` pixels of margin and records its placements.
class StubAxis : public GraphAxis
{
public:
    StubAxis(const QString& tag, int need) : GraphAxis(tag), m_need([need](int) { return need; }) {}
    StubAxis(const QString& tag, std::function<int(int)> need) : GraphAxis(tag), m_need(std::move(need)) {}

    void SetSize(int side, int originX, int originY, int length, int availableDepth) override
    {
        calls.push_back(SizeCall{side, originX, originY, length, availableDepth});
        m_side = side;
        m_origin.x = originX;
        m_origin.y = originY;
        m_length = length;
        m_geometry.availableDepth = availableDepth;
        m_geometry.marginDepth = length > 0 ? m_need(int(calls.size()) - 1) : 0;
    }
    unsigned RecalcLayout(unsigned) override
    {
        const unsigned mask = m_recalcMask;
        m_recalcMask = 0;
        return mask;
    }
    void DoDraw(QPainter&) override { ++draws; }
    // What a rescale with wider labels does to the margin the axis needs.
    void SetMarginDepth(int depth) { m_geometry.marginDepth = depth; }
    void SetScaledLimits(double lo, double hi)
    {
        m_scaledLimitMin = lo;
        m_scaledLimitMax = hi;
    }

    std::vector<SizeCall> calls;
    int draws = 0;

private:
    std::function<int(int)> m_need;
};

// Maps value v to device x = x0 + v * ppu (shades need only the X mapping).
class MappedAxis : public StubAxis
{
public:
    MappedAxis(const QString& tag, double x0, double ppu) : StubAxis(tag, 0), m_x0(x0), m_ppu(ppu) {}
    int Axis2devX(double a, int) override { return int(m_x0 + a * m_ppu); }
    void SetOriginY(int y) { m_origin.y = y; }

private:
    double m_x0, m_ppu;
};

struct Bar {
    double date;
    char16_t unit;
    double open, high, low, close, volume, shorts;
    int flags;
};

// Records every bar it is fed; draws nothing but counts.
class RecordingSeries : public GraphDSeries
{
public:
    explicit RecordingSeries(const QString& tag) : GraphDSeries(tag, 1, 1, 0) {}
    void AppendOHLCvs(DATE date, char16_t unit, double open, double high, double low, double close, double volume,
                      double shorts, int flags) override
    {
        bars.push_back(Bar{date, unit, open, high, low, close, volume, shorts, flags});
        auto* item = new GraphDSet();
        item->date = date;
        item->valueY = close;
        item->unit = static_cast<signed char>(GraphDSeries_UnitCode(unit));
        AppendItem(item);
    }
    void DoDraw(QPainter&) override { ++draws; }
    void ClearBars() { bars.clear(); }

    std::vector<Bar> bars;
    int draws = 0;
};

// A label of fixed size that remembers where the pane placed it when it drew.
class FixedLabel : public GraphLabel
{
public:
    FixedLabel(const QString& name, int priority, int width = 50, int height = 15)
        : GraphLabel(static_cast<GraphDSeries*>(nullptr), name), m_w(width), m_h(height)
    {
        SetLabelPriority(priority);
        RECT r{0, 0, width, height};
        MoveObject(&r);
    }
    void DoDraw(QPainter&) override
    {
        drawnAt = QPoint(m_rect.left, m_rect.top);
        m_rect.right = m_rect.left + m_w;
        m_rect.bottom = m_rect.top + m_h;
        ++draws;
    }
    QPoint drawnAt{-1, -1};
    int draws = 0;

private:
    int m_w, m_h;
};

}   // namespace ChartCoreTest
