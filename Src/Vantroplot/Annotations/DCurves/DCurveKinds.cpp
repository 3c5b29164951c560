/*
 * Keeps the constant table of curve kinds and tells from an item's attributes which kind it is.
 * DCurveKind_Info reads the table by index, while DCurveKind_OfItem searches it by attribute name
 * after renaming old attributes on the item, so a lookup can change the item.
 */
#include "Annotations/DCurves/DCurveKinds.h"

namespace {

// DCurveKind_Info uses the enum value as the index, so the entries must stay in enum order with
// one for each kind.
const SDCurveKind kCurveKinds[DCurveKind_Count] = {
    {.kind = DCurveKind_Linear, .attribute = "$DCurveLinear", .prefix = "DCurveLinear", .menuText = "Linear",
     .submenu = 1, .code = 2, .kindName = "Linear", .copyText = "DCurveLinear"},
    {.kind = DCurveKind_Polyn, .attribute = "$DCurvePolyn", .prefix = "DCurvePolyn", .menuText = "Polynomial",
     .submenu = 2, .code = 4, .kindName = "Polyn", .copyText = "DCurvePolyn"},
    {.kind = DCurveKind_Exponential, .attribute = "$DCurveExponential", .prefix = "DCurveExponential",
     .menuText = "Exponential", .submenu = 4, .code = 8, .kindName = "Exponential", .copyText = "DCurveExponential"},
    {.kind = DCurveKind_Bubble, .attribute = "$DCurveLPPL", .prefix = "DCurveLPPL", .menuText = "LPPL Spec-Bubble",
     .submenu = 3, .code = 16, .kindName = "LPPL-SpecBubble", .copyText = "DCurveLPPL"},
    {.kind = DCurveKind_AntiBubble, .attribute = "$DCurveANTIBUBBLE", .prefix = "DCurveANTIBUBBLE",
     .menuText = "LPPL Anti-Bubble", .submenu = 5, .code = 32, .kindName = "LPPL-AntiBubble",
     .copyText = "DCurveLPPL"},
};

// Attribute names of earlier versions and what they became.
const struct { const char* from; const char* to; } kRenamed[] = {
    {"$TrendShape", "$TrendCircle"},
    {"$TrendLine", "$DCurveLinear"},
};

} // namespace

// A value out of range gives the first entry, so DCurveKind_None (-1) answers as Linear; callers
// must test for None themselves.
const SDCurveKind& DCurveKind_Info(EDCurveKind kind)
{
    return kCurveKinds[kind >= 0 && kind < DCurveKind_Count ? kind : 0];
}

EDCurveKind DCurveKind_OfItem(const DovraField& item)
{
    if (item.IsVoid())
        return DCurveKind_None;
    const DovraAttr attrs = item.r_Attr();
    // Must run before the search: an item marked only "$TrendLine" matches no table entry until it
    // carries "$DCurveLinear".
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
