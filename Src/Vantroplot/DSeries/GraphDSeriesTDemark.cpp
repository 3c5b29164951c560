/*
 * Turns the closes of a unit into six columns of tag characters, then draws those tags as numbers,
 * lines and letters at the price bars. compute fills the scratch vectors m_tags through the
 * kernels and copies them to the unit's output columns, which drawTags reads back. While painting,
 * drawTags also notes in m_drawn the texts put at each item, and the read-out takes its "R:" line
 * from there, so it shows what the last paint drew and not what a new calculation holds.
 */
#include "DSeries/GraphDSeriesTDemark.h"

#include "Calc/DemarkCounts.h"
#include "DSeries/IndicatorFamily.h"
#include "DSeries/ReadoutBox.h"
#include "Labels/GraphLabelDemark.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "DovraPrintf.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace GraphDSeriesTDemark_detail {

// The TDemark label is a settings-table label: only its name is looked up through this.
const SIndicatorLabelDesc& TDemarkLabelName()
{
    static const SGraphSettings none;
    static const SIndicatorLabelDesc d{
        .name = "TDemark", .priority = 20130, .marker = "$LabelTDemark",
        .settings = [] () -> const SGraphSettings& { return none; }, .legend = {},
    };
    return d;
}

// A look-back of 0 would compare a bar with itself, so 1 is the least.
unsigned lookBack(unsigned v)
{
    return std::clamp(v, 1u, GraphLabelTDemark::kMaxLookBack);
}

unsigned length(unsigned v)
{
    return std::clamp(v, 1u, kTDMaxPeriod);
}

// A setup's counts 11 and 12 would carry 'B' and 'C' of the tag alphabet, which the
// countdown, the combo and the drawing take for a running setup's first bar and a
// completion: a setup is at most 11 bars long, so its counts stay below 'B'.
constexpr unsigned kSetupMaxLength = 11;

unsigned setupLength(unsigned v)
{
    return std::clamp(v, 1u, kSetupMaxLength);
}

// One text drawn at a point taken as the top left of its line (as the labels' texts).
void drawTextAt(QPainter& g, const QFont& font, const QColor& colour, double x, double y, const QString& text)
{
    // QPainter places text by its baseline, so the font's ascent is added to the top: a top of 100
    // with an ascent of 12 gives a baseline at 112.
    g.setFont(font);
    g.setPen(colour);
    g.drawText(QPointF(x, y + QFontMetricsF(font).ascent()), text);
}

// The open setup of one side while the items are walked: its first item and the number
// of its bars drawn so far.
struct OpenSetup
{
    // A null start means no setup is open. startTag keeps the character that opened it, since the
    // pen is chosen only when the closing bar is reached.
    const OverlayItem* start = nullptr;
    char16_t startTag = 0;
    int number = 0;
};

}   // namespace GraphDSeriesTDemark_detail

namespace TDC = GraphDSeriesTDemark_detail;

GraphDSeriesTDemark::GraphDSeriesTDemark(const QString& tag, DrawStyleTDemark_e)
    : GraphDSeriesOverlay(tag, 1, DrawStyleTDemark_Tags, TD_Fields)
{
    // Whatever was asked for: one calculation and the tags' drawing.
    m_calcStyle = DovraData(1);
    m_plotStyle = DovraData(int(DrawStyleTDemark_Tags));
    m_typeName = QStringLiteral("TDemark");
}

const SOverlayTraits& GraphDSeriesTDemark::traits() const
{
    static const SOverlayTraits t{
        .typeName = "TDemark", .classItem = "TDemark", .olderItems = {}, .refWord = "TDemark", .wikiKey = "Wiki",
        .wikiDefault = "https://en.wikipedia.org/wiki/Tom_DeMark", .videoDefault = nullptr, .pageWord = "TDemark",
        .pagePeriodKey = "PeriodTDemark", .pagePenKey = "LogPenTDemark", .pageTitle = "TDemark Data Series",
        .pageDescription = "TDemark data series display management", .label = TDC::TDemarkLabelName, .values = {},
        .params = {}, .readout = {},
    };
    return t;
}

