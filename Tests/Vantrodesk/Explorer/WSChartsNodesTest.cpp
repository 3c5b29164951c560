// The chart tree as data: kinds and images, the upgrade of older chart nodes,
// names for new and pasted nodes, the exchange file and the size text.
#include "WSChartsNodes.h"

#include "ExplorerTestSupport.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "WSWorkspace.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace WSChartsNodesTest_detail {

using ExplorerTest::addNode;
using ExplorerTest::childNames;

// The names come back in index order, so a comparison with this list checks the order of the
// attributes as well as their presence.
QStringList attrNames(const DovraField& node)
{
    QStringList names;
    for (int i = 0; i < node.r_Attr().Count(); ++i)
        names << node.r_Attr().Item(i).GetName();
    return names;
}

// An exchange file written through the store, with whatever root the case needs.
QString writeExchange(const QTemporaryDir& dir, const QString& file, const QString& rootName, const DovraData& value,
                      const std::function<void(const DovraField&)>& fill)
{
    const QString path = dir.filePath(file);
    // The manager lives only inside this function. A case that reads the file again opens it
    // afresh and sees what was saved, not what is still in memory.
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreateKind));
    DovraField root = mgr->GetRoot();
    // Root name and root value are both parameters because the import checks each of them, and the
    // refusal cases spoil one at a time.
    root.r_name().c_name(rootName);
    root.r_data() = value;
    fill(root);
    // ASSERT_TRUE would not compile here, since it returns without a value and this function
    // returns a QString. A failed save is reported and the path still goes back.
    EXPECT_TRUE(mgr->Save());
    return path;
}

} // namespace WSChartsNodesTest_detail

using WSChartsNodesTest_detail::attrNames;
using WSChartsNodesTest_detail::writeExchange;
using ExplorerTest::addNode;
using ExplorerTest::childNames;

TEST(WSChartsNodes, KindAndImageByKindAttribute)
{
    // One root carries all the rows: a folder needs a parent to count as a folder, so the nodes
    // cannot stand alone.
    DovraField root("Work");
    root.r_Attr().DeclareItem("$Root");
    const struct {
        const char* row;
        QStringList attrs;
        WSNodeKind kind;
        int image;
        // Only the folder row has different images for the two states: 4 collapsed and 5 expanded.
        // The other rows must ignore the flag.
        int imageExpanded;
    } cases[] = {
        {"price chart", {"$Charts"}, WSNodeKind::Chart, 3, 3},
        {"price chart template", {"$Charts", "$Template"}, WSNodeKind::Chart, 9, 9},
        {"point and figure", {"$PFigure"}, WSNodeKind::PFigure, 7, 7},
        {"point and figure template", {"$PFigure", "$Template"}, WSNodeKind::PFigure, 10, 10},
        {"scan", {"$EAscan"}, WSNodeKind::Scan, 8, 8},
        {"folder", {"$Folder"}, WSNodeKind::Folder, 4, 5},
        {"plain item", {}, WSNodeKind::None, 0, 0},
    };
    for (const auto& c : cases) {
        // The row label doubles as the node name, which shows that the kind comes from the
        // attributes and not from the name.
        DovraField node = root.r_Desc().PushBack(c.row);
        // "$Template" is declared after the kind and changes only the image: a price chart goes
        // from 3 to 9 while its kind stays Chart.
        for (const QString& a : c.attrs)
            node.r_Attr().DeclareItem(a);
        EXPECT_EQ(WSCharts_NodeKind(node), c.kind) << c.row;
        EXPECT_EQ(WSCharts_Image(node, false), c.image) << c.row;
        EXPECT_EQ(WSCharts_Image(node, true), c.imageExpanded) << c.row;
    }
    EXPECT_EQ(WSCharts_NodeKind(root), WSNodeKind::Root);
    EXPECT_EQ(WSCharts_Image(root, false), 6);
    // A folder without a parent is no folder.
    DovraField loose("Loose");
    loose.r_Attr().DeclareItem("$Folder");
    EXPECT_EQ(WSCharts_NodeKind(loose), WSNodeKind::None);
    // A default-made field refers to no node and must give None, so callers may ask for the kind
    // without testing the field first.
    EXPECT_EQ(WSCharts_NodeKind(DovraField()), WSNodeKind::None);
}

