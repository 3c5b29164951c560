// The importers' dialogs, driven headless through their controls and the
// scripted prompt.
#include "ImportDialogs.h"

#include "DovrauiPrompt.h"
#include "ParsingStyles.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace ImportDialogsTest {

// Runs the bulk end-of-day, single-stock and bulk shorts importers without a user. A test queues a
// function with AnswerDialog and then calls DoModal, which hands the open dialog to that function.
// The function presses controls found by numeric id and copies what it sees into the test's
// locals. After DoModal returns, the test compares those locals, the bars stored under the market
// tree and the settings attributes. The answer has to be queued before DoModal, and PromptScope
// has to outlive the dialogs, since it installs the scripted prompt and puts the former one back
// when it is destroyed.
struct PromptScope {
    VantroScriptedPrompt prompt;
    // Declared after prompt because its initializer installs prompt, which must already be
    // constructed. The destructor body runs before the members are destroyed, so the scripted
    // prompt is taken out while it still exists.
    VantroPrompt* previous = Vantro_SetPrompt(&prompt);
    ~PromptScope() { Vantro_SetPrompt(previous); }
};

template <class W>
W* Find(QDialog& d, int id)
{
    // The object name of a control is its id in decimal, so 1013 is looked up as "1013". An
    // unknown id or a wrong widget type gives null; EXPECT_NE records the id but does not stop the
    // test.
    W* w = d.findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// QPushButton::click does nothing on a disabled button, so pressing Save only has an effect once a
// Parse has enabled it.
void Click(QDialog& d, int id) { Find<QPushButton>(d, id)->click(); }

// This label is found by name rather than by number. Its text can have several lines: the counts,
// then the first bad line or the result of Save.
QString Summary(QDialog& d) { return d.findChild<QLabel*>(QStringLiteral("Summary"))->text(); }

// The preview's column that says why a line was listed: beside the line number.
int NoteColumn(QTreeWidget* t)
{
    // The position is checked against the header, so a moved column is reported here and not as a
    // puzzling difference in some row's text.
    EXPECT_EQ(t->headerItem()->text(1), QStringLiteral("Note"));
    return 1;
}

// The preview's rows as "line|note" for the listed lines.
QStringList ListedLines(QDialog& d)
{
    QStringList out;
    QTreeWidget* t = Find<QTreeWidget>(d, 1012);
    const int note = NoteColumn(t);
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* r = t->topLevelItem(i);
        if (!r->text(note).isEmpty())
            out << r->text(0) + u'|' + r->text(note).section(u':', 0, 0);
    }
    return out;
}

// Reads one day's bar back from a data set, by a backslash path of year, month and day such as
// Y2019\M03\D15.
StoredBar Bar(const DovraField& set, const QString& path)
{
    StoredBar b;
    const DovraField item = set.SelectObject(path);
    EXPECT_FALSE(item.IsVoid()) << qPrintable(path);
    // A void item has no data to decode. The failure is already recorded above, and the caller
    // gets a default bar, so its own comparison can go on.
    if (item)
        StoredBar_Decode(item.r_data().c_blob(), b);
    return b;
}

// Gives every test a fresh market XYZ that holds ABC directly and DEF one level down in the folder
// Sub. An importer therefore has to descend into folders to find DEF.
class ImportDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts with no styles at all. Tests that pick a style by name rely on the dialog to
        // declare the built-in ones when it opens.
        m_formats = DovraField(QStringLiteral("ImportFormats"));
        m_market = DovraField(QStringLiteral("XYZ"));
        // The handle refers to the node in the tree, not to a snapshot of it: bars that a dialog
        // stores through m_market are later read through m_abc.
        m_abc = DataSet(m_market, QStringLiteral("ABC"));
        const DovraField sub = m_market.r_Desc().PushBack(QStringLiteral("Sub"));
        // The attribute tells a folder from a data set, which carries $OHLCvs instead.
        sub.r_Attr().DeclareItem(QStringLiteral("$Folder"));
        m_def = DataSet(sub, QStringLiteral("DEF"));
    }
    static DovraField DataSet(const DovraField& parent, const QString& name)
    {
        const DovraField s = parent.r_Desc().PushBack(name);
        s.r_Attr().DeclareItem(QStringLiteral("$OHLCvs"));
        return s;
    }
    QString File(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes go out unchanged, since the file is not opened in text mode. The QFile closes
        // and flushes on return, before a dialog opens the path.
        f.write(bytes);
        return path;
    }

    // Removes the folder and its files when the test ends. Being the first member it is destroyed
    // last, after the prompt and the tree.
    QTemporaryDir m_dir;
    PromptScope m_p;
    DovraField m_formats, m_market, m_abc, m_def;
};

