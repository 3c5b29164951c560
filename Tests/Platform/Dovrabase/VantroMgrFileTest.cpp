// Store files: creation, loading, saving, refusal of broken files and crash safety.
#include "DovraNodeImpl.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantroWriteLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <atomic>
#include <random>
#include <thread>

namespace VantroMgrFileTest_detail {

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Fills a tree with one value of every type, attributes, permissions and nesting.
void FillSample(const DovraField& root)
{
    root.r_data() = DovraData("Charts");
    root.r_Attr().DeclareItem("$Vdeskws", 0);
    DovraField a = root.DeclareItem("Account", DovraData(QStringLiteral("Ünïcødé ✓")));
    a.DeclareItem("Int", -123456);
    a.DeclareItem("UInt", 4000000000u);
    a.DeclareItem("Double", 1.0 / 3.0);
    a.DeclareItem("Blob", DovraData(QByteArray::fromHex("00ff10203040"), 32));
    a.DeclareItem("Bars", DovraData(QByteArray(56, '\x5a'), 34));
    a.DeclareItem("NullDouble", DovraData::Null(10));
    a.DeclareItem("Empty");
    a.DeclareItem("Empty@Check", 1);
    a.r_Desc().SetPermissions(4, 0);
    a.r_Attr().SetPermissions(2, 0);
    root.r_Desc().PushBack("Dup", 1);
    root.r_Desc().PushBack("Dup", 2);
    root.DeclareItem("");
}

// Same shape, names, values, attributes and permissions, compared item by item.
void ExpectSameTree(const DovraField& a, const DovraField& b)
{
    ASSERT_EQ(a.IsVoid(), b.IsVoid());
    if (a.IsVoid())
        return;
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.r_data(), b.r_data()) << a.GetName().toStdString();
    EXPECT_EQ(a.r_Desc().GetPermissions(), b.r_Desc().GetPermissions());
    EXPECT_EQ(a.r_Attr().GetPermissions(), b.r_Attr().GetPermissions());
    ASSERT_EQ(a.GetCount(), b.GetCount());
    ASSERT_EQ(a.r_Attr().Count(), b.r_Attr().Count());
    for (int i = 0; i < a.GetCount(); ++i)
        ExpectSameTree(a.Child(i), b.Child(i));
    for (int i = 0; i < a.r_Attr().Count(); ++i)
        ExpectSameTree(a.r_Attr().Item(i), b.r_Attr().Item(i));
}

// A small file last written `age` seconds ago (negative: in the future).
void WriteAged(const QString& path, qint64 age)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("partial");
    ASSERT_TRUE(f.flush());   // a write at close would set the time again
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-age), QFileDevice::FileModificationTime));
}

QString LastMessage()
{
    const Qelpevent* ev = GetQelpevent();
    return ev ? ev->GetMessage() : QString();
}

} // namespace VantroMgrFileTest_detail

using VantroMgrFileTest_detail::ExpectSameTree;
using VantroMgrFileTest_detail::FillSample;
using VantroMgrFileTest_detail::LastMessage;
using VantroMgrFileTest_detail::ReadBytes;
using VantroMgrFileTest_detail::WriteAged;
using VantroMgrFileTest_detail::WriteBytes;

class VantroMgrFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ClearQelpevent();
    }
    void TearDown() override { ClearQelpevent(); }
    QString Path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

TEST(DovraCrc, MatchesTheStandardCrc32C)
{
    // The CRC-32C check value, and values from a plain bitwise implementation.
    QByteArray ramp;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 256; ++i)
            ramp.append(char(i));
    struct Case { QByteArray bytes; quint32 want; };
    const Case cases[] = {
        {QByteArray("123456789"), 0xE3069283u},
        {QByteArray(), 0u},
        {QByteArray(32, '\0'), 0x8A9136AAu},
        {ramp, 0x9FA293B3u},
    };
    for (const auto& c : cases) {
        const auto* p = c.bytes.constData();
        const size_t n = size_t(c.bytes.size());
        EXPECT_EQ(Dovra_detail::Crc32(p, n), c.want);
        EXPECT_EQ(Dovra_detail::Crc32Portable(p, n), c.want);
        // Any split, and any start alignment, gives the same result.
        for (size_t cut = 0; cut <= n; cut += 7)
            EXPECT_EQ(Dovra_detail::Crc32(p + cut, n - cut, Dovra_detail::Crc32(p, cut)), c.want);
    }
}

// Long inputs run through the processor's instruction in several streams that
// are joined at the end: the tables alone must agree at every length around
// the stream boundaries and at any start alignment.
TEST(DovraCrc, LongInputsAgreeWithTheTables)
{
    const size_t starts[] = {0, 1, 5};
    const size_t lengths[] = {3 * 4096 - 1, 3 * 4096, 3 * 4096 + 1, 3 * 4096 + 8, 2 * 3 * 4096 + 13, 3 * 3 * 4096 + 99};
    // Room for the longest input from the furthest start.
    QByteArray bytes(qsizetype(*std::max_element(std::begin(starts), std::end(starts)) +
                               *std::max_element(std::begin(lengths), std::end(lengths))),
                     Qt::Uninitialized);
    quint32 x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    const auto* p = bytes.constData();
    for (size_t start : starts)
        for (size_t n : lengths)
            EXPECT_EQ(Dovra_detail::Crc32(p + start, n, 0x1234u), Dovra_detail::Crc32Portable(p + start, n, 0x1234u))
                << start << " " << n;
}

