// The portfolio and modelling account dialogs and the account-details dialogs.
#include "FolioAccountDialogs.h"
#include "FolioRecords.h"

#include "DialogTestSupport.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace FolioAccountDialogsTest {

using namespace DialogTest;

// The two account dialogs share a base class and the ids 2004 and 2000, so one table row needs
// only a factory and the message for a taken name.
struct Kind {
    const char* name;
    // Takes the parent and the account. A null account asks the dialog to create one under the
    // parent.
    std::function<std::unique_ptr<VantroformsItemDialog>(const DovraField*, const DovraField*)> make;
    const char* nameExists;
};

const Kind kKinds[] = {
    {"portfolio", [](const DovraField* p, const DovraField* a) { return std::make_unique<CWSFolioAccountDlg>(p, a, nullptr); },
     "Portfolio account name already exists"},
    {"modelling", [](const DovraField* p, const DovraField* a) { return std::make_unique<CWSModelAccountDlg>(p, a, nullptr); },
     "Modelling account name already exists"},
};

// Opens one account dialog, enters the name and the description "typed", and presses OK. Returns
// IDOK if the dialog accepted, else IDCANCEL. The same helper creates an account or edits one,
// depending on whether account is null.
int RunAccount(const Kind& k, const DovraField& parent, const DovraField* account, const char* name)
{
    PromptScope scope;
    scope.prompt.AnswerDialog([&](QDialog& d) {
        Edit(d, 2004)->setText(QString::fromLatin1(name));
        Edit(d, 2000)->setText(QStringLiteral("typed"));
        d.accept();
        // A refused OK leaves the dialog open, so the script cancels it; this is what turns a
        // refusal into IDCANCEL for the caller.
        if (d.result() != QDialog::Accepted)
            d.reject();
    });
    return k.make(&parent, account)->DoModal();
}

// Three runs on one root: create the account, confirm it again after its details changed, then try
// to create a second one under the same name. Each run relies on the tree left by the one before.
TEST(FolioAccountDialogs, ANewAccountGetsItsSkeletonAndKeepsEditedDetails)
{
    for (const Kind& k : kKinds) {
        DovraField root(QStringLiteral("Book"));
        ASSERT_EQ(RunAccount(k, root, nullptr, "Broker1"), IDOK) << k.name;
        const DovraField account = root.SelectItem(QStringLiteral("Broker1"));
        // A DovraField tests false when the lookup found nothing, so this stops before an empty
        // handle is read.
        ASSERT_TRUE(account) << k.name;
        EXPECT_TRUE(account.r_Attr().Exists(QStringLiteral("$Account"))) << k.name;
        EXPECT_TRUE(account.r_Attr().Exists(QStringLiteral("$Folder"))) << k.name;
        EXPECT_EQ(Attr(account, "Description"), QStringLiteral("typed")) << k.name;
        const DovraField trans = account.SelectItem(QStringLiteral("Transactions"));
        const DovraField divns = account.SelectItem(QStringLiteral("Dividends"));
        ASSERT_TRUE(trans && divns) << k.name;
        EXPECT_TRUE(account.SelectItem(QStringLiteral("Positions")).r_Attr().Exists(QStringLiteral("$Position")));
        EXPECT_TRUE(trans.r_Attr().Exists(QStringLiteral("$Transaction"))) << k.name;
        EXPECT_TRUE(divns.r_Attr().Exists(QStringLiteral("$Dividends"))) << k.name;
        // Both folders carry their own copy of the account details, and each starts with the same
        // default texts.
        for (const DovraField& f : {trans, divns}) {
            EXPECT_EQ(Attr(f, "AccId"), QStringLiteral("<AccountId>")) << k.name;
            EXPECT_EQ(Attr(f, "AccNam"), QStringLiteral("<Name>")) << k.name;
            EXPECT_EQ(Attr(f, "HIN"), QStringLiteral("HIN")) << k.name;
        }
        // OK again on the account keeps the details the user set meanwhile.
        trans.r_Attr().DeclareItem(QStringLiteral("AccId"), DovraData(QStringLiteral("A-77")), 1);
        // The unchanged name "Broker1" is accepted here, so the account being edited does not
        // count as a clash with itself.
        EXPECT_EQ(RunAccount(k, root, &account, "Broker1"), IDOK) << k.name;
        EXPECT_EQ(Attr(trans, "AccId"), QStringLiteral("A-77")) << k.name;

        // Created only now, so that the count below covers the refused run alone.
        QelpeventCapture capture;
        // Differs from the existing account in case only, and is still refused as taken.
        EXPECT_EQ(RunAccount(k, root, nullptr, "broker1"), IDCANCEL) << k.name;
        ASSERT_EQ(capture.Count(), 1u) << k.name;
        EXPECT_EQ(capture.Events()[0].GetMessage(), QString::fromLatin1(k.nameExists)) << k.name;
        EXPECT_EQ(root.GetCount(), 1) << k.name;
    }
}

