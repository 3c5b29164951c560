#pragma once
// A portfolio root ("$WSFolio") named `name` with two accounts as the account
// dialog makes them, "Acc" and "Other", and BHP contracts added to either.
#include "FolioRecords.h"

struct FolioTwoAccounts
{
    DovraField root;
    DovraField acc, other;
    explicit FolioTwoAccounts(const QString& name) : root(name)
    {
        root.r_Attr().DeclareItem("$WSFolio");
        acc = root.DeclareItem("Acc");
        other = root.DeclareItem("Other");
        FolioDeclareAccountSkeleton(acc);
        FolioDeclareAccountSkeleton(other);
    }
    static DovraField Trans(const DovraField& account) { return account["Transactions"]; }
    // A contract of BHP at 10 a unit in the account's transactions.
    static DovraField Add(const DovraField& account, const char* id, QChar type, double qty, double date)
    {
        SFolioContract c;
        c.code = QStringLiteral("BHP");
        c.contractNo = QString::fromLatin1(id);
        c.date = date;
        c.tradeType = type;
        c.qty = qty;
        c.unitPrice = 10;
        return FolioInsertContract(Trans(account), c);
    }
};
