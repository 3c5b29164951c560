#pragma once
// The request side of the markups that subscribe to records kept by the workspace
// panes (events, portfolio trades, dividends, modelled trades). A markup posts a
// named request on the user-interface hub "MFC"; the pane holding the request's path
// answers on the markup's own object sink, one record per call, or with the error
// reply "VantroException" whose part 1 is the failed request.
//
// Payload of every request, in this order: "wParam" (unsigned, the markup's serial
// id), "lParam" (0), "SinkID" (the markup's object sink, made once and kept for its
// life), "QelpsysID" (the kind's reply code), the kind's path item, then the
// wildcard (registration) or the record key (edit, delete).
//
// Error replies: a markup acts only on a reply whose failed request is one it
// catches (its registration, and for modelled trades its delete) and carries its own
// id; anything else is left to others (0). Edit replies are never caught, so a
// failed edit leaves no error state.
//
// Reply records are outside input: values are read by name and type; a missing or
// mistyped child leaves the default. Keys are names, never paths or formats.
//
// User-interface thread only for requests; reply handlers move themselves there.
#include "ObjectModel/GraphMarkup.h"

#include "MarkupRequests.h"
#include "QelpeerMsg.h"

#include <vector>

struct SSubscriptionDesc
{
    const char* className;        // "GraphMarkupEvents"
    unsigned replyCode;           // MarkupReply::Events
    const char* regRequest;       // "WSEventsReg"
    const char* pathItem;         // "EventsPath"
    const char* wildcardItem;     // "WildcardEvents"
    const char* pathKey;          // "EvtDatPth" (attribute of the saved node)
    const char* wildcardKey;      // "WldCrdEvt"
    const char* editRequest;      // null: none
    const char* editIdItem;
    const char* deleteRequest;
    const char* deleteIdItem;
    const char* regModule;        // "GraphMarkupEvents::Register4WSEvents"
    const char* editModule;
    const char* deleteModule;
    const char* replyModule;      // "GraphMarkupEvents::On_WSEvents"
    bool traceRegistration;
    bool traceEdit;
    std::vector<const char*> regAdvice;      // "%1": the tag, "%2": the path, "%3": the parent window's text
    const char* caughtDelete = nullptr;      // a delete whose failure is caught (models)
    std::vector<const char*> deleteAdvice = {};
};

class MarkupSubscription
{
public:
    explicit MarkupSubscription(const SSubscriptionDesc& desc) : m_desc(&desc) {}

    // Binds the path and wildcard to the markup's saved node (stored values win).
    void Bind(const DovraField& node);
    const QString DataPath() const { return m_path.c_wstr(); }
    const QString Wildcard() const { return m_wildcard.c_wstr(); }
    QString SetDataPath(const QString& path);
    QString SetWildcard(const QString& wildcard);

    // Posts the registration and subscribes the markup to its reply code. Returns 1.
    int Register(GraphMarkup& markup);
    // Whether the pane can be asked to edit and delete the record of that key: a kind
    // with both requests, a key, and a path (without one no pane holds the record, as
    // for trades appended from a personal store's trade set; an empty path would name
    // a whole store).
    bool Offers(const QString& key) const;
    // Posts the edit or delete request for the record key (nothing unless Offers).
    // Returns 1 when posted.
    int Edit(GraphMarkup& markup, const QString& key);
    int Delete(GraphMarkup& markup, const QString& key);
    // The error reply: 0 when it is not this markup's (or not a caught request); else
    // the error state (registrations), the advice and the report, and 1.
    int Catch(GraphMarkup& markup, QelpeerMsg* reply);
    // The request as it would be posted (tests and traces).
    QelpeerMsg Build(GraphMarkup& markup, const char* request, const char* lastItem, const QString& lastValue);

    const SSubscriptionDesc& Desc() const { return *m_desc; }

private:
    int post(GraphMarkup& markup, const char* request, const char* lastItem, const QString& lastValue,
             const char* module, bool trace);

    const SSubscriptionDesc* m_desc;
    DovraData m_path = DovraData(QString());
    DovraData m_wildcard = DovraData(QString());
};

// Reading reply records: the child's value when present with a fitting type, else
// the default. A number child that is infinite or not a number reads as that value
// (not as missing), so the record that needs it is listed but not drawn.
namespace MarkupReplyRead {
QString Text(const DovraField& record, const char* key, const QString& def = QString());
double Number(const DovraField& record, const char* key, double def);
QString AttrText(const DovraField& record, const char* key, const QString& def = QString());
// A yyyymmdd child as a normalised day; not a number when missing or no valid day.
double Day(const DovraField& record, const char* key);
}   // namespace MarkupReplyRead
