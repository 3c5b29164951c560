#pragma once
// GraphDSeriesCTA: the series in which expert-advisor scripts leave their results on
// a price chart: six shade bytes per bar (drawn as full-height columns), text tags on
// bars and modelled trades (buys at a bar's close that later sells close). It computes
// nothing from the prices; like every series it receives the shared bars of all five
// units so that scripts address a bar by unit and offset through the analysis cursor.
// Its label "CTA" (GraphLabelCTA) holds the display masks, brushes, pens and fonts; it
// is made when the series joins its pane with its class item bound (IndicatorLabel_
// FindOrMake's rule), shown as the series is.
//
// Entry ids: every tag and model trade gets an id of its own, counted per series and
// never reused, so an id keeps naming its entry while others are removed; 0 answers
// "none" (and, as an argument, "all" where the operation says so).
// Refused script input (nothing written, the error event raised): a shade type of 6 or
// more (EA_SetShadeBar, EA_GetShadeBar), a unit outside 1..5 (the same two) or outside
// 0..5 (CA_MaskShadeBars).
// Model trades count, are consumed and are drawn only within the expert-advisor
// limits (bounds included); with the limits never set (0, 0) none does.
// Tags, model trades and shade bytes live in memory only. No value: -DBL_MAX.
// User-interface thread only.
#include "DSeries/DSeriesShared.h"

class GraphLabelCTA;

enum DrawStyleCTA_e : int { DrawStyleCTA_Shades = 1 };

struct CTAItem : public SBarItem
{
    signed char shade[6] = {0, 0, 0, 0, 0, 0};
};

struct GraphTagEA
{
    unsigned id = 0;
    int unit = 0;
    DATE date = 0.0;
    double value = -DBL_MAX;
    RECT hit{0, 0, 0, 0};
    int drawn = 0;
    QString caption;
    QString message;
};

struct ModelItemCTA
{
    unsigned id = 0;
    QString title;
    QString code;
    int unit = 0;
    DATE date = 0.0;
    char16_t kind = u'?';    // 'B' buy, 'S' sell
    char16_t state = u'?';   // 'O' open, 'C' closed
    double tradePrice = 0.0;
    double tradeValue = 0.0;
    double closedValue = 0.0;
    double quantity = 0.0;
    double quantitySold = 0.0;
    double cost = 0.0;
    double marketValue = 0.0;
    double lastClose = 0.0;
    QString webReference;
    QString description;
    QString message;
    RECT hit{0, 0, 0, 0};
    int drawn = 0;
    double profitLoss = 0.0;
};

// One row of a property page: caption, value text, description; a heading when
// `heading` is set (then `value` is empty).
struct SCTAPageRow
{
    bool heading = false;
    QString caption;
    QString value;
    QString description;
};

class GraphDSeriesCTA : public GraphDSeries, public GraphEAShadeBars, public GraphEAModelTrades
{
public:
    GraphDSeriesCTA(const QString& tag, DrawStyleCTA_e drawStyle);
    ~GraphDSeriesCTA() override;

