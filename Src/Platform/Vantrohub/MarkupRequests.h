#pragma once
// The contract between the chart markups that subscribe to records (events,
// portfolio trades and dividends, modelled trades) and the workspace panes that
// keep them: the request names a markup posts on the hub "MFC", the items of
// its payload, and the reply codes the panes answer on the markup's own sink.
// Both sides name them from here and nowhere else; the names and codes are what
// peers exchange, so none is ever changed, and a new request is added here.
//
// Payload of every request, in this order: Item::wParam (unsigned, the markup's
// serial id), Item::lParam (0), Item::SinkID (the markup's sink), Item::QelpsysID
// (the reply code, a MarkupReply), the kind's path item, then the wildcard
// (registration) or the record key (edit, delete). A reply is one record per sink
// call, or a record carrying the attribute Item::Refresh ("forget what you have").
//
// Plain Latin-1 C strings and numbers: usable in constant tables, in const char*
// descriptors and wherever a QString or a message name is taken. No state.

// Reply codes on a subscribed markup's own sink (one record per call).
namespace MarkupReply {
enum : unsigned {
    FolioTrades = 2835,
    ModelTrades = 2838,
    FolioDivns = 2839,
    Events = 2844,
};
}   // namespace MarkupReply

// Request names (a registration, then the edit and delete of one record).
namespace MarkupRequest {
inline constexpr char EventsReg[] = "WSEventsReg";             // any store pane with event sets
inline constexpr char EventsEdit[] = "WSEventsEdit";
inline constexpr char EventsDelete[] = "WSEventsDelete";
inline constexpr char FolioTradeReg[] = "WSFolioTradeReg";     // the portfolio pane
inline constexpr char FolioTradeEdit[] = "WSFolioTradeEdit";
inline constexpr char FolioTradeDelete[] = "WSFolioTradeDelete";
inline constexpr char FolioDivnsReg[] = "WSFolioDivnsReg";
inline constexpr char ModelTradeReg[] = "WSModelTradeReg";     // the modelling pane
inline constexpr char ModelTradeEdit[] = "WSModelTradeEdit";
inline constexpr char ModelTradeDelete[] = "WSModelTradeDelete";
}   // namespace MarkupRequest

// Items of the requests' payload, and the refresh marker of the replies.
namespace MarkupItem {
inline constexpr char wParam[] = "wParam";
inline constexpr char lParam[] = "lParam";
inline constexpr char SinkID[] = "SinkID";
inline constexpr char QelpsysID[] = "QelpsysID";
// Path items: the tree path of the event set or account folder in the pane's store.
inline constexpr char EventsPath[] = "EventsPath";
inline constexpr char TradesPath[] = "TradesPath";
inline constexpr char DivnsPath[] = "DivnsPath";
inline constexpr char ModelsPath[] = "ModelsPath";
// Wildcards of the registrations (stock codes; the event one is kept, not applied).
inline constexpr char WildcardEvents[] = "WildcardEvents";
inline constexpr char WildcardStkCde[] = "WildcardStkCde";
// Record keys of the edits and deletes.
inline constexpr char EventsId[] = "EventsId";                 // an event edit
inline constexpr char EventId[] = "EventId";                   // an event delete
inline constexpr char ContractId[] = "ContractId";             // a trade's or modelled trade's edit and delete
// Attribute of a reply record that empties the markup before a full publication.
inline constexpr char Refresh[] = "$REFRESH";
}   // namespace MarkupItem
