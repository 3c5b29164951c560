// "Modelling Trade..." from the price chart's menu in the running program, with a
// modelling book attached that holds no account yet: the user is told so once, and
// the dialog opens with the book chosen and no account offered. With a book that
// holds an account, a quantity typed in: Post is offered and the trade value worked
// out at once, and OK asks before it drops the trade not posted; so does every other
// road out of the dialog but its Cancel button (its close box, the close of the chart,
// the removal of the chart's data set, the close of the workspace, the program's
// close), and a change typed after a Post is offered as a new trade. A Cancel to that
// question keeps what was being closed: the dialog, and the chart, the workspace or the
// program it runs under (a removed data set's chart closes once the dialog is left).
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "FolioRecords.h"
#include "ZQStoreView.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QComboBox>
#include <QDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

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

// How the user leaves the dialog after typing the quantity, and what follows.
enum class TradeLeave { OkThenYes, OkThenNo, OkThenCancel, EnterThenOk };

struct TradeLeaveCase
{
    const char* name;
    TradeLeave leave;
    bool asked;    // OK asks whether to post
    bool posted;   // the book then holds the trade
};

void PrintTo(const TradeLeaveCase& c, std::ostream* os)
{
    *os << c.name;
}

// A chart with a modelling book attached that holds one account.
class ModelTradeBook : public ModelTradeOpening
{
protected:
    // A modelling book "Book" with one account "Acc", holding `stored` when it has an id,
    // attached from the ribbon.
    VantroMgr* AttachBookWithAccount(const SFolioContract& stored = {})
    {
        const QString file = Path(QStringLiteral("Book.Vdeskpmo"));
        {
            std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(file, VantroMgr::ModeCreate));
            if (!mgr)
                return nullptr;
            const DovraField root = mgr->GetRoot();
            root.r_Attr().DeclareItem(QStringLiteral("$WSModel"));
            const DovraField account = root.r_Desc().PushBack(QStringLiteral("Acc"), DovraData(0));
            FolioDeclareAccountSkeleton(account);
            if (!stored.contractNo.isEmpty() && !FolioInsertContract(account[QStringLiteral("Transactions")], stored))
                return nullptr;
            if (!mgr->Save())
                return nullptr;
        }
        prompt.AnswerFile(file);
        if (!app->MainFrame()->OnCommand(ID_FILE_OPEN_WSMODEL))
            return nullptr;
        Settle();
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(QStringLiteral("WSModel")))
            if (p && p->GetVantroMgr())
                return p->GetVantroMgr();
        return nullptr;
    }
    // The contract nodes the account's transactions hold, in any year folder.
    static QList<DovraField> TradeNodes(VantroMgr* book)
    {
        QList<DovraField> found;
        const DovraField transactions = book->GetRoot()[QStringLiteral("Acc")][QStringLiteral("Transactions")];
        for (VantroRecurs r(transactions); transactions && !r.IsEoRecurs(); ++r) {
            if (FolioIsContract(r.r_item()))
                found << r.r_item();
            r.Push();
        }
        return found;
    }
    static QList<SFolioContract> Trades(VantroMgr* book)
    {
        QList<SFolioContract> found;
        for (const DovraField& node : TradeNodes(book))
            found << FolioReadContract(node);
        return found;
    }
    // The sample's first price chart open and active, the scripted prompt answering and a
    // book with one account attached (AttachBookWithAccount); `view` gets the chart (null
    // when it did not open).
    VantroMgr* OpenChartWithBook(CVantroOHLCvView*& view)
    {
        view = OpenSample();
        if (!view)
            return nullptr;
        answers = std::make_unique<VantroPromptScope>(prompt);
        VantroMgr* book = AttachBookWithAccount();
        EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
        Activate(view);
        return book;
    }
    void TearDown() override
    {
        answers.reset();
        ModelTradeOpening::TearDown();
    }
    // The message texts asked since the prompt held `before` questions.
    QStringList MessagesAskedSince(int before) const
    {
        QStringList asked;
        for (int i = before; i < prompt.Questions().size(); ++i)
            if (prompt.Questions()[i].kind == VantroScriptedPrompt::Kind::Message)
                asked << prompt.Questions()[i].text;
        return asked;
    }

    std::unique_ptr<VantroPromptScope> answers;
};

