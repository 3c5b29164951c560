// The contract and sell dialogs driven as a user does: Insert, Save, OK, and the
// sell booked against parcels, with both records and the bookings invariant
// checked after every step.
#include "HubSettled.h"
#include "FolioContractDialogs.h"

#include "DialogTestSupport.h"
#include "Qelpevent.h"
#include "QelpeerHub.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace FolioContractDialogsTest {

using namespace DialogTest;

constexpr double k15Mar2017 = 42809;   // 1899-12-30 + 42809 days, by hand
// 365 days after the date above, as no 29 February lies between them.
constexpr double k15Mar2018 = 43174;

// A small portfolio for one test: a root and a marked transactions folder with an account number.
// Members are built in the order declared, so root is ready when the constructor fills account
// from it.
struct Portfolio {
    DovraField root{QStringLiteral("Portfolio")};
    DovraField account;
    Portfolio()
    {
        account = root.DeclareItem(QStringLiteral("Transactions"));
        account.r_Attr().DeclareItem(QStringLiteral("$Transaction"), DovraData(0));
        // The number that the dialogs are expected to find and show in box 2105.
        account.r_Attr().DeclareItem(QStringLiteral("AccId"), DovraData(QStringLiteral("ACC-7")));
    }
    // Inserts a contract through the same function the program's code offers, at a unit price of
    // 2, so 600 units get a total of 1200. Returns the new record's handle, which stays usable
    // while dialogs change the record.
    DovraField Add(const char* id, QChar type, double qty, double date, double booked = 0)
    {
        SFolioContract c;
        c.code = QStringLiteral("ABC");
        c.contractNo = QString::fromLatin1(id);
        c.date = date;
        c.tradeType = type;
        c.qty = qty;
        c.unitPrice = 2;
        c.totalValue = 2 * qty;
        const DovraField r = FolioInsertContract(account, c);
        // Writes only the booked total, with no booking against another contract behind it. That
        // is enough for tests of the status text; tests that check the bookings as a whole make
        // theirs with FolioAllocate.
        if (booked > 0)
            r.DeclareItem(QStringLiteral("QtyBkd"), DovraData(booked), 1);
        return r;
    }
    // Checks the bookings of the whole account and not just the records a test looks at, so damage
    // to a third contract would be found too. The step names the moment in the failure message.
    void ExpectSound(const std::string& step) const
    {
        QString fault;
        EXPECT_TRUE(FolioCheckBookings(account, &fault)) << step << ": " << fault.toStdString();
    }
};

// The units booked on a record in total, whether it is a sell or a parcel.
double Bkd(const DovraField& r) { return r[QStringLiteral("QtyBkd")].r_data().c_double(); }
// The units that one record has booked against another. These are stored as children of QtyBkd
// named after the other contract's number, and both records hold such an entry, so tests read the
// pair from either side.
double Pair(const DovraField& r, const QString& other)
{
    const DovraField p = r[QStringLiteral("QtyBkd")].SelectItem(other);
    return p ? p.r_data().c_double() : -1;   // -1: no booking of that pair
}
// Controls carry their id as object name. The result is null if the dialog has no such button, and
// callers use it unchecked.
QPushButton* Button(QDialog& d, int id) { return d.findChild<QPushButton*>(QString::number(id)); }
QString Status(QDialog& d) { return d.findChild<QLabel*>(QStringLiteral("2143"))->text(); }

