// The personal store's tree rules: new names, paste names, exchange files,
// the size text, stock details and the monitors' settings.
#include "MonitorSettings.h"
#include "PStoreItems.h"

#include "Qelpevent.h"
#include "StoredBar.h"
#include "VantroMgr.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// DovraField acts as a handle to a node: a copy, even a const one, still reaches the same item, so
// what is declared through f shows up under parent. The kind is not a data value but the mere
// presence of a named attribute.
DovraField Folder(const DovraField& parent, const QString& name)
{
    const DovraField f = parent.DeclareItem(name);
    f.r_Attr().DeclareItem(PStoreKey::Folder);
    return f;
}

// Sets only the $DataSet mark, without OHLCv, Event or Shade. That is enough for paste, import and
// export, but a test that needs a type text has to add the second attribute itself.
DovraField DataSet(const DovraField& parent, const QString& name)
{
    const DovraField d = parent.DeclareItem(name);
    d.r_Attr().DeclareItem(PStoreKey::DataSet);
    return d;
}

// Keeps child order, so comparing with a list also checks where new items were put, not just which
// names exist.
QStringList Names(const DovraField& parent)
{
    QStringList names;
    for (int i = 0; i < parent.GetCount(); ++i)
        names << parent.Child(i).GetName();
    return names;
}

} // namespace

TEST(PStoreItems, NewItemsTakeTheFirstFreeOfTenNames)
{
    DovraField root(QStringLiteral("Mine"));
    DovraField made = PStore_NewItem(nullptr, root, PSKind::DataSet);
    ASSERT_TRUE(made);
    EXPECT_EQ(made.GetName(), QStringLiteral("OHLCvItem"));
    // A new price set needs two marks: $DataSet for the kind and OHLCv for its type.
    EXPECT_TRUE(made.r_Attr().Exists(PStoreKey::DataSet));
    EXPECT_TRUE(made.r_Attr().Exists(PStoreKey::OHLCv));
    // The plain name counts as the first of the ten; the suffixes (0) to (8) are the other nine,
    // tried in order.
    EXPECT_EQ(PStore_NewItem(nullptr, root, PSKind::DataSet).GetName(), QStringLiteral("OHLCvItem(0)"));
    // The base name depends on the kind, so the two price sets above use up none of the trade
    // set's names.
    EXPECT_EQ(PStore_NewItem(nullptr, root, PSKind::TradeSet).GetName(), QStringLiteral("Trades"));
    // Not below a data set.
    EXPECT_FALSE(PStore_NewItem(nullptr, made, PSKind::Folder));
    // "Folder" and "Folder(0)".."Folder(8)" taken: nothing is made.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(PStore_NewItem(nullptr, root, PSKind::Folder)) << i;
    // The eleventh request gets an empty field, which tests as false. Callers must check the
    // result before using it.
    EXPECT_FALSE(PStore_NewItem(nullptr, root, PSKind::Folder));
    EXPECT_EQ(Names(root).back(), QStringLiteral("Folder(8)"));
}

TEST(PStoreItems, PasteNamesCopiesAndSkipsForeignItems)
{
    DovraField root(QStringLiteral("Mine"));
    const DovraField target = Folder(root, QStringLiteral("F"));
    DataSet(target, QStringLiteral("A"));
    DataSet(target, QStringLiteral("A - Copy"));
    DovraField clip(QStringLiteral("ZAZezoz"));
    DataSet(clip, QStringLiteral("A"));
    clip.DeclareItem(QStringLiteral("Loose"));   // no kind: skipped
    DataSet(clip, QStringLiteral("B"));
    // The result counts the items pasted, not those offered: A and B out of three.
    EXPECT_EQ(PStore_Paste(nullptr, target, clip), 2);
    // A is taken, and so is "A - Copy", so the pasted A becomes "A - Copy(1)"; this numbering
    // starts at 1, unlike the (0) of new items. B meets no clash and keeps its name.
    EXPECT_EQ(Names(target), QStringList({"A", "A - Copy", "A - Copy(1)", "B"}));
}