class ModelTradeConfirm : public ModelTradeBook, public ::testing::WithParamInterface<TradeLeaveCase>
{
protected:
    // Leaves the dialog as the row says, from the box last typed into (Enter there first
    // for EnterThenOk), by clicking OK; true when OK left it open (closed then by Cancel).
    static bool LeaveByOk(QDialog& d, QWidget* typedIn, TradeLeave leave)
    {
        auto* ok = d.findChild<QPushButton*>(QStringLiteral("1"));
        auto* cancel = d.findChild<QPushButton*>(QStringLiteral("2"));
        if (leave == TradeLeave::EnterThenOk)
            QTest::keyClick(typedIn, Qt::Key_Return);
        QTest::mouseClick(ok, Qt::LeftButton);
        const bool stillOpen = d.result() != QDialog::Accepted && d.isVisible();
        if (stillOpen)
            QTest::mouseClick(cancel, Qt::LeftButton);
        return stillOpen;
    }
    // The answer the row gives to OK's question (none for EnterThenOk, which asks nothing).
    void AnswerOksQuestion(TradeLeave leave)
    {
        switch (leave) {
        case TradeLeave::OkThenYes: prompt.AnswerMessage(IDYES); break;
        case TradeLeave::OkThenNo: prompt.AnswerMessage(IDNO); break;
        case TradeLeave::OkThenCancel: prompt.AnswerMessage(IDCANCEL); break;
        case TradeLeave::EnterThenOk: break;
        }
    }
};

