// Two processes on one store: the second is refused write access and told who
// holds the store, neither loses the other's bars, and a live temporary of the
// holder is never removed; a killed holder's temporary goes at the next save
// of whoever holds the store then.
#include "DovraNodeImpl.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "ZQStoreTestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>

using namespace ZQTest;

namespace ZQStoreTwoWritersTest {

// The other process: opens the store in VANTRO_STORE (trying again while it is
// refused, as a user told who holds it would), then saves one day bar of
// VANTRO_MONTH at a time for days 1..9 of 2020 and closes it. Prints "refused:
// <message>" for each refusal, "open" once it holds the store, "saved <day>".
// With VANTRO_WAIT it waits for a line on its input after opening; with
// VANTRO_PAUSE it stops inside its first save, its temporary file written and
// not yet renamed ("paused"), until the next line.
TEST(ZQStoreWriterChild, DISABLED_ImportDays)
{
    const QString folder = qEnvironmentVariable("VANTRO_STORE");
    const int month = qEnvironmentVariableIntValue("VANTRO_MONTH");
    ASSERT_FALSE(folder.isEmpty());
    auto say = [](const QString& line) {
        std::printf("%s\n", qPrintable(QString(line).replace(u'\n', u' ')));
        std::fflush(stdout);
    };
    ZQStore store;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            store.Open(folder, nullptr);
            break;
        } catch (const Qelpevent& e) {
            say("refused: " + e.GetMessage());
            ASSERT_LT(waited.elapsed(), 60000);
            QThread::msleep(20);
        }
    }
    say("open");
    std::string line;
    if (qEnvironmentVariableIsSet("VANTRO_WAIT"))
        std::getline(std::cin, line);
    if (qEnvironmentVariableIsSet("VANTRO_PAUSE")) {
        Dovra_detail::SaveStepHook = [](int step) {
            if (step != 1)
                return;
            Dovra_detail::SaveStepHook = nullptr;
            std::printf("paused\n");
            std::fflush(stdout);
            std::string go;
            std::getline(std::cin, go);
        };
    }
    const DovraField set = store.Root().SelectObject("Land1\\XYZ\\ABC");
    ASSERT_FALSE(set.IsVoid());
    for (int day = 1; day <= 9; ++day) {
        store.PageInDataset(set.GetQelpos());
        AddBar(set, 2020, month, day, month * 100 + day);
        store.PageFlags(set, VantroMgr::PageModified, 0);
        store.Save();
        say(QStringLiteral("saved %1").arg(day));
    }
}

class TwoWriters : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_store->Save();
        m_store.reset();   // the processes below open it
    }
    void TearDown() override
    {
        for (auto& p : m_children) {
            p->kill();
            p->waitForFinished(10000);
        }
    }

    QProcess* Start(int month, bool wait, bool pause)
    {
        QList<QPair<QString, QString>> env{{"VANTRO_STORE", m_folder}, {"VANTRO_MONTH", QString::number(month)}};
        if (wait)
            env.push_back({"VANTRO_WAIT", "1"});
        if (pause)
            env.push_back({"VANTRO_PAUSE", "1"});
        m_children.push_back(std::make_unique<QProcess>());
        EXPECT_TRUE(VantroTest::StartChildTest(*m_children.back(), "ZQStoreWriterChild.DISABLED_ImportDays", env));
        return m_children.back().get();
    }

    // Reads the process's output until it holds `text`; returns the line holding it.
    QString WaitFor(QProcess* p, const QByteArray& text)
    {
        QByteArray& seen = m_out[p];
        if (!VantroTest::ReadUntil(*p, seen, text))
            return QString();
        const qsizetype at = seen.indexOf(text);
        const qsizetype start = seen.lastIndexOf('\n', at) + 1;
        const qsizetype end = seen.indexOf('\n', at);
        return QString::fromUtf8(seen.mid(start, end < 0 ? -1 : end - start));
    }

    QStringList Temporaries() const
    {
        return QDir(m_folder + "/Land1.Vdeskcountry/XYZ.Vdeskmarket").entryList({"*.tmp.*"}, QDir::Files);
    }

    std::vector<std::unique_ptr<QProcess>> m_children;
    QHash<QProcess*, QByteArray> m_out;
};

