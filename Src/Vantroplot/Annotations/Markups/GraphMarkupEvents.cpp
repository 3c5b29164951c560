/*
 * Shows a set of dated events as span markups and fills it from service replies, not from saved
 * items. CreateGridProps binds the subscription to the node, Register4WS sends the request once a
 * data path is known, and On_WSEvents then adds or clears items and asks for a recalculation. The
 * selected item links the chart to the property pane and to the edit and delete requests, which
 * pass its tag to the subscription.
 */
#include "Annotations/Markups/GraphMarkupEvents.h"

#include "Labels/GraphLabelMarkups.h"
#include "ObjectModel/GraphMarkupKinds.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "DovrauiDate.h"
#include "EventKeys.h"
#include "MarkupRequests.h"
#include "Qelpevent.h"
#include "Vantrohub.h"

#include <cmath>
#include <cstdio>

// A function-local static is built on first use, so the constructor can rely on it even while
// other statics are still being initialised. Designated initialisers must keep the order in which
// the struct declares its fields.
const SSpanMarkupDesc& GraphMarkupEvents::Kind()
{
    static const SSpanMarkupDesc desc{
        .className = "GraphMarkupEvents", .markupAttr = "$Events", .itemAttr = "$Event", .editAttr = "$MarkupEvents",
        .labelTag = "Events", .label = MarkupLabel_Events, .headingDescription = "Markup event details", .popup = 2,
        .external = 0, .cullToWindow = false, .arrowKey = "ArrowSize",
    };
    return desc;
}

// Joins the request, reply and item names with the module names used in messages, so that m_sub
// can do the registering, editing and deleting for this class.
const SSubscriptionDesc& GraphMarkupEvents::Subscription()
{
    static const SSubscriptionDesc desc{
        .className = "GraphMarkupEvents", .replyCode = MarkupReply::Events, .regRequest = MarkupRequest::EventsReg,
        .pathItem = MarkupItem::EventsPath, .wildcardItem = MarkupItem::WildcardEvents, .pathKey = "EvtDatPth",
        .wildcardKey = "WldCrdEvt",
        .editRequest = MarkupRequest::EventsEdit, .editIdItem = MarkupItem::EventsId,
        .deleteRequest = MarkupRequest::EventsDelete,
        .deleteIdItem = MarkupItem::EventId, .regModule = "GraphMarkupEvents::Register4WSEvents",
        .editModule = "GraphMarkupEvents::OnObjectEdit", .deleteModule = "GraphMarkupEvents::OnObjectDelete",
        .replyModule = "GraphMarkupEvents::On_WSEvents", .traceRegistration = true, .traceEdit = true,
        .regAdvice = {"Event services request abandoned", "Event markups for [%1] disabled"},
    };
    return desc;
}

// The base class map is passed in as the parent, so its entries stay reachable. A general
// exception and a failed registration request both end in On_WSEventsRegCatch.
const Qelp_MSGMAP* GraphMarkupEvents::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(GraphMarkupSpans::QelpeerMsgMap(), {
        Qelp_MSGMAP::Exception(&GraphMarkupEvents::On_WSEventsRegCatch),
        Qelp_MSGMAP::Catch(MarkupRequest::EventsReg, &GraphMarkupEvents::On_WSEventsRegCatch),
    });
    return &map;
}

const Qelp_SNKMAP* GraphMarkupEvents::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(GraphMarkupSpans::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(MarkupReply::Events, &GraphMarkupEvents::On_WSEvents),
    });
    return &map;
}

GraphMarkupEvents::GraphMarkupEvents(const QString& tag) : GraphMarkupSpans(tag, Kind()), m_sub(Subscription()) {}

[[maybe_unused]] const bool kEventsRegistered = GraphMarkupKinds_Register<GraphMarkupEvents>();

// A node already held is kept; otherwise one is declared in the group under the tag. With neither
// node nor group the empty field is returned and nothing is bound. Bind comes last, once the node
// has its mark and common properties.
DovraField GraphMarkupEvents::CreateGridProps(GraphObject* parent, DovraField& group)
{
    // Events come from the pane: the node keeps no items of its own.
    if (!m_markupNode && group)
        m_markupNode = group.DeclareItem(m_tag);
    if (!m_markupNode)
        return m_markupNode;
    m_markupNode.r_Attr().DeclareItem(QString::fromLatin1(Kind().markupAttr));
    GraphMarkup::CreateGridProps(parent, m_markupNode);
    m_sub.Bind(m_markupNode);
    return m_markupNode;
}

// Rows with this mark are reported as handled but nothing is stored, because event data comes in
// through On_WSEvents.
int GraphMarkupEvents::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    if (edited && edited.r_Attr().Exists(QString::fromLatin1(Kind().editAttr)))
        return 1;
    return GraphMarkup::UpdateGridProps(edited, flags);
}

// An empty path means there is nothing to subscribe to: no request is sent and 0 is returned.
int GraphMarkupEvents::Register4WS()
{
    return m_sub.DataPath().isEmpty() ? 0 : Register4WSEvents();
}

