#pragma once
// ChartIndicatorCtrl: the chart window of one indicator pane (or of the markups alone),
// below the price chart of a stack. One class serves every indicator kind; a row of
// the kinds table (ChartIndicatorKind) says what differs: keyword, class and window
// names, menus, texts, property-list ids, axis bits, curve set, reference links,
// property-edit routing, context-menu rules and the kind's own commands.
//
// Built by a view in this order: constructor; RegisterTarget under the view;
// CreateGridProps(view, view props); Create(style, rect, parent, id); then the view
// makes the kind's series (ChartIndicator_MakeSeries), binds it under r_GridProps(),
// attaches it on "Period" and the keyword and calls EoDShades. The window builds no
// series itself, except the volume window's on-balance-volume overlay on request.
//
// Ownership: the chart owns its pane (ChartCtrl); the pane owns the series, labels and
// the overlay's axis. Threads: user-interface thread only; the property-edit sink first
// re-delivers itself there. No value: a kind without a landed series builds its pane
// and axes and shows nothing; commands without their series do nothing and their
// menu items are disabled.
#include "Controls/ChartCtrl.h"

#include <QUuid>
#include <vector>

struct VantroMenuItem;

// How an edit of the window's own property list is routed after the chart and the pane.
enum class IndicatorEdit {
    Label,          // the picked label
    LabelSeries,    // the picked label, then every series of the pane in turn
    MainSeries,     // the pane's series tagged with the keyword
    SeriesKeyed,    // as MainSeries; the name "?Whatever?" is taken and ignored
    LabelThenAll,   // "Whatever" skips chart, pane and label; then every series in turn
};

// Context-menu rules a kind adds to the common order (see ChooseContextMenu).
enum : unsigned {
    IndMenu_LabelIsKeyword = 0x01,   // the keyword's own label picked: the label popup
    IndMenu_MarkupLabelNone = 0x02,  // a markup's label picked: no menu
    IndMenu_AnyLabelPopup = 0x04,    // any picked label without a menu of its own: the label popup
    IndMenu_MainLabelRect = 0x08,    // the point in the keyword's label rectangle: the label popup
};

// The kind's own commands.
enum : unsigned {
    IndCmd_BuySell = 0x001,       // 32827, 32828 on the main series
    IndCmd_SignalLine = 0x002,    // 33127 on the picked label's series, 33128-33132 on the label
    IndCmd_AroonStyles = 0x004,   // 32853, 32857
    IndCmd_STOTypes = 0x008,      // 32866, 32867, 32868
    IndCmd_SlopeTypes = 0x010,    // 32903, 32904 and smoothing 32829
    IndCmd_PPOSmoothing = 0x020,  // 32829
    IndCmd_PBarsStyles = 0x040,   // 32958, 32960
    IndCmd_OBVOverlay = 0x080,    // 33579 and the volume label's 33051-33055
    IndCmd_MSARange = 0x100,      // 33551-33569 on the picked label
    IndCmd_ShortsRange = 0x200,   // 33071-33075 on the picked label
    IndCmd_Inspect = 0x400,       // the label Inspect command (inspectId)
};

// Reference links defaulted into the kind's "Wiki"/"UTube1" node.
enum class IndicatorRefs { None, NodeOnly, Wiki, WikiUTube };

// The label popup's own items before "Copy".
enum class IndicatorLabelItems { None, BuySell, SignalLine, PricePercent, Quotient, Slope };
// The "Markups" submenu of the chart popup.
enum class IndicatorMarkups { Full, NoDividends, NoTrades, FlagsEventsLines };
// Where the chart popup's separator near "Copy Image" stands.
enum class IndicatorImageSep { Before, After, None };
// The chart popup's own items before the "Markups" submenu.
enum class IndicatorChartItems { None, Aroon, PricePercent, STO, BuySell };

struct ChartIndicatorKind
{
    const char* keyword;
    const char* className;       // "ChartMACDCtrl"; the window class adds "_CLASSNAME"
    const char* seriesClass;     // the series the view builds (null: none)
    unsigned menu;               // menu resource id
    const char* caption;         // selector caption of the property window
    const char* heading;
    const char* description;
    unsigned chartProps;         // "Properties..." of the chart popup
    unsigned labelProps;         // "Properties..." of the label popup
    unsigned inspectId;          // label Inspect (no menu item); 0: none
    IndicatorRefs refs;
    bool periodClear2000;        // the time axis loses style bit 0x2000
    bool periodAnnotationsExact; // the time axis' annotations are exactly 3
    bool mainSeriesName;         // Create names the pane's main series after the keyword
    bool curveSeriesName;        // ... and its curve series
    bool curves;                 // the pane keeps a "DCurves" set
    bool manualScale;            // the value axis scales manually
    bool paneStyle200;           // the pane gets style bit 0x200
    IndicatorEdit edit;
    unsigned menuRules;          // IndMenu_*
    bool toolPickNoFlags;        // the left click picks tools without the key flags
    bool seriesRowsOnProps;      // the chart's list adds the main series' rows
    bool expandOnProps;          // ... and expands every group
    bool seriesStackRows;        // every series adds its stack rows to the chart's page
    bool headingExpanded;        // the reference heading stays open
    unsigned commands;           // IndCmd_*
    IndicatorLabelItems labelItems;
    bool labelSepBeforeProps;
    IndicatorChartItems chartItems;
    IndicatorMarkups markups;
    IndicatorImageSep imageSep;
    const char* wiki;            // default reference addresses (ours)
    const char* utube;
    bool paneFactory;            // GraphFormFactory builds the kind's pane without a window
};

