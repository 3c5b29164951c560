#pragma once
// GraphDSeriesHLC<Base, Item>: what the pane indicators computed from the high, low
// and close share, on either series base (GraphDSeries, or GraphDSeriesSignal for the
// signal-line ones): items that keep their bar, the per-unit columns (inputs high, low,
// close; `Fields` results) that the kernels read and write, and, driven by the class's
// descriptor (SIndicatorDesc), the class item with its older name, the label lookup, the
// line passes, the read-out, the view's Y range, the parameter and value answers.
//
// Fields live in the columns, not the items: Field(item, k) reads one. A subclass gives
// its descriptor, computes a unit into the columns (prepare) and may draw more around
// the line passes (drawSeries).
//
// No value: kCalcNone (-DBL_MAX) in fields and answers; int answers INT_MIN.
// User-interface thread only.
#include "DSeries/GraphDSeriesSignal.h"
#include "DSeries/IndicatorInputColumns.h"
#include "DSeries/IndicatorBars.h"
#include "DSeries/IndicatorDesc.h"
#include "DSeries/IndicatorFamily.h"
#include "DSeries/ReadoutBox.h"
#include "Labels/GraphLabelIndicator.h"
#include "ObjectModel/GraphForm.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <vector>

// The item of a plain series of the family.
struct HLCItem : public GraphDSet, public SIndicatorBar
{
};

// The input columns of the family.
enum EHLCInput : size_t { HLC_High, HLC_Low, HLC_Close, HLC_Inputs };

// A field index that no series keeps: its answer is always none.
inline constexpr size_t kHLCNoField = kIndicatorNoColumn;

template <class Base, class Item, size_t Fields>
class GraphDSeriesHLC : public Base
{
public:
    GraphDSeriesHLC(const QString& tag, int calcType, int drawStyle) : Base(tag, calcType, drawStyle, 0) {}

    // The class item under `under` (an older-named one renamed first), then the base's
    // settings inside it.
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override
    {
        if (!m_item && under)
            m_item = DSeries_ClassItem(under, QString::fromLatin1(traits().classItem),
                                       QString::fromLatin1(traits().olderItem));
        if (m_item)
            renameOlderLabelItem();
        DovraField result = Base::CreateGridProps(parent, m_item);
        makeLabelInPane();
        return result;
    }

    void AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                     double volume) override
    {
        auto* item = IndicatorBar_Make(this->template NewItem<Item>(), date, unit, open, high, low, close, volume);
        this->AppendItem(item);
        m_columns.Append(*item, {item->high, item->low, item->close});
    }

    // Without a label nothing is drawn; else its legend values are cleared, the base
    // steps run and drawSeries draws.
    void DoDraw(QPainter& g) override
    {
        GraphLabelIndicator* label = SelectLabel();
        if (!label)
            return;
        label->ClearState();
        GraphDSeries::DoDraw(g);
        drawSeries(g, *label);
    }

    // The date line, the descriptor's value lines and, when it has one, the cursor line.
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override
    {
        return IndicatorDesc_DrawLegend(*this, g, at, size, traits(), field());
    }

    // The descriptor's template page; without one the base's.
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override
    {
        const SIndicatorDesc& t = traits();
        if (!t.pageWord)
            return Base::LatchWithQelpropsWnd(wnd, group);
        return DSeries_LatchTemplatePage(wnd, group, m_item, QString::fromLatin1(t.pageWord),
                                         QString::fromLatin1(t.pagePeriodKey), QString::fromLatin1(t.pagePenKey));
    }

    // The descriptor's view range over the current unit.
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override
    {
        IndicatorDesc_Range(traits(), m_rangeTable, *this, this->m_unit, xmin, xmax, ymin, ymax, field());
    }

    // The descriptor's names; others the base's.
    double GetValue_d(const QString& name, int unit, int offset) override
    {
        if (const std::optional<size_t> column = IndicatorDesc_ValueColumn(traits(), name)) {
            const GraphDSet* item = this->CA_SelectDSet(unit, offset);
            return item ? Field(item, *column) : kCalcNone;
        }
        return Base::GetValue_d(name, unit, offset);
    }

    // 0 without a label; the descriptor's parameters; others the base's.
    int GetParam_i(const QString& name) override
    {
        return IndicatorDesc_ParamInt(traits(), SelectLabel(), name, [&] { return Base::GetParam_i(name); });
    }

    // Newest item of the current unit: null or 'C' its close, 'D' its date, other 0.0.
    double GetLastValue(const QString& code) override
    {
        return IndicatorBar_LastValue(this->template UnitItems<Item>(this->m_unit).back(), code);
    }

    // The item at the date: null or the descriptor's letter its main value, 'D' its date,
    // other 0.0.
    double MapDate2value(double date, const QString& code) override
    {
        const auto* item = static_cast<const Item*>(this->Date2DSetItem(date));
        return IndicatorBar_MapValue(item, code, QLatin1Char(traits().letter), Field(item, mainField()));
    }

    // The main value when no name is given (the item's value y).
    double GetDSetValue(GraphDSet* item, const QString& name) override
    {
        if (name.isEmpty())
            return item ? Field(item, mainField()) : kCalcNone;
        return 0.0;
    }

    double Field(const GraphDSet* item, size_t field) const { return m_columns.Value(item, field); }
    DovraField& ClassItem() { return m_item; }
    // The pane's label of the series, or null.
    GraphLabelIndicator* SelectLabel() const
    {
        GraphForm* form = this->GetForm();
        return form ? dynamic_cast<GraphLabelIndicator*>(form->SelectLabel(QString::fromLatin1(traits().label().name)))
                    : nullptr;
    }