// A sell of 1000 meets parcels of 600 and 500. The first is used up, the second gives the
// remaining 400 and keeps 100 free, and undoing the second brings the sell back to 600. Each
// figure is read from both records, as a booking written on one side only would break the account.
TEST(FolioSellDialog, SellAgainstTwoParcelsThenUndoOnBothRecords)
{
    Portfolio p;
    const DovraField sell = p.Add("S1", u'S', 1000, k15Mar2017);
    const DovraField pa = p.Add("A", u'B', 600, k15Mar2017 - 30);
    const DovraField pb = p.Add("B", u'B', 500, k15Mar2017 - 20);
    p.Add("LATER", u'B', 900, k15Mar2017 + 1);   // bought after the sell: not listed

    PromptScope scope;
    QelpeventCapture capture;
    scope.prompt.AnswerDialog([&](QDialog& dialog) {
        // The cast holds because the only dialog run in this scope is the sell dialog made below.
        auto& d = static_cast<CWSFolioTradeSellDlg&>(dialog);
        ASSERT_EQ(d.Parcels().size(), 2);
        EXPECT_EQ(d.Parcels()[0], pa);
        EXPECT_EQ(d.Parcels()[1], pb);
        EXPECT_EQ(Edit(d, 2105)->text(), QStringLiteral("ACC-7"));

        // Nothing selected: Allocate is disabled and refuses when called.
        EXPECT_FALSE(Button(d, 2141)->isEnabled());
        // A click on a disabled button does nothing in Qt, so the slot is called directly to reach
        // its own check. It must report one event and book nothing.
        d.OnBtnClickedAllocate();
        EXPECT_EQ(capture.Count(), 1u);
        EXPECT_EQ(Bkd(sell), 0);

        // Selecting a row fills the parcel boxes, here with the number A and its 600 units.
        d.SelectParcel(0);
        EXPECT_EQ(Edit(d, 2111)->text(), QStringLiteral("A"));
        EXPECT_EQ(Edit(d, 2073)->text(), QStringLiteral("600"));
        Button(d, 2141)->click();
        EXPECT_EQ(Bkd(sell), 600);
        EXPECT_EQ(Pair(sell, "A"), 600);
        EXPECT_EQ(Bkd(pa), 600);
        EXPECT_EQ(Pair(pa, "S1"), 600);
        // Column 6 of the parcel list shows the booked units, so the row is refreshed after
        // booking and not just the records.
        EXPECT_EQ(d.findChild<QTreeWidget*>(QStringLiteral("2060"))->topLevelItem(0)->text(6), QStringLiteral("600"));
        p.ExpectSound("after A");

        d.SelectParcel(1);
        // 1000 less the 600 already booked leaves 400, which is below the parcel's 500, so the
        // sell sets the limit this time.
        Button(d, 2141)->click();
        EXPECT_EQ(Bkd(sell), 1000);
        EXPECT_EQ(Pair(sell, "A"), 600);
        EXPECT_EQ(Pair(sell, "B"), 400);
        EXPECT_EQ(Bkd(pb), 400);
        EXPECT_EQ(Pair(pb, "S1"), 400);
        EXPECT_EQ(Status(d), QStringLiteral("MATCHED"));
        // Nothing is left to book, so the button goes off although a parcel with free units is
        // still selected.
        EXPECT_FALSE(Button(d, 2141)->isEnabled());
        p.ExpectSound("after B");

        d.SelectParcel(1);
        // Undo takes back the booking with the selected parcel only. The pair disappears from both
        // records, and the one with A stays as it was.
        Button(d, 2142)->click();
        EXPECT_EQ(Bkd(sell), 600);
        EXPECT_EQ(Pair(sell, "B"), -1);
        EXPECT_EQ(Bkd(pb), 0);
        EXPECT_EQ(Pair(pb, "S1"), -1);
        EXPECT_EQ(Status(d), QStringLiteral("PENDING"));
        p.ExpectSound("after Undo");
        d.reject();
    });
    CWSFolioTradeSellDlg dlg(&sell, &sell, nullptr);
    // Mode 1 opens an existing record, which the second constructor argument supplies; tests that
    // enter a new contract pass null there and use mode 2.
    dlg.SetEditMode(1);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Bookings are written at the click and stay after Cancel.
    EXPECT_EQ(Bkd(sell), 600);
    EXPECT_EQ(Bkd(pa), 600);
}

// The parcel is selected first and changed behind the dialog's back afterwards. The amount booked
// must come from the records as they are at the click, since figures remembered from the selection
// would book units already sold.
TEST(FolioSellDialog, AllocateReReadsBothRecordsFromTheTree)
{
    const struct {
        const char* name;
        double sellQty, parcelQty, parcelBooked;
        double changedBehind;   // units another sell books on the parcel after it was selected
        // The smaller of the two free amounts. First case: the parcel has 1000 - 800 = 200 free,
        // below the sell's 300. Second: 500 - 300 = 200, below 1000. Third: 500 - 500 = 0, so
        // nothing is booked.
        double expected;
    } cases[] = {
        {"300 against 1000 with 800 booked", 300, 1000, 800, 0, 200},
        {"parcel booked elsewhere after selection", 1000, 500, 0, 300, 200},
        {"parcel exhausted after selection", 1000, 500, 0, 500, 0},
    };
    for (const auto& c : cases) {
        Portfolio p;
        const DovraField sell = p.Add("S1", u'S', c.sellQty, k15Mar2017);
        const DovraField other = p.Add("S0", u'S', 1000, k15Mar2017 - 1);
        const DovraField parcel = p.Add("P", u'B', c.parcelQty, k15Mar2017 - 10);
        if (c.parcelBooked > 0) {
            // The earlier booking is made by a real sell of exactly that size, so both sides carry
            // the pair and the check of the whole account holds.
            const DovraField filler = p.Add("F", u'S', c.parcelBooked, k15Mar2017 - 5);
            FolioAllocate(p.account, filler, parcel);
        }
        PromptScope scope;
        scope.prompt.AnswerDialog([&](QDialog& dialog) {
            auto& d = static_cast<CWSFolioTradeSellDlg&>(dialog);
            d.SelectParcel(0);
            if (c.changedBehind > 0) {
                // Sets the other sell's quantity to the wanted amount first, because the
                // allocation takes no amount of its own. With 300 units to sell it books 300 of
                // the parcel's 500.
                SFolioContract o = FolioReadContract(other);
                o.qty = c.changedBehind;
                FolioUpdateContract(other, o);
                FolioAllocate(p.account, other, parcel);
            }
            d.OnBtnClickedAllocate();
            d.reject();
        });
        // Opened on the account folder while the record is the sell, so the dialog does not need
        // the two to be the same node.
        CWSFolioTradeSellDlg dlg(&p.account, &sell, nullptr);
        dlg.SetEditMode(1);
        dlg.DoModal();
        EXPECT_EQ(Bkd(sell), c.expected) << c.name;
        // When nothing was booked there must be no pair at all, not a pair of zero; Pair reports
        // that as -1.
        EXPECT_EQ(Pair(parcel, "S1"), c.expected > 0 ? c.expected : -1) << c.name;
        p.ExpectSound(c.name);
    }
}

