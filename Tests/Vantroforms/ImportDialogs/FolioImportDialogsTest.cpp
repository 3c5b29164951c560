// The broker and dividend importers' dialogs: styles kept, bad and repeated
// lines listed, contracts saved into the folder they were opened on.
#include "FolioImportDialogs.h"

#include "DovrauiPrompt.h"
#include "FolioRecords.h"
#include "ParsingStyles.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace FolioImportDialogsTest {

// Installs the scripted prompt and restores the previous one at the end of the scope. prompt comes
// first because the initialiser of previous passes on its address.
struct PromptScope {
    VantroScriptedPrompt prompt;
    VantroPrompt* previous = Vantro_SetPrompt(&prompt);
    ~PromptScope() { Vantro_SetPrompt(previous); }
};

// Buttons are found by their numeric id, which is their object name.
void Click(QDialog& d, int id) { d.findChild<QPushButton*>(QString::number(id))->click(); }

// The annotated rows of the list as "line|note", such as "3|Bad line: ...". Rows with an empty
// note are left out.
QStringList Notes(QDialog& d)
{
    QStringList out;
    auto* t = d.findChild<QTreeWidget*>(QStringLiteral("1012"));
    // The reason stands beside the line number.
    const int note = 1;
    // Guards the fixed column index: if the columns are reordered, this fails instead of another
    // column being read as the note.
    EXPECT_EQ(t->headerItem()->text(note), QStringLiteral("Note"));
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        if (!t->topLevelItem(i)->text(note).isEmpty())
            out << t->topLevelItem(i)->text(0) + u'|' + t->topLevelItem(i)->text(note);
    }
    return out;
}

const char kBrokerFile[] =
    "Code,Company,Date,Type,Quantity,Unit Price,Trade Value,Brokerage,GST,Contract,Total\n"
    "ABC,\"Abc Holdings Ltd\",15/03/2017,Buy,600,2.50,1500.00,19.95,1.99,C1,1521.94\n"
    "ABC,Abc,16/03/2017,hold,1,1.00,1.00,0.00,0.00,C2,1.00\n"
    "ABC,Abc,17/03/2017,SELL,1000,2.60,2600.00,19.95,1.99,C3,2578.06\n"
    "ABC,Abc,18/03/2017,buy,5,1.00,5.00,0.00,0.00,C1,5.00\n";

// A portfolio with one account and the broker file beside it.
struct Fixture {
    // The initialisers below build on each other, so the order matters: dir before path, and root
    // before formats and account.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("broker.csv"));
    DovraField root{QStringLiteral("Portfolio")};
    DovraField formats = root.r_Attr().DeclareItem(QStringLiteral("ParseFormats"));
    DovraField account = root.DeclareItem(QStringLiteral("Broker1"));
    DovraField trans, divns;
    Fixture()
    {
        // The file is closed when f goes out of scope at the end of the constructor, so its bytes
        // are on disk before a dialog reads them.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kBrokerFile);
        // Must come before the two lookups, which expect the Transactions and Dividends folders to
        // exist already.
        FolioDeclareAccountSkeleton(account);
        trans = account[QStringLiteral("Transactions")];
        divns = account[QStringLiteral("Dividends")];
    }
};