TEST(DovraImage, SmallestTreeHasTheDocumentedBytes)
{
    // Root "R" with the int 5, worked out by hand from the format description
    // (checksums by a bitwise CRC-32C).
    const QByteArray want = QByteArray::fromHex(
        "5644545245451a0a" "0100" "0000" "00000000" "1e00000000000000" "c445b639" "bfc3a843"
        "01000000" "01000000" "5200"
        "00000000" "05" "00" "00" "00" "05000000" "00000000" "00000000");
    EXPECT_EQ(Dovra_Serialise(DovraField(QStringLiteral("R"), DovraData(5))), want);
    DovraField back;
    ASSERT_TRUE(Dovra_Deserialise(want, back));
    EXPECT_EQ(back.GetName(), QStringLiteral("R"));
    EXPECT_EQ(back.r_data(), DovraData(5));
}

TEST_F(VantroMgrFile, CreateSaveAndOpenRoundTrip)
{
    const QString path = Path("Folio.Vdeskpfo");
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 2, 2024, 0));
    ASSERT_TRUE(mgr);
    EXPECT_FALSE(QFile::exists(path));                    // nothing written before Save
    EXPECT_EQ(mgr->GetRootname(), QStringLiteral("Folio"));
    EXPECT_EQ(mgr->GetFilename(), path);
    EXPECT_FALSE(mgr->IsDataStore());
    EXPECT_TRUE(mgr->IsModified());
    EXPECT_EQ(mgr->Sizeof(), 0u);
    FillSample(mgr->GetRoot());
    ASSERT_TRUE(mgr->Save(nullptr, false));
    EXPECT_FALSE(mgr->IsModified());
    EXPECT_EQ(mgr->Sizeof(), quint64(QFileInfo(path).size()));
    EXPECT_EQ(QFileInfo(path).size(), Dovra_Serialise(mgr->GetRoot()).size());

    std::unique_ptr<VantroMgr> back(VantroMgr::Factory(path, 0));
    ASSERT_TRUE(back) << LastMessage().toStdString();
    EXPECT_FALSE(back->IsModified());
    ExpectSameTree(mgr->GetRoot(), back->GetRoot());
    EXPECT_TRUE(back->IsValid());
    EXPECT_TRUE(VantroMgr_IsValid(back.get()));
    EXPECT_TRUE(VantroMgr_IsValid(path));
    // Only the temporary file's rename is left behind: no stray files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Folio.Vdeskpfo"}));
}

// A root that lost its link to the store fails the check, named by the check itself.
TEST_F(VantroMgrFile, ValidityCheckNamesItself)
{
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(Path("Folio.Vdeskpfo"), 2, 2024, 0));
    ASSERT_TRUE(mgr);
    Dovra_detail::Node* root = mgr->GetRoot().node();
    Dovra_detail::SetMgr(root, nullptr);
    ClearQelpevent();
    EXPECT_FALSE(mgr->IsValid());
    ASSERT_NE(GetQelpevent(), nullptr);
    EXPECT_EQ(GetQelpevent()->GetModule(), QStringLiteral("VantroMgr::IsValid"));
    EXPECT_TRUE(GetQelpevent()->GetMessage().contains(QStringLiteral("not linked")));
    Dovra_detail::SetMgr(root, mgr.get());
    ClearQelpevent();
    EXPECT_TRUE(mgr->IsValid());
    EXPECT_EQ(GetQelpevent(), nullptr);
}

TEST_F(VantroMgrFile, DataStoreModeIsKeptInTheFile)
{
    const QString path = Path("Vdeskzqs.Vdeskroot");
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 2, 2048, 0));
    ASSERT_TRUE(mgr);
    EXPECT_TRUE(mgr->IsDataStore());
    EXPECT_EQ(mgr->GetRootname(), QStringLiteral("Vdeskzqs"));
    ASSERT_TRUE(mgr->Save());
    std::unique_ptr<VantroMgr> back(VantroMgr::Factory(path, 0));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsDataStore());
}

