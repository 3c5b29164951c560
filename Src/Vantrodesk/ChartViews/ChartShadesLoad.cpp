/*
 * Lets the user pick a shade data set and puts its bands on a shades chart. The work falls into
 * two halves inside one guard: first the choice is checked and its items are collected as bands,
 * then the chart's items, tag and source are replaced. Refuse throws out of the first half, so a
 * refusal reaches the user through the guard with the chart unchanged.
 */
#include "ChartShadesLoad.h"

#include "WSWorkspace.h"

#include "Controls/ChartShadesCtrl.h"

#include "DovrauiDate.h"
#include "DovrauiPromptCore.h"
#include "EventKeys.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "WSDataExplorerDlg.h"

#include <vector>

namespace {

// One checked item, its dates already normalised days, held until the whole set has been read.
struct Band {
    QString tag;
    double begin;
    double end;
};

// Being noreturn, it lets callers go straight on after the check; it must be called under a guard.
[[noreturn]] void Refuse(const QString& module, const QString& message, const QString& path)
{
    Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message(message).SetFParam(QStringLiteral("strShadeSetPath"), path).Throw();
}

// An item's date child as a normalised day; false when it names no day.
bool DayOf(const DovraField& item, const QString& key, double& day)
{
    // The child holds year, month and day as one integer. The output is written only on success,
    // so a failed call leaves the caller's value alone.
    const DovraField child = item.SelectItem(key);
    if (child.IsVoid())
        return false;
    const COleDateTime d = YYYYMMDD_COleTime(child.r_data().c_int());
    if (!d.IsValid())
        return false;
    day = DATE2Normalised(DATE(d));
    return true;
}

} // namespace

ChartShadesCtrl* ChartViews_ShadesChart(WPARAM id)
{
    // Gives null both for an unknown handle, if FromHandle finds nothing, and for a chart of
    // another kind.
    return dynamic_cast<ChartShadesCtrl*>(ChartCtrl::FromHandle(int(id)));
}

int ChartViews_LoadShadeSet(QWidget* parent, ChartShadesCtrl* shades, const QString& module)
{
    // The result is 1 on every path, so it does not tell whether a set was loaded, cancelled or
    // refused.
    if (!shades)
        return 1;
    Qelpevent_Guard(module, [&] {
        CWSDataExplorerDlg picker(parent);
        picker.m_pLstDStores = &g_lstDStores();
        // The picker opens at the set loaded last, whose path is stored below.
        picker.SetSelectedItemPath(shades->GetDataSource());
        if (picker.DoModal() != IDOK)
            return;
        const DovraField set = picker.GetSelectedObject();
        const QString path = picker.GetSelectedItemPath();
        if (set.IsVoid() || !set.r_Attr().Exists(QStringLiteral("$ShadeSet")))
            Refuse(module, QStringLiteral("Selected item NOT a shade data set"), path);
        // A set kept in a page file of its own is read in first.
        if (VantroMgr* store = picker.CurrentStore(); store && !store->PageIn(set))
            ThrowQelpevent();

        // Every band is read before the chart is touched, so that a bad item
        // leaves the bands it has.
        std::vector<Band> bands;
        // A set without items passes: the loop adds nothing and the reset below leaves the chart
        // without bands.
        for (int i = 0; i < set.GetCount(); ++i) {
            const DovraField item = set.Child(i);
            Band band{item.GetName(), 0.0, 0.0};
            if (!DayOf(item, EventKey::Begin, band.begin) || !DayOf(item, EventKey::End, band.end))
                Refuse(module, QStringLiteral("Shade item [%1] of [%2] has no valid Begin and End dates").arg(band.tag, set.GetName()), path);
            bands.push_back(band);
        }
        // One colour, taken from the set's attributes, serves all its bands.
        const COLORREF colour = COLORREF(set.r_Attr().SelectItem(QStringLiteral("Color")).r_data().c_uint());
        shades->ResetItems();
        for (const Band& band : bands)
            shades->AppendItem(band.tag, band.begin, band.end, 0, 0, colour);
        shades->SetShadesTag(set.GetName());
        shades->SetDataSource(path);
        if (set.r_Attr().Exists(QStringLiteral("Description")))
            shades->SetDescription(set.r_Attr().SelectItem(QStringLiteral("Description")).r_data().c_wstr());
        // Asked for last, so the repaint shows the new bands together with their tag.
        shades->InvalidateChart();
    });
    return 1;
}
