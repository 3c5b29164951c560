// Copied portfolio folders pasted back: names made free, contracts kept unique
// and soundly booked in the folder that receives them, or the paste refused
// whole with nothing written.
#include "FolioPaste.h"
#include "FolioRecords.h"
#include "FolioTwoAccounts.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

namespace FolioPasteTest {

constexpr double k15Mar2017 = 42809;   // 1899-12-30 + 42809 days
constexpr double k15Mar2018 = k15Mar2017 + 365;

// A portfolio of two accounts; "Acc" holds a sell of 1000 (2018) booked
// against parcels A (600) and B (500, 400 booked) of 2017.
struct Book : FolioTwoAccounts
{
    Book() : FolioTwoAccounts(QStringLiteral("Book"))
    {
        const DovraField sell = Add(acc, "S1", u'S', 1000, k15Mar2018);
        const DovraField a = Add(acc, "A", u'B', 600, k15Mar2017);
        const DovraField b = Add(acc, "B", u'B', 500, k15Mar2017 + 1);
        FolioAllocate(Trans(acc), sell, a);
        FolioAllocate(Trans(acc), sell, b);
    }
    // Everything the tree holds, to see that a refusal wrote nothing.
    QByteArray Dump() const
    {
        QByteArray out;
        for (VantroRecurs r(root); !r.IsEoRecurs(); ++r) {
            const DovraData& v = r.r_item().r_data();
            out += r.r_item().GetName().toUtf8() + '=' + v.c_wstr().toUtf8() + QByteArray::number(v.c_double(), 'g', 17) +
                   ';';
            r.Push();
        }
        return out;
    }
};

bool Sound(const DovraField& trans)
{
    QString fault;
    const bool ok = FolioCheckBookings(trans, &fault);
    EXPECT_TRUE(ok) << fault.toStdString();
    return ok;
}

TEST(FolioPaste, FreeNamesStampsAndOnlyPastedKinds)
{
    DovraField target(QStringLiteral("Target"));
    target.DeclareItem("F").r_Attr().DeclareItem("$Folder");
    target.DeclareItem("F - Copy").r_Attr().DeclareItem("$Folder");
    DovraField folder(QStringLiteral("F"));
    folder.r_Attr().DeclareItem("$Folder");
    const DovraField payment = folder.DeclareItem("0315-ABC", DovraData(1.0));
    payment.r_Attr().DeclareItem("$Payment");
    DovraField clip = FolioClipField(folder);
    EXPECT_EQ(clip.GetName(), QStringLiteral("WSFolio"));
    clip.DeclareItem("Plain");                                       // no pasted kind: skipped
    clip.DeclareItem("Set").r_Attr().DeclareItem("$DataSet");       // a personal store's kind
    const double before = FolioStampNow();

    const QList<DovraField> pasted = FolioPaste(target, clip, QStringLiteral("test"));
    ASSERT_EQ(pasted.size(), 2);
    EXPECT_EQ(pasted[0].GetName(), QStringLiteral("F - Copy(1)"));
    EXPECT_EQ(pasted[1].GetName(), QStringLiteral("Set"));
    EXPECT_FALSE(target.Exists("Plain"));
    EXPECT_TRUE(FolioStampedAfter(pasted[0], before));              // markups hear of the payment
    EXPECT_EQ(payment.r_data().c_double(), 1.0);                    // the copied original is untouched
    EXPECT_EQ(FolioPaste(target, clip, QStringLiteral("test"))[0].GetName(), QStringLiteral("F - Copy(2)"));
}

TEST(FolioPaste, YearFolderIntoAnotherAccountKeepsItsBookings)
{
    Book book;
    // 2017's parcels and 2018's sell together: a whole booked set.
    DovraField both(QStringLiteral("Both"));
    both.r_Attr().DeclareItem("$Folder");
    both.Append(Book::Trans(book.acc)["Y2017"]);
    both.Append(Book::Trans(book.acc)["Y2018"]);
    const QList<DovraField> pasted = FolioPaste(Book::Trans(book.other), FolioClipField(both), QStringLiteral("test"));
    ASSERT_EQ(pasted.size(), 1);
    const DovraField b = FolioFindContract(Book::Trans(book.other), QStringLiteral("B"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b["QtyBkd"].r_data().c_double(), 400);
    EXPECT_TRUE(Sound(Book::Trans(book.other)));
    EXPECT_TRUE(Sound(Book::Trans(book.acc)));
}

TEST(FolioPaste, RefusedWholeWhenContractsWouldCollideOrLoseTheirCounterparts)
{
    const struct {
        const char* name;
        const char* copied;   // year folder of "Acc" copied
        bool intoOwnAccount;  // pasted into Acc's Transactions, else Other's
        bool intoRoot;        // pasted under the root
    } cases[] = {
        {"same ids in the same account", "Y2017", true, false},
        {"parcels without their sell", "Y2017", false, false},
        {"sell without its parcels", "Y2018", false, false},
        {"sell without its parcels, outside any account", "Y2018", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Book book;
        const DovraField target = c.intoRoot ? book.root : Book::Trans(c.intoOwnAccount ? book.acc : book.other);
        const QByteArray before = book.Dump();
        EXPECT_THROW(FolioPaste(target, FolioClipField(Book::Trans(book.acc)[QString::fromLatin1(c.copied)]),
                                QStringLiteral("test")),
                     Qelpevent);
        EXPECT_EQ(book.Dump(), before);
    }
}

TEST(FolioPaste, AccountUnderTheRootIsCheckedPerRecordFolder)
{
    Book book;
    // Both accounts trade contract "X": fine in two accounts, not twice in one.
    Book::Add(book.other, "X", u'B', 10, k15Mar2017);
    Book::Add(book.acc, "X", u'B', 10, k15Mar2017);
    DovraField two(QStringLiteral("Two"));
    two.r_Attr().DeclareItem("$Folder");
    two.Append(book.acc);
    two.Append(book.other);
    const QList<DovraField> pasted = FolioPaste(book.root, FolioClipField(two), QStringLiteral("test"));
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_TRUE(Sound(pasted[0]["Acc"]["Transactions"]));

    // An account pasted next to itself: its own ids, in its own copy.
    const QList<DovraField> again = FolioPaste(book.root, FolioClipField(book.acc), QStringLiteral("test"));
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].GetName(), QStringLiteral("Acc - Copy"));
    EXPECT_TRUE(Sound(again[0]["Transactions"]));
}

// A pasted contract keeps the contract rule, as one typed in or imported does;
// the paste is refused whole otherwise, naming the contract.
TEST(FolioPaste, AContractOutsideTheContractRuleRefusesThePaste)
{
    const struct {
        const char* name;
        const char* item;
        double value;
        const char* fault;   // "" for a paste that goes through
    } cases[] = {
        {"as stored", "Qty", 100, ""},
        {"negative quantity", "Qty", -100, "Contract X refused: quantity -100"},
        {"half a unit", "Qty", 0.5, "Contract X refused: quantity 0.5"},
        {"negative price", "UntPrc", -1, "Contract X refused: unit price -1"},
        {"dated 1800", "Dte", -36522, "Contract X refused: date: year 1800"},   // 1800-01-01 by hand
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Book book;
        Book::Add(book.other, "X", u'B', 100, k15Mar2017 + 10);
        const DovraField copy = Book::Trans(book.other)["Y2017"].Clone();
        copy["X"].DeclareItem(QString::fromLatin1(c.item), DovraData(c.value), 1);
        DovraField clip(QStringLiteral("WSFolio"));
        clip.Append(copy);
        const QByteArray before = book.Dump();
        if (*c.fault == 0) {
            EXPECT_EQ(FolioPaste(Book::Trans(book.acc), clip, QStringLiteral("test")).size(), 1);
            continue;
        }
        try {
            FolioPaste(Book::Trans(book.acc), clip, QStringLiteral("test"));
            ADD_FAILURE() << "pasted";
        } catch (const Qelpevent& e) {
            EXPECT_TRUE(e.GetMessage().startsWith(QLatin1String(c.fault))) << e.GetMessage().toStdString();
        }
        EXPECT_EQ(book.Dump(), before);
    }
}

} // namespace FolioPasteTest
