/*
 * Keeps dividend, trade and modelled-trade records and draws them on a chart as boxes pointing at
 * their dates. A kind's descriptor supplies its texts, label, menu and subscription; the shared
 * class does the work. Replies fill m_items and ask for a recalculation; RecalcDSet then sets
 * profits, anchors and the summary, which DoDraw turns into boxes and hit rectangles. SelectItem
 * reads those rectangles and sets m_selected, on which the property page and the edit and delete
 * commands act. Both m_selected and m_drawnLast hold addresses of records, so they are cleared
 * before records are removed.
 */
#include "Annotations/Markups/GraphMarkupPositions.h"

#include "FolioKeys.h"
#include "Labels/GraphLabelMarkups.h"
#include "MarkupRequests.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphMarkupKinds.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "DovrauiDate.h"
#include "DovrauiRecords.h"
#include "DovrauiWeb.h"
#include "Qelpevent.h"
#include "Vantrohub.h"
#include "DovraPrintf.h"

#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>

// --- Rules --------------------------------------------------------------------------------------

namespace PositionRules {

// Tells whether the label's position bits let a record's box show. The type letter picks the bit:
// B for a buy, S for a sell, P for the summary. DoDraw calls it after Drawable, so the quantities
// compared here are finite.
bool Visible(EPositionKind kind, QChar type, double qty, double qtyBkd, unsigned bits)
{
    // A null type becomes code 0 and matches no letter: dividends and models then stay hidden,
    // while trades fall through to the final true.
    const char16_t t = type.unicode();
    switch (kind) {
    case EPositionKind::Divns:
        return t == u'B' ? (bits & Bit::DivnBuy) : t == u'S' ? (bits & Bit::DivnSell)
                                                : t == u'P' ? (bits & Bit::DivnSummary) : false;
    case EPositionKind::Models:
        return t == u'B' ? (bits & Bit::ModelBuy) : t == u'S' ? (bits & Bit::ModelSell)
                                                 : t == u'P' ? (bits & Bit::Summary) : false;
    case EPositionKind::Trades:
        // A buy needs its own bit and the bit of its state. With qty 100 and qtyBkd 40 it counts
        // as open, since 100 > 40; with qtyBkd 100 it counts as closed. Equality belongs to
        // closed, so a buy is in exactly one state.
        if (t == u'B')
            return (bits & Bit::TradeBuy)
                   && (((bits & Bit::TradeOpen) && qty > qtyBkd) || ((bits & Bit::TradeClosed) && qty <= qtyBkd));
        // The mirror of the buy test: qty 100 with qtyBkd 100 is matched, with qtyBkd 60 it is
        // pending.
        if (t == u'S')
            return (bits & Bit::TradeSell)
                   && (((bits & Bit::TradeMatched) && qtyBkd >= qty) || ((bits & Bit::TradePending) && qtyBkd < qty));
        if (t == u'P')
            return bits & Bit::Summary;
        return true;
    }
    return false;
}

// Keeps records with a NaN or infinite figure away from the box text and the pixel arithmetic. A
// single bad figure hides the whole box, not just that figure.
bool Drawable(EPositionKind kind, const SPositionItem& item)
{
    const bool finite = std::isfinite(item.dte) && std::isfinite(item.qty) && std::isfinite(item.untPrc)
                        && std::isfinite(item.totVal);
    // qtyBkd is tested for trades alone, because Visible compares it for no other kind and
    // On_WSReply reads it for no other kind.
    return finite && (kind != EPositionKind::Trades || std::isfinite(item.qtyBkd));
}

// Picks the loss brush by comparing the cost per unit with the last close. A buy of 100 for
// 1050.00 costs 10.50 a unit: with a last close of 10.00 it is a loss, with 11.00 it is not.
bool Loss(EPositionKind kind, QChar type, double totVal, double qty, double lastClose)
{
    // |TotVal ÷ Qty| against the last close, a zero quantity without the division.
    const bool perUnitAbove = qty == 0.0 ? totVal != 0.0 : std::fabs(totVal / qty) > lastClose;
    // Together with the line above, a zero quantity acts as an infinite unit cost when there is a
    // total: above any close, and so never below it.
    const bool perUnitBelow = qty == 0.0 ? false : lastClose > std::fabs(totVal / qty);
    // Dividends and models use the buy comparison whatever their type letter; only trades look at
    // it.
    if (kind != EPositionKind::Trades)
        return perUnitAbove;
    if (type == u'B')
        return perUnitAbove;
    // A sale is a loss when the price has since risen: sold at 10.50 a unit with a last close of
    // 11.00 gives true.
    if (type == u'S')
        return perUnitBelow;
    // Other trade types, the summary among them, take the profit brush whatever their figures.
    return false;
}

QString ProfitText(double profit)
{
    return profit < 0 ? CString_Printf("(%.2f)", -profit) : CString_Printf("%.2f", profit);
}

// Gives the profit as a share of the total value: 150 on 1050 reads "14.3%". The sign follows both
// figures, so a negative total turns it round.
QString Percentage(double profit, double totVal)
{
    // A zero total is sent through NAN so that it and a non-finite quotient end in the same "n/a".
    const double p = totVal == 0.0 ? NAN : profit / totVal * 100.0;
    return std::isfinite(p) ? CString_Printf("%.1f%%", p) : QStringLiteral("n/a");
}

QString BoxText(const SPositionItem& item)
{
    return (item.trdTyp.isNull() ? QString() : QString(item.trdTyp))
           + CString_Printf("%.0f@%.02f", std::fabs(item.qty), item.untPrc);
}

}   // namespace PositionRules

// --- The markup ---------------------------------------------------------------------------------