    // --- Overrides ------------------------------------------------------------------------
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    int ObjectEoD(int on) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd_OHLCvStack(CQelpropertiesWnd* wnd,
                                                              CMFCPropertyGridProperty* group) override;
    // Nothing to calculate: the scripts write the results.
    void RecalcDSetPUnits(int) override {}
    void AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close, double volume) override;
    // 0 and 2 for every X range.
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    // The shading spans the plot's height: its fixed 0..2 would squeeze the prices.
    bool FitsValueAxis() const override { return false; }
    void DoDraw(QPainter& g) override;
    // No read-out box: (0, 0).
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    GraphDSet* SelectItem(const QPoint& point, int flag) override;
    // INT_MIN with a "CTA" label in the pane, else 0.
    int GetParam_i(const QString& name) override;
    // Newest item of the current unit: null or 'C...' close, 'D...' date, else 0.0.
    double GetLastValue(const QString& code) override;
    double MapDate2value(double date, const QString& code) override;

    // --- Expert-advisor operations --------------------------------------------------------
    virtual void DoDrawEAtags(QPainter& g, GraphLabelCTA* label);
    virtual void DoDrawModelItems(QPainter& g, GraphLabelCTA* label);
    int EA_SetShadeBar(int unit, int offset, unsigned type, int value) override;
    int EA_GetShadeBar(int unit, int offset, unsigned type) override;
    virtual unsigned EA_AttachTag(int unit, const QString& caption, const QString& message);
    virtual unsigned EA_RemoveTags(unsigned id);
    unsigned EA_AttachModelBuy(int unit, const QString& title, const QString& message, double amount) override;
    unsigned EA_ModelTradeSell(int unit, const QString& title, const QString& message, unsigned id) override;
    int EA_RemoveModelTrade(unsigned id) override;
    int EA_ClearShadeBar(int unit) override;
    // Entry `unit` (1..5 when 0) := (entry & 0x3E00) | (mask & 0x3F). 1 without a label.
    unsigned CA_MaskShadeBars(int unit, unsigned mask) override;
    void RecalcDSet_ModelT();
    void RenderDateSeriesSafe();

    // The selected entry's page rows (tag or model trade), empty when none is selected.
    std::vector<SCTAPageRow> TagPageRows() const;
    std::vector<SCTAPageRow> ModelPageRows();
    CMFCPropertyGridProperty* LatchWithQelpropsWnd_EAtags(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group);
    CMFCPropertyGridProperty* LatchWithQelpropsWnd_ModelTrade(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group);
    // Id of the entry hit, 0 when none.
    unsigned SelectItem_EAtags(const QPoint& point, int flag);
    unsigned SelectItem_EAModelTrade(const QPoint& point, int flag);

    const std::vector<GraphTagEA>& Tags() const { return m_tags; }
    const std::vector<ModelItemCTA>& ModelTrades() const { return m_model; }
    const ModelItemCTA& OpenTotals() const { return m_open; }
    const ModelItemCTA& ClosedTotals() const { return m_closed; }
    unsigned SelectedTag() const { return m_selectedTag; }
    // Selects one entry by id (a tag, else a model trade; 0 or an unknown id: none),
    // as the hit test does.
    void SelectEntry(unsigned id);
    unsigned SelectedModelTrade() const { return m_selectedModel; }
    GraphLabelCTA* SelectLabelCTA() const;
    // The model trade's text: kind letter, quantity, '@', price ("B120@12.50").
    static QString ModelText(const ModelItemCTA& entry);
    // "%.2f", or "(%.2f)" of the magnitude when negative.
    static QString MoneyText(double value);
    // profit / base * 100 as "%.1f%%" (0 when base <= 0.001), "(%.2f)" when negative.
    static QString PercentText(double profit, double base);

protected:
    void OnAttach2Form() override;
    // A load makes every shade byte 0: items are made again in place only while no
    // script has set one since the last fill.
    bool RemakesBarsInPlace() const override { return !m_shadesSet; }

private:
    bool m_shadesSet = false;
    // The bar of a script call (the cursor's item of `unit`), or null.
    CTAItem* scriptBar(int unit) const;
    // Refuses a type >= 6 or a unit outside 1..5 (error event thrown).
    void checkShadeArgs(const char* module, int unit, unsigned type) const;
    bool withinLimits(DATE date) const;
    void drawBoxes(QPainter& g, const LOGPEN& pen, const LOGFONTcrx& font, bool model, GraphLabelCTA* label);

    DovraField m_classItem;
    std::vector<GraphTagEA> m_tags;
    unsigned m_selectedTag = 0;
    std::vector<ModelItemCTA> m_model;
    unsigned m_selectedModel = 0;
    ModelItemCTA m_open;
    ModelItemCTA m_closed;
    unsigned m_nextId = 1;
};
