#pragma once
// GraphLegend: the heading strip above the charts of a chart view.
//
// Price heading (modes 1, 2): stock code, name and exchange, the copyright stamp,
// the running expert advisor and the values of the last bar the price series drew
// (sink SNK_ChartNotn on "ChartCtrl_Sink", an SLegendBar): the date and each value only
// where it exists, so a paint that drew no bar leaves that line empty. Where the window
// is narrow the bar's labels shorten ("O", "H", "L", "C", "Vol") first, then Volume goes;
// the prices stay longest (Open goes first, Close last). Scan heading (mode 3): the scan's reference date,
// look-back periods, period unit, script and data set.
//
// It is a window and a chart element at once, so it takes part in property editing
// (sink SNK_Properties), clipboard copy and the view's sinks. Its settings live in the
// attribute item "Legend" of the view's node: "TitleFont" and "DetailsFont"
// (96-byte font records); its background is the shared outer brush of the charts'
// panes ("OBGBrush"). Every font of both headings derives from the title font.
//
// A change of the heading's height (title font edits) is announced on the chart sink
// (code SNK_ChartCtrl, field "ChartCtrl" with child "RecalcLayout") so the view resizes it.
// User-interface thread only.
#include "DovrauiCommands.h"
#include "DovrauiDate.h"
#include "DovrauiRecords.h"
#include "ObjectModel/GraphObject.h"
#include "ObjectModel/LegendFigures.h"
#include <QUuid>
#include <QRectF>
#include <QWidget>
#include <vector>

class QPainter;
class GraphForm;

// 1 and 2 price heading, 3 scan heading.
using LegendMODE = int;
inline constexpr LegendMODE LegendMODE_OHLCvs = 1;
inline constexpr LegendMODE LegendMODE_OHLCvs2 = 2;
inline constexpr LegendMODE LegendMODE_Scan = 3;


struct SGraphSettings;

class GraphLegend : public QWidget, public GraphObject, public VantroCmdTarget
{
    QELP_DECLARE_SNKMAP()

public:
    // Window styles of Create.
    static constexpr unsigned Style_Child = 0x40000000;
    static constexpr unsigned Style_Visible = 0x10000000;

    explicit GraphLegend(LegendMODE mode);
    ~GraphLegend() override;
    GraphLegend(const GraphLegend&) = delete;
    GraphLegend& operator=(const GraphLegend&) = delete;

    // "LegendCtrl_CLASSNAME", registered once per process; true when registered.
    static bool RegisterClassName();
    static QString ClassName() { return QStringLiteral("LegendCtrl_CLASSNAME"); }

    // Sink handlers.
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam);
    // The record comes as a 56-byte blob field (preferred: the framework keeps its own
    // copy, so the sender may be gone by delivery) or, without a field, at lParam.
    int On_VantroChartNotn(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_VantroChartEAdvisor(DovraField* field, WPARAM wParam, LPARAM lParam);

    // --- GraphObject ---------------------------------------------------------------------
    // Declares the attribute item "Legend" of node (once), binds "TitleFont" and
    // "DetailsFont", lets the inner pane bind its brushes and binds the background to
    // the shared "OBGBrush".
    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    // A field named "Chart" whose value is "Legend": takes its fonts and repaints.
    void PasteGridProps(DovraField& field, int flag) override;
    // Measures the heading; a changed height is announced on the chart sink.
    unsigned RecalcLayout(unsigned flags) override;
    DovraField& r_Props() override { return m_propsNode; }

    // --- Virtual operations, in slot order ---------------------------------------------------
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* group);
    virtual void DoDraw(QPainter& g);
    virtual void DoDraw_OHLCvs(QPainter& g);
    virtual void DoDraw_Scan(QPainter& g);
    virtual void RecalcProperties() {}
    // Creates the window (class "LegendCtrl_CLASSNAME", name "LegendCtrl"), subscribes
    // to SNK_ChartNotn and SNK_CtrlEAdvisor of "ChartCtrl_Sink" and measures the heading. A child window
    // without a parent cannot be made: reported, false.
    virtual bool Create(unsigned style, const RECT& rect, QWidget* parent, unsigned id);
    virtual void OnPaint();
    virtual void OnObjectCopy();
    virtual void OnUpdateObjectCopy(VantroCmdUI& ui);
    virtual void OnObjectPaste();
    virtual void OnUpdateObjectPaste(VantroCmdUI& ui);

    void OnLegendProperties();

    // --- Plain members -------------------------------------------------------------------------
    void SetSize(const RECT& rect);
    void SetMargins(int left, int top, int right, int bottom);
    bool IsLayoutChanged() const { return m_layoutChanged; }
    int ReferenceHeight() const { return m_referenceHeight; }
    LegendMODE GetMode() const { return m_mode; }
    void SetMode(LegendMODE mode) { m_mode = mode; }
    bool IsCreated() const { return m_created; }
    unsigned GetCtrlID() const { return m_ctrlId; }
    const QUuid& GetGUID() const { return m_guid; }
    GraphForm* GetInnerForm() const { return m_form; }
    const SLegendBar& GetBarValues() const { return m_bar; }

    QString& Code() { return m_code; }
    QString& Exchange() { return m_exchange; }
    QString& StockName() { return m_stockName; }
    QString& ChartDescription() { return m_chartDescription; }
    QString& CopyrightStamp() { return m_copyrightStamp; }
    QString& EAdvisor() { return m_eAdvisor; }
    QString& EScannerScript() { return m_eScannerScript; }
    COleDateTime& RefDate() { return m_refDate; }
    int& Units() { return m_unit; }
    int& LBPeriods() { return m_lbPeriods; }
    QString& DataSetName() { return m_dataSetName; }

    // What the last paint wrote, in drawing order: each text with its box in window
    // coordinates and its line of the heading (0 the top line, 1 the bottom one); a
    // cheap record the chart view's tooltips and the tests read. Pieces of one line
    // never overlap.
    struct DrawnText
    {
        QString text;
        QRectF box;
        int line = 0;
    };
    const std::vector<DrawnText>& LastDrawnTexts() const { return m_drawn; }

    // Fonts as drawn (validated records; the defaults when a stored one is unusable).
    LOGFONTcrx GetTitleFont() const;
    LOGFONTcrx GetDetailsFont() const;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // The legend's fonts (its own node) and the background it shares with the panes.
    static const SGraphSettings& Settings();
    static const SGraphSettings& BackgroundSettings();
    void RenderLegendSafe();
    QRect clientRect() const;

    DovraField m_propsNode;
    LegendMODE m_mode = LegendMODE_OHLCvs;
    DovraData m_titleFont;
    DovraData m_detailsFont;
    int m_marginLeft = 0;
    int m_marginRight = 0;
    int m_marginTop = 0;
    int m_marginBottom = 0;
    RECT m_legendRect;
    COleDateTime m_refDate;
    int m_unit = 0;
    int m_lbPeriods = 0;
    QString m_dataSetName;
    DovraData m_background;
    QString m_code;
    QString m_exchange;
    QString m_stockName;
    QString m_chartDescription;
    QString m_copyrightStamp;
    QString m_eAdvisor;
    QString m_eScannerScript;
    bool m_layoutChanged = false;
    GraphForm* m_form = nullptr;
    SLegendBar m_bar;
    int m_referenceHeight = 40;
    QUuid m_guid;
    bool m_created = false;
    unsigned m_ctrlId = 0;
    std::vector<DrawnText> m_drawn;
};
