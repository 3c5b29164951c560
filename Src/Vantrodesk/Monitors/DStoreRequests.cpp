/*
 * Answers two requests for data-store panes. For stock details, DStore_AnswerStockDetails reads
 * the code, DStore_StockDetails finds the data set through DStore_FindStock and copies its
 * attributes, and the reply is posted through the pane. Both request functions do their work
 * inside Qelpevent_Capture and return 1 even on failure, but only the store command sends an error
 * reply.
 */
#include "DStoreRequests.h"
#include "DStoreTarget.h"
#include "QelpeerMsg.h"
#include "QelpeerTarget.h"
#include "Qelpevent.h"
#include <optional>

DovraField DStore_FindStock(const DovraField& root, const QString& pattern)
{
    static const QString folder = QStringLiteral("$Folder");
    static const QString markers[] = {QStringLiteral("$DataSet"), QStringLiteral("OHLCv")};
    for (VantroRecurs r(root); !r.IsEoRecurs(); ++r) {
        const DovraField item = r.r_item();
        const DovraAttr a = item.r_Attr();
        // A folder is entered but never tested as a match itself, so an item with both "$Folder"
        // and "OHLCv" can only contribute its contents.
        if (a.Exists(folder)) {
            r.Push();
            continue;
        }
        if ((a.Exists(markers[0]) || a.Exists(markers[1])) && Dovra_Wildcard(pattern, item.GetName()))
            return item;
    }
    return DovraField();
}

DovraField DStore_StockDetails(const DovraField& root, const QString& code)
{
    const DovraField set = DStore_FindStock(root, code);
    if (!set)
        return DovraField();
    // Carries the code as requested, not the name of the set found: a request for "AB*" is
    // answered with "AB*", even if the match is "ABC".
    DovraField answer(QStringLiteral("StkCde"), DovraData(code));
    for (const QString key : {QStringLiteral("StockName"), QStringLiteral("ExchangeCode")})
        if (const DovraField attr = set.r_Attr().SelectItem(key))
            answer.DeclareItem(key, attr.r_data());
    return answer;
}

int DStore_AnswerStockDetails(QelpeerTarget& pane, QelpeerMsg* msg, const DovraField& root, const QString& module)
{
    std::optional<Qelpevent> failed = Qelpevent_Capture(module, [&] {
        if (!root)
            return;
        const DovraField code = msg->r_datn().SelectItem(QStringLiteral("StockCode"));
        if (!code)
            return;
        const DovraField details = DStore_StockDetails(root, code.r_data().c_wstr());
        if (!details)
            return;
        QelpeerMsg reply = msg->ResponseFactory(CDStoreTarget::ResponseName());
        reply.r_datn().Append(details);
        pane.PostQelpeerMsg(std::move(reply));
    });
    if (failed) {
        failed->Advice(QStringLiteral("DStore stock details request failed"));
        failed->Cancel(true);
    }
    return 1;
}

int DStore_TakeStoreCommand(QelpeerTarget& pane, QelpeerMsg* msg, const QString& module)
{
    std::optional<Qelpevent> failed = Qelpevent_Capture(module, [&] {
        const DovraField& request = msg->r_datn();
        for (int i = 0; i < request.GetCount(); ++i)
            (void)request.Child(i).GetName();
    });
    if (failed) {
        failed->Advice(QStringLiteral("Start Webserver request abandoned"));
        pane.PostQelpeerMsg(msg->ExceptionFactory(*failed));
        failed->Cancel(true);
    }
    return 1;
}
