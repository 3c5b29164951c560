// The stock series dialog: defaults declared at opening, OK's naming and storing,
// the store manager's page flag, and the Test buttons' checked opening.
#include "OHLCvSeriesDialog.h"

#include "DialogTestSupport.h"
#include "DovrauiPrompt.h"
#include "DovrauiWeb.h"
#include "Qelpevent.h"
#include "VantroMgr.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>

namespace OHLCvSeriesDialogTest {

using namespace DialogTest;

// Runs the dialog on (parent, dataset) with fill.
int RunSeries(const DovraField& parent, const DovraField* dataset, VantroMgr* mgr, const std::function<void(QDialog&)>& fill)
{
    // The scope is declared before the dialog and so outlives it. AnswerDialog only registers
    // fill; it runs inside DoModal, on the opened dialog, so everything a test wants to read from
    // the controls has to be read in fill.
    PromptScope p;
    COHLCvSeriesDlg dlg(&parent, dataset, nullptr);
    // The manager is assigned after construction and may be null: several tests run the dialog on
    // a plain field tree without a store.
    dlg.m_pMgr = mgr;
    p.prompt.AnswerDialog(fill);
    return dlg.DoModal();
}

TEST(OHLCvSeriesDialog, OpeningAndCancellingDeclaresEveryDefault)
{
    DovraField market(QStringLiteral("XYZ"));
    DovraField set = market.r_Desc().PushBack(QStringLiteral("ABC"));
    // Filled in by the lambda, because the dialog and its controls no longer exist once RunSeries
    // has returned.
    QString caption, code;
    EXPECT_EQ(RunSeries(market, &set, nullptr,
                  [&](QDialog& d) {
                      caption = d.windowTitle();
                      code = Edit(d, 2064)->text();
                      Edit(d, 2066)->setText(QStringLiteral("typed, then cancelled"));
                      d.reject();
                  }),
              IDCANCEL);
    EXPECT_EQ(caption, QStringLiteral("Datastore Market-OHLCvs Configuration Dialog - ABC"));
    EXPECT_EQ(code, QStringLiteral("ABC"));
    EXPECT_EQ(Attr(set, "ExchangeCode"), QStringLiteral("<Exchange>"));
    // Two checks for an attribute with an empty default: it must have been declared, and its value
    // must be empty. The same pair is used for StockBlog2URL below.
    EXPECT_TRUE(set.r_Attr().Exists(QStringLiteral("ISIN")));
    EXPECT_TRUE(Attr(set, "ISIN").isEmpty());
    EXPECT_EQ(Attr(set, "StockName"), QStringLiteral("<Stock name>"));
    EXPECT_EQ(Attr(set, "StockComments"), QStringLiteral("<Stock comments>"));
    EXPECT_TRUE(set.r_Attr().Exists(QStringLiteral("StockBlog2URL")));
    EXPECT_TRUE(Attr(set, "StockBlog2URL").isEmpty());
    EXPECT_EQ(set.r_Attr().SelectItem(QStringLiteral("Overwrite")).r_data().c_int(), 0);
    // The four default addresses: web addresses of the kinds the settings name.
    for (const char* key : {"StockHPageURL", "StockWikiURL"})
        EXPECT_TRUE(Vantro_IsWebAddress(Attr(set, key))) << key;
    const QUrl blog1(Attr(set, "StockBlog1URL"));
    // QUrl::path() returns decoded text by default, so the placeholder compares with plain angle
    // brackets. Only path and query are compared here, not the host.
    EXPECT_EQ(blog1.path(), QStringLiteral("/asx/<stockcode>"));
    const QUrl stat1(Attr(set, "StockStat1URL"));
    EXPECT_EQ(stat1.path(), QStringLiteral("/q"));
    EXPECT_EQ(stat1.query(), QStringLiteral("s=<stockcode>.AX"));
    const QUrl stat2(Attr(set, "StockStat2URL"));
    EXPECT_EQ(stat2.path(), QStringLiteral("/asx/share-price-research/company/<stockcode>"));
    EXPECT_EQ(set.GetName(), QStringLiteral("ABC"));
}

TEST(OHLCvSeriesDialog, OkRenamesStoresDropsTheDescriptionChildAndMarksTheSetChanged)
{
    // The directory is declared before the manager, so the manager is destroyed first and the
    // store file's folder is removed only afterwards.
    QTemporaryDir dir;
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(dir.filePath(QStringLiteral("Store.Vdeskpds")), VantroMgr::ModeCreate));
    ASSERT_TRUE(mgr);
    const DovraField market = mgr->GetRoot().r_Desc().PushBack(QStringLiteral("XYZ"));
    const DovraField set = market.r_Desc().PushBack(QStringLiteral("ABC"));
    // An existing set with a Description child and a stored StockName: OK has to remove the child
    // and overwrite the name, while ExchangeCode, which fill never touches, must end up with its
    // opening default.
    set.DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("older")));
    set.r_Attr().DeclareItem(QStringLiteral("StockName"), DovraData(QStringLiteral("Old name")));
    // The flag must be clear before the dialog runs, otherwise finding it set at the end would
    // prove nothing about OK.
    ASSERT_EQ(mgr->PageFlags(set, 0, 0) & VantroMgr::PageModified, 0u);
    EXPECT_EQ(RunSeries(market, &set, mgr.get(),
                  [](QDialog& d) {
                      Edit(d, 2064)->setText(QStringLiteral("DEF"));
                      Edit(d, 2066)->setText(QStringLiteral("Def Mining"));
                      Edit(d, 2115)->setText(QStringLiteral("AU000000DEF1"));
                      // Controls are found by object name, which is the control id written as
                      // decimal text. This box is the one stored as Overwrite, hence the 1 read
                      // back below.
                      d.findChild<QCheckBox*>(QStringLiteral("2008"))->setChecked(true);
                      d.accept();
                  }),
              IDOK);
    EXPECT_EQ(set.GetName(), QStringLiteral("DEF"));
    EXPECT_EQ(Attr(set, "StockName"), QStringLiteral("Def Mining"));
    EXPECT_EQ(Attr(set, "ISIN"), QStringLiteral("AU000000DEF1"));
    EXPECT_EQ(Attr(set, "ExchangeCode"), QStringLiteral("<Exchange>"));
    EXPECT_EQ(set.r_Attr().SelectItem(QStringLiteral("Overwrite")).r_data().c_int(), 1);
    EXPECT_FALSE(set.Exists(QStringLiteral("Description")));
    EXPECT_TRUE(mgr->PageFlags(set, 0, 0) & VantroMgr::PageModified);
}