DovraField GraphDSeriesTDemark::CreateGridProps(GraphObject* parent, DovraField& under)
{
    if (under)
        DovraRefactor_Delete(under, QStringLiteral("DSeriesTDemark"));
    return GraphDSeriesOverlay::CreateGridProps(parent, under);
}

GraphLabelTDemark* GraphDSeriesTDemark::TDemarkLabel(bool make)
{
    if (!m_form)
        return nullptr;
    // A label of this name but another class fails the cast and counts as missing.
    if (auto* found = dynamic_cast<GraphLabelTDemark*>(m_form->SelectLabel(QStringLiteral("TDemark"), this)))
        return found;
    if (!make)
        return nullptr;
    auto* label = new GraphLabelTDemark(this);
    label->CreateGridProps(this, m_item);
    m_form->AttachLabel(label);
    // Gives up the creator's reference after the pane has taken the label; the caller gets a
    // pointer it does not own and must not release.
    label->Release();
    return label;
}

void GraphDSeriesTDemark::makeLabels()
{
    TDemarkLabel(true);
}

void GraphDSeriesTDemark::RecalcDSetPUnits(int unit)
{
    if (unit < 1 || unit > 5)
        return;
    // Clearing comes between prepare and compute, so no tag of an earlier run is left in the
    // columns.
    prepare(unit);
    m_columns.ClearOut(unit);
    compute(unit, nullptr);
}

void GraphDSeriesTDemark::compute(int unit, GraphLabelIndicator*)
{
    GraphLabelTDemark* label = TDemarkLabel();
    // The label is only looked up here. Without one the defaults apply: combo tags are computed,
    // but countdown tags are not, as neither Countdown nor Sequential is among them.
    const unsigned options = label ? label->Options() : GraphLabelTDemark::Combo | GraphLabelTDemark::Tags;
    const unsigned setupLB = TDC::lookBack(label ? label->PeriodSetupLB() : 4);
    const unsigned setup = TDC::setupLength(label ? label->PeriodSetup() : 9);
    const unsigned countdownLB = TDC::lookBack(label ? label->PeriodCountdownLB() : 2);
    const unsigned countdown = TDC::length(label ? label->PeriodCountdown() : 13);
    const unsigned comboLB = TDC::lookBack(label ? label->PeriodComboLB() : 2);
    const unsigned combo = TDC::length(label ? label->PeriodCombo() : 13);

    const size_t n = UnitItems<OverlayItem>(unit).size();
    // m_tags is scratch space shared by all units, so it is resized and zeroed on each run. A
    // kernel skipped by the options, or bars beyond the shown ones, thus leave 0 (no tag) and not
    // characters of the previous unit.
    for (auto& tags : m_tags)
        tags.assign(n, 0);
    const double* close = m_columns.Close(unit);
    // A setup's first bar is tagged once a later bar completes it: under replay the
    // counts of the bars shown (the later bars get none).
    const size_t shown = replayShown(unit);
    // Must run first: the countdown and combo kernels take the setup tags as input.
    Calc_TDSetup(close, shown, setupLB, setup, m_tags[TD_BuySetup].data(), m_tags[TD_SellSetup].data());
    // Sequential and Countdown give the same countdown tags.
    if (options & (GraphLabelTDemark::Countdown | GraphLabelTDemark::Sequential))
        Calc_TDCountdown(close, m_tags[TD_BuySetup].data(), m_tags[TD_SellSetup].data(), shown, countdownLB,
                         countdown, m_tags[TD_BuyCountdown].data(), m_tags[TD_SellCountdown].data());
    if (options & GraphLabelTDemark::Combo)
        Calc_TDCombo(close, m_tags[TD_BuySetup].data(), m_tags[TD_SellSetup].data(), shown, comboLB, combo,
                     m_tags[TD_BuyCombo].data(), m_tags[TD_SellCombo].data());
    for (size_t f = 0; f < TD_Fields; ++f) {
        double* out = m_columns.Out(unit, f);
        // Character codes are widened to double, so 'C' is stored as 67.0 and drawTags casts it
        // back.
        std::copy(m_tags[f].begin(), m_tags[f].end(), out);
    }
}

void GraphDSeriesTDemark::OnReplayCursor()
{
    // Moving the cursor changes how many bars compute passes to the kernels, so redrawing the
    // stored tags would not be enough.
    SetRecalcMask(GRM_DSet, 0);
}

