#include "Annotations/DCurves/DCurveKinds.h"

namespace {

const SDCurveKind kCurveKinds[DCurveKind_Count] = {
    {DCurveKind_Linear, "$DCurveLinear", "DCurveLinear", "Linear", 1, 2, "Linear", "DCurveLinear"},
    {DCurveKind_Polyn, "$DCurvePolyn", "DCurvePolyn", "Polynomial", 2, 4, "Polyn", "DCurvePolyn"},
    {DCurveKind_Exponential, "$DCurveExponential", "DCurveExponential", "Exponential", 4, 8, "Exponential", "DCurveExponential"},
    {DCurveKind_Bubble, "$DCurveLPPL", "DCurveLPPL", "LPPL Spec-Bubble", 3, 16, "LPPL-SpecBubble", "DCurveLPPL"},
    {DCurveKind_AntiBubble, "$DCurveANTIBUBBLE", "DCurveANTIBUBBLE", "LPPL Anti-Bubble", 5, 32, "LPPL-AntiBubble", "DCurveLPPL"},
};

// Attribute names of earlier versions and what they became.
const struct { const char* from; const char* to; } kRenamed[] = {
    {"$TrendShape", "$TrendCircle"},
    {"$TrendLine", "$DCurveLinear"},
};

} // namespace

const SDCurveKind& DCurveKind_Info(EDCurveKind kind)
{
    return kCurveKinds[kind >= 0 && kind < DCurveKind_Count ? kind : 0];
}

EDCurveKind DCurveKind_OfItem(const DovraField& item)
{
    if (item.IsVoid())
        return DCurveKind_None;
    const DovraAttr attrs = item.r_Attr();
    for (const auto& r : kRenamed) {
        const QString from = QString::fromLatin1(r.from);
        if (attrs.Exists(from)) {
            attrs.Delete(from);
            attrs.DeclareItem(QString::fromLatin1(r.to));
        }
    }
    for (const SDCurveKind& k : kCurveKinds)
        if (attrs.Exists(QString::fromLatin1(k.attribute)))
            return k.kind;
    return DCurveKind_None;
}