namespace GraphMarkupPositions_detail {

// A zero date counts as unset and gives an empty row; formatted, it would read 1899-12-30, the day
// an OLE date counts from.
QString dayText(double date)
{
    return std::isfinite(date) && date != 0.0 ? COleDateTime(DATE(date)).Format(QStringLiteral("%Y-%m-%d")) : QString();
}

QString money(double v)
{
    return CString_Printf("%.2f", v);
}

// The page texts that differ by kind.
struct SPageTexts
{
    // The tables in texts() fill these members by position, so a member added or moved here needs
    // the same change in all three tables, or later texts land in the wrong rows. The headings
    // hold a "%1" that the page replaces with the account or the record's key.
    const char* accountHeading;
    const char* accountDescription;
    const char* pathDescription;
    const char* accountNameDescription;
    const char* detailsHeading;
    const char* detailsDescription;
    const char* dateTitle;
    const char* dateDescription;
    const char* qtyDescription;
    const char* priceDescription;
    const char* valueTitle;
    const char* valueDescription;
    const char* totalDescription;
    const char* statsHeading;
    const char* statsDescription;
    const char* profitDescription;
    const char* percentDescription;
    const char* differenceDescription;
    const char* subHeading;
    const char* subDescription;
    const char* subPathDescription;
};

// Returns a table that lives until the program ends, so callers may hold the reference. Models is
// the fallback for a kind that is neither dividends nor trades.
const SPageTexts& texts(EPositionKind kind)
{
    static const SPageTexts divns{
        "Trading Account - %1", "Trading account details", "Full internal dividend account path",
        "Divn account Name", "Divn Details - %1", "Markup dividend details", "Divn Date",
        "Date on which dividend occured", "DivnQuantity", "Unit Price", "Divn Value",
        "Divn value, exclusive of brokerage and taxes", "Total dividend value, including brokerage and taxes",
        "Divn Statistics - %1", "Divn markup statistics", "Divn profit or (loss) amount based on last closing price",
        "Percentage dividend profit or (loss) based on last closing price",
        "Divn price difference based on last closing price", "Transaction Details",
        "Markup dividend transaction details details", "Transactions data path"};
    static const SPageTexts trades{
        "Trading Account - %1", "Trading account details", "Portfolio full internal trade account path",
        "Trade account Name", "Trade Details - %1", "Markup trade details", "Trade Date",
        "Date on which trade occured", "TradeQuantity", "Unit Price", "Trade Value",
        "Trade value, exclusive of brokerage and taxes", "Total trade value, including brokerage and taxes",
        "Trade Statistics - %1", "Trade markup statistics", "Trade profit or (loss) amount based on last closing price",
        "Percentage trade profit or (loss) based on last closing price",
        "Trade price difference based on last closing price", "Transaction Details", "Markup trade transaction details",
        "Full Portfolio-Transactions data path"};
    static const SPageTexts models{
        "Modelling Account - %1", "Modelling account details (synthetic account)", "Full internal modelling account path",
        "Modelling account Name", "Model Details - %1", "Modelled trade markup details (synthetic contract ID)",
        "Trade Date", "Modelled trade date", "Modelled Trade Quantity", "Modelled Unit Price, based on modelled trade date",
        "Trade Value", "Modelled Trade value, exclusive of brokerage and taxes",
        "Total modelled trade value, including brokerage and taxes", "Model Statistics - %1",
        "Modelled trade markup statistics (synthetic contract ID)",
        "Modelled trade profit or (loss) based on last closing price",
        "Percentage modelled trade profit or (loss) based on last closing price",
        "Modelled raw price difference based on last closing price", "Model Transaction Details",
        "Modelled trade transaction markup details", "Model transactions data path"};
    return kind == EPositionKind::Divns ? divns : kind == EPositionKind::Trades ? trades : models;
}

}   // namespace GraphMarkupPositions_detail

// The descriptor is kept by address and must outlive the markup; the three kinds pass the static
// one from their Kind().
GraphMarkupPositions::GraphMarkupPositions(const QString& tag, const SPositionsMarkupDesc& desc)
    : GraphMarkup(tag), m_sub(desc.subscription()), m_desc(&desc)
{
    // The summary is a record held outside m_items, so neither a refresh nor a wildcard removal
    // can take it away. Its type P selects the summary bit in Visible and puts its box above its
    // point.
    m_summary.tag = QStringLiteral("Summary");
    m_summary.trdTyp = u'P';
    // A single blank stands for no address: visitHit trims it, finds nothing and does not try to
    // open a page.
    m_summary.webRef = QStringLiteral(" ");
    m_summary.cpyDsc = QStringLiteral(" ");
    m_summary.note = QString::fromLatin1(desc.summaryNote);
}

// The form holds a label tied to this markup, so the label has to go before the markup does.
GraphMarkupPositions::~GraphMarkupPositions()
{
    if (m_form)
        m_form->DropLabel(QString::fromLatin1(m_desc->labelTag), this);
}

DovraField GraphMarkupPositions::CreateGridProps(GraphObject* parent, DovraField& group)
{
    // The node is declared once and reused by later calls. Without a node and without a valid
    // group there is nowhere to write, and the invalid node is returned as it is.
    if (!m_markupNode && group)
        m_markupNode = group.DeclareItem(m_tag);
    if (!m_markupNode)
        return m_markupNode;
    m_markupNode.r_Attr().DeclareItem(QString::fromLatin1(m_desc->markupAttr), DovraData(0));
    GraphMarkup::CreateGridProps(parent, m_markupNode);
    // The subscription is bound after the node exists, since it works on the markup's own node.
    m_sub.Bind(m_markupNode);
    return m_markupNode;
}

int GraphMarkupPositions::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    // Rows of a record's page carry the kind's edit attribute and are not settings of the markup,
    // so they stop here. Trades handle theirs in their own override before this is reached.
    if (edited && edited.r_Attr().Exists(QString::fromLatin1(m_desc->editAttr)))
        return 0;
    return GraphMarkup::UpdateGridProps(edited, flags);
}

int GraphMarkupPositions::ObjectEoD(int on)
{
    GraphMarkup::ObjectEoD(on);
    if (GraphLabelIndicator* l = label())
        l->ObjectEoD(on);
    return on;
}

