/*
 * Decides what a store pane offers for the selected node and what it asks before letting a store
 * go. The menu choice and the enabling test both work from the node's kind and its enclosing
 * market or markup, and change nothing themselves. The release dialogue can write the store
 * through Save, but leaves closing and detaching to its caller, which acts on the returned result.
 */
#include "ZQStoreCommands.h"

#include "DovrauiPromptCore.h"

ZQStoreMenu ZQStore_ContextMenu(const DovraField& node)
{
    switch (ZQStore::KindOf(node)) {
    case ZQSKind::Root: return ZQStoreMenu::Root;
    case ZQSKind::Country: return ZQStoreMenu::Country;
    case ZQSKind::Market: return ZQStoreMenu::Market;
    case ZQSKind::Markup: return ZQStoreMenu::Markups;
    case ZQSKind::Folder:
        // A folder looks the same in both trees, so the nearest markup ancestor decides; without
        // one it gets the market menu.
        return ZQStore::Within(node, ZQSKey::Markup).IsVoid() ? ZQStoreMenu::MarketFolder : ZQStoreMenu::MarkupsFolder;
    case ZQSKind::OHLCvs: return ZQStoreMenu::OHLCvs;
    case ZQSKind::ShadeSet: return ZQStoreMenu::ShadeSets;
    case ZQSKind::EventSet: return ZQStoreMenu::EventSets;
    case ZQSKind::TimeSet: return ZQStoreMenu::TimeSets;
    default: return ZQStoreMenu::Miscellaneous;
    }
}

bool ZQStore_CommandEnabled(int id, const DovraField& selection)
{
    const ZQSKind kind = ZQStore::KindOf(selection);
    // Tests the marker rather than the kind, so a node of another kind that carries it passes too.
    const bool folder = ZQStore::Has(selection, ZQSKey::Folder);
    // Within includes the node itself, so the market or markup node counts as inside.
    const bool inMarket = !ZQStore::Within(selection, ZQSKey::Market).IsVoid();
    const bool inMarkup = !ZQStore::Within(selection, ZQSKey::Markup).IsVoid();
    switch (id) {
    case ZQStoreCmd::CountryNew: return kind == ZQSKind::Root;
    case ZQStoreCmd::MarketNew:
    case ZQStoreCmd::MarkupNew: return kind == ZQSKind::Country;
    case ZQStoreCmd::OHLCvsNew: return folder && inMarket;
    case ZQStoreCmd::FolderNew: return folder && (inMarket || inMarkup);
    case ZQStoreCmd::EventSetNew:
    case ZQStoreCmd::TimeSetNew:
    case ZQStoreCmd::ShadeSetNew:
    case ZQStoreCmd::Paste: return kind == ZQSKind::Root || folder;
    case ZQStoreCmd::Copy:
        // Time sets are left out because CopyField gives a void field for them.
        return kind != ZQSKind::Root && (folder || kind == ZQSKind::OHLCvs || kind == ZQSKind::EventSet
                                         || kind == ZQSKind::TradeSet || kind == ZQSKind::ShadeSet);
    case ZQStoreCmd::Remove:
        // Unlike Copy, this takes time sets but not trade sets; Rename takes both.
        return kind != ZQSKind::Root && (folder || kind == ZQSKind::OHLCvs || kind == ZQSKind::EventSet
                                         || kind == ZQSKind::TimeSet || kind == ZQSKind::ShadeSet);
    case ZQStoreCmd::Rename:
        return kind != ZQSKind::Root && (folder || kind == ZQSKind::OHLCvs || kind == ZQSKind::EventSet
                                         || kind == ZQSKind::TimeSet || kind == ZQSKind::TradeSet || kind == ZQSKind::ShadeSet);
    default: return false;
    }
}

ZQStoreRelease ZQStore_AskRelease(ZQStore& store, const ZQStoreAsk& ask)
{
    ZQStoreRelease result;
    if (!store.HasStore() || !ask)
        return result;
    if (store.IsChanged()) {
        const int answer = ask(QStringLiteral("Save Tickmoor-Datastore folder changes?"), store.Filename());
        // Cancel ends everything before the second question; No goes on with the changes unsaved.
        if (answer == IDCANCEL)
            return result;
        if (answer == IDYES) {
            // If Save raises, the release question is never reached.
            store.Save();
            result.saved = true;
        }
    }
    // Anything but Yes keeps the store attached, yet a save already made stands: Yes then No gives
    // saved true, release false.
    result.release = ask(QStringLiteral("Are you sure you wish to remove this Tickmoor-Datastore folder from the Workspace?\n"
                                        "Certain charts may may have data dependancies.\n"
                                        "NOTES: However, it may be re-attached to the Workspace later."),
                         store.Filename())
                     == IDYES;
    return result;
}
