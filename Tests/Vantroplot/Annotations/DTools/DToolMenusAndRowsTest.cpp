/*
 * Compares the context menus and property rows of the drawing tool kinds with tables of expected
 * texts. A table row names a kind code; MakeKind builds a tool of that kind through the registry
 * and attaches it to the pane, then the test opens its popup or binds it to a properties window
 * and compares what is shown, order included. The property tests install one window as the shared
 * default while they run, and call CreatePropList before LatchWithQelpropsWnd. The line-pair kinds
 * also keep reference links in the root's global grid properties, which outlast a single tool's
 * set-up.
 */
#include "DToolTestSupport.h"

#include "Annotations/DTools/GraphDToolFlag.h"
#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "ObjectModel/VantroplotCodes.h"
#include "ObjectModel/VantroplotMenus.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

using namespace DToolTest;

namespace {

// A tool of the kind, built through the kind registry as re-creation builds it.
GraphDTool* MakeKind(Pane& pane, unsigned code)
{
    // A code that is not registered gives null, which the popup and caption tests assert on before
    // they use the tool.
    const SDToolKindEntry* entry = GraphDToolKinds_Find(code);
    if (!entry)
        return nullptr;
    // The registry entry supplies the factory and the kind supplies the tag prefix. The set turns
    // the prefix into a tag not yet in use, so several tools of one kind can sit on the same pane.
    const SDToolKind* kind = DToolKind_Find(DToolItem_e(code));
    auto* tool = dynamic_cast<GraphDTool*>(entry->make(QStringLiteral("DTools"),
                                                       pane.set->GetUniqueItemTag(QString::fromLatin1(kind->prefix))));
    // Form, axes and series are set before Attach, so the tool is fully mapped when it joins the
    // set.
    tool->Attach2Form(pane.form);
    tool->SetMapAxisX(QStringLiteral("Period"));
    tool->SetMapAxisY(QStringLiteral("Price"));
    tool->SetDSeries(QStringLiteral("Price"));
    return pane.Attach(tool);
}

// The texts of a menu's entries, separators as "-".
QStringList PopupEntries(QMenu* menu)
{
    // The menu's order is kept, so comparing two lists checks the position of each entry as well
    // as its text.
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Owns a properties window and makes it the default while the object lives. The destructor body
// runs before `wnd` is freed, so the default is cleared before the window goes. The tests declare
// this object ahead of the Pane, which means the pane and its tools are destroyed first, while the
// window still exists.
struct PropsPane
{
    PropsPane() : wnd(std::make_unique<CQelpropertiesWnd>()) { CQelpropertiesWnd::SetDefaultWnd(wnd.get()); }
    ~PropsPane() { CQelpropertiesWnd::SetDefaultWnd(nullptr); }
    std::unique_ptr<CQelpropertiesWnd> wnd;
};

} // namespace

TEST(DToolMenus, EachKindShowsItsPopupOfTheDrawingToolMenu)
{
    Pane pane;
    // The mask block carries a closing separator because more entries follow it. The tail ends the
    // popup, so its one separator is inside, before the properties entry.
    const QStringList mask = {QStringLiteral("Yearly"), QStringLiteral("Quarterly"), QStringLiteral("Monthly"),
                              QStringLiteral("Weekly"), QStringLiteral("Daily"), QStringLiteral("-")};
    const QStringList tail = {QStringLiteral("Copy"), QStringLiteral("Paste"), QStringLiteral("Delete..."), QStringLiteral("-"),
                              QStringLiteral("Properties...")};
    // The two flags choose the optional blocks of the popup. In this table each kind has exactly
    // one of them: Flip for the retracement, the display mask for the others.
    struct Row { unsigned code; const char* title; const char* edit; bool mask; bool flip; };
    const Row rows[] = {
        {DToolItem_Line, "TrendLines(1)", "Edit Trendline", true, false},
        {DToolItem_FibiVert, "Fibi-Retracements(2)", "Edit Retracement", false, true},
        {DToolItem_SRBar, "SRBars(5)", "Edit SRBar", true, false},
        {DToolItem_PBar, "PBars(6)", "Edit Period Bar", true, false},
        {DToolItem_Tag, "Tags(7)", "Edit Tag", true, false},
        {DToolItem_Wedge, "Wedges(8)", "Edit Wedge", true, false},
        {DToolItem_Flag, "Flags(9)", "Edit Flag", true, false},
        {DToolItem_Channel, "Channel(10)", "Edit Channel", true, false},
        {DToolItem_Circle, "Circle(11)", "Edit Circle", true, false},
        {DToolItem_Ellipse, "Ellipse(12)", "Edit Ellipse", true, false},
        {DToolItem_Block, "Block(13)", "Edit Block", true, false},
    };
    for (const Row& r : rows) {
        GraphDTool* tool = MakeKind(pane, r.code);
        ASSERT_NE(tool, nullptr) << r.title;
        QPoint at(10, 10);
        QMenu* popup = tool->DoContextMenu(nullptr, at);
        ASSERT_NE(popup, nullptr) << r.title;
        EXPECT_EQ(popup->title(), QString::fromLatin1(r.title));
        // The list is built in menu order, separators counted: a trend line gets 2 + 6 + 5 = 13
        // entries and a retracement 2 + 2 + 5 = 9.
        QStringList expected = {QString::fromLatin1(r.edit), QStringLiteral("-")};
        if (r.mask)
            expected += mask;
        if (r.flip)
            expected += QStringList{QStringLiteral("Flip"), QStringLiteral("-")};
        expected += tail;
        EXPECT_EQ(PopupEntries(popup), expected) << r.title;
        // Texts alone do not show which command an entry sends, so the ids are checked as well.
        // Adding 0u turns the constant into an unsigned value for the comparison.
        EXPECT_EQ(VantroAction_Id(popup->actions().first()), 0u + ID_DToolAdjustLimits) << r.title;
        EXPECT_EQ(VantroMenu_FindCommand(popup, ID_DToolShowDaily) != nullptr, r.mask) << r.title;
        EXPECT_EQ(VantroMenu_FindCommand(popup, ID_DToolFlip) != nullptr, r.flip) << r.title;
        EXPECT_NE(VantroMenu_FindCommand(popup, ID_DToolDelete), nullptr) << r.title;
        EXPECT_NE(VantroMenu_FindCommand(popup, ID_DToolProperties), nullptr) << r.title;
        // The same pointer on a second call shows that the tool keeps its popup instead of loading
        // another.
        EXPECT_EQ(tool->DoContextMenu(nullptr, at), popup) << "loaded once per tool";
    }
}

TEST(DToolMenus, TheResourceLeadsWithAPlainEntryThenThirteenPopups)
{
    // The menu is loaded without a Qt parent, so the unique_ptr is what frees it.
    std::unique_ptr<QMenu> menu(Vantroplot_LoadMenu(IDR_DTOOLS_MENU, nullptr));
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    // One plain entry and 13 popups make 14. Another size has to stop the test here, because the
    // loop below indexes up to actions[13].
    ASSERT_EQ(actions.size(), 14);
    EXPECT_EQ(actions[0]->menu(), nullptr);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("DrawingTools(0)"));
    const char* titles[] = {"TrendLines(1)", "Fibi-Retracements(2)", "Fibi-Zones(3)", "Fibi-Fans(4)", "SRBars(5)",
                            "PBars(6)", "Tags(7)", "Wedges(8)", "Flags(9)", "Channel(10)", "Circle(11)", "Ellipse(12)",
                            "Block(13)"};
    // The plain entry takes place 0, so popup i is action i + 1 and the number in a title equals
    // its action index, such as "SRBars(5)" at actions[5].
    for (int i = 0; i < 13; ++i) {
        ASSERT_NE(actions[i + 1]->menu(), nullptr) << titles[i];
        EXPECT_EQ(actions[i + 1]->menu()->title(), QString::fromLatin1(titles[i]));
    }
    // Zones and fans: no display mask, no flip.
    for (int p : {3, 4}) {
        // By that numbering 3 is Fibi-Zones and 4 is Fibi-Fans. The yearly entry stands for the
        // whole mask block, and finding Paste shows that the popup is not simply empty.
        QMenu* popup = actions[p]->menu();
        EXPECT_EQ(VantroMenu_FindCommand(popup, ID_DToolShowYearly), nullptr);
        EXPECT_EQ(VantroMenu_FindCommand(popup, ID_DToolFlip), nullptr);
        EXPECT_NE(VantroMenu_FindCommand(popup, ID_ObjectPaste), nullptr);
    }
}