// A new data set is appended under the parent with or without a store manager; a
// taken name (also on a rename) keeps the dialog open and changes nothing.
TEST(OHLCvSeriesDialog, NewDataSetsAreAppendedInBothCasesAndTakenNamesAreRefused)
{
    QTemporaryDir dir;
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(dir.filePath(QStringLiteral("Store.Vdeskpds")), VantroMgr::ModeCreate));
    ASSERT_TRUE(mgr);
    // Name comparison ignores case: "bhp" is refused because BHP exists. A rename is refused only
    // when another set has the name, so BHP to RIO fails and BHP to BHPX passes.
    const struct {
        const char* name;
        bool withMgr;
        bool existing;   // edit BHP, else a new data set
        const char* typed;
        bool accepted;
    } cases[] = {
        {"new, no store manager", false, false, "NEW", true},
        {"new, store manager attached", true, false, "NEW", true},
        {"new on a taken name", true, false, "bhp", false},
        {"rename onto a sibling", false, true, "RIO", false},
        {"rename to a free name", true, true, "BHPX", true},
    };
    for (const auto& c : cases) {
        // Every case works under a parent of its own, named after the case, so sets left behind by
        // earlier cases cannot cause a name clash.
        const DovraField market = mgr->GetRoot().r_Desc().PushBack(QString::fromLatin1(c.name));
        const DovraField bhp = market.r_Desc().PushBack(QStringLiteral("BHP"));
        market.r_Desc().PushBack(QStringLiteral("RIO"));
        QelpeventCapture capture;
        // Collected as a list rather than a single text, so the comparison below also shows that
        // fill ran exactly once.
        QStringList shownDefaults;
        const int answer = RunSeries(market, c.existing ? &bhp : nullptr, c.withMgr ? mgr.get() : nullptr, [&](QDialog& d) {
            shownDefaults << Edit(d, 2080)->text();
            Edit(d, 2064)->setText(QString::fromLatin1(c.typed));
            d.accept();
            // A refused accept() leaves result() unchanged and the dialog open. The fill then ends
            // without closing it, and DoModal answers IDCANCEL, which is what the check after the
            // run expects.
            EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.name;
        });
        EXPECT_EQ(answer, c.accepted ? IDOK : IDCANCEL) << c.name;
        // BHP and RIO make two. Only an accepted new set adds a third; a rename and a refusal both
        // leave the count at two.
        EXPECT_EQ(market.GetCount(), c.accepted && !c.existing ? 3 : 2) << c.name;
        EXPECT_EQ(shownDefaults, QStringList{QStringLiteral("<Exchange>")}) << c.name;
        if (c.accepted) {
            const DovraField made = market.SelectItem(QString::fromLatin1(c.typed));
            ASSERT_FALSE(made.IsVoid()) << c.name;
            EXPECT_EQ(Attr(made, "StockName"), QStringLiteral("<Stock name>")) << c.name;
            if (c.withMgr)
                EXPECT_TRUE(mgr->PageFlags(made, 0, 0) & VantroMgr::PageModified) << c.name;
        } else {
            EXPECT_EQ(bhp.GetName(), QStringLiteral("BHP")) << c.name;
            // Asserted, not just expected, because the next lines index the first event.
            ASSERT_EQ(capture.Count(), 1u) << c.name;
            EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("COHLCvSeriesDlg::OnOK")) << c.name;
            EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("OHLCv stock name already exists")) << c.name;
        }
    }
}