// The details dialogs may be opened on the folder or on an item below it. Wherever they start, the
// texts must be written to the folder itself.
TEST(FolioAccountDialogs, DetailsDialogsFindTheirFolderAndStoreTheThreeTexts)
{
    // Level 0 adds no item, so node stays the folder. Level 2 builds Transactions, Level0, Level1
    // and opens the dialog on Level1, two steps below the place where the details belong.
    const struct {
        const char* name;
        bool dividends;
        int level;   // 0 the folder, 1 an item in it, 2 an item two levels down
    } cases[] = {{"transactions folder", false, 0}, {"contract in it", false, 2}, {"dividends year", true, 1}};
    for (const auto& c : cases) {
        DovraField account(QStringLiteral("Broker1"));
        // Supplies both folders with their default details, which the caption and the untouched
        // name box depend on.
        FolioDeclareAccountSkeleton(account);
        const DovraField folder = account.SelectItem(c.dividends ? QStringLiteral("Dividends") : QStringLiteral("Transactions"));
        DovraField node = folder;
        for (int i = 0; i < c.level; ++i)
            node = node.DeclareItem(QStringLiteral("Level%1").arg(i));
        QString caption;
        PromptScope scope;
        scope.prompt.AnswerDialog([&](QDialog& d) {
            caption = d.windowTitle();
            // The level goes into the text, so each case has its own expected value. The name box
            // is left alone to show that OK stores its default unchanged.
            Edit(d, 2105)->setText(QStringLiteral("ID-%1").arg(c.level));
            Edit(d, 2109)->setText(QStringLiteral("X123"));
            d.accept();
        });
        std::unique_ptr<VantroformsDialog> dlg;
        if (c.dividends)
            dlg = std::make_unique<CWSFolioDividendsDlg>(&node, &node, nullptr);
        else
            dlg = std::make_unique<CWSFolioTransactionDlg>(&node, &node, nullptr);
        EXPECT_EQ(dlg->DoModal(), IDOK) << c.name;
        // The caption was read before typing, so it shows the default id. The dividends dialog
        // carries the same wording.
        EXPECT_EQ(caption, QStringLiteral("Transaction Account Management Dialog - <AccountId>")) << c.name;
        EXPECT_EQ(Attr(folder, "AccId"), QStringLiteral("ID-%1").arg(c.level)) << c.name;
        EXPECT_EQ(Attr(folder, "AccNam"), QStringLiteral("<Name>")) << c.name;
        EXPECT_EQ(Attr(folder, "HIN"), QStringLiteral("X123")) << c.name;
    }
}

// Opens the details dialog on the lowest of three plain items, none of which is an account's
// folder. OK must then refuse, and both ends of the chain are checked for a stray AccId.
TEST(FolioAccountDialogs, DetailsDialogWithoutAFolderWritesNothing)
{
    DovraField root(QStringLiteral("Root"));
    const DovraField node = root.DeclareItem(QStringLiteral("A")).DeclareItem(QStringLiteral("B")).DeclareItem(QStringLiteral("C"));
    QelpeventCapture capture;
    PromptScope scope;
    scope.prompt.AnswerDialog([&](QDialog& d) {
        Edit(d, 2105)->setText(QStringLiteral("typed"));
        d.accept();
        // The refusal leaves the dialog open, so the script has to cancel it for DoModal to
        // return.
        EXPECT_NE(d.result(), QDialog::Accepted);
        d.reject();
    });
    CWSFolioTransactionDlg dlg(&node, &node, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(capture.Count(), 2u);   // at opening, then at OK
    EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("Folder synchronisation failed"));
    for (const DovraField& f : {root, node})
        EXPECT_FALSE(f.r_Attr().Exists(QStringLiteral("AccId")));
}

} // namespace FolioAccountDialogsTest
