/*
 * Keeps the table of unserved menu entries and finds the reason for one entry by scanning it.
 * Vantroplot_UnservedReason reads its rows through Vantroplot_UnservedEntries, so the list and the
 * single look-up cannot disagree.
 */
#include "ObjectModel/VantroplotUnserved.h"

#include "ObjectModel/VantroplotCodes.h"

const std::vector<SUnservedEntry>& Vantroplot_UnservedEntries()
{
    // Built once, on the first call; other threads arriving meanwhile wait until it is complete.
    static const std::vector<SUnservedEntry> rows = {
        {.id = ID_NewFlag, .menu = EUnservedMenu::AnyChart,
         .reason = "no flag markup exists: the markups' menus list the entry without an action behind it"},
        {.id = ID_SMAnnnManageList, .menu = EUnservedMenu::AnyChart,
         .reason = "the simple averages' period list has no editor; its periods are switched one by one"},
        {.id = ID_EMAnnnManageList, .menu = EUnservedMenu::AnyChart,
         .reason = "the exponential averages' period list has no editor; its periods are switched one by one"},
        {.id = ID_MSAPriceOffsets, .menu = EUnservedMenu::AnyChart,
         .reason = "the momentum-structure label only shows the price-offsets bit; the calculation reads none"},
        {.id = ID_MSAPercentOffsets, .menu = EUnservedMenu::AnyChart,
         .reason = "the momentum-structure label only shows the percent-offsets bit; the calculation reads none"},
        {.id = ID_ObjectCopy, .menu = EUnservedMenu::Markup,
         .reason = "a markup's settings have no clipboard form: its copy does nothing in any markup kind"},
        {.id = ID_ObjectPaste, .menu = EUnservedMenu::Markup,
         .reason = "a markup's settings have no clipboard form: its paste does nothing in any markup kind"},
    };
    return rows;
}

const char* Vantroplot_UnservedReason(unsigned id, EUnservedMenu menu)
{
    // The first matching row decides. ID_ObjectCopy is listed for Markup, so asking with AnyChart
    // gives null, while ID_NewFlag, listed for AnyChart, gives its reason for Markup as well.
    for (const SUnservedEntry& row : Vantroplot_UnservedEntries())
        if (row.id == id && (row.menu == menu || row.menu == EUnservedMenu::AnyChart))
            return row.reason;
    return nullptr;
}