TEST(PStoreItems, ExchangeImportCheckTheFileAndGiveUniqueNames)
{
    DovraField root(QStringLiteral("Mine"));
    const DovraField target = Folder(root, QStringLiteral("F"));
    DataSet(target, QStringLiteral("ABC"));
    // The import looks at both the root's name and its data. The items below are added with
    // PushBack because DeclareItem returns an existing item of the same name, so it could not
    // build the duplicate.
    DovraField exchange(PStoreKey::Exchange, DovraData(QStringLiteral("zazezoz")));
    // A file may hold two items of one name; each gets its own.
    for (int i = 0; i < 2; ++i)
        exchange.r_Desc().PushBack(QStringLiteral("ABC")).r_Attr().DeclareItem(PStoreKey::DataSet);
    exchange.DeclareItem(QStringLiteral("T")).r_Attr().DeclareItem(PStoreKey::TradeSet);   // skipped
    const QString module = QStringLiteral("CZAZezozView::OnItemImport");
    EXPECT_EQ(PStore_ImportExchange(nullptr, target, exchange, module), 2);
    // The target's own ABC stays untouched. The first import becomes ABC(0), and the second must
    // see that name as taken too, which makes it ABC(1). Names are therefore checked against the
    // growing target, not against its state at the start.
    EXPECT_EQ(Names(target), QStringList({"ABC", "ABC(0)", "ABC(1)"}));

    // Each case spoils the root in its own way and expects its own message, so the two checks can
    // be told apart.
    const struct {
        const char* name;
        QString rootName, value, message;
    } refusals[] = {
        {"another kind's chunk", PStoreKey::Exchange, QStringLiteral("DEDuviv"),
         QStringLiteral("Dataset import file not .Vdesk#Dataset compatible chunk")},
        {"another root", QStringLiteral("Other"), QStringLiteral("ZAZezoz"),
         QStringLiteral("Dataset import file not Personnel Data Store compatible")},
    };
    for (const auto& r : refusals) {
        DovraField bad(r.rootName, DovraData(r.value));
        // The item itself is a proper data set, so a refusal can only come from the root.
        DataSet(bad, QStringLiteral("X"));
        try {
            PStore_ImportExchange(nullptr, target, bad, module);
            ADD_FAILURE() << r.name << " was taken";
        } catch (const Qelpevent& e) {
            EXPECT_TRUE(e.Text().contains(r.message)) << r.name << ": " << e.Text().toStdString();
        }
        // Still ABC, ABC(0) and ABC(1): the file has to be refused before anything is added to the
        // target.
        EXPECT_EQ(target.GetCount(), 3) << r.name;
    }
}

TEST(PStoreItems, ExportWritesAFileTheImportReadsBack)
{
    // The directory and the exported file are removed when dir goes out of scope.
    QTemporaryDir dir;
    DovraField root(QStringLiteral("Mine"));
    const DovraField set = DataSet(root, QStringLiteral("XYZ"));
    set.DeclareItem(QStringLiteral("Description")).r_data() = DovraData(QStringLiteral("bars"));
    const QString path = dir.filePath(QStringLiteral("x.Vdesk#Dataset"));
    PStore_ExportExchangeFile(set, path);
    const DovraField target = Folder(root, QStringLiteral("In"));
    EXPECT_EQ(PStore_ImportExchangeFile(nullptr, target, path, QStringLiteral("m")), 1);
    // Reading a child's data by its backslash path shows that the whole subtree went through the
    // file, not just the item's name and kind.
    EXPECT_EQ(target.SelectObject(QStringLiteral("XYZ\\Description")).r_data().c_wstr(), QStringLiteral("bars"));
}

TEST(PStoreItems, SizeText)
{
    // Units are decimal and there is no Kbytes step: 999999 is still written in bytes, and one
    // more gives 1.000 Mbytes.
    EXPECT_EQ(PStore_SizeText(999999), QStringLiteral("999999 bytes"));
    EXPECT_EQ(PStore_SizeText(1000000), QStringLiteral("1.000 Mbytes"));
    EXPECT_EQ(PStore_SizeText(1000000000), QStringLiteral("1.000 Gbytes"));
}