TEST_F(VantroMgrFile, ModifiedFollowsChangesThroughTheTree)
{
    const QString path = Path("W.Vdeskws");
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 1));
    ASSERT_TRUE(mgr);
    DovraField item = mgr->GetRoot().DeclareItem("Config", 0);
    DovraData bound(7);
    item.BindItem("Width", bound);
    ASSERT_TRUE(mgr->Save());

    struct Step { const char* what; std::function<void()> change; };
    const Step steps[] = {
        {"declare", [&] { mgr->GetRoot().DeclareItem("New"); }},
        {"keep existing", [] {}},
        {"bound write", [&] { bound = 8; }},
        {"rename", [&] { item.r_name().c_name("Cfg"); }},
        {"attribute", [&] { item.r_Attr().DeclareItem("$Folder"); }},
        {"drop", [&] { mgr->GetRoot().SelectItem("New").Drop(); }},
        {"permissions", [&] { item.SetPermissions(4, 0); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(mgr->Save());
        s.change();
        EXPECT_EQ(mgr->IsModified(), std::string(s.what) != "keep existing");
    }
    // Declaring an item that exists, with the keep flag, changes nothing.
    ASSERT_TRUE(mgr->Save());
    mgr->GetRoot().DeclareItem("Cfg", 99, 0);
    EXPECT_FALSE(mgr->IsModified());
}

TEST_F(VantroMgrFile, SaveAsReportsTheNewName)
{
    const QString first = Path("a.Vdeskws"), second = Path("b.Vdeskws");
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(first, 2, 2024, 0));
    ASSERT_TRUE(mgr);
    mgr->GetRoot().DeclareItem("X", 1);
    ASSERT_TRUE(mgr->Save());
    mgr->GetRoot().DeclareItem("X", 2, 1);
    ASSERT_TRUE(mgr->Save(second, 0));
    EXPECT_EQ(mgr->GetFilename(), second);
    mgr->GetRoot().DeclareItem("X", 3, 1);
    ASSERT_TRUE(mgr->Save(nullptr, true));                  // compacting save, to the new file
    std::unique_ptr<VantroMgr> a(VantroMgr::Factory(first, 0)), b(VantroMgr::Factory(second, 0));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetRoot().SelectItem("X").r_data().c_int(), 1);
    EXPECT_EQ(b->GetRoot().SelectItem("X").r_data().c_int(), 3);
    EXPECT_EQ(b->GetRoot().GetCount(), 1);
}