TEST(DToolRows, EachKindShowsItsCaptionAndRows)
{
    PropsPane props;
    Pane pane;
    // The texts are compared character by character, so a change of wording in a tool has to be
    // made here too. The order belongs to the kind as well: the tag lists Edit Pen before Draw
    // Pen, the trend line the other way round.
    struct Row { unsigned code; const char* caption; std::vector<std::pair<const char*, const char*>> rows; };
    // (title, description) in the order shown; a heading's description follows its title.
    const Row rows[] = {
        {DToolItem_Line, "Trend Line Drawing Tool",
         {{"Cosmetics", "Pens colors and associated details"}, {"Draw Pen", "Pen used to draw trend line"},
          {"Edit Pen", "Pen used to edit trend line"}}},
        {DToolItem_Channel, "Channel Drawing Tool",
         {{"Cosmetics", "Pens colors and associated details"}, {"Draw Pen", "Pen used to draw upper and lower channel lines"},
          {"Edit Pen", "Pen used to edit channel lines"}, {"Fill Brush", "Brush used to fill internal channel space"}}},
        {DToolItem_Wedge, "Wedge Drawing Tool",
         {{"Cosmetics", "Wedge Pens colors and associated details"}, {"Draw Pen", "Pen used to draw upper and lower wedge lines"},
          {"Edit Pen", "Pen used to edit wedge lines"}, {"Fill Brush", "Brush used to fill internal wedge space"}}},
        {DToolItem_Flag, "Flag Drawing Tool",
         {{"Cosmetics", "Flag Pens colors and associated details"}, {"Draw Pen", "Pen used to draw upper and lower flag lines"},
          {"Edit Pen", "Pen used to edit flag lines"}, {"Fill Brush", "Brush used to fill internal flag space"}}},
        {DToolItem_Tag, "Tag Drawing Tool",
         {{"Cosmetics", "Pens colors and associated details"}, {"Height", "Fixed height of the tag"},
          {"Edit Pen", "Pen used to draw edit tag boundary"}, {"Draw Pen", "Pen used to draw tag boundary"},
          {"Fill Brush", "Brush used to fill the tag"}, {"Text Font", "Font used to generate tag text"},
          {"Content", "Tag contents and associated URL"}, {"Text", "Tag labeling text"},
          {"Reference URL", "Reference URL with direct relationship to chart tag"}}},
        {DToolItem_FibiVert, "Fibonacci Vertical Drawing Tool",
         {{"Cosmetics", "Pens colors and associated details"}, {"Draw Pen", "Pen used to draw upper and lower Fibonacci boundaries"},
          {"Edit Pen", "Pen used to edit upper and lower Fibonacci boundaries"},
          {"Retracements Pen", "Pen used to draw Fibonacci retracement lines"},
          {"Labelling Font", "Font used to label Fibonacci retracement lines"}}},
        {DToolItem_Circle, "Circle Drawing Tool",
         {{"Cosmetics", "Radius, Pens, Brushes and associated details"}, {"Radius", "Fixed radius of cicular shape"},
          {"Draw Pen", "Pen used to draw circular shape boundary"}, {"Edit Pen", "Pen used to draw circular shape edit annotations"},
          {"Fill Brush", "Brush used to fill the circular shape"}, {"Text Font", "Font used to generate circular shape text"},
          {"Shape Text", "Internal shape labeling text"},
          {"Reference URL", "Reference URL with direct relationship to circular shape"}}},
        {DToolItem_Ellipse, "Ellipse Drawing Tool",
         {{"Cosmetics", "Width, Height, Pens, Brushes and associated details"}, {"Height", "Fixed height of ellipse shape"},
          {"Width", "Fixed width of ellipse shape"}, {"Draw Pen", "Pen used to draw ellipse shape boundary"},
          {"Edit Pen", "Pen used to draw ellipse shape edit annotations"}, {"Fill Brush", "Brush used to fill the ellipse shape"},
          {"Text Font", "Font used to generate ellipse shape text"}, {"Shape Text", "Internal shape labeling text"},
          {"Reference URL", "Reference URL with direct relationship to ellipse shape"}}},
        {DToolItem_Block, "Block Drawing Tool",
         {{"Cosmetics", "Width, Height, Pens, Brushes and associated details"}, {"Height", "Fixed height of block shape"},
          {"Width", "Fixed width of block shape"}, {"Draw Pen", "Pen used to draw block shape boundary"},
          {"Edit Pen", "Pen used to draw block shape edit annotations"}, {"Fill Brush", "Brush used to fill the block shape"},
          {"Text Font", "Font used to generate block shape text"}, {"Shape Text", "Internal shape labeling text"},
          {"Reference URL", "Reference URL with direct relationship to block shape"}}},
        {DToolItem_PBar, "Period Bar Drawing Tool",
         {{"Cosmetics", "Pens colors and associated details"}, {"Height", ""},
          {"Draw Pen", "Pen used to draw Period bar normal annotations"}, {"Edit Pen", "Pen used to draw Period bar edit annotations"},
          {"Fill Brush", ""}, {"Text Font", "Font used to generate Period bar text"}, {"Content", "Period content and offsets"},
          {"Upper Text", "Upper or above bar labeling text"}, {"Lower Text", "Lower or below bar labeling text"},
          {"Title Offsets", "Offset that will be used for Label bar title"},
          {"Reference URL", "Reference URL with direct relationship to Period Bar"}}},
        {DToolItem_SRBar, "Support-Resistance Bar Drawing Tool",
         {{"Cosmetics", "Pens colors and associated details"}, {"Height", "Fixed height of the Support-Resistance bar"},
          {"Edit Pen", "Pen used to draw Support-Resistance bar edit boundary"},
          {"Fill Brush", "Brush used to fill the Support-Resistance bar"},
          {"Text Font", "Font used to generate Supprot-Resistance bar text"}, {"Text", "Support-Resistance bar labeling text"},
          {"Title Offset", "Offset that will be used for Support-Resistance bar title"}}},
    };
    for (const Row& r : rows) {
        GraphDTool* tool = MakeKind(pane, r.code);
        ASSERT_NE(tool, nullptr) << r.caption;
        // The list is opened under the tool's GUID, then the tool latches on to the window.
        // Caption and rows are read only after both steps.
        ASSERT_TRUE(props.wnd->CreatePropList(tool, tool->GetItemGUID()));
        EXPECT_EQ(tool->LatchWithQelpropsWnd(props.wnd.get(), nullptr), nullptr);
        EXPECT_EQ(props.wnd->GetComboTag(), QString::fromLatin1(r.caption));
        std::vector<std::pair<QString, QString>> shown;
        // Flattens the rows into one list: a top row, its sub-rows, then the next top row. The
        // trend line gives three pairs: Cosmetics, Draw Pen, Edit Pen. Only two levels are walked,
        // so a row nested deeper would not be seen.
        for (CMFCPropertyGridProperty* top : props.wnd->GetTopRows()) {
            shown.emplace_back(top->GetName(), top->GetDescription());
            for (int i = 0; i < top->GetSubItemsCount(); ++i)
                shown.emplace_back(top->GetSubItem(i)->GetName(), top->GetSubItem(i)->GetDescription());
        }
        // With both sides as vectors of pairs, one comparison catches a missing, extra, renamed or
        // swapped row.
        std::vector<std::pair<QString, QString>> expected;
        for (const auto& [title, description] : r.rows)
            expected.emplace_back(QString::fromLatin1(title), QString::fromLatin1(description));
        EXPECT_EQ(shown, expected) << r.caption;
        // Every value row is bound to the tool's own items.
        for (CMFCPropertyGridProperty* top : props.wnd->GetTopRows())
            for (int i = 0; i < top->GetSubItemsCount(); ++i)
                EXPECT_TRUE(top->GetSubItem(i)->GetBoundField()) << r.caption << " " << top->GetSubItem(i)->GetName().toStdString();
        // The window is shared by all the rows of the table, so its list is emptied before the
        // next tool is bound.
        props.wnd->EmptyPropList();
    }
}

