#pragma once
// GraphCStack: the chart controls of one view, sharing one time axis and one set of
// price bars.
//
// The charts keep the chain themselves (ChartCtrl); the stack holds an anchor
// into it, the list of shown charts (flags & 0x201, rebuilt by every reorder), the
// shared bars (one counted reference), the script variables, and answers the
// stepping, shade-bar and chart-request calls of expert-advisor scripts. The stack
// deletes its charts. User-interface thread only.
#include "ObjectModel/GraphObject.h"
#include "ObjectModel/EPUnits.h"
#include <map>
#include <vector>

class ChartCtrl;
class GraphForm;
class GraphDSeries;
class GraphOHLCvsDSet;

class GraphCStack : public GraphObject
{
    QELP_DECLARE_SNKMAP()

public:
    // The owner (the view's root object) becomes the parent object.
    explicit GraphCStack(GraphObject& owner);
    ~GraphCStack() override;
    GraphCStack(const GraphCStack&) = delete;
    GraphCStack& operator=(const GraphCStack&) = delete;

    // --- Virtual operations, in slot order ---------------------------------------------
    virtual GraphForm* FindGraphForm_(const QString& tag);
    virtual int Rewind();
    virtual int QzPyw_FastForward();
    virtual int Step(int unit, int count);
    // The chart's, then each series's locks; each chart window is repainted.
    void ClearEALocks() override;

    // --- Kind -----------------------------------------------------------------------------
    bool IsOHLC() const { return m_category == 1; }
    bool IsPandF() const { return m_category == 1; }
    bool IsCScanner() const { return m_kind == 2; }
    bool IsCStack() const { return m_kind == 3; }
    QString CategoryType() const;
    int& r_Category() { return m_category; }
    int& r_Kind() { return m_kind; }

    // --- Shared bars ----------------------------------------------------------------------
    GraphOHLCvsDSet* GetOHLCvsDSet() const { return m_bars; }
    GraphOHLCvsDSet* LatchOHLCvsDSet(GraphOHLCvsDSet* set);

    // Stock code = the field's name; stock name = its attribute "StockName".
    void ResetStock(DovraField& field);
    const QString& GetStockCode() const { return m_stockCode; }
    const QString& GetStockName() const { return m_stockName; }
    QString& r_Environment() { return m_environment; }

    // --- Fields the views and scripts keep on the stack ---------------------------------
    // Comments: the environment text a scan script sets and the scan view lists with a
    // selected data set (ClearEnvironmentals empties it before each step).
    QString& r_Comments() { return m_environment; }
    QString& r_Description() { return m_description; }
    // Operative date: 0 when the stack is made (scripts then use the current time).
    // A scan sets its stored reference date here; it is only the date the script is
    // told: the bars stay whole, so a script that should not see later bars must
    // stop at this date itself.
    double& r_OperativeDate() { return m_operativeDate; }
    // Instance number: 0 on the first run after the view loaded its script text.
    int& r_Instance() { return m_instance; }
    // Look-back periods of a scan, 6 when the stack is made.
    int& r_LBPeriods() { return m_lbPeriods; }

    // --- Charts -----------------------------------------------------------------------------
    ChartCtrl* GetAnchorChartCtrl() const { return m_anchor; }
    ChartCtrl* GetHeadChartCtrl() const;
    ChartCtrl* GetTailChartCtrl() const;
    // Links after the last chart, reorders, latches the shared bars into its pane,
    // sets 0x010 on the owner. The stack takes the caller's reference. Returns the anchor.
    ChartCtrl* AddTailChartCtrl(ChartCtrl* chart);
    ChartCtrl* FindNextChartCtrl(ChartCtrl* chart, unsigned key) const;
    ChartCtrl* FindChartCtrl(const QString& tag) const;
    // Deletes the chart and its item under `node` (the saved chart list); returns null.
    ChartCtrl* DropChartCtrl(ChartCtrl* chart, DovraField& node);
    void RemoveAllChartCtrl();
    // Called by a chart that goes (whoever deletes it): the anchor moves on and the
    // chart leaves the list of shown charts. Nothing is deleted.
    void ForgetChartCtrl(ChartCtrl* chart);
    int ReorderChartCtrl();
    const std::vector<ChartCtrl*>& GetShownCharts() const { return m_shown; }
    void SwapPeriodUnits(int unit);
    int GetPeriodUnits() const { return m_pUnits; }
    // ObjectEoD(on) on every series whose tag matches the wildcard.
    void DSeriesEoD(const QString& pattern, int on);
    void ClearEnvironmentals();
    // Asks the view (sink "ChartCtrl_Sink", code SNK_ChartCtrl, field "ChartCtrl" with a child
    // "CreateChartCtrl" = name, wParam the stack's script handle) for a missing chart
    // and pumps messages until the request is done. Null when the chart exists already
    // (nothing is posted) or the view did not build it.
    ChartCtrl* CreateEAChartCtrl(const QString& name);

    // --- Expert-advisor shade bars -----------------------------------------------------
    int EA_SetShadeBars(int unit, int offset, unsigned type, int value);
    int EA_ClearShadeBar(int key);
    int CA_MaskShadeBars(int unit, unsigned mask);
    int ES_Selected(int n) { return m_selectedShade = n; }
    int GetSelectedShade() const { return m_selectedShade; }

    // --- Script variables ------------------------------------------------------------------
    int Declvar_i(const QString& name, int value, int overwrite);
    double Declvar_d(const QString& name, double value, int overwrite);
    // An undeclared name raises the error event; the maps stay unchanged.
    int Getvar_i(const QString& name) const;
    double Getvar_d(const QString& name) const;
    int Setvar_i(const QString& name, int value);
    double Setvar_d(const QString& name, double value);
    int ClearAllvars();
    const std::map<QString, int>& GetVarsInt() const { return m_varsInt; }
    const std::map<QString, double>& GetVarsDouble() const { return m_varsDouble; }

    // --- Script handles (GraphObject::GetHandle) ------------------------------------------
    // The live chart or series of a handle; null for 0, an unknown id, a dead object
    // or an object of another kind.
    static ChartCtrl* Handle2Chart(int handle);
    static GraphDSeries* Handle2DSeries(int handle);

    // Sink ids the owner may record; destruction cancels or closes those still valid.
    unsigned m_sinkRegistration = 0;
    unsigned m_sinkTarget = 0;
    unsigned m_sinkRegistration2 = 0;

private:
    template <class F>
    void forEachSeries(bool shownOnly, F&& f) const;

    ChartCtrl* m_anchor = nullptr;
    std::vector<ChartCtrl*> m_shown;
    int m_category = 0;
    int m_kind = 3;
    int m_pUnits = 0;
    QString m_stockCode;
    QString m_stockName;
    QString m_environment;
    QString m_description;
    double m_operativeDate = 0.0;
    int m_instance = 0;
    int m_lbPeriods = 6;
    int m_selectedShade = 0;
    unsigned m_chartCtrlSink = 0;
    std::map<QString, int> m_varsInt;
    std::map<QString, double> m_varsDouble;
    GraphOHLCvsDSet* m_bars = nullptr;
};