// Addresses are opened through the checked opener only; the web references take the
// typed stock code percent-encoded.
TEST(OHLCvSeriesDialog, TestButtonsOpenOnlyWebAddressesWithTheCodeEncoded)
{
    QStringList opened;
    VantroUrlOpener previous = Vantro_SetUrlOpener([&](const QUrl& url) {
        // The fully encoded form keeps the percent escapes visible; the default form of toString
        // could show some of them decoded and hide a missing escape.
        opened << url.toString(QUrl::FullyEncoded);
        return true;
    });
    // In the "A B&x=1" case the space becomes %20, the ampersand %26 and the equals sign %3D, so
    // the whole code stays one path segment and cannot add a query. The home page is the exception
    // to the replacement: its placeholder is not filled in and only gets encoded.
    const struct {
        const char* name;
        int editId;
        int buttonId;
        const char* address;
        const char* code;
        const char* expected;   // null: refused, nothing opened
        const char* module;
    } cases[] = {
        {"exchange page ends in the code", 2085, 2086, "https://x.example.org/asx/share-price-research/company/<stockcode>",
         "BHP", "https://x.example.org/asx/share-price-research/company/BHP", nullptr},
        {"home page opens as typed", 2069, 2075, "https://home.example.org/<stockcode>", "BHP",
         "https://home.example.org/%3Cstockcode%3E", nullptr},
        {"a code cannot change the address around it", 2068, 2073, "https://forum.example.org/asx/<stockcode>", "A B&x=1",
         "https://forum.example.org/asx/A%20B%26x%3D1", nullptr},
        {"query placeholder", 2082, 2083, "https://quote.example.org/q?s=<stockcode>.AX", "CBA",
         "https://quote.example.org/q?s=CBA.AX", nullptr},
        {"a local file is refused", 2072, 2074, "file:///etc/passwd", "BHP", nullptr, "COHLCvSeriesDlg::OnBtnClickedBlog2URL"},
        {"script is refused", 2076, 2077, "javascript:alert(1)", "BHP", nullptr, "COHLCvSeriesDlg::OnBtnClickedWikiURL"},
        {"an empty address is refused", 2082, 2083, "", "BHP", nullptr, "COHLCvSeriesDlg::OnBtnClickedStat1URL"},
    };
    for (const auto& c : cases) {
        DovraField market(QStringLiteral("XYZ"));
        // The stored name differs from the typed code, so an expected address containing BHP or
        // CBA shows that the button reads the edit and not the stored set.
        DovraField set = market.r_Desc().PushBack(QStringLiteral("OLD"));
        opened.clear();
        QelpeventCapture capture;
        RunSeries(market, &set, nullptr, [&](QDialog& d) {
            Edit(d, 2064)->setText(QString::fromLatin1(c.code));
            Edit(d, c.editId)->setText(QString::fromLatin1(c.address));
            // click() runs the handler before it returns, so the address has been opened or
            // refused by the time the dialog is cancelled.
            d.findChild<QPushButton*>(QString::number(c.buttonId))->click();
            d.reject();
        });
        if (c.expected) {
            EXPECT_EQ(opened, QStringList{QString::fromLatin1(c.expected)}) << c.name;
            EXPECT_EQ(capture.Count(), 0u) << c.name;
        } else {
            EXPECT_TRUE(opened.isEmpty()) << c.name;
            ASSERT_EQ(capture.Count(), 1u) << c.name;
            EXPECT_EQ(capture.Events()[0].GetModule(), QString::fromLatin1(c.module)) << c.name;
        }
        // Nothing typed is stored by a Test button or Cancel.
        EXPECT_EQ(set.GetName(), QStringLiteral("OLD")) << c.name;
    }
    Vantro_SetUrlOpener(previous);
}

TEST(OHLCvSeriesDialog, EnterAndEscapeNeverCloseIt)
{
    DovraField market(QStringLiteral("XYZ"));
    DovraField set = market.r_Desc().PushBack(QStringLiteral("ABC"));
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        // Shown without DoModal, which would wait for the dialog to close. The key goes to a line
        // edit; keys it does not use travel up to the dialog, where a plain QDialog would reject
        // on Escape and press its default button on Return.
        COHLCvSeriesDlg dlg(&market, &set, nullptr);
        dlg.show();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(Edit(dlg, 2066), &press);
        EXPECT_TRUE(dlg.isVisible()) << key;
        dlg.hide();
    }
}

} // namespace OHLCvSeriesDialogTest
