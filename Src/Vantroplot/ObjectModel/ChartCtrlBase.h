#pragma once
// ChartCtrlBase: what the chart stack needs of a chart control.
//
// The chart control (its window, commands and painting) derives from this class
// and from its QWidget. This base keeps the chain of one stack (previous and next
// chart), the key compared by GraphCStack::FindNextChartCtrl, the environment text
// that scripts use and the chart's pane. Destruction takes the chart out of its
// chain and releases the pane.
//
// The headless harness (GraphHarness.h) uses this base directly: a chart without a
// window that paints its pane into an image.
#include "ObjectModel/GraphObject.h"
#include <vector>

class QPainter;
class GraphAxis;
class GraphForm;

class ChartCtrlBase : public GraphObject
{
public:
    // tag: the chart's unique tag (FindChartCtrl compares it).
    explicit ChartCtrlBase(const QString& tag, unsigned key = 0);
    ~ChartCtrlBase() override;
    ChartCtrlBase(const ChartCtrlBase&) = delete;
    ChartCtrlBase& operator=(const ChartCtrlBase&) = delete;

    // Binds the chart under node, then its pane, the pane's axes and series (members
    // made before the chart had its place in the tree are bound now).
    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;

    // The chart's window, null for a headless chart.
    virtual QWidget* GetChartWindow() const { return nullptr; }
    // Stores the unit in the chart and its pane; series of another unit take it and
    // recalculate. Returns the unit.
    virtual int SetPUnits(int units);
    // Paints the pane in the chart control's order; nothing without a pane. With auto
    // zoom the view first covers every bar of the unit (Recalc_ZoomPeriod).
    virtual void DoDraw(QPainter& g);
    // The zoom window: the period axis shows the dates of the pane's main series (all
    // of them, or the last `lastBars` of its unit), each value axis the range of its
    // shown series over those dates. Clears the pane's 0x080.
    virtual void Recalc_ZoomPeriod();
    // Lays the pane out as painting will: pending recalculations, the zoom window
    // (with auto zoom or when 0x080 is pending) and the layout that follows from it.
    void PrepareLayout();
    void SetAutoZoom(bool on, int lastBars = 0)
    {
        m_autoZoom = on;
        m_zoomBars = lastBars;
    }

    // Chain.
    ChartCtrlBase* GetPrevChart() const { return m_prevChart; }
    ChartCtrlBase* GetNextChart() const { return m_nextChart; }
    // Links this chart after `prev` (which may have a successor); unlinks it first.
    void LinkAfter(ChartCtrlBase* prev);
    void Unlink();
    ChartCtrlBase* GetHeadChart();
    ChartCtrlBase* GetTailChart();

    // The type keyword the chart factory built the chart under ("OHLCv"); empty for a
    // chart made without the factory.
    const QString& GetChartType() const { return m_chartType; }
    void SetChartType(const QString& type) { m_chartType = type; }

    unsigned GetKey() const { return m_key; }
    void SetKey(unsigned key) { m_key = key; }
    QString& r_Environment() { return m_environment; }
    int GetPUnits() const { return m_pUnits; }

    // The pane: the chart takes over the caller's reference.
    void SetGraphForm(GraphForm* form);
    GraphForm* GetGraphForm() const { return m_form; }

protected:
    // Shows [first, last] on the time axis and fits every value axis to its shown
    // series over that window; clears the pane's 0x080.
    void ShowWindow(GraphAxis* xAxis, double first, double last);

private:
    ChartCtrlBase* m_prevChart = nullptr;
    ChartCtrlBase* m_nextChart = nullptr;
    unsigned m_key = 0;
    QString m_environment;
    QString m_chartType;
    GraphForm* m_form = nullptr;
    int m_pUnits = 0;
    bool m_autoZoom = true;
    int m_zoomBars = 0;
};

// From the head of `chart`'s chain: empties `list`, appends every chart whose flags
// have 0x201 and shows or hides each chart window by the same test. Returns the count.
int ChartCtrl_Reorder(std::vector<ChartCtrlBase*>& list, ChartCtrlBase* chart);