// Takes the date as a day number, the form in which records store it, and leaves the conversion to
// the dialogs' own helper.
void SetDateBox(QDialog& d, int id, double date)
{
    FolioDialogParts::SetDate(d.findChild<QDateTimeEdit*>(QString::number(id)), date);
}

// A new contract typed in and inserted with the Action button (or OK).
int RunNew(const DovraField& node, const char* id, double date, bool insert, QelpeventCapture& capture,
           std::function<void(QDialog&)> more = {})
{
    // Declared inside the function, so the script belongs to this one run and callers can use the
    // helper several times in a test.
    PromptScope scope;
    scope.prompt.AnswerDialog([&](QDialog& d) {
        Edit(d, 2110)->setText(QString::fromLatin1(id));
        Edit(d, 2064)->setText(QStringLiteral("ABC"));
        Edit(d, 2062)->setText(QStringLiteral("100"));
        Edit(d, 2100)->setText(QStringLiteral("2.5"));
        // A trade value of 0 leaves the amount to the dialog, which computes 100 x 2.5 = 250.
        Edit(d, 2063)->setText(QStringLiteral("0"));
        SetDateBox(d, 2016, date);
        if (insert)
            Button(d, 2020)->click();
        // Runs after the insertion if there was one, else before OK. A caller can thus inspect the
        // inserted record or alter the filled form before it is read.
        if (more)
            more(d);
        // Insert may already have reported something, so the refusal of OK is recognised by a
        // count that grows and not by its absolute value.
        const size_t before = capture.Count();
        d.accept();
        if (d.result() != QDialog::Accepted) {
            EXPECT_GT(capture.Count(), before);   // a refusal is reported, the dialog stays open
            d.reject();
        }
    });
    // The null record together with mode 2 makes this a new contract, placed by the dialog
    // somewhere under node.
    CWSFolioContractDlg dlg(&node, nullptr, nullptr);
    dlg.SetEditMode(2);
    return dlg.DoModal();
}

