#include "DSeries/GraphDSeriesSignal.h"

#include "Calc/MovingAverages.h"
#include "DSeries/IndicatorColumns.h"
#include "Labels/GraphLabelSignal.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"

#include <QPainter>
#include <QPolygon>

GraphDSeriesSignal::GraphDSeriesSignal(const QString& tag, int calcType, int drawStyle, int signalsEnabled)
    : GraphDSeries(tag, calcType, drawStyle, signalsEnabled), m_signaline(0)
{
}

GraphDSeriesSignal::~GraphDSeriesSignal() = default;

DovraField GraphDSeriesSignal::CreateGridProps(GraphObject* parent, DovraField& classItem)
{
    if (!m_classItem)
        m_classItem = classItem;
    GraphDSeries::CreateGridProps(parent, m_classItem);
    if (m_classItem)
        m_classItem.BindItem(QStringLiteral("Signaline"), m_signaline, 0);
    return m_classItem;
}

int GraphDSeriesSignal::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    const QString name = edited.GetName();
    if (name.compare(QLatin1String("Smoothing"), Qt::CaseInsensitive) == 0) {
        m_smoothing = edited.r_data().c_uint();
        RecalcDSet(GRM_DSet, 1);
        return 1;
    }
    if (name.compare(QLatin1String("SmoothingAlpha"), Qt::CaseInsensitive) == 0) {
        m_smoothingAlpha = edited.r_data().c_double();
        RecalcDSet(GRM_DSet, 1);
        return 1;
    }
    return GraphDSeries::UpdateGridProps(edited, flags);
}

void GraphDSeriesSignal::SetSmoothing(int on)
{
    m_smoothing = unsigned(on);
    RecalcDSet(GRM_DSet, 1);
}

CMFCPropertyGridProperty* GraphDSeriesSignal::LatchWithQelpropsWnd_Label(CQelpropertiesWnd* wnd,
                                                                        CMFCPropertyGridProperty* group)
{
    // The buy and sell cosmetics, for the series that have signals.
    if (!m_signalsEnabled)
        return group;
    return GraphDSeries::LatchWithQelpropsWnd_Label(wnd, group);
}

GraphLabelSignal* GraphDSeriesSignal::SelectLabelSignal()
{
    if (!m_form)
        return nullptr;
    auto* label = dynamic_cast<GraphLabelSignal*>(m_form->SelectLabel(QStringLiteral("Signal")));
    if (!label) {
        if (!Signaline())
            return nullptr;
        label = new GraphLabelSignal(this);
        label->CreateGridProps(this, m_classItem);
        m_form->AttachLabel(label);
        label->Release();
    }
    label->ObjectEoD(Signaline() ? 1 : 0);
    return label;
}

void GraphDSeriesSignal::RecalcDSet_Signaline(int unit)
{
    if (!Signaline())
        return;
    GraphLabelSignal* label = SelectLabelSignal();
    if (!label)
        return;
    const int kind = label->SignalType();
    if (kind != 1 && kind != 2)
        return;
    const auto items = SignalItems(unit);
    IndicatorColumns& c = IndicatorColumns::Get(items.size());
    double* calc = c.Column(0);
    double* signal = c.Column(1);
    for (size_t i = 0; i < items.size(); ++i)
        calc[i] = items[i]->calc;
    if (kind == 2)
        Calc_EMA(calc, items.size(), label->Periods(), CalcSkip::NoValue, signal);
    else
        Calc_SMA(calc, items.size(), label->Periods(), CalcSkip::NoValue, signal);
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->signal = signal[i];
}

void GraphDSeriesSignal::DoDraw_Signaline(QPainter& g)
{
    if (!Signaline() || !m_form || !m_axisX || !m_axisY)
        return;
    auto* label = dynamic_cast<GraphLabelSignal*>(m_form->SelectLabel(QStringLiteral("Signal")));
    if (!label)
        return;
    label->ClearState();
    GDIp_SetClip(g);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    QPen pen;
    GDIp_SetPenFromLogPen(pen, label->Pen("PenSignal"));
    const LOGBRUSHcrx longRecord = label->Brush("BrushLong");
    const LOGBRUSHcrx shortRecord = label->Brush("BrushShort");
    QBrush longBrush, shortBrush;
    GDIp_SetBrushFromLogBrushCrx(longBrush, longRecord);
    GDIp_SetBrushFromLogBrushCrx(shortBrush, shortRecord);
    const double vmin = m_axisX->GetViewLimitMin();
    const double vmax = m_axisX->GetViewLimitMax();
    bool havePrevious = false;
    int px = 0, pyc = 0, pys = 0;
    for (const SignalItem* item : SignalItems(m_unit)) {
        if (!GraphDSeries_IsValidDate(item->date) || (Calc_Has(vmin) && item->date < vmin) ||
            (Calc_Has(vmax) && item->date > vmax) || (m_replayOn && item->date > m_replayDate))
            continue;
        if (!Calc_Has(item->calc) || !Calc_Has(item->signal)) {
            havePrevious = false;
            continue;
        }
        const int x = m_axisX->Axis2devX(item->date, 0) + BarCenterOS();
        const int yc = m_axisY->Axis2devY(item->calc, 0);
        const int ys = m_axisY->Axis2devY(item->signal, 0);
        if (havePrevious) {
            g.setPen(pen);
            g.drawLine(px, pys, x, ys);
            const bool signalAbove = ys < yc;
            const LOGBRUSHcrx& record = signalAbove ? shortRecord : longRecord;
            if (record.enabled) {
                const QPolygon band({QPoint(px, pyc), QPoint(x, yc), QPoint(x, ys), QPoint(px, pys)});
                g.setPen(Qt::NoPen);
                g.setBrush(signalAbove ? shortBrush : longBrush);
                g.drawPolygon(band);
                g.setBrush(Qt::NoBrush);
            }
        }
        havePrevious = true;
        px = x;
        pyc = yc;
        pys = ys;
        label->SetLegendValue(0, item->signal);
    }
    g.restore();
}

