// Context sub-menus, command enabling and the Release questions.
#include "Qelpevent.h"
#include "ZQStoreCommands.h"
#include "ZQStoreTestSupport.h"

using namespace ZQTest;

namespace {

class ZQStoreCommands : public StoreFixture
{
protected:
    // Builds one item of each kind below the base fixture's country and market. The loose folder
    // and the trade set are pushed as plain fields and get their kind from the marker attribute
    // alone.
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_marketFolder = m_store->NewFolder(m_market);
        m_markup = m_store->NewMarkup(m_country);
        m_markupFolder = m_store->NewFolder(m_markup);
        m_countryFolder = m_country.r_Desc().PushBack("Loose");
        m_countryFolder.r_Attr().DeclareItem("$Folder");
        m_events = m_store->NewMarkupSet(m_markup, ZQSKind::EventSet);
        m_times = m_store->NewMarkupSet(m_markup, ZQSKind::TimeSet);
        m_shades = m_store->NewMarkupSet(m_markup, ZQSKind::ShadeSet);
        m_trades = m_markup.r_Desc().PushBack("Trades");
        m_trades.r_Attr().DeclareItem("$TradeSet");
    }
    DovraField m_marketFolder, m_markup, m_markupFolder, m_countryFolder, m_events, m_times, m_shades, m_trades;
};

TEST_F(ZQStoreCommands, ContextMenuFollowsTheItemKind)
{
    // The parent matters as well as the kind: a folder below a market or a country gets the market
    // folder menu, while one below a markup gets its own. An empty field and a trade set both fall
    // back to Miscellaneous.
    const struct {
        const char* row;
        DovraField node;
        ZQStoreMenu menu;
    } cases[] = {
        {"NoItem", DovraField(), ZQStoreMenu::Miscellaneous},
        {"Root", m_store->Root(), ZQStoreMenu::Root},
        {"Country", m_country, ZQStoreMenu::Country},
        {"Market", m_market, ZQStoreMenu::Market},
        {"MarketFolder", m_marketFolder, ZQStoreMenu::MarketFolder},
        {"FolderBelowCountry", m_countryFolder, ZQStoreMenu::MarketFolder},
        {"Markup", m_markup, ZQStoreMenu::Markups},
        {"MarkupFolder", m_markupFolder, ZQStoreMenu::MarkupsFolder},
        {"DataSet", m_set, ZQStoreMenu::OHLCvs},
        {"ShadeSet", m_shades, ZQStoreMenu::ShadeSets},
        {"EventSet", m_events, ZQStoreMenu::EventSets},
        {"TimeSet", m_times, ZQStoreMenu::TimeSets},
        {"TradeSet", m_trades, ZQStoreMenu::Miscellaneous},
    };
    // The enums are compared as int so that a failure prints readable numbers next to the row's
    // name.
    for (const auto& c : cases)
        EXPECT_EQ(int(ZQStore_ContextMenu(c.node)), int(c.menu)) << c.row;
}

TEST_F(ZQStoreCommands, CreationAndClipboardCommandsFollowTheSelection)
{
    using namespace ZQStoreCmd;
    // Rows: selection, then the commands enabled on it (all others disabled).
    const struct {
        const char* row;
        DovraField node;
        QList<int> enabled;
    } cases[] = {
        {"Root", m_store->Root(), {CountryNew, EventSetNew, TimeSetNew, ShadeSetNew, Paste}},
        {"Country", m_country, {MarketNew, MarkupNew, EventSetNew, TimeSetNew, ShadeSetNew, Paste, Copy, Remove, Rename}},
        {"Market", m_market, {OHLCvsNew, FolderNew, EventSetNew, TimeSetNew, ShadeSetNew, Paste, Copy, Remove, Rename}},
        {"MarkupFolder", m_markupFolder, {FolderNew, EventSetNew, TimeSetNew, ShadeSetNew, Paste, Copy, Remove, Rename}},
        {"DataSet", m_set, {Copy, Remove, Rename}},
        {"TimeSet", m_times, {Remove, Rename}},
        {"TradeSet", m_trades, {Copy, Rename}},
        {"Nothing", DovraField(), {}},
    };
    // Every row is tested against this whole list, 8 rows by 12 commands, so a command missing
    // here would go unchecked however the rows are written.
    const QList<int> all = {CountryNew, MarketNew, MarkupNew, OHLCvsNew, FolderNew, EventSetNew, TimeSetNew,
                            ShadeSetNew, Copy, Paste, Remove, Rename};
    for (const auto& c : cases)
        for (int id : all)
            EXPECT_EQ(ZQStore_CommandEnabled(id, c.node), c.enabled.contains(id)) << c.row << " command " << id;
}

TEST_F(ZQStoreCommands, ReleaseAsksToSaveOnlyChangesAndNoWritesNothing)
{
    // Saving first makes the attribute added below the single unsaved change.
    m_store->Save();
    const QString rootFile = m_folder + "/Vdeskzqs.Vdeskroot";
    m_store->Root().r_Attr().DeclareItem("Touched");
    // Read after the change but before any save, so it holds the state on disk without "Touched".
    const QByteArray before = ReadFile(rootFile);

    struct Row {
        const char* name;
        QList<int> answers;
        bool release, saved, written;
    };
    // The order of rows matters because they share one store. Cancel and No leave the change
    // unsaved, so the next row still has something to ask about; the Yes row saves it and must
    // come last.
    const Row rows[] = {
        {"CancelKeepsThePaneAndTheStoreUnsaved", {IDCANCEL}, false, false, false},
        {"NoSavesNothing", {IDNO, IDYES}, true, false, false},
        {"YesSavesThenAsksToRemove", {IDYES, IDNO}, false, true, true},
    };
    for (const Row& r : rows) {
        QList<int> answers = r.answers;
        QStringList asked;
        const ZQStoreRelease result = ZQStore_AskRelease(*m_store, [&](const QString& text, const QString&) {
            asked << text;
            // When the script has run out, a further question gets Cancel instead of a read from
            // an empty list, and the count below then exposes it.
            return answers.isEmpty() ? IDCANCEL : answers.takeFirst();
        });
        EXPECT_EQ(result.release, r.release) << r.name;
        EXPECT_EQ(result.saved, r.saved) << r.name;
        EXPECT_EQ(ReadFile(rootFile) != before, r.written) << r.name;
        // Together with the next check this fixes the number of questions: Cancel ends after one,
        // while Yes and No each lead on to the removal question.
        EXPECT_EQ(asked.size(), r.answers.size()) << r.name;
        EXPECT_TRUE(answers.isEmpty()) << r.name;
    }
    // Unchanged now: only the removal question is asked.
    QStringList asked;
    // The last row saved the change and declined removal, so the store is still there with nothing
    // to save.
    const ZQStoreRelease result = ZQStore_AskRelease(*m_store, [&](const QString& text, const QString&) {
        asked << text;
        return IDYES;
    });
    EXPECT_TRUE(result.release);
    ASSERT_EQ(asked.size(), 1);
    // Only the start of the question is compared, so the text after it may vary.
    EXPECT_TRUE(asked[0].startsWith("Are you sure you wish to remove this Tickmoor-Datastore folder"));
}

} // namespace
