/*
 * Turns a stored reference address into one that can be opened, and gives the price chart its
 * default addresses. Opening goes through ChartRefURL_Expand first, so the check sees the final
 * text with the stock code already in it.
 */
#include "Controls/ChartRefURLs.h"

#include "DovrauiWeb.h"
#include "Qelpevent.h"

#include <QUrl>

namespace {
const QString kStockCode = QStringLiteral("<stockcode>");
}

QString ChartRefURL_Expand(const QString& address, const QString& stockCode)
{
    QString expanded = address.trimmed();
    if (expanded.contains(kStockCode, Qt::CaseInsensitive)) {
        // Encoding keeps the code from changing the structure of the address: "A/B" becomes
        // "A%2FB" and adds no path segment.
        const QString code = QString::fromLatin1(QUrl::toPercentEncoding(stockCode.trimmed()));
        expanded.replace(kStockCode, code, Qt::CaseInsensitive);
    }
    return Vantro_IsWebAddress(expanded) ? expanded : QString();
}

bool ChartRefURL_Open(const QString& address, const QString& stockCode, const QString& module)
{
    const QString expanded = ChartRefURL_Expand(address, stockCode);
    if (expanded.isEmpty()) {
        // Only the first 200 characters are passed on, which bounds the length of the message.
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module(module)
            .Message(QStringLiteral("Not a web address: [%1]").arg(Vantro_WebAddressForMessage(address.left(200))))
            .Advice("Only http and https addresses are opened")
            .Cancel();
        return false;
    }
    return Vantro_OpenWebAddress(expanded, module);
}

DovraField PriceChart_DeclareRefURLs(const DovraField& chartNode)
{
    if (!chartNode)
        return DovraField();
    DovraField urls = chartNode.r_Attr().DeclareItem(QStringLiteral("RefURLs"), DovraData(QString()));
    struct Default
    {
        const char* name;
        const char* address;
    };
    for (const Default& d : {Default{"HomePage", kPriceChartHomePage}, Default{"Blog1", kPriceChartBlog1},
                             Default{"Blog2", ""}}) {
        DovraField item = urls.DeclareItem(QString::fromLatin1(d.name), DovraData(QString::fromLatin1(d.address)));
        // DeclareItem may return an item that already exists with an empty value, so the default
        // is written again here.
        if (item.r_data().c_wstr().isEmpty())
            item.r_data() = QString::fromLatin1(d.address);
    }
    return urls;
}
