// The portfolio's exchange file: an exported account or folder imported into
// another place comes back whole (contracts, payments, bookings), and a second
// export of it gives the first one's bytes but for the records' stamps; a file
// of another kind, a damaged file or a chunk the paste rules refuse leaves the
// target as it was.
#include "FolioChunk.h"
#include "FolioRecords.h"
#include "FolioTwoAccounts.h"
#include "Qelpevent.h"
#include "VantroMgr.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace FolioChunkTest {

// Day numbers by hand (1899-12-30 is day 0): 2015-01-03 42007, 2016-05-02
// 42492, 2016-09-01 42614, 2017-02-27 42793, 2017-03-15 42809.
constexpr double k3Jan2015 = 42007, k2May2016 = 42492, k1Sep2016 = 42614, k27Feb2017 = 42793, k15Mar2017 = 42809;

// A portfolio "Folio" whose account "Acc" holds 2016's sell S2 (300) booked
// against 2016's parcel P1 (500) inside Y2016 beside the unbooked U (100),
// and 2017's sell S1 (1000)
// booked against A (600, 2017) and B (500 of 2015, 400 booked): Y2017 alone is
// split from Y2015. A payment in its dividends. The account "Other" is empty.
struct Book : FolioTwoAccounts
{
    Book() : FolioTwoAccounts(QStringLiteral("Folio"))
    {
        const DovraField s2 = Add(acc, "S2", u'S', 300, k1Sep2016);
        const DovraField p1 = Add(acc, "P1", u'B', 500, k2May2016);
        Add(acc, "U", u'B', 100, k2May2016);   // booked to nothing
        const DovraField s1 = Add(acc, "S1", u'S', 1000, k15Mar2017);
        const DovraField a = Add(acc, "A", u'B', 600, k27Feb2017);
        const DovraField b = Add(acc, "B", u'B', 500, k3Jan2015);
        EXPECT_EQ(FolioAllocate(Trans(acc), s2, p1), 300);
        EXPECT_EQ(FolioAllocate(Trans(acc), s1, a), 600);
        EXPECT_EQ(FolioAllocate(Trans(acc), s1, b), 400);
        SFolioPayment p;
        p.code = QStringLiteral("BHP");
        p.payDate = k15Mar2017;
        p.qty = 500;
        p.unitDivn = 0.5;
        FolioInsertPayment(acc["Dividends"], p);
    }
};
class FolioChunk : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    QByteArray Bytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const QString& path, const QByteArray& bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The chunk's tree with every record's stamp set to 0, as the file's bytes.
    QByteArray Unstamped(const QString& path) const
    {
        const DovraField chunk = FolioReadChunk(path, QStringLiteral("test"));
        for (VantroRecurs r(chunk); !r.IsEoRecurs(); ++r) {
            const DovraField item = r.r_item();
            if (FolioIsContract(item) || FolioIsPayment(item))
                item.r_data() = 0.0;
            else
                r.Push();
        }
        return Dovra_Serialise(chunk);
    }
    QTemporaryDir dir;
};

bool Sound(const DovraField& trans)
{
    QString fault;
    const bool ok = FolioCheckBookings(trans, &fault);
    EXPECT_TRUE(ok) << fault.toStdString();
    return ok;
}

TEST_F(FolioChunk, AnAccountComesBackWholeIntoAnotherPortfolio)
{
    Book book;
    const QString first = Path("Acc.Vdesk#Dataset"), second = Path("Again.Vdesk#Dataset");
    FolioExportChunk(book.acc, first);
    DovraField empty(QStringLiteral("Empty"));
    empty.r_Attr().DeclareItem("$WSFolio");
    const double before = FolioStampNow();
    const QList<DovraField> imported = FolioImportChunk(empty, first, QStringLiteral("test"));
    ASSERT_EQ(imported.size(), 1);
    const DovraField acc = imported[0];
    EXPECT_EQ(acc.GetName(), QStringLiteral("Acc"));
    EXPECT_TRUE(Sound(Book::Trans(acc)));
    EXPECT_EQ(acc.SelectObject("Transactions\\Y2015\\B\\QtyBkd\\S1").r_data().c_double(), 400);
    EXPECT_TRUE(acc.SelectObject("Dividends\\Y2017\\0315-BHP"));
    EXPECT_TRUE(FolioStampedAfter(acc, before));   // the markups hear of the records

    // Exported again: the same bytes as the first export once the records'
    // stamps are set aside; the stamps differ (the import stamped them).
    FolioExportChunk(acc, second);
    EXPECT_EQ(Unstamped(second), Unstamped(first));
    EXPECT_NE(Bytes(second), Bytes(first));
}