TEST(DToolRows, TitleOffsetChoosesLeftCentreOrRight)
{
    PropsPane props;
    Pane pane;
    auto* bar = MakeKind(pane, DToolItem_SRBar);
    ASSERT_TRUE(props.wnd->CreatePropList(bar, bar->GetItemGUID()));
    bar->LatchWithQelpropsWnd(props.wnd.get(), nullptr);
    // The row is found by its title, and the check that follows guards the dereferences below.
    CMFCPropertyGridProperty* row = props.wnd->FindRow(QStringLiteral("Title Offset"));
    ASSERT_NE(row, nullptr);
    // Each choice is a single bit of its own: 128, 256 or 512. List equality also fixes the order
    // in which the choices are offered.
    const QList<QPair<QString, qint64>> options = {{QStringLiteral("Left"), 128}, {QStringLiteral("Center"), 256},
                                                   {QStringLiteral("Right"), 512}};
    EXPECT_EQ(row->GetOptions(), options);
    // Setting the row's value reaches the tool's property item at once, with no separate apply
    // step. It is read back from the tool, not from the row, which shows that the two are bound.
    EXPECT_TRUE(row->SetValue(QVariant(512u)));
    EXPECT_EQ(bar->r_Props().SelectItem(QStringLiteral("SRBarBMask")).r_data().c_uint(), 512u) << "the row writes the bar's item";
}

