/*
 * Looks script names up in a descriptor's tables, where the first matching row wins and an unknown
 * name gives nullopt.
 */
#include "DSeries/IndicatorDesc.h"

std::optional<double> IndicatorDesc_Param(const SIndicatorDesc& desc, GraphLabelIndicator* label, const QString& name)
{
    for (const SIndicatorParam& p : desc.params)
        if (DSeries_NameIs(name, p.name)) {
            // A known name without a label answers 0, not nullopt, so IndicatorDesc_ParamInt does
            // not go on to `base()`.
            if (!label)
                return 0.0;
            return p.level ? label->Double(p.key) : double(label->Period(p.key));
        }
    return std::nullopt;
}

std::optional<size_t> IndicatorDesc_ValueColumn(const std::vector<SIndicatorValue>& values, const QString& name)
{
    for (const SIndicatorValue& v : values)
        if (DSeries_NameIs(name, v.name))
            return v.column;
    return std::nullopt;
}