TEST_F(VantroMgrFile, OpenFailuresNameTheFileAndTheReason)
{
    WriteBytes(Path("text.Vdeskws"), "just some text that is long enough for a header");
    const QString missing = Path("missing.Vdeskws");
    struct Case { QString path; int mode; QString reason; };
    const Case cases[] = {
        {missing, 0, "does not exist"},
        {Path("text.Vdeskws"), 0, "bad signature"},
        {Path("text.Vdeskws"), 3, "bad signature"},
        {dir.path(), 0, ""},                                   // a folder is not a store
        {Path("nofolder/x.Vdeskws"), 2, "does not exist"},
        {Path("x.Vdeskws"), 9, "unknown open mode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ClearQelpevent();
        EXPECT_EQ(VantroMgr::Factory(c.path, c.mode, 2024, 0), nullptr);
        const Qelpevent* ev = GetQelpevent();
        ASSERT_NE(ev, nullptr);
        EXPECT_EQ(ev->GetModule(), QStringLiteral("VantroMgr::Factory"));
        EXPECT_TRUE(ev->GetMessage().contains(c.path)) << ev->GetMessage().toStdString();
        EXPECT_TRUE(ev->GetMessage().contains(c.reason)) << ev->GetMessage().toStdString();
    }
    EXPECT_FALSE(VantroMgr_IsValid(missing));
    EXPECT_FALSE(VantroMgr_IsValid(static_cast<const VantroMgr*>(nullptr)));
}

TEST_F(VantroMgrFile, EveryDamagedByteOrCutIsRefusedWhole)
{
    DovraField root(QStringLiteral("Store"));
    FillSample(root);
    const QByteArray good = Dovra_Serialise(root);
    const QString path = Path("s.Vdeskpds");

    // Flip each byte in turn, and cut the file at every length.
    for (qsizetype i = 0; i < good.size(); ++i) {
        QByteArray bad = good;
        bad[i] = char(bad[i] ^ 0x41);
        DovraField out(QStringLiteral("untouched"));
        QString why;
        EXPECT_FALSE(Dovra_Deserialise(bad, out, &why)) << "byte " << i;
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(out.GetName(), QStringLiteral("untouched"));
    }
    for (qsizetype n = 0; n < good.size(); ++n) {
        DovraField out;
        EXPECT_FALSE(Dovra_Deserialise(good.left(n), out)) << "length " << n;
        EXPECT_TRUE(out.IsVoid());
    }

    // Through the store manager: refused with an event naming the file.
    QByteArray bad = good;
    bad[bad.size() / 2] = char(bad[bad.size() / 2] ^ 1);
    WriteBytes(path, bad);
    EXPECT_EQ(VantroMgr::Factory(path, 0), nullptr);
    EXPECT_TRUE(LastMessage().contains(path));
    EXPECT_TRUE(LastMessage().contains("checksum")) << LastMessage().toStdString();
    EXPECT_FALSE(VantroMgr_IsValid(path));
    EXPECT_EQ(ReadBytes(path), bad);                            // the file is left as it was
}

// A store file is read as the tree grows, an image in memory at once: both
// must refuse every damaged byte and every cut alike, with the same reason
// (a damaged file as damaged, whatever fault the damage caused).
TEST_F(VantroMgrFile, FilesAreRefusedForTheSameReasonAsImages)
{
    DovraField root(QStringLiteral("Store"));
    FillSample(root);
    const QByteArray good = Dovra_Serialise(root);
    const QString path = Path("s.Vdeskroot");
    auto expectSame = [&](const QByteArray& bad, const std::string& what) {
        DovraField out;
        QString why;
        ASSERT_FALSE(Dovra_Deserialise(bad, out, &why)) << what;
        WriteBytes(path, bad);
        ClearQelpevent();
        EXPECT_EQ(VantroMgr::Factory(path, 0), nullptr) << what;
        EXPECT_TRUE(LastMessage().contains(why)) << what << ": " << LastMessage().toStdString() << " / " << why.toStdString();
    };
    for (qsizetype i = 0; i < good.size(); i += 3) {
        QByteArray bad = good;
        bad[i] = char(bad[i] ^ 0x41);
        expectSame(bad, "byte " + std::to_string(i));
    }
    for (qsizetype n : {qsizetype(0), qsizetype(5), qsizetype(31), qsizetype(32), qsizetype(40), good.size() - 1})
        expectSame(good.left(n), "length " + std::to_string(n));
}

TEST_F(VantroMgrFile, LyingLengthsWithValidChecksumsAreRefused)
{
    // Images whose checksums are right but whose counts and lengths lie: the
    // checks on every length must refuse them without huge allocations.
    auto image = [](const QByteArray& content) {
        QByteArray h = QByteArray::fromHex("5644545245451a0a01000000000000000000000000000000");
        qToLittleEndian<quint64>(quint64(content.size()), h.data() + 16);
        QByteArray crc(4, '\0');
        qToLittleEndian<quint32>(Dovra_detail::Crc32(content.constData(), size_t(content.size())), crc.data());
        h += crc;
        qToLittleEndian<quint32>(Dovra_detail::Crc32(h.constData(), 28), crc.data());
        return h + crc + content;
    };
    const QByteArray nameR = QByteArray::fromHex("01000000" "01000000" "5200");
    const QByteArray leafR = QByteArray::fromHex("00000000" "00" "01" "0000" "00000000" "00000000");
    struct Case { const char* what; QByteArray content; const char* reason; };
    const Case cases[] = {
        {"sane", nameR + leafR, nullptr},
        {"name count huge", QByteArray::fromHex("ffffff7f"), "name table"},
        {"name length huge", QByteArray::fromHex("01000000ffffff7f"), "name 0"},
        {"name index", nameR + QByteArray::fromHex("01000000" "00" "01" "0000" "00000000" "00000000"), "out of range"},
        {"child count huge", nameR + QByteArray::fromHex("00000000" "00" "01" "0000" "00000000" "ffffffff"), "exceed"},
        {"text length huge", nameR + QByteArray::fromHex("00000000" "1a" "00" "0000" "ffffff7f"), "cut short"},
        {"blob length huge", nameR + QByteArray::fromHex("00000000" "22" "00" "0000" "ffffffff"), "cut short"},
        {"unknown type", nameR + QByteArray::fromHex("00000000" "07" "00" "0000" "00000000" "00000000" "00000000"), "unknown value type"},
        {"typed none", nameR + QByteArray::fromHex("00000000" "00" "00" "0000" "00000000" "00000000"), "without a type"},
        {"unknown flags", nameR + QByteArray::fromHex("00000000" "00" "03" "0000" "00000000" "00000000"), "flags"},
        {"trailing bytes", nameR + leafR + QByteArray(1, '\0'), "left over"},
        {"missing child", nameR + QByteArray::fromHex("00000000" "00" "01" "0000" "00000000" "01000000") + QByteArray(8, '\0'), "exceed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DovraField out;
        QString why;
        const bool ok = Dovra_Deserialise(image(c.content), out, &why);
        EXPECT_EQ(ok, c.reason == nullptr) << why.toStdString();
        if (c.reason) {
            EXPECT_TRUE(why.contains(QString::fromLatin1(c.reason))) << why.toStdString();
        }
    }

    // Nesting deeper than the loader allows is refused rather than recursed.
    QByteArray deep = nameR;
    for (int i = 0; i < 1100; ++i)
        deep += QByteArray::fromHex("00000000" "00" "01" "0000" "00000000" "01000000");
    deep += leafR;
    DovraField out;
    QString why;
    EXPECT_FALSE(Dovra_Deserialise(image(deep), out, &why));
    EXPECT_TRUE(why.contains("deeper")) << why.toStdString();
}

TEST_F(VantroMgrFile, SaveFailureLeavesTheOldFileAndReports)
{
    const QString sub = Path("ro");
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString path = sub + "/store.Vdeskpds";
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 1));
    ASSERT_TRUE(mgr);
    mgr->GetRoot().DeclareItem("A", 1);
    ASSERT_TRUE(mgr->Save());
    // The folder vanishes: no temporary file can be made beside the store.
    ASSERT_TRUE(QDir(sub).removeRecursively());
    mgr->GetRoot().DeclareItem("A", 2, 1);
    ClearQelpevent();
    EXPECT_FALSE(mgr->Save());
    ASSERT_NE(GetQelpevent(), nullptr);
    EXPECT_EQ(GetQelpevent()->GetModule(), QStringLiteral("VantroMgr::Save"));
    EXPECT_TRUE(GetQelpevent()->GetMessage().contains(path));
    EXPECT_TRUE(GetQelpevent()->HasHResult());
    EXPECT_TRUE(mgr->IsModified());

    // A save-as whose target cannot be replaced (a folder stands in its place)
    // fails, leaves no temporary file and keeps the store's own name.
    ASSERT_TRUE(QDir().mkpath(sub + "/other.Vdeskpds"));
    EXPECT_FALSE(mgr->Save(sub + "/other.Vdeskpds"));
    EXPECT_EQ(mgr->GetFilename(), path);
    EXPECT_EQ(QDir(sub).entryList(QDir::Files), QStringList());
    // Once the folder is back, saving to its own file works again.
    EXPECT_TRUE(mgr->Save());
    std::unique_ptr<VantroMgr> back(VantroMgr::Factory(path, 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetRoot().SelectItem("A").r_data().c_int(), 2);
}

TEST_F(VantroMgrFile, SaveRemovesStaleTemporariesOfItsOwnStoreOnly)
{
    const QString path = Path("store.Vdeskpds");
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 1));
    ASSERT_TRUE(mgr);
    // Its writer lock proves that no other writer of the store is alive.
    QString why;
    mgr->AdoptWriteLock(VantroWriteLock::Take(path, VantroWriteLock::Covers::File, why));
    ASSERT_TRUE(mgr->HoldsWriteLock()) << why.toStdString();
    mgr->GetRoot().DeclareItem("A", 1);
    ASSERT_TRUE(mgr->Save());

    // Files as killed saves leave them, an hour old, beside look-alikes that
    // are not this store's temporaries.
    const QStringList stale = {"store.Vdeskpds.tmp.a1B2c3", "store.Vdeskpds.tmp.ZZZZZZ"};
    const QStringList kept = {"other.Vdeskpds.tmp.a1B2c3",   // another store
                              "store.Vdeskpds.tmp.abc",      // not six characters
                              "store.Vdeskpds.tmp.abc-ef",   // not mkstemp's letters
                              "store.Vdeskpds.tmp.abcdefg",  // seven
                              "xstore.Vdeskpds.tmp.a1B2c3",  // longer store name
                              "store.Vdeskpds.bak"};
    for (const QString& name : stale + kept)
        WriteAged(Path(name), 3600);
    // A temporary written after the save started belongs to another save of
    // this process still under way (a batch): it stays.
    const QString fresh = "store.Vdeskpds.tmp.Fresh1";
    WriteAged(Path(fresh), -3600);
    // A folder with a matching name is not a file of ours.
    ASSERT_TRUE(QDir().mkpath(Path("store.Vdeskpds.tmp.Dir123")));

    mgr->GetRoot().DeclareItem("A", 2, 1);
    ASSERT_TRUE(mgr->Save());
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    left.sort();
    QStringList expected = kept + QStringList{fresh, "store.Vdeskpds", "store.Vdeskpds.lock", "store.Vdeskpds.tmp.Dir123"};
    expected.sort();
    EXPECT_EQ(left, expected);
    std::unique_ptr<VantroMgr> back(VantroMgr::Factory(path, 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetRoot().SelectItem("A").r_data().c_int(), 2);
}

