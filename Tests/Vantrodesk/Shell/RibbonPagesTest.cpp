// Ribbon pages made at their first show: the same panels, buttons and edits, in
// the same places and states, as pages made at once; and in the frame, every
// context category shows all its buttons when it first appears.
#include "ShellFixture.h"
#include "VantroRibbonBar.h"
#include "VantrodeskCodes.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ShellTest;

namespace {

// What a user meets on a page: its panels and lines in order, and per panel
// every button and edit with its place, look and state.
QStringList Describe(QWidget* page)
{
    QStringList out;
    for (QWidget* w : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QFrame*>(w) && !qobject_cast<QLabel*>(w)) {
            out << QStringLiteral("line");
            continue;
        }
        if (w->objectName().isEmpty() || w->isHidden())
            continue;
        out << QStringLiteral("panel %1").arg(w->objectName());
        auto* grid = w->findChild<QGridLayout*>();
        if (!grid)
            continue;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            QWidget* cell = grid->itemAt(i)->widget();
            const QString at = QStringLiteral("%1,%2").arg(row).arg(column);
            if (auto* b = qobject_cast<QToolButton*>(cell)) {
                QAction* a = b->defaultAction();
                out << QStringLiteral("button %1 id=%2 text=%3 tip=%4 style=%5 popup=%6 min=%7 enabled=%8 checkable=%9 "
                                      "checked=%10 icon=%11 menu=%12")
                           .arg(at)
                           .arg(a ? a->data().toInt() : -1)
                           .arg(b->text(), b->toolTip())
                           .arg(int(b->toolButtonStyle()))
                           .arg(int(b->popupMode()))
                           .arg(b->minimumWidth())
                           .arg(b->isEnabled())
                           .arg(b->isCheckable())
                           .arg(b->isChecked())
                           .arg(!b->icon().isNull())
                           .arg(a && a->menu() ? a->menu()->actions().size() : -1);
            } else if (auto* edit = cell ? cell->findChild<QLineEdit*>() : nullptr) {
                auto* label = cell->findChild<QLabel*>();
                out << QStringLiteral("edit %1 %2 label=%3 enabled=%4/%5 max=%6 text=%7")
                           .arg(at, edit->objectName(), label ? label->text() : QString())
                           .arg(edit->isEnabled())
                           .arg(label && label->isEnabled())
                           .arg(edit->maximumWidth())
                           .arg(edit->text());
            } else {
                out << QStringLiteral("other %1").arg(at);
            }
        }
    }
    return out;
}

// Rows of a small ribbon: every kind of control, panels named twice and out of
// order, a page with icons only.
struct Row {
    const char* page;
    const char* panel;
    const char* text;
    bool checkable = false;
    bool menu = false;
    bool edit = false;
};
constexpr Row kRows[] = {
    {.page = "Home", .panel = "Clipboard", .text = "Paste"},
    {.page = "Home", .panel = "Clipboard", .text = "Cut"},
    {.page = "Home", .panel = "Views", .text = "Status Bar", .checkable = true},
    {.page = "Prices", .panel = "Period", .text = "Yearly", .checkable = true},
    {.page = "Prices", .panel = "Period", .text = "Monthly", .checkable = true},
    {.page = "Prices", .panel = "Bars", .text = "Bar Size", .edit = true},
    {.page = "Prices", .panel = "Period", .text = "Daily", .checkable = true},
    {.page = "Prices", .panel = "Period", .text = "&Weekly", .checkable = true},
    {.page = "Prices", .panel = "Bars", .text = "Styles", .menu = true},
    {.page = "Prices", .panel = "Bars", .text = "Bar Gap", .edit = true},
    {.page = "Prices", .panel = "Drawing Tools", .text = "Line"},
    {.page = "Prices", .panel = "Drawing Tools", .text = "Channel", .checkable = true},
    {.page = "Scan", .panel = "Run", .text = "Run Auto"},
    {.page = "Scan", .panel = "Run", .text = "Stop"},
};

// The actions of the rows, shared by the ribbons that show them.
struct Actions {
    std::vector<std::unique_ptr<QAction>> actions;
    std::vector<std::unique_ptr<QMenu>> menus;
    Actions()
    {
        int id = 100;
        for (const Row& r : kRows) {
            auto a = std::make_unique<QAction>(QString::fromLatin1(r.text));
            a->setData(id++);
            a->setCheckable(r.checkable);
            if (r.menu) {
                menus.push_back(std::make_unique<QMenu>());
                menus.back()->addAction(QStringLiteral("Candles"));
                a->setMenu(menus.back().get());
            }
            actions.push_back(std::move(a));
        }
    }
    // What the update handlers and the active view do while the pages wait.
    void Change()
    {
        actions[1]->setEnabled(false);    // Cut
        actions[2]->setChecked(true);     // Status Bar
        actions[4]->setChecked(true);     // Monthly
        actions[6]->setEnabled(false);    // Daily
        actions[9]->setEnabled(false);    // Bar Gap (an edit)
        actions[10]->setText(QStringLiteral("Trend Line"));
        actions[12]->setText(QStringLiteral("Run Automatically"));
    }
};