TEST(FolioImportDialogs, TransactionsParseListSaveAndKeepTheUsersStyles)
{
    Fixture fx;
    const QString& path = fx.path;
    const DovraField& formats = fx.formats;
    const DovraField& trans = fx.trans;
    // Styles of the user's own, one in another list and one in the list this dialog uses. The end
    // of the test checks that opening the dialog added the built-in style beside them without
    // removing either.
    formats.DeclareItem(QStringLiteral("OHLCvEoD")).DeclareItem(QStringLiteral("Mine")).r_Attr()
        .DeclareItem(QStringLiteral("Parse"), DovraData(QStringLiteral("<Code>")));
    formats.DeclareItem(kStyleListTransactions).DeclareItem(QStringLiteral("MyBroker")).r_Attr()
        .DeclareItem(QStringLiteral("Parse"), DovraData(QStringLiteral("<Code>,<ContractNo>")));

    PromptScope p;
    QelpeventCapture capture;
    QStringList notes;
    QString accId;
    p.prompt.AnswerDialog([&](QDialog& d) {
        accId = d.findChild<QLineEdit*>(QStringLiteral("2105"))->text();
        auto* styles = d.findChild<QComboBox*>(QStringLiteral("1016"));
        // Qt emits activated only for a choice made by the user, so after the index is set in code
        // the dialog's handler is called directly.
        styles->setCurrentIndex(styles->findText(QStringLiteral("Commsec - CSV")));
        static_cast<ImportDialogFrame&>(d).OnCboSelChangeImportFormat();
        d.findChild<QLineEdit*>(QStringLiteral("1009"))->setText(path);
        // Parses the file; the notes are read before the next click saves the records.
        Click(d, 1013);
        notes = Notes(d);
        Click(d, 1018);
        d.accept();
    });
    CWSFolioParseTransDlg dlg(&formats, &trans, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(accId, QStringLiteral("<AccountId>"));
    // Asserted because the three notes are indexed next. Line numbers count from 1 and include the
    // header, hence 1, 3 and 5.
    ASSERT_EQ(notes.size(), 3) << qPrintable(notes.join('\n'));
    EXPECT_TRUE(notes[0].startsWith(QStringLiteral("1|Bad line: does not fit the style")));
    EXPECT_TRUE(notes[1].startsWith(QStringLiteral("3|Bad line: buy-or-sell is not Buy or Sell")));
    EXPECT_TRUE(notes[2].startsWith(QStringLiteral("5|Dropped: contract number already read")));

    const DovraField y2017 = trans[QStringLiteral("Y2017")];
    ASSERT_TRUE(y2017);
    // Only C1 and C3 are left of the five lines, filed under the year of their trade date.
    EXPECT_EQ(y2017.GetCount(), 2);
    EXPECT_EQ(y2017[QStringLiteral("C1")][QStringLiteral("CpyDsc")].r_data().c_wstr(), QStringLiteral("Abc Holdings Ltd"));
    EXPECT_EQ(y2017[QStringLiteral("C3")][QStringLiteral("TrdTyp")].r_data().c_wstr(), QStringLiteral("S"));
    // The path and the style are kept on the folder that the dialog was opened on, ready for the
    // next opening.
    EXPECT_EQ(trans.r_Attr().SelectItem(QStringLiteral("Filename")).r_data().c_wstr(), path);
    EXPECT_EQ(trans.r_Attr().SelectItem(QStringLiteral("Format")).r_data().c_wstr(), QStringLiteral("Commsec - CSV"));
    // Opening kept the user's own lists and styles.
    EXPECT_TRUE(formats.SelectObject(QStringLiteral("OHLCvEoD\\Mine")));
    EXPECT_TRUE(formats.SelectObject(QStringLiteral("Transactions\\MyBroker")));
    EXPECT_TRUE(formats.SelectObject(QStringLiteral("Transactions\\Commsec - CSV")));
}

TEST(FolioImportDialogs, DividendImporterWritesBelowTheDividendsFolderOnly)
{
    Fixture fx;
    const QString& path = fx.path;
    const DovraField& formats = fx.formats;
    const DovraField& divns = fx.divns;
    const DovraField& trans = fx.trans;
    // Stored on the folder beforehand, so the dialog starts with the file and the style filled in
    // and the test only has to parse and save.
    divns.r_Attr().DeclareItem(QStringLiteral("Filename"), DovraData(path), 1);
    divns.r_Attr().DeclareItem(QStringLiteral("Format"), DovraData(QStringLiteral("commsec")), 1);

    PromptScope p;
    p.prompt.AnswerDialog([&](QDialog& d) {
        Click(d, 1013);   // file and style as kept on the folder
        Click(d, 1018);
        d.accept();
    });
    CWSFolioParseDivnsDlg dlg(&formats, &divns, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The contract must land under Dividends, with the Transactions folder of the same account
    // left empty.
    EXPECT_TRUE(FolioIsContract(divns.SelectObject(QStringLiteral("Y2017\\C3"))));
    EXPECT_EQ(trans.GetCount(), 0);

    // Opened on the transactions folder, the dividend importer finds no account.
    QelpeventCapture capture;
    // The capture began after the first dialog had closed, so the single event counted below
    // belongs to this opening. The dialog is only rejected, so opening is what raises it.
    p.prompt.AnswerDialog([&](QDialog& d) { d.reject(); });
    CWSFolioParseDivnsDlg wrong(&formats, &trans, nullptr);
    wrong.DoModal();
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("Folder synchronisation failed"));
}

// A Latin-1 export with a line the scanner stops on: the summary says how the
// file was read, the line is listed with its field, and the lines after it are
// saved.
TEST(FolioImportDialogs, ALatin1FileWithAQuotedQuantityIsReadWhole)
{
    Fixture fx;
    {
        // Replaces the fixture's broker file. The block closes f, and so flushes it, before the
        // dialog opens the path.
        QFile f(fx.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("SGE,\"Soci\xE9t\xE9 G\xE9n\xE9rale\",15/03/2017,Buy,10,30.00,300.00,9.95,0.99,C1,310.94\n"
                "SGE,Sg,16/03/2017,Buy,\"1,000\",30.00,30000.00,9.95,0.99,C2,30010.94\n"
                "SGE,Sg,17/03/2017,Sell,5,31.00,155.00,9.95,0.99,C3,144.06\n");
    }
    fx.divns.r_Attr().DeclareItem(QStringLiteral("Filename"), DovraData(fx.path), 1);
    fx.divns.r_Attr().DeclareItem(QStringLiteral("Format"), DovraData(QStringLiteral("commsec")), 1);
    PromptScope p;
    QelpeventCapture capture;
    QString summary;
    QStringList notes;
    p.prompt.AnswerDialog([&](QDialog& d) {
        Click(d, 1013);
        // The summary and the notes describe the parse, so they are taken before the save.
        summary = d.findChild<QLabel*>(QStringLiteral("Summary"))->text();
        notes = Notes(d);
        Click(d, 1018);
        d.accept();
    });
    CWSFolioParseDivnsDlg dlg(&fx.formats, &fx.divns, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // A line the scanner stops on is listed in the dialog and does not surface as an event.
    EXPECT_EQ(capture.Count(), 0u);
    // Three lines are read and two kept, as this file has no header. The message names the field,
    // Quantity, ahead of the scanner's own text and the start of the line.
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Lines read: 3, records kept: 2, bad lines: 1; the file is not UTF-8: read as Latin-1\n"
                                                  "First bad line: 2, Bad line: Quantity: Miss-matched quotes for float data field: SGE,Sg,16/03/2017")))
        << qPrintable(summary);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].startsWith(QStringLiteral("2|Bad line: Quantity: Miss-matched quotes for float data field: SGE,Sg,16/03/2017")))
        << notes[0].toStdString();
    const DovraField y2017 = fx.divns[QStringLiteral("Y2017")];
    // The bytes read as Latin-1 must come back as the proper accented characters.
    EXPECT_EQ(y2017[QStringLiteral("C1")][QStringLiteral("CpyDsc")].r_data().c_wstr(),
              QStringLiteral("Soci\u00e9t\u00e9 G\u00e9n\u00e9rale"));
    // C3 stands after the bad line and is still saved, while C2, the bad line itself, leaves
    // nothing behind.
    EXPECT_TRUE(FolioIsContract(y2017[QStringLiteral("C3")]));
    EXPECT_FALSE(y2017.Exists(QStringLiteral("C2")));
}

} // namespace FolioImportDialogsTest
