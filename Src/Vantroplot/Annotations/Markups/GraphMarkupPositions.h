#pragma once
// The position markups: dividend payments (GraphMarkupDivns), portfolio trades
// (GraphMarkupTrades) and modelled trades (GraphMarkupModels) of a workspace account,
// each record a small box "B100@2.50" at its date and price (a dividend at the close of
// the bar of its date: its unit amount is no price), filled by profit or loss
// against the reference series' last close, plus a summary box of the whole position.
// The records come from the portfolio or modelling pane through MarkupSubscription
// (one record per reply; a "$REFRESH" reply empties the markup before a full
// re-send, as the panes send after a record was removed);
// trades may also be appended from a personal store's trade set (AppendItem).
//
// While replay is on, the markup is what the replay date knows: records dated after it
// are not drawn, and the fills, profits and summary take the close of the bar at the
// replay date and the records up to it.
//
// Records keep list order (draw order; hits run from the last); keys are unique,
// case ignored. Recalculation (sums, profits, anchors) runs once before the next paint
// or query (RequestRecalc / EnsureCalculated), not per reply. Records are not saved
// with the chart: the node keeps the path and wildcard, a restored chart registers
// again.
//
// "No value": a record whose date, quantity, unit price or total value (trades: also
// the booked quantity) is infinite or not a number, as a reply may carry them, or
// whose anchor value is not finite or not positive on a log axis, is listed and
// summed (the summary then carries the non-finite sum and is not drawn either) but
// neither drawn nor hit. A zero quantity decides
// its fill without dividing (see PositionRules::Loss); the percentage of a record
// whose total value is 0 reads "n/a".
//
// Ownership as every markup; the label is the pane's, dropped with the markup.
// User-interface thread only; replies off it move themselves there.
#include "Annotations/Markups/MarkupBoxes.h"
#include "Annotations/Markups/MarkupRecords.h"
#include "Annotations/Markups/MarkupSubscription.h"
#include "ObjectModel/GraphMarkup.h"

#include <QChar>
#include <cmath>
#include <vector>
#include <QRect>

class GraphLabelIndicator;
struct SIndicatorLabelDesc;

enum class EPositionKind { Divns, Trades, Models };

// One record; the summary has the same layout (TrdTyp 'P'). qtyBkd is read for trades
// only.
struct SPositionItem
{
    QString accId;
    QString accNam;
    QString tag;   // the key
    QString cde;
    double dte = 0.0;
    QChar trdTyp;
    double untPrc = 0.0;
    double trdVal = 0.0;
    double qty = 0.0;
    double qtyBkd = 0.0;
    double brkage = 0.0;
    double gst = 0.0;
    double totVal = 0.0;
    QString webRef;
    QString cpyDsc;
    QString note;
    QRect hit;
    int shown = 1;
    int drawn = 0;
    double profit = 0.0;
    double anchorValue = 0.0;
    double anchorDate = 0.0;
    // The date index of MarkupRecords (one-day records).
    double x1 = 0.0;
    double x2 = 0.0;
    // The box text laid out, and the type, quantity and price it was made of.
    MarkupBoxText text;
    QChar textType;
    double textQty = NAN;
    double textPrice = NAN;
};

// The rules of the boxes, free of any chart.
namespace PositionRules {
// "Positions" bits by kind (the label's toggles flip them).
namespace Bit {
enum : unsigned {
    DivnBuy = 0x001, DivnSell = 0x002, DivnSummary = 0x004,
    TradeSell = 0x002, TradeBuy = 0x004, TradeOpen = 0x008, TradeClosed = 0x010, TradeMatched = 0x020,
    TradePending = 0x040, Summary = 0x200,
    ModelBuy = 0x008, ModelSell = 0x010,
};
}
// Whether a record of that type is drawn under the label's bits.
bool Visible(EPositionKind kind, QChar type, double qty, double qtyBkd, unsigned bits);
// Whether the numbers the box is made of are finite (date, quantity, unit price, total
// value; trades also the booked quantity). A record that fails is never drawn nor hit.
bool Drawable(EPositionKind kind, const SPositionItem& item);
// Whether the record is filled with the loss brush. A zero quantity is decided
// without dividing: a total value other than 0 per no unit is infinitely dear (a buy
// loses, a sell profits), a total of 0 is undefined and never counts (profit).
bool Loss(EPositionKind kind, QChar type, double totVal, double qty, double lastClose);
// "%.2f", a loss as "(%.2f)".
QString ProfitText(double profit);
// profit ÷ TotVal × 100 as "%.1f%%"; "n/a" when TotVal is 0 or the result not finite.
QString Percentage(double profit, double totVal);
// The box text "%c%.0f@%.02f".
QString BoxText(const SPositionItem& item);
}   // namespace PositionRules

struct SPositionsMarkupDesc
{
    EPositionKind kind;
    const char* className;
    const char* markupAttr;   // "$Divns"
    const char* editAttr;     // "$MarkupDivns"
    const char* labelTag;     // "Divns"
    const SIndicatorLabelDesc& (*label)();
    const char* summaryNote;  // "Combined dividend positions"
    int popup;                // the markups' menu popup; -1: the base's (none)
    const SSubscriptionDesc& (*subscription)();
    const char* caption;      // property pane caption of a record's page (null: none)
};