TEST_F(ImportDialogs, BulkEndOfDayParsesListsBadLinesSavesAndKeepsItsSettings)
{
    // A style the user added to another list, and one of their own in the list.
    m_formats.DeclareItem(QStringLiteral("Trades")).DeclareItem(QStringLiteral("Mine")).r_Attr()
        .DeclareItem(QStringLiteral("Parse"), DovraData(QStringLiteral("<Code>")));
    const QString path = File(QStringLiteral("eod.txt"), "ABC,190315,10.5,11,10,10.75,5000\n"
                                                         "garbage\n"
                                                         "def,190315,1,1,1,1,1\n"
                                                         "DEF,190315,20,21,19,20.5,700\n"
                                                         "ABC,190315,99,99,99,99,99\n");
    QString style, note;
    bool saveBefore = true;
    // Only queues the function; it runs inside DoModal below. It captures by reference, so the
    // locals it fills must be declared before it and outlive the dialog.
    m_p.prompt.AnswerDialog([&](QDialog& d) {
        style = Find<QComboBox>(d, 1016)->currentText();
        note = Find<QLabel>(d, 1017)->text();
        saveBefore = Find<QPushButton>(d, 1018)->isEnabled();
        Click(d, 1013);
        EXPECT_EQ(Summary(d), QStringLiteral("Lines read: 5, records kept: 3, bad lines: 1, lines dropped for a code already read: 1\n"
                                             "First bad line: 2, Bad line: No year read: garbage"))
            << qPrintable(Summary(d));
        // The "def" line is not listed although no data set matches it. That only comes out at
        // Save, as the one record without a data set.
        EXPECT_EQ(ListedLines(d), QStringList({"2|Bad line", "5|Dropped"}));
        // Ticked so that the stored Overwrite setting can be told from an unticked box in the
        // checks below.
        Find<QCheckBox>(d, 2008)->setChecked(true);
        Click(d, 1018);
        EXPECT_TRUE(Summary(d).contains(QStringLiteral("Saved: 2 data set(s) written, 1 record(s) without a data set")))
            << qPrintable(Summary(d));
        d.accept();
    });
    CZAZezozParseBulkOHLCvDlg dlg(&m_formats, &m_market, nullptr);
    // The second argument is a hint, not a full name: in lower case it still selects "Metastock -
    // TXT", and not "MetastockVol(100) - TXT".
    EXPECT_EQ(dlg.DoModal(path, QStringLiteral("metastock"), nullptr), IDOK);
    EXPECT_EQ(style, QStringLiteral("Metastock - TXT"));
    EXPECT_TRUE(note.startsWith(QStringLiteral("[ ]<Code>")));
    EXPECT_FALSE(saveBefore);
    EXPECT_TRUE(m_p.prompt.Problems().isEmpty()) << qPrintable(m_p.prompt.Problems().join('\n'));

    EXPECT_EQ(Bar(m_abc, QStringLiteral("Y2019\\M03\\D15")).dOpen, 10.5);
    // The close is 20.5 from the "DEF" line; 1 would mean that the "def" record had been saved
    // into this data set.
    EXPECT_EQ(Bar(m_def, QStringLiteral("Y2019\\M03\\D15")).dClose, 20.5);
    // The bulk dialog keeps its settings on the market, as children of an attribute named after
    // the dialog class. Format holds the full style name, not the hint that was passed in.
    const DovraField settings = m_market.r_Attr().SelectItem(QStringLiteral("CZAZezozParseBulkOHLCvDlg"));
    EXPECT_EQ(settings.SelectItem(QStringLiteral("Filename")).r_data().c_wstr(), path);
    EXPECT_EQ(settings.SelectItem(QStringLiteral("Format")).r_data().c_wstr(), QStringLiteral("Metastock - TXT"));
    EXPECT_EQ(settings.SelectItem(QStringLiteral("Overwrite")).r_data().c_uint(), 1u);
    // The other importer's list is still there.
    EXPECT_TRUE(m_formats.SelectObject(QStringLiteral("Trades\\Mine")));
    // The list holds the built-in styles and nothing else, so the user's "Mine" has not leaked in
    // from "Trades".
    EXPECT_EQ(ParsingStyles_List(m_formats, kStyleListEoD).size(), ParsingDefs_EoDStyles().size());

    // The next run starts from the stored settings.
    QString storedPath;
    bool overwrite = false;
    m_p.prompt.AnswerDialog([&](QDialog& d) {
        storedPath = Find<QLineEdit>(d, 1009)->text();
        overwrite = Find<QCheckBox>(d, 2008)->isChecked();
        d.reject();
    });
    CZAZezozParseBulkOHLCvDlg again(&m_formats, &m_market, nullptr);
    // This overload passes neither path nor style, so what the controls show can only come from
    // the settings of the run before.
    EXPECT_EQ(again.DoModal(nullptr), IDCANCEL);
    EXPECT_EQ(storedPath, path);
    EXPECT_TRUE(overwrite);
}

