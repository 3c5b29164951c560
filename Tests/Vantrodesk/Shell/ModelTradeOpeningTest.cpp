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
#include <QApplication>
#include <QLineEdit>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QtTest/QTest>

using namespace CommandWalkTest;

namespace {

class ModelTradeOpening : public CommandWalk
{
protected:
    // A new modelling book "Plans" attached from the ribbon, its file chosen through the
    // scripted prompt (its scope must be open).
    bool AttachBook()
    {
        prompt.AnswerFile(Path(QStringLiteral("Plans.Vdeskpmo")));
        if (!app->MainFrame()->OnCommand(ID_FILE_NEW_WSMODEL))
            return false;
        Settle();
        return true;
    }
    // "Modelling Trade..." of the popup a right-click inside the price pane shows.
    QAction* ModellingTradeEntry(CVantroOHLCvView* view)
    {
        ChartCtrl* chart = view->PriceChart();
        if (!chart)
            return nullptr;
        const QPoint inside = chart->GetGraphForm()->GetClientRectGraph().ToQRect().center();
        QTest::mousePress(chart, Qt::RightButton, Qt::NoModifier, inside);
        QTest::mouseRelease(chart, Qt::RightButton, Qt::NoModifier, inside);
        QMenu* popup = RightClick(chart, inside);
        if (!popup)
            return nullptr;
        for (QAction* a : Commands(popup))
            if (IdOf(a) == ID_ChartModelTrade)
                return a;
        return nullptr;
    }
};

TEST_F(ModelTradeOpening, ABookWithoutAccountsIsSaidOnceAndTheDialogOpens)
{
    CVantroOHLCvView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    VantroPromptScope answers(prompt);
    ASSERT_TRUE(AttachBook());
    ASSERT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    Activate(view);

    // A right-click inside the price pane, then "Modelling Trade..." in its popup.
    QAction* entry = ModellingTradeEntry(view);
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

// The dialog's boxes that are off (the stock code, contract id and unit price the chart
// gave) lie on the window's colour, apart from the boxes one types into; a click into
// one and typing leave it as it was.
TEST_F(ModelTradeOpening, ABoxThatIsOffLooksOffAndTakesNoKeys)
{
    CVantroOHLCvView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    VantroPromptScope answers(prompt);
    ASSERT_TRUE(AttachBook());
    Activate(view);
    QAction* entry = ModellingTradeEntry(view);
    ASSERT_NE(entry, nullptr);

    // The colour of a box's background: its pixel right of any text, half way down.
    auto background = [](QDialog& d, QLineEdit* box) {
        const QImage image = d.grab().toImage();
        const QPoint at = box->mapTo(&d, QPoint(box->width() - 6, box->height() / 2));
        return image.pixelColor(at);
    };
    auto apart = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    struct Box
    {
        const char* name;
        const char* id;
    };
    const Box offBoxes[] = {{"Stock Code", "2064"}, {"Contract Id", "2110"}, {"Unit Price", "2100"}};
    const Box onBoxes[] = {{"Stock Name", "2066"}, {"Trade Value", "2063"}, {"Comments", "2027"}};
    bool answered = false;
    prompt.AnswerDialog([&](QDialog& d) {
        answered = true;
        d.show();
        Settle();
        QColor typedOn;
        for (const Box& b : onBoxes) {
            auto* box = d.findChild<QLineEdit*>(QString::fromLatin1(b.id));
            ASSERT_NE(box, nullptr) << b.name;
            ASSERT_TRUE(box->isEnabled()) << b.name;
            typedOn = background(d, box);
        }
        const QColor window = d.palette().color(QPalette::Active, QPalette::Window);
        for (const Box& b : offBoxes) {
            SCOPED_TRACE(b.name);
            auto* box = d.findChild<QLineEdit*>(QString::fromLatin1(b.id));
            ASSERT_NE(box, nullptr);
            ASSERT_FALSE(box->isEnabled());
            const QColor off = background(d, box);
            EXPECT_GE(apart(off, typedOn), 24) << "off " << off.name().toStdString() << ", typed on "
                                               << typedOn.name().toStdString();
            EXPECT_LE(apart(off, window), 6) << "off " << off.name().toStdString() << ", window "
                                             << window.name().toStdString();
        }
        // A click into the contract id, then keys as the keyboard sends them: the box
        // stays empty and the focus did not move to it.
        auto* id = d.findChild<QLineEdit*>(QStringLiteral("2110"));
        QTest::mouseClick(id, Qt::LeftButton);
        EXPECT_NE(QApplication::focusWidget(), id);
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClicks(focus, QStringLiteral("77"));
        EXPECT_EQ(id->text(), QString());
        d.reject();
    });
    entry->trigger();
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return prompt.PendingAnswers() == 0; }, 10000)) << "the dialog opened";
    Settle();
    EXPECT_TRUE(answered);
}

} // namespace
