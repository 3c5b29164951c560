// Test equipment of the whole-program portfolio run (under-x.sh folio):
//   FolioFixture <workspace> <portfolio>  writes a portfolio with a sell of 1000
//       booked against parcels of 600 and 500 (A 600, B 400) and lists it in
//       the workspace;
//   FolioFixture --foreign <file>  writes a data tree that is no portfolio;
//   FolioFixture --check <portfolio>  prints "S1=<present|absent> A=<booked>
//       B=<booked> <sound|broken>", read from the file.
//   FolioFixture --totals <store>  prints a line "<Qty> <UntPrc> <Brkage> <TotVal>
//       <TrdTyp>" for every record of the portfolio or modelling book that has them.
#include "FolioRecords.h"
#include "VantroMgr.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

namespace {

int Fail(const char* what)
{
    std::fprintf(stderr, "FolioFixture: %s\n", what);
    return 1;
}

int Write(const QString& workspace, const QString& path)
{
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
    if (!mgr)
        return Fail("cannot create the portfolio");
    const DovraField root = mgr->GetRoot();
    root.r_Attr().DeclareItem(QStringLiteral("$WSFolio"));
    const DovraField acc = root.r_Desc().PushBack(QStringLiteral("Acc"));
    acc.r_Attr().DeclareItem(QStringLiteral("$Account"));
    acc.r_Attr().DeclareItem(QStringLiteral("$Folder"));
    const DovraField trans = acc.r_Desc().PushBack(QStringLiteral("Transactions"));
    trans.r_Attr().DeclareItem(QStringLiteral("$Folder"));
    trans.r_Attr().DeclareItem(QStringLiteral("$Transaction"));
    auto trade = [&](const char* id, QChar type, double qty, double date) {
        SFolioContract c;
        c.code = QStringLiteral("ABC");
        c.contractNo = QString::fromLatin1(id);
        c.date = date;
        c.tradeType = type;
        c.qty = qty;
        c.unitPrice = 2.5;
        return FolioInsertContract(trans, c);
    };
    const DovraField sell = trade("S1", u'S', 1000, 42809);   // 2017-03-15
    const DovraField a = trade("A", u'B', 600, 42779);
    const DovraField b = trade("B", u'B', 500, 42789);
    if (FolioAllocate(trans, sell, a) != 600 || FolioAllocate(trans, sell, b) != 400)
        return Fail("booking failed");
    if (!mgr->Save())
        return Fail("cannot save the portfolio");
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(workspace, VantroMgr::ModeOpen));
    if (!ws)
        return Fail("cannot open the workspace");
    ws->GetRoot().r_Attr().DeclareItem(QStringLiteral("WSFolio")).r_Desc().PushBack(QStringLiteral("PDS"), DovraData(path));
    ws->SetModified();
    return ws->Save() ? 0 : Fail("cannot save the workspace");
}

int Check(const QString& path)
{
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    if (!mgr)
        return Fail("cannot open the portfolio");
    const DovraField trans = mgr->GetRoot().SelectObject(mgr->GetRootname() + QStringLiteral("\\Acc\\Transactions"));
    auto booked = [&](const char* id) {
        const DovraField c = FolioFindContract(trans, QString::fromLatin1(id));
        return c ? QString::number(c[QStringLiteral("QtyBkd")].r_data().c_double()) : QStringLiteral("none");
    };
    std::printf("S1=%s A=%s B=%s %s\n", FolioFindContract(trans, QStringLiteral("S1")) ? "present" : "absent",
                qPrintable(booked("A")), qPrintable(booked("B")), FolioCheckBookings(trans) ? "sound" : "broken");
    return 0;
}

// Every record holding a quantity and a total, wherever it is filed.
void Totals(const DovraField& f)
{
    if (f.Exists(QStringLiteral("Qty")) && f.Exists(QStringLiteral("TotVal"))) {
        auto number = [&](const char* key) { return f[QString::fromLatin1(key)].r_data().c_double(); };
        std::printf("%.4f %.4f %.4f %.4f %s\n", number("Qty"), number("UntPrc"), number("Brkage"), number("TotVal"),
                    qPrintable(f[QStringLiteral("TrdTyp")].r_data().c_wstr()));
        return;
    }
    for (int i = 0; i < f.GetCount(); ++i)
        Totals(f.Child(i));
}

int PrintTotals(const QString& path)
{
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    if (!mgr)
        return Fail("cannot open the store");
    Totals(mgr->GetRoot());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--check"))
        return Check(args[2]);
    if (args.size() == 3 && args[1] == QStringLiteral("--totals"))
        return PrintTotals(args[2]);
    if (args.size() == 3 && args[1] == QStringLiteral("--foreign")) {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(args[2], VantroMgr::ModeCreate));
        return mgr && mgr->Save() ? 0 : Fail("cannot write the foreign store");
    }
    if (args.size() == 3)
        return Write(args[1], args[2]);
    return Fail("usage: FolioFixture <workspace> <portfolio> | --foreign <file> | --check <portfolio> | --totals <store>");
}