TEST_F(FolioChunk, AYearFolderOfWholeBookingsGoesIntoAnotherAccount)
{
    Book book;
    const QString first = Path("Y2016.Vdesk#Dataset"), second = Path("Again.Vdesk#Dataset");
    FolioExportChunk(Book::Trans(book.acc)["Y2016"], first);
    const QList<DovraField> imported = FolioImportChunk(Book::Trans(book.other), first, QStringLiteral("test"));
    ASSERT_EQ(imported.size(), 1);
    EXPECT_EQ(imported[0].GetName(), QStringLiteral("Y2016"));
    EXPECT_TRUE(Sound(Book::Trans(book.other)));
    EXPECT_EQ(FolioFindContract(Book::Trans(book.other), "P1")["QtyBkd"].r_data().c_double(), 300);
    const DovraField s2 = FolioFindContract(Book::Trans(book.other), "S2");
    EXPECT_EQ(FolioContractStatus(u'S', 300, s2["QtyBkd"].r_data().c_double()), QStringLiteral("MATCHED"));
    FolioExportChunk(imported[0], second);
    EXPECT_EQ(Unstamped(second), Unstamped(first));
    EXPECT_TRUE(Sound(Book::Trans(book.acc)));   // the source is untouched
}

// A contract or payment exported alone goes back into a record folder: into
// the folder itself, the year folder of its date; a payment's taken name
// makes way for the first free one; into a folder inside, that folder.
TEST_F(FolioChunk, ARecordExportedAloneComesBackAsARecord)
{
    Book book;
    const QString contract = Path("U.Vdesk#Dataset"), payment = Path("0315-BHP.Vdesk#Dataset");
    const QString again = Path("Again.Vdesk#Dataset");
    FolioExportChunk(Book::Trans(book.acc)["Y2016"]["U"], contract);
    FolioExportChunk(book.acc["Dividends"]["Y2017"]["0315-BHP"], payment);
    const double before = FolioStampNow();

    const QList<DovraField> u = FolioImportChunk(Book::Trans(book.other), contract, QStringLiteral("test"));
    ASSERT_EQ(u.size(), 1);
    EXPECT_EQ(u[0], book.root.SelectObject("Folio\\Other\\Transactions\\Y2016\\U"));
    EXPECT_GT(u[0].r_data().c_double(), before);
    EXPECT_TRUE(Sound(Book::Trans(book.other)));
    FolioExportChunk(u[0], again);
    EXPECT_EQ(Unstamped(again), Unstamped(contract));

    const QList<DovraField> p = FolioImportChunk(book.acc["Dividends"], payment, QStringLiteral("test"));
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0], book.root.SelectObject("Folio\\Acc\\Dividends\\Y2017\\0315-BHP(0)"));
    EXPECT_EQ(FolioReadPayment(p[0]).qty, 500);

    const DovraField third = book.root.DeclareItem("Third");
    FolioDeclareAccountSkeleton(third);
    const DovraField mine = Book::Trans(third).DeclareItem("Mine");
    mine.r_Attr().DeclareItem("$Folder");
    const QList<DovraField> inMine = FolioImportChunk(mine, contract, QStringLiteral("test"));
    ASSERT_EQ(inMine.size(), 1);
    EXPECT_EQ(inMine[0].GetParent(), mine);
}