TEST_F(ImportDialogs, TheSummaryCountsWhatSaveWritesHoweverOftenParseWasPressed)
{
    // Each run presses Parse a number of times on the same file, then Save. An
    // earlier Parse's records stay (the first record of a code is kept), so the
    // summary counts them as kept, as Save writes them.
    struct Run {
        const char* name;
        int parses;
        const char* summary;
    };
    // The first Parse keeps ABC and DEF. A second one reads the same 2 lines, finds both codes
    // taken and drops 2, while the 2 earlier records still count as kept. A third gives the same
    // figures, not 4 dropped, because the line counts start again with each Parse.
    const Run runs[] = {
        {"once", 1, "Lines read: 2, records kept: 2, bad lines: 0"},
        {"twice", 2, "Lines read: 2, records kept: 2 (2 from an earlier Parse), bad lines: 0, "
                     "lines dropped for a code already read: 2"},
        {"three times", 3, "Lines read: 2, records kept: 2 (2 from an earlier Parse), bad lines: 0, "
                           "lines dropped for a code already read: 2"},
    };
    const QString path = File(QStringLiteral("eod.txt"), "ABC,190315,10.5,11,10,10.75,5000\n"
                                                         "DEF,190315,20,21,19,20.5,700\n");
    // The runs share one market, so the second and third save onto days the first has already
    // stored and must still report two data sets written.
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        QString summary, saved;
        m_p.prompt.AnswerDialog([&](QDialog& d) {
            for (int i = 0; i < run.parses; ++i)
                Click(d, 1013);
            summary = Summary(d);
            Click(d, 1018);
            // Save adds its result as the last line of the summary, so section -1 takes just that
            // line and leaves the Parse counts out.
            saved = Summary(d).section(u'\n', -1);
            d.accept();
        });
        CZAZezozParseBulkOHLCvDlg dlg(&m_formats, &m_market, nullptr);
        EXPECT_EQ(dlg.DoModal(path, QStringLiteral("metastock"), nullptr), IDOK);
        EXPECT_EQ(summary, QString::fromLatin1(run.summary));
        EXPECT_EQ(saved, QStringLiteral("Saved: 2 data set(s) written, 0 record(s) without a data set, 0 not written"));
        EXPECT_EQ(Bar(m_abc, QStringLiteral("Y2019\\M03\\D15")).dClose, 10.75);
        EXPECT_EQ(Bar(m_def, QStringLiteral("Y2019\\M03\\D15")).dClose, 20.5);
    }
}