void GraphDSeriesTDemark::SummariseLimitsX(double, double, double& ymin, double& ymax)
{
    ymin = ymax = kCalcNone;
}

void GraphDSeriesTDemark::DoDraw(QPainter& g)
{
    GraphLabelTDemark* label = TDemarkLabel();
    if (!label)
        return;
    label->ClearState();
    // The base draws first, so the tags lie on top of it.
    GraphDSeries::DoDraw(g);
    drawTags(g, *label);
}

void GraphDSeriesTDemark::drawTags(QPainter& g, GraphLabelTDemark& label)
{
    const auto items = UnitItems<OverlayItem>(m_unit);
    // The click positions and texts of the last paint are reset before the early returns below, so
    // a paint that stops there leaves nothing for the read-out to find.
    for (OverlayItem* item : items)
        item->clientX = -1;
    m_drawn.assign(items.size(), QStringList());
    m_drawnUnit = m_unit;
    if (!m_axisX || !m_axisY || m_unit < 1 || m_unit > 5)
        return;
    if (!Calc_Has(m_axisX->GetViewLimitMin()) || !Calc_Has(m_axisX->GetViewLimitMax()))
        return;
    prepare(m_unit);
    const double* field[TD_Fields];
    for (size_t f = 0; f < TD_Fields; ++f)
        field[f] = m_columns.Out(m_unit, f);

    QPen setupPen, buildupPen;
    GDIp_SetPenFromLogPen(setupPen, label.PenSetup());
    GDIp_SetPenFromLogPen(buildupPen, label.PenBuildup());
    const LOGFONTcrx tagsRecord = label.FontTags(), countRecord = label.FontCount(), comboRecord = label.FontCombo();
    const QFont tagsFont = LOGFONTW_ToQFont(tagsRecord.font);
    const QFont countFont = LOGFONTW_ToQFont(countRecord.font);
    const QFont comboFont = LOGFONTW_ToQFont(comboRecord.font);
    const QColor tagsColour = COLORREF_ToQColor(label.OwnTextColour());
    const QColor countColour = COLORREF_ToQColor(countRecord.crText);
    const QColor comboColour = COLORREF_ToQColor(comboRecord.crText);
    // The shift for countdown tags is whole pixels and the one for combo tags is not: a font
    // height of 13.6 gives 15 here and 15.6 for the combo.
    const double countHeight = std::floor(QFontMetricsF(countFont).height()) + 2.0;
    const double comboHeight = QFontMetricsF(comboFont).height() + 2.0;
    // This option governs only the setup numbers; setup lines, countdown and combo tags are drawn
    // without it.
    const bool numbers = label.Options() & GraphLabelTDemark::Tags;
    const int centre = BarCenterOS();

    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    // Both live outside the loop because a setup spans many bars; each side runs on its own, so a
    // buy and a sell setup may be open together.
    TDC::OpenSetup buy, sell;
    for (size_t i = 0; i < items.size(); ++i) {
        OverlayItem* item = items[i];
        // A skipped bar keeps clientX at -1 and does not advance the count of an open setup.
        if (!GraphDSeries_IsValidDate(item->ownDate) || !Calc_Has(item->close) ||
            (m_replayOn && item->ownDate > m_replayDate))
            continue;
        const int x = m_axisX->Axis2devX(item->ownDate, 0);
        item->clientX = x + centre;
        // Device y grows downwards, so adding moves below the low and subtracting above the high:
        // a low at 300 puts the text's top at 310, a high at 200 puts it at 178. The larger step
        // upwards leaves room for the text itself, which hangs down from its top.
        const double yLow = m_axisY->Axis2devY(item->low, 0) + 10.0;
        const double yHigh = m_axisY->Axis2devY(item->high, 0) - 22.0;
        QStringList& drawn = m_drawn[i];
        // A field without a value reads as 0, the same as no tag.
        auto tag = [&](size_t f) { return Calc_Has(field[f][i]) ? char16_t(field[f][i]) : char16_t(0); };

        // A side's setup: the number of each bar from its first one, the line at its end.
        auto setupSide = [&](TDC::OpenSetup& open, char16_t t, double y, const char* format) {
            // The three steps depend on their order. Opening comes first so that the opening bar
            // is numbered 1, and closing comes last so that the 'C' bar still gets its number. A
            // new 'O' or 'B' replaces a setup that is still open, and the count starts again.
            if (t == u'O' || t == u'B')
                open = {item, t, 0};
            if (open.start && numbers) {
                // Each bar walked while the setup is open is numbered, whatever its own tag. With
                // nine bars from 'O' to 'C' the texts are 1 to 9; a tenth would read "10" for a
                // buy and "a" for a sell.
                const QString text = QString::asprintf(format, ++open.number);
                TDC::drawTextAt(g, tagsFont, tagsColour, x, y, text);
                drawn.append(text);
            }
            // A 'C' with no open setup draws nothing. The line joins the closes of the first and
            // the last bar at their bar centres, while the texts start at the uncentred x.
            if (t == u'C' && open.start) {
                g.setPen(open.startTag == u'B' ? buildupPen : setupPen);
                g.drawLine(QPointF(m_axisX->Axis2devX(open.start->ownDate, 0) + centre,
                                   m_axisY->Axis2devY(open.start->close, 0)),
                           QPointF(x + centre, m_axisY->Axis2devY(item->close, 0)));
                // Bars after the completion stay without numbers until the next 'O' or 'B'.
                open = {};
            }
        };
        const char16_t buySetup = tag(TD_BuySetup), sellSetup = tag(TD_SellSetup);
        setupSide(buy, buySetup, yLow, "%i");
        setupSide(sell, sellSetup, yHigh, "%x");

        // Countdown and combo tags below the low (buy) and above the high (sell), moved
        // past a setup number drawn there.
        auto one = [&](size_t f, const QFont& font, const QColor& colour, double y) {
            if (const char16_t t = tag(f)) {
                const QString text = QString(QChar(t));
                TDC::drawTextAt(g, font, colour, x, y, text);
                drawn.append(text);
            }
        };
        // The bar's own setup tag decides the shift, so it applies even when the numbers are
        // switched off. With yLow 310 and a count height of 15, a buy countdown moves to 325,
        // while a sell countdown moves up by the same amount.
        one(TD_BuyCountdown, countFont, countColour, yLow + (buySetup ? countHeight : 0.0));
        one(TD_SellCountdown, countFont, countColour, yHigh - (sellSetup ? countHeight : 0.0));
        one(TD_BuyCombo, comboFont, comboColour, yLow + (buySetup ? comboHeight : 0.0));
        one(TD_SellCombo, comboFont, comboColour, yHigh - (sellSetup ? comboHeight : 0.0));
    }
    g.restore();
}

