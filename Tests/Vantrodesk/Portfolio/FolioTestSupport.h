/*
 * Plays one receiving client of the portfolio services and builds the store its requests work on.
 * A test constructs the receiver with a sink name and a code, posts messages made by its request
 * builder, and waits until the hub has drained. The record handler and the error handler only
 * append to lists, so the tests compare those lists afterwards. The store helpers build from the
 * outside in, root, account, trades, then bookings between trades, because each step needs the
 * field made by the one before it.
 */
#pragma once
// A chart markup's side of the portfolio and modelling services: a sink of its
// own, the requests it posts on the hub "MFC", the copies and the error
// replies it receives. Also a small portfolio/modelling store on disk.
#include "PaneFixture.h"

#include "FolioRecords.h"
#include "QelpeerMsg.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "Vantrohub.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace FolioTest {

// One entry for each On_Record call, held as plain values so that it can be compared after the
// call has returned. A call with a null field still adds an entry, with an empty name and qtyBkd
// at -1.
struct Seen {
    QString name;
    bool refresh = false;
    double qtyBkd = -1;      // -1: the copy has no "QtyBkd"
    QString accId, accNam, code;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class Markup : public QelpeerTarget
{
    QELP_DECLARE_MSGMAP()
    QELP_DECLARE_SNKMAP()
public:
    explicit Markup(const char* sinkName, unsigned code) : QelpeerTarget("Markup", 0), code(code)
    {
        // The sink has to exist before the registration, which needs its id. Request sends the
        // same sink and code as "SinkID" and "QelpsysID".
        sink = VantroSinkCreate(sinkName);
        RegisterWithTargetSink(sink, code);
    }
    // Detaches while the lists still exist, because a delivery after their destruction would
    // append to dead members.
    ~Markup() override { DetachTarget(); }

    int On_Record(DovraField* field, WPARAM wParam, LPARAM lParam)
    {
        Seen s;
        if (field) {
            s.name = field->GetName();
            s.refresh = field->r_Attr().Exists(QStringLiteral("$REFRESH"));
            // "QtyBkd" and "Cde" are looked up on the field itself, "AccId" and "AccNam" among its
            // attributes. A missing item leaves the default in place.
            if (const DovraField q = field->SelectItem(QStringLiteral("QtyBkd")))
                s.qtyBkd = q.r_data().c_double();
            if (const DovraField a = field->r_Attr().SelectItem(QStringLiteral("AccId")))
                s.accId = a.r_data().c_wstr();
            if (const DovraField a = field->r_Attr().SelectItem(QStringLiteral("AccNam")))
                s.accNam = a.r_data().c_wstr();
            if (const DovraField c = field->SelectItem(QStringLiteral("Cde")))
                s.code = c.r_data().c_wstr();
        }
        s.wParam = wParam;
        s.lParam = lParam;
        seen.append(s);
        return 1;
    }
    int On_Catch(QelpeerMsg* reply)
    {
        // Element 1 of the reply is the request that failed. Without it a 0 is appended, so errors
        // and errorWParams stay the same length and share an index.
        const QelpeerMsg* request = (*reply)[1];
        errors.append(reply->ExtractQelpevent().GetMessage());
        errorWParams.append(request ? request->r_datn()[QStringLiteral("wParam")].r_data().c_uint() : 0u);
        return 1;
    }

    // A request of this markup: the path item and its path, plus the sink items.
    QelpeerMsg Request(const char* name, const char* pathItem, const QString& path, unsigned sinkId = 0) const
    {
        // A sinkId of 0 stands for the markup's own sink; another value names a different sink. No
        // "wParam" is set here, so a test that matches error replies to requests adds that item
        // itself.
        QelpeerMsg msg("MFC", "MFC", name);
        AssignOwnership(msg);
        msg.r_datn().DeclareItem(QStringLiteral("SinkID"), DovraData(sinkId ? sinkId : sink));
        msg.r_datn().DeclareItem(QString::fromLatin1(pathItem), DovraData(path));
        msg.r_datn().DeclareItem(QStringLiteral("QelpsysID"), DovraData(code));
        return msg;
    }
    QStringList Names() const
    {
        QStringList out;
        // A refresh entry shows as "$REFRESH" even when its field had a name, so one list gives
        // both the order and the kind of the deliveries.
        for (const Seen& s : seen)
            out.append(s.refresh ? QStringLiteral("$REFRESH") : s.name);
        return out;
    }

    unsigned code = 0;
    unsigned sink = 0;
    QList<Seen> seen;
    QStringList errors;
    QList<unsigned> errorWParams;
};

inline bool Drained()
{
    return PaneTest::Settled();
}

inline QByteArray Bytes(const QString& path)
{
    // A file that cannot be opened gives the same empty array as an empty file, so equal results
    // alone do not prove that the file exists.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An account "Acc" as the account dialog makes it: Transactions, Positions, Dividends.
inline DovraField MakeAccount(const DovraField& root, const QString& name)
{
    const DovraField acc = root.r_Desc().PushBack(name);
    acc.r_Attr().DeclareItem(QStringLiteral("$Account"));
    acc.r_Attr().DeclareItem(QStringLiteral("$Folder"));
    const DovraField trans = acc.r_Desc().PushBack(QStringLiteral("Transactions"));
    for (const char* a : {"$Folder", "$Transaction"})
        trans.r_Attr().DeclareItem(QLatin1String(a));
    // The account "Acc" gets "ID-Acc" and "Name Acc", here and on Dividends, which are the values
    // On_Record reads back. Positions carries neither.
    trans.r_Attr().DeclareItem(QStringLiteral("AccId"), DovraData(QStringLiteral("ID-") + name));
    trans.r_Attr().DeclareItem(QStringLiteral("AccNam"), DovraData(QStringLiteral("Name ") + name));
    const DovraField pos = acc.r_Desc().PushBack(QStringLiteral("Positions"));
    pos.r_Attr().DeclareItem(QStringLiteral("$Folder"));
    pos.r_Attr().DeclareItem(QStringLiteral("$Position"));
    const DovraField divns = acc.r_Desc().PushBack(QStringLiteral("Dividends"));
    for (const char* a : {"$Folder", "$Dividends"})
        divns.r_Attr().DeclareItem(QLatin1String(a));
    divns.r_Attr().DeclareItem(QStringLiteral("AccId"), DovraData(QStringLiteral("ID-") + name));
    divns.r_Attr().DeclareItem(QStringLiteral("AccNam"), DovraData(QStringLiteral("Name ") + name));
    return acc;
}

inline DovraField AddTrade(const DovraField& trans, const QString& id, const QString& code, QChar type, double qty,
                           double date)
{
    // Dates are day numbers: 42809 is 15 Mar 2017, and 42793, 16 days less, is 27 Feb 2017. The
    // unit price is the same for each trade.
    SFolioContract c;
    c.code = code;
    c.contractNo = id;
    c.date = date;
    c.tradeType = type;
    c.qty = qty;
    c.unitPrice = 1.5;
    return FolioInsertContract(trans, c);
}

// The portfolio "Folio" saved at `path`: account "Acc" with the sell "S1" of 1000 BHP
// (15 Mar 2017) matched against the buys "A" (600 BHP, 27 Feb 2017) and "B" (500 CBA,
// 3 Jan 2015, 400 of them booked), and a payment on 500 CBA (15 Mar 2017).
inline void MakeSampleFolio(const QString& path)
{
    // The ASSERT macros return from this function only, so the caller runs on after a failure and
    // has to check for it.
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
    ASSERT_TRUE(mgr);
    const DovraField root = mgr->GetRoot();
    root.r_name().c_name(QStringLiteral("Folio"));
    root.r_Attr().DeclareItem(QStringLiteral("$WSFolio"));
    const DovraField trans = MakeAccount(root, QStringLiteral("Acc"))[QStringLiteral("Transactions")];
    const DovraField sell = AddTrade(trans, "S1", "BHP", u'S', 1000, 42809);
    const DovraField a = AddTrade(trans, "A", "BHP", u'B', 600, 42793);
    const DovraField b = AddTrade(trans, "B", "CBA", u'B', 500, 42007);
    // The first booking uses up A's 600 and leaves 400 of the sell's 1000. B covers those and
    // keeps 100 of its 500 unbooked.
    ASSERT_EQ(FolioAllocate(trans, sell, a), 600);
    ASSERT_EQ(FolioAllocate(trans, sell, b), 400);
    SFolioPayment p;
    p.code = QStringLiteral("CBA");
    p.payDate = 42809;
    p.qty = 500;
    p.unitDivn = 0.5;
    // The path begins with the root's own name, so it depends on the root having been named
    // "Folio" above.
    FolioInsertPayment(root.SelectObject(QStringLiteral("Folio\\Acc\\Dividends")), p);
    ASSERT_TRUE(mgr->Save());
}

} // namespace FolioTest