// Inserts a contract, corrects its value and saves it, then adds another one of the same year. The
// folder is made by the first insertion and must only be reused by the second.
TEST(FolioContractDialog, InsertMakesThenReusesTheYearFolderAndKeepsAnEnteredValue)
{
    Portfolio p;
    QelpeventCapture capture;
    DovraField first;
    EXPECT_EQ(RunNew(p.account, "C1", k15Mar2017, true, capture,
                     [&](QDialog& dialog) {
                         auto& d = static_cast<CWSFolioContractDlg&>(dialog);
                         first = d.Record();
                         // Inside a lambda ASSERT leaves just the lambda. The rest of the script
                         // is skipped, while the helper goes on to press OK.
                         ASSERT_TRUE(first);
                         // 100 x 2.5 by hand; the computed value is stored.
                         EXPECT_EQ(first[QStringLiteral("TrdVal")].r_data().c_double(), 250);
                         EXPECT_EQ(Edit(d, 2063)->text(), QStringLiteral("250.00"));
                         EXPECT_EQ(Button(d, 2020)->text(), QStringLiteral("Save"));
                         // Once the record exists its number is locked, as bookings on other
                         // records refer to a contract by that number.
                         EXPECT_FALSE(Edit(d, 2110)->isEnabled());
                         // 240 is not 100 x 2.5, so a dialog that computed the value again on
                         // saving would store 250 and fail the next check.
                         Edit(d, 2063)->setText(QStringLiteral("240"));
                         Button(d, 2020)->click();
                         EXPECT_EQ(first[QStringLiteral("TrdVal")].r_data().c_double(), 240);
                     }),
              IDOK);
    const DovraField y2017 = p.account.SelectItem(QStringLiteral("Y2017"));
    ASSERT_TRUE(y2017);
    // The year folder keeps the date of the contract that caused it.
    EXPECT_EQ(y2017.r_data().c_double(), k15Mar2017);
    EXPECT_TRUE(y2017.r_Attr().Exists(QStringLiteral("$Folder")));
    // The record found in the folder is the very node that the dialog handed out as its own, not a
    // copy.
    EXPECT_EQ(y2017.SelectItem(QStringLiteral("C1")), first);
    EXPECT_TRUE(FolioIsContract(first));
    EXPECT_FALSE(first.Exists(QStringLiteral("Description")));

    // A second contract of 2017 reuses the folder and leaves its value.
    EXPECT_EQ(RunNew(p.account, "C2", k15Mar2017 + 80, true, capture), IDOK);
    // C2 is dated 80 days later, 3 June 2017, so it joins C1 under Y2017 and the account still has
    // one folder.
    EXPECT_EQ(p.account.GetCount(), 1);
    EXPECT_EQ(y2017.GetCount(), 2);
    EXPECT_EQ(y2017.r_data().c_double(), k15Mar2017);
    EXPECT_EQ(capture.Count(), 0u);
}

// The number must be unique in the whole account. The existing contract lies in 2017 and the new
// one is dated 2018, so a search limited to the target year's folder would miss the clash.
TEST(FolioContractDialog, ATakenIdentificationIsRefusedByInsertAndByOk)
{
    const struct {
        const char* name;
        const char* id;
        bool insert;   // Action first, else OK alone
        bool made;
    } cases[] = {
        {"Insert onto an existing id", "C1", true, false},
        {"OK onto an existing id, another case", "c1", false, false},
        {"OK on a new id without Insert", "C9", false, true},
    };
    for (const auto& c : cases) {
        Portfolio p;
        const DovraField existing = p.Add("C1", u'B', 700, k15Mar2017);
        // The record printed as text, so that a change to any printed part of it shows up in one
        // comparison.
        const QString before = existing.PrintText(1, 1);
        QelpeventCapture capture;
        EXPECT_EQ(RunNew(p.account, c.id, k15Mar2018, c.insert, capture), c.made ? IDOK : IDCANCEL) << c.name;
        EXPECT_EQ(existing.PrintText(1, 1), before) << c.name;
        if (c.made) {
            const DovraField made = FolioFindContract(p.account, QString::fromLatin1(c.id));
            ASSERT_TRUE(made) << c.name;
            EXPECT_TRUE(FolioIsContract(made)) << c.name;
            EXPECT_EQ(made.GetParent().GetName(), QStringLiteral("Y2018")) << c.name;
            EXPECT_EQ(made[QStringLiteral("Qty")].r_data().c_double(), 100) << c.name;
        } else {
            // At least one and not exactly one, because with Insert pressed first both Insert and
            // the OK after it can report.
            ASSERT_GE(capture.Count(), 1u) << c.name;
            EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("Contract Identification already exists")) << c.name;
            // The refusal has to come before the year folder is made, or an empty Y2018 would
            // remain.
            EXPECT_FALSE(p.account.SelectItem(QStringLiteral("Y2018"))) << c.name;
        }
    }
}

// The contract rule, checked when the form is read: the refusal names the
// value and nothing is written.
TEST(FolioContractDialog, AContractOutsideTheContractRuleIsRefusedAtInsert)
{
    // Each row breaks one limit and keeps the other value valid: the first has a good price, the
    // second a good date.
    const struct {
        const char* name;
        double date;
        const char* price;
        const char* fault;
    } cases[] = {
        {"dated 1800", -36522, "2.5", "Contract refused: date: year 1800"},   // 1800-01-01 by hand
        {"negative price", k15Mar2018, "-2.5", "Contract refused: unit price -2.5"},
    };
    for (const auto& c : cases) {
        Portfolio p;
        QelpeventCapture capture;
        // The extra step runs after the helper has typed its 2.5 and replaces the price with the
        // row's own. OK alone then reads the form.
        EXPECT_EQ(RunNew(p.account, "C1", c.date, false, capture,
                         [&](QDialog& d) { Edit(d, 2100)->setText(QString::fromLatin1(c.price)); }),
                  IDCANCEL)
            << c.name;
        // Not even the year folder may exist, so the values are checked before anything is made in
        // the tree.
        EXPECT_EQ(p.account.GetCount(), 0) << c.name;
        ASSERT_GE(capture.Count(), 1u) << c.name;
        // Compares the start only, since the text may go on after the value at fault.
        EXPECT_TRUE(capture.Events()[0].GetMessage().startsWith(QLatin1String(c.fault)))
            << c.name << ": " << capture.Events()[0].GetMessage().toStdString();
    }
}