// Returns 0 without sending a request when no data path is set.
int GraphMarkupPositions::Register4WS()
{
    return m_sub.DataPath().isEmpty() ? 0 : Register();
}

// Moves the markup to another form, or detaches it when the form is null, and gives it a label on
// the new one. The label is looked up by tag and owner, so one form should hold just one for this
// markup.
void GraphMarkupPositions::Attach2Form(GraphForm* form)
{
    // The old form is remembered first, both to take the label off it and to recognise a repeated
    // attach afterwards.
    GraphForm* old = m_form;
    if (old && old != form)
        old->DropLabel(QString::fromLatin1(m_desc->labelTag), this);
    GraphMarkup::Attach2Form(form);
    // Attaching to the same form again stops here; going on would add a second label.
    if (!form || form == old)
        return;
    GraphLabelIndicator* made = MarkupLabel_Make(this, m_desc->label());
    made->CreateGridProps(this, m_markupNode);
    form->AttachLabel(made);
    // Gives up the reference held from making the label, leaving its lifetime to the form.
    made->Release();
}

// Looks the label up on each call instead of keeping a pointer, so a label taken off the form is
// simply not found. Callers must expect null, also when no form is attached.
GraphLabelIndicator* GraphMarkupPositions::label() const
{
    return m_form ? dynamic_cast<GraphLabelIndicator*>(m_form->SelectLabel(QString::fromLatin1(m_desc->labelTag), this))
                  : nullptr;
}

// Finds the record with this key or appends an empty one, so a repeated key updates its record and
// does not add a duplicate.
SPositionItem& GraphMarkupPositions::CreateItem(const QString& key)
{
    if (SPositionItem* item = m_items.Find(key))
        return *item;
    SPositionItem fresh;
    fresh.tag = key;
    return m_items.Append(std::move(fresh));
}

// Removes the records whose key matches the wildcard, ignoring case, and returns how many went.
// The selection is dropped even when the selected record survives; FollowPage comes last, when the
// remaining set is settled.
int GraphMarkupPositions::RemoveItem(const QString& pattern)
{
    const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(pattern),
                                   QRegularExpression::CaseInsensitiveOption);
    // LosePage runs while m_selected is still set. Clearing it and the drawn list must then come
    // before RemoveIf, which would otherwise leave both pointing at destroyed records.
    LosePage();
    m_selected = nullptr;
    m_hitPos = -1;
    for (SPositionItem* r : m_drawnLast)
        r->drawn = 0;
    m_drawnLast.clear();
    const int removed = m_items.RemoveIf([&](const SPositionItem& item) { return match.match(item.tag).hasMatch(); });
    RequestRecalc();
    FollowPage();
    return removed;
}

// Makes the record with this key the selected one. The summary is tried by its tag second because
// Find cannot see it; with no match the selection ends up null.
bool GraphMarkupPositions::SelectPageRecord(const QString& key)
{
    m_selected = m_items.Find(key);
    if (!m_selected && key == m_summary.tag)
        m_selected = &m_summary;
    return m_selected != nullptr;
}

// Adds or updates a record from plain values in place of a published field. Only the first
// character of the type is kept, and an empty type makes it null.
int GraphMarkupPositions::AppendItem(const QString& key, const QString& type, double date, unsigned qty, double totVal,
                                     const QString& text1, const QString& text2, const QString& text3)
{
    SPositionItem& item = CreateItem(key);
    item.trdTyp = type.isEmpty() ? QChar() : type.at(0);
    item.dte = item.x1 = item.x2 = date;
    item.qty = double(qty);
    item.totVal = totVal;
    item.webRef = text1;
    item.cpyDsc = text2;
    item.note = text3;
    // A trade set gives the cost, not the price: without it the box reads "@0.00" and
    // points at 0 (no point at all on a log axis).
    if (m_desc->kind == EPositionKind::Trades && qty > 0)
        item.untPrc = totVal / double(qty);
    // The date lookup behind InView has to be told once dates have been written, so this follows
    // the assignments above.
    m_items.DatesChanged();
    RequestRecalc();
    // With the summary on the page an empty key is passed, because a change to one record alters
    // the summary's figures as well.
    FollowPage(m_selected == &m_summary ? QString() : item.tag);
    return 1;
}

// Takes the newest bar's close as the last price, or its low when the bar has no usable close. If
// neither is usable the previous price stays.
void GraphMarkupPositions::AppendOHLCv(double date, QChar, double, double, double low, double close, double)
{
    // Written as a negated comparison so that a NaN date is turned away along with older bars. A
    // bar with the same date passes, so the current bar can be updated repeatedly.
    if (!(date >= m_lastDate))
        return;
    if (close != kMarkupNone && std::isfinite(close))
        m_lastClose = close;
    else if (low != kMarkupNone && std::isfinite(low))
        m_lastClose = low;
}

void GraphMarkupPositions::SetReplayCursor(int index, double date)
{
    // Compared with the old cursor before the base class takes the new one. Index 0 means no
    // replay; switching replay on or off, or moving its date, calls for new figures, while a new
    // index on the same date does not.
    const bool changed = (index != 0) != (m_replayIndex != 0) || (index != 0 && date != m_replayDate);
    GraphMarkup::SetReplayCursor(index, date);
    if (changed)
        RequestRecalc();
}

