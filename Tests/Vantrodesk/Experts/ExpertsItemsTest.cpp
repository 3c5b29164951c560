// The advisor map's rules without windows, on real folders: item kinds, the
// listing a map shows, the names a user may give, paste names, and disk changes
// that stay inside the mapped folder and never replace a file.
#include "ExpertsItems.h"

#include "ExpertsTestFiles.h"
#include "VantrodeskCodes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ExpertsTest;

namespace {

// "name:kind" per child, depth-first, with folder children in brackets.
QString Listing(const DovraField& node)
{
    // Recursion adds brackets only for a child that has children, so an empty folder prints like a
    // leaf, as "b.pya:Folder". Since the parts keep the node's child order, comparing this string
    // checks order, names and kinds at once.
    QStringList parts;
    for (int i = 0; i < node.GetCount(); ++i) {
        const DovraField c = node.Child(i);
        QString text = c.GetName() + QLatin1Char(':') + EA_ItemKindText(c);
        if (c.GetCount() > 0)
            text += QLatin1Char('[') + Listing(c) + QLatin1Char(']');
        parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(ExpertsItems, KindsAskMapBeforeFolderAndTheTypeTextFollowsThem)
{
    // A tree built by hand, with no disk behind it: the kind comes from attributes alone. "Charts"
    // carries both the Map and the Folder attribute, so its row passes only while the map test
    // runs before the folder test.
    DovraField root(QStringLiteral("Map"));
    DovraField map = root.DeclareItem(QStringLiteral("Charts"));
    map.r_Attr().DeclareItem(EAKey::Map);
    map.r_Attr().DeclareItem(EAKey::Folder);
    DovraField folder = map.DeclareItem(QStringLiteral("sub"));
    folder.r_Attr().DeclareItem(EAKey::Folder);
    DovraField script = folder.DeclareItem(QStringLiteral("a.PYA"));
    script.r_Attr().DeclareItem(EAKey::Script);
    const DovraField other = root.DeclareItem(QStringLiteral("loose"));

    struct Row { const char* name; DovraField node; EAKind kind; const char* text; };
    const Row rows[] = {
        {"void", DovraField(), EAKind::None, "NULL"},
        {"root", root, EAKind::Root, "Root"},
        {"map (also a folder)", map, EAKind::Map, "Map"},
        {"folder", folder, EAKind::Folder, "Folder"},
        {"script", script, EAKind::Script, "Script"},
        {"other", other, EAKind::Other, "Unknown"},
    };
    // Kind and text are checked on the same node, so a new kind needs its text as well. The void
    // node is a valid argument and gives None with the text "NULL".
    for (const Row& r : rows) {
        EXPECT_EQ(EA_KindOf(r.node), r.kind) << r.name;
        EXPECT_EQ(EA_ItemKindText(r.node), QString::fromLatin1(r.text)) << r.name;
    }
    EXPECT_TRUE(EA_IsScript(script, EA_ChartPatterns()));   // patterns ignore case
    // The same script passes one pattern list and fails the other, so the answer depends on the
    // list handed in. A folder fails even with the default patterns.
    EXPECT_FALSE(EA_IsScript(script, EA_ScanPatterns()));
    EXPECT_FALSE(EA_IsScript(folder));
    // The lookup climbs from the script through "sub" to "Charts", and a map is its own answer.
    // "loose" hangs directly under the root with no map above it, so the result is a void node,
    // which tests as false.
    EXPECT_EQ(EA_MapOf(script), map);
    EXPECT_EQ(EA_MapOf(map), map);
    EXPECT_FALSE(EA_MapOf(other));
}

TEST(ExpertsItems, DragFormatsFollowTheExtensionAndTheDropLimit)
{
    EXPECT_EQ(EA_DragFormat(QStringLiteral("x.pyw")), QString::fromLatin1(ScriptDrop::kPyw));
    EXPECT_EQ(EA_DragFormat(QStringLiteral("x.pya")), QString::fromLatin1(ScriptDrop::kPya));
    EXPECT_EQ(EA_DragFormat(QStringLiteral("x.pys")), QString::fromLatin1(ScriptDrop::kPys));
    // An extension with no drop format of its own gives an empty string, which callers must treat
    // as not draggable.
    EXPECT_TRUE(EA_DragFormat(QStringLiteral("x.py")).isEmpty());
    // The length 10 is 9 characters of path plus the closing NUL. It has to be given, because a
    // QByteArray built from a plain C string stops before the NUL and the comparison would miss
    // it.
    EXPECT_EQ(EA_DragBytes(QStringLiteral("M\\C\\a.pya")), QByteArray("M\\C\\a.pya\0", 10));
    // The limit counts the terminator: kMaxBytes - 1 letters plus the NUL just fit. One letter
    // more yields empty bytes, not a path cut short, which could name another file.
    EXPECT_EQ(EA_DragBytes(QString(ScriptDrop::kMaxBytes - 1, QLatin1Char('a'))).size(), ScriptDrop::kMaxBytes);
    EXPECT_TRUE(EA_DragBytes(QString(ScriptDrop::kMaxBytes, QLatin1Char('a'))).isEmpty());
}

TEST(ExpertsItems, AnotherKindsMarkerIsRefusedButAnOldMapsFolioMarkIsNot)
{
    const QStringList foreign{QStringLiteral("$Vdeskws"), QStringLiteral("$WSFolio"), QStringLiteral("$ZQStore")};
    // A root with the folio marker and no map beneath it belongs to another kind, so the marker
    // found is returned as the reason.
    DovraField folio(QStringLiteral("Book"));
    folio.r_Attr().DeclareItem(QStringLiteral("$WSFolio"));
    EXPECT_EQ(EA_ForeignMarker(folio, foreign), QStringLiteral("$WSFolio"));

    DovraField oldMap(QStringLiteral("Old"));
    oldMap.r_Attr().DeclareItem(QStringLiteral("$WSFolio"));
    // One child with the Map attribute is what turns the same folio marker from a refusal into a
    // leftover that is tolerated.
    oldMap.DeclareItem(QStringLiteral("Charts")).r_Attr().DeclareItem(EAKey::Map);
    EXPECT_TRUE(EA_ForeignMarker(oldMap, foreign).isEmpty());
    // The exemption covers the folio marker alone. With both markers present the search passes
    // over "$WSFolio", although it comes earlier in the list, and reports "$ZQStore".
    oldMap.r_Attr().DeclareItem(QStringLiteral("$ZQStore"));
    EXPECT_EQ(EA_ForeignMarker(oldMap, foreign), QStringLiteral("$ZQStore"));

    const DovraField plain(QStringLiteral("Plain"));
    EXPECT_TRUE(EA_ForeignMarker(plain, foreign).isEmpty());
}

TEST(ExpertsItems, AMapListsScriptsAndSubFoldersFromDiskDirectoriesFirst)
{
    // The folder mixes what a listing takes with what it leaves out: another extension, a dot
    // file, a __pycache__ folder and a link to a directory outside.
    QTemporaryDir dir, outside;
    PutFile(dir.filePath("b.pya"), "b");
    PutFile(dir.filePath("A.pys"), "a");
    PutFile(dir.filePath("notes.txt"), "n");
    PutFile(dir.filePath(".hidden.pya"), "h");
    PutFile(dir.filePath("z/inner.pyw"), "i");
    PutFile(dir.filePath("__pycache__/c.py"), "c");
    PutFile(outside.filePath("far.pya"), "f");
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath("linkdir")));
    DovraField map(QStringLiteral("Charts"));
    map.r_Attr().DeclareItem(EAKey::Map);
    // An item with no counterpart on disk. The fill has to drop it, not just add to what is there.
    map.DeclareItem(QStringLiteral("stale"));

    // The count covers all levels: "z", "z/inner.pyw", "A.pys" and "b.pya" make 4.
    EXPECT_EQ(EA_FillFromDirectory(map, dir.path()), 4);
    // "z" leads although it is last by name, because folders come before scripts. "A.pys" precedes
    // "b.pya" by name.
    EXPECT_EQ(Listing(map), QStringLiteral("z:Folder[inner.pyw:Script] A.pys:Script b.pya:Script"));
    // Each listed item stores its absolute path as data, for folders as well as scripts, so later
    // disk work needs no path joining.
    EXPECT_EQ(QString(map.SelectItem("b.pya").r_data().c_wstr()), QFileInfo(dir.filePath("b.pya")).absoluteFilePath());
    EXPECT_EQ(QString(map.SelectItem("z").r_data().c_wstr()), QFileInfo(dir.filePath("z")).absoluteFilePath());

    DovraField root(QStringLiteral("Root"));
    root.Append(map);
    // Stripping works from the root down and empties the listing under the map, which is how a
    // listing can be kept out of a saved file.
    EA_StripMaps(root);
    EXPECT_EQ(root.Child(0).GetCount(), 0);
    // A directory that is not there counts as an empty listing: the result is 0 and the map ends
    // without children.
    EXPECT_EQ(EA_FillFromDirectory(map, dir.filePath("missing")), 0);
    EXPECT_EQ(map.GetCount(), 0);
}

TEST(ExpertsItems, AListingAgainKeepsTheItemsThatStayAndFollowsTheOrder)
{
    QTemporaryDir dir;
    PutFile(dir.filePath("b.pya"), "b");
    PutFile(dir.filePath("d.pya"), "d");
    PutFile(dir.filePath("sub/x.pyw"), "x");
    DovraField map(QStringLiteral("Charts"));
    map.r_Attr().DeclareItem(EAKey::Map);
    // Four items: "sub", "sub/x.pyw", "b.pya" and "d.pya". The ASSERT matters because the handles
    // taken next need these items to exist.
    ASSERT_EQ(EA_FillFromDirectory(map, dir.path()), 4);
    // Handles from before the disk changes. The comparisons after the second fill hold only if the
    // fill keeps these very items; a clear and rebuild would give the same names but other items.
    const DovraField b = map.SelectItem("b.pya");
    const DovraField sub = map.SelectItem("sub");
    const DovraField x = sub.SelectItem("x.pyw");

    // One script goes, two come (one sorting before those that stay), one in the folder.
    ASSERT_TRUE(QFile::remove(dir.filePath("d.pya")));
    PutFile(dir.filePath("a.pya"), "a");
    PutFile(dir.filePath("c.pya"), "c");
    PutFile(dir.filePath("sub/w.pyw"), "w");
    // Six now: "sub" with "w.pyw" and "x.pyw", then "a.pya", "b.pya" and "c.pya". New items are
    // slotted in before and between the kept ones, so the order comes from the sort and not from
    // the time of arrival.
    EXPECT_EQ(EA_FillFromDirectory(map, dir.path()), 6);
    EXPECT_EQ(Listing(map), QStringLiteral("sub:Folder[w.pyw:Script x.pyw:Script] a.pya:Script b.pya:Script c.pya:Script"));
    EXPECT_EQ(map.SelectItem("b.pya"), b);
    EXPECT_EQ(map.SelectItem("sub"), sub);
    EXPECT_EQ(sub.SelectItem("x.pyw"), x);

    // A script and a folder of one name are two items; a file that became a folder is a new item.
    ASSERT_TRUE(QFile::remove(dir.filePath("b.pya")));
    // The directory takes over the exact name of the script just removed, so a match by name alone
    // would wrongly reuse the old item.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("b.pya")));
    EA_FillFromDirectory(map, dir.path());
    EXPECT_EQ(Listing(map), QStringLiteral("b.pya:Folder sub:Folder[w.pyw:Script x.pyw:Script] a.pya:Script c.pya:Script"));
    // The handle still refers to the former script item, and the item now found under that name is
    // a different one.
    EXPECT_NE(map.SelectItem("b.pya"), b);
}

TEST(ExpertsItems, AWatchLooksAtTheListedFoldersAndWhereAMissingFolderWillBe)
{
    QTemporaryDir dir, outside;
    PutFile(dir.filePath("scripts/a.pya"), "a");
    PutFile(dir.filePath("scripts/sub/deeper/b.pya"), "b");
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath("scripts/link")));
    // This file is not created on disk. Its path serves as the starting point for the map's
    // relative folder "scripts".
    const QString mapFile = dir.filePath("Advisors.Vdeskpye");
    DovraField root(QStringLiteral("Advisors"));
    DovraField map = root.r_Desc().PushBack(QStringLiteral("Charts"), DovraData(QStringLiteral("scripts")));
    map.r_Attr().DeclareItem(EAKey::Map);
    // The watch names folders with links resolved, so the expected paths must be canonical too; a
    // temporary folder reached through a link would otherwise compare unequal.
    const QString real = QFileInfo(dir.filePath("scripts")).canonicalFilePath();
    EA_FillFromDirectory(map, real);
    // Parents come before their subfolders. "link" is missing because the fill did not list the
    // linked directory.
    EXPECT_EQ(EA_WatchedDirs(map, mapFile), (QStringList{real, real + "/sub", real + "/sub/deeper"}));
    EXPECT_TRUE(EA_WatchedDirs(root, mapFile).isEmpty()) << "the root is no map";

    // A listed folder that is a link now is not named, nor anything below it.
    ASSERT_TRUE(QDir(dir.filePath("scripts/sub")).removeRecursively());
    // No new fill runs here, so the tree still lists "sub" and "deeper". The watch must therefore
    // check each listed folder on disk, and stop descending at the link.
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath("scripts/sub")));
    EXPECT_EQ(EA_WatchedDirs(map, mapFile), QStringList{real});

    // The mapped folder gone, and its parent too: the nearest folder above that is there.
    ASSERT_TRUE(QDir(dir.filePath("scripts")).removeRecursively());
    EXPECT_EQ(EA_WatchedDirs(map, mapFile), QStringList{QFileInfo(dir.path()).canonicalFilePath()});
    // Two levels are missing now, "gone" and "scripts" in it, so the search climbs twice before it
    // reaches the folder of the map file.
    map.r_data() = DovraData(QStringLiteral("gone/scripts"));
    EXPECT_EQ(EA_WatchedDirs(map, mapFile), QStringList{QFileInfo(dir.path()).canonicalFilePath()});
}

