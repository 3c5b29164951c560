// The market's and the personal store's watch-settings dialogs: upgrades of older
// layouts, defaults declared at opening, the pages' OK pass, the remembered tab.
#include "WatchSettingsDialogs.h"

#include "DialogTestSupport.h"
#include "DovrauiPrompt.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <functional>
#include <memory>

namespace WatchSettingsDialogsTest {

using namespace DialogTest;

// DATE values worked out with Python's datetime: days from 1899-12-30 to the date,
// plus the time of day in seconds / 86400.
constexpr double k2026_12_14_093015 = 46370.396006944444;   // 2026-12-14 09:30:15
// 17:45:30 is 17*3600 + 45*60 + 30 = 63930 s, and 63930 / 86400 = 0.73993055556, added to day
// 45356.
constexpr double k2024_03_05_174530 = 45356.73993055556;    // 2024-03-05 17:45:30

// Rounding of the day arithmetic: far below the 0.7 s the clock is off a whole second.
constexpr double kMs = 1e-8;   // days, under a millisecond

// A clock between two seconds: 2026-12-14 09:30:15.7 (Python: 46370.396015046295).
COleDateTime FractionalClock()
{
    // The fraction tells rounding apart. A LastUpdate stored unrounded would be 0.7 s, about
    // 8.1e-6 days, past 09:30:15, and one rounded up to :16 would be a full second off. Both are
    // far beyond kMs, so only a value cut to the whole second passes.
    return COleDateTime(46370.396015046295);
}

// Picks the concrete dialog class in Make. Open tests the same value again before it casts the
// dialog back to that class.
enum class Store { Market, Personal };

// Builds a dialog without running it. The dialog receives the address of config, so the caller
// keeps config alive for as long as the dialog is used. The clock is fixed here, before any
// DoModal, because the defaults declared at opening take their LastUpdate from it.
std::unique_ptr<WatchSettingsDlg> Make(Store store, const DovraField& config)
{
    std::unique_ptr<WatchSettingsDlg> dlg;
    if (store == Store::Market)
        dlg = std::make_unique<ZQStoreConfigMarketDlg>(&config, nullptr);
    else
        dlg = std::make_unique<CZAZezozConfigDlg>(&config, nullptr);
    dlg->SetStoreName(QStringLiteral("Prices"));
    dlg->SetClock(FractionalClock);
    return dlg;
}

// Opens and cancels (or runs fill first).
int Open(Store store, const DovraField& config, const std::function<void(WatchSettingsDlg&)>& fill = {})
{
    // Declared before dlg, so dlg is destroyed first and the prompt scope is still in place while
    // the dialog goes away.
    PromptScope p;
    auto dlg = Make(store, config);
    // The cast holds because Make built a ZQStoreConfigMarketDlg under the same condition. Only
    // the market dialog gets a market name, which is why its name box later shows XYZ while the
    // personal one shows the store name Prices.
    if (store == Store::Market)
        static_cast<ZQStoreConfigMarketDlg&>(*dlg).SetMarketName(QStringLiteral("XYZ"));
    // The answer is registered before DoModal because it runs while the dialog is open. A fill has
    // to end with accept or reject itself, since nothing here closes the dialog after it.
    p.prompt.AnswerDialog([&](QDialog&) {
        if (fill)
            fill(*dlg);
        else
            dlg->reject();
    });
    // The dialog is gone once this returns, so a test copies what it wants from the widgets inside
    // fill. What the dialog wrote stays behind in config.
    return dlg->DoModal();
}

// Reads a value as text through a path whose levels are parted by a backslash, such as
// BulkOHLCvEoD\DownloadDir. The path starts at the node passed in, which may be a settings item as
// well as the whole Config.
QString Text(const DovraField& config, const QString& path)
{
    return config.SelectObject(path).r_data().c_wstr();
}

// Keeps the children in stored order, so a comparison with a fixed list checks their order and the
// absence of extras as well as their presence.
QStringList ChildNames(const DovraField& node)
{
    QStringList names;
    for (int i = 0; i < node.GetCount(); ++i)
        names << node.Child(i).GetName();
    return names;
}

// ---- upgrades of older layouts

struct UpgradeRow {
    // Printed through SCOPED_TRACE, so a failing check inside a lambda can be traced to its row.
    const char* name;
    Store store;
    // Writes the old layout into a fresh Config. The const reference does not prevent this:
    // DeclareItem, r_Attr and r_Desc can be called on a const DovraField and still change the tree
    // behind it.
    std::function<void(const DovraField& config)> older;
    // Runs after the dialog has been opened and cancelled, so it sees the upgraded layout together
    // with the defaults declared at opening.
    std::function<void(const DovraField& config)> check;
};

const QString kEoD = QStringLiteral("BulkOHLCvEoD");

// The rows are independent of one another, as the test gives each a new Config. A row writes just
// the old parts it is about; the remaining settings then come from the defaults.
const UpgradeRow kUpgrades[] = {
    {"settings kept as attributes of Config move into their pages' items", Store::Market,
     [](const DovraField& c) {
         auto a = c.r_Attr();
         a.DeclareItem(QStringLiteral("Wildcard4EoD"), DovraData(QStringLiteral("E*.txt")));
         a.DeclareItem(QStringLiteral("Monitor4Updates"), DovraData(1));
         a.DeclareItem(QStringLiteral("ParsingStyle"), DovraData(QStringLiteral("Metastock")));
         a.DeclareItem(QStringLiteral("LastUpdate"), DovraData(45356.5));
         a.DeclareItem(QStringLiteral("Wildcard4SDSets"), DovraData(QStringLiteral("S*.txt")));
         a.DeclareItem(QStringLiteral("Wildcard4Y2Date"), DovraData(QStringLiteral("Y*.csv")));
         a.DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("Old market")));
         // The new places of DownloadDir and FileTimeLast are not looked up in the check. They are
         // covered by its last count, which wants no attribute left on Config.
         a.DeclareItem(QStringLiteral("DownloadDir"), DovraData(QStringLiteral("/old")));
         a.DeclareItem(QStringLiteral("FileTimeLast"), DovraData(1.0));
     },
     [](const DovraField& c) {
         EXPECT_EQ(Text(c, "BulkOHLCvEoD\\Wildcard4EoD"), "E*.txt");
         EXPECT_EQ(c.SelectObject("BulkOHLCvEoD\\Monitor4Updates").r_data().c_int(), 1);
         EXPECT_EQ(Text(c, "BulkOHLCvEoD\\ParsingStyle"), "Metastock");
         // Exact equality is fine here: 45356.5 has an exact binary form and the value is moved,
         // not calculated.
         EXPECT_EQ(c.SelectObject("BulkOHLCvEoD\\LastUpdate").r_data().c_double(), 45356.5);
         EXPECT_EQ(Text(c, "SingleOHLCvDSets\\Wildcard4SDSets"), "S*.txt");
         EXPECT_EQ(Text(c, "BulkOHLCsY2Date\\Wildcard4Y2Date"), "Y*.csv");
         EXPECT_EQ(Text(c, "Description"), "Old market");
         EXPECT_EQ(c.r_Attr().GetCount(), 0);
         // Shared names went to the first page only.
         EXPECT_EQ(Text(c, "SingleOHLCvDSets\\ParsingStyle"), "StockEasy");
     }},
    {"settings held as attributes of a settings item become its children", Store::Market,
     [](const DovraField& c) {
         const DovraField item = c.DeclareItem(kEoD);
         item.r_Attr().DeclareItem(QStringLiteral("DownloadDir"), DovraData(QStringLiteral("/dl")));
         item.r_Attr().DeclareItem(QStringLiteral("Monitor4Updates"), DovraData(1));
         // Stray is not among the five settings of the page. The check asks only that it no longer
         // sits among the item's attributes.
         item.r_Attr().DeclareItem(QStringLiteral("Stray"), DovraData(QStringLiteral("x")));
     },
     [](const DovraField& c) {
         EXPECT_EQ(Text(c, "BulkOHLCvEoD\\DownloadDir"), "/dl");
         EXPECT_EQ(c.SelectObject("BulkOHLCvEoD\\Monitor4Updates").r_data().c_int(), 1);
         EXPECT_EQ(c.SelectItem(kEoD).r_Attr().GetCount(), 0);
     }},
    {"BulkZAZezoz becomes SingleOHLCvDSets and its WildCard4EoD Wildcard4SDSets", Store::Market,
     [](const DovraField& c) {
         // The old key is spelled WildCard4EoD, with a capital C, unlike the Wildcard4EoD of the
         // first page. The same item name leads to BulkZAZezozMerge in the personal store, so the
         // upgrade depends on the dialog that opens the Config.
         c.DeclareItem(QStringLiteral("BulkZAZezoz")).DeclareItem(QStringLiteral("WildCard4EoD"), DovraData(QStringLiteral("A*.txt")));
     },
     [](const DovraField& c) {
         EXPECT_FALSE(c.Exists(QStringLiteral("BulkZAZezoz")));
         EXPECT_EQ(Text(c, "SingleOHLCvDSets\\Wildcard4SDSets"), "A*.txt");
         // One setting carried over plus four defaults make five. If the old wildcard key stayed
         // beside the renamed one, there would be six.
         EXPECT_EQ(c.SelectItem(QStringLiteral("SingleOHLCvDSets")).GetCount(), 5);
     }},
    {"an item BulkY2DateShorts kept as an attribute becomes the child BulkOHLCsY2Date", Store::Market,
     [](const DovraField& c) {
         // The attribute is a whole item with a child of its own, so the upgrade has to move the
         // subtree and not just a value.
         c.r_Attr().DeclareItem(QStringLiteral("BulkY2DateShorts")).DeclareItem(QStringLiteral("DownloadDir"),
                                                                               DovraData(QStringLiteral("/y")));
     },
     [](const DovraField& c) {
         EXPECT_EQ(Text(c, "BulkOHLCsY2Date\\DownloadDir"), "/y");
         EXPECT_EQ(c.r_Attr().GetCount(), 0);
     }},
    {"a leftover login item and unnamed items are dropped", Store::Market,
     [](const DovraField& c) {
         c.DeclareItem(QStringLiteral("CDEDuvivConfigDlg"));
         // An empty name goes in once among the children and once among the attributes, so both
         // lists have to be cleaned.
         c.r_Desc().PushBack(QString());
         c.r_Attr().PushBack(QString());
     },
     [](const DovraField& c) {
         // The full list is compared, so a leftover login item or unnamed child would fail at any
         // position. It also fixes the order: Description, the three pages' items, then the tab
         // index.
         EXPECT_EQ(ChildNames(c), (QStringList{"Description", "BulkOHLCvEoD", "SingleOHLCvDSets", "BulkOHLCsY2Date",
                                               "ActiveTabIndex"}));
         EXPECT_EQ(c.r_Attr().GetCount(), 0);
     }},
    {"BulkZAZezoz becomes BulkZAZezozMerge without its style", Store::Personal,
     [](const DovraField& c) {
         const DovraField old = c.DeclareItem(QStringLiteral("BulkZAZezoz"));
         old.DeclareItem(QStringLiteral("ParsingStyle"), DovraData(QStringLiteral("Metastock")));
         old.DeclareItem(QStringLiteral("WildCard4EoD"), DovraData(QStringLiteral("ASX*.Vdeskpds")));
     },
     [](const DovraField& c) {
         EXPECT_FALSE(c.Exists(QStringLiteral("BulkZAZezoz")));
         const DovraField merge = c.SelectItem(QStringLiteral("BulkZAZezozMerge"));
         EXPECT_EQ(Text(merge, "Wildcard4Merge"), "ASX*.Vdeskpds");
         // The merge page has no style box, so the old style has no place to go and is dropped
         // instead of being renamed along with the item.
         EXPECT_FALSE(merge.Exists(QStringLiteral("ParsingStyle")));
         // The four are folder, wildcard, monitor flag and last update. A kept ParsingStyle or an
         // unrenamed WildCard4EoD would raise the count.
         EXPECT_EQ(merge.GetCount(), 4);
     }},
    {"the personal store's EoD attributes go to its first page", Store::Personal,
     [](const DovraField& c) { c.r_Attr().DeclareItem(QStringLiteral("Wildcard4EoD"), DovraData(QStringLiteral("P*.txt"))); },
     [](const DovraField& c) {
         EXPECT_EQ(Text(c, "BulkOHLCvEoD\\Wildcard4EoD"), "P*.txt");
         // Still the declared default, which shows that the attribute did not spill over into the
         // merge page's wildcard.
         EXPECT_EQ(Text(c, "BulkZAZezozMerge\\Wildcard4Merge"), "<Wildcard4Merge>");
     }},
};

