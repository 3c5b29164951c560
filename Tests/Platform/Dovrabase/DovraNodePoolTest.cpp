// Where items live and what a load counts on their shared parts: slots handed
// out by one thread and freed by another, names and blocks of a refused load.
#include "DovraField.h"
#include "DovraNodeImpl.h"

#include <QtEndian>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace DovraNodePoolTest_detail {

QByteArray Block(int tree, int item)
{
    QByteArray b(56, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char((tree * 31 + item * 7 + i) & 0xff);
    return b;
}

// The image of `content` (a valid image's content changed) with its length
// and both checksums made right again, so that only the parse can refuse it.
QByteArray Resealed(QByteArray image, const QByteArray& content)
{
    image.truncate(32);
    image += content;
    char* h = image.data();
    qToLittleEndian<quint64>(quint64(content.size()), h + 16);
    qToLittleEndian<quint32>(Dovra_detail::Crc32(content.constData(), size_t(content.size())), h + 24);
    qToLittleEndian<quint32>(Dovra_detail::Crc32(h, 28), h + 28);
    return image;
}

} // namespace DovraNodePoolTest_detail

using namespace DovraNodePoolTest_detail;

// Trees made on this thread are checked and freed on another while this one
// goes on making items, in slots that the other frees: a slot handed out twice
// would show as a value of one tree inside another. The first tree lives to
// the end, beside slots freed and taken again many times.
TEST(DovraNodePool, ItemsFreedOnAnotherThreadLeaveLaterItemsWhole)
{
    constexpr int Trees = 30, Items = 20000;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::pair<int, DovraField>> queue;
    bool done = false;
    int wrong = 0, checked = 0;
    auto wrongIn = [](int t, const DovraField& tree) {
        int bad = tree.GetCount() != Items;
        for (int i = 0; i < Items && !bad; i += 3) {
            const DovraField item = tree.Child(i);
            bad += item.r_data().c_blob() != Block(t, i) || item.GetName() != QStringLiteral("I%1").arg(i % 40);
        }
        return bad;
    };
    DovraField first;
    std::thread freer([&] {
        for (;;) {
            std::pair<int, DovraField> job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                ready.wait(lock, [&] { return done || !queue.empty(); });
                if (queue.empty())
                    return;
                job = queue.front();
                queue.pop_front();
            }
            const int bad = wrongIn(job.first, job.second);
            job.second = DovraField();   // the last handle: the tree is freed here
            std::lock_guard<std::mutex> lock(mutex);
            wrong += bad;
            ++checked;
        }
    });
    for (int t = 0; t < Trees; ++t) {
        DovraField tree(QStringLiteral("T%1").arg(t));
        for (int i = 0; i < Items; ++i)
            tree.r_Desc().PushBack(QStringLiteral("I%1").arg(i % 40), DovraData(Block(t, i), 34));
        if (t == 0)
            first = tree;
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.emplace_back(t, tree);
        }
        tree = DovraField();
        ready.notify_one();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ready.notify_one();
    freer.join();
    EXPECT_EQ(checked, Trees);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(wrongIn(0, first), 0);
}

// A load refused after it has read every item drops them again: the names and
// block buffers they shared with items still alive (the source tree, later
// loads) keep their counts, so those items keep their names and bytes.
TEST(DovraNodePool, ARefusedLoadGivesBackWhatItsItemsShared)
{
    DovraField source(QStringLiteral("Src"));
    for (int i = 0; i < 3000; ++i)
        source.r_Desc().PushBack(QStringLiteral("N%1").arg(i % 7), DovraData(Block(1, i), 34));
    const QByteArray image = Dovra_Serialise(source);
    ASSERT_FALSE(image.isEmpty());
    const QByteArray content = image.mid(32);
    struct Case
    {
        const char* name;
        QByteArray image;
        const char* why;
    };
    const Case cases[] = {
        {"a byte left over after the last item", Resealed(image, content + 'x'), "left over"},
        {"the last item's counts cut short", Resealed(image, content.left(content.size() - 3)), "cut short"},
        {"the last item's name out of range", [&] {
             QByteArray c = content;
             // The last item: name, type, flags, permissions, 4-byte size, 56 bytes, two counts.
             qToLittleEndian<quint32>(999, c.data() + c.size() - (4 + 4 + 4 + 56 + 8));
             return Resealed(image, c);
         }(), "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DovraField out;
        QString why;
        for (int round = 0; round < 3; ++round) {
            EXPECT_FALSE(Dovra_Deserialise(c.image, out, &why));
            EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
            DovraField again;
            ASSERT_TRUE(Dovra_Deserialise(image, again));
            EXPECT_EQ(again.Child(2999).r_data().c_blob(), Block(1, 2999));
            EXPECT_EQ(Dovra_Serialise(again), image);
        }
        EXPECT_EQ(source.Child(5).GetName(), QStringLiteral("N5"));
        EXPECT_EQ(Dovra_Serialise(source), image);
    }
}
