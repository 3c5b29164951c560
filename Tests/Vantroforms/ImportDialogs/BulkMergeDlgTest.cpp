// The bulk-merge dialog on real store files, driven headless.
#include "BulkMergeDlg.h"

#include "CVantroTreeCtrl.h"
#include "DovrauiPrompt.h"
#include "Qelpevent.h"
#include "StoredBar.h"
#include "VantroMgr.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace BulkMergeDlgTest {

// Puts the scripted prompt in place for the life of the scope and then restores the one before it.
// prompt is declared ahead of previous because the initialiser of previous already hands out its
// address.
struct PromptScope {
    VantroScriptedPrompt prompt;
    VantroPrompt* previous = Vantro_SetPrompt(&prompt);
    ~PromptScope() { Vantro_SetPrompt(previous); }
};

// Controls carry their numeric id as object name. A missing one is reported with its id, but the
// check does not stop the test and the null is still returned.
template <class W>
W* Find(QDialog& d, int id)
{
    W* w = d.findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// A stored bar in which only the date and the close vary, so the tests can tell the two stores'
// bars apart by the close alone.
DovraData Record(int ymd, double close)
{
    return DovraData(StoredBar_Encode(StoredBar_Make(ymd, 1, 2, 0.5, close, 100)), DovraType_Bars);
}

// Reads the close of 15 March 2019 back from a data set. A missing or undecodable bar gives -1,
// which matches neither the 10 nor the 11 used here.
double Close15(const DovraField& set)
{
    StoredBar b;
    const DovraField d = set.SelectObject(QStringLiteral("Y2019\\M03\\D15"));
    return d && StoredBar_Decode(d.r_data().c_blob(), b) ? b.dClose : -1;
}

// Appends a child below parent and marks its kind with an attribute named marker, such as
// "$Folder" or "OHLCv".
DovraField Add(const DovraField& parent, const QString& name, const char* marker)
{
    const DovraField n = parent.r_Desc().PushBack(name);
    n.r_Attr().DeclareItem(QString::fromLatin1(marker));
    return n;
}

// One data set ABC (close 11 on 15 March 2019) in folder "Shares" of the store at path.
void MakeSource(const QString& path)
{
    std::unique_ptr<VantroMgr> src(VantroMgr::Factory(path, VantroMgr::ModeCreate));
    ASSERT_TRUE(src);
    const DovraField abc = Add(Add(src->GetRoot(), QStringLiteral("Shares"), "$Folder"), QStringLiteral("ABC"), "OHLCv");
    abc.DeclareItem(QStringLiteral("Y2019")).DeclareItem(QStringLiteral("M03")).DeclareItem(QStringLiteral("D15"), Record(20190315, 11), 1);
    // The dialog opens this store by its path, so the data has to reach the disk before src is
    // released.
    ASSERT_TRUE(src->Save());
}

class BulkMerge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_source = m_dir.filePath(QStringLiteral("Other.Vdeskpds"));
        MakeSource(m_source);
        m_dest.reset(VantroMgr::Factory(m_dir.filePath(QStringLiteral("Mine.Vdeskpds")), VantroMgr::ModeCreate));
        ASSERT_TRUE(m_dest);
        // The folder is called Market here and Shares in the source, while the data set is ABC in
        // both: the pairs must be found by the data set's name, not by its whole path. Both hold
        // the same day, with close 10 here and 11 there, so a merge shows as 10 turning into 11.
        m_folder = Add(m_dest->GetRoot(), QStringLiteral("Market"), "$Folder");
        m_abc = Add(m_folder, QStringLiteral("ABC"), "OHLCv");
        m_abc.DeclareItem(QStringLiteral("Y2019")).DeclareItem(QStringLiteral("M03")).DeclareItem(QStringLiteral("D15"), Record(20190315, 10), 1);
    }
    // Queues fill as the answer to the dialog, then opens it, so fill runs inside DoModal while
    // the controls exist. Without a file the dialog has to find its source in the settings kept on
    // node.
    int Run(const DovraField& node, const std::function<void(CZAZezozBulkMergeDlg&)>& fill, const QString& file = {})
    {
        m_p.prompt.AnswerDialog([&](QDialog& d) { fill(static_cast<CZAZezozBulkMergeDlg&>(d)); });
        CZAZezozBulkMergeDlg dlg(&node, nullptr);
        dlg.AttachZAZezozMsgMgr(m_dest.get());
        return file.isEmpty() ? dlg.DoModal() : dlg.DoModal(file);
    }

    // Members are destroyed in reverse order: the fields go before the store they were taken from,
    // and the store before the directory that holds its file.
    QTemporaryDir m_dir;
    PromptScope m_p;
    QString m_source;
    std::unique_ptr<VantroMgr> m_dest;
    DovraField m_folder, m_abc;
};