// A chain below the root: `depth` items, each the only child (or attribute) of
// the one above; the last one holds nothing.
DovraField DeepChain(const DovraField& root, int depth, bool attributes)
{
    DovraField cur = root;
    for (int i = 1; i <= depth; ++i)
        cur = attributes && i % 2 ? cur.r_Attr().DeclareItem(QStringLiteral("a%1").arg(i))
                                  : cur.DeclareItem(QStringLiteral("k%1").arg(i));
    return cur;
}

// The save refuses, in the load's words and before writing a byte, every tree
// the load would refuse for its depth; the deepest tree it accepts loads again.
TEST_F(VantroMgrFile, SaveRefusesWhatTheLoadWouldRefuseForItsDepth)
{
    struct Case {
        const char* name;
        int depth;         // of the deepest item (the root at 0)
        bool attributes;   // every other level an attribute
        bool saved;
    };
    // The reader holds one frame per item with items of its own, 1000 at most:
    // the deepest such item sits at depth 999, its leaf at 1000.
    const Case cases[] = {
        {"LeafAtTheLimit", 1000, false, true},
        {"AttributesAtTheLimit", 1000, true, true},
        {"OneLevelTooDeep", 1001, false, false},
        {"AttributesOneLevelTooDeep", 1001, true, false},
        {"FarTooDeep", 5000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QStringLiteral("%1.Vdeskws").arg(c.name));
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 1));
        ASSERT_TRUE(mgr);
        mgr->GetRoot().DeclareItem("Old", 1);
        ASSERT_TRUE(mgr->Save());
        const QByteArray before = ReadBytes(path);
        DeepChain(mgr->GetRoot(), c.depth, c.attributes).r_data() = DovraData(7);
        ClearQelpevent();
        EXPECT_EQ(mgr->SaveRefusal().isEmpty(), c.saved);
        EXPECT_EQ(Dovra_Serialise(mgr->GetRoot()).isEmpty(), !c.saved);
        EXPECT_EQ(mgr->Save(), c.saved);
        if (!c.saved) {
            EXPECT_EQ(LastMessage(), QStringLiteral("Cannot save store file \"%1\": items nested deeper than 1000 levels").arg(path));
            EXPECT_EQ(mgr->SaveRefusal(), "items nested deeper than 1000 levels");
            EXPECT_EQ(ReadBytes(path), before);
            EXPECT_TRUE(mgr->IsModified());
            EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("%1.*").arg(c.name)}, QDir::Files),
                      QStringList{QStringLiteral("%1.Vdeskws").arg(c.name)});
            continue;
        }
        std::unique_ptr<VantroMgr> back(VantroMgr::Factory(path, 0));
        ASSERT_TRUE(back) << LastMessage().toStdString();
        ExpectSameTree(back->GetRoot(), mgr->GetRoot());
    }
}