TEST_F(ImportDialogs, ALineThatIsNoDateShowsNoFieldsAndItsReasonBesideItsNumber)
{
    // Eight digits under the two-digit year style: year 20, month 26, day 12 is no
    // date. The line gives no record, none of its fields is previewed, and why
    // stands beside its number and in the summary.
    const QString path = File(QStringLiteral("eod.txt"), "ABC,190315,10.5,11,10,10.75,5000\n"
                                                         "DEF,20261201,20,21,19,20.5,700\n");
    QStringList header, good, bad;
    QString summary;
    m_p.prompt.AnswerDialog([&](QDialog& d) {
        Click(d, 1013);
        QTreeWidget* t = Find<QTreeWidget>(d, 1012);
        for (int c = 0; c < t->columnCount(); ++c)
            header << t->headerItem()->text(c);
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < t->columnCount(); ++c)
                cells << t->topLevelItem(i)->text(c);
            (cells[0] == QStringLiteral("1") ? good : bad) << cells.join(u'|');
        }
        summary = Summary(d);
        d.reject();
    });
    CZAZezozParseBulkOHLCvDlg dlg(&m_formats, &m_market, nullptr);
    dlg.DoModal(path, QStringLiteral("metastock"), nullptr);
    EXPECT_EQ(header, QStringList({"Line", "Note", "Code", "Year", "Month", "Day", "Open", "High", "Low", "Close",
                                   "Volume", "Original Data"}));
    // The empty second cell is the note of a good line. 190315 is split into 2019, 3 and 15,
    // prices are shown with two decimals, and the volume with none.
    EXPECT_EQ(good, QStringList({"1||ABC|2019|3|15|10.50|11.00|10.00|10.75|5000|ABC,190315,10.5,11,10,10.75,5000"}));
    // Nine empty cells, Code to Volume, stand between the note and the raw line. Even the code,
    // which comes before the date, is not shown for a line that failed.
    EXPECT_EQ(bad, QStringList({"2|Bad line: No such date: 2020-26-12: DEF,20261201,20,21,19,20.5,700|||||||||"
                                "|DEF,20261201,20,21,19,20.5,700"}));
    EXPECT_EQ(summary, QStringLiteral("Lines read: 2, records kept: 1, bad lines: 1\n"
                                      "First bad line: 2, Bad line: No such date: 2020-26-12: DEF,20261201,20,21,19,20.5,700"));
}

TEST_F(ImportDialogs, TheStyleBoxOpensOnTheKeptStyleOrTheFirstOne)
{
    // Each run: what the box shows at opening, the style then chosen (empty: none),
    // and how the run ends. OK keeps the choice without a Save; Cancel keeps nothing.
    struct Run {
        const char* name;
        const char* chosen;
        bool ok;
        const char* shownAtOpening;
    };
    // A separate node, so that working out the first style's name does not declare anything in
    // m_formats before the dialog does.
    DovraField builtIns(QStringLiteral("F"));
    ParsingDefs4EoD(builtIns, 1);
    const QList<SParsingStyleEntry> sorted = ParsingStyles_SortedList(builtIns, kStyleListEoD);
    ASSERT_FALSE(sorted.isEmpty());
    const QString first = sorted.first().sName;
    // If the style chosen below were also the first one, the box would show the same name in every
    // run and the test would prove nothing.
    ASSERT_NE(first, QStringLiteral("StockEasy - TXT"));
    // A null shownAtOpening stands for the first style in sorted order, whose name is only known
    // at run time.
    const Run runs[] = {
        {"first opening: the first style; then Cancel", "StockEasy - TXT", false, nullptr},
        {"after Cancel: the first style again; then OK", "StockEasy - TXT", true, nullptr},
        {"after OK: the style chosen", "", true, "StockEasy - TXT"},
    };
    // The order of the runs matters: the choice is kept in m_market, so what a run shows at
    // opening depends on how the one before it ended.
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        QString shown;
        m_p.prompt.AnswerDialog([&](QDialog& d) {
            auto* box = Find<QComboBox>(d, 1016);
            shown = box->currentText();
            if (*run.chosen) {
                // Setting the index from code does not emit the combo box's activated signal,
                // which Qt sends for a user's pick, so the dialog's handler is called by hand
                // afterwards.
                box->setCurrentIndex(box->findText(QString::fromLatin1(run.chosen)));
                static_cast<CZAZezozParseBulkOHLCvDlg&>(d).OnCboSelChangeImportFormat();
            }
            run.ok ? d.accept() : d.reject();
        });
        CZAZezozParseBulkOHLCvDlg dlg(&m_formats, &m_market, nullptr);
        dlg.DoModal(nullptr);
        EXPECT_EQ(shown, run.shownAtOpening ? QString::fromLatin1(run.shownAtOpening) : first);
    }
}