// A contract's quantity box holds the contract rule's whole range, 0 to 10^15, in
// the contract and the sell dialog alike: a contract imported with more units
// than 32 bits count opens, takes a changed comment (Save, then OK) and keeps
// its quantity; 10^15 is saved; one unit more is refused by the rule's message
// and nothing is written.
TEST(FolioContractDialog, TheQuantityBoxHoldsTheContractRulesWholeRange)
{
    for (const bool sell : {false, true}) {
        // The rows come from the shared test support, as do the typing and the final checks, and
        // run once in each of the two dialogs.
        for (const QuantityCase& c : kQuantityCases) {
            SCOPED_TRACE(std::string(sell ? "sell dialog: " : "contract dialog: ") + c.name);
            Portfolio p;
            // Stored by the insert function and not typed, so the large quantity is already in the
            // record when the dialog opens.
            const DovraField r = p.Add("C1", sell ? u'S' : u'B', kQuantityStored, k15Mar2017);
            QString shown;
            QelpeventCapture capture;
            PromptScope scope;
            scope.prompt.AnswerDialog([&](QDialog& d) {
                shown = TypeQuantityCase(d, c);
                Button(d, 2020)->click();   // Save
                // The sell dialog is confirmed through its own OK button, whose object name is
                // "1", and the contract dialog by calling accept().
                if (sell)
                    Button(d, 1)->click();   // OK
                else
                    d.accept();
                if (d.result() != QDialog::Accepted)
                    d.reject();
            });
            // The sell dialog derives from the contract dialog, so one pointer type serves both.
            std::unique_ptr<CWSFolioContractDlg> dlg;
            if (sell)
                dlg = std::make_unique<CWSFolioTradeSellDlg>(&r, &r, nullptr);
            else
                dlg = std::make_unique<CWSFolioContractDlg>(&r, &r, nullptr);
            dlg->SetEditMode(1);
            // A row without a fault text must end in IDOK; any text there means that the entry is
            // to be refused.
            EXPECT_EQ(dlg->DoModal(), *c.fault ? IDCANCEL : IDOK);
            ExpectQuantityCase(c, r, shown, capture);
        }
    }
}

TEST(FolioContractDialog, ANegativeStoredQuantityShowsAndSavesItsSize)
{
    Portfolio p;
    const DovraField r = p.Add("C1", u'B', 500, k15Mar2017);
    // Overwrites the quantity straight in the tree, after the insertion, so the negative value
    // does not pass through the form.
    r.DeclareItem(QStringLiteral("Qty"), DovraData(-500.0), 1);
    QString shown;
    PromptScope scope;
    scope.prompt.AnswerDialog([&](QDialog& d) {
        shown = Edit(d, 2062)->text();
        Button(d, 2020)->click();
        d.accept();
    });
    CWSFolioContractDlg dlg(&r, &r, nullptr);
    dlg.SetEditMode(1);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, QStringLiteral("500"));
    // Saving without touching the box turns -500 into 500, so what the box showed is what the
    // record now holds.
    EXPECT_EQ(r[QStringLiteral("Qty")].r_data().c_double(), 500);
}

// One box with unreadable text must stop the whole form from being stored, at Save and again at
// OK.
TEST(FolioContractDialog, ABoxWithoutANumberWritesNothing)
{
    Portfolio p;
    const DovraField r = p.Add("C1", u'B', 500, k15Mar2017);
    QString before;
    QelpeventCapture capture;
    PromptScope scope;
    scope.prompt.AnswerDialog([&](QDialog& d) {
        // Taken with the dialog already open, so the comparison covers what Save and OK do and not
        // what opening may have added.
        before = r.PrintText(1, 1);
        Edit(d, 2102)->setText(QStringLiteral("12,x"));
        Button(d, 2020)->click();
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted);
        d.reject();
    });
    CWSFolioContractDlg dlg(&r, &r, nullptr);
    dlg.SetEditMode(1);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(r.PrintText(1, 1), before);
    // One report for Save and one for OK, each of which reads the form afresh.
    EXPECT_EQ(capture.Count(), 2u);
}

