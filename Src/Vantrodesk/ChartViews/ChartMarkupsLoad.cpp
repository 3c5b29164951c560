#include "ChartMarkupsLoad.h"

#include "WSWorkspace.h"

#include "Annotations/Markups/GraphMarkupEvents.h"
#include "Annotations/Markups/GraphMarkupSpans.h"
#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphForm.h"

#include "DovrauiDate.h"
#include "DovrauiPrompt.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "WSDataExplorerDlg.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A date child as a normalised day; not a number when it names no day.
double DayOf(const DovraField& item, const QString& key)
{
    const DovraField child = item.SelectItem(key);
    const COleDateTime d = child ? YYYYMMDD_COleTime(child.r_data().c_int()) : COleDateTime();
    return child && d.IsValid() ? DATE2Normalised(DATE(d)) : std::numeric_limits<double>::quiet_NaN();
}

// The text of the first descendant of that name (empty unless it holds text).
QString TextOf(const DovraField& item, const QString& key)
{
    for (int i = 0; i < item.GetCount(); ++i) {
        const DovraField child = item.Child(i);
        if (child.GetName().compare(key, Qt::CaseInsensitive) == 0)
            return child.r_data().c_type() == DovraType_WStr ? child.r_data().c_wstr() : QString();
        const QString below = TextOf(child, key);
        if (!below.isEmpty())
            return below;
    }
    return QString();
}

void fillSpans(GraphMarkup* markup, bool reused, const DovraField& set, const QString&, const QString&)
{
    auto* spans = static_cast<GraphMarkupSpans*>(markup);
    if (reused)
        spans->ResetItems();
    for (int i = 0; i < set.GetCount(); ++i) {
        const DovraField item = set.Child(i);
        spans->AppendItem(item.GetName(), DayOf(item, QStringLiteral("Begin")), DayOf(item, QStringLiteral("End")),
                          TextOf(item, QStringLiteral("URL")), QString(), TextOf(item, QStringLiteral("Comments")));
    }
}

void subscribeEvents(GraphMarkup* markup, bool, const DovraField&, const QString& path, const QString& stockCode)
{
    auto* events = static_cast<GraphMarkupEvents*>(markup);
    events->SetEventsDataPath(path);
    events->SetEventsWildcard(stockCode);
    events->Register4WSEvents();
}

template <class T>
GraphMarkup* make(const QString& name)
{
    return new T(name);
}

template <class T>
bool isKind(GraphMarkup* m)
{
    return dynamic_cast<T*>(m) != nullptr;
}

} // namespace

const SMarkupLoadKind kTimelinesLoad{
    .group = "MarkupTimelines", .groupAttr = "$MarkupTimelines", .storeKind = nullptr, .setAttr = "$TimeSet",
    .refusal = "Selected item NOT an timeline data set", .question = "Timelines data items already exist, overwrite?",
    .module = "CVantroOHLCvView::On_CtrlTimelinesLoad", .make = make<GraphMarkupTimelines>,
    .isKind = isKind<GraphMarkupTimelines>, .apply = fillSpans,
};

const SMarkupLoadKind kAnnouncementsLoad{
    .group = "MarkupAnnouncements", .groupAttr = "$MarkupAnnouncements", .storeKind = nullptr,
    .setAttr = "$AnnounceSet", .refusal = "Selected item NOT an announcements data set",
    .question = "Announcements data items already exist, overwrite?",
    .module = "CVantroOHLCvView::On_CtrlAnnouncementsLoad", .make = make<GraphMarkupAnnounce>,
    .isKind = isKind<GraphMarkupAnnounce>, .apply = fillSpans,
};

const SMarkupLoadKind kEventsLoad{
    .group = "MarkupEvents", .groupAttr = "$MarkupEvents", .storeKind = "$WSEvent", .setAttr = "$EventSet",
    .refusal = "Selected item NOT an events data set", .question = "Events data items already exist, overwrite?",
    .module = "CVantroOHLCvView::On_CtrlEventsLoad", .make = make<GraphMarkupEvents>,
    .isKind = isKind<GraphMarkupEvents>, .apply = subscribeEvents,
};

int ChartViews_LoadMarkupSet(QWidget* parent, ChartCtrl* chart, const SMarkupLoadKind& kind, const QString& stockCode)
{
    GraphForm* pane = chart ? chart->GetGraphForm() : nullptr;
    if (!pane)
        return 1;
    const QString module = QString::fromLatin1(kind.module);
    Qelpevent_Guard(module, [&] {
        CWSDataExplorerDlg picker(parent);
        picker.m_pLstDStores = &g_lstDStores();
        if (kind.storeKind)
            picker.m_lstKinds << QString::fromLatin1(kind.storeKind);
        if (picker.DoModal() != IDOK)
            return;
        const DovraField set = picker.GetSelectedObject();
        const QString path = picker.GetSelectedItemPath();
        if (set.IsVoid() || !set.r_Attr().Exists(QString::fromLatin1(kind.setAttr)))
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(module)
                .Message(QString::fromLatin1(kind.refusal))
                .SetFParam(QStringLiteral("strSetPath"), path)
                .Throw();
        if (VantroMgr* store = picker.CurrentStore(); store && !store->PageIn(set))
            ThrowQelpevent();

        // The group is declared only now: a refused set, Cancel or No write nothing.
        const QString name = set.GetName();
        GraphMarkup* markup = pane->SelectMarkup(name);
        if (markup && !kind.isKind(markup))
            markup = nullptr;
        const bool reused = markup != nullptr;
        if (reused) {
            if (Vantro_MessageBox(QString::fromLatin1(kind.question), name, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL)
                != IDYES)
                return;
        } else {
            DovraField group = chart->r_GridProps().DeclareItem(QString::fromLatin1(kind.group));
            group.r_Attr().DeclareItem(QString::fromLatin1(kind.groupAttr), DovraData(0));
            markup = kind.make(name);
            markup->CreateGridProps(chart, group);
            // The chart's own markup axes ("Period" and "Price" on a price chart).
            chart->AttachMarkups(markup);
            markup->Release();
        }
        kind.apply(markup, reused, set, path, stockCode);
        chart->InvalidateChart();
    });
    return 1;
}