TEST_F(ImportDialogs, ABadLinesNoteSaysWhichFieldFailedAndWhy)
{
    const QString path = File(QStringLiteral("bad.txt"), "ABC,190315,10.5,11,10,10.75,5000\n"
                                                         "ABC,190316,ten,11,10,10.75,5000\n");
    QString note;
    m_p.prompt.AnswerDialog([&](QDialog& d) {
        Click(d, 1013);
        QTreeWidget* t = Find<QTreeWidget>(d, 1012);
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            if (!t->topLevelItem(i)->text(NoteColumn(t)).isEmpty())
                note = t->topLevelItem(i)->text(NoteColumn(t));
        d.reject();
    });
    CZAZezozParseBulkOHLCvDlg dlg(&m_formats, &m_market, nullptr);
    dlg.DoModal(path, QStringLiteral("Metastock"), nullptr);
    // The note is built from the kind of failure, the field, the reason and then the whole line as
    // it was read.
    EXPECT_EQ(note, QStringLiteral("Bad line: Open: a number expected: ABC,190316,ten,11,10,10.75,5000"));
}

TEST_F(ImportDialogs, ABadLinesWholeReasonIsShownInItsColumnAndOnItsRow)
{
    // Two data rows wide enough to take the view's width, then a bad line
    // with a long reason.
    const QString path = File(QStringLiteral("bad.txt"), "ABCDEFGHIJ,190315,10.5,11,10,10.75,5000\n"
                                                         "ABCDEFGHIJ,190316,ten,11,10,10.75,5000000000\n");
    QString note, tipFirst, tipNote;
    int noteWidth = 0, textWidth = 0;
    bool stretched = true;
    m_p.prompt.AnswerDialog([&](QDialog& d) {
        // A small size makes the view narrower than its contents, so the note's column can only
        // fit its text by being wider than an even share.
        d.resize(500, 400);
        // Shown explicitly so that the layout is applied before the column widths are read.
        d.show();
        Click(d, 1013);
        QTreeWidget* t = Find<QTreeWidget>(d, 1012);
        const int col = NoteColumn(t);
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* r = t->topLevelItem(i);
            if (r->text(col).isEmpty())
                continue;
            note = r->text(col);
            tipFirst = r->toolTip(0);
            tipNote = r->toolTip(col);
            noteWidth = t->columnWidth(col);
            // Measured with the view's own font, so the comparison with the column width holds on
            // any platform.
            textWidth = t->fontMetrics().horizontalAdvance(note);
        }
        stretched = t->header()->stretchLastSection();
        d.reject();
    });
    CZAZezozParseBulkOHLCvDlg dlg(&m_formats, &m_market, nullptr);
    dlg.DoModal(path, QStringLiteral("Metastock"), nullptr);
    ASSERT_TRUE(note.startsWith(QStringLiteral("Bad line: Open: a number expected"))) << qPrintable(note);
    // The tooltip adds the line number to the note and is the same on both cells, so pointing at
    // either one gives the whole reason.
    EXPECT_EQ(tipFirst, QStringLiteral("Line 2: ") + note);
    EXPECT_EQ(tipNote, tipFirst);
    EXPECT_GE(noteWidth, textWidth);   // the column fits the whole reason
    EXPECT_FALSE(stretched);           // and keeps that width; the view scrolls sideways
}