protected:
    virtual const SIndicatorDesc& traits() const = 0;
    size_t mainField() const { return traits().mainColumn; }
    // Field(item, column) as a callable, for the descriptor helpers.
    auto field() const
    {
        return [this](const GraphDSet* item, size_t column) { return Field(item, column); };
    }
    // Gives an older-named label item under the bound class item the label's name, before
    // the label binds to it (nothing by default).
    virtual void renameOlderLabelItem() {}
    // A new label of the series (not yet bound).
    virtual GraphLabelIndicator* makeLabel() { return new GraphLabelIndicator(this, traits().label()); }
    // What DoDraw draws once the label is found: the traits' lines.
    virtual void drawSeries(QPainter& g, GraphLabelIndicator& label) { drawLines(g, label, traits().lines); }

    // The label is made when the series joins its pane (IndicatorLabel_FindOrMake's rule).
    void OnAttach2Form() override { makeLabelInPane(); }
    void makeLabelInPane()
    {
        IndicatorLabel_FindOrMake<GraphLabelIndicator>(this->m_form, QString::fromLatin1(traits().label().name), this,
                                                       m_item, [this] { return makeLabel(); });
        if constexpr (std::is_base_of_v<GraphDSeriesSignal, Base>)
            this->joinLabelSignal();
    }
    // The pane's label for a calculation: looked up, never made here.
    GraphLabelIndicator* labelForCalc() { return SelectLabel(); }
    // A period of the label (kept within its edit range, at least 1); the key's default
    // without a label.
    int period(GraphLabelIndicator* label, const char* key) const
    {
        if (label)
            return label->Period(key);
        const SGraphSetting* s = traits().label().settings().Find(QString::fromLatin1(key));
        return s && s->makeDefault ? std::max(s->makeDefault().c_int(), 1) : 1;
    }
    // The unit's items with their input columns in step and the outputs sized.
    GraphDSetUnitView<Item> prepare(int unit)
    {
        const auto items = this->template UnitItems<Item>(unit);
        m_columns.Inputs(unit, items, [](const Item* i, std::array<double, HLC_Inputs>& row) {
            row = {i->high, i->low, i->close};
        });
        return items;
    }
    // A unit's crossing pass: its signal lists cleared, its items with the columns in
    // step and scratch for their crossing codes and ages; nothing for a unit outside 1..5.
    struct SCrossingPass
    {
        GraphDSetUnitView<Item> items;
        int* codes;
        int* ages;
    };
    std::optional<SCrossingPass> beginCrossings(int unit)
    {
        this->GraphDSeries::RecalcDSet_Signals(unit);
        const auto items = prepare(unit);
        if (unit < 1 || unit > 5)
            return std::nullopt;
        m_codes.resize(items.size());
        m_ages.resize(items.size());
        return SCrossingPass{items, m_codes.data(), m_ages.data()};
    }
    // The current unit's column of a field (its items in order), or null when the unit
    // is not one of the five.
    const double* shownColumn(size_t field)
    {
        const int u = this->m_unit;
        if (u < 1 || u > 5)
            return nullptr;
        prepare(u);
        return m_columns.Output(u, field);
    }
    // Line passes over the fields of the current unit, legend slots in order.
    void drawLines(QPainter& g, GraphLabelIndicator& label, const std::vector<SIndicatorLine>& lines,
                   const SLineBands* bands = nullptr)
    {
        std::vector<SLinePass> passes;
        for (size_t i = 0; i < lines.size(); ++i) {
            const double* values = shownColumn(lines[i].column);
            if (!values)
                return;
            passes.push_back({values, label.Pen(lines[i].penKey), int(i)});
        }
        DSeries_DrawLinePasses(*this, g, label, passes,
                               {traits().centred ? this->BarCenterOS() : 0, traits().allWhenUnset}, bands);
    }
    // The range of the fields over the current unit's items dated from..to
    // (IndicatorColumns_Range, from the series' range tables).
    void visibleRange(std::initializer_list<size_t> fields, size_t gate, double from, double to, double& ymin,
                      double& ymax)
    {
        IndicatorColumns_Range(m_rangeTable, *this, this->m_unit, fields, gate, from, to, ymin, ymax, field());
    }

    IndicatorInputColumns<HLC_Inputs, Fields> m_columns;
    DovraField m_item;
    IndicatorRangeTable m_rangeTable;   // the view's Y range

private:
    std::vector<int> m_codes, m_ages;   // beginCrossings' scratch
};