TEST(ExpertsItems, EachSortChoiceOrdersAListedLevel)
{
    // Two folders and four scripts; "accessed" is the last read in ms.
    const std::vector<EAEntry> level{
        {.name = "zeta", .folder = true, .accessed = 50},    {.name = "Beta", .folder = true, .accessed = 400},
        {.name = "b.pyw", .folder = false, .accessed = 300}, {.name = "a.pys", .folder = false, .accessed = 100},
        {.name = "C.py", .folder = false, .accessed = 200},  {.name = "a.pya", .folder = false, .accessed = 300},
    };
    // The commands are given as plain numbers. Names compare without regard to case, which puts
    // "Beta" between "b.pyw" and "C.py". By type, ".py" sorts before ".pya", so "C.py" leads the
    // scripts. By access, folders and scripts mix: 400, then the tie at 300 settled by name, then
    // 200, 100 and 50.
    const struct {
        const char* row;
        int command;
        QStringList expected;
    } cases[] = {
        {"group by type: folders, then scripts, by name", 145, {"Beta", "zeta", "a.pya", "a.pys", "b.pyw", "C.py"}},
        {"alphabetical: one run of names", 146, {"a.pya", "a.pys", "b.pyw", "Beta", "C.py", "zeta"}},
        {"by type: folders, then by extension", 147, {"Beta", "zeta", "C.py", "a.pya", "a.pys", "b.pyw"}},
        {"by access: last read first, ties by name", 148, {"Beta", "a.pya", "b.pyw", "C.py", "a.pys", "zeta"}},
        {"an unknown command keeps the default", 0, {"Beta", "zeta", "a.pya", "a.pys", "b.pyw", "C.py"}},
    };
    for (const auto& c : cases) {
        // The ordering works in place, so each case starts from its own copy of the unsorted level
        // and cannot profit from the case before it.
        std::vector<EAEntry> entries = level;
        EA_OrderEntries(entries, EA_OrderOfSortCommand(c.command));
        QStringList names;
        for (const EAEntry& e : entries)
            names << e.name;
        EXPECT_EQ(names, c.expected) << c.row;
    }
}

