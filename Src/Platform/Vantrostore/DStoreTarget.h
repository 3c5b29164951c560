#pragma once
// The stock-details request target: the peer-message base through which the
// portfolio dialogs ask the data-store panes for a stock's name and exchange.
//
// The request "DStoreStockDetailsREQ" carries one item "StockCode" (the code,
// which the panes match as a wildcard pattern). A pane that finds the data set
// answers "DStoreStockDetailsRSP" with an item "StkCde" holding the code, whose
// children are copies of the data set's "StockName" and "ExchangeCode". The
// reply comes back to the requesting target first; a derived class binds it in
// its own message map (Request entry "DStoreStockDetailsRSP").
#include "QelpeerTarget.h"
#include <QString>

class CDStoreTarget : public QelpeerTarget
{
public:
    explicit CDStoreTarget(QAnyStringView name = {}, unsigned flags = 0) : QelpeerTarget(name, flags) {}
    ~CDStoreTarget() override = default;

    // Posts the request for the stock code, marked as this target's own. A null
    // from-address means this target's hub (else "MFC"); a null to-address the
    // hub of the store panes, "MFC". Returns the post's result: 1 when taken, 0
    // when no hub of that name exists or the code is empty.
    int Post_DStoreStockDetailsREQ(const Qelpaddr* from, const Qelpaddr* to, const QString& stockCode);

    // The hub the store panes are registered under.
    static const Qelpaddr& StoreHubAddress();
    static const QString& RequestName();    // "DStoreStockDetailsREQ"
    static const QString& ResponseName();   // "DStoreStockDetailsRSP"
};