TEST_F(FolioChunk, RefusalsLeaveTheTargetAsItWas)
{
    using Make = std::function<void(const Book&, const QString& path)>;
    const auto exportOf = [](const char* path) {
        return [path](const Book& b, const QString& file) {
            FolioExportChunk(b.root.SelectObject(QString::fromLatin1(path)), file);
        };
    };
    const auto rootOf = [](const char* name, const char* value, bool folder = true) {
        return [name, value, folder](const Book&, const QString& file) {
            std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(file, VantroMgr::ModeCreate));
            ASSERT_TRUE(mgr);
            mgr->GetRoot().r_name().c_name(QString::fromLatin1(name));
            mgr->GetRoot().r_data() = QString::fromLatin1(value);
            mgr->GetRoot().DeclareItem("F").r_Attr().DeclareItem(folder ? "$Folder" : "$Plain");
            ASSERT_TRUE(mgr->Save());
        };
    };
    const auto damaged = [this](qsizetype keep, qsizetype flip) {
        return [this, keep, flip](const Book& b, const QString& file) {
            FolioExportChunk(Book::Trans(b.acc)["Y2016"], file);
            QByteArray bytes = Bytes(file);
            ASSERT_GT(bytes.size(), 64);
            if (flip >= 0)
                bytes[flip] = char(bytes[flip] ^ 0x5a);
            Write(file, keep >= 0 ? bytes.left(keep) : bytes);
        };
    };
    const struct {
        const char* name;
        Make make;
        const char* target;    // path below the book's root; "" the root
        const char* message;   // part of the refusal's text
    } cases[] = {
        {.name = "repeated contract ids", .make = exportOf("Folio\\Acc\\Transactions\\Y2016"),
         .target = "Folio\\Acc\\Transactions", .message = "Contract Identification already exists"},
        {.name = "parcels split from their sell", .make = exportOf("Folio\\Acc\\Transactions\\Y2015"),
         .target = "Folio\\Other\\Transactions", .message = "booked against contracts not pasted"},
        {.name = "a sell split from its parcels", .make = exportOf("Folio\\Acc\\Transactions\\Y2017"),
         .target = "Folio\\Other\\Transactions", .message = "booked against contracts not pasted"},
        {.name = "an account into an account", .make = exportOf("Folio\\Acc"), .target = "Folio\\Other",
         .message = "under the portfolio's root only"},
        {.name = "a booked contract alone", .make = exportOf("Folio\\Acc\\Transactions\\Y2016\\P1"),
         .target = "Folio\\Other\\Transactions", .message = "booked against contracts not pasted"},
        {.name = "a contract back into its account", .make = exportOf("Folio\\Acc\\Transactions\\Y2016\\U"),
         .target = "Folio\\Acc\\Transactions", .message = "Contract Identification already exists"},
        {.name = "a contract outside any record folder", .make = exportOf("Folio\\Acc\\Transactions\\Y2016\\U"),
         .target = "Folio\\Other", .message = "goes into a transactions or dividends folder"},
        {.name = "nothing a portfolio takes", .make = rootOf("Vdeskws", "WSFolio", false), .target = "",
         .message = "holds nothing a portfolio takes"},
        {.name = "a portfolio store, not a chunk", .make = rootOf("Folio", ""), .target = "",
         .message = "not Personnel Data Store compatible"},
        {.name = "a personal store's chunk", .make = rootOf("Vdeskws", "ZAZezoz"), .target = "",
         .message = "not .Vdesk#Dataset compatible chunk"},
        {.name = "a flipped byte", .make = damaged(-1, 48), .target = "Folio\\Other\\Transactions", .message = ""},
        {.name = "a cut file", .make = damaged(40, -1), .target = "Folio\\Other\\Transactions", .message = ""},
        {.name = "no file", .make = [](const Book&, const QString&) {}, .target = "Folio\\Other\\Transactions",
         .message = ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Book book;
        const QString file = Path(QString::fromLatin1(c.name) + QStringLiteral(".Vdesk#Dataset"));
        c.make(book, file);
        const DovraField target = *c.target ? book.root.SelectObject(QString::fromLatin1(c.target)) : book.root;
        ASSERT_TRUE(target);
        const QByteArray before = Dovra_Serialise(book.root);
        QString message;
        try {
            FolioImportChunk(target, file, QStringLiteral("CWSFolioView::OnItemImport"));
            ADD_FAILURE() << "imported";
        } catch (Qelpevent& e) {
            message = e.GetMessage();
        }
        EXPECT_FALSE(message.isEmpty());
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.message))) << message.toStdString();
        EXPECT_EQ(Dovra_Serialise(book.root), before);
    }
}

} // namespace FolioChunkTest
