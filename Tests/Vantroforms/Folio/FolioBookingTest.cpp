// Sells booked against bought parcels, on both records, with the invariant
// checked after every step.
#include "FolioRecords.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

namespace FolioBookingTest {

// 1 January 2017 is day 42736, and 73 days later is 15 March. The tests subtract whole days from
// it to date parcels before the sells.
constexpr double k15Mar2017 = 42809;   // 1899-12-30 + 42809 days

// A fresh portfolio tree for one test. The account member is a handle into root, and so are the
// records that Add returns: bookings made later through the account are visible in them, so the
// tests do not fetch a record again.
struct Account
{
    DovraField root{QStringLiteral("Portfolio")};
    DovraField account;
    Account()
    {
        account = root.DeclareItem("Transactions");
        account.r_Attr().DeclareItem("$Transaction", DovraData(0));
    }
    // All contracts share one code and one price, so only number, side, quantity and date can make
    // a difference to a booking.
    DovraField Add(const QString& id, QChar type, double qty, double date = k15Mar2017)
    {
        SFolioContract c;
        c.code = QStringLiteral("ABC");
        c.contractNo = id;
        c.date = date;
        c.tradeType = type;
        c.qty = qty;
        c.unitPrice = 1;
        return FolioInsertContract(account, c);
    }
    // Passes the found fault on as the failure message, so a broken rule is named along with the
    // record it was found in.
    void ExpectSound() const
    {
        QString fault;
        EXPECT_TRUE(FolioCheckBookings(account, &fault)) << fault.toStdString();
    }
};

// The value of the QtyBkd node is the booked total; its children hold the units per counterpart,
// named by the other record's contract number.
double Bkd(const DovraField& r) { return r["QtyBkd"].r_data().c_double(); }
double Pair(const DovraField& r, const QString& other)
{
    const DovraField p = r["QtyBkd"].SelectItem(other);
    // A booking cannot be negative, so -1 keeps a removed entry apart from one left behind with 0
    // units.
    return p ? p.r_data().c_double() : -1;   // -1: no such booking
}
// The same figures read differently by side. A sell is PENDING until fully booked and then
// MATCHED; a buy is OPEN until fully booked and then CLOSED. TrdTyp must not be empty, as its
// first character is taken.
QString Status(const DovraField& r)
{
    return FolioContractStatus(r["TrdTyp"].r_data().c_wstr().at(0), r["Qty"].r_data().c_double(), Bkd(r));
}

// Markups read "QtyBkd" of buys too: each write re-stamps both records, so a
// publication after it sends both sides (and FolioStampedAfter sees it).
TEST(FolioBooking, AllocateAndUndoStampBothRecords)
{
    Account a;
    const DovraField sell = a.Add("S1", u'S', 1000);
    const DovraField pa = a.Add("A", u'B', 600, k15Mar2017 - 30);
    const DovraField other = a.Add("C", u'B', 100, k15Mar2017 - 10);
    // The value of the contract node itself is its stamp, apart from the quantities in its
    // children.
    const double otherStamp = other.r_data().c_double();

    // A mark between the inserts and the booking. Stamps written afterwards must be strictly
    // greater, otherwise a change made right after a publication would be missed.
    double published = FolioStampNow();
    EXPECT_FALSE(FolioStampedAfter(a.account, published));
    ASSERT_EQ(FolioAllocate(a.account, sell, pa), 600);
    EXPECT_GT(sell.r_data().c_double(), published);
    EXPECT_GT(pa.r_data().c_double(), published);
    EXPECT_EQ(other.r_data().c_double(), otherStamp);   // untouched record keeps its stamp
    // Asked of the account, the question covers the records below it; asked of a single record, it
    // covers just that one.
    EXPECT_TRUE(FolioStampedAfter(a.account, published));
    EXPECT_TRUE(FolioStampedAfter(pa, published));
    EXPECT_FALSE(FolioStampedAfter(other, published));

    published = FolioStampNow();
    ASSERT_EQ(FolioUndo(a.account, sell, pa), 600);
    EXPECT_GT(sell.r_data().c_double(), published);
    EXPECT_GT(pa.r_data().c_double(), published);
    a.ExpectSound();
}

TEST(FolioBooking, SellAgainstTwoParcelsThenUndo)
{
    Account a;
    const DovraField sell = a.Add("S1", u'S', 1000);
    const DovraField pa = a.Add("A", u'B', 600, k15Mar2017 - 30);
    const DovraField pb = a.Add("B", u'B', 500, k15Mar2017 - 20);

    // The amount booked is the smaller of what both sides have free: min(1000, 600) = 600. That
    // closes the parcel and leaves 400 of the sell.
    EXPECT_EQ(FolioAllocate(a.account, sell, pa), 600);
    EXPECT_EQ(Bkd(sell), 600);
    EXPECT_EQ(Pair(sell, "A"), 600);
    EXPECT_EQ(Bkd(pa), 600);
    EXPECT_EQ(Pair(pa, "S1"), 600);
    EXPECT_EQ(Status(sell), "PENDING");
    EXPECT_EQ(Status(pa), "CLOSED");
    a.ExpectSound();

    // min(1000 - 600, 500) = 400, so now the sell is full and 100 of the parcel stay free.
    EXPECT_EQ(FolioAllocate(a.account, sell, pb), 400);
    EXPECT_EQ(Bkd(sell), 1000);
    EXPECT_EQ(Pair(sell, "A"), 600);
    EXPECT_EQ(Pair(sell, "B"), 400);
    EXPECT_EQ(Bkd(pb), 400);
    EXPECT_EQ(Pair(pb, "S1"), 400);
    EXPECT_EQ(Status(sell), "MATCHED");
    EXPECT_EQ(Status(pb), "OPEN");
    a.ExpectSound();

    // The sell is exhausted: a further allocation books nothing and writes nothing.
    const QString before = a.account.PrintText(1, 1);
    EXPECT_EQ(FolioAllocate(a.account, sell, pb), 0);
    EXPECT_EQ(a.account.PrintText(1, 1), before);

    // Undo releases this one pair and returns its units: the sell's total falls from 1000 to 600
    // and its booking with A stays.
    EXPECT_EQ(FolioUndo(a.account, sell, pb), 400);
    EXPECT_EQ(Bkd(sell), 600);
    EXPECT_EQ(Pair(sell, "B"), -1);
    EXPECT_EQ(Pair(sell, "A"), 600);
    EXPECT_EQ(Bkd(pb), 0);
    EXPECT_EQ(pb["QtyBkd"].GetCount(), 0);
    EXPECT_EQ(Status(sell), "PENDING");
    a.ExpectSound();

    // Nothing left between them: no units move, the sell is still stamped.
    const double stamp = sell.r_data().c_double();
    EXPECT_EQ(FolioUndo(a.account, sell, pb), 0);
    EXPECT_GT(sell.r_data().c_double(), stamp);
    EXPECT_EQ(Bkd(sell), 600);
    a.ExpectSound();
}

TEST(FolioBooking, PartlyBookedParcel)
{
    // A sell of 300 against a parcel of 1000 of which 800 are booked elsewhere.
    Account a;
    const DovraField parcel = a.Add("P", u'B', 1000, k15Mar2017 - 10);
    const DovraField first = a.Add("S0", u'S', 800);
    const DovraField sell = a.Add("S1", u'S', 300);
    ASSERT_EQ(FolioAllocate(a.account, first, parcel), 800);
    // min(300, 1000 - 800) = 200: here the parcel's remainder is the limit, not the sell.
    EXPECT_EQ(FolioAllocate(a.account, sell, parcel), 200);
    EXPECT_EQ(Bkd(sell), 200);
    EXPECT_EQ(Bkd(parcel), 1000);
    EXPECT_EQ(Pair(parcel, "S0"), 800);
    EXPECT_EQ(Pair(parcel, "S1"), 200);
    EXPECT_EQ(Status(sell), "PENDING");   // 100 still unbooked
    a.ExpectSound();
}

TEST(FolioBooking, BookingReReadsTheTree)
{
    // The parcel was booked by someone else since the caller last looked: the
    // allocation goes by the stored figures, not by stale ones.
    Account a;
    const DovraField parcel = a.Add("P", u'B', 500, k15Mar2017 - 10);
    const DovraField other = a.Add("S0", u'S', 450);
    const DovraField sell = a.Add("S1", u'S', 1000);
    FolioAllocate(a.account, other, parcel);
    // S0 has taken 450 of 500, so 50 are free although the sell could take 1000.
    EXPECT_EQ(FolioAllocate(a.account, sell, parcel), 50);
    // A later release of the first sell lets the same pair book again: the
    // pair keeps one entry per side.
    FolioUndo(a.account, other, parcel);
    // With 450 free again and 950 of the sell open, 450 are booked on top of the existing 50. The
    // entry grows to 500 and no second one is added.
    EXPECT_EQ(FolioAllocate(a.account, sell, parcel), 450);
    EXPECT_EQ(Pair(sell, "P"), 500);
    EXPECT_EQ(Pair(parcel, "S1"), 500);
    EXPECT_EQ(sell["QtyBkd"].GetCount(), 1);
    a.ExpectSound();
}

TEST(FolioBooking, WrongPairsWriteNothing)
{
    Account a;
    const DovraField sell = a.Add("S1", u'S', 100);
    const DovraField buy = a.Add("B1", u'B', 100);
    const DovraField buy2 = a.Add("B2", u'B', 100);
    Account elsewhere;
    // A buy with all its units free, so belonging to another account is the only thing wrong with
    // it.
    const DovraField foreign = elsewhere.Add("F1", u'B', 100);
    const struct
    {
        const char* name;
        DovraField sell, parcel;
    } rows[] = {
        {.name = "sides swapped", .sell = buy, .parcel = sell},
        {.name = "two buys", .sell = buy2, .parcel = buy},
        {.name = "parcel of another account", .sell = sell, .parcel = foreign},
        {.name = "the same record", .sell = sell, .parcel = sell},
        {.name = "no record", .sell = sell, .parcel = DovraField()},
    };
    // Taken once for all rows: as no call may write, the same text has to hold after the last row
    // too.
    const QString before = a.account.PrintText(1, 1);
    for (const auto& row : rows) {
        EXPECT_THROW(FolioAllocate(a.account, row.sell, row.parcel), Qelpevent) << row.name;
        EXPECT_THROW(FolioUndo(a.account, row.sell, row.parcel), Qelpevent) << row.name;
        EXPECT_EQ(a.account.PrintText(1, 1), before) << row.name;
    }
}

TEST(FolioBooking, DeletingAMatchedContractReleasesItsCounterparts)
{
    Account a;
    const DovraField pa = a.Add("A", u'B', 600, k15Mar2017 - 30);
    const DovraField pb = a.Add("B", u'B', 500, k15Mar2017 - 20);
    const DovraField sell = a.Add("S1", u'S', 1000);
    FolioAllocate(a.account, sell, pa);
    FolioAllocate(a.account, sell, pb);
    const double stampA = pa.r_data().c_double();

    // Deleting has to undo both bookings, 600 with A and 400 with B. Otherwise the parcels would
    // keep entries for a contract that no longer exists.
    ASSERT_TRUE(FolioDeleteContract(a.account, sell));
    EXPECT_FALSE(FolioFindContract(a.account, "S1"));
    EXPECT_EQ(Bkd(pa), 0);
    EXPECT_EQ(Bkd(pb), 0);
    EXPECT_EQ(pa["QtyBkd"].GetCount(), 0);
    EXPECT_GT(pa.r_data().c_double(), stampA);   // changed, so published again
    EXPECT_EQ(Status(pa), "OPEN");
    a.ExpectSound();

    // The test still holds its handle to the deleted record; a second delete answers false and
    // does not throw.
    EXPECT_FALSE(FolioDeleteContract(a.account, sell));   // already gone
}

TEST(FolioBooking, CheckFindsEachBrokenRule)
{
    const struct
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each receives a
        // sound pair with 60 units booked, S1 being full and B1 having 40 left.
        void (*spoil)(const DovraField& sell, const DovraField& buy);
        const char* fault;
    } rows[] = {
        {.name = "total is not the sum",
         .spoil = [](const DovraField& s, const DovraField&) { s["QtyBkd"].r_data() = 50.0; },
         .fault = "S1: \"QtyBkd\" is not the sum"},
        {.name = "one-sided pair",
         .spoil =
             [](const DovraField&, const DovraField& b) {
                 // The total is set to 0 along with the removed entries, so the buy agrees with
                 // itself and only the comparison with the sell can find the damage.
                 b["QtyBkd"].Truncate();
                 b["QtyBkd"].r_data() = 0.0;
             },
         .fault = "S1: booking with B1 is one-sided"},
        {.name = "units differ",
         .spoil =
             [](const DovraField& s, const DovraField&) {
                 s["QtyBkd"]["B1"].r_data() = 70.0;
                 // The total follows the changed entry, so the sum rule still holds within the
                 // sell. 70 also exceeds the sell's quantity of 60, yet the message must name the
                 // difference from the buy's 60.
                 s["QtyBkd"].r_data() = 70.0;
             },
         .fault = "differs between the two records"},
        {.name = "booked above quantity",
         .spoil = [](const DovraField& s, const DovraField&) { s["Qty"].r_data() = 40.0; },
         .fault = "S1: \"QtyBkd\" outside 0 to \"Qty\""},
    };
    for (const auto& row : rows) {
        Account a;
        const DovraField buy = a.Add("B1", u'B', 100, k15Mar2017 - 1);
        const DovraField sell = a.Add("S1", u'S', 60);
        FolioAllocate(a.account, sell, buy);
        a.ExpectSound();
        row.spoil(sell, buy);
        QString fault;
        EXPECT_FALSE(FolioCheckBookings(a.account, &fault)) << row.name;
        EXPECT_TRUE(fault.contains(QString::fromUtf8(row.fault))) << row.name << ": " << fault.toStdString();
    }
}