struct Ribbon {
    VantroRibbonBar bar;
    std::vector<QLineEdit*> edits;
    // Adds the rows; `buildAtOnce` makes every page before its buttons are added.
    Ribbon(Actions& actions, bool buildAtOnce)
    {
        bar.SetIconsOnly(QStringLiteral("Drawing Tools"));
        QMap<QString, QWidget*> pages;
        for (const Row& r : kRows)
            if (!pages.contains(QString::fromLatin1(r.page)))
                pages.insert(QString::fromLatin1(r.page), bar.AddCategory(QString::fromLatin1(r.page)));
        if (buildAtOnce)
            bar.BuildPages();
        for (size_t i = 0; i < std::size(kRows); ++i) {
            const Row& r = kRows[i];
            QWidget* page = pages.value(QString::fromLatin1(r.page));
            QAction* a = actions.actions[i].get();
            if (r.edit) {
                auto* edit = new QLineEdit(page);
                edit->setObjectName(a->text());
                edits.push_back(edit);
                bar.AddEdit(page, QString::fromLatin1(r.panel), a->text(), edit, a);
            } else {
                bar.AddButton(page, QString::fromLatin1(r.panel), a);
            }
        }
    }
};

TEST(RibbonPages, APageMadeAtItsFirstShowEqualsOneMadeAtOnce)
{
    Actions actions;
    Ribbon eager(actions, true);
    Ribbon lazy(actions, false);
    // Only the current page is made; the others list their actions all the same.
    EXPECT_EQ(eager.bar.BuiltPages(), 3);
    EXPECT_EQ(lazy.bar.BuiltPages(), 1);
    for (int i = 0; i < lazy.bar.count(); ++i) {
        SCOPED_TRACE(lazy.bar.tabText(i).toStdString());
        EXPECT_EQ(lazy.bar.widget(i)->actions(), eager.bar.widget(i)->actions());
        if (i != lazy.bar.currentIndex())
            EXPECT_TRUE(lazy.bar.widget(i)->findChildren<QToolButton*>().isEmpty());
    }
    actions.Change();
    for (QLineEdit* edit : eager.edits)
        edit->setText(QStringLiteral("12"));
    for (QLineEdit* edit : lazy.edits)
        edit->setText(QStringLiteral("12"));

    eager.bar.resize(900, eager.bar.sizeHint().height());
    lazy.bar.resize(900, lazy.bar.sizeHint().height());
    eager.bar.show();
    lazy.bar.show();
    for (int i = 0; i < lazy.bar.count(); ++i) {
        SCOPED_TRACE(lazy.bar.tabText(i).toStdString());
        eager.bar.setCurrentIndex(i);
        lazy.bar.setCurrentIndex(i);
        QWidget* page = lazy.bar.widget(i);
        // Every button is visible with the page that it came with.
        for (QToolButton* b : page->findChildren<QToolButton*>())
            EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
        const QStringList made = Describe(page);
        EXPECT_EQ(made, Describe(eager.bar.widget(i)));
        EXPECT_FALSE(made.isEmpty());
        EXPECT_EQ(page->minimumSizeHint(), eager.bar.widget(i)->minimumSizeHint());
    }
    EXPECT_EQ(lazy.bar.BuiltPages(), 3);
    EXPECT_EQ(lazy.bar.sizeHint(), eager.bar.sizeHint());

    // Changes after the build reach both alike.
    actions.actions[1]->setEnabled(true);
    actions.actions[9]->setEnabled(true);
    for (int i = 0; i < lazy.bar.count(); ++i)
        EXPECT_EQ(Describe(lazy.bar.widget(i)), Describe(eager.bar.widget(i))) << i;
}

class RibbonFrame : public ShellFixture {};

// At start only the shown page is made; a context category makes its page when
// it first appears, with a button for every action it lists, and the ribbon
// keeps its height; BuildRibbonPages makes the rest.
TEST_F(RibbonFrame, ContextCategoriesAreMadeWhenTheyFirstAppear)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    auto* ribbon = static_cast<VantroRibbonBar*>(frame->Ribbon());
    EXPECT_EQ(ribbon->BuiltPages(), 1);
    const int height = ribbon->sizeHint().height();

    const auto complete = [&](QWidget* page) {
        const QList<QToolButton*> buttons = page->findChildren<QToolButton*>();
        for (QAction* a : page->actions()) {
            const int id = a->data().toInt();
            if (QLineEdit* edit = frame->CommandEdit(id); edit && page->isAncestorOf(edit))
                continue;
            bool shown = false;
            for (QToolButton* b : buttons)
                shown = shown || b->defaultAction() == a;
            EXPECT_TRUE(shown) << a->text().toStdString() << " " << id;
        }
    };
    const int built = ribbon->BuiltPages();
    frame->OnRibbonContext(ID_CONTEXT_CHART_OHLCv, 1);
    EXPECT_EQ(ribbon->BuiltPages(), built + 1);
    EXPECT_EQ(frame->CurrentCategory(), "OHLCvs Charts");
    complete(ribbon->currentWidget());
    EXPECT_FALSE(ribbon->currentWidget()->findChildren<QToolButton*>().isEmpty());

    frame->BuildRibbonPages();
    EXPECT_EQ(ribbon->BuiltPages(), ribbon->count());
    for (int i = 0; i < ribbon->count(); ++i) {
        SCOPED_TRACE(ribbon->tabText(i).toStdString());
        complete(ribbon->widget(i));
    }
    EXPECT_EQ(ribbon->sizeHint().height(), height);
}

} // namespace