// Works out the last price, then each record's profit and anchor, and the summary from them.
// DoDraw, SummariseLimitsX and the property page reach it through EnsureCalculated. With no
// reference series the last close and date keep the values they had.
void GraphMarkupPositions::RecalcDSet()
{
    // The series mapped to the markup's Y axis and named as it (the price series on a
    // price pane).
    GraphDSeries* reference = m_form && m_axisY ? m_form->SelectDSeries(m_axisY->GetTag()) : nullptr;
    // A series that merely shares the axis's name but is mapped to another axis would give values
    // on the wrong scale.
    if (reference && reference->GetMapAxisY() != m_axisY)
        reference = nullptr;
    // Under replay the last bar is the one at the replay date.
    const bool replay = m_replayIndex != 0;
    if (reference && replay) {
        m_lastClose = reference->MapDate2value(m_replayDate, QString());
        m_lastDate = reference->MapDate2value(m_replayDate, QStringLiteral("DATE"));
        // The summary stands at the last bar, or at the replay bar, so its box appears only while
        // that date is in view.
        m_summary.dte = m_lastDate;
    } else if (reference) {
        m_lastClose = reference->GetLastValue(QStringLiteral("Close"));
        m_lastDate = reference->GetLastValue(QStringLiteral("Date"));
        m_summary.dte = m_lastDate;
    }
    // A trade's unit price is a price on the price axis; a dividend's is an amount per
    // share, far below the bars: a payment points at the bar of its date wherever it
    // is drawn, as every record does on a pane of another series.
    const bool mapThroughSeries =
        reference && (m_desc->kind == EPositionKind::Divns || !reference->isOHLCvDataSet());
    SPositionItem& sum = m_summary;
    // The totals start from zero on every pass; otherwise each recalculation would add the records
    // again.
    sum.qty = sum.trdVal = sum.brkage = sum.gst = sum.totVal = sum.profit = 0.0;
    for (const auto& p : m_items) {
        SPositionItem& r = *p;
        // Skipped records keep their earlier profit and anchor. DoDraw applies the same date test,
        // so those stale values are not drawn.
        if (replay && r.dte > m_replayDate)
            continue;   // not known at the replay date
        sum.qty += r.qty;
        sum.trdVal += r.trdVal;
        sum.totVal += r.totVal;
        sum.gst += r.gst;
        sum.brkage += r.brkage;
        // Present worth less the total paid: 100 units at a last close of 12.00 against a total of
        // 1050.00 give 150.00.
        r.profit = r.qty * m_lastClose - r.totVal;
        r.anchorValue = r.untPrc;
        r.anchorDate = r.dte;
        if (mapThroughSeries) {
            r.anchorValue = reference->MapDate2value(r.dte, QString());
            r.anchorDate = reference->MapDate2value(r.dte, QStringLiteral("DATE"));
            // A value at or below kMarkupNone means the series has none for that date, so the
            // record falls back to its unit price.
            if (r.anchorValue <= kMarkupNone)
                r.anchorValue = r.untPrc;
        }
        sum.profit += r.profit;
    }
    // The average comes from the trade values, not the totals: 1000 and 1200 over 200 units give
    // 11.00. When the quantities cancel out it is 0, which avoids a division by zero.
    sum.untPrc = sum.qty == 0.0 ? 0.0 : std::fabs(sum.trdVal / sum.qty);
    sum.anchorValue = sum.untPrc;
    sum.anchorDate = m_lastDate;
}

// Finds the lowest and highest anchor among the shown records dated within the range. Both results
// stay kMarkupNone when there are none. The summary is not counted, and the label's position bits
// are not consulted.
void GraphMarkupPositions::SummariseLimitsX(double from, double to, double& minimum, double& maximum)
{
    EnsureCalculated();
    minimum = kMarkupNone;
    maximum = kMarkupNone;
    for (const auto& p : m_items) {
        const SPositionItem& r = *p;
        // The date test is negated as a whole, so both ends of the range are included.
        if (!r.shown || !PositionRules::Drawable(m_desc->kind, r) || !(r.dte >= from && r.dte <= to)
            || !std::isfinite(r.anchorValue))
            continue;
        if (minimum == kMarkupNone || r.anchorValue < minimum)
            minimum = r.anchorValue;
        if (maximum == kMarkupNone || r.anchorValue > maximum)
            maximum = r.anchorValue;
    }
}

// A negative popup index means the kind has no menu of its own and uses the base class's;
// dividends are set up so.
QMenu* GraphMarkupPositions::DoContextMenu(QWidget* window, QPoint& point)
{
    if (m_desc->popup < 0)
        return GraphMarkup::DoContextMenu(window, point);
    return MarkupPopup(window, m_desc->popup);
}