// A failed save removes nothing: the stale files wait for a save that works.
TEST_F(VantroMgrFile, FailedSaveLeavesStaleTemporaries)
{
    const QString path = Path("store.Vdeskpds");
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 1));
    ASSERT_TRUE(mgr);
    ASSERT_TRUE(mgr->Save());
    const QString stale = Path("store.Vdeskpds.tmp.q9W8e7");
    WriteAged(stale, 3600);
    // The store's name is taken by a folder: the rename fails.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    mgr->GetRoot().DeclareItem("A", 1);
    ClearQelpevent();
    EXPECT_FALSE(mgr->Save());
    EXPECT_TRUE(QFile::exists(stale));
}

// The child half of the crash test: saves two different trees in turn, as
// fast as it can, until it is killed. Run only by CrashDuringSaveLeavesOneWholeFile.
TEST(VantroMgrCrashChild, DISABLED_SaveLoop)
{
    const QString path = qEnvironmentVariable("VANTRO_CRASH_FILE");
    ASSERT_FALSE(path.isEmpty());
    std::unique_ptr<VantroMgr> a(VantroMgr::Factory(path, 1)), b(VantroMgr::Factory(path, 1));
    ASSERT_TRUE(a && b);
    // Large blocks make the write itself take a while, so kills land inside it.
    for (int i = 0; i < 2000; ++i)
        a->GetRoot().DeclareItem(QStringLiteral("A%1").arg(i), DovraData(QByteArray(4096, '\x01'), 34));
    for (int i = 0; i < 1500; ++i)
        b->GetRoot().DeclareItem(QStringLiteral("B%1").arg(i), DovraData(QByteArray(4096, '\x02'), 34));
    a->GetRoot().r_data() = DovraData(1);
    b->GetRoot().r_data() = DovraData(2);
    for (int n = 0; n < 100000; ++n) {
        ASSERT_TRUE((n % 2 ? b : a)->Save());
        std::printf("saved %d\n", n);
        std::fflush(stdout);
    }
}

// Child of KilledAtEachSaveStepLeavesOldOrNew: saves tree 1, then stops for
// good inside the save of tree 2 at the step named by VANTRO_CRASH_STEP.
TEST(VantroMgrCrashChild, DISABLED_SaveStop)
{
    const QString path = qEnvironmentVariable("VANTRO_CRASH_FILE");
    const int step = qEnvironmentVariableIntValue("VANTRO_CRASH_STEP");
    ASSERT_FALSE(path.isEmpty());
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 1));
    ASSERT_TRUE(mgr);
    mgr->GetRoot().r_data() = DovraData(1);
    mgr->GetRoot().DeclareItem("Old", DovraData(QByteArray(100000, '\x01'), 34));
    ASSERT_TRUE(mgr->Save());
    static int stopAt;
    stopAt = step;
    Dovra_detail::SaveStepHook = [](int s) {
        if (s != stopAt)
            return;
        std::printf("at step %d\n", s);
        std::fflush(stdout);
        for (;;)
            QThread::sleep(10);
    };
    mgr->GetRoot().r_data() = DovraData(2);
    mgr->GetRoot().Truncate();
    mgr->GetRoot().DeclareItem("New", DovraData(QByteArray(200000, '\x02'), 34));
    mgr->Save();
}

