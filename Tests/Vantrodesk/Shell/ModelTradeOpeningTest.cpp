// "Modelling Trade..." from the price chart's menu in the running program, with a
// modelling book attached that holds no account yet: the user is told so once, and
// the dialog opens with the book chosen and no account offered.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "TestSupport.h"
#include "VantrodeskCodes.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QtTest/QTest>

using namespace CommandWalkTest;

namespace {

class ModelTradeOpening : public CommandWalk
{
};

TEST_F(ModelTradeOpening, ABookWithoutAccountsIsSaidOnceAndTheDialogOpens)
{
    CVantroOHLCvView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    VantroPromptScope answers(prompt);
    prompt.AnswerFile(Path(QStringLiteral("Plans.Vdeskpmo")));
    ASSERT_TRUE(app->MainFrame()->OnCommand(ID_FILE_NEW_WSMODEL));
    Settle();
    ASSERT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    Activate(view);

    // A right-click inside the price pane, then "Modelling Trade..." in its popup.
    ChartCtrl* chart = view->PriceChart();
    ASSERT_NE(chart, nullptr);
    const QPoint inside = chart->GetGraphForm()->GetClientRectGraph().ToQRect().center();
    QTest::mousePress(chart, Qt::RightButton, Qt::NoModifier, inside);
    QTest::mouseRelease(chart, Qt::RightButton, Qt::NoModifier, inside);
    QMenu* popup = RightClick(chart, inside);
    ASSERT_NE(popup, nullptr);
    QAction* entry = nullptr;
    for (QAction* a : Commands(popup))
        if (IdOf(a) == ID_ChartModelTrade)
            entry = a;
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->text(), QStringLiteral("Modelling Trade..."));
    ASSERT_TRUE(entry->isEnabled());

    size_t saidBeforeItOpened = 0;
    QString book;
    int accounts = -1;
    prompt.AnswerDialog([&](QDialog& d) {
        saidBeforeItOpened = capture->Count();
        auto* stores = d.findChild<QComboBox*>(QStringLiteral("2113"));
        auto* accountBox = d.findChild<QComboBox*>(QStringLiteral("2114"));
        ASSERT_NE(stores, nullptr);
        ASSERT_NE(accountBox, nullptr);
        book = stores->currentText();
        accounts = accountBox->count();
        d.reject();
    });
    capture->Clear();
    entry->trigger();
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return prompt.PendingAnswers() == 0; }, 10000)) << "the dialog opened";
    Settle();

    const std::vector<Qelpevent> said = capture->Events();
    ASSERT_EQ(said.size(), 1u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_EQ(said[0].GetMessage(), QStringLiteral("Could not find any Accounts in the selected modelling data store."));
    EXPECT_EQ(said[0].GetAdvice(), QStringList{QStringLiteral("Accounts can be created via the Root and Folder context menus.")});
    EXPECT_EQ(saidBeforeItOpened, 1u);
    EXPECT_EQ(book, QStringLiteral("Plans"));
    EXPECT_EQ(accounts, 0);
}

} // namespace
