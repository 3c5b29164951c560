// Each markup kind's popup from the markups' menu: its own popup by position (the plain
// entry at position 0 counted), its entries in order, and the window that asked for it
// as the owner its chosen commands are posted to.
#include "Annotations/Markups/GraphMarkupEvents.h"
#include "Annotations/Markups/GraphMarkupPositions.h"
#include "Annotations/Markups/GraphMarkupSpans.h"
#include "ObjectModel/VantroplotCodes.h"

#include "DovrauiCommands.h"
#include "DovrauiMessage.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>

namespace MarkupPopupsTest {

// A window that records the commands posted to it.
class Window : public QWidget
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() == VantroMessageEvent::Type()) {
            auto* m = static_cast<VantroMessageEvent*>(e);
            if (m->message() == WM_COMMAND)
                commands << unsigned(m->wParam());
            return true;
        }
        return QWidget::event(e);
    }
    QList<unsigned> commands;
};

struct Row
{
    const char* name;
    std::function<GraphMarkup*()> make;
    const char* title;       // null: no popup
    const char* entries;     // texts joined by '|', separators as '-'
};

const Row kRows[] = {
    {"Announcements", [] { return new GraphMarkupAnnounce(QStringLiteral("A")); }, "Announcements(1)",
     "Delete...|Copy|Paste|Properties..."},
    {"Events", [] { return new GraphMarkupEvents(QStringLiteral("E")); }, "Events(2)",
     "Edit...|-|Copy|Paste|Delete...|-|Properties..."},
    {"ModelledTrades", [] { return new GraphMarkupModels(QStringLiteral("M")); }, "Models(3)",
     "Edit...|-|Copy|Paste|Delete...|-|Properties..."},
    {"TimeLines", [] { return new GraphMarkupTimelines(QStringLiteral("T")); }, "Timelines(4)",
     "Delete...|Copy|Paste|Properties..."},
    {"Trades", [] { return new GraphMarkupTrades(QStringLiteral("P")); }, "Trades(5)",
     "Edit...|-|Copy|Paste|Delete...|-|Properties..."},
    {"Dividends", [] { return new GraphMarkupDivns(QStringLiteral("D")); }, nullptr, nullptr},
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

class MarkupPopups : public ::testing::TestWithParam<Row>
{
};

TEST_P(MarkupPopups, EachKindShowsItsOwnPopupWhoseChoicesReachTheWindow)
{
    const Row& row = GetParam();
    GraphMarkup* markup = row.make();
    Window window;
    QPoint at(10, 10);
    QMenu* popup = markup->DoContextMenu(&window, at);
    if (!row.title) {
        EXPECT_EQ(popup, nullptr);
        markup->Release();
        return;
    }
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QString::fromLatin1(row.title));
    QStringList texts;
    for (QAction* a : popup->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts.join(u'|'), QString::fromLatin1(row.entries));

    // The last entry chosen is posted to the window that showed the popup.
    QAction* last = popup->actions().last();
    last->trigger();
    QCoreApplication::sendPostedEvents(&window);
    EXPECT_EQ(window.commands, QList<unsigned>{VantroAction_Id(last)});

    // Asked again by another window, the popup's choices go there.
    Window other;
    QMenu* again = markup->DoContextMenu(&other, at);
    ASSERT_NE(again, nullptr);
    again->actions().last()->trigger();
    QCoreApplication::sendPostedEvents(&other);
    QCoreApplication::sendPostedEvents(&window);
    EXPECT_EQ(other.commands.size(), 1);
    EXPECT_EQ(window.commands.size(), 1);
    markup->Release();
}

INSTANTIATE_TEST_SUITE_P(Kinds, MarkupPopups, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace MarkupPopupsTest