// The status compares booked units with the quantity and depends on the type: a fully booked buy
// is CLOSED and a fully booked sell MATCHED, while 400 of 1000 leaves a buy OPEN and 0 of 1000 a
// sell PENDING.
TEST(FolioContractDialog, StatusByTypeAndBookingFromEveryLevelOfTheAccount)
{
    const struct {
        const char* name;
        QChar type;
        double qty, booked;
        const char* status;
    } cases[] = {
        {"buy open", u'B', 1000, 400, "OPEN"},
        {"buy closed", u'B', 1000, 1000, "CLOSED"},
        {"sell matched", u'S', 1000, 1000, "MATCHED"},
        {"sell pending", u'S', 1000, 0, "PENDING"},
    };
    for (const auto& c : cases) {
        for (int level = 0; level < 3; ++level) {   // opened on the account, the year folder, the record
            Portfolio p;
            const DovraField r = p.Add("C1", c.type, c.qty, k15Mar2017, c.booked);
            // The record shown is the same at each level; only the node the dialog is opened on
            // moves. The account number must be found from all three.
            const DovraField node = level == 0 ? p.account : level == 1 ? r.GetParent() : r;
            QString status, account;
            PromptScope scope;
            scope.prompt.AnswerDialog([&](QDialog& d) {
                status = Status(d);
                account = Edit(d, 2105)->text();
                d.reject();
            });
            CWSFolioContractDlg dlg(&node, &r, nullptr);
            dlg.SetEditMode(1);
            dlg.DoModal();
            EXPECT_EQ(status, QString::fromLatin1(c.status)) << c.name << " level " << level;
            EXPECT_EQ(account, QStringLiteral("ACC-7")) << c.name << " level " << level;
        }
    }
}

// Both rounds share one portfolio, and the order matters: the sell books all 600 units of A first,
// and the buy is then opened on a parcel that carries this booking.
TEST(FolioBookingDialog, BooksASellAndRefusesToBookABuy)
{
    Portfolio p;
    const DovraField sell = p.Add("S1", u'S', 1000, k15Mar2017);
    const DovraField buy = p.Add("A", u'B', 600, k15Mar2017 - 30);
    for (const DovraField& booked : {sell, buy}) {
        QelpeventCapture capture;
        QString caption;
        bool actionShown = true;
        // Starts as true, so the check below fails if the script did not run and leave its own
        // reading.
        PromptScope scope;
        scope.prompt.AnswerDialog([&](QDialog& dialog) {
            auto& d = static_cast<CWSFolioBookingDlg&>(dialog);
            caption = d.windowTitle();
            actionShown = Button(d, 2020)->isVisible();
            // Looks the parcel up in place of assuming a row. The buy is listed even when it is
            // the record being booked, which lets the second round try to book it against itself.
            const int row = int(d.Parcels().indexOf(buy));
            ASSERT_GE(row, 0);
            d.SelectParcel(row);
            d.OnBtnClickedAllocate();
            d.reject();
        });
        CWSFolioBookingDlg dlg(&booked, &booked, nullptr);
        dlg.SetEditMode(1);
        dlg.DoModal();
        EXPECT_FALSE(actionShown);
        p.ExpectSound(booked.GetName().toStdString());
        if (booked == sell) {
            // The caption marks a sell with a suffix, while a buy shows its number alone.
            EXPECT_EQ(caption, QStringLiteral("Portfolio Booking Dialog - S1[SELL]"));
            EXPECT_EQ(Pair(sell, "A"), 600);
            EXPECT_EQ(capture.Count(), 0u);
        } else {
            EXPECT_EQ(caption, QStringLiteral("Portfolio Booking Dialog - A"));
            EXPECT_EQ(capture.Count(), 1u);   // a buy is not booked against a buy
            EXPECT_EQ(Pair(buy, "A"), -1);
        }
    }
}

// Stands in for a data-store pane answering the stock-details request.
class FakeStorePane : public QelpeerTarget
{
    QELP_DECLARE_MSGMAP()
public:
    // Counts the requests, so a test can wait until the dialog has asked.
    int asked = 0;
    // Answers each request with the code ABC, whatever was asked. That fixed answer is what gives
    // the XYZ round a reply that does not match.
    int On_Request(QelpeerMsg* msg)
    {
        ++asked;
        // The response is made from the request, so the pane does not have to address it to the
        // dialog itself.
        QelpeerMsg rsp = msg->ResponseFactory(CDStoreTarget::ResponseName());
        rsp.r_datn()
            .DeclareItem(QStringLiteral("StkCde"), DovraData(QStringLiteral("ABC")))
            .DeclareItem(QStringLiteral("StockName"), DovraData(QStringLiteral("Abc Holdings")));
        // The message is moved into the post and must not be used afterwards.
        PostQelpeerMsg(std::move(rsp));
        return 1;
    }
};