TEST_P(ModelTradeConfirm, PostFollowsTheTypedQuantityAndOkAsksBeforeDroppingTheTrade)
{
    const TradeLeaveCase& c = GetParam();
    CVantroOHLCvView* view = nullptr;
    VantroMgr* book = OpenChartWithBook(view);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(book, nullptr);
    QAction* entry = ModellingTradeEntry(view);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());

    bool postOffered = false, stillOpen = false, answered = false;
    QString price, value, expectedValue, account;
    prompt.AnswerDialog([&](QDialog& d) {
        answered = true;
        d.show();
        Settle();
        auto* qty = d.findChild<QLineEdit*>(QStringLiteral("2062"));
        auto* post = d.findChild<QPushButton*>(QStringLiteral("2020"));
        auto* ok = d.findChild<QPushButton*>(QStringLiteral("1"));
        auto* cancel = d.findChild<QPushButton*>(QStringLiteral("2"));
        ASSERT_TRUE(qty && post && ok && cancel);
        account = d.findChild<QComboBox*>(QStringLiteral("2114"))->currentText();
        EXPECT_FALSE(post->isEnabled()) << "no quantity yet";
        // Quantity 300 typed as the keyboard sends it; the focus stays in the box.
        QTest::mouseClick(qty, Qt::LeftButton);
        qty->selectAll();
        QTest::keyClicks(qty, QStringLiteral("300"));
        postOffered = post->isEnabled();
        price = d.findChild<QLineEdit*>(QStringLiteral("2100"))->text();
        value = d.findChild<QLineEdit*>(QStringLiteral("2063"))->text();
        // By hand: 300 units at the shown unit price, in cents.
        expectedValue = QString::number(std::round(300 * price.toDouble() * 100) / 100, 'f', 2);
        stillOpen = LeaveByOk(d, qty, c.leave);
    });
    AnswerOksQuestion(c.leave);
    const int questionsBefore = int(prompt.Questions().size());
    entry->trigger();
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return answered; }, 10000)) << "the dialog opened";
    Settle();
    ASSERT_TRUE(answered);
    EXPECT_EQ(account, QStringLiteral("Acc"));
    EXPECT_TRUE(postOffered) << "Post with quantity 300 typed, before the focus left the box";
    EXPECT_EQ(value.toStdString(), expectedValue.toStdString()) << "trade value at unit price " << qPrintable(price);
    EXPECT_EQ(stillOpen, c.leave == TradeLeave::OkThenCancel) << "the dialog after OK";

    const QStringList asked = MessagesAskedSince(questionsBefore);
    EXPECT_EQ(asked.size(), c.asked ? 1 : 0) << qPrintable(asked.join('\n'));
    if (c.asked && !asked.isEmpty())
        EXPECT_TRUE(asked[0].contains(QStringLiteral("Post it"))) << qPrintable(asked[0]);
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));

    if (c.posted)
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return !Trades(book).isEmpty(); }, 10000)) << "the trade reached the book";
    const QList<SFolioContract> trades = Trades(book);
    ASSERT_EQ(trades.size(), c.posted ? 1 : 0);
    if (c.posted) {
        EXPECT_EQ(trades[0].qty, 300);
        EXPECT_EQ(trades[0].tradeType, u'B');
        EXPECT_EQ(QString::number(trades[0].tradeValue, 'f', 2), expectedValue);
    }
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Leaving, ModelTradeConfirm,
    ::testing::Values(TradeLeaveCase{"OkThenYesPostsAndCloses", TradeLeave::OkThenYes, true, true},
                      TradeLeaveCase{"OkThenNoClosesWithoutPosting", TradeLeave::OkThenNo, true, false},
                      TradeLeaveCase{"OkThenCancelReturnsToTheDialog", TradeLeave::OkThenCancel, true, false},
                      TradeLeaveCase{"EnterPostsThenOkClosesWithoutAsking", TradeLeave::EnterThenOk, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The other road: a stored modelled trade opened from the modelling pane (its Edit
// entry), a comment typed in, and the dialog left as in the rows above: OK asks
// whether to save the change; Enter saves it, and OK then has nothing to ask.
class ModelTradeStoredEdit : public ModelTradeConfirm
{
};

TEST_P(ModelTradeStoredEdit, OkAsksBeforeDroppingAChangeNotSaved)
{
    const TradeLeaveCase& c = GetParam();
    ASSERT_NE(OpenSample(), nullptr);
    VantroPromptScope answers(prompt);
    VantroMgr* book = AttachBookWithAccount(ShellTest::BuyOf200(QStringLiteral("N1"), QStringLiteral("ABC"), 45000, 2.5));
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(TradeNodes(book).size(), 1);
    const DovraField stored = TradeNodes(book).front();
    CWSExplorerView* pane = PaneOf(QStringLiteral("WSModel"));
    ASSERT_NE(pane, nullptr);

    bool saveOffered = false, stillOpen = false, answered = false;
    prompt.AnswerDialog([&](QDialog& d) {
        answered = true;
        d.show();
        Settle();
        auto* comments = d.findChild<QLineEdit*>(QStringLiteral("2027"));
        auto* save = d.findChild<QPushButton*>(QStringLiteral("2020"));
        auto* ok = d.findChild<QPushButton*>(QStringLiteral("1"));
        auto* cancel = d.findChild<QPushButton*>(QStringLiteral("2"));
        ASSERT_TRUE(comments && save && ok && cancel);
        QTest::mouseClick(comments, Qt::LeftButton);
        QTest::keyClicks(comments, QStringLiteral("revised"));
        saveOffered = save->isEnabled() && save->text() == QStringLiteral("Save");
        stillOpen = LeaveByOk(d, comments, c.leave);
    });
    AnswerOksQuestion(c.leave);
    const int questionsBefore = int(prompt.Questions().size());
    ChooseInPane(pane, stored.GetQelpos(), WSModelCmd::TradeEdit);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return answered; }, 10000)) << "the dialog opened";
    Settle();
    EXPECT_TRUE(saveOffered);
    EXPECT_EQ(stillOpen, c.leave == TradeLeave::OkThenCancel) << "the dialog after OK";
    const QStringList asked = MessagesAskedSince(questionsBefore);
    EXPECT_EQ(asked.size(), c.asked ? 1 : 0) << qPrintable(asked.join('\n'));
    if (c.asked && !asked.isEmpty())
        EXPECT_TRUE(asked[0].contains(QStringLiteral("Save them"))) << qPrintable(asked[0]);
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
    ASSERT_EQ(Trades(book).size(), 1);
    EXPECT_EQ(Trades(book).front().comments.toStdString(), c.posted ? "revised" : "");
    EXPECT_EQ(Trades(book).front().qty, 200);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Leaving, ModelTradeStoredEdit,
    ::testing::Values(TradeLeaveCase{"OkThenYesSavesAndCloses", TradeLeave::OkThenYes, true, true},
                      TradeLeaveCase{"OkThenNoClosesWithoutSaving", TradeLeave::OkThenNo, true, false},
                      TradeLeaveCase{"OkThenCancelReturnsToTheDialog", TradeLeave::OkThenCancel, true, false},
                      TradeLeaveCase{"EnterSavesThenOkClosesWithoutAsking", TradeLeave::EnterThenOk, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Every road out of the dialog with a trade typed in (quantity 300), and what follows.
enum class TradeRoad {
    CloseBox,           // the window's close box, as the window manager sends it (so Alt+F4)
    Escape,             // Escape in the quantity box
    CancelButton,       // the dialog's Cancel
    ChartClosed,        // the chart's window closed while the dialog is open (its close box)
    ChartsClosed,       // "Close All" of the window tabs' popup
    WorkspaceClosed,    // "Close Workspace" of the File menu
    DataSetRemoved,     // the chart's data set removed in the product store pane
    ProgramClosed,      // the main window closed
    OkAfterChange,      // Enter posts, the quantity is changed to 400, then OK
    CloseBoxAfterChange // Enter posts, the quantity is changed to 400, then the close box
};

struct TradeRoadCase
{
    const char* name;
    TradeRoad road;
    int answer;              // the answer to the question (0: none is expected)
    bool dialogStays;        // the dialog is still open after the road
    bool chartStays;         // the chart's window is still open at the end
    bool programStays;       // the program is still running at the end
    std::vector<int> posted; // quantities of the trades the book then holds
    bool workspaceStays = true; // the workspace is still open at the end
};

void PrintTo(const TradeRoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModelTradeRoads : public ModelTradeBook, public ::testing::WithParamInterface<TradeRoadCase>
{
protected:
    // Takes the road of the row while the dialog shows (the dialog itself and the box last
    // typed into given).
    void TakeRoad(QDialog& d, QLineEdit* qty, CVantroOHLCvView* view, TradeRoad road)
    {
        switch (road) {
        case TradeRoad::CloseBox:
        case TradeRoad::CloseBoxAfterChange: d.windowHandle()->close(); break;
        case TradeRoad::Escape: QTest::keyClick(qty, Qt::Key_Escape); break;
        case TradeRoad::CancelButton: QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton); break;
        case TradeRoad::OkAfterChange: QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton); break;
        case TradeRoad::ChartClosed:
            for (QWidget* w = view; w; w = w->parentWidget())
                if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
                    sub->close();
                    break;
                }
            break;
        case TradeRoad::ChartsClosed: {
            std::unique_ptr<QMenu> tabs(app->MainFrame()->TabContextMenu());
            ASSERT_TRUE(tabs);
            QAction* closeAll = nullptr;
            for (QAction* a : tabs->actions())
                if (a->text() == QStringLiteral("Close All"))
                    closeAll = a;
            ASSERT_NE(closeAll, nullptr);
            closeAll->trigger();
            break;
        }
        case TradeRoad::WorkspaceClosed: ChooseInFileMenu(ID_FILE_CLOSE_WORKSPACE); break;
        case TradeRoad::DataSetRemoved: {
            ZQStoreView* pane = ProductStorePane();
            ASSERT_NE(pane, nullptr);
            const DovraField set = view->Doc().GetOHLCvsDSet_r();
            ASSERT_TRUE(set);
            ASSERT_TRUE(ShellFixture::ChooseInPane(pane, ProductStoreItem(pane, ZQStoreMenu::OHLCvs, set.GetName()),
                                                   ZQStoreCmd::Remove));
            break;
        }
        case TradeRoad::ProgramClosed: app->MainFrame()->windowHandle()->close(); break;
        }
        // What the road posted (the store's announcement, the program's Exit) is delivered.
        Settle();
    }
};

TEST_P(ModelTradeRoads, EveryRoadOutAsksBeforeDroppingTheTypedTrade)
{
    const TradeRoadCase& c = GetParam();
    CVantroOHLCvView* view = nullptr;
    VantroMgr* book = OpenChartWithBook(view);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(book, nullptr);
    QAction* entry = ModellingTradeEntry(view);
    ASSERT_NE(entry, nullptr);
    QPointer<QWidget> window(view);
    const bool afterPost = c.road == TradeRoad::OkAfterChange || c.road == TradeRoad::CloseBoxAfterChange;

    bool answered = false, stays = false, kept = false;
    QStringList asked;
    prompt.AnswerDialog([&](QDialog& d) {
        answered = true;
        d.show();
        Settle();
        auto* qty = d.findChild<QLineEdit*>(QStringLiteral("2062"));
        ASSERT_NE(qty, nullptr);
        QTest::mouseClick(qty, Qt::LeftButton);
        qty->selectAll();
        QTest::keyClicks(qty, QStringLiteral("300"));
        if (afterPost) {
            QTest::keyClick(qty, Qt::Key_Return);
            ASSERT_TRUE(VantroTest::PumpUntil([&] { return Trades(book).size() == 1; }, 10000)) << "Enter posted";
            qty->selectAll();
            QTest::keyClicks(qty, QStringLiteral("400"));
        }
        if (c.answer)
            prompt.AnswerMessage(c.answer);
        const int before = int(prompt.Questions().size());
        TakeRoad(d, qty, view, c.road);
        asked = MessagesAskedSince(before);
        stays = d.isVisible();
        kept = qty->text() == (afterPost ? QStringLiteral("400") : QStringLiteral("300"));
        // Left by its Cancel button; a workspace that closes asks about its changes.
        if (stays)
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
        if ((!c.programStays || !c.workspaceStays) && app->IsWorkspaceModified())
            prompt.AnswerMessage(IDNO);
    });
    entry->trigger();
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return answered; }, 10000)) << "the dialog opened";
    Settle();

    EXPECT_EQ(asked.size(), c.answer ? 1 : 0) << qPrintable(asked.join('\n'));
    if (c.answer && !asked.isEmpty())
        EXPECT_TRUE(asked[0].contains(afterPost ? QStringLiteral("Post the changed trade as a new one")
                                                : QStringLiteral("Post it before closing")))
            << qPrintable(asked[0]);
    EXPECT_EQ(stays, c.dialogStays) << "the dialog after the road";
    if (stays)
        EXPECT_TRUE(kept) << "the typed quantity is still there";
    if (!c.workspaceStays) {
        // The book went with the workspace; the chart with it.
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return app->m_pWorkspaceMgr == nullptr; }, 10000)) << "the workspace closes";
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return window.isNull(); }, 10000)) << "the chart's window closes";
        EXPECT_TRUE(app->MainFrame()->isVisible());
    } else if (c.programStays) {
        EXPECT_TRUE(app->MainFrame()->isVisible());
        EXPECT_NE(app->m_pWorkspaceMgr, nullptr) << "the workspace";
        std::vector<int> quantities;
        if (!c.posted.empty())
            EXPECT_TRUE(VantroTest::PumpUntil([&] { return Trades(book).size() == qsizetype(c.posted.size()); }, 10000));
        for (const SFolioContract& t : Trades(book))
            quantities.push_back(int(t.qty));
        std::sort(quantities.begin(), quantities.end());
        EXPECT_EQ(quantities, c.posted);
        if (c.chartStays)
            EXPECT_FALSE(window.isNull()) << "the chart's window";
        else
            EXPECT_TRUE(VantroTest::PumpUntil([&] { return window.isNull(); }, 10000)) << "the chart's window closes";
    } else {
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return !app->MainFrame()->isVisible(); }, 10000)) << "the program left";
    }
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ModelTradeRoads,
    ::testing::Values(
        TradeRoadCase{"CloseBoxThenYesPostsAndCloses", TradeRoad::CloseBox, IDYES, false, true, true, {300}},
        TradeRoadCase{"CloseBoxThenNoClosesWithoutPosting", TradeRoad::CloseBox, IDNO, false, true, true, {}},
        TradeRoadCase{"CloseBoxThenCancelReturnsToTheDialog", TradeRoad::CloseBox, IDCANCEL, true, true, true, {}},
        TradeRoadCase{"EscapeKeepsTheDialogAndTheTrade", TradeRoad::Escape, 0, true, true, true, {}},
        TradeRoadCase{"CancelButtonClosesWithoutAsking", TradeRoad::CancelButton, 0, false, true, true, {}},
        TradeRoadCase{"ChartClosedThenYesPostsAndTheChartCloses", TradeRoad::ChartClosed, IDYES, false, false, true, {300}},
        TradeRoadCase{"ChartClosedThenNoTheChartClosesWithoutPosting", TradeRoad::ChartClosed, IDNO, false, false, true, {}},
        TradeRoadCase{"ChartClosedThenCancelKeepsTheDialogAndTheChart", TradeRoad::ChartClosed, IDCANCEL, true, true, true, {}},
        TradeRoadCase{"CloseAllThenYesPostsAndTheChartCloses", TradeRoad::ChartsClosed, IDYES, false, false, true, {300}},
        TradeRoadCase{"CloseAllThenCancelKeepsTheDialogAndTheChart", TradeRoad::ChartsClosed, IDCANCEL, true, true, true, {}},
        TradeRoadCase{"WorkspaceClosedThenNoClosesItWithoutPosting", TradeRoad::WorkspaceClosed, IDNO, false, false, true,
                      {}, false},
        TradeRoadCase{"WorkspaceClosedThenCancelKeepsTheDialogTheChartAndTheWorkspace", TradeRoad::WorkspaceClosed,
                      IDCANCEL, true, true, true, {}},
        TradeRoadCase{"DataSetRemovedThenYesPostsAndTheChartCloses", TradeRoad::DataSetRemoved, IDYES, false, false, true, {300}},
        TradeRoadCase{"DataSetRemovedThenCancelKeepsTheDialogThenTheChartCloses", TradeRoad::DataSetRemoved, IDCANCEL,
                      true, false, true, {}},
        TradeRoadCase{"ProgramClosedThenNoLeavesWithoutPosting", TradeRoad::ProgramClosed, IDNO, false, false, false, {}},
        TradeRoadCase{"ProgramClosedThenCancelKeepsTheDialogAndTheProgram", TradeRoad::ProgramClosed, IDCANCEL, true,
                      true, true, {}},
        TradeRoadCase{"OkAfterPostAndChangeThenYesPostsTheChangeAsANewTrade", TradeRoad::OkAfterChange, IDYES, false, true,
                      true, {300, 400}},
        TradeRoadCase{"OkAfterPostAndChangeThenNoKeepsOnlyThePost", TradeRoad::OkAfterChange, IDNO, false, true, true, {300}},
        TradeRoadCase{"CloseBoxAfterPostAndChangeThenYesPostsTheChange", TradeRoad::CloseBoxAfterChange, IDYES, false, true,
                      true, {300, 400}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