TEST(FolioBooking, DamagedStoredBookingsAreRefusedUntouched)
{
    // A file whose booking is on one side only: a further write would build on
    // it, so both writes are refused with an error event and nothing changes.
    Account a;
    const DovraField buy = a.Add("B1", u'B', 100, k15Mar2017 - 1);
    const DovraField sell = a.Add("S1", u'S', 60);
    FolioAllocate(a.account, sell, buy);
    buy["QtyBkd"].Truncate();
    buy["QtyBkd"].r_data() = 0.0;
    const QString before = a.account.PrintText(1, 1);
    // Both functions have the same signature, so one loop can run them. The sell is already full,
    // so an allocation would have nothing to book anyway; it must still be refused and not return
    // 0.
    for (auto write : {FolioAllocate, FolioUndo}) {
        try {
            write(a.account, sell, buy);
            ADD_FAILURE() << "not refused";
        } catch (const Qelpevent& e) {
            EXPECT_TRUE(e.GetMessage().contains("S1: booking with B1 is one-sided")) << e.GetMessage().toStdString();
        }
        EXPECT_EQ(a.account.PrintText(1, 1), before);
    }
    // Removing the damaged sell is still possible.
    EXPECT_TRUE(FolioDeleteContract(a.account, sell));
    // The buy was left with no entries and a total of 0, which is consistent once the sell that
    // still named it is gone.
    a.ExpectSound();
}

} // namespace FolioBookingTest