TEST(ExpertsItems, ANewNameIsOnePlainComponent)
{
    // The length limit is 255 bytes of the encoded name, not 255 characters: 128 times U+00E9 is
    // short as text, but at two bytes each in UTF-8 it makes 256 and is refused.
    struct Row { const char* name; QString text; bool ok; };
    const Row rows[] = {
        {"plain", QStringLiteral("new name.pya"), true},
        {"non-ASCII", QStringLiteral("grün.pya"), true},
        {"empty", QString(), false},
        {"dot", QStringLiteral("."), false},
        {"dot dot", QStringLiteral(".."), false},
        {"slash", QStringLiteral("a/b.pya"), false},
        {"backslash", QStringLiteral("a\\b.pya"), false},
        {"asterisk", QStringLiteral("a*.pya"), false},
        {"caret", QStringLiteral("a^.pya"), false},
        {"NUL", QStringLiteral("a") + QChar(0) + QStringLiteral(".pya"), false},
        {"newline", QStringLiteral("a\n.pya"), false},
        {"255 bytes", QString(255, QLatin1Char('n')), true},
        {"256 bytes", QString(256, QLatin1Char('n')), false},
        {"128 two-byte characters (256 bytes)", QString(128, QChar(0xe9)), false},
    };
    // The function returns the reason for refusing, so an empty string means the name may be used.
    for (const Row& r : rows)
        EXPECT_EQ(EA_NameRefusal(r.text).isEmpty(), r.ok) << r.name;
}