TEST(WSChartsNodes, UpgradeMovesOldChildrenToAttributesAndFlattensViewList)
{
    DovraField root("Work");
    DovraField chart = addNode(root, "BHP", "$Charts");
    chart.r_Desc().PushBack("Description", DovraData("Big miner"));
    chart.r_Desc().PushBack("DataSetPath", DovraData("ASX\\BHP"));
    chart.r_Desc().PushBack("CopyrightStamp", DovraData("(c)"));
    DovraField viewList = chart.r_Desc().PushBack("ViewList");
    // The view state starts two levels below the chart, inside ViewList, and must end up as an
    // attribute of the chart itself.
    viewList.r_Desc().PushBack("CVantroOHLCvView", DovraData(7));
    viewList.r_Desc().PushBack("PriceChart", DovraData("Candles"));
    viewList.r_Desc().PushBack("Volume", DovraData(1));

    EXPECT_TRUE(WSCharts_UpgradeChartNode(chart));
    // ViewList's entries now sit under the node; the view state became an attribute.
    EXPECT_EQ(childNames(chart), QStringList({"PriceChart", "Volume"}));
    EXPECT_EQ(attrNames(chart),
              QStringList({"$Charts", "Description", "CopyrightStamp", "DataSetPath", "CVantroOHLCvView"}));
    EXPECT_EQ(chart.r_Attr().SelectItem("Description").r_data().c_wstr(), "Big miner");
    // The value must keep its type on the way: it was stored as the integer 7 and is read back as
    // an integer.
    EXPECT_EQ(chart.r_Attr().SelectItem("CVantroOHLCvView").r_data().c_int(), 7);
    EXPECT_EQ(chart.SelectItem("PriceChart").r_data().c_wstr(), "Candles");
    // A second run finds nothing to do.
    EXPECT_FALSE(WSCharts_UpgradeChartNode(chart));
}

TEST(WSChartsNodes, UpgradeKeepsAChildWhoseAttributeExists)
{
    DovraField root("Work");
    DovraField chart = addNode(root, "BHP", "$Charts");
    chart.r_Attr().DeclareItem("Description", DovraData("new"));
    chart.r_Desc().PushBack("Description", DovraData("old"));
    chart.r_Attr().DeclareItem("CVantroOHLCvView", DovraData(1));
    // Here the view state sits directly under the chart instead of in ViewList, so the rule is
    // checked without the flattening step.
    chart.r_Desc().PushBack("CVantroOHLCvView", DovraData(2));
    WSCharts_UpgradeChartNode(chart);
    EXPECT_EQ(chart.r_Attr().SelectItem("Description").r_data().c_wstr(), "new");
    // Attribute and child both survive with their own values. The upgrade neither overwrites the
    // newer text nor drops the older one.
    EXPECT_EQ(chart.SelectItem("Description").r_data().c_wstr(), "old");
    EXPECT_EQ(chart.r_Attr().SelectItem("CVantroOHLCvView").r_data().c_int(), 1);
    EXPECT_EQ(chart.SelectItem("CVantroOHLCvView").r_data().c_int(), 2);
}

TEST(WSChartsNodes, NewFolderNameTakesTheFirstFreeOfTen)
{
    DovraField parent("Parent");
    EXPECT_EQ(WSCharts_NewFolderName(parent), "Folder");
    addNode(parent, "Folder", "$Folder");
    addNode(parent, "folder(0)", "$Folder");   // names compare ignoring case
    // "Folder" is taken and "folder(0)" blocks the number 0, so the search stops at 1.
    EXPECT_EQ(WSCharts_NewFolderName(parent), "Folder(1)");
    // With "Folder" and "folder(0)" already there, the numbers 1 to 8 bring the taken names to
    // ten, which is all the search tries.
    for (int i = 1; i <= 8; ++i)
        addNode(parent, QStringLiteral("Folder(%1)").arg(i), "$Folder");
    // An empty name means that none is free. A caller has to test for it before creating the
    // folder.
    EXPECT_EQ(WSCharts_NewFolderName(parent), QString());
}

