#pragma once
// The names of the portfolio's and the modelling book's records on the data
// tree: the items of a contract and of a dividend payment, an account's
// attributes and folders, the kind markers, and the modelled-trade post. Store
// files hold these names and the panes publish records under them to the chart
// markups, so every side (records library, dialogs, panes, list windows,
// markups, loaders) names them from here and none is ever changed: files rely
// on them. A new item is added here.
//
// Plain Latin-1 C strings: usable in constant tables, in const char*
// descriptors and wherever a QString is taken. No state.
namespace FolioKey {
// A contract: a portfolio trade or a modelled trade (the record is named by its key).
inline constexpr char Cde[] = "Cde";                 // stock code
inline constexpr char CpyDsc[] = "CpyDsc";           // company (stock) description
inline constexpr char CntNum[] = "CntNum";           // contract-note number
inline constexpr char Dte[] = "Dte";                 // trade date (day number)
inline constexpr char TrdTyp[] = "TrdTyp";           // "B" buy, "S" sell
inline constexpr char Qty[] = "Qty";
inline constexpr char QtyBkd[] = "QtyBkd";           // units booked; one child per counterpart
inline constexpr char Bkd[] = "Bkd";
inline constexpr char UntPrc[] = "UntPrc";
inline constexpr char TrdVal[] = "TrdVal";           // Qty x UntPrc unless entered
inline constexpr char Brkage[] = "Brkage";
inline constexpr char GST[] = "GST";
inline constexpr char TotVal[] = "TotVal";
inline constexpr char WebRef[] = "WebRef";
inline constexpr char Comments[] = "Comments";

// A dividend payment (also Cde, CpyDsc, Qty, WebRef, Comments).
inline constexpr char DCRNo[] = "DCRNo";             // the payment's reference
inline constexpr char DteExDivn[] = "DteExDivn";
inline constexpr char DtePayment[] = "DtePayment";
inline constexpr char UntDivn[] = "UntDivn";
inline constexpr char DivnTyp[] = "DivnTyp";         // "I", "F", "S" or absent
inline constexpr char AmtUnfranked[] = "AmtUnfranked";
inline constexpr char AmtFranked[] = "AmtFranked";
inline constexpr char AmtTot[] = "AmtTot";
inline constexpr char CdtFranked[] = "CdtFranked";

// Attributes of an account's "Transactions" and "Dividends" folders; a published
// record carries the first two as attributes.
inline constexpr char AccId[] = "AccId";
inline constexpr char AccNam[] = "AccNam";
inline constexpr char HIN[] = "HIN";

// An account's folders.
inline constexpr char Transactions[] = "Transactions";
inline constexpr char Positions[] = "Positions";
inline constexpr char Dividends[] = "Dividends";

// Kind markers (attributes).
inline constexpr char Account[] = "$Account";
inline constexpr char Transaction[] = "$Transaction";   // the "Transactions" folder
inline constexpr char DividendsKind[] = "$Dividends";   // the "Dividends" folder
inline constexpr char Position[] = "$Position";
inline constexpr char Contract[] = "$Contract";         // value: the record's stamp
inline constexpr char Payment[] = "$Payment";
inline constexpr char FolioStore[] = "$WSFolio";        // the root of a portfolio
inline constexpr char ModelStore[] = "$WSModel";        // the root of a modelling book
}   // namespace FolioKey

// The modelled trade a dialog posts to the modelling pane: a contract's items
// (FolioKey) and these.
namespace ModelPost {
inline constexpr char Request[] = "WSModelTradePost";
inline constexpr char Store[] = "WSMStore";             // the book's root name
inline constexpr char Account[] = "WSMStoreAccount";    // the account in it
inline constexpr char WParam[] = "WParam";              // the poster's target id, echoed in an error reply
}   // namespace ModelPost