TEST_F(BulkMerge, OpensWithOnlyThePriceBoxTickedAndTheSourceFromItsSettings)
{
    // The older layout: the path as an attribute of the settings item.
    m_folder.r_Attr().DeclareItem(QStringLiteral("CZAZezozBulkMergeDlg")).r_Attr()
        .DeclareItem(QStringLiteral("Filename"), DovraData(m_source));
    QList<bool> ticked, enabled;
    bool mergeEnabled = true, sourceShown = false;
    QString destinSelected;
    Run(m_folder, [&](CZAZezozBulkMergeDlg& d) {
        for (int id = 2127; id <= 2130; ++id) {
            ticked << Find<QCheckBox>(d, id)->isChecked();
            enabled << Find<QCheckBox>(d, id)->isEnabled();
        }
        mergeEnabled = Find<QPushButton>(d, 1019)->isEnabled();
        // The source was opened from the settings alone, since Run got no file; finding ABC in the
        // tree proves that the path was read.
        sourceShown = d.SourceTree()->FindItem(d.SourceMgr()->GetRoot().SelectObject(QStringLiteral("Shares\\ABC")).GetQelpos());
        destinSelected = d.DestinTree()->GetSelectedPath();
        EXPECT_EQ(Find<QLabel>(d, 2089)->text(), QString());
        d.reject();
    });
    EXPECT_EQ(ticked, QList<bool>({true, false, false, false}));
    EXPECT_EQ(enabled, QList<bool>({true, false, false, false}));
    EXPECT_FALSE(mergeEnabled);   // nothing selected on the source side yet
    EXPECT_TRUE(sourceShown);
    EXPECT_EQ(destinSelected, Dovra_GetPath(m_folder));
    // Opening alone moves the path from an attribute of the settings item to a child item of it,
    // even though the dialog was then rejected.
    const DovraField settings = m_folder.r_Attr().SelectItem(QStringLiteral("CZAZezozBulkMergeDlg"));
    EXPECT_FALSE(settings.r_Attr().Exists(QStringLiteral("Filename")));
    EXPECT_EQ(settings.SelectItem(QStringLiteral("Filename")).r_data().c_wstr(), m_source);
}

TEST_F(BulkMerge, MergeWritesAtOnceShowsThePairAndOkKeepsThePath)
{
    QString shownSource, shownDestin, summary;
    const int answer = Run(m_folder, [&](CZAZezozBulkMergeDlg& d) {
        // Selecting the folder is enough: the merge takes in the data sets below it, and the
        // selection is what enables the Merge button.
        const Qelpos shares = d.SourceMgr()->GetRoot().SelectItem(QStringLiteral("Shares")).GetQelpos();
        ASSERT_TRUE(d.SourceTree()->SelectQelpos(shares));
        EXPECT_TRUE(Find<QPushButton>(d, 1019)->isEnabled());
        Find<QPushButton>(d, 1019)->click();
        // Both labels name the pair just merged. The source path starts with the store's file name
        // without its extension, so Other.Vdeskpds gives Other\Shares\ABC.
        shownSource = Find<QLabel>(d, 2089)->text();
        shownDestin = Find<QLabel>(d, 2090)->text();
        summary = d.findChild<QLabel*>(QStringLiteral("Summary"))->text();
        d.accept();
    }, m_source);
    EXPECT_EQ(answer, IDOK);
    // Read from the open destination store, which the test does not save or reload.
    EXPECT_EQ(Close15(m_abc), 11);
    EXPECT_EQ(shownSource, QStringLiteral("Other\\Shares\\ABC"));
    EXPECT_EQ(shownDestin, Dovra_GetPath(m_abc));
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Merged: 1 matching data set(s), 1 changed, 1 bar(s) written"))) << qPrintable(summary);
    EXPECT_EQ(m_folder.r_Attr().SelectItem(QStringLiteral("CZAZezozBulkMergeDlg")).SelectItem(QStringLiteral("Filename"))
                  .r_data().c_wstr(), m_source);
}