TEST_F(VantroMgrFile, KilledAtEachSaveStepLeavesOldOrNew)
{
    const QString path = Path("steps.Vdeskws");
    // Before the rename the old file must be there whole, after it the new one.
    const struct { int step; int want; } cases[] = {{1, 1}, {2, 1}, {3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        QFile::remove(path);
        QProcess child;
        ASSERT_TRUE(VantroTest::StartChildTest(child, "VantroMgrCrashChild.DISABLED_SaveStop",
                                               {{"VANTRO_CRASH_FILE", path}, {"VANTRO_CRASH_STEP", QString::number(c.step)}}));
        const QByteArray line = QStringLiteral("at step %1\n").arg(c.step).toLatin1();
        QByteArray out;
        ASSERT_TRUE(VantroTest::ReadUntil(child, out, line)) << out.toStdString();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));

        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 0));
        ASSERT_TRUE(mgr) << LastMessage().toStdString();
        EXPECT_EQ(mgr->GetRoot().r_data().c_int(), c.want);
        const DovraField item = mgr->GetRoot().SelectItem(c.want == 1 ? "Old" : "New");
        EXPECT_EQ(item.r_data().c_blob(), QByteArray(c.want == 1 ? 100000 : 200000, char(c.want)));
        EXPECT_EQ(mgr->GetRoot().GetCount(), 1);
    }
}

TEST_F(VantroMgrFile, CrashDuringSaveLeavesOneWholeFile)
{
    const QString path = Path("crash.Vdeskws");
    std::mt19937 rng(20240607);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        ASSERT_TRUE(VantroTest::StartChildTest(child, "VantroMgrCrashChild.DISABLED_SaveLoop", {{"VANTRO_CRASH_FILE", path}}));
        // Wait for at least one whole save, then kill at a random moment.
        QByteArray out;
        ASSERT_TRUE(VantroTest::ReadUntil(child, out, "saved 0\n")) << out.toStdString();
        QThread::usleep(rng() % 30000);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));

        ClearQelpevent();
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 0));
        ASSERT_TRUE(mgr) << LastMessage().toStdString();
        const int marker = mgr->GetRoot().r_data().c_int();
        ASSERT_TRUE(marker == 1 || marker == 2);
        const DovraField root = mgr->GetRoot();
        ASSERT_EQ(root.GetCount(), marker == 1 ? 2000 : 1500);
        for (int i = 0; i < root.GetCount(); ++i)
            ASSERT_EQ(root.Child(i).r_data().c_blob(), QByteArray(4096, char(marker))) << i;
        // Leftover temporaries of a killed save never replace the store.
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files)) {
            if (f != "crash.Vdeskws") {
                EXPECT_TRUE(f.startsWith("crash.Vdeskws.tmp.")) << f.toStdString();
            }
        }
    }
}

TEST_F(VantroMgrFile, ConfigurationModeChecksValidity)
{
    const QString path = Path("Vantrodesk.Qelpconfig");
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 2, 2024, 0));
    ASSERT_TRUE(mgr);
    mgr->GetRoot().DeclareItem("Classes").DeclareItem("CZAZezozListView").DeclareItem("Headers");
    ASSERT_TRUE(mgr->Save());
    EXPECT_TRUE(VantroMgr_IsValid(path));
    std::unique_ptr<VantroMgr> cfg(VantroMgr::Factory(path, 3));
    ASSERT_TRUE(cfg);
    EXPECT_TRUE(cfg->GetRoot().SelectObject("Classes\\CZAZezozListView\\Headers"));
}

TEST_F(VantroMgrFile, PositionsBelongToTheirStore)
{
    std::unique_ptr<VantroMgr> a(VantroMgr::Factory(Path("a.x"), 1)), b(VantroMgr::Factory(Path("b.x"), 1));
    ASSERT_TRUE(a && b);
    DovraField item = a->GetRoot().DeclareItem("Chart");
    const Qelpos p = item.GetQelpos();
    EXPECT_EQ(a->Qelpos2Object(p), item);
    EXPECT_TRUE(a->IsField(p));
    EXPECT_TRUE(b->Qelpos2Object(p).IsVoid());
    EXPECT_FALSE(b->IsField(p));
    EXPECT_EQ(item.GetMgr(), a.get());
    EXPECT_THROW(b->Qelpos2Object(p, 1), Qelpevent);
    const std::optional<Qelpevent> refused = Qelpevent_Capture("", [&] { b->Qelpos2Object(p, 1); });
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->GetModule(), QStringLiteral("VantroMgr::Qelpos2Object"));
    item.Drop();
    EXPECT_TRUE(a->Qelpos2Object(p).IsVoid());                  // no longer in the store
    EXPECT_EQ(item.GetMgr(), nullptr);

    DovraField x = a->GetRoot().DeclareItem("X"), y = a->GetRoot().DeclareItem("Y");
    DovraField z = b->GetRoot().DeclareItem("Z");
    EXPECT_FALSE(VantroMgr_Swap(b.get(), x, y));
    EXPECT_FALSE(VantroMgr_Swap(a.get(), x, z));
    EXPECT_TRUE(VantroMgr_Swap(a.get(), x, y));
    EXPECT_EQ(a->GetRoot().Child(0), y);

    // Handles outlive the store that held them.
    DovraField kept = a->GetRoot();
    a.reset();
    EXPECT_EQ(kept.SelectItem("Y"), y);
    EXPECT_EQ(y.GetMgr(), nullptr);
}