TEST_F(ImportDialogs, OlderSettingsAreMovedIntoTheSettingsItemWhenOpened)
{
    // The older layout: Filename and Overwrite are attributes of the settings item, where they are
    // now its children, and Format lies directly on the market.
    const DovraField old = m_market.r_Attr().DeclareItem(QStringLiteral("CZAZezozParseBulkOHLCvDlg"));
    old.r_Attr().DeclareItem(QStringLiteral("Filename"), DovraData(QStringLiteral("/old/path.txt")));
    old.r_Attr().DeclareItem(QStringLiteral("Overwrite"), DovraData(1u));
    m_market.r_Attr().DeclareItem(QStringLiteral("Format"), DovraData(QStringLiteral("stale")));
    // The answer only cancels, so the move must take place while the dialog opens and not when its
    // settings are stored.
    m_p.prompt.AnswerDialog([](QDialog& d) { d.reject(); });
    CZAZezozParseBulkOHLCvDlg dlg(&m_formats, &m_market, nullptr);
    dlg.DoModal(nullptr);
    EXPECT_EQ(dlg.FilePath(), QStringLiteral("/old/path.txt"));
    EXPECT_TRUE(dlg.Overwrite());
    // The values must be gone from their old places as well as readable from the new one.
    EXPECT_FALSE(old.r_Attr().Exists(QStringLiteral("Filename")));
    EXPECT_FALSE(m_market.r_Attr().Exists(QStringLiteral("Format")));
}

TEST_F(ImportDialogs, AFileThatCannotBeReadIsReportedUnderParseAndTheDialogStaysOpen)
{
    // Builds little-endian UTF-16 without a byte order mark by putting a zero after each
    // character: "AB" becomes 41 00 42 00.
    QByteArray unmarked;
    for (char c : QByteArray("ABC,190315,1,1,1,1,1\n"))
        unmarked.append(c).append('\0');
    const QString path = File(QStringLiteral("utf16.txt"), unmarked);
    // Must exist before the dialog runs, since it is what collects the event raised by Parse.
    QelpeventCapture capture;
    bool saveEnabled = true;
    m_p.prompt.AnswerDialog([&](QDialog& d) {
        Click(d, 1013);
        // Looked up after the failed Parse, while the dialog is still open. Save has to remain
        // disabled, as there are no records to write.
        saveEnabled = Find<QPushButton>(d, 1018)->isEnabled();
        d.reject();
    });
    CZAZezozParseBulkOHLCvDlg dlg(&m_formats, &m_market, nullptr);
    EXPECT_EQ(dlg.DoModal(path, QStringLiteral("Metastock"), nullptr), IDCANCEL);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("CZAZezozParseBulkOHLCvDlg::OnBnClickedParse"));
    EXPECT_TRUE(capture.Events()[0].Text().contains(path));
    EXPECT_FALSE(saveEnabled);
}

TEST_F(ImportDialogs, SingleDataSetFromTheMonitorFindsItsStockInFoldersInAnyCase)
{
    // The code comes from the first line, "def". The second line differs only in case and in its
    // day, the 18th, which makes it easy to see whether it was taken in.
    const QString path = File(QStringLiteral("def.txt"), "def,190315,1,2,0.5,1.5,1000\nDEF,190318,1,2,0.5,1.6,1000\n");
    QString style;
    m_p.prompt.AnswerDialog([&](QDialog& d) {
        style = Find<QComboBox>(d, 1016)->currentText();
        Click(d, 1013);
        Click(d, 1018);
        d.accept();
    });
    // No data set is given, so the dialog has to find one itself in the market passed to DoModal,
    // using the code read from the file.
    CZAZezozParseOHLCvDlg dlg(&m_formats, nullptr, nullptr);
    EXPECT_EQ(dlg.DoModal(m_market, path, QStringLiteral("MetastockVol"), nullptr), IDOK);
    EXPECT_EQ(style, QStringLiteral("MetastockVol(100) - TXT"));
    EXPECT_EQ(dlg.StockCode(), QStringLiteral("def"));
    // Found as "DEF"; the line of code "DEF" is another stock for "def".
    EXPECT_EQ(Bar(m_def, QStringLiteral("Y2019\\M03\\D15")).dVolume, 100000.0);   // <Volume/100>: 1000 lots of 100
    // The lookup of the data set ignores case, but the filter on the file's lines does not, so the
    // 18th is not written.
    EXPECT_TRUE(m_def.SelectObject(QStringLiteral("Y2019\\M03\\D18")).IsVoid());
    // The single-stock importer keeps its style on the data set itself, not on the market as the
    // bulk importers do.
    EXPECT_EQ(m_def.r_Attr().SelectItem(QStringLiteral("Format")).r_data().c_wstr(), QStringLiteral("MetastockVol(100) - TXT"));
}

