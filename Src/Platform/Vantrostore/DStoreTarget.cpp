/*
 * Posts a stock-details request as a peer message; the address and names come from function-local
 * statics, built on first call, so the returned references stay valid.
 */
#include "DStoreTarget.h"
#include "DovraField.h"

const Qelpaddr& CDStoreTarget::StoreHubAddress()
{
    static const Qelpaddr address(QStringLiteral("MFC"));
    return address;
}

const QString& CDStoreTarget::RequestName()
{
    static const QString name = QStringLiteral("DStoreStockDetailsREQ");
    return name;
}

const QString& CDStoreTarget::ResponseName()
{
    static const QString name = QStringLiteral("DStoreStockDetailsRSP");
    return name;
}

int CDStoreTarget::Post_DStoreStockDetailsREQ(const Qelpaddr* from, const Qelpaddr* to, const QString& stockCode)
{
    if (stockCode.isEmpty())
        return 0;
    Qelpaddr source = from ? *from : GetQelpaddrHub();
    // Catches an empty address passed in as well as an empty hub; an empty `to` is used as given.
    if (source.IsEmpty())
        source = StoreHubAddress();
    QelpeerMsg msg(source, to ? *to : StoreHubAddress(), RequestName());
    msg.r_datn().DeclareItem(QStringLiteral("StockCode"), DovraData(stockCode));
    // Must precede the post, which takes msg by move.
    AssignOwnership(msg);
    return PostQelpeerMsg(std::move(msg));
}