TEST(WSChartsNodes, PasteNamesCountUpFromCopy)
{
    DovraField parent("Parent");
    EXPECT_EQ(WSCharts_PasteName(parent, "BHP"), "BHP");
    addNode(parent, "BHP", "$Charts");
    EXPECT_EQ(WSCharts_PasteName(parent, "BHP"), "BHP - Copy");
    addNode(parent, "BHP - Copy", "$Charts");
    EXPECT_EQ(WSCharts_PasteName(parent, "BHP"), "BHP - Copy(1)");
    addNode(parent, "BHP - Copy(1)", "$Charts");
    // The lower-case name collides with "BHP", "BHP - Copy" and "BHP - Copy(1)" in turn, so it
    // gets number 2. The result keeps the spelling that was asked for.
    EXPECT_EQ(WSCharts_PasteName(parent, "bhp"), "bhp - Copy(2)");
}

TEST(WSChartsNodes, PasteTakesOnlyTreeNodesOfTheClip)
{
    DovraField target("Target");
    addNode(target, "BHP", "$Charts");
    DovraField clip("WSCharts");
    addNode(clip, "BHP", "$Charts").r_Attr().DeclareItem("DataSetPath", DovraData("ASX\\BHP"));
    // A clip child without a kind attribute is no tree node: it is neither pasted nor counted.
    addNode(clip, "Config", "");
    addNode(clip, "Scan", "$EAscan");
    // The result counts pasted nodes, 2 of the 3 in the clip.
    EXPECT_EQ(WSCharts_PasteChildren(target, clip, nullptr), 2);
    EXPECT_EQ(childNames(target), QStringList({"BHP", "BHP - Copy", "Scan"}));
    // A node renamed on pasting still brings its attributes along.
    EXPECT_EQ(target.SelectItem("BHP - Copy").r_Attr().SelectItem("DataSetPath").r_data().c_wstr(), "ASX\\BHP");
}

TEST(WSChartsNodes, ExportImportRoundTripSkipsScans)
{
    QTemporaryDir dir;
    DovraField ws("Work");
    DovraField folder = addNode(ws, "Miners", "$Folder");
    DovraField chart = addNode(folder, "BHP", "$Charts");
    chart.r_Attr().DeclareItem("DataSetPath", DovraData("ASX\\BHP"));
    chart.r_Desc().PushBack("PriceChart", DovraData("Candles"));
    // This scan lies inside the exported folder, unlike the loose one added to the mixed file
    // below, and the two are treated differently on import.
    addNode(folder, "Scan", "$EAscan");

    const QString path = dir.filePath("Miners.Vdeskws#Chart");
    WSCharts_ExportNode(folder, path);
    {
        std::unique_ptr<VantroMgr> file(VantroMgr::Factory(path, VantroMgr::ModeOpen));
        ASSERT_TRUE(file);
        // Root name and text value together mark the file as a chart exchange file. The import
        // tests both, so the export has to write both.
        EXPECT_EQ(file->GetRootname(), "Vdeskws");
        EXPECT_EQ(file->GetRoot().r_data().c_type(), DovraType_WStr);
        EXPECT_EQ(file->GetRoot().r_data().c_wstr(), "Charts");
        EXPECT_EQ(childNames(file->GetRoot()), QStringList({"Miners"}));
    }
    // A folder comes back whole (its own scan included); a scan at the top does not.
    const QString mixed = writeExchange(dir, "Mixed.Vdeskws#Chart", "vdeskws", DovraData("Charts"), [&](const DovraField& r) {
        // The root of this file is spelt "vdeskws" in lower case and is still accepted, so the
        // root name is compared without regard to case.
        r.Append(folder);
        r.Append(chart);
        addNode(r, "Loose scan", "$EAscan");
        addNode(r, "P&F", "$PFigure");
    });
    DovraField target("Target");
    addNode(target, "BHP", "$Charts");
    // Four nodes lie under the root, and the loose scan is left out of the count.
    EXPECT_EQ(WSCharts_ImportFile(mixed, target, nullptr), 3);
    // The target already has a "BHP". An import resolves the clash with a number, "BHP(0)", where
    // a paste would give "BHP - Copy".
    EXPECT_EQ(childNames(target), QStringList({"BHP", "Miners", "BHP(0)", "P&F"}));
    EXPECT_EQ(childNames(target.SelectItem("Miners")), QStringList({"BHP", "Scan"}));
    // Comparing the serialised forms goes beyond the child names checked above and would also show
    // a lost attribute or value.
    EXPECT_EQ(Dovra_Serialise(target.SelectItem("Miners")), Dovra_Serialise(folder));
}

