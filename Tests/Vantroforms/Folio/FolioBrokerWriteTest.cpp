// A broker import with Overwrite over records already in the account: a booked
// record never loses what its bookings rest on (code, type, date, quantity),
// and a record whose date changes year moves to that year's folder.
#include "FolioBrokerImport.h"
#include "FolioRecords.h"

#include <gtest/gtest.h>

namespace FolioBrokerWriteTest {

// Day numbers by hand (1899-12-30 is day 0).
constexpr double k1Mar2018 = 43160, k3Sep2018 = 43346, k2Jul2018 = 43283, k4Feb2019 = 43500, k6May2019 = 43591;

DovraField NewAccount()
{
    DovraField trans(QStringLiteral("Transactions"));
    trans.r_Attr().DeclareItem(QStringLiteral("$Transaction"), DovraData(0));
    return trans;
}

DovraField Insert(const DovraField& trans, const char* id, const char* code, QChar type, double qty, double date)
{
    SFolioContract c;
    c.code = QString::fromLatin1(code);
    c.contractNo = QString::fromLatin1(id);
    c.date = date;
    c.tradeType = type;
    c.qty = qty;
    c.unitPrice = 2.5;
    return FolioInsertContract(trans, c);
}

// The line for a record as it stands, to be changed field by field.
SFolioTrade LineOf(const DovraField& record)
{
    const SFolioContract c = FolioReadContract(record);
    SFolioTrade t;
    t.code = c.code;
    t.company = c.company;
    t.contractNo = c.contractNo;
    t.date = c.date;
    t.tradeType = c.tradeType;
    t.qty = c.qty;
    t.unitPrice = c.unitPrice;
    return t;
}

QString Text(const DovraField& r, const char* key) { return r[QLatin1String(key)].r_data().c_wstr(); }
double Number(const DovraField& r, const char* key) { return r[QLatin1String(key)].r_data().c_double(); }

// Buy P (ABC, 1000, 1 Mar 2018), sell S (ABC, 800, 3 Sep 2018), S allocated
// against P; then one Overwrite line for P with the row's changes.
TEST(FolioBrokerWrite, ABookedRecordKeepsCodeTypeDateAndQuantity)
{
    constexpr double kSame = -1;   // the row leaves that field as it is
    const struct {
        const char* name;
        const char* code;   // nullptr: unchanged
        char type;          // 0: unchanged
        double date, qty, price;
        const char* refusal;   // nullptr: written
    } cases[] = {
        {.name = "price only", .code = nullptr, .type = 0, .date = kSame, .qty = kSame, .price = 2.75, .refusal = nullptr},
        {.name = "code in another case", .code = "abc", .type = 0, .date = kSame, .qty = kSame, .price = 2.75,
         .refusal = nullptr},
        {.name = "quantity missing from the line", .code = nullptr, .type = 0, .date = kSame,
         .qty = kStoredBarNoValue, .price = 2.75, .refusal = nullptr},
        {.name = "code", .code = "XYZ", .type = 0, .date = kSame, .qty = kSame, .price = 2.75, .refusal = "code"},
        {.name = "type", .code = nullptr, .type = 'S', .date = kSame, .qty = kSame, .price = 2.75, .refusal = "type"},
        {.name = "date after the sell", .code = nullptr, .type = 0, .date = k4Feb2019, .qty = kSame, .price = 2.75,
         .refusal = "date"},
        {.name = "date earlier, same year", .code = nullptr, .type = 0, .date = k1Mar2018 - 10, .qty = kSame,
         .price = 2.75, .refusal = "date"},
        {.name = "quantity up", .code = nullptr, .type = 0, .date = kSame, .qty = 1200, .price = 2.75,
         .refusal = "quantity"},
        {.name = "quantity below the booked units", .code = nullptr, .type = 0, .date = kSame, .qty = 500,
         .price = 2.75, .refusal = "quantity"},
        {.name = "code and a date after the sell", .code = "XYZ", .type = 0, .date = k4Feb2019, .qty = kSame,
         .price = 2.75, .refusal = "code, date"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DovraField trans = NewAccount();
        const DovraField p = Insert(trans, "P", "ABC", u'B', 1000, k1Mar2018);
        const DovraField s = Insert(trans, "S", "ABC", u'S', 800, k3Sep2018);
        ASSERT_EQ(FolioAllocate(trans, s, p), 800);
        SFolioTrade line = LineOf(p);
        if (c.code)
            line.code = QString::fromLatin1(c.code);
        if (c.type)
            line.tradeType = QChar::fromLatin1(c.type);
        if (c.date != kSame)
            line.date = c.date;
        if (c.qty != kSame)
            line.qty = c.qty;
        line.unitPrice = c.price;
        const double stamp = p.r_data().c_double();

        const FolioBrokerWrite w = FolioWriteTrades(trans, {line}, true);

        const DovraField record = FolioFindContract(trans, "P");
        ASSERT_TRUE(record);
        if (c.refusal) {
            ASSERT_EQ(w.refused.size(), 1);
            EXPECT_EQ(w.refused[0], QStringLiteral("P: booked, its %1 cannot change (undo its bookings first)")
                                        .arg(QString::fromLatin1(c.refusal)));
            EXPECT_EQ(w.nExisting, 0);
            // Nothing of the line written, not even the stamp.
            EXPECT_EQ(Text(record, "Cde"), QStringLiteral("ABC"));
            EXPECT_EQ(Text(record, "TrdTyp"), QStringLiteral("B"));
            EXPECT_EQ(Number(record, "Dte"), k1Mar2018);
            EXPECT_EQ(Number(record, "Qty"), 1000);
            EXPECT_EQ(Number(record, "UntPrc"), 2.5);
            EXPECT_EQ(record.r_data().c_double(), stamp);
        } else {
            EXPECT_TRUE(w.refused.isEmpty());
            EXPECT_EQ(w.nExisting, 1);
            EXPECT_EQ(Text(record, "Cde"), QString::fromLatin1(c.code ? c.code : "ABC"));
            EXPECT_EQ(Number(record, "Qty"), 1000);
            EXPECT_EQ(Number(record, "UntPrc"), 2.75);
            EXPECT_GT(record.r_data().c_double(), stamp);
        }
        // Either way P is still S's parcel: same stock, a buy, not after the
        // sell, in 2018's folder; the bookings are sound and Undo releases them.
        EXPECT_TRUE(FolioSameCode(Text(record, "Cde"), Text(s, "Cde")));
        EXPECT_EQ(Text(record, "TrdTyp"), QStringLiteral("B"));
        EXPECT_LE(Number(record, "Dte"), Number(s, "Dte"));
        EXPECT_EQ(record.GetParent().GetName(), QStringLiteral("Y2018"));
        QString fault;
        EXPECT_TRUE(FolioCheckBookings(trans, &fault)) << fault.toStdString();
        EXPECT_EQ(FolioUndo(trans, s, record), 800);
        EXPECT_EQ(FolioContractStatus(u'S', Number(s, "Qty"), Number(s, "QtyBkd")), QStringLiteral("PENDING"));
    }
}

// An unbooked record filed in its year's folder follows a new date's year;
// one in a folder of the user's stays there; without Overwrite nothing moves.
TEST(FolioBrokerWrite, ADateOfAnotherYearMovesAnUnbookedRecordToThatYearsFolder)
{
    const struct {
        const char* name;
        bool userFolder, overwrite;
        const char* folder;   // where the record is afterwards
        double date;
    } cases[] = {
        {.name = "year folder, overwrite", .userFolder = false, .overwrite = true, .folder = "Y2018", .date = k2Jul2018},
        {.name = "year folder, no overwrite", .userFolder = false, .overwrite = false, .folder = "Y2019",
         .date = k6May2019},
        {.name = "user's folder, overwrite", .userFolder = true, .overwrite = true, .folder = "Mine", .date = k2Jul2018},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DovraField trans = NewAccount();
        DovraField u = Insert(trans, "U", "DEF", u'B', 100, k6May2019);
        Insert(trans, "V", "DEF", u'B', 100, k6May2019 + 1);   // Y2019 keeps another record
        if (c.userFolder) {
            const DovraField mine = trans.DeclareItem("Mine");
            mine.r_Attr().DeclareItem("$Folder");
            const DovraField moved = mine.Append(u);
            u.Drop();
            u = moved;
        }
        SFolioTrade line = LineOf(u);
        line.date = k2Jul2018;
        line.unitPrice = 3;
        const FolioBrokerWrite w = FolioWriteTrades(trans, {line}, c.overwrite);
        EXPECT_TRUE(w.refused.isEmpty());
        EXPECT_EQ(w.nExisting, 1);
        const DovraField record = FolioFindContract(trans, "U");
        ASSERT_TRUE(record);
        EXPECT_EQ(record.GetParent().GetName(), QString::fromLatin1(c.folder));
        EXPECT_EQ(Number(record, "Dte"), c.date);
        EXPECT_EQ(Number(record, "UntPrc"), c.overwrite ? 3 : 2.5);
        // One record of that id in the account, whatever moved.
        int count = 0;
        for (VantroRecurs r(trans); !r.IsEoRecurs(); ++r) {
            if (FolioIsContract(r.r_item()))
                count += r.r_item().GetName() == QStringLiteral("U");
            else
                r.Push();
        }
        EXPECT_EQ(count, 1);
        EXPECT_TRUE(trans.SelectObject(QStringLiteral("Transactions\\Y2019\\V")));
        if (c.overwrite && !c.userFolder) {
            EXPECT_EQ(trans["Y2018"]["U"].r_data().c_double(), record.r_data().c_double());
        }
    }
}

} // namespace FolioBrokerWriteTest
