// One rule for a stock code's case: not significant. The markups' wildcard,
// the sell's parcel list (FolioSameCode) and the publication walk agree on
// every row; the code is sent as it was stored.
#include "FolioRecords.h"
#include "FolioService.h"

#include <gtest/gtest.h>

namespace FolioCodeCaseTest {

// Runs each pair of wildcard and code through three places that compare stock codes: the wildcard
// match, the same-code test and a publication from a folder. The row's one verdict must hold in
// all of them. Each row gets a Transactions field of its own with a single contract, so what is
// sent is either that contract's code or nothing.
TEST(FolioCodeCase, WildcardParcelListAndPublicationAgree)
{
    // The row "a1" against "A!" guards against folding case by the one bit that separates 'a' from
    // 'A': '1' is 0x31 and '!' is 0x21, so such a fold would make them equal.
    const struct {
        const char* name;
        const char* wildcard;   // a markup's "WildcardStkCde" or, without '*' and '?', a sell's code
        const char* code;       // the record's "Cde"
        bool match;
    } cases[] = {
        {.name = "same case", .wildcard = "BHP", .code = "BHP", .match = true},
        {.name = "wildcard in lower case", .wildcard = "bhp", .code = "BHP", .match = true},
        {.name = "code in lower case", .wildcard = "BHP", .code = "bhp", .match = true},
        {.name = "mixed case", .wildcard = "bHp", .code = "BhP", .match = true},
        {.name = "'?' with another case around it", .wildcard = "b?p", .code = "BHP", .match = true},
        {.name = "'*' with another case before it", .wildcard = "bh*", .code = "BHPX", .match = true},
        {.name = "letters beyond ASCII", .wildcard = "\xc3\xa9t\xc3\xa9", .code = "\xc3\x89T\xc3\x89", .match = true},
        {.name = "another code", .wildcard = "bhq", .code = "BHP", .match = false},
        {.name = "a longer code", .wildcard = "bhp", .code = "BHPX", .match = false},
        {.name = "digits are no letters", .wildcard = "a1", .code = "A!", .match = false},
        {.name = "empty wildcard passes every code", .wildcard = "", .code = "CBA", .match = true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One row holds "été" and "ÉTÉ" as UTF-8 bytes; read as Latin-1, each accented letter
        // would become two characters and the case rule would not be tested.
        const QString wildcard = QString::fromUtf8(c.wildcard), code = QString::fromUtf8(c.code);
        EXPECT_EQ(FolioWildcardMatch(wildcard, code), c.match);
        // The verdict is that of a wildcard and suits plain equality only without '*' and '?'. The
        // empty row is left out too, as it passes "CBA", which no comparison of two codes would.
        if (!wildcard.isEmpty() && !wildcard.contains(u'*') && !wildcard.contains(u'?')) {
            EXPECT_EQ(FolioSameCode(wildcard, code), c.match);
            EXPECT_EQ(FolioSameCode(code, wildcard), c.match);
        }
        DovraField trans(QStringLiteral("Transactions"));
        trans.r_Attr().DeclareItem(QStringLiteral("$Transaction"), DovraData(0));
        SFolioContract trade;
        trade.code = code;
        trade.contractNo = QStringLiteral("C1");
        trade.date = 42809;
        trade.qty = 10;
        FolioInsertContract(trans, trade);
        QStringList sent;
        // With -1 as the changed-since time the contract's stamp is always later, so the wildcard
        // alone decides.
        FolioPublish(trans, FolioRecordKind::Trade, wildcard, -1, [&](const DovraField& copy) {
            sent << copy[QStringLiteral("Cde")].r_data().c_wstr();
        });
        EXPECT_EQ(sent, c.match ? QStringList{code} : QStringList{});
    }
}

} // namespace FolioCodeCaseTest