// Adds one entry to the map of the base class, which stays linked for other messages. The map is a
// function-local static, so it is built once and the returned pointer stays valid.
const Qelp_MSGMAP* FakeStorePane::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(),
                                 {Qelp_MSGMAP::Request("DStoreStockDetailsREQ", &FakeStorePane::On_Request)});
    return &map;
}

// The pane answers for ABC in both rounds. With "abc" the name is taken, so codes are compared
// without regard to case; with "XYZ" the box must stay empty.
TEST(FolioContractDialog, TheStorePanesReplyFillsTheStockNameOfTheSameCodeOnly)
{
    for (const char* code : {"abc", "XYZ"}) {
        Portfolio p;
        const DovraField r = p.Add("C1", u'B', 100, k15Mar2017);
        // Replaces the code ABC that Add stores, as the code on the record decides whether the
        // reply fits.
        r.DeclareItem(QStringLiteral("Cde"), DovraData(QString::fromLatin1(code)), 1);
        // Hub and pane are declared before the dialog and so are destroyed after it.
        QelpeerHub hub("MFC");
        FakeStorePane pane;
        hub.RegisterTarget(&pane);
        QString name;
        PromptScope scope;
        scope.prompt.AnswerDialog([&](QDialog& d) {
            // The request has to be seen first. Waiting for a quiet hub alone could end before the
            // dialog has asked at all.
            EXPECT_TRUE(VantroTest::PumpUntil([&] { return pane.asked == 1; }, VantroTest::kSoonMs));
            // Without this wait an empty name for XYZ would prove nothing, since the reply might
            // simply not have arrived yet.
            EXPECT_TRUE(VantroTest::HubSettled());   // the answer has come back
            name = Edit(d, 2066)->text();
            d.reject();
        });
        CWSFolioContractDlg dlg(&r, &r, nullptr);
        dlg.SetEditMode(1);
        // The dialog joins the pane before DoModal, because its request is awaited as soon as the
        // script runs.
        pane.RegisterTarget(&dlg);
        dlg.DoModal();
        EXPECT_EQ(name, QString::fromLatin1(code) == u"abc" ? QStringLiteral("Abc Holdings") : QString()) << code;
    }
}

