/*
 * Lets the user pick a data set from the attached stores and turns it into a markup on a chart.
 * One routine does the picking, checking, naming, creating and attaching; a constant entry per
 * load supplies the attributes, the messages and the functions make, isKind and apply. The apply
 * functions either copy the set's items into the markup or register the markup on the set's path.
 * They downcast the markup without a check, so make, isKind and apply of one entry must agree on
 * its class.
 */
#include "ChartMarkupsLoad.h"

#include "WSWorkspace.h"

#include "Annotations/Markups/GraphMarkupEvents.h"
#include "Annotations/Markups/GraphMarkupPositions.h"
#include "Annotations/Markups/GraphMarkupSpans.h"
#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphForm.h"

#include "DovrauiDate.h"
#include "DovrauiPrompt.h"
#include "EventKeys.h"
#include "FolioKeys.h"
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
    // A missing child takes a default date here; the test of the child in the return turns it into
    // not-a-number, whatever that default counts as.
    const DovraField child = item.SelectItem(key);
    const COleDateTime d = child ? YYYYMMDD_COleTime(child.r_data().c_int()) : COleDateTime();
    return child && d.IsValid() ? DATE2Normalised(DATE(d)) : std::numeric_limits<double>::quiet_NaN();
}

// The text of the first descendant of that name (empty unless it holds text).
QString TextOf(const DovraField& item, const QString& key)
{
    // Depth first, ignoring case. A match at this level ends the search even when it holds no
    // text, while an empty result from below lets it go on with the next child.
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
    // Valid for both entries that use this function, as they make and accept only time line or
    // announcement markups.
    auto* spans = static_cast<GraphMarkupSpans*>(markup);
    if (reused)
        spans->ResetItems();
    for (int i = 0; i < set.GetCount(); ++i) {
        const DovraField item = set.Child(i);
        // An item with a bad date is still appended, with not-a-number for that day. The dates are
        // looked up on the item itself, the URL and the comments anywhere below it.
        spans->AppendItem(item.GetName(), DayOf(item, EventKey::Begin), DayOf(item, EventKey::End),
                          TextOf(item, EventKey::URL), QString(), TextOf(item, EventKey::Comments));
    }
}

void subscribeEvents(GraphMarkup* markup, bool, const DovraField&, const QString& path, const QString& stockCode)
{
    auto* events = static_cast<GraphMarkupEvents*>(markup);
    // The path and the stock code are set before the registration call, for a new markup and a
    // reused one alike.
    events->SetEventsDataPath(path);
    events->SetEventsWildcard(stockCode);
    events->Register4WSEvents();
}

// A subscribed set (`subscribedAttr`) registers the markup on its path; any other
// accepted set appends nothing (the chart is only repainted).
template <const char* subscribedAttr>
void subscribePositions(GraphMarkup* markup, bool reused, const DovraField& set, const QString& path,
                        const QString& stockCode)
{
    // The attribute is a template argument, not a parameter, so that each instance still fits the
    // plain function pointer of SMarkupLoadKind::apply.
    auto* positions = static_cast<GraphMarkupPositions*>(markup);
    // This runs before the attribute test, so the old items of a reused markup go even when the
    // new set subscribes nothing, as with "$Payments".
    if (reused)
        positions->RemoveItem(QStringLiteral("*"));
    if (!set.r_Attr().Exists(QString::fromLatin1(subscribedAttr)))
        return;
    positions->SetDataPath(path);
    positions->SetStockCodeWildcard(stockCode);
    positions->Register();
}

void loadTrades(GraphMarkup* markup, bool reused, const DovraField& set, const QString& path, const QString& stockCode)
{
    // A transaction set is followed by subscription and its items are not copied. The called
    // function does its own clearing, so the removal below serves only the copied sets.
    if (set.r_Attr().Exists(FolioKey::Transaction)) {
        subscribePositions<FolioKey::Transaction>(markup, reused, set, path, stockCode);
        return;
    }
    auto* trades = static_cast<GraphMarkupPositions*>(markup);
    if (reused)
        trades->RemoveItem(QStringLiteral("*"));
    for (int i = 0; i < set.GetCount(); ++i) {
        const DovraField item = set.Child(i);
        const DovraField units = item.SelectItem(QStringLiteral("Units"));
        const DovraField cost = item.SelectItem(QStringLiteral("Cost"));
        const DovraField type = item.SelectItem(QStringLiteral("BuySell"));
        // Missing fields do not drop the trade: no "Units" gives 0, no "Cost" gives 0.0, and a
        // "BuySell" that is absent or not text gives an empty string.
        trades->AppendItem(item.GetName(), type && type.r_data().c_type() == DovraType_WStr ? type.r_data().c_wstr() : QString(),
                           DayOf(item, QStringLiteral("Date")), units ? units.r_data().c_uint() : 0u,
                           cost ? cost.r_data().c_double() : 0.0, TextOf(item, EventKey::URL), QString(),
                           TextOf(item, EventKey::Comments));
    }
}

// The new markup carries the creator's reference, which ChartViews_LoadMarkupSet releases after
// attaching it.
template <class T>
GraphMarkup* make(const QString& name)
{
    return new T(name);
}

// The dynamic cast also accepts classes derived from T, and gives false for a null markup.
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
    .group = "MarkupEvents", .groupAttr = "$MarkupEvents", .storeKind = "$WSEvent", .setAttr = EventKey::EventSet,
    .refusal = "Selected item NOT an events data set", .question = "Events data items already exist, overwrite?",
    .module = "CVantroOHLCvView::On_CtrlEventsLoad", .make = make<GraphMarkupEvents>,
    .isKind = isKind<GraphMarkupEvents>, .apply = subscribeEvents,
};