int GraphDSeriesSignal::switchSignaline(int on)
{
    m_signaline = on ? 1 : 0;
    if (GraphLabelSignal* label = SelectLabelSignal())
        label->ObjectEoD(Signaline());
    SetRecalcMask(GRM_DSet, 0);
    repaint();
    return Signaline();
}

void GraphDSeriesSignal::repaint()
{
    if (m_form)
        m_form->InvalidateParentWnd();
    else
        InvalidateParentWnd();
}

void GraphDSeriesSignal::OnDSeriesContextRange(unsigned id)
{
    if (id == ID_SignalLine)
        switchSignaline(!Signaline());
}

void GraphDSeriesSignal::OnUpdateDSeriesContextRange(VantroCmdUI& ui)
{
    if (ui.m_nID != ID_SignalLine)
        return;
    ui.Enable(true);
    ui.SetCheck(Signaline() ? 1 : 0);
}

int GraphDSeriesSignal::SetConfig_i(const QString& name, int value)
{
    if (name.compare(QLatin1String("Signaline"), Qt::CaseInsensitive) == 0)
        return switchSignaline(value != 0);
    const bool ema = name.compare(QLatin1String("SignalineEMA"), Qt::CaseInsensitive) == 0;
    if (ema || name.compare(QLatin1String("SignalineSMA"), Qt::CaseInsensitive) == 0) {
        GraphLabelSignal* label = SelectLabelSignal();
        if (!label)
            return INT_MIN;
        label->OnLabelContextRange(ema ? ID_SignalineEMA : ID_SignalineSMA);
        repaint();
        return ema ? 2 : 1;
    }
    return GraphDSeries::SetConfig_i(name, value);
}

double GraphDSeriesSignal::GetValue_d(const QString& name, int unit, int offset)
{
    const auto* item = static_cast<const SignalItem*>(CA_SelectDSet(unit, offset));
    if (!item)
        return -DBL_MAX;
    if (name.compare(QLatin1String("Calc"), Qt::CaseInsensitive) == 0)
        return item->calc;
    if (name.compare(QLatin1String("CalcSignal"), Qt::CaseInsensitive) == 0)
        return item->signal;
    if (name.compare(QLatin1String("CalcDiff"), Qt::CaseInsensitive) == 0)
        return Calc_Has(item->calc) && Calc_Has(item->signal) ? item->calc - item->signal : -DBL_MAX;
    return -DBL_MAX;
}

int GraphDSeriesSignal::GetValue_i(const QString& name, int unit, int offset)
{
    const bool bos = name.compare(QLatin1String("BoS"), Qt::CaseInsensitive) == 0 ||
                     name.compare(QLatin1String("BoSage"), Qt::CaseInsensitive) == 0;
    return bos && CA_SelectDSet(unit, offset) ? 0 : INT_MIN;
}

int GraphDSeriesSignal::GetParam_i(const QString& name)
{
    auto* label = m_form ? dynamic_cast<GraphLabelSignal*>(m_form->SelectLabel(QStringLiteral("Signal"))) : nullptr;
    if (!label)
        return 0;
    if (name.compare(QLatin1String("PeriodSignal"), Qt::CaseInsensitive) == 0)
        return label->Periods();
    return INT_MIN;
}

double GraphDSeriesSignal::GetLastValue(const QString& code)
{
    const SignalItem* item = SignalItems(m_unit).back();
    if (!item)
        return -DBL_MAX;
    if (code.isEmpty() || code.startsWith(QLatin1Char('S')))
        return item->signal;
    return 0.0;
}

double GraphDSeriesSignal::MapDate2value(double date, const QString& code)
{
    const auto* item = static_cast<const SignalItem*>(Date2DSetItem(date));
    if (!item)
        return -DBL_MAX;
    if (code.isEmpty() || code.startsWith(QLatin1Char('M')))
        return item->signal;
    return 0.0;
}