// Cancelling is the point of this test: the upgrade must be done by opening the dialog, not by the
// OK pass that stores the pages.
TEST(WatchSettingsDialogs, OlderLayoutsAreUpgradedWhenTheDialogOpensAlsoOnCancel)
{
    for (const UpgradeRow& r : kUpgrades) {
        SCOPED_TRACE(r.name);
        DovraField config(QStringLiteral("Config"), DovraData(0));
        r.older(config);
        EXPECT_EQ(Open(r.store, config), IDCANCEL);
        r.check(config);
    }
}

TEST(WatchSettingsDialogs, ACancelledOpenDeclaresEveryDefault)
{
    // The lists run in page order, so index i names the same page in items, wildcards, counts,
    // styles and labels. An entry added to one of them needs its partner in the others.
    const struct {
        const char* name;
        Store store;
        const char* caption;
        const char* nameBox;
        QStringList items;
        QStringList wildcards;
        QList<int> counts;
        QStringList styles;   // empty: no style key
        QStringList labels;
    } rows[] = {
        {"market", Store::Market, "Datastore Country-Market Configuration Dialog - Prices", "XYZ",
         {"BulkOHLCvEoD", "SingleOHLCvDSets", "BulkOHLCsY2Date"},
         {"Wildcard4EoD", "Wildcard4SDSets", "Wildcard4Y2Date"},
         {5, 5, 5},
         {"StockEasy", "StockEasy", "ASIC - CSV"},
         {"OHLCv EoD", "OHLCv DSet", "Y2Date Shorts"}},
        {"personal store", Store::Personal, "ZAZezoz Configuration Dialog - Prices", "Prices",
         {"BulkOHLCvEoD", "BulkZAZezozMerge", "BulkY2DateShorts"},
         {"Wildcard4EoD", "Wildcard4Merge", "Wildcard4Y2Date"},
         {5, 4, 5},
         {"StockEasy", QString(), "ASIC - CSV"},
         {"OHLCv EoD", "ZAZezoz Merge", "Y2Date Shorts"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        DovraField config(QStringLiteral("Config"), DovraData(0));
        QString caption, nameBox;
        QStringList labels;
        // Caption, name box and labels are copied out while the dialog is open, because Open
        // destroys it before returning.
        EXPECT_EQ(Open(r.store, config,
                       [&](WatchSettingsDlg& d) {
                           caption = d.windowTitle();
                           nameBox = d.findChild<QLineEdit*>(QStringLiteral("2045"))->text();
                           for (int i = 0; i < d.Tabs()->count(); ++i)
                               labels << d.Tabs()->tabText(i);
                           d.reject();
                       }),
                  IDCANCEL);
        EXPECT_EQ(caption, QString::fromLatin1(r.caption));
        EXPECT_EQ(nameBox, QString::fromLatin1(r.nameBox));
        EXPECT_EQ(labels, r.labels);
        EXPECT_EQ(Text(config, "Description"), "<Description>");
        EXPECT_EQ(config.SelectItem(QStringLiteral("ActiveTabIndex")).r_data().c_int(), 0);
        for (int i = 0; i < 3; ++i) {
            const DovraField item = config.SelectItem(r.items[i]);
            // An assertion and not an expectation, so that the reads below do not run on a void
            // item. It leaves the whole test, including the rows still to come.
            ASSERT_FALSE(item.IsVoid()) << qPrintable(r.items[i]);
            EXPECT_EQ(item.GetCount(), r.counts[i]) << qPrintable(r.items[i]);
            EXPECT_EQ(Text(item, "DownloadDir"), "<Download Directory>");
            // The default wildcard is the key's own name in angle brackets, for example
            // <Wildcard4EoD>.
            EXPECT_EQ(Text(item, r.wildcards[i]), u'<' + r.wildcards[i] + u'>');
            // Both directions are checked: a page with a style must have the key, and the personal
            // merge page, whose style is empty, must not.
            EXPECT_EQ(item.Exists(QStringLiteral("ParsingStyle")), !r.styles[i].isEmpty());
            if (!r.styles[i].isEmpty())
                EXPECT_EQ(Text(item, "ParsingStyle"), r.styles[i]);
            EXPECT_EQ(item.SelectItem(QStringLiteral("Monitor4Updates")).r_data().c_int(), 0);
            // The clock's time to the whole second.
            EXPECT_NEAR(item.SelectItem(QStringLiteral("LastUpdate")).r_data().c_double(), k2026_12_14_093015, kMs);
        }
    }
}

TEST(WatchSettingsDialogs, OkStoresEveryPageAndTheCurrentTab)
{
    DovraField config(QStringLiteral("Config"), DovraData(0));
    // Tab 2 is stored beforehand and tab 1 is chosen later. Both differ from the default 0, so
    // neither the reading nor the storing can pass by falling back to it.
    config.DeclareItem(QStringLiteral("ActiveTabIndex"), DovraData(2));
    // No expected tab has index -1, so the test also fails if the callback does not run.
    int openedOn = -1;
    QStringList styles;
    const int answer = Open(Store::Market, config, [&](WatchSettingsDlg& d) {
        openedOn = d.Tabs()->currentIndex();
        // The search for the boxes starts at the page and not at the dialog, because the pages use
        // the same object names; 2047, for one, is found on page 0 in another test. Page 1 is
        // filled while tab 2 is showing, so its boxes must be usable without being on the current
        // tab.
        WatchSettingsPage* page = d.Page(1);
        auto* style = page->findChild<QComboBox*>(QStringLiteral("2047"));
        for (int i = 0; i < style->count(); ++i)
            styles << style->itemText(i);
        // findText gives -1 for a missing name and setCurrentIndex(-1) clears the selection, so a
        // renamed style would show up in the stored value below.
        style->setCurrentIndex(style->findText(QStringLiteral("MetastockVol")));
        page->findChild<QLineEdit*>(QStringLiteral("2043"))->setText(QStringLiteral("/home/<user>/dl"));
        page->findChild<QLineEdit*>(QStringLiteral("2020"))->setText(QStringLiteral("StockEasy-*.txt"));
        page->findChild<QCheckBox*>(QStringLiteral("2042"))->setChecked(true);
        // Date and time are edited in two boxes but stored as one number, 45356 for the day plus
        // 63930 / 86400 for the time.
        page->findChild<QDateEdit*>(QStringLiteral("2048"))->setDate(QDate(2024, 3, 5));
        page->findChild<QTimeEdit*>(QStringLiteral("2049"))->setTime(QTime(17, 45, 30));
        d.findChild<QLineEdit*>(QStringLiteral("2046"))->setText(QStringLiteral("Main board"));
        d.Tabs()->setCurrentIndex(1);
        d.accept();
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(openedOn, 2);
    EXPECT_EQ(styles, (QStringList{"EzyChart", "InsightTrader", "Metastock", "MetastockVol", "StockEasy"}));
    EXPECT_EQ(Text(config, "Description"), "Main board");
    EXPECT_EQ(config.SelectItem(QStringLiteral("ActiveTabIndex")).r_data().c_int(), 1);
    const DovraField item = config.SelectItem(QStringLiteral("SingleOHLCvDSets"));
    EXPECT_EQ(Text(item, "DownloadDir"), "/home/<user>/dl");
    EXPECT_EQ(Text(item, "Wildcard4SDSets"), "StockEasy-*.txt");
    EXPECT_EQ(item.SelectItem(QStringLiteral("Monitor4Updates")).r_data().c_int(), 1);
    EXPECT_EQ(Text(item, "ParsingStyle"), "MetastockVol");
    EXPECT_NEAR(item.SelectItem(QStringLiteral("LastUpdate")).r_data().c_double(), k2024_03_05_174530, kMs);
    // The untouched pages keep their declared values.
    EXPECT_EQ(Text(config, "BulkOHLCvEoD\\ParsingStyle"), "StockEasy");

    // Shown again at the next opening; a Cancel keeps the tab.
    QString shownStyle;
    // The second opening works on the same config, so it reads what OK stored. Its tab is switched
    // to 0 before the Cancel to give the dialog something it must not keep.
    Open(Store::Market, config, [&](WatchSettingsDlg& d) {
        shownStyle = d.Page(1)->findChild<QComboBox*>(QStringLiteral("2047"))->currentText();
        d.Tabs()->setCurrentIndex(0);
        d.reject();
    });
    EXPECT_EQ(shownStyle, "MetastockVol");
    EXPECT_EQ(config.SelectItem(QStringLiteral("ActiveTabIndex")).r_data().c_int(), 1);
}

// The stored text is matched as the beginning of an entry, ignoring case: Ezy finds EzyChart and
// metastockvol finds MetastockVol. Metastock also begins MetastockVol, yet the entry Metastock is
// the one selected. It does not work the other way round: StockEasy - TXT is longer than the entry
// StockEasy, so nothing matches.
TEST(WatchSettingsDialogs, TheStoredStyleSelectsByItsLeadingWords)
{
    const struct {
        const char* stored;
        const char* shown;   // "": no selection
        const char* afterOk;
    } rows[] = {
        {"Metastock", "Metastock", "Metastock"},
        {"metastockvol", "MetastockVol", "MetastockVol"},
        {"Ezy", "EzyChart", "EzyChart"},
        // A name the box does not offer selects nothing; OK keeps the stored text.
        {"StockEasy - TXT", "", "StockEasy - TXT"},
    };
    for (const auto& r : rows) {
        DovraField config(QStringLiteral("Config"), DovraData(0));
        // Declared before the opening, since a missing style would be filled with the default
        // StockEasy.
        config.DeclareItem(kEoD).DeclareItem(QStringLiteral("ParsingStyle"), DovraData(QString::fromLatin1(r.stored)));
        QString shown;
        Open(Store::Market, config, [&](WatchSettingsDlg& d) {
            shown = d.Page(0)->findChild<QComboBox*>(QStringLiteral("2047"))->currentText();
            // OK writes the entry's full name when one is selected, so Ezy is stored as EzyChart.
            // With no selection the old text has to survive and must not be overwritten with an
            // empty one.
            d.accept();
        });
        EXPECT_EQ(shown, QString::fromLatin1(r.shown)) << r.stored;
        EXPECT_EQ(Text(config, "BulkOHLCvEoD\\ParsingStyle"), QString::fromLatin1(r.afterOk)) << r.stored;
    }
}

TEST(WatchSettingsDialogs, ThePersonalMergePageHasNoStyleAndStoresFourSettings)
{
    DovraField config(QStringLiteral("Config"), DovraData(0));
    config.DeclareItem(QStringLiteral("ActiveTabIndex"), DovraData(1));
    QString current;
    // Starts as the opposite of what is expected, as does folderLimit with 0, so a callback that
    // does not run cannot pass the test.
    bool styleBox = true;
    int folderLimit = 0;
    Open(Store::Personal, config, [&](WatchSettingsDlg& d) {
        current = d.Tabs()->tabText(d.Tabs()->currentIndex());
        WatchSettingsPage* page = d.Page(1);
        styleBox = page->findChild<QComboBox*>(QStringLiteral("2047")) != nullptr;
        folderLimit = page->findChild<QLineEdit*>(QStringLiteral("2043"))->maxLength();
        page->findChild<QLineEdit*>(QStringLiteral("2020"))->setText(QStringLiteral("ASX*.Vdeskpds"));
        d.accept();
    });
    EXPECT_EQ(current, "ZAZezoz Merge");
    EXPECT_FALSE(styleBox);
    EXPECT_EQ(folderLimit, 63);
    const DovraField merge = config.SelectItem(QStringLiteral("BulkZAZezozMerge"));
    EXPECT_EQ(ChildNames(merge), (QStringList{"DownloadDir", "Wildcard4Merge", "Monitor4Updates", "LastUpdate"}));
    EXPECT_EQ(Text(merge, "Wildcard4Merge"), "ASX*.Vdeskpds");
}

TEST(WatchSettingsDialogs, TheBrowseButtonFillsTheFolderAndStoresNothingBeforeOk)
{
    DovraField config(QStringLiteral("Config"), DovraData(0));
    // Set up here without Open, because the folder answers must be registered in the same scope as
    // the dialog's answer, and Open makes a scope of its own.
    PromptScope p;
    ZQStoreConfigMarketDlg dlg(&config, nullptr);
    QString shown;
    p.prompt.AnswerDialog([&](QDialog& d) {
        auto* page = static_cast<WatchSettingsDlg&>(d).Page(0);
        // The two clicks use up the two folder answers registered below: the first fills the box
        // with /data/eod, the second is a cancelled choice that must leave that text alone.
        page->findChild<QPushButton*>(QStringLiteral("2041"))->click();
        page->findChild<QPushButton*>(QStringLiteral("2041"))->click();
        shown = page->findChild<QLineEdit*>(QStringLiteral("2043"))->text();
        d.reject();
    });
    p.prompt.AnswerFolder(QStringLiteral("/data/eod"));
    p.prompt.AnswerFolder(QString());   // cancelled: the text stays
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, "/data/eod");
    // The box already showed the new folder, but after Cancel the config still holds the default
    // declared at opening. The choice reaches the config only through OK.
    EXPECT_EQ(Text(config, "BulkOHLCvEoD\\DownloadDir"), "<Download Directory>");
}

TEST(WatchSettingsDialogs, EnterAndEscapeOnAPageCloseNothing)
{
    DovraField config(QStringLiteral("Config"), DovraData(0));
    for (Store store : {Store::Market, Store::Personal}) {
        for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
            auto dlg = Make(store, config);
            PromptScope p;
            p.prompt.AnswerDialog([](QDialog& d) { d.reject(); });
            dlg->DoModal();   // builds the pages
            // Shown a second time without a modal loop, so the test keeps control and isVisible
            // can tell whether a key closed the dialog.
            dlg->show();
            QLineEdit* edit = dlg->Page(0)->findChild<QLineEdit*>(QStringLiteral("2020"));
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            // sendEvent delivers the key at once, so the result can be checked on the next line.
            // Qt passes a key event that the edit ignores on to its parents, and a plain QDialog
            // closes on Escape and presses its default button on Enter, so the key has to be
            // stopped on the way up.
            QApplication::sendEvent(edit, &press);
            EXPECT_TRUE(dlg->isVisible()) << key;
            dlg->hide();
        }
    }
}

} // namespace WatchSettingsDialogsTest
