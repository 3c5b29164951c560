// The dividend payment dialog: records named by payment date and code without
// overwriting, the total computed only while not positive, the type optional.
#include "FolioPaymentDialog.h"

#include "DialogTestSupport.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>

namespace FolioPaymentDialogTest {

using namespace DialogTest;

// Runs the payment dialog modally against in-memory records and checks what it stores. Each test
// first queues a lambda with the prompt; that lambda plays the user while DoModal runs, so it must
// be queued before the call. Values seen inside the dialog are copied to locals and compared once
// it has closed. One test inserts new payments through RunNew, the other edits a payment stored
// beforehand by FolioInsertPayment.
constexpr double k15Mar2018 = 43174;   // 1899-12-30 + 43174 days, by hand
// 16 days before the payment date: one to 28 February, then 15 into March.
constexpr double k27Feb2018 = 43158;

struct Dividends {
    DovraField account{QStringLiteral("Dividends")};
    Dividends()
    {
        account.r_Attr().DeclareItem(QStringLiteral("$Dividends"), DovraData(0));
        // The edit test expects this id in the dialog's box 2105.
        account.r_Attr().DeclareItem(QStringLiteral("AccId"), DovraData(QStringLiteral("DIV-1")));
    }
};

// Widgets carry their numeric control id as object name; an unknown id gives null, so it must
// exist before the result is clicked.
QPushButton* Button(QDialog& d, int id) { return d.findChild<QPushButton*>(QString::number(id)); }

// A new payment of ABC typed in; `insert` clicks Insert before OK.
DovraField RunNew(const DovraField& node, const char* total, bool insert, const char* type = nullptr)
{
    DovraField made;
    PromptScope scope;
    scope.prompt.AnswerDialog([&](QDialog& d) {
        Edit(d, 2064)->setText(QStringLiteral("ABC"));
        Edit(d, 2125)->setText(QStringLiteral("DCR-9"));
        Edit(d, 2062)->setText(QStringLiteral("2000"));
        Edit(d, 2118)->setText(QStringLiteral("0.125"));
        // "0" lets the dialog work out quantity times unit dividend; a positive text such as
        // "248.5" is kept as typed.
        Edit(d, 2123)->setText(QString::fromLatin1(total));
        FolioDialogParts::SetDate(d.findChild<QDateTimeEdit*>(QStringLiteral("2117")), k27Feb2018);
        // This date, not the one in 2117, decides the year folder and the 0315 prefix.
        FolioDialogParts::SetDate(d.findChild<QDateTimeEdit*>(QStringLiteral("2017")), k15Mar2018);
        if (type)
            d.findChild<QComboBox*>(QStringLiteral("2119"))->setCurrentText(QString::fromLatin1(type));
        if (insert)
            Button(d, 2020)->click();
        d.accept();
        // Read while the dialog still exists; the cast is unchecked and relies on this prompt
        // answering only the payment dialog.
        made = static_cast<CWSFolioPaymentDlg&>(d).Record();
    });
    CWSFolioPaymentDlg dlg(&node, nullptr, nullptr);
    dlg.SetEditMode(2);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    return made;
}

TEST(FolioPaymentDialog, NamedByPaymentDateAndCodeTakingTheFirstFreeName)
{
    Dividends a;
    const DovraField first = RunNew(a.account, "0", true, "Final");
    ASSERT_TRUE(first);
    EXPECT_EQ(first.GetName(), QStringLiteral("0315-ABC"));
    EXPECT_EQ(first.GetParent().GetName(), QStringLiteral("Y2018"));   // the payment date's year
    EXPECT_TRUE(FolioIsPayment(first));
    EXPECT_EQ(first[QStringLiteral("AmtTot")].r_data().c_double(), 250);   // 2000 x 0.125 by hand
    EXPECT_EQ(first[QStringLiteral("DivnTyp")].r_data().c_wstr(), QStringLiteral("F"));
    EXPECT_EQ(first[QStringLiteral("DteExDivn")].r_data().c_double(), k27Feb2018);
    // Snapshot taken before the later inserts, so any change they made to this record would show.
    const QString firstItems = first.PrintText(1, 0);

    // The same payment again, on the year folder, then on the record: new names,
    // the first record untouched; OK alone inserts too.
    const DovraField second = RunNew(first.GetParent(), "248.5", false);
    const DovraField third = RunNew(first, "248.5", true);
    // The suffix counts from 0, so the second record gets (0) and the third (1).
    EXPECT_EQ(second.GetName(), QStringLiteral("0315-ABC(0)"));
    EXPECT_EQ(third.GetName(), QStringLiteral("0315-ABC(1)"));
    EXPECT_EQ(second[QStringLiteral("AmtTot")].r_data().c_double(), 248.5);
    EXPECT_FALSE(second.Exists(QStringLiteral("DivnTyp")));
    EXPECT_EQ(first.PrintText(1, 0), firstItems);
    // Three siblings: starting from a record files the new one beside it, not beneath it.
    EXPECT_EQ(first.GetParent().GetCount(), 3);
}

TEST(FolioPaymentDialog, SaveKeepsAnEnteredTotalAndLeavesNoTypeAbsent)
{
    Dividends a;
    SFolioPayment p;
    p.code = QStringLiteral("XYZ");
    p.payDate = k15Mar2018;
    p.qty = 2000;
    p.unitDivn = 0.125;
    const DovraField r = FolioInsertPayment(a.account, p);
    ASSERT_EQ(r[QStringLiteral("AmtTot")].r_data().c_double(), 250);
    QString shownType, caption, account;
    PromptScope scope;
    scope.prompt.AnswerDialog([&](QDialog& d) {
        shownType = d.findChild<QComboBox*>(QStringLiteral("2119"))->currentText();
        caption = d.windowTitle();
        account = Edit(d, 2105)->text();
        EXPECT_FALSE(Edit(d, 2064)->isEnabled());
        Edit(d, 2123)->setText(QStringLiteral("248.5"));
        Button(d, 2020)->click();
        d.accept();
    });
    // Passing the record as second argument opens the stored payment, where RunNew passes null.
    CWSFolioPaymentDlg dlg(&r, &r, nullptr);
    dlg.SetEditMode(1);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(shownType.isEmpty());
    EXPECT_EQ(caption, QStringLiteral("Payment Details Management Dialog - 0315-XYZ"));
    EXPECT_EQ(account, QStringLiteral("DIV-1"));
    EXPECT_EQ(r[QStringLiteral("AmtTot")].r_data().c_double(), 248.5);
    // A blank choice must leave no item at all, not an empty one.
    EXPECT_FALSE(r.Exists(QStringLiteral("DivnTyp")));
    EXPECT_FALSE(r.Exists(QStringLiteral("Description")));
}

} // namespace FolioPaymentDialogTest
