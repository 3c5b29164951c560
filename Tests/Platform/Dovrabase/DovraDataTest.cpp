// Typed values, conversions and binding of values to tree items.
#include "DovraField.h"

#include <gtest/gtest.h>
#include <cstring>
#include <limits>

TEST(DovraData, ConstructionGivesTypeAndValue)
{
    DovraData none;
    EXPECT_EQ(none.c_type(), 0);
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.c_size(), 0);

    DovraData i(-7);
    EXPECT_EQ(i.c_type(), 5);
    EXPECT_EQ(i.c_int(), -7);
    EXPECT_EQ(i.c_size(), 4);

    DovraData u(4000000000u);
    EXPECT_EQ(u.c_type(), 6);
    EXPECT_EQ(u.c_uint(), 4000000000u);

    DovraData d(2.5);
    EXPECT_EQ(d.c_type(), 10);
    EXPECT_DOUBLE_EQ(d.c_double(), 2.5);
    EXPECT_EQ(d.c_size(), 8);

    DovraData s(QStringLiteral("Abc"), 0, 26);
    EXPECT_EQ(s.c_type(), 26);
    EXPECT_EQ(s.c_wstr(), QStringLiteral("Abc"));
    EXPECT_EQ(s.c_size(), 6);   // three UTF-16 units

    const unsigned char rec[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    DovraData b(rec, 16, 32);
    EXPECT_EQ(b.c_type(), 32);
    EXPECT_EQ(b.c_size(), 16);
    EXPECT_EQ(std::memcmp(b.c_vBlob(), rec, 16), 0);

    DovraData bars(QByteArray(56, '\x7f'), 34);
    EXPECT_EQ(bars.c_type(), 34);
    EXPECT_EQ(bars.c_size(), 56);
}

TEST(DovraData, ConversionsBetweenTypes)
{
    struct Case { DovraData v; qint32 i; quint32 u; double d; QString text; };
    const Case cases[] = {
        {DovraData(42), 42, 42u, 42.0, "42"},
        {DovraData(-1), -1, 0xFFFFFFFFu, -1.0, "-1"},
        {DovraData(7u), 7, 7u, 7.0, "7"},
        {DovraData(3.75), 3, 3u, 3.75, "3.75"},
        {DovraData(-3.75), -3, 0u, -3.75, "-3.75"},
        {DovraData(1e12), std::numeric_limits<qint32>::max(), 0xFFFFFFFFu, 1e12, "1e+12"},
        {DovraData("12.5"), 12, 12u, 12.5, "12.5"},
        {DovraData("abc"), 0, 0u, 0.0, "abc"},
        {DovraData::Null(10), 0, 0u, 0.0, ""},
        {DovraData(QByteArray("xy"), 32), 0, 0u, 0.0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v.ToText().toStdString());
        EXPECT_EQ(c.v.c_int(), c.i);
        EXPECT_EQ(c.v.c_uint(), c.u);
        EXPECT_DOUBLE_EQ(c.v.c_double(), c.d);
        EXPECT_EQ(c.v.c_wstr(), c.text);
    }
}

TEST(DovraData, RecreateNullifyAndCompare)
{
    DovraData v(5);
    const double x = 1.25;
    v.Recreate(10, &x, 8);
    EXPECT_EQ(v.c_type(), 10);
    EXPECT_DOUBLE_EQ(v.c_double(), 1.25);

    const char16_t text[] = u"Hi there";
    v.Recreate(26, text, 2);
    EXPECT_EQ(v.c_wstr(), QStringLiteral("Hi"));

    v.Recreate(32, nullptr, 12);   // zero-filled block
    ASSERT_EQ(v.c_size(), 12);
    EXPECT_EQ(QByteArray(v.c_vBlob(), 12), QByteArray(12, '\0'));

    v.Nullify();
    EXPECT_TRUE(v.IsNull());
    EXPECT_EQ(v.c_type(), 32);     // a null value keeps its type
    EXPECT_EQ(v.c_size(), 0);

    EXPECT_EQ(DovraData(3), DovraData(3));
    EXPECT_NE(DovraData(3), DovraData(3u));          // same number, other type
    EXPECT_NE(DovraData(3), DovraData(4));
    EXPECT_EQ(DovraData::Null(10), DovraData::Null(10));
    EXPECT_NE(DovraData::Null(10), DovraData(0.0));
    EXPECT_EQ(DovraData("AbC").c_wcsicmp("abc"), 0);
    EXPECT_LT(DovraData("abc").c_wcsicmp("abd"), 0);
}