TEST_F(ImportDialogs, GoldCsvWritesIntoItsOwnDataSetButCannotBeIsolatedFromTheMonitor)
{
    // The lines hold a date and a price but no code, so the file itself cannot say which data set
    // it belongs to.
    const QString path = File(QStringLiteral("gold.csv"), "03/14/2019,1300.5\n03/15/2019,1302.25\n");
    QelpeventCapture capture;
    m_p.prompt.AnswerDialog([&](QDialog& d) {
        Click(d, 1013);
        Click(d, 1018);
        d.accept();
    });
    CZAZezozParseOHLCvDlg monitor(&m_formats, nullptr, nullptr);
    monitor.DoModal(m_market, path, QStringLiteral("Gold"), nullptr);
    // With no code there is nothing to look up in the market, hence the empty brackets in the
    // message. The count is checked before the second dialog runs, because the capture goes on
    // collecting.
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("Cannot isolate ZQStore entry for stock[]"));
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("CZAZezozParseOHLCvDlg::OnBnClickedSave"));

    m_p.prompt.AnswerDialog([&](QDialog& d) {
        Find<QLineEdit>(d, 1009)->setText(path);
        Find<QComboBox>(d, 1016)->setCurrentIndex(Find<QComboBox>(d, 1016)->findText(QStringLiteral("Gold Excel - CSV")));
        static_cast<CZAZezozParseOHLCvDlg&>(d).OnCboSelChangeImportFormat();
        Click(d, 1013);
        Click(d, 1018);
        d.accept();
    });
    // Opened on ABC directly, the dialog needs no code and saves the same file without a lookup.
    CZAZezozParseOHLCvDlg fromSet(&m_formats, &m_abc, nullptr);
    fromSet.DoModal(nullptr);
    EXPECT_EQ(Bar(m_abc, QStringLiteral("Y2019\\M03\\D14")).dClose, 1300.5);
    EXPECT_EQ(Bar(m_abc, QStringLiteral("Y2019\\M03\\D15")).dClose, 1302.25);
}

TEST_F(ImportDialogs, ShortsParseClearsTheRowsOfTheLastFileAndSavesIntoBars)
{
    StoredBar bar;
    bar.nDate = 20190318;
    bar.dClose = 5;
    // Shorts are saved into a bar that already exists, so ABC gets one for 18 March beforehand.
    // DEF gets none.
    m_abc.DeclareItem(QStringLiteral("Y2019")).DeclareItem(QStringLiteral("M03")).DeclareItem(QStringLiteral("D18"))
        .r_data() = DovraData(StoredBar_Encode(bar), DovraType_Bars);
    const QString first = File(QStringLiteral("a.csv"), ",a\n,,15/03/2019\n,\n,\nDEF LTD,DEF,1,0.001\n");
    const QString second = File(QStringLiteral("b.csv"), ",b\n,,18/03/2019\n,\n,\nABC LTD,ABC,1500000,0.05\n");
    QStringList codes;
    m_p.prompt.AnswerDialog([&](QDialog& d) {
        Click(d, 1013);
        Find<QLineEdit>(d, 1009)->setText(second);
        Click(d, 1013);
        // Only the codes of the second file may be left. This differs from the bulk price
        // importer, where the records of an earlier Parse stay.
        for (const auto& [code, row] : static_cast<CZAZezozParseBulkShortsDlg&>(d).Report().Rows().asKeyValueRange())
            codes << code;
        Click(d, 1018);
        d.accept();
    });
    CZAZezozParseBulkShortsDlg dlg(&m_formats, &m_market, nullptr);
    EXPECT_EQ(dlg.DoModal(first, QStringLiteral("ASIC"), nullptr), IDOK);
    EXPECT_EQ(codes, QStringList({"ABC"}));
    const StoredBar got = Bar(m_abc, QStringLiteral("Y2019\\M03\\D18"));
    EXPECT_EQ(got.dShorts, 1500000.0);
    // The share is stored as a whole number of thousandths: 0.05 in the file becomes 50.
    EXPECT_EQ(got.nShortsShare, 50);
    EXPECT_TRUE(m_def.SelectObject(QStringLiteral("Y2019")).IsVoid());
    const DovraField settings = m_market.r_Attr().SelectItem(QStringLiteral("CZAZezozParseBulkShortsDlg"));
    // The path stored is the one typed into the dialog last, not the one given to DoModal.
    EXPECT_EQ(settings.SelectItem(QStringLiteral("Filename")).r_data().c_wstr(), second);
    EXPECT_EQ(settings.SelectItem(QStringLiteral("Format")).r_data().c_wstr(), QStringLiteral("ASIC - CSV"));
}

