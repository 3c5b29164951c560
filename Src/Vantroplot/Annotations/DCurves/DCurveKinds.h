#pragma once
// The curve kinds, named once: the attribute that marks a saved curve's item, the
// prefix of its tags, its kind name and its submenu in the curves' context menu.
// Re-creation reads the kinds from saved items through DCurveKind_OfItem, which
// first brings attributes of earlier versions up to date.
//
// Threads: the table is constant; items are changed on the user-interface thread.
#include "DovraField.h"

#include <QString>

enum EDCurveKind : int {
    DCurveKind_None = -1,
    DCurveKind_Linear = 0,
    DCurveKind_Polyn,
    DCurveKind_Exponential,
    DCurveKind_Bubble,
    DCurveKind_AntiBubble,
    DCurveKind_Count
};

struct SDCurveKind
{
    EDCurveKind kind;
    const char* attribute;   // "$DCurveLinear": marks the saved item
    const char* prefix;      // tags are "prefix[i]"
    const char* menuText;    // the first entry of the kind's submenu
    int submenu;             // index in the curves' menu resource
    unsigned code;           // DCurveItem_e: the chart window's code of the kind
    const char* kindName;    // the curve's kind name; a pasted node must carry it
    const char* copyText;    // text of the kind's own clipboard copy
};

// In the order re-creation tests the attributes.
const SDCurveKind& DCurveKind_Info(EDCurveKind kind);
// The first kind whose attribute the item carries, after renaming "$TrendShape" to
// "$TrendCircle" and "$TrendLine" to "$DCurveLinear" on it (a drawing tool's item and
// an unknown item answer DCurveKind_None and are otherwise left alone).
EDCurveKind DCurveKind_OfItem(const DovraField& item);