// Every indicator window kind, 33 rows, keywords unique.
const std::vector<ChartIndicatorKind>& ChartIndicator_Kinds();
// The row of a keyword (case ignored); null when none.
const ChartIndicatorKind* ChartIndicator_FindKind(const QString& keyword);
// The kind's two popups (0: the label popup, 1: the chart popup) as data, and built.
std::vector<VantroMenuItem> ChartIndicator_MenuItems(const ChartIndicatorKind& kind);
QMenu* ChartIndicator_LoadMenu(const ChartIndicatorKind& kind, QObject* owner);

// The kind's series as the chart factory builds it (tag, calculation type or -1, draw
// style), one reference; null for a kind whose series has not landed or that has none.
GraphDSeries* ChartIndicator_MakeSeries(const QString& keyword, const QString& tag, int calcType, int drawStyle);
bool ChartIndicator_SeriesLanded(const QString& keyword);
// The series a windowless pane of the kind makes itself (the series' own factory: found
// in the pane or made, settings under `under`, attached on "Period" and the keyword,
// the pane holding the only reference); null for a kind whose pane makes none.
GraphDSeries* ChartIndicator_PaneSeries(const QString& keyword, GraphObject* owner, DovraField& under, GraphForm* pane);

class ChartIndicatorCtrl : public ChartCtrl
{
    QELP_DECLARE_SNKMAP()

public:
    // Which menu a right click chose.
    enum class Menu { None, LabelOwn, LabelPopup, Tool, Curve, Markup, Series, ChartPopup, Axis };

    ChartIndicatorCtrl(const ChartIndicatorKind& kind, const QString& name);
    ~ChartIndicatorCtrl() override;

    const ChartIndicatorKind& Kind() const { return m_kind; }
    QString Keyword() const { return QString::fromLatin1(m_kind.keyword); }
    QString ClassName() const { return QString::fromLatin1(m_kind.className); }
    const QUuid& GetPageId() const { return m_pageId; }

    // The chart item named by the chart's name under `node` (value: the keyword, stored),
    // the base's settings and the kind's reference-address defaults (a stored address is
    // kept). Returns the chart item.
    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    DovraField& r_GridProps() override { return m_chartItem; }
    // The window (a failure is reported and the pane is still built), the pane with its
    // axes, shades, tool set, curve set (most kinds) and the markups restored.
    bool Create(unsigned style, const RECT& rect, QWidget* parent, unsigned id) override;
    // The pane of Create without a window, for another chart object (kinds with
    // paneFactory: MACD, PPO, RSI): registered under `owner`, its settings and those of
    // its tool and curve sets declared under `ownerProps`, laid out on the fixed
    // rectangle (1600, 500, 0, 0), no markups restored. Unlike a window's pane its time
    // axis always loses style bit 0x2000, its value axis never scales manually and its
    // main and curve series names are the keyword (what RSI's window leaves otherwise);
    // MACD and PPO make their series in it (ChartIndicator_PaneSeries). Returns the
    // pane with one reference for the caller; null for another kind, and on a failure,
    // which is reported (module "<class>::GraphFormFactory") after the pane built so far
    // was taken out and deleted.
    static GraphForm* GraphFormFactory(const ChartIndicatorKind& kind, GraphObject* owner, DovraField& ownerProps);
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;

    int On_IndicatorProperties(DovraField* edited, WPARAM wParam, LPARAM lParam);

    // Right click at a client point: the picks, then the menu chosen and (when one is)
    // that menu in `menu` (the window's own menus stay owned by the window).
    Menu ChooseContextMenu(const QPoint& client, QMenu** menu = nullptr);
    QMenu* OnContextMenu(const QPoint& screenPoint) override;
    void OnLButtonUp(unsigned flags, const QPoint& point) override;
    void HitTestLButtonUp(const QPoint& point) override;

    void OnIndicatorChartProperties();
    void OnIndicatorLabelProperties();
    void OnIndicatorLabelInspect();
    // The volume window's on-balance-volume overlay: switched on or off; a saved "on"
    // is rebuilt through the posted command.
    void OnOBVOverlay();
    void Create_SyncOverlays();
    int GetOBVSwitch() const;

protected:

private:
    void RegisterKindCommands();
    GraphDSeries* KindSeries() const;
    GraphLabel* KindLabel() const;
    void BuildPane(const RECT& paneRect);

    const ChartIndicatorKind& m_kind;
    DovraField m_chartItem;
    DovraField m_obvItem;   // the volume window's "OBV" switch
    QUuid m_pageId;
    QMenu* m_menu = nullptr;
};