// Draws the boxes of the summary and of the records in view, and leaves behind the rectangles and
// drawn flags that SelectItem tests. It needs the label, which supplies the position bits, pens,
// brushes and font.
void GraphMarkupPositions::DoDraw(QPainter& g)
{
    GraphLabelIndicator* look = label();
    if (!look || !m_axisX)
        return;
    look->ClearState();
    const DovraData* positions = look->Setting(PositionsLabelKey::Positions);
    const unsigned bits = positions ? positions->c_uint() : 0;
    if (!bits)
        return;
    EnsureCalculated();
    double from = m_axisX->ScaledLimitMin();
    double to = m_axisX->ScaledLimitMax();
    // A reversed axis gives its limits the other way round, and the range tests below need them
    // ascending.
    if (from > to)
        std::swap(from, to);

    // The early returns all come before this save, and those in the lambda leave only the lambda,
    // so the restore at the end is always reached.
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(Qt::black, 1);
    GDIp_SetPenFromLogPen(pen, look->Pen("PenBox"));
    QBrush profitBrush, lossBrush;
    GDIp_SetBrushFromLogBrushCrx(profitBrush, look->Brush("BrushProfit"));
    GDIp_SetBrushFromLogBrushCrx(lossBrush, look->Brush("BrushLoss"));
    const LOGFONTcrx fontRecord = look->Font("FontBox");
    // The brush order matters: index 0 is profit and index 1 loss, as the Draw call below picks
    // them.
    m_look.Update(g, pen, {profitBrush, lossBrush}, LOGFONTW_ToQFont(fontRecord.font),
                  COLORREF_ToQColor(fontRecord.crText));
    m_look.Begin(g);
    GraphDSeries* pretrans = m_desc->kind == EPositionKind::Trades ? m_axisX->GetDSeriesPretrans() : nullptr;
    const bool replay = m_replayIndex != 0;

    // The loop over InView does not visit records that have scrolled out of view, so their flags
    // are cleared here; otherwise SelectItem could hit a box no longer on screen.
    for (SPositionItem* r : m_drawnLast)
        r->drawn = 0;
    m_drawnLast.clear();
    const auto visit = [&](SPositionItem& r) {
        r.drawn = 0;
        if (!r.shown || !PositionRules::Drawable(m_desc->kind, r))
            return;
        // Dividends and modelled trades stand at the anchor date (the bar of the reference
        // series that holds their date); trades at their own date.
        double x = m_desc->kind == EPositionKind::Trades ? r.dte : r.anchorDate;
        double y = r.anchorValue;
        // The mapped position replaces both coordinates before the range test, because the axis
        // limits are compared with the mapped date.
        if (pretrans) {
            x = pretrans->Preworld2WorldX(x);
            y = pretrans->Preworld2WorldY(y);
        }
        // Trades are tested where they are drawn. The other kinds are tested by their own date,
        // though they are drawn at the bar that holds it.
        const double seen = m_desc->kind == EPositionKind::Trades ? x : r.dte;
        if (!(seen >= from && seen <= to))
            return;
        if (replay && r.dte > m_replayDate)
            return;
        QPoint at;
        if (!MarkupPoint(x, y, at))
            return;
        // The caption is formatted again only when one of the three values it shows has changed,
        // which saves work on repeated paints.
        if (r.textType != r.trdTyp || r.textQty != r.qty || r.textPrice != r.untPrc) {
            r.textType = r.trdTyp;
            r.textQty = r.qty;
            r.textPrice = r.untPrc;
            r.text.Prepare(g, m_look, PositionRules::BoxText(r));
        }
        const QSize size = r.text.Prepare(g, m_look, r.text.Text());
        const int w = size.width();
        const int h = size.height();
        const int left = at.x() + int(BarCenterOS()) - w / 2;
        // Buys hang below their point and the rest stand above it, each two box heights away. With
        // a height of 14 and a point at 200, a buy's top is 228; another box spans 158 to 172.
        const int top = r.trdTyp == u'B' ? at.y() + 2 * h : at.y() - 3 * h;
        r.hit = QRect(left, top, w, h);
        // The rectangle is already stored here, but drawn is still 0, so a box hidden by the
        // label's bits cannot be clicked.
        if (!PositionRules::Visible(m_desc->kind, r.trdTyp, r.qty, r.qtyBkd, bits))
            return;
        const bool loss = PositionRules::Loss(m_desc->kind, r.trdTyp, r.totVal, r.qty, m_lastClose);
        m_look.Draw(g, left, top, size, at.y(), loss ? 1 : 0, r.text);
        r.drawn = 1;
        m_drawnLast.push_back(&r);
    };
    visit(m_summary);
    if (pretrans) {
        // Dates mapped through another series: every record is looked at.
        for (const auto& p : m_items)
            visit(*p);
    } else {
        for (int index : m_items.InView(from, to))
            visit(m_items.At(index));
    }
    g.restore();
}

// Acts on a hit record by mode: 1 opens its note or editor, while 2 and 4 only select it and
// remember the mode. In any other mode the selection stays empty, as SelectItem cleared it.
// Opening the summary does nothing, since its address is blank and PaneRecord refuses it.
void GraphMarkupPositions::visitHit(SPositionItem& item, int mode)
{
    if (mode == 1 || mode == 2 || mode == 4)
        m_selected = &item;
    RenewGUID();
    if (mode == 1) {
        // A record's contract note opens; a record without one opens its editor.
        if (!item.webRef.trimmed().isEmpty())
            CWndApp_PostHtmlURL(item.webRef, 1);
        else
            OnObjectEdit();
    } else if (mode == 2 || mode == 4) {
        m_hitMode = mode;
    }
}

// Finds the box under the point and returns this markup, with m_selected naming the record.
// Everything is cleared first, so a click on empty space deselects and returns null.
GraphObject* GraphMarkupPositions::SelectItem(const QPoint& point, int mode)
{
    m_selected = nullptr;
    ForgetLostPage();
    m_hitMode = 0;
    m_hitPos = -1;
    const auto hit = [&](const SPositionItem& r) { return r.shown && r.drawn && r.hit.contains(point); };
    if (hit(m_summary)) {
        // The summary has no index of its own, so it borrows the last record's; with no records
        // this is -1.
        m_hitPos = m_items.Count() - 1;
        visitHit(m_summary, mode);
        return this;
    }
    // Goes from the last record down, so where boxes overlap the highest index wins.
    for (int i = m_items.Count() - 1; i >= 0; --i)
        if (hit(m_items.At(i))) {
            m_hitPos = i;
            visitHit(m_items.At(i), mode);
            return this;
        }
    return nullptr;
}

// Takes one published field: a null field or a refresh mark empties the records, and anything else
// creates or updates one.
int GraphMarkupPositions::On_WSReply(DovraField* field, WPARAM, LPARAM)
{
    // Off the user-interface thread nothing is touched; the call is passed over and this handler
    // returns at once, since the records are shared with drawing and selection.
    if (!QelpeerTarget::QelpeerContext(VantroUIThreadID()))
        return QelpeerTarget::QelpeerContextSwap(nullptr, QELP_MSG_UITHREAD);
    // The module's name is made only when a record fails.
    Qelpevent_Guard([this] { return QString::fromLatin1(m_sub.Desc().replyModule); }, [&] {
        QString changed;
        if (!field || field->r_Attr().Exists(MarkupItem::Refresh)) {
            RemoveItem(QStringLiteral("*"));
        } else {
            using namespace MarkupReplyRead;
            const DovraField& f = *field;
            SPositionItem& r = CreateItem(f.GetName());
            // The summary's page sums every record.
            changed = m_selected == &m_summary ? QString() : r.tag;
            if (f.Exists(FolioKey::WebRef))
                r.webRef = Text(f, FolioKey::WebRef, r.webRef);
            // The record's present value is handed in with each read, so a field that publishes
            // only part of a record leaves the rest as it was. The type is guarded separately: an
            // empty one keeps the old letter.
            r.accId = AttrText(f, FolioKey::AccId, r.accId);
            r.accNam = AttrText(f, FolioKey::AccNam, r.accNam);
            r.dte = r.x1 = r.x2 = Number(f, FolioKey::Dte, r.dte);
            const QString type = Text(f, FolioKey::TrdTyp);
            if (!type.isEmpty())
                r.trdTyp = type.at(0);
            r.cde = Text(f, FolioKey::Cde, r.cde);
            r.cpyDsc = Text(f, FolioKey::CpyDsc, r.cpyDsc);
            r.qty = Number(f, FolioKey::Qty, r.qty);
            if (m_desc->kind == EPositionKind::Trades)
                r.qtyBkd = Number(f, FolioKey::QtyBkd, r.qtyBkd);
            r.untPrc = Number(f, FolioKey::UntPrc, r.untPrc);
            r.trdVal = Number(f, FolioKey::TrdVal, r.trdVal);
            r.totVal = Number(f, FolioKey::TotVal, r.totVal);
            r.brkage = Number(f, FolioKey::Brkage, r.brkage);
            r.gst = Number(f, FolioKey::GST, r.gst);
            m_items.DatesChanged();
        }
        RequestRecalc();
        // Reached only when the whole field was read without an exception, so a failed record does
        // not clear the error state.
        ObjectinError(0);
        FollowPage(changed);
    });
    return 1;
}