TEST(DovraImage, ImageWrittenByAnIndependentWriterLoads)
{
    // The fuzz seed was written by a separate script from the format
    // description; its first byte is the fuzz target's form selector.
    QFile f(QDir::cleanPath(QStringLiteral(VANTRO_TEST_DATA "/../fuzz/seeds/store-image.bin")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray image = f.readAll().mid(1);
    DovraField root;
    QString why;
    ASSERT_TRUE(Dovra_Deserialise(image, root, &why)) << why.toStdString();
    EXPECT_EQ(root.GetName(), QStringLiteral("Store"));
    EXPECT_EQ(root.r_data().c_wstr(), QStringLiteral("ok"));
    EXPECT_TRUE(root.r_Attr().Exists("$ZQStore"));
    const DovraField land = root.SelectItem("Land1");
    EXPECT_EQ(land.r_data(), DovraData(-3));
    EXPECT_EQ(land.r_Desc().GetPermissions(), 4u);
    EXPECT_EQ(land.SelectItem("ABC").r_data(), DovraData(12.5));
    EXPECT_EQ(land.SelectItem("Text").r_data(), DovraData(7u));
    EXPECT_EQ(land.SelectItem("Blob").r_data(), DovraData(QByteArray::fromHex("01020304"), 32));
    EXPECT_EQ(land.SelectItem("D").r_data(), DovraData(QByteArray(), 34));
    // And our writer gives back the very same bytes.
    EXPECT_EQ(Dovra_Serialise(root), image);
}

TEST(DovraImage, LoadedBlocksAreIndependentValues)
{
    // Blocks read from an image share its buffer; each must still behave as a
    // value of its own: writes stay in their item, and outlive the image.
    DovraField src(QStringLiteral("S"));
    src.DeclareItem("A", DovraData(QByteArray("aaaa"), 34));
    src.DeclareItem("B", DovraData(QByteArray("bbbb"), 34));
    src.DeclareItem("C", DovraData(QByteArray("cccccccc"), 32));
    QByteArray image = Dovra_Serialise(src);
    const QByteArray pristine(image.constData(), image.size());   // a deep copy

    DovraField loaded;
    ASSERT_TRUE(Dovra_Deserialise(image, loaded));
    DovraData a = loaded.SelectItem("A").r_data();
    a.c_vBlob()[0] = 'X';
    EXPECT_EQ(loaded.SelectItem("A").r_data().c_blob(), QByteArray("Xaaa"));
    EXPECT_EQ(loaded.SelectItem("B").r_data().c_blob(), QByteArray("bbbb"));
    EXPECT_EQ(image, pristine);                                   // the image is untouched

    // A copy handed out, the image gone, the tree changed: the copy keeps its bytes.
    QByteArray c = loaded.SelectItem("C").r_data().c_blob();
    image = QByteArray();
    loaded.SelectItem("C").r_data() = DovraData(QByteArray("zz"), 32);
    loaded.SelectItem("B").r_data().c_vBlob()[3] = 'Y';
    EXPECT_EQ(c, QByteArray("cccccccc"));
    c.append("++");                                               // grows without harming the rest
    EXPECT_EQ(c, QByteArray("cccccccc++"));
    EXPECT_EQ(loaded.SelectItem("B").r_data().c_blob(), QByteArray("bbbY"));
    EXPECT_EQ(loaded.SelectItem("A").r_data().c_blob(), QByteArray("Xaaa"));

    // And the changed tree saves and loads as such.
    DovraField back;
    ASSERT_TRUE(Dovra_Deserialise(Dovra_Serialise(loaded), back));
    EXPECT_EQ(back.SelectItem("A").r_data().c_blob(), QByteArray("Xaaa"));
    EXPECT_EQ(back.SelectItem("C").r_data().c_blob(), QByteArray("zz"));
}

TEST(DovraField, ItemsMadeAndFreedOnManyThreads)
{
    // Items are created on one thread and released on others (pooled storage).
    std::vector<DovraField> made(8);
    for (int t = 0; t < 8; ++t) {
        made[size_t(t)] = DovraField(QStringLiteral("T%1").arg(t));
        for (int i = 0; i < 5000; ++i)
            made[size_t(t)].r_Desc().PushBack(QStringLiteral("I"), i);
    }
    std::vector<std::thread> threads;
    std::atomic<int> sum{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            DovraField mine = made[size_t(t)];
            made[size_t(t)] = DovraField();
            int s = 0;
            for (int i = 0; i < mine.GetCount(); ++i)
                s += mine.Child(i).r_data().c_int() == i ? 1 : 0;
            DovraField extra(QStringLiteral("X"));
            for (int i = 0; i < 3000; ++i)
                extra.r_Desc().PushBack(QStringLiteral("J"), i);
            sum += s + extra.GetCount();
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(sum.load(), 8 * (5000 + 3000));
}