TEST(PStoreItems, KindTextsOfThePropertyLists)
{
    DovraField root(QStringLiteral("Mine"));
    // Declares an item under root with the given attributes and no data, so the text can depend
    // only on which marks are present.
    auto with = [&](const char* name, std::initializer_list<const char*> attributes) {
        const DovraField item = root.DeclareItem(QString::fromLatin1(name));
        for (const char* a : attributes)
            item.r_Attr().DeclareItem(QString::fromLatin1(a));
        return item;
    };
    // For data sets the text comes from the second attribute; $DataSet alone gives "Unknown". An
    // empty field is allowed and gives "NULL".
    const struct {
        const char* name;
        DovraField item;
        const char* text;
    } cases[] = {
        {.name = "none", .item = DovraField(), .text = "NULL"},
        {.name = "root", .item = root, .text = "Root"},
        {.name = "folder", .item = with("f", {"$Folder"}), .text = "Folder"},
        {.name = "trade set (no $DataSet)", .item = with("t", {"$TradeSet"}), .text = "Unknown"},
        {.name = "price data set", .item = with("o", {"$DataSet", "OHLCv"}), .text = "OHLCv"},
        {.name = "event data set", .item = with("e", {"$DataSet", "Event"}), .text = "Events"},
        {.name = "shade data set", .item = with("s", {"$DataSet", "Shade"}), .text = "Shades"},
        {.name = "data set of no kind", .item = with("u", {"$DataSet"}), .text = "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PStore_KindText(c.item), QString::fromLatin1(c.text)) << c.name;
}

TEST(PStoreItems, PropertyRowsOfTheStoreADataSetAndAShadeSet)
{
    auto rows = [](const PStorePropList& list) {
        QStringList out;
        for (const PStorePropRow& r : list.rows)
            out << r.name + "=" + r.value;
        return out;
    };
    const PStorePropList store = PStore_StoreProps(QStringLiteral("/d/Mine.Vdeskpds"), 1500000);
    EXPECT_EQ(store.heading, QStringLiteral("Personnel Data Space"));
    EXPECT_EQ(rows(store), (QStringList{"Filename=/d/Mine.Vdeskpds", "Size=1.500 Mbytes"}));

    DovraField root(QStringLiteral("Mine"));
    const DovraField set = DataSet(Folder(root, QStringLiteral("F")), QStringLiteral("ABC"));
    set.r_Attr().DeclareItem(PStoreKey::OHLCv);
    // Rows without a value are left out: there is no Description, From or To yet, while Items is
    // shown even at 0.
    EXPECT_EQ(rows(PStore_DataSetProps(set)), (QStringList{"Path=Mine\\F\\ABC", "Type=OHLCv", "Items=0"}))
        << "no dates without bars";
    set.DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("Mine too")));
    // Tuesday 2 and Friday 5 January 2024.
    for (int ymd : {20240102, 20240105})
        set.DeclareItem(QStringLiteral("Y2024")).DeclareItem(QStringLiteral("M01"))
            .DeclareItem(QString::asprintf("D%02d", ymd % 100))
            .r_data() = DovraData(StoredBar_Encode(StoredBar_Make(ymd, 1, 2, 0.5, 1.5, 100)), DovraType_Bars);
    // Both dates share one Y2024 and M01, since DeclareItem finds them again on the second round;
    // 20240102 % 100 gives D02. Items=2 counts the bars, so the Description child is not included.
    const PStorePropList list = PStore_DataSetProps(set);
    EXPECT_EQ(list.heading, QStringLiteral("ZAZezoz Dataset - ABC"));
    const QStringList got = rows(list);
    // Must be an ASSERT, because got[6] is read below.
    ASSERT_EQ(got.size(), 7) << got.join(", ").toStdString();
    EXPECT_EQ(got.mid(0, 6), (QStringList{"Path=Mine\\F\\ABC", "Type=OHLCv", "Description=Mine too", "From=2024-01-02",
                                          "To=2024-01-05", "Items=2"}));
    // "Period Units=" is 13 characters long, so a longer row means the value is not empty; its
    // wording is left open.
    EXPECT_TRUE(got[6].startsWith("Period Units=") && got[6].size() > 13) << got[6].toStdString();
    EXPECT_TRUE(PStore_DataSetProps(root).heading.isEmpty()) << "the root is no data set";
    EXPECT_TRUE(PStore_ShadeSetProps(set).heading.isEmpty()) << "a data set is no shade set";

    const DovraField shades = root.DeclareItem(QStringLiteral("Bands"));
    shades.r_Attr().DeclareItem(PStoreKey::ShadeSet);
    // A shade set keeps its description among the attributes, whereas the data set above has it as
    // a child item.
    shades.r_Attr().DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("Ranges")));
    const PStorePropList shadeList = PStore_ShadeSetProps(shades);
    EXPECT_EQ(shadeList.heading, QStringLiteral("ZAZezoz Shadeset - Bands"));
    EXPECT_EQ(rows(shadeList), (QStringList{"Path=Mine\\Bands", "Type=Unknown", "Description=Ranges"}));
}