int GraphMarkupPositions::On_WSCatch(QelpeerMsg* reply)
{
    return m_sub.Catch(*this, reply);
}

// Builds the property page of the selected record or the summary, and returns null when nothing is
// selected or there is no pane.
CMFCPropertyGridProperty* GraphMarkupPositions::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty*)
{
    using namespace GraphMarkupPositions_detail;
    if (!m_selected || !pane)
        return nullptr;
    // Replies only ask for a recalculation, so the profit and last close shown below could be out
    // of date without this.
    EnsureCalculated();
    const SPageTexts& t = texts(m_desc->kind);
    const SPositionItem& r = *m_selected;
    const bool models = m_desc->kind == EPositionKind::Models;
    if (m_desc->caption)
        pane->SetComboTag(QString::fromLatin1(m_desc->caption));
    // The modelling account is synthetic, so its heading shows the record's key where the other
    // kinds show the account id.
    CMFCPropertyGridProperty* account = pane->AddGroup_HEADING(
        nullptr, QString::fromLatin1(t.accountHeading).arg(models ? r.tag : r.accId), QString::fromLatin1(t.accountDescription));
    if (m_desc->kind == EPositionKind::Trades) {
        DovraField holder(QStringLiteral("Rows"));
        // This attribute marks the row as belonging to a record's page. An edit comes back with
        // it, and GraphMarkupTrades::UpdateGridProps recognises the row by it.
        holder.r_Attr().DeclareItem(QString::fromLatin1(m_desc->editAttr), DovraData(1));
        DovraField tagField = m_labelTag.BoundItem();
        // Without a bound item a field is made with the name that UpdateGridProps compares, so the
        // edit still finds its way back.
        if (!tagField)
            tagField = DovraField(QStringLiteral("LabelUserTag"), m_labelTag);
        pane->AddItem(account, tagField, QStringLiteral("Label User Tag"),
                      QStringLiteral("User assigned tag applied to the corresponding label"),
                      QelpropsAttrList(holder.r_Attr()));
    }
    pane->AddGroup(account, m_sub.DataPath(), QStringLiteral("Path"), QString::fromLatin1(t.pathDescription));
    pane->AddGroup(account, r.accId, QStringLiteral("Account Id"), QStringLiteral("Account identification"));
    pane->AddGroup(account, r.accNam, QStringLiteral("Account Name"), QString::fromLatin1(t.accountNameDescription));
    CMFCPropertyGridProperty* details = pane->AddGroup_HEADING(nullptr, QString::fromLatin1(t.detailsHeading).arg(r.tag),
                                                               QString::fromLatin1(t.detailsDescription));
    pane->AddGroup(details, r.cde, QStringLiteral("Code"), QStringLiteral("Stock Code"));
    pane->AddGroup(details, r.cpyDsc, QStringLiteral("Description"), QStringLiteral("Stock Description"));
    pane->AddGroup(details, dayText(r.dte), QString::fromLatin1(t.dateTitle), QString::fromLatin1(t.dateDescription));
    pane->AddGroup(details, money(r.qty), QStringLiteral("Quantity"), QString::fromLatin1(t.qtyDescription));
    pane->AddGroup(details, money(r.untPrc), QStringLiteral("Unit Price"), QString::fromLatin1(t.priceDescription));
    pane->AddGroup(details, money(r.trdVal), QString::fromLatin1(t.valueTitle), QString::fromLatin1(t.valueDescription));
    pane->AddGroup(details, money(r.brkage), QStringLiteral("Brokerage "), QStringLiteral("Brokerage, including taxes"));
    pane->AddGroup(details, money(r.gst), QStringLiteral("GST"), QStringLiteral("Goods and Services Tax"));
    pane->AddGroup(details, money(r.totVal), QStringLiteral("Total Value"), QString::fromLatin1(t.totalDescription));
    pane->AddGroup(details, r.webRef, QStringLiteral("Web reference"), QStringLiteral("Contract note web reference"));
    CMFCPropertyGridProperty* stats = pane->AddGroup_HEADING(nullptr, QString::fromLatin1(t.statsHeading).arg(r.tag),
                                                             QString::fromLatin1(t.statsDescription));
    pane->AddGroup(stats, PositionRules::ProfitText(r.profit), QStringLiteral("Profit or (Loss)"),
                   QString::fromLatin1(t.profitDescription));
    pane->AddGroup(stats, PositionRules::Percentage(r.profit, r.totVal), QStringLiteral("Percentage"),
                   QString::fromLatin1(t.percentDescription));
    // A plain price gap per unit, unlike the profit above, which is measured against the total
    // value: close 12.00 less price 10.40 shows 1.60.
    pane->AddGroup(stats, money(m_lastClose - r.untPrc), QStringLiteral("Price difference"),
                   QString::fromLatin1(t.differenceDescription));
    return account;
}