TEST_F(TwoWriters, SecondIsRefusedAndNeitherLosesTheOthersBars)
{
    QProcess* first = Start(3, true, true);
    ASSERT_FALSE(WaitFor(first, "open\n").isEmpty());
    QProcess* second = Start(4, false, false);
    const QString holder = QStringLiteral("process %1 on host").arg(first->processId());
    const QString refusal = WaitFor(second, "refused: ");
    EXPECT_TRUE(refusal.contains("Tickmoor Data Store cannot be opened for writing: it is open for writing in " + holder))
        << refusal.toStdString();
    // This process is refused the same way.
    ZQStore third;
    try {
        third.Open(m_folder, nullptr);
        ADD_FAILURE() << "opened a store another process holds";
    } catch (const Qelpevent& e) {
        EXPECT_TRUE(e.GetMessage().contains(holder)) << e.Text().toStdString();
    }

    // The holder stops inside its first save: its temporary is live while the
    // other keeps asking, and is neither removed nor replaced.
    first->write("go\n");
    ASSERT_FALSE(WaitFor(first, "paused\n").isEmpty());
    const QStringList live = Temporaries();
    ASSERT_EQ(live.size(), 1) << live.join(' ').toStdString();
    m_out[second].clear();
    for (int asked = 0; asked < 5; ++asked) {
        ASSERT_TRUE(VantroTest::ReadUntil(*second, m_out[second], "refused: ")) << m_out[second].toStdString();
        m_out[second].clear();
    }
    EXPECT_EQ(Temporaries(), live);
    first->write("go\n");

    ASSERT_TRUE(first->waitForFinished(60000));
    EXPECT_EQ(first->exitCode(), 0) << m_out[first].toStdString() << first->readAllStandardOutput().toStdString();
    ASSERT_TRUE(second->waitForFinished(60000));
    m_out[second] += second->readAllStandardOutput();
    EXPECT_EQ(second->exitCode(), 0) << m_out[second].toStdString();
    EXPECT_TRUE(m_out[second].contains("saved 9")) << m_out[second].toStdString();
    EXPECT_TRUE(Temporaries().isEmpty());

    // Every bar of both is in the store.
    Reopen();
    m_store->PageInDataset(m_set.GetQelpos());
    for (int month : {3, 4})
        for (int day = 1; day <= 9; ++day)
            EXPECT_DOUBLE_EQ(BarClose(m_set, 2020, month, day), month * 100 + day) << month << "/" << day;
}

TEST_F(TwoWriters, KilledHoldersTemporaryGoesAtTheNextHoldersSave)
{
    QProcess* first = Start(3, false, true);
    ASSERT_FALSE(WaitFor(first, "paused\n").isEmpty());
    const QStringList left = Temporaries();
    ASSERT_EQ(left.size(), 1);
    first->kill();
    ASSERT_TRUE(first->waitForFinished(10000));
    // Its lock died with it: this process takes the store, and its lock proves
    // the temporary's writer is gone.
    EXPECT_TRUE(QFile::exists(m_folder + "/Vdeskzqs.Vdeskroot.lock"));
    Reopen();
    m_store->PageInDataset(m_set.GetQelpos());
    AddBar(m_set, 2020, 5, 1, 501);
    m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
    m_store->Save();
    EXPECT_TRUE(Temporaries().isEmpty());
    Reopen();
    m_store->PageInDataset(m_set.GetQelpos());
    EXPECT_DOUBLE_EQ(BarClose(m_set, 2020, 5, 1), 501);
    EXPECT_DOUBLE_EQ(BarClose(m_set, 2020, 3, 1), 0) << "the killed save never happened";
}

} // namespace ZQStoreTwoWritersTest