const SMarkupLoadKind kTradesLoad{
    .group = "MarkupTrades", .groupAttr = "$MarkupTrades", .storeKind = FolioKey::FolioStore,
    .setAttr = FolioKey::Transaction,
    .refusal = "Selected item NOT a trade positions data set",
    .question = "Trades position data items already exist, overwrite?",
    .module = "CVantroChartView::On_CtrlTPositionsLoad", .make = make<GraphMarkupTrades>,
    .isKind = isKind<GraphMarkupTrades>, .apply = loadTrades, .otherStoreKind = "$ZAZezoz",
    .otherSetAttr = "$TradeSet", .accountAttr = FolioKey::Account,
    .noAccount = "Failed to find Account parent for transactions",
};

const SMarkupLoadKind kModelsLoad{
    .group = "MarkupModels", .groupAttr = "$MarkupModels", .storeKind = FolioKey::ModelStore,
    .setAttr = FolioKey::Transaction,
    .refusal = "Selected item NOT a modelling positions data set",
    .question = "Models position data items already exists, overwrite?",
    .module = "CVantroOHLCvView::On_CtrlModellingLoad", .make = make<GraphMarkupModels>,
    .isKind = isKind<GraphMarkupModels>, .apply = subscribePositions<FolioKey::Transaction>,
    .otherSetAttr = "$ModelSet",
};

const SMarkupLoadKind kDivnsLoad{
    .group = "MarkupDivns", .groupAttr = "$MarkupDivns", .storeKind = FolioKey::FolioStore,
    .setAttr = FolioKey::DividendsKind,
    .refusal = "Selected item NOT a dividend payments data set",
    .question = "Dividend payments data items already exists, overwrite?",
    .module = "CVantroOHLCvView::On_CtrlDivnPaymentsLoad", .make = make<GraphMarkupDivns>,
    .isKind = isKind<GraphMarkupDivns>, .apply = subscribePositions<FolioKey::DividendsKind>,
    .otherSetAttr = "$Payments",
};

int ChartViews_LoadMarkupSet(QWidget* parent, ChartCtrl* chart, const SMarkupLoadKind& kind, const QString& stockCode)
{
    GraphForm* pane = chart ? chart->GetGraphForm() : nullptr;
    if (!pane)
        return 1;
    const QString module = QString::fromLatin1(kind.module);
    // A plain return in this lambda leaves only the lambda, so Cancel and No still reach the final
    // return of 1.
    Qelpevent_Guard(module, [&] {
        CWSDataExplorerDlg picker(parent);
        picker.m_pLstDStores = &g_lstDStores();
        if (kind.storeKind)
            picker.m_lstKinds << QString::fromLatin1(kind.storeKind);
        if (kind.otherStoreKind)
            picker.m_lstKinds << QString::fromLatin1(kind.otherStoreKind);
        if (picker.DoModal() != IDOK)
            return;
        const DovraField set = picker.GetSelectedObject();
        const QString path = picker.GetSelectedItemPath();
        // The void test comes first so that attributes are read only from a real selection. Either
        // attribute is enough to accept the set, but only `main` leads to the account lookup
        // below.
        const bool main = !set.IsVoid() && set.r_Attr().Exists(QString::fromLatin1(kind.setAttr));
        const bool other = !set.IsVoid() && kind.otherSetAttr && set.r_Attr().Exists(QString::fromLatin1(kind.otherSetAttr));
        if (!main && !other)
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(module)
                .Message(QString::fromLatin1(kind.refusal))
                .SetFParam(QStringLiteral("strSetPath"), path)
                .Throw();
        // The set is paged in before its name, ancestors and items are read. A failure raises
        // here, while the chart's properties are still untouched; with no current store the step
        // is skipped.
        if (VantroMgr* store = picker.CurrentStore(); store && !store->PageIn(set))
            ThrowQelpevent();

        // The group is declared only now: a refused set, Cancel or No write nothing.
        QString name = set.GetName();
        // For example, a transaction folder below an account named "Main" gives a markup named
        // "Main", whatever the folder is called. A set accepted only through otherSetAttr keeps
        // its own name.
        if (main && kind.accountAttr) {
            const DovraField account = Dovra_FindParentWithAttr(set, QString::fromLatin1(kind.accountAttr));
            if (account.IsVoid())
                Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                    .Module_(module)
                    .Message(QString::fromLatin1(kind.noAccount))
                    .SetFParam(QStringLiteral("strSetPath"), path)
                    .Throw();
            name = account.GetName();
        }
        GraphMarkup* markup = pane->SelectMarkup(name);
        // A markup of the same name but another class counts as absent: a new one is made beside
        // it without a question. This test also protects the static casts in the apply functions.
        if (markup && !kind.isKind(markup))
            markup = nullptr;
        const bool reused = markup != nullptr;
        if (reused) {
            if (Vantro_MessageBox(QString::fromLatin1(kind.question), name, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL,
                                  parent)
                != IDYES)
                return;
        } else {
            DovraField group = chart->r_GridProps().DeclareItem(QString::fromLatin1(kind.group));
            group.r_Attr().DeclareItem(QString::fromLatin1(kind.groupAttr), DovraData(0));
            markup = kind.make(name);
            // The properties are created under the declared group before the markup is attached to
            // the chart.
            markup->CreateGridProps(chart, group);
            // The chart's own markup axes ("Period" and "Price" on a price chart).
            chart->AttachMarkups(markup);
            // Drops the creator's reference only after attaching. The markup is still used below,
            // so the chart must hold its own reference by now.
            markup->Release();
        }
        // New and reused markups meet here, already attached; the repaint follows so that it shows
        // the new content.
        kind.apply(markup, reused, set, path, stockCode);
        chart->InvalidateChart();
    });
    return 1;
}