// Adds the settings common to the whole markup, so it needs no selected record. It returns the
// parent it was given, not the new heading.
CMFCPropertyGridProperty* GraphMarkupPositions::LatchWithQelpropsWnd_FromLabel(CQelpropertiesWnd* pane,
                                                                                CMFCPropertyGridProperty* parent)
{
    using namespace GraphMarkupPositions_detail;
    if (!pane)
        return parent;
    const SPageTexts& t = texts(m_desc->kind);
    CMFCPropertyGridProperty* heading =
        pane->AddGroup_HEADING(parent, QString::fromLatin1(t.subHeading), QString::fromLatin1(t.subDescription));
    if (m_desc->kind == EPositionKind::Trades)
        pane->AddGroup(heading, m_labelTag.c_wstr(), QStringLiteral("Label User Tag"),
                       QStringLiteral("User assigned tag applied to associated label to uniquely identify trade markups"));
    pane->AddGroup(heading, m_sub.DataPath(), QStringLiteral("Data path"), QString::fromLatin1(t.subPathDescription));
    pane->AddGroup(heading, m_sub.Wildcard(), QStringLiteral("Wildcard"),
                   QStringLiteral("Stock code wildcard, usually just the stock code"));
    return parent;
}

// --- The three kinds ------------------------------------------------------------------------------

const SSubscriptionDesc& GraphMarkupDivns::Subscription()
{
    // The edit and delete requests are null because dividends offer neither. The reply code here
    // must be the one listened for in QelpeerSnkMap, or publications would not arrive.
    static const SSubscriptionDesc desc{
        .className = "GraphMarkupDivns", .replyCode = MarkupReply::FolioDivns,
        .regRequest = MarkupRequest::FolioDivnsReg,
        .pathItem = MarkupItem::DivnsPath, .wildcardItem = MarkupItem::WildcardStkCde, .pathKey = "DivnDatPth",
        .wildcardKey = "WldCrdStkCde",
        .editRequest = nullptr, .editIdItem = nullptr, .deleteRequest = nullptr, .deleteIdItem = nullptr,
        .regModule = "GraphMarkupDivns::Register4WSFolioDivns", .editModule = nullptr, .deleteModule = nullptr,
        .replyModule = "GraphMarkupDivns::On_WSFolioDivns", .traceRegistration = true, .traceEdit = false,
        .regAdvice = {"Dividend services request abandoned", "Dividend markups for [%1] disabled"},
    };
    return desc;
}

// A function-local static is built on first use, so code that runs while the library loads, such
// as the registration of kinds, can call this in any initialisation order.
const SPositionsMarkupDesc& GraphMarkupDivns::Kind()
{
    static const SPositionsMarkupDesc desc{
        .kind = EPositionKind::Divns, .className = "GraphMarkupDivns", .markupAttr = "$Divns",
        .editAttr = "$MarkupDivns", .labelTag = "Divns", .label = MarkupLabel_Divns,
        .summaryNote = "Combined dividend positions", .popup = -1, .subscription = Subscription,
        .caption = "Portfolio Account Dividend",
    };
    return desc;
}

// Sends exceptions and a caught registration request to On_WSCatch, with the base class's map
// chained behind. The request must match the one in Subscription().
const Qelp_MSGMAP* GraphMarkupDivns::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(GraphMarkupPositions::QelpeerMsgMap(), {
        Qelp_MSGMAP::Exception(&GraphMarkupDivns::On_WSCatch),
        Qelp_MSGMAP::Catch(MarkupRequest::FolioDivnsReg, &GraphMarkupDivns::On_WSCatch),
    });
    return &map;
}

const Qelp_SNKMAP* GraphMarkupDivns::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(GraphMarkupPositions::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(MarkupReply::FolioDivns, &GraphMarkupDivns::On_WSReply),
    });
    return &map;
}

GraphMarkupDivns::GraphMarkupDivns(const QString& tag) : GraphMarkupPositions(tag, Kind()) {}

// The value is not used; its initialiser registers the kind at load, so removing it as unused
// would lose that call.
[[maybe_unused]] const bool kDivnsRegistered = GraphMarkupKinds_Register<GraphMarkupDivns>();

const SSubscriptionDesc& GraphMarkupTrades::Subscription()
{
    // Trades can be edited and deleted, and both requests identify the record by its contract id,
    // which is the record's key here.
    static const SSubscriptionDesc desc{
        .className = "GraphMarkupTrades", .replyCode = MarkupReply::FolioTrades,
        .regRequest = MarkupRequest::FolioTradeReg,
        .pathItem = MarkupItem::TradesPath, .wildcardItem = MarkupItem::WildcardStkCde, .pathKey = "TrdDatPth",
        .wildcardKey = "WldCrdStkCde",
        .editRequest = MarkupRequest::FolioTradeEdit, .editIdItem = MarkupItem::ContractId,
        .deleteRequest = MarkupRequest::FolioTradeDelete,
        .deleteIdItem = MarkupItem::ContractId, .regModule = "GraphMarkupTrades::Register4WSFolioTrades",
        .editModule = "GraphMarkupTrades::OnObjectEdit", .deleteModule = "GraphMarkupTrades::OnObjectDelete",
        .replyModule = "GraphMarkupTrades::On_WSFolioTrades", .traceRegistration = false, .traceEdit = true,
        .regAdvice = {"Stack Chart Name=%3", "Portfolio services request abandoned", "Trade markups for [%1] disabled"},
    };
    return desc;
}

const SPositionsMarkupDesc& GraphMarkupTrades::Kind()
{
    static const SPositionsMarkupDesc desc{
        .kind = EPositionKind::Trades, .className = "GraphMarkupTrades", .markupAttr = "$Trades",
        .editAttr = "$MarkupTrades", .labelTag = "Trades", .label = MarkupLabel_Trades,
        .summaryNote = "Combined trade positions", .popup = 5, .subscription = Subscription,
        .caption = "Portfolio Account Trade",
    };
    return desc;
}