TEST(ExpertsItems, InsideTheMappedFolderIsDecidedOnResolvedFolders)
{
    QTemporaryDir dir, outside;
    QDir().mkpath(dir.filePath("sub"));
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath("out")));
    const QString base = dir.path();
    // The file itself need not exist: no "a.pya" was made here. Its folder is what gets resolved,
    // which lets the rule judge a target before it is written.
    EXPECT_TRUE(EA_InsideDir(dir.filePath("a.pya"), base));
    EXPECT_TRUE(EA_InsideDir(dir.filePath("sub/a.pya"), base));
    // The text of this path begins with the base, yet "sub/../.." leads to the parent of the base.
    // Comparing unresolved strings would let it through.
    EXPECT_FALSE(EA_InsideDir(dir.filePath("sub/../../a.pya"), base));
    EXPECT_FALSE(EA_InsideDir(dir.filePath("out/a.pya"), base));      // a link out of the map
    EXPECT_FALSE(EA_InsideDir(outside.filePath("a.pya"), base));
    // The sibling lies beside the temporary folder, not in it, so QTemporaryDir does not clean it
    // up and the test removes it by hand.
    QDir().mkpath(base + QStringLiteral("x"));
    EXPECT_FALSE(EA_InsideDir(base + QStringLiteral("x/a.pya"), base)); // a sibling sharing the prefix
    QDir(base + QStringLiteral("x")).removeRecursively();
    // An empty base contains nothing. Without this rule an unresolved map folder could match every
    // path.
    EXPECT_FALSE(EA_InsideDir(dir.filePath("a.pya"), QString()));
}