class GraphMarkupPositions : public GraphMarkup
{
public:
    GraphMarkupPositions(const QString& tag, const SPositionsMarkupDesc& desc);
    ~GraphMarkupPositions() override;

    DovraField CreateGridProps(GraphObject* parent, DovraField& group) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    int ObjectEoD(int on) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd_FromLabel(CQelpropertiesWnd* pane,
                                                             CMFCPropertyGridProperty* parent) override;
    void Attach2Form(GraphForm* form) override;
    // A changed replay cursor recalculates (the last close and the summary follow it).
    void SetReplayCursor(int index, double date) override;
    void RecalcDSet() override;
    void SummariseLimitsX(double from, double to, double& minimum, double& maximum) override;
    QMenu* DoContextMenu(QWidget* window, QPoint& point) override;
    void DoDraw(QPainter& g) override;
    GraphObject* SelectItem(const QPoint& point, int mode) override;
    int GetCount() const override { return m_items.Count(); }
    // A restored markup registers with its saved path (none: nothing to ask).
    int Register4WS() override;
    // Edit and delete of the selected record (kinds with those requests, subscribed on a
    // path; the summary is no record of the pane's and asks nothing); enabled while such
    // a record is selected. A double click on a record without a web reference edits it.
    void OnObjectEdit() override;
    void OnUpdateObjectEdit(VantroCmdUI& ui) override;
    void OnObjectDelete() override;
    void OnUpdateObjectDelete(VantroCmdUI& ui) override;

    // A bar dated on or after the last date: its close (its low when the close is
    // none) becomes the last close.
    void AppendOHLCv(double date, QChar unit, double open, double high, double low, double close, double volume);

    // The record of that key (case ignored), else a new one appended.
    SPositionItem& CreateItem(const QString& key);
    // Removes the records whose key matches the pattern ('*', '?'); returns how many.
    int RemoveItem(const QString& pattern);
    // The local append (a personal store's trade set): the record of that key updated or
    // made; returns 1. Trades take the unit price Cost ÷ Units when Units > 0.
    int AppendItem(const QString& key, const QString& type, double date, unsigned qty, double totVal,
                   const QString& text1, const QString& text2, const QString& text3);

    QString SetDataPath(const QString& path) { return m_sub.SetDataPath(path); }
    QString SetStockCodeWildcard(const QString& wildcard) { return m_sub.SetWildcard(wildcard); }
    QString GetDataPath() const { return m_sub.DataPath(); }
    int Register() { return m_sub.Register(*this); }
    const MarkupSubscription& Sub() const { return m_sub; }

    // The reply record and the error reply (5.108's frame).
    int On_WSReply(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_WSCatch(QelpeerMsg* reply);

    const SPositionsMarkupDesc& Desc() const { return *m_desc; }
    const MarkupRecords<SPositionItem>& Items() const { return m_items; }
    const SPositionItem& Summary() const { return m_summary; }
    const SPositionItem* GetSelected() const { return m_selected; }
    double LastClose() const { return m_lastClose; }
    double LastDate() const { return m_lastDate; }

protected:
    GraphLabelIndicator* label() const;
    // The selected record when its pane can be asked to edit or delete it, else null.
    const SPositionItem* PaneRecord() const;
    void visitHit(SPositionItem& item, int mode);
    QString PageRecordKey() const override { return m_selected ? m_selected->tag : QString(); }
    bool SelectPageRecord(const QString& key) override;

    MarkupSubscription m_sub;
    MarkupRecords<SPositionItem> m_items;
    SPositionItem m_summary;
    SPositionItem* m_selected = nullptr;
    MarkupBoxLook m_look;
    // The records the last paint drew (their hit boxes count until the next paint).
    std::vector<SPositionItem*> m_drawnLast;
    double m_lastClose = 0.0;
    double m_lastDate = 0.0;

private:
    const SPositionsMarkupDesc* m_desc;
};

class GraphMarkupDivns : public GraphMarkupPositions
{
    QELP_DECLARE_MSGMAP()
    QELP_DECLARE_SNKMAP()
public:
    explicit GraphMarkupDivns(const QString& tag);
    static const SPositionsMarkupDesc& Kind();
    static const SSubscriptionDesc& Subscription();
    int Register4WSFolioDivns() { return Register(); }
};

class GraphMarkupTrades : public GraphMarkupPositions
{
    QELP_DECLARE_MSGMAP()
    QELP_DECLARE_SNKMAP()
public:
    explicit GraphMarkupTrades(const QString& tag);
    static const SPositionsMarkupDesc& Kind();
    static const SSubscriptionDesc& Subscription();
    int Register4WSFolioTrades() { return Register(); }
    // "LabelUserTag" edits of the record page rename the markup (1); other page rows 0.
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;

};

class GraphMarkupModels : public GraphMarkupPositions
{
    QELP_DECLARE_MSGMAP()
    QELP_DECLARE_SNKMAP()
public:
    explicit GraphMarkupModels(const QString& tag);
    static const SPositionsMarkupDesc& Kind();
    static const SSubscriptionDesc& Subscription();
    int Register4WSModelTrades() { return Register(); }

};
