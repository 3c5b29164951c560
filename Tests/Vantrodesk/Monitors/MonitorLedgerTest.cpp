// The ledger that keeps a monitor's entries beside its store: every point
// stored reads back as it was stored, whatever was appended or cut after it;
// a ledger that is not whole reads as no entries; and the point a settings
// group keeps names the ledger instead of carrying its entries.
#include "MonitorLedger.h"
#include "MonitorSettings.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string Text(const std::optional<MonitorSeen>& seen)
{
    if (!seen)
        return "(no entries)";
    QStringList lines;
    for (auto it = seen->cbegin(); it != seen->cend(); ++it)
        lines << it.key() + QStringLiteral(" @ ") + QString::number(it.value(), 'f', 9);
    lines.sort();
    return lines.join(u'\n').toStdString();
}

// Each step writes the entries as a worker's pass leaves them; every point
// written so far reads back as written, and the last one's ledger grew by what
// changed only.
TEST(MonitorLedger, EveryPointReadsAsItWasWritten)
{
    struct Step {
        const char* title;
        MonitorSeen entries;
    };
    const Step steps[] = {
        {"two files counted", {{"a.txt", 46000.25}, {"b.txt", 46000.5}}},
        {"one more", {{"a.txt", 46000.25}, {"b.txt", 46000.5}, {"c.txt", 46001.0}}},
        {"a file removed", {{"a.txt", 46000.25}, {"c.txt", 46001.0}}},
        {"re-added at its old time", {{"a.txt", 46000.25}, {"b.txt", 46000.5}, {"c.txt", 46001.0}}},
        {"rewritten: a new time", {{"a.txt", 46002.75}, {"b.txt", 46000.5}, {"c.txt", 46001.0}}},
        {"names with a line break, a tab and accents", {{"a.txt", 46002.75}, {"x\ny\t\u00e9\u00e8.txt", 46003.0}}},
        {"every file gone", {}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + "/store.seen";
    MonitorLedgerWriter writer;
    writer.Open(folder, std::nullopt, std::nullopt, MonitorSeen());
    EXPECT_FALSE(QFile::exists(folder)) << "nothing on disk before the first write";
    std::vector<std::pair<MonitorLedgerRef, MonitorSeen>> written;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.title);
        const std::optional<MonitorLedgerRef> ref = writer.Write(step.entries);
        ASSERT_TRUE(ref.has_value());
        written.push_back({*ref, step.entries});
        for (const auto& [at, entries] : written)
            EXPECT_EQ(Text(MonitorLedgerRead(folder, at)), Text(entries));
    }
    // Unchanged entries append nothing.
    const std::optional<MonitorLedgerRef> again = writer.Write(steps[std::size(steps) - 1].entries);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->length, written.back().first.length);
}

// A point stored, then more written that no stored point took (never saved):
// a writer taking up the stored point cuts them; the point reads as stored and
// the later points go on from it.
TEST(MonitorLedger, AWriterTakingUpAPointCutsWhatNoSavedPointTook)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/store.seen";
    const MonitorSeen saved{{"a.txt", 46000.25}, {"b.txt", 46000.5}};
    MonitorLedgerWriter first;
    first.Open(folder, std::nullopt, std::nullopt, saved);
    const std::optional<MonitorLedgerRef> point = first.Write(saved);
    ASSERT_TRUE(point.has_value());
    ASSERT_TRUE(first.Write({{"a.txt", 46000.25}, {"b.txt", 46000.5}, {"unsaved.txt", 46001.0}}).has_value());

    const std::optional<MonitorSeen> held = MonitorLedgerRead(folder, *point);
    ASSERT_EQ(Text(held), Text(saved));
    MonitorLedgerWriter next;
    next.Open(folder, point, held, saved);
    EXPECT_EQ(QFile(folder + '/' + point->name).size(), point->length) << "cut at the stored point";
    const MonitorSeen later{{"a.txt", 46000.25}, {"later.txt", 46002.0}};
    const std::optional<MonitorLedgerRef> after = next.Write(later);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->name, point->name);
    EXPECT_EQ(Text(MonitorLedgerRead(folder, *point)), Text(saved));
    EXPECT_EQ(Text(MonitorLedgerRead(folder, *after)), Text(later));
}

// What cannot be read whole gives no entries, never part of them.
TEST(MonitorLedger, ALedgerNotWholeReadsAsNoEntries)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/store.seen";
    MonitorLedgerWriter writer;
    writer.Open(folder, std::nullopt, std::nullopt, {{"a.txt", 46000.25}});
    const std::optional<MonitorLedgerRef> ref = writer.Write({{"a.txt", 46000.25}, {"b.txt", 46000.5}});
    ASSERT_TRUE(ref.has_value());
    const QString path = folder + '/' + ref->name;
    struct Case {
        const char* title;
        MonitorLedgerRef ref;
    };
    const Case cases[] = {
        {"a name that is not there", {.name = "missing.seen", .length = ref->length}},
        {"a name with a folder", {.name = "../" + ref->name, .length = ref->length}},
        {"longer than the file", {.name = ref->name, .length = ref->length + 1}},
        {"ending inside a record", {.name = ref->name, .length = ref->length - 3}},
        {"shorter than the header", {.name = ref->name, .length = 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(Text(MonitorLedgerRead(folder, c.ref)), "(no entries)");
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write("NotALedger");
    f.close();
    EXPECT_EQ(Text(MonitorLedgerRead(folder, *ref)), "(no entries)") << "another file's header";
}

// A group keeps the ledger's name and length and the unasked entries only; it
// reads back as written, and its entries are the ledger's less the unasked.
TEST(MonitorLedger, TheGroupNamesTheLedgerAndKeepsOnlyTheUnasked)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/store.seen";
    MonitorSeen many;
    for (int i = 0; i < 1000; ++i)
        many.insert(QStringLiteral("f%1.txt").arg(i), 46000.0 + i / 1000.0);
    MonitorLedgerWriter writer;
    writer.Open(folder, std::nullopt, std::nullopt, MonitorSeen());
    const std::optional<MonitorLedgerRef> kept = writer.Write(many);
    ASSERT_TRUE(kept.has_value());
    MonitorLedgerRef ref = *kept;
    ref.unasked = {{"f7.txt", 46000.0 + 7 / 1000.0}, {"f8.txt", 1.0}};   // f8 at another time: rewritten since, not left out

    DovraField group(QStringLiteral("BulkOHLCvEoD"));
    ASSERT_TRUE(MonitorWriteRestart(group, {.lastUpdate = 46000.5, .ledger = ref}));
    EXPECT_FALSE(MonitorWriteRestart(group, MonitorGroupRestart(MonitorReadGroup(group, QString()))))
        << "written again unchanged";
    const DovraField seen = group.SelectItem(QStringLiteral("SeenFiles"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen.GetCount(), 2) << "the unasked only";
    const MonitorGroup read = MonitorReadGroup(group, QString());
    EXPECT_FALSE(read.seen.has_value());
    ASSERT_TRUE(read.ledger.has_value());
    EXPECT_EQ(*read.ledger, ref);
    MonitorSeen want = many;
    want.remove("f7.txt");
    EXPECT_EQ(Text(MonitorLedgerEntries(folder, *read.ledger)), Text(want));
}

}   // namespace