TEST(PStoreItems, MonitorJobsFollowTheGroups)
{
    DovraField root(QStringLiteral("Mine"));
    MonitorJob job;
    EXPECT_FALSE(PStore_MonitorJob(root, 0, job)) << "no Config";
    // The settings hang on the root's attributes, not among its children, so they do not appear as
    // store items.
    const DovraField config = root.r_Attr().DeclareItem(PStoreKey::Config);
    const DovraField eod = config.DeclareItem(QStringLiteral("BulkOHLCvEoD"));
    eod.DeclareItem(QStringLiteral("Wildcard4EoD")).r_data() = DovraData(QStringLiteral("*.txt"));
    eod.DeclareItem(QStringLiteral("DownloadDir")).r_data() = DovraData(QStringLiteral("/tmp/in"));
    eod.DeclareItem(QStringLiteral("LastUpdate")).r_data() = DovraData(45000.5);
    // A group without "Monitor4Updates" is switched on.
    ASSERT_TRUE(PStore_MonitorJob(root, 0, job));
    EXPECT_EQ(job.folder, QStringLiteral("/tmp/in"));
    // The group has no item for the parsing style, so this is the default.
    EXPECT_EQ(job.parsingStyle, QStringLiteral("StockEasy"));
    EXPECT_EQ(job.lastUpdate, 45000.5);
    // Zero switches the job off even though folder and wildcard are still set.
    eod.DeclareItem(QStringLiteral("Monitor4Updates")).r_data() = DovraData(0);
    EXPECT_FALSE(PStore_MonitorJob(root, 0, job));

    // The merge group's older names move before it is read.
    const DovraField old = config.DeclareItem(QStringLiteral("BulkZAZezoz"));
    old.DeclareItem(QStringLiteral("Wildcard4EoD")).r_data() = DovraData(QStringLiteral("*.Vdeskpds"));
    old.DeclareItem(QStringLiteral("DownloadDir")).r_data() = DovraData(QStringLiteral("/tmp/m"));
    ASSERT_TRUE(PStore_MonitorJob(root, 1, job));
    EXPECT_EQ(job.wildcard, QStringLiteral("*.Vdeskpds"));
    // Asking for job 1 changes the tree: BulkZAZezoz is now BulkZAZezozMerge, with its settings
    // kept.
    EXPECT_TRUE(config.Exists(QStringLiteral("BulkZAZezozMerge")));

    // A restart point written into the group is where the next job starts.
    eod.DeclareItem(QStringLiteral("Monitor4Updates")).r_data() = DovraData(1);
    // Needs the switch set back to 1 just above, or the job read below would be refused. The
    // numbers used are exact in binary, so plain equality holds after the round trip.
    ASSERT_TRUE(MonitorWriteRestart(eod, {.lastUpdate = 45001.0, .seen = MonitorSeen{{"a.txt", 45001.25}}}));
    EXPECT_EQ(eod.SelectItem(QStringLiteral("LastUpdate")).r_data().c_double(), 45001.0);
    ASSERT_TRUE(PStore_MonitorJob(root, 0, job));
    EXPECT_EQ(job.lastUpdate, 45001.0);
    // The list of seen files is stored in the group along with LastUpdate, and both come back with
    // the next job.
    EXPECT_EQ(job.seen, MonitorSeen({{"a.txt", 45001.25}}));
}
