// A broker file from arbitrary bytes through the default transaction style into
// a transactions folder, new and again with Overwrite: the tree stays sound, no
// "no value" marker is ever written, every record sits under its contract number
// in the year folder of its date, and the bookings invariant holds.
#include "FolioBrokerImport.h"
#include "FolioRecords.h"
#include "ParsingStyles.h"
#include "Qelpevent.h"

#include <cstdint>

namespace FuzzBrokerImport_detail {

[[noreturn]] void Fault() { __builtin_trap(); }

void CheckTree(const DovraField& account)
{
    if (!account.AssertValid() || !FolioCheckBookings(account))
        Fault();
    for (VantroRecurs r(account); !r.IsEoRecurs(); ++r) {
        const DovraField item = r.r_item();
        if (!FolioIsContract(item)) {
            r.Push();
            continue;
        }
        if (item.GetName().isEmpty() || item.GetName().size() > kFolioTextMax)
            Fault();
        if (item.GetParent().GetName() != FolioYearFolderName(item["Dte"].r_data().c_double()))
            Fault();
        for (int i = 0; i < item.GetCount(); ++i) {
            const DovraData v = item.Child(i).r_data();
            if (v.c_type() == DovraType_Double && v.c_double() == kStoredBarNoValue)
                Fault();
        }
        const QString type = item["TrdTyp"].r_data().c_wstr();
        if (type != u"B" && type != u"S")
            Fault();
    }
}

} // namespace FuzzBrokerImport_detail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzBrokerImport_detail;
    SParseStyle style;
    CompileTransParsingStyle(QString::fromUtf16(ParsingDefs_TransactionStyle().parse), style);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    DovraField account(QStringLiteral("Transactions"));
    account.r_Attr().DeclareItem(QStringLiteral("$Transaction"), DovraData(0));
    try {
        FolioBrokerParse parse(style, 2024);
        parse.ParseBytes(bytes, QStringLiteral("FuzzBrokerImport"));
        for (const SFolioTrade& t : parse.Trades()) {
            if (t.contractNo.isEmpty() || t.code.size() > kFolioCodeMax || t.company.size() > kFolioTextMax)
                Fault();
        }
        FolioWriteTrades(account, parse.Trades(), false);
        CheckTree(account);
        FolioWriteTrades(account, parse.Trades(), true);
        CheckTree(account);
    } catch (const Qelpevent&) {
        // An undecodable file is refused with an error event; that is the contract.
    }
    return 0;
}