// Builds two groups, one for the values shared by the set and one for the selected event, and
// needs a selection for both.
CMFCPropertyGridProperty* GraphMarkupEvents::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty*)
{
    if (!m_selected || !pane)
        return nullptr;
    // A date that is not finite is shown as an empty text instead of being formatted.
    const auto day = [](double d) {
        return std::isfinite(d) ? COleDateTime(DATE(d)).Format(QStringLiteral("%Y-%m-%d")) : QString();
    };
    CMFCPropertyGridProperty* set = pane->AddGroup_HEADING(nullptr, QStringLiteral("Event Set - %1").arg(m_tag),
                                                           QStringLiteral("Event set details, shared across all events"));
    pane->AddGroup(set, m_sub.DataPath(), QStringLiteral("Path"), QStringLiteral("Full internal events set account path"));
    pane->AddGroup(set, m_setDescription, QStringLiteral("Description"), QStringLiteral("Events set description"));
    pane->AddGroup(set, m_setWebRef, QStringLiteral("Web Reference"),
                   QStringLiteral("Web reference common across all events in set"));
    CMFCPropertyGridProperty* details = pane->AddGroup_HEADING(
        nullptr, QStringLiteral("%1 Details").arg(m_selected->tag), QStringLiteral("Markup event details"));
    pane->AddGroup(details, day(m_selected->x1), QStringLiteral("Begins"),
                   QStringLiteral("Date at which event begins (yyyy-mm-dd)"));
    pane->AddGroup(details, day(m_selected->x2), QStringLiteral("End"),
                   QStringLiteral("Date at which event ends (yyyy-mm-dd)"));
    pane->AddGroup(details, m_selected->comments.c_wstr(), QStringLiteral("Comments"),
                   QStringLiteral("Markup event comments"));
    pane->AddGroup(details, m_selected->url.c_wstr(), QStringLiteral("Web Reference"),
                   QStringLiteral("Markup event web reference"));
    return set;
}

void GraphMarkupEvents::OnObjectEdit()
{
    if (m_selected)
        m_sub.Edit(*this, m_selected->tag);
}

void GraphMarkupEvents::OnObjectDelete()
{
    if (m_selected)
        m_sub.Delete(*this, m_selected->tag);
}

// Editing and deleting are enabled by the same test: a selected event whose tag the subscription
// offers.
void GraphMarkupEvents::OnUpdateObjectEdit(VantroCmdUI& ui)
{
    ui.Enable(m_selected && m_sub.Offers(m_selected->tag));
}

void GraphMarkupEvents::OnUpdateObjectDelete(VantroCmdUI& ui)
{
    ui.Enable(m_selected && m_sub.Offers(m_selected->tag));
}

GraphObject* GraphMarkupEvents::SelectItem(const QPoint& point, int mode)
{
    GraphObject* hit = GraphMarkupSpans::SelectItem(point, mode);
    // A double click on an event without an address opens its editor (with one, the
    // page opens, as for every span).
    if (hit && mode == 1 && m_hitPos >= 0 && m_hitPos < m_items.Count()) {
        SSpanItem& item = m_items.At(m_hitPos);
        // Trimming makes an address of blanks count as none. The selection is set first because
        // OnObjectEdit takes the tag from it.
        if (QString(item.url.c_wstr()).trimmed().isEmpty()) {
            m_selected = &item;
            OnObjectEdit();
        }
    }
    return hit;
}

// On another thread the call is handed over to the UI thread and its result returned, so the list
// is changed only there. If a record throws, the steps after the throw are skipped, including the
// recalculation.
int GraphMarkupEvents::On_WSEvents(DovraField* field, WPARAM, LPARAM)
{
    if (!QelpeerTarget::QelpeerContext(VantroUIThreadID()))
        return QelpeerTarget::QelpeerContextSwap(nullptr, QELP_MSG_UITHREAD);
    // The module's name is made only when a record fails.
    Qelpevent_Guard([this] { return QString::fromLatin1(m_sub.Desc().replyModule); }, [&] {
        QString changed;
        // A null field or a refresh mark clears the whole set; changed then stays empty, and
        // FollowPage gets no event name.
        if (!field || field->r_Attr().Exists(MarkupItem::Refresh)) {
            RemoveItem(QStringLiteral("*"));
        } else {
            using namespace MarkupReplyRead;
            const DovraField& record = *field;
            // An event published without a name is listed, drawn and read out as "?".
            const QString key = record.GetName().isEmpty() ? QStringLiteral("?") : record.GetName();
            changed = key;
            SSpanItem& item = CreateItem(key);
            m_setDescription = AttrText(record, EventKey::Description, m_setDescription);
            m_setWebRef = AttrText(record, EventKey::WebRef, m_setWebRef);
            // The address is replaced only when the record brings one, whereas comments and both
            // dates are read from each record.
            if (record.Exists(EventKey::URL))
                item.url = DovraData(Text(record, EventKey::URL));
            item.comments = DovraData(Text(record, EventKey::Comments));
            item.x1 = Day(record, EventKey::Begin);
            item.x2 = Day(record, EventKey::End);
            // The pane title and the edit and delete requests take the event's name from here, so
            // an unnamed event goes by "?" there too.
            item.tag = key;
            // Must follow the writes to x1 and x2, since it tells the list that its dates are
            // different.
            m_items.DatesChanged();
        }
        RequestRecalc();
        ObjectinError(0);
        FollowPage(changed);
    });
    return 1;
}

// Failure handling is left to the subscription, which is given this object and the reply.
int GraphMarkupEvents::On_WSEventsRegCatch(QelpeerMsg* reply)
{
    return m_sub.Catch(*this, reply);
}