QStringList GraphDSeriesTDemark::DrawnAt(size_t index) const
{
    // After a change of unit the stored texts belong to other items, so nothing is answered until
    // the next paint has set m_drawnUnit to the new unit.
    return m_drawnUnit == m_unit && index < m_drawn.size() ? m_drawn[index] : QStringList();
}

QStringList GraphDSeriesTDemark::TDemarkReadoutLines(const QPoint& at)
{
    const auto* item = static_cast<const OverlayItem*>(Client2DSetItem(at.x()));
    if (!item)
        return {};
    // The item's index in its unit is also its place in m_drawn; a negative one means it has none,
    // and the line stays a bare "R:".
    const QStringList drawn = item->unitIndex >= 0 ? DrawnAt(size_t(item->unitIndex)) : QStringList();
    return {DSeries_ReadoutDate(item->ownDate),
            drawn.isEmpty() ? QStringLiteral("R:") : QStringLiteral("R: ") + drawn.join(QLatin1Char(' ')),
            DSeries_ReadoutHeight("Y: %.2f", m_axisY ? m_axisY->Dev2ValueY(at.y()) : 0.0)};
}

QPoint GraphDSeriesTDemark::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    // The point the base returns, not the one passed in, selects the item and places the box; with
    // no item under it, that point is returned and no box is drawn.
    const QPoint point = GraphDSeries::DoDrawLegend(g, at, size);
    const QStringList lines = TDemarkReadoutLines(point);
    return lines.isEmpty() ? point : DSeries_DrawReadout(*this, g, point, lines);
}