TEST(DToolRows, LinePairsKeepAReferenceArticleForTheirKindAndTheButtonsShowIt)
{
    PropsPane props;
    Pane pane;
    struct Row { unsigned code; const char* kind; const char* wiki; };
    const Row rows[] = {
        {DToolItem_Channel, "Channel", "https://en.wikipedia.org/wiki/Price_channels"},
        {DToolItem_Wedge, "Wedge", "https://en.wikipedia.org/wiki/Wedge_pattern"},
        {DToolItem_Flag, "Flag", "https://en.wikipedia.org/wiki/Flag_and_pennant_patterns"},
    };
    // Taken before this test makes its tools. The lookups in the loop go through this same field,
    // so it must refer to the live tree and not to a snapshot.
    const DovraField globals = pane.root->r_GridPropsGlobal();
    for (const Row& r : rows) {
        // The tool is made before the lookup, since the links are expected to be there once a tool
        // of the kind exists.
        GraphDTool* tool = MakeKind(pane, r.code);
        const DovraField links = globals.SelectItem(QStringLiteral("VantroChart"))
                                     .SelectItem(QStringLiteral("OHLCvRefURLs"))
                                     .SelectItem(QString::fromLatin1(r.kind));
        // Stops the test before any link is read from a field that was not found.
        ASSERT_TRUE(links) << r.kind;
        EXPECT_EQ(links.SelectItem(QStringLiteral("Wiki")).r_data().c_wstr(), QString::fromLatin1(r.wiki));
        EXPECT_EQ(links.SelectItem(QStringLiteral("UTube1")).r_data().c_wstr(), QString());
        ASSERT_TRUE(props.wnd->CreatePropList(tool, tool->GetItemGUID()));
        tool->LatchWithQelpropsWnd(props.wnd.get(), nullptr);
        // The window takes over the link of the tool it is showing, so this value must change with
        // each kind in the loop.
        EXPECT_EQ(props.wnd->m_strWikiURL, QString::fromLatin1(r.wiki));
    }
    // A link the user changed is kept; the next tool of the kind does not reset it.
    DovraData wiki = globals.SelectItem(QStringLiteral("VantroChart"))
                         .SelectItem(QStringLiteral("OHLCvRefURLs"))
                         .SelectItem(QStringLiteral("Channel"))
                         .SelectItem(QStringLiteral("Wiki"))
                         .r_data();
    // The assignment has to reach the stored item and not just this variable: the button press at
    // the end depends on the text coming back through the global links.
    wiki = QStringLiteral("javascript:alert(1)");
    // A second channel on the same pane runs the kind's set-up again, this time with a link
    // already stored.
    GraphDTool* again = MakeKind(pane, DToolItem_Channel);
    EXPECT_EQ(wiki.c_wstr(), QStringLiteral("javascript:alert(1)"));
    ASSERT_TRUE(props.wnd->CreatePropList(again, again->GetItemGUID()));
    again->LatchWithQelpropsWnd(props.wnd.get(), nullptr);
    // The capture starts after the latching, so its count covers just the button press.
    QelpeventCapture capture;
    // The stored text has no web scheme, so the press returns false and reports one event instead
    // of opening anything.
    EXPECT_FALSE(props.wnd->OnLinkWiki()) << "only web addresses open";
    EXPECT_EQ(capture.Count(), 1u);
}