TEST(WSChartsNodes, ImportRefusesFilesOfAnotherKind)
{
    QTemporaryDir dir;
    // Each file holds a chart that could be imported, so only the root name or the root value can
    // be the reason for a refusal.
    const auto withChart = [](const DovraField& r) { addNode(r, "BHP", "$Charts"); };
    const struct {
        const char* row;
        QString root;
        DovraData value;
        QString message;
    } cases[] = {
        {"foreign root", "Workspace", DovraData("Charts"), "Import file not Vdeskws compatible"},
        {"store of another kind", "Vdeskws", DovraData("ZAZezoz"), "Import file not .Vdeskws#Chart compatible chunk"},
        {"value not text", "Vdeskws", DovraData(5), "Import file not .Vdeskws#Chart compatible chunk"},
    };
    for (const auto& c : cases) {
        const QString path = writeExchange(dir, QString::fromLatin1(c.row) + ".Vdeskws#Chart", c.root, c.value, withChart);
        // The bytes are taken before the import runs, for the comparison after it.
        const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        DovraField target("Target");
        try {
            WSCharts_ImportFile(path, target, nullptr);
            // Reached only when nothing was thrown. It records the failure and the loop goes on to
            // the next row.
            ADD_FAILURE() << c.row << ": accepted";
        } catch (const Qelpevent& e) {
            EXPECT_EQ(e.GetMessage(), c.message) << c.row;
            EXPECT_EQ(e.GetModule(), "CWSChartsView::OnItemImport") << c.row;
        }
        // The checks must come before the first node is copied, so a refused file leaves no
        // partial import behind.
        EXPECT_EQ(target.GetCount(), 0) << c.row;
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), before) << c.row << ": the file is never written";
    }
    // Not a store at all: the store's own error.
    QFile junk(dir.filePath("junk.Vdeskws#Chart"));
    junk.open(QIODevice::WriteOnly);
    junk.write("not a store");
    // Closing flushes the text to disk before the import opens the file under the same name.
    junk.close();
    DovraField target("Target");
    EXPECT_THROW(WSCharts_ImportFile(junk.fileName(), target, nullptr), Qelpevent);
    EXPECT_EQ(target.GetCount(), 0);
}

TEST(WSChartsNodes, SizeTextByMagnitude)
{
    // Units are decimal, and the raw byte count picks the unit before any rounding. So 999999999
    // stays in Mbytes and rounds up to 1000.000, while one byte more gives 1.000 Gbytes. Below
    // 1000000 the count is shown exactly.
    const struct {
        quint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {999999, "999999 bytes"},
        {1000000, "1.000 Mbytes"},
        {2345678, "2.346 Mbytes"},
        {999999999, "1000.000 Mbytes"},
        {1000000000, "1.000 Gbytes"},
        {1500000000, "1.500 Gbytes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WSCharts_SizeText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}