// A header date that names no day: the preview lists the header line, and Save
// writes the other dates' positions.
TEST_F(ImportDialogs, ShortsHeaderDateThatIsNoDayIsListedAndTheOtherDatesAreSaved)
{
    for (const QString day : {QStringLiteral("15"), QStringLiteral("18")}) {
        StoredBar bar;
        // The date is a decimal number of the form year, month, day: 20190300 + 15 = 20190315.
        bar.nDate = 20190300 + day.toInt();
        bar.dClose = 5;
        m_abc.DeclareItem(QStringLiteral("Y2019")).DeclareItem(QStringLiteral("M03")).DeclareItem("D" + day)
            .r_data() = DovraData(StoredBar_Encode(bar), DovraType_Bars);
    }
    // Each header date covers two columns, amount and share. 100 belongs to the 15th, 200 to 31
    // April, which does not exist, and 300 to the 18th.
    const QString path = File(QStringLiteral("a.csv"), ",a\n,,15/03/2019,,31/04/2019,,18/03/2019\n,\n,\n"
                                                       "ABC LTD,ABC,100,0.1,200,0.2,300,0.3\n");
    QStringList listed;
    QString summary;
    m_p.prompt.AnswerDialog([&](QDialog& d) {
        Click(d, 1013);
        listed = ListedLines(d);
        summary = Summary(d);
        Click(d, 1018);
        d.accept();
    });
    CZAZezozParseBulkShortsDlg dlg(&m_formats, &m_market, nullptr);
    EXPECT_EQ(dlg.DoModal(path, QStringLiteral("ASIC"), nullptr), IDOK);
    EXPECT_TRUE(summary.contains(QStringLiteral("bad lines: 1"))) << qPrintable(summary);
    // Read from the dialog object after it has closed. value(0) gives an empty note when there is
    // none, so a missing note fails the check below rather than reading out of range.
    const QString note = static_cast<const CZAZezozParseBulkShortsDlg&>(dlg).Report().Summary().notes.value(0).sText;
    EXPECT_TRUE(note.startsWith(QStringLiteral("Date 2 of the header, \"31/04/2019\", is no calendar day")))
        << qPrintable(note);
    EXPECT_EQ(listed.size(), 1) << qPrintable(listed.join(u'\n'));
    EXPECT_TRUE(listed.value(0).startsWith(QStringLiteral("2|"))) << qPrintable(listed.join(u'\n'));
    EXPECT_EQ(Bar(m_abc, QStringLiteral("Y2019\\M03\\D15")).dShorts, 100.0);
    // 300 shows that the rejected date still takes up its two columns; had it been skipped without
    // them, the 18th would have got 200.
    EXPECT_EQ(Bar(m_abc, QStringLiteral("Y2019\\M03\\D18")).dShorts, 300.0);
    EXPECT_TRUE(m_abc.SelectObject(QStringLiteral("Y2019\\M04")).IsVoid());
}

} // namespace ImportDialogsTest
