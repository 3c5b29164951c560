// The context popups and property rows of the time zones and the fans.
#include "DToolTestSupport.h"

#include "CQelpropertiesWnd.h"
#include "ObjectModel/VantroplotCodes.h"
#include "ObjectModel/VantroplotMenus.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

using namespace DToolTest;

namespace {

// What one tool kind is expected to show. A single record serves both tests: the first reads popup
// and edit, the second caption and rows.
struct FibiCase
{
    DToolItem_e code;
    const char* popup;
    const char* edit;
    const char* caption;
    std::vector<std::pair<const char*, const char*>> rows;   // (title, description) as shown
};

// The rows are listed in display order, with the group heading first and its members after it. The
// fans have two rows titled Draw Pen that differ only in their description, so rows must be
// matched by position and by both texts, never looked up by title.
const FibiCase kFibiCases[] = {
    {DToolItem_FibiHorz, "Fibi-Zones(3)", "Edit Zone", "Fibonacci Horizontal Drawing Tool",
     {{"Cosmetics", "Pens colors and associated details"},
      {"Draw Pen", "Pen used to draw base line for Fibonacci time line"},
      {"Edit Pen", "Pen used to edit base line for Fibonacci time line"},
      {"Time lines pen", "Pen used to draw Fibonacci time lines or zones"},
      {"Labelling Font", "Font used to label Fibonacci time lines"}}},
    {DToolItem_FibiFans, "Fibi-Fans(4)", "Edit Fan", "Fibonacci Fans Drawing Tool",
     {{"Cosmetics", "Pens colors and associated details"},
      {"Draw Pen", "Pen used to draw upper and lower Fibonacci Fan boundaries"},
      {"Edit Pen", "Pen used to edit upper and lower Fibonacci Fan boundaries"},
      {"Draw Pen", "Pen used to draw Fibonacci Fans retracement lines"},
      {"Labelling Font", "Font used to label Fibonacci retracement lines"}}},
};

} // namespace

// Compares the whole entry list in order, so an added, missing or moved entry fails as well as a
// renamed one.
TEST(DToolFibiRows, ZonesAndFansShowTheirPopupWithoutPeriodUnitsOrFlip)
{
    Pane pane;
    for (const FibiCase& c : kFibiCases) {
        GraphDTool* tool = pane.Attach(pane.CreateKind(c.code));
        QPoint at(10, 10);
        QMenu* popup = tool->DoContextMenu(nullptr, at);
        // Stops the test before the popup is used, and names the kind that gave none.
        ASSERT_NE(popup, nullptr) << c.popup;
        EXPECT_EQ(popup->title(), QString::fromLatin1(c.popup));
        QStringList shown;
        // Separators have no text worth comparing, so they are written as a dash to keep their
        // places in the list checked too.
        for (QAction* a : popup->actions())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        const QStringList expected = {QString::fromLatin1(c.edit), QStringLiteral("-"), QStringLiteral("Copy"),
                                      QStringLiteral("Paste"), QStringLiteral("Delete..."), QStringLiteral("-"),
                                      QStringLiteral("Properties...")};
        EXPECT_EQ(shown, expected) << c.popup;
        // Looks for the two commands by id, which holds whatever label an entry has.
        EXPECT_EQ(VantroMenu_FindCommand(popup, ID_DToolShowDaily), nullptr) << c.popup;
        EXPECT_EQ(VantroMenu_FindCommand(popup, ID_DToolFlip), nullptr) << c.popup;
    }
}

// One window serves both kinds in turn. As the shown rows must equal the current kind's rows
// exactly, any row left over from the zones would fail the fans.
TEST(DToolFibiRows, ZonesAndFansShowTheirCaptionPensAndFont)
{
    // Made before the pane, so it is destroyed after the pane and the tools can still reach it
    // until then.
    auto wnd = std::make_unique<CQelpropertiesWnd>();
    CQelpropertiesWnd::SetDefaultWnd(wnd.get());
    Pane pane;
    for (const FibiCase& c : kFibiCases) {
        GraphDTool* tool = pane.Attach(pane.CreateKind(c.code));
        // The list is created for the tool under its GUID first, and only then is the tool latched
        // to the window; caption and rows are read after both steps.
        ASSERT_TRUE(wnd->CreatePropList(tool, tool->GetItemGUID()));
        EXPECT_EQ(tool->LatchWithQelpropsWnd(wnd.get(), nullptr), nullptr);
        EXPECT_EQ(wnd->GetComboTag(), QString::fromLatin1(c.caption));
        std::vector<std::pair<QString, QString>> shown;
        // Flattens the grid into one list, a top row followed by its direct sub-rows, which is the
        // order the expected rows are written in.
        for (CMFCPropertyGridProperty* top : wnd->GetTopRows()) {
            shown.emplace_back(top->GetName(), top->GetDescription());
            for (int i = 0; i < top->GetSubItemsCount(); ++i)
                shown.emplace_back(top->GetSubItem(i)->GetName(), top->GetSubItem(i)->GetDescription());
        }
        std::vector<std::pair<QString, QString>> expected;
        for (const auto& [title, description] : c.rows)
            expected.emplace_back(QString::fromLatin1(title), QString::fromLatin1(description));
        EXPECT_EQ(shown, expected) << c.caption;
    }
    // The window is registered as a raw pointer, so it is taken back before the unique_ptr
    // destroys it at the end of the test.
    CQelpropertiesWnd::SetDefaultWnd(nullptr);
}