TEST(ExpertsItems, PasteNamesCountUpToNineCopies)
{
    QTemporaryDir dir, from;
    const QString source = from.filePath("s.pya");
    PutFile(source, "src");
    QString tried;
    // The source's own name is free in the target folder, so no copy number is added.
    EXPECT_EQ(EA_PasteDestination(dir.path(), source, &tried), dir.filePath("s.pya"));
    PutFile(dir.filePath("s.pya"), "x");
    EXPECT_EQ(EA_PasteDestination(dir.path(), source), dir.filePath("s - Copy(1).pya"));
    // With "s.pya" already there, this fills all ten candidates: the plain name and the copies 1
    // to 9.
    for (int n = 1; n <= 9; ++n)
        PutFile(dir.filePath(QStringLiteral("s - Copy(%1).pya").arg(n)), "x");
    EXPECT_TRUE(EA_PasteDestination(dir.path(), source, &tried).isEmpty());
    // On failure the out parameter still names the last candidate, which gives an error message
    // something to show.
    EXPECT_EQ(tried, dir.filePath("s - Copy(9).pya"));
}

TEST(ExpertsItems, DiskChangesNeverReplaceAnExistingFile)
{
    QTemporaryDir dir;
    PutFile(dir.filePath("a.pya"), "alpha");
    PutFile(dir.filePath("b.pya"), "beta");
    // The disk functions return a reason, and empty means success; a non-empty result here is the
    // refusal. Both files are read afterwards because a refusal must leave source and target as
    // they were.
    EXPECT_FALSE(EA_RenameNoReplace(dir.filePath("a.pya"), dir.filePath("b.pya")).isEmpty());
    EXPECT_FALSE(EA_CopyNoReplace(dir.filePath("a.pya"), dir.filePath("b.pya")).isEmpty());
    EXPECT_EQ(FileBytes(dir.filePath("a.pya")), "alpha");
    EXPECT_EQ(FileBytes(dir.filePath("b.pya")), "beta");

    EXPECT_TRUE(EA_RenameNoReplace(dir.filePath("a.pya"), dir.filePath("c.pya")).isEmpty());
    EXPECT_EQ(FileBytes(dir.filePath("c.pya")), "alpha");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.pya")));
    // The execute bit is set so that the copy can be seen to carry over permissions as well as
    // content.
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("c.pya"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_TRUE(EA_CopyNoReplace(dir.filePath("c.pya"), dir.filePath("d.pya")).isEmpty());
    EXPECT_EQ(FileBytes(dir.filePath("d.pya")), "alpha");
    EXPECT_TRUE(QFileInfo(dir.filePath("d.pya")).permissions() & QFile::ExeOwner);

    QDir().mkpath(dir.filePath("folder"));
    // Removal is meant for files; a directory is refused and stays, even an empty one.
    EXPECT_FALSE(EA_RemoveFile(dir.filePath("folder")).isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());
    EXPECT_TRUE(EA_RemoveFile(dir.filePath("d.pya")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("d.pya")));
}

// A link or special file in a mapped folder: listed only when it is, links
// resolved, a regular file inside the map; every disk rule resolves the last
// component too.
TEST(ExpertsItems, LinksAndSpecialFilesAreListedOnlyWhenTheyResolveToAScriptInsideTheMap)
{
    QTemporaryDir dir, outside;
    PutFile(dir.filePath("real.pya"), "r");
    PutFile(dir.filePath("sub/deep.pya"), "d");
    PutFile(outside.filePath("victim.txt"), "precious");
    // The name has a script's extension, so the file type is the one thing that can keep it out of
    // the listing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.pya")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(outside.filePath("farpipe")).constData(), 0600), 0);
    // "listed" and "inside" are separate answers: "infifo.pya" resolves to a place inside the map
    // but is no regular file. "dangling.pya" is not inside although its target path would be,
    // since a link that leads nowhere cannot be resolved.
    struct Case {
        const char* name;       // the link's name in the map
        QString target;
        bool listed;
        bool inside;            // resolved whole, it lies inside the map
    } cases[] = {
        {"out.pya", outside.filePath("victim.txt"), false, false},
        {"tofifo.pya", outside.filePath("farpipe"), false, false},
        {"infifo.pya", dir.filePath("pipe.pya"), false, true},
        {"zero.pya", QStringLiteral("/dev/zero"), false, false},
        {"null.pys", QStringLiteral("/dev/null"), false, false},
        {"dangling.pya", dir.filePath("nothing.pya"), false, false},
        {"alias.pya", dir.filePath("real.pya"), true, true},
        {"deep.pyw", dir.filePath("sub/deep.pya"), true, true},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(QFile::link(c.target, dir.filePath(c.name))) << c.name;
    DovraField map(QStringLiteral("Charts"));
    map.r_Attr().DeclareItem(EAKey::Map);
    EA_FillFromDirectory(map, dir.path());
    EXPECT_TRUE(map.SelectItem("real.pya"));
    EXPECT_FALSE(map.SelectItem("pipe.pya")) << "a FIFO is no script";
    // Both rules are checked on the same links, so the listing and the disk operations cannot
    // drift apart in how they treat the last path component.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!map.SelectItem(c.name).IsVoid(), c.listed);
        EXPECT_EQ(EA_InsideDir(dir.filePath(c.name), dir.path()), c.inside);
    }
    // A folder below the map lists by the map's folder: a link to a sibling stays.
    ASSERT_TRUE(QFile::link(dir.filePath("real.pya"), dir.filePath("sub/up.pya")));
    ASSERT_TRUE(QFile::link(outside.filePath("victim.txt"), dir.filePath("sub/away.pya")));
    DovraField folder(QStringLiteral("sub"));
    folder.r_Attr().DeclareItem(EAKey::Folder);
    // The last argument is the boundary. "up.pya" leaves "sub" but stays within the map's folder
    // and is kept, while "away.pya" leaves the map; bounding by "sub" itself would lose both.
    EA_FillFromDirectory(folder, dir.filePath("sub"), EAOrder::GroupByType, dir.path());
    EXPECT_TRUE(folder.SelectItem("up.pya"));
    EXPECT_FALSE(folder.SelectItem("away.pya"));
    // The boundary applies to the folder being listed too, not just to the entries in it.
    EXPECT_EQ(EA_FillFromDirectory(folder, outside.path(), EAOrder::GroupByType, dir.path()), 0) << "a folder outside the map";
    // Copying from a FIFO never waits on it.
    EXPECT_FALSE(EA_CopyNoReplace(dir.filePath("pipe.pya"), dir.filePath("copy.pya")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("copy.pya")));
    EXPECT_EQ(FileBytes(outside.filePath("victim.txt")), QByteArray("precious"));
}
