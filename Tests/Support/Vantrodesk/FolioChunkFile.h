#pragma once
// An exchange file (".Vdesk#Dataset") of portfolio contracts exported alone, as
// the portfolio's Export... writes one record: imported, each comes back as a
// record. Test equipment shared by the list tests and the import benchmark.
//
// `count` contracts "N0".."N<count-1>" of forty stock codes, buys and sells in
// turn, dated over 300 days from 45000; the file is replaced. Or the contracts
// given. Header only.
#include "FolioChunk.h"
#include "FolioRecords.h"
#include "VantroMgr.h"

#include <QList>
#include <QString>
#include <memory>

// The contracts `contracts` as such a file (the file is replaced).
inline bool FolioTest_WriteChunk(const QString& path, const QList<SFolioContract>& contracts)
{
    std::unique_ptr<VantroMgr> chunk(VantroMgr::Factory(path, VantroMgr::ModeCreate));
    if (!chunk)
        return false;
    const DovraField root = chunk->GetRoot();
    root.r_name().c_name(QString::fromLatin1(kFolioChunkRoot));
    root.r_data() = QString::fromLatin1(kFolioChunkValue);
    DovraField account(QStringLiteral("Acc"));
    FolioDeclareAccountSkeleton(account);
    for (const SFolioContract& c : contracts)
        root.Append(FolioInsertContract(account[QStringLiteral("Transactions")], c));
    return chunk->Save();
}

inline bool FolioTest_WriteContractsChunk(const QString& path, int count)
{
    QList<SFolioContract> contracts;
    for (int i = 0; i < count; ++i) {
        SFolioContract c;
        c.code = QStringLiteral("C%1").arg(i % 40);
        c.contractNo = QStringLiteral("N%1").arg(i);
        c.tradeType = i % 2 ? u'S' : u'B';
        c.date = 45000 + i % 300;
        c.qty = 100;
        c.unitPrice = 1.25;
        contracts << c;
    }
    return FolioTest_WriteChunk(path, contracts);
}
