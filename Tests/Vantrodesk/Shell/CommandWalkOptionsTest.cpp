// The command walk's own handling of options (radio entries): the option in force may
// change nothing when the walk first chooses it, but once another option of its group
// has taken its place it is chosen again and must show an effect. Walked over a popup
// of two groups of options in the running program, their marks set by the same update
// pass the program's popups use, an option's effect a clipboard write the walk sees.
#include "CommandWalk.h"

#include "DovrauiCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>

using namespace CommandWalkTest;

namespace {

// The range group (Dynamic; Manual offered disabled, so that Dynamic stays in force
// throughout and is never chosen again) and the scale group (Linear, Logarithmic).
enum Entry : UINT { Linear = 1, Logarithmic, Dynamic, Manual };

struct OptionsCase {
    const char* name;
    QList<UINT> dead;             // entries whose handler does nothing
    QStringList expectDead;       // the walk's report
    QList<int> expectChosen;      // how often Linear, Logarithmic and Dynamic were chosen
};

class WalkOptions : public CommandWalk
{
};

TEST_F(WalkOptions, TheOptionInForceIsChosenAgainOnceOutOfForce)
{
    Start();
    ASSERT_NE(app, nullptr);
    const OptionsCase cases[] = {
        {.name = "every option works",
         .dead = {},
         .expectDead = {},
         .expectChosen = {2, 1, 1}},
        {.name = "the option in force cannot be chosen back",
         .dead = {Linear},
         .expectDead = {QStringLiteral("the option in force cannot be chosen back: Linear (1), chosen again once out of force")},
         .expectChosen = {2, 1, 1}},
        {.name = "an option out of force does nothing",
         .dead = {Logarithmic},
         .expectDead = {QStringLiteral("an option out of force does nothing: Logarithmic (2)")},
         .expectChosen = {1, 1, 1}},
    };
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.name);
        dead.clear();
        bool logarithmic = false;
        QMap<UINT, int> chosenOf;
        QMenu popup;
        const auto add = [&](QMenu* menu, UINT id, const char* text) {
            QAction* a = menu->addAction(QString::fromLatin1(text));
            a->setData(id);
            QObject::connect(a, &QAction::triggered, [&, id] {
                ++chosenOf[id];
                if (c.dead.contains(id) || id == Dynamic)
                    return;   // Dynamic is in force throughout
                const bool log = id == Logarithmic;
                if (log != logarithmic) {
                    logarithmic = log;
                    QGuiApplication::clipboard()->setText(log ? QStringLiteral("log") : QStringLiteral("linear"));
                }
            });
        };
        add(&popup, Dynamic, "Dynamic Scaling");
        add(&popup, Manual, "Manual Scaling");
        popup.addSeparator();
        QMenu* scale = popup.addMenu(QStringLiteral("Scale"));
        add(scale, Linear, "Linear");
        add(scale, Logarithmic, "Logarithmic");
        // The update pass before the popup shows.
        const auto actions = [&] {
            QList<QAction*> all = Commands(&popup);
            for (QAction* a : all) {
                VantroCmdUI ui(IdOf(a));
                ui.Enable(ui.m_nID != Manual);
                ui.SetRadio(ui.m_nID == Linear ? !logarithmic : ui.m_nID == Logarithmic ? logarithmic : ui.m_nID == Dynamic);
                ui.ApplyTo(a);
            }
            return all;
        };
        EXPECT_EQ(WalkEntries(QString::fromLatin1(c.name), actions), 3);
        EXPECT_EQ(dead.join(u'\n').toStdString(), c.expectDead.join(u'\n').toStdString());
        EXPECT_EQ((QList<int>{chosenOf.value(Linear), chosenOf.value(Logarithmic), chosenOf.value(Dynamic)}), c.expectChosen);
    }
}

} // namespace