const Qelp_MSGMAP* GraphMarkupTrades::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(GraphMarkupPositions::QelpeerMsgMap(), {
        Qelp_MSGMAP::Exception(&GraphMarkupTrades::On_WSCatch),
        Qelp_MSGMAP::Catch(MarkupRequest::FolioTradeReg, &GraphMarkupTrades::On_WSCatch),
    });
    return &map;
}

const Qelp_SNKMAP* GraphMarkupTrades::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(GraphMarkupPositions::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(MarkupReply::FolioTrades, &GraphMarkupTrades::On_WSReply),
    });
    return &map;
}

GraphMarkupTrades::GraphMarkupTrades(const QString& tag) : GraphMarkupPositions(tag, Kind()) {}

[[maybe_unused]] const bool kTradesRegistered = GraphMarkupKinds_Register<GraphMarkupTrades>();

// Handles the one editable row of a trade's page, the label user tag, and passes edits without the
// trade attribute to the shared class. Returns 1 only when the tag was taken.
int GraphMarkupTrades::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    if (!edited || !edited.r_Attr().Exists(QString::fromLatin1(Kind().editAttr)))
        return GraphMarkupPositions::UpdateGridProps(edited, flags);
    if (edited.GetName().compare(QLatin1String("LabelUserTag"), Qt::CaseInsensitive) != 0)
        return 0;
    // The tag is rebuilt from the edited text. It takes no part in the positions or profits, so a
    // repaint is enough and no recalculation is asked for.
    m_labelTag = DovraData(edited.r_data().c_wstr());
    InvalidateParentWnd();
    return 1;
}


const SSubscriptionDesc& GraphMarkupModels::Subscription()
{
    // Models save their path under the same key as trades. They also name the delete request as
    // one that can be caught, which needs the matching Catch entry in QelpeerMsgMap.
    static const SSubscriptionDesc desc{
        .className = "GraphMarkupModels", .replyCode = MarkupReply::ModelTrades,
        .regRequest = MarkupRequest::ModelTradeReg,
        .pathItem = MarkupItem::ModelsPath, .wildcardItem = MarkupItem::WildcardStkCde, .pathKey = "TrdDatPth",
        .wildcardKey = "WldCrdStkCde",
        .editRequest = MarkupRequest::ModelTradeEdit, .editIdItem = MarkupItem::ContractId,
        .deleteRequest = MarkupRequest::ModelTradeDelete,
        .deleteIdItem = MarkupItem::ContractId, .regModule = "GraphMarkupModels::Register4WSModelTrades",
        .editModule = "GraphMarkupModels::OnObjectEdit", .deleteModule = "GraphMarkupModels::OnObjectDelete",
        .replyModule = "GraphMarkupModels::On_WSModelTrades", .traceRegistration = false, .traceEdit = false,
        .regAdvice = {"Modelling services request abandoned", "Model data path [%2]", "Model markups for [%1] disabled"},
        .caughtDelete = MarkupRequest::ModelTradeDelete, .deleteAdvice = {"Modelling delete request abandoned"},
    };
    return desc;
}

const SPositionsMarkupDesc& GraphMarkupModels::Kind()
{
    static const SPositionsMarkupDesc desc{
        .kind = EPositionKind::Models, .className = "GraphMarkupModels", .markupAttr = "$Models",
        .editAttr = "$MarkupModels", .labelTag = "Models", .label = MarkupLabel_Models,
        .summaryNote = "Combined model positions", .popup = 3, .subscription = Subscription,
        .caption = "Modelling Account Trade",
    };
    return desc;
}

// Has one entry more than the other kinds: a caught delete request also reaches On_WSCatch, where
// the subscription can give its delete advice.
const Qelp_MSGMAP* GraphMarkupModels::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(GraphMarkupPositions::QelpeerMsgMap(), {
        Qelp_MSGMAP::Exception(&GraphMarkupModels::On_WSCatch),
        Qelp_MSGMAP::Catch(MarkupRequest::ModelTradeReg, &GraphMarkupModels::On_WSCatch),
        Qelp_MSGMAP::Catch(MarkupRequest::ModelTradeDelete, &GraphMarkupModels::On_WSCatch),
    });
    return &map;
}

const Qelp_SNKMAP* GraphMarkupModels::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(GraphMarkupPositions::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(MarkupReply::ModelTrades, &GraphMarkupModels::On_WSReply),
    });
    return &map;
}

GraphMarkupModels::GraphMarkupModels(const QString& tag) : GraphMarkupPositions(tag, Kind()) {}

[[maybe_unused]] const bool kModelsRegistered = GraphMarkupKinds_Register<GraphMarkupModels>();

// Gives the selected record if the pane can edit or delete it, otherwise null. The commands and
// their menu states all ask here, so they cannot disagree.
const SPositionItem* GraphMarkupPositions::PaneRecord() const
{
    // The summary is no record of the pane's.
    return m_selected && m_selected != &m_summary && m_sub.Offers(m_selected->tag) ? m_selected : nullptr;
}

// Checks the record itself and does not rely on the menu state, because visitHit calls it directly
// on a hit.
void GraphMarkupPositions::OnObjectEdit()
{
    if (const SPositionItem* record = PaneRecord())
        m_sub.Edit(*this, record->tag);
}

// Only sends the request; m_items is left alone, and the box goes when a later publication no
// longer holds the record.
void GraphMarkupPositions::OnObjectDelete()
{
    if (const SPositionItem* record = PaneRecord())
        m_sub.Delete(*this, record->tag);
}

void GraphMarkupPositions::OnUpdateObjectEdit(VantroCmdUI& ui)
{
    ui.Enable(PaneRecord() != nullptr);
}

void GraphMarkupPositions::OnUpdateObjectDelete(VantroCmdUI& ui)
{
    ui.Enable(PaneRecord() != nullptr);
}
