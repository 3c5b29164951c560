#pragma once
// GraphMarkupEvents: the events of an event set kept in a data store, subscribed from
// the pane holding the set ("WSEventsReg", replies on code 2844) and drawn as the
// announcement boxes are (a callout per event, its name centred on the middle of its
// span, the pointer's length the label's "ArrowSize").
//
// Each publication starts with a "$REFRESH" field, which empties the markup; every
// following field is one event (node name = its key; "Begin" and "End" yyyymmdd,
// "Comments", "URL"; the set's "Description" and "WebRef" as attributes). The events
// are not saved with the chart: the saved node keeps the path ("EvtDatPth") and the
// wildcard ("WldCrdEvt"), and a restored chart registers again.
//
// "Edit..." and "Delete..." post "WSEventsEdit" / "WSEventsDelete" for the selected
// event (a double click on an event without an address edits it); the pane
// re-publishes. A reply off the user-interface thread is handed to it
// and handled once there. User-interface thread otherwise; ownership as every markup.
#include "Annotations/Markups/GraphMarkupSpans.h"
#include "Annotations/Markups/MarkupSubscription.h"

class GraphMarkupEvents : public GraphMarkupSpans
{
    QELP_DECLARE_MSGMAP()
    QELP_DECLARE_SNKMAP()

public:
    explicit GraphMarkupEvents(const QString& tag);
    static const SSpanMarkupDesc& Kind();
    static const SSubscriptionDesc& Subscription();

    DovraField CreateGridProps(GraphObject* parent, DovraField& group) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    // A restored markup registers with its saved path (none: nothing to ask).
    int Register4WS() override;

    QString SetEventsDataPath(const QString& path) { return m_sub.SetDataPath(path); }
    QString SetEventsWildcard(const QString& wildcard) { return m_sub.SetWildcard(wildcard); }
    QString GetEventsDataPath() const { return m_sub.DataPath(); }
    int Register4WSEvents() { return m_sub.Register(*this); }

    GraphObject* SelectItem(const QPoint& point, int mode) override;
    void OnObjectEdit() override;
    void OnUpdateObjectEdit(VantroCmdUI& ui) override;
    void OnObjectDelete() override;
    void OnUpdateObjectDelete(VantroCmdUI& ui) override;

    int On_WSEvents(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_WSEventsRegCatch(QelpeerMsg* reply);

    const QString& SetDescription() const { return m_setDescription; }
    const QString& SetWebRef() const { return m_setWebRef; }
    const MarkupSubscription& Sub() const { return m_sub; }

private:
    MarkupSubscription m_sub;
    QString m_setDescription;
    QString m_setWebRef;
};