TEST(DovraData, CopiesAreIndependentAndAssignmentWritesValue)
{
    DovraData a(1);
    DovraData b(a);
    b = 2;
    EXPECT_EQ(a.c_int(), 1);
    EXPECT_EQ(b.c_int(), 2);

    DovraData c;
    c = a;
    a = QStringLiteral("text");
    EXPECT_EQ(c.c_type(), 5);
    EXPECT_EQ(c.c_int(), 1);

    // A block copied and then written through its pointer leaves the original alone.
    DovraData blob(QByteArray("abcd"), 32);
    DovraData copy(blob);
    copy.c_vBlob()[0] = 'z';
    EXPECT_EQ(blob.c_blob(), QByteArray("abcd"));
    EXPECT_EQ(copy.c_blob(), QByteArray("zbcd"));
}

TEST(DovraData, BoundMemberSharesTheStoredValue)
{
    DovraField node(QStringLiteral("Props"));
    DovraData flags(1);

    // Absent key: the member's value is stored, and later writes go through.
    node.BindItem(QStringLiteral("EoD"), flags);
    EXPECT_TRUE(flags.IsBound());
    EXPECT_EQ(node.SelectItem("EoD").r_data().c_int(), 1);
    flags = 9;
    EXPECT_EQ(node.SelectItem("EoD").r_data().c_int(), 9);

    // Changes made through the tree are seen by the member.
    node.SelectItem("EoD").r_data() = DovraData(12);
    EXPECT_EQ(flags.c_int(), 12);

    // Existing key: the stored value wins over the member's default.
    DovraData other(77);
    node.BindItem(QStringLiteral("EoD"), other);
    EXPECT_EQ(other.c_int(), 12);
    other = 13;
    EXPECT_EQ(flags.c_int(), 13);

    // Overwrite flag: the member's value replaces the stored one.
    DovraData forced(5);
    node.BindItem(QStringLiteral("EoD"), forced, 1);
    EXPECT_EQ(flags.c_int(), 5);

    // Unbinding keeps the value but stops sharing.
    flags.Unbind();
    EXPECT_FALSE(flags.IsBound());
    flags = 100;
    EXPECT_EQ(node.SelectItem("EoD").r_data().c_int(), 5);
}

TEST(DovraData, BoundMemberSurvivesRemovalOfItsItem)
{
    DovraData member(3.5);
    {
        DovraField root(QStringLiteral("Root"));
        DovraField item = root.BindItem(QStringLiteral("Width"), member);
        EXPECT_TRUE(item.HasParent());
        root.Delete(QStringLiteral("Width"));
        EXPECT_FALSE(root.Exists("Width"));
        // The member still holds the (now detached) item.
        EXPECT_TRUE(member.IsBound());
        EXPECT_FALSE(member.BoundItem().HasParent());
        member = 4.5;
        EXPECT_DOUBLE_EQ(item.r_data().c_double(), 4.5);
    }
    // Tree and every field handle are gone; the member's value still lives.
    EXPECT_DOUBLE_EQ(member.c_double(), 4.5);
    member = 6.0;
    EXPECT_DOUBLE_EQ(member.c_double(), 6.0);
}

TEST(DovraData, CopyOfBoundValueIsUnbound)
{
    DovraField node(QStringLiteral("N"));
    DovraData m(1);
    node.BindItem("K", m);
    DovraData snapshot(m);
    EXPECT_FALSE(snapshot.IsBound());
    m = 2;
    EXPECT_EQ(snapshot.c_int(), 1);
    // Rebinding to a void item unbinds and keeps the value.
    m.Bind(DovraField());
    EXPECT_FALSE(m.IsBound());
    EXPECT_EQ(m.c_int(), 2);
}

TEST(DovraData, ArithmeticHelpersGiveDoubles)
{
    const DovraData a = DovraData_Subtract(DovraData(10), 2.5);
    EXPECT_EQ(a.c_type(), 10);
    EXPECT_DOUBLE_EQ(a.c_double(), 7.5);
    EXPECT_DOUBLE_EQ(DovraData_Add(DovraData(1.5), 2.0).c_double(), 3.5);
}
