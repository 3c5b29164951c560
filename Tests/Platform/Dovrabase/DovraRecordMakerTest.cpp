// Records built whole by DovraRecordMaker land exactly as the same items
// pushed one by one: same names (case kept), types, values, lists and order,
// seen through the saved image, and the owning store is marked modified.
#include "DovraField.h"
#include "VantroMgr.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The index of a key here is what Attr and Item take instead of a name, so PushRecord and
// MakeRecord must agree on it: 0 is the attribute, 1 to 4 are the child items.
const QStringList kKeys = {"$Contract", "Cde", "CpyDsc", "Dte", "Qty"};

// The reference: one record by PushBack.
void PushRecord(const DovraDesc& list, const QString& name, double stamp, const QString& code,
                const QString& company, double date, double qty)
{
    const DovraField r = list.PushBack(name, DovraData(stamp));
    r.r_Attr().PushBack(kKeys[0], DovraData(0));
    r.r_Desc().PushBack(kKeys[1], DovraData(code));
    r.r_Desc().PushBack(kKeys[2], DovraData(company));
    r.r_Desc().PushBack(kKeys[3], DovraData(date));
    r.r_Desc().PushBack(kKeys[4], DovraData(qty));
}

DovraField MakeRecord(DovraRecordMaker& make, const DovraDesc& list, const QString& name, double stamp,
                      const QString& code, const QString& company, double date, double qty)
{
    // The counts 1 and 4 match the one Attr call and the four Item calls that follow.
    make.Begin(name, stamp, 1, 4);
    make.Attr(0, 0);
    make.Item(1, code);
    make.Item(2, company);
    make.Item(3, date);
    make.Item(4, qty);
    // The record joins the list only here, and the handle returned refers to it in its place
    // there.
    return make.AppendTo(list);
}

} // namespace

TEST(DovraRecordMaker, RecordsMatchTheSameItemsPushedOneByOne)
{
    struct Row {
        const char* name;
        double stamp;
        QString code, company;
        double date, qty;
    };
    // An empty text, one outside Latin-1, a negative and a fractional number.
    const Row rows[] = {
        {.name = "N1", .stamp = 46000.5, .code = "BHP", .company = "BHP Ltd", .date = 45000, .qty = 100},
        {.name = "n2", .stamp = 1, .code = "cba", .company = QString(), .date = 1, .qty = -3.25},
        {.name = "Ω3", .stamp = 0, .code = "ÄÖ", .company = QStringLiteral("株式会社"), .date = 2958465, .qty = 0},
    };
    // Both roots bear the same name because the name is part of the saved image compared below.
    DovraField pushed(QStringLiteral("Transactions")), made(QStringLiteral("Transactions"));
    // One maker serves all three rows, so anything it carried over from one record to the next
    // would show as a difference.
    DovraRecordMaker make(kKeys);
    for (const Row& r : rows) {
        PushRecord(pushed.r_Desc(), QString::fromUtf8(r.name), r.stamp, r.code, r.company, r.date, r.qty);
        const DovraField f =
            MakeRecord(make, made.r_Desc(), QString::fromUtf8(r.name), r.stamp, r.code, r.company, r.date, r.qty);
        ASSERT_TRUE(f);
        EXPECT_EQ(f.GetParent(), made);
        EXPECT_EQ(f.GetName(), QString::fromUtf8(r.name));
    }
    EXPECT_TRUE(made.AssertValid());
    // The printed text gives a readable difference on failure; the bytes compared next also cover
    // the value types.
    EXPECT_EQ(made.PrintText(10), pushed.PrintText(10));
    EXPECT_EQ(Dovra_Serialise(made), Dovra_Serialise(pushed));
    // Name lookups find the items as any others, case ignored.
    const DovraField second = made.SelectItem("N2");
    ASSERT_TRUE(second);
    EXPECT_EQ(second.SelectItem("cde").r_data().c_wstr(), QStringLiteral("cba"));
    EXPECT_EQ(second.SelectItem("QTY").r_data().c_double(), -3.25);
    EXPECT_EQ(second.r_Attr().SelectItem("$contract").r_data().c_type(), int(DovraType_Int));
    // The stamp of this row is 1, a whole number, and must still be kept as a double.
    EXPECT_EQ(second.r_data().c_type(), int(DovraType_Double));
}

TEST(DovraRecordMaker, TextsAreValuesNotLinksToTheCallersStrings)
{
    DovraField root(QStringLiteral("Root"));
    DovraRecordMaker make(kKeys);
    QString code = QStringLiteral("ABC");
    const DovraField r = MakeRecord(make, root.r_Desc(), "R", 1, code, "Co", 2, 3);
    // Changing a character detaches the caller's QString from any copy. A record that referred to
    // the variable itself would now read XBC.
    code[0] = u'X';
    EXPECT_EQ(r.SelectItem("Cde").r_data().c_wstr(), QStringLiteral("ABC"));
    // The other direction: a write to the item must not reach the caller's variable, which keeps
    // the XBC set just above.
    r.SelectItem("Cde").r_data() = QStringLiteral("DEF");
    EXPECT_EQ(code, QStringLiteral("XBC"));
}

TEST(DovraRecordMaker, AppendingMarksTheStoreModified)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(dir.filePath("maker.Vdeskroot"), 2, 2048, 0));
    ASSERT_TRUE(mgr);
    const DovraField folder = mgr->GetRoot().DeclareItem("Folder");
    // Declaring the folder marks the store modified, so the flag is cleared here; only the record
    // appended next can set it again.
    mgr->SetModified(false);
    DovraRecordMaker make(kKeys);
    MakeRecord(make, folder.r_Desc(), "R", 1, "C", "Co", 2, 3);
    EXPECT_TRUE(mgr->IsModified());
}

TEST(DovraRecordMaker, ARecordNotAppendedLeavesNoTrace)
{
    DovraField root(QStringLiteral("Root"));
    DovraRecordMaker make(kKeys);
    // Four items are announced, one is given and AppendTo is never called, so the maker holds a
    // half-built record when Begin comes again.
    make.Begin("Dropped", 1, 1, 4);
    make.Item(1, QStringLiteral("X"));
    // Begun again: the first one is freed, never linked.
    const DovraField r = MakeRecord(make, root.r_Desc(), "Kept", 1, "C", "Co", 2, 3);
    EXPECT_EQ(root.GetCount(), 1);
    EXPECT_EQ(root.Child(0), r);
    // A void list takes nothing.
    make.Begin("Nowhere", 1, 0, 1);
    // A default DovraDesc belongs to no item. AppendTo answers with a void field, which tests
    // false, and the root keeps its single record.
    EXPECT_FALSE(make.AppendTo(DovraDesc()));
    EXPECT_EQ(root.GetCount(), 1);
}