TEST_F(BulkMerge, CancelKeepsWhatWasMergedAndTheClearedBoxMergesNothing)
{
    Run(m_folder, [&](CZAZezozBulkMergeDlg& d) {
        d.SourceTree()->SelectQelpos(d.SourceMgr()->GetRoot().GetQelpos());
        // With the price box cleared the click must leave the close at 10. That is checked at
        // once, inside the dialog, because the second click with the box ticked turns it into 11.
        Find<QCheckBox>(d, 2127)->setChecked(false);
        Find<QPushButton>(d, 1019)->click();
        EXPECT_EQ(Close15(m_abc), 10);
        Find<QCheckBox>(d, 2127)->setChecked(true);
        Find<QPushButton>(d, 1019)->click();
        d.reject();
    }, m_source);
    // The merge was written on the click, so rejecting the dialog does not take it back.
    EXPECT_EQ(Close15(m_abc), 11);
    // Cancel stores no path.
    EXPECT_TRUE(m_folder.r_Attr().SelectItem(QStringLiteral("CZAZezozBulkMergeDlg")).SelectItem(QStringLiteral("Filename")).IsVoid());
}

TEST_F(BulkMerge, ASourceThatIsNoStoreIsReportedAndTheDestinationKeepsWhatItHeld)
{
    const QString bad = m_dir.filePath(QStringLiteral("Bad.Vdeskpds"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Plain text under the store extension: the file exists and can be read, but it is not a
    // store.
    f.write("price,list\nABC,1,2,3\n");
    f.close();
    QelpeventCapture capture;
    bool emptyAtOpen = false, emptyAfterBrowse = false, good = false;
    m_p.prompt.AnswerDialog([&](QDialog& dialog) {
        auto& d = static_cast<CZAZezozBulkMergeDlg&>(dialog);
        emptyAtOpen = d.SourceTree()->topLevelItemCount() == 0 && !d.SourceMgr();
        Find<QPushButton>(d, 2085)->click();   // a good store first
        good = d.SourceMgr() != nullptr;
        Find<QPushButton>(d, 2085)->click();   // then one that is no store
        // The failed open must also drop the good store loaded just before, leaving no manager, an
        // empty tree and a disabled Merge button.
        emptyAfterBrowse = d.SourceTree()->topLevelItemCount() == 0 && !d.SourceMgr();
        EXPECT_FALSE(Find<QPushButton>(d, 1019)->isEnabled());
        d.reject();
    });
    // File answers are used in the order they are queued, so the first browse click gets the good
    // store and the second the bad one. They must be in place before DoModal.
    m_p.prompt.AnswerFile(m_source);
    m_p.prompt.AnswerFile(bad);
    CZAZezozBulkMergeDlg dlg(&m_folder, nullptr);
    dlg.AttachZAZezozMsgMgr(m_dest.get());
    const int answer = dlg.DoModal(bad);
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(emptyAtOpen);
    EXPECT_TRUE(good);
    EXPECT_TRUE(emptyAfterBrowse);
    // One event comes from opening on the bad file and one from the second browse; the good store
    // in between raises none. The count is asserted because both events are indexed next.
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("CZAZezozBulkMergeDlg::OnInitDialog"));
    EXPECT_EQ(capture.Events()[1].GetModule(), QStringLiteral("CZAZezozBulkMergeDlg::OnBnClickedMergeFilename"));
    EXPECT_TRUE(capture.Events()[1].Text().contains(bad));
    EXPECT_EQ(Close15(m_abc), 10);
    EXPECT_TRUE(m_p.prompt.Problems().isEmpty()) << qPrintable(m_p.prompt.Problems().join(u'\n'));
}

} // namespace BulkMergeDlgTest
