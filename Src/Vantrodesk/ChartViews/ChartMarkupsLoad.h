#pragma once
// The markup loads a price chart's Markups menu asks its view for (sink codes
// SNK_CtrlTimelinesLoad, SNK_CtrlAnnouncementsLoad, SNK_CtrlEventsLoad,
// SNK_CtrlTPositionsLoad, SNK_CtrlModellingLoad, SNK_CtrlDivnPaymentsLoad; wParam the
// chart's opaque id): the user picks a set among the attached stores; a set of the
// kind fills or subscribes the chart's markup named after the set. Time lines and
// announcements ("$TimeSet", "$AnnounceSet") take one item per set item ("Begin" and
// "End" yyyymmdd, "URL", "Comments"); events ("$EventSet", stores marked
// "$WSEvent") subscribe to the set's path with the view's stock code as wildcard.
//
//   int On_CtrlTimelinesLoad(DovraField*, WPARAM w, LPARAM) {
//       return ChartViews_LoadMarkupSet(view, ChartCtrl::FromHandle(int(w)), kTimelinesLoad, stockCode); }
//
// The markup group ("MarkupTimelines" / "$MarkupTimelines") is declared in the
// chart's properties only once a set is accepted: Cancel, a refused set or No to
// the overwrite question leave the workspace as it was. Yes empties the markup
// before the set is appended again. An item whose date is not a valid yyyymmdd is
// listed without a date (not drawn). A refused set raises the error event under
// the load's module. User-interface thread only; the chart belongs to the view,
// the stores to the application. "No value": an id naming no live chart loads
// nothing.
#include <QString>

class ChartCtrl;
class QWidget;

class DovraField;
class GraphMarkup;

struct SMarkupLoadKind
{
    const char* group;        // "MarkupTimelines"
    const char* groupAttr;    // "$MarkupTimelines"
    const char* storeKind;    // root attribute of the stores offered; null: every store
    const char* setAttr;      // "$TimeSet"
    const char* refusal;      // "Selected item NOT an timeline data set"
    const char* question;     // "Timelines data items already exist, overwrite?"
    const char* module;       // "CVantroOHLCvView::On_CtrlTimelinesLoad"
    GraphMarkup* (*make)(const QString& name);
    bool (*isKind)(GraphMarkup* markup);
    // Fills or subscribes the markup (`reused`: an existing one the user let be
    // overwritten) from the accepted set at `path`.
    void (*apply)(GraphMarkup* markup, bool reused, const DovraField& set, const QString& path,
                  const QString& stockCode);
    // A second kind of store offered and of set accepted (a personal store's trade set).
    const char* otherStoreKind = nullptr;
    const char* otherSetAttr = nullptr;
    // Sets of `setAttr` name the markup after this ancestor (an account); a set without
    // one is refused with `noAccount`. Null: the set's own name.
    const char* accountAttr = nullptr;
    const char* noAccount = nullptr;
};

extern const SMarkupLoadKind kTimelinesLoad;
extern const SMarkupLoadKind kAnnouncementsLoad;
extern const SMarkupLoadKind kEventsLoad;
// Portfolio trades: a "$Transaction" folder of a "$WSFolio" store subscribes (named after
// its "$Account"); a personal store's "$TradeSet" is appended (named after the set).
extern const SMarkupLoadKind kTradesLoad;
// Modelled trades ("$WSModel": "$Transaction" subscribes, "$ModelSet" only repaints) and
// dividends ("$WSFolio": "$Dividends" subscribes, "$Payments" only repaints).
extern const SMarkupLoadKind kModelsLoad;
extern const SMarkupLoadKind kDivnsLoad;

// Runs the load; returns 1 (the sink's "handled"), also when nothing was loaded.
int ChartViews_LoadMarkupSet(QWidget* parent, ChartCtrl* chart, const SMarkupLoadKind& kind, const QString& stockCode);