// A new buy or sell typed in with keys and inserted with Enter: the trade value
// is quantity x unit price and the total trade value + brokerage, shown and
// stored alike; an entered trade value or total is kept.
TEST(FolioContractDialog, TypedAmountsAddUpInTheBoxesAndTheRecord)
{
    // Members are named in each row, as several neighbours have the same type and a swapped pair
    // would compile.
    struct Case {
        const char* name;
        bool sell;
        const char* qty;
        const char* price;
        const char* value;       // typed after the price; null: left to follow
        const char* brokerage;
        const char* total;       // typed last; null: left to follow
        const char* shownValue;  // by hand
        const char* shownTotal;
        double storedValue;
        double storedTotal;
    } cases[] = {
        {.name = "sell", .sell = true, .qty = "300", .price = "2.75", .value = nullptr, .brokerage = "9.95",
         .total = nullptr, .shownValue = "825.00", .shownTotal = "834.95", .storedValue = 825, .storedTotal = 834.95},
        {.name = "buy", .sell = false, .qty = "100", .price = "126.09", .value = nullptr, .brokerage = "19.95",
         .total = nullptr, .shownValue = "12609.00", .shownTotal = "12628.95", .storedValue = 12609,
         .storedTotal = 12628.95},
        {.name = "entered trade value", .sell = true, .qty = "300", .price = "2.75", .value = "824.50",
         .brokerage = "9.95", .total = nullptr, .shownValue = "824.50", .shownTotal = "834.45", .storedValue = 824.5,
         .storedTotal = 834.45},
        {.name = "entered total", .sell = false, .qty = "10", .price = "3", .value = nullptr, .brokerage = "1",
         .total = "31.10", .shownValue = "30.00", .shownTotal = "31.10", .storedValue = 30, .storedTotal = 31.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Portfolio p;
        QelpeventCapture capture;
        PromptScope scope;
        DovraField record;
        QString shownValue, shownTotal;
        scope.prompt.AnswerDialog([&](QDialog& dialog) {
            // Valid for both dialogs, since the sell dialog derives from the contract dialog.
            auto& d = static_cast<CWSFolioContractDlg&>(dialog);
            TypeInto(d, 2110, QStringLiteral("N1"));
            TypeInto(d, 2064, QStringLiteral("ABC"));
            SetDateBox(d, 2016, k15Mar2017);
            TypeInto(d, 2062, QString::fromLatin1(c.qty));
            TypeInto(d, 2100, QString::fromLatin1(c.price));
            // An entered value comes after quantity and price but before the brokerage, so the
            // later entry must not replace it. 824.50 stays where 300 x 2.75 would give 825, and
            // the total follows it: 824.50 + 9.95 = 834.45.
            if (c.value)
                TypeInto(d, 2063, QString::fromLatin1(c.value));
            TypeInto(d, 2102, QString::fromLatin1(c.brokerage));
            // Typed last, and different from the computed 30 + 1 = 31.00, so an overwritten 31.10
            // would be noticed.
            if (c.total)
                TypeInto(d, 2067, QString::fromLatin1(c.total));
            // Read before the insertion, so these are the amounts the boxes worked out during
            // typing, not values reloaded from the record.
            shownValue = Edit(d, 2063)->text();
            shownTotal = Edit(d, 2067)->text();
            // In this dialog Enter in an edit box does the work of the Action button. Record()
            // must therefore give the new record on the next line, before OK is pressed.
            QTest::keyClick(Edit(d, 2102), Qt::Key_Return);   // Enter inserts
            record = d.Record();
            d.accept();
        });
        std::unique_ptr<CWSFolioContractDlg> dlg;
        if (c.sell)
            dlg = std::make_unique<CWSFolioTradeSellDlg>(&p.account, nullptr, nullptr);
        else
            dlg = std::make_unique<CWSFolioContractDlg>(&p.account, nullptr, nullptr);
        dlg->SetEditMode(2);
        EXPECT_EQ(dlg->DoModal(), IDOK);
        EXPECT_EQ(shownValue, QString::fromLatin1(c.shownValue));
        EXPECT_EQ(shownTotal, QString::fromLatin1(c.shownTotal));
        ASSERT_TRUE(record);
        EXPECT_EQ(record[QStringLiteral("TrdTyp")].r_data().c_wstr(), c.sell ? QStringLiteral("S") : QStringLiteral("B"));
        // Compared as doubles with a small tolerance, because a sum such as 825 + 9.95 need not be
        // exact in binary.
        EXPECT_DOUBLE_EQ(record[QStringLiteral("TrdVal")].r_data().c_double(), c.storedValue);
        EXPECT_DOUBLE_EQ(record[QStringLiteral("TotVal")].r_data().c_double(), c.storedTotal);
        EXPECT_EQ(capture.Count(), 0u);
    }
}

// A record stored without a total (an older sell) shows one on opening, and
// Save stores it; a stored total is shown as money and kept.
TEST(FolioContractDialog, AStoredRecordShowsItsAmountsAsMoneyAndGainsAMissingTotal)
{
    Portfolio p;
    // Filled field by field and not through Add, which would give the contract a total.
    SFolioContract c;
    c.code = QStringLiteral("ABC");
    c.contractNo = QStringLiteral("S9");
    c.date = k15Mar2017;
    c.tradeType = u'S';
    c.qty = 300;
    c.unitPrice = 2.75;
    c.tradeValue = 825;
    c.brokerage = 9.95;
    // Zero stands for a missing total here. The dialog is to fill it from the other amounts: 825 +
    // 9.95 = 834.95.
    c.totalValue = 0;
    const DovraField sell = FolioInsertContract(p.account, c);
    PromptScope scope;
    QStringList shown;
    scope.prompt.AnswerDialog([&](QDialog& d) {
        // Unit price, trade value, brokerage and total, in the order of the expected list below.
        for (int id : {2100, 2063, 2102, 2067})
            shown << Edit(d, id)->text();
        Button(d, 2020)->click();   // Save
        // Save has already written the record, so cancelling afterwards does not take the total
        // back, and the result of DoModal is of no interest.
        d.reject();
    });
    CWSFolioTradeSellDlg dlg(&sell, &sell, nullptr);
    dlg.SetEditMode(1);
    dlg.DoModal();
    EXPECT_EQ(shown, QStringList({QStringLiteral("2.75"), QStringLiteral("825.00"), QStringLiteral("9.95"),
                                  QStringLiteral("834.95")}));
    EXPECT_DOUBLE_EQ(sell[QStringLiteral("TotVal")].r_data().c_double(), 834.95);
}

} // namespace FolioContractDialogsTest
