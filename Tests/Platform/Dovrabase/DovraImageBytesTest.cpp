// The bytes of a saved tree are pinned: the in-memory layout of the tree may
// change, the file it writes may not (old files open, equal trees save alike).
// The expected bytes and digests below were written by the code before its
// node layout was made compact, and checked by hand against the documented
// format for the small case.
#include "DovraField.h"
#include "VantroMgr.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace DovraImageBytesTest_detail {

// A few items of every value type, shared names, attributes with their own
// children, permissions and null values.
DovraField SmallTree()
{
    DovraField root(QStringLiteral("R"));
    root.r_Attr().DeclareItem("a", 7);
    DovraField x = root.DeclareItem("x", DovraData(QStringLiteral("hi")));
    x.DeclareItem("a", 4000000000u);
    x.DeclareItem("d", 0.5);
    x.DeclareItem("b", DovraData(QByteArray::fromHex("0102"), 32));
    x.DeclareItem("n", DovraData::Null(10));
    x.r_Desc().SetPermissions(4, 0);
    root.r_Desc().PushBack("x", -1);
    return root;
}

// Larger and varied: many repeated names, deep and wide lists, long text and
// blocks of every size up to a few kilobytes.
DovraField LargeTree()
{
    DovraField root(QStringLiteral("Large"));
    root.r_Attr().DeclareItem("$ZQStore");
    for (int s = 0; s < 40; ++s) {
        DovraField set = root.r_Desc().PushBack(QStringLiteral("Set%1").arg(s), DovraData(s * 0.25));
        set.r_Attr().DeclareItem("$OHLCvs", unsigned(s));
        set.r_Attr().DeclareItem("Title", DovraData(QStringLiteral("Ü%1").arg(QString(s, QChar(u'é')))));
        DovraField attr = set.r_Attr().SelectItem("Title");
        attr.DeclareItem("Inner", s - 20);
        set.r_Desc().SetPermissions(unsigned(s & 7), 0);
        set.r_Attr().SetPermissions(unsigned((s >> 1) & 7), 0);
        for (int k = 0; k < 30; ++k) {
            QByteArray block(s * 37 + k, '\0');
            for (int i = 0; i < block.size(); ++i)
                block[i] = char((i * 31 + s * 7 + k) & 0xff);
            DovraField item = set.r_Desc().PushBack(QStringLiteral("D%1").arg(k % 9), DovraData(block, k % 2 ? 34 : 32));
            if (k % 5 == 0)
                item.r_Desc().PushBack("Null", DovraData::Null(k % 3 ? 5 : 26));
            if (k % 7 == 0)
                item.r_data().Nullify();
        }
    }
    return root;
}

QByteArray Sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace DovraImageBytesTest_detail

using namespace DovraImageBytesTest_detail;

TEST(DovraImageBytes, SmallTreeImageIsPinned)
{
    const QByteArray image = Dovra_Serialise(SmallTree());
    const QByteArray want = QByteArray::fromHex(
        "5644545245451a0a0100000000000000ca0000000000000003bf681769b63c3b"
        "0600000001000000520001000000610001000000780001000000640001000000"
        "6200010000006e00000000000001000001000000020000000100000005000000"
        "070000000000000000000000020000001a000400020000006800690000000000"
        "04000000010000000600000000286bee0000000000000000030000000a000000"
        "000000000000e03f000000000000000004000000200000000200000001020000"
        "000000000000050000000a01000000000000000000000200000005000000ffff"
        "ffff0000000000000000");
    EXPECT_EQ(image.toHex().toStdString(), want.toHex().toStdString());
}

TEST(DovraImageBytes, LargeTreeImageIsPinned)
{
    const QByteArray image = Dovra_Serialise(LargeTree(), true);
    EXPECT_EQ(image.size(), 768912);
    EXPECT_EQ(Sha256(image).toStdString(), "db6e380bda8de46d65b1b11d4e8ced5ff85d3a7996934a089dd2642c6fa571f9");
}

// The pinned image loads, and the loaded tree writes the same bytes again
// (through the store's save as well as the in-memory image).
TEST(DovraImageBytes, LoadedTreeSavesTheSameBytes)
{
    const QByteArray image = Dovra_Serialise(LargeTree(), true);
    DovraField loaded;
    bool dataStore = false;
    ASSERT_TRUE(Dovra_Deserialise(image, loaded, nullptr, &dataStore));
    EXPECT_TRUE(dataStore);
    EXPECT_EQ(Dovra_Serialise(loaded, true), image);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("pinned.Vdeskroot");
    {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 2, 2048, 0));
        ASSERT_TRUE(mgr);
        mgr->GetRoot().r_Desc() = loaded.r_Desc();
        mgr->GetRoot().r_Attr() = loaded.r_Attr();
        ASSERT_TRUE(mgr->Save());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    EXPECT_EQ(Sha256(saved).toStdString(), "21449452ef83cf70df7cb96c72277ccad6efdab562896df3491d93d16a68c38a");
    // Reopened and saved again without a change: the same file.
    {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 0));
        ASSERT_TRUE(mgr);
        mgr->SetModified(true);
        ASSERT_TRUE(mgr->Save());
    }
    QFile g(path);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), saved);
}
