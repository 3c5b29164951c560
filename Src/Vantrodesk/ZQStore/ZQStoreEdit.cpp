// Item creation, removal, clipboard, exchange files and renaming of a store.
#include "ZQStore.h"

#include "DovrauiPromptCore.h"
#include "Qelpevent.h"
#include "VantroFiles.h"
#include "VantroMgr.h"
#include "WSWorkspace.h"
#include "ZQStoreDetail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <memory>

namespace ZQStoreEdit_detail {

// The root counts as a folder by having no parent, whether or not it carries the Folder marker, so
// Paste, Import and NewMarkupSet can work directly on it.
bool IsFolderish(const DovraField& n) { return !n.HasParent() || ZQStore::Has(n, ZQSKey::Folder); }

// Kinds that the clipboard and exchange files carry.
bool IsPastable(const DovraField& n, bool withTrades)
{
    // Countries, markets and markups pass through the Folder marker, which Append gives them
    // beside their own. Price sets pass through DataSet.
    for (const QString& m : {ZQSKey::Folder, ZQSKey::DataSet, ZQSKey::ShadeSet, ZQSKey::EventSet, ZQSKey::TimeSet})
        if (ZQStore::Has(n, m))
            return true;
    // Paste passes true and Import false, so a trade set can be pasted but is skipped when it
    // stands at the top of an exchange file.
    return withTrades && ZQStore::Has(n, ZQSKey::TradeSet);
}

// Texts of the page-file kinds for the rename refusals.
struct RenameTexts {
    // `kind` picks the row. `both` is for old and new file present, `exists` for the new one
    // alone, each with its advice; `failed` is for a move that the file system refused.
    ZQSKind kind;
    QString both, bothAdvice, exists, existsAdvice, failed;
};

// One row for each kind that Rename treats as a page file rather than a directory. Rename uses the
// row it finds without testing for null, so a further page-file kind there needs a row here as
// well.
const QList<RenameTexts>& PageRenameTexts()
{
    static const QList<RenameTexts> t = {
        {ZQSKind::OHLCvs, QStringLiteral("Both old and new OHLCvs data sets exist, corruption?"),
         QStringLiteral("Perhaps manually remove a OHLCvs store and try again"),
         QStringLiteral("New OHLCvs data set exists, corruption?"),
         QStringLiteral("Perhaps manually remove new OHLCvs paging file and try again"),
         QStringLiteral("Equivalent OHLCvs paging file rename failed")},
        {ZQSKind::EventSet, QStringLiteral("Both old and new Events page files exist, corruption?"),
         QStringLiteral("Perhaps manually remove an Events page file and try again"),
         QStringLiteral("New Events page file exists, corruption?"),
         QStringLiteral("Perhaps manually remove new Events paging file and try again"),
         QStringLiteral("Equivalent Events paging file rename failed")},
        {ZQSKind::ShadeSet, QStringLiteral("Both old and new Shades page files exist, corruption?"),
         QStringLiteral("Perhaps manually remove an Shades page file and try again"),
         QStringLiteral("New Shades page file exists, corruption?"),
         QStringLiteral("Perhaps manually remove new Shades paging file and try again"),
         QStringLiteral("Equivalent Shades paging file rename failed")},
        {ZQSKind::TimeSet, QStringLiteral("Both old and new Times page files exist, corruption?"),
         QStringLiteral("Perhaps manually remove an Timeset page file and try again"),
         QStringLiteral("New Times page file exists, corruption?"),
         QStringLiteral("Perhaps manually remove new Timeset paging file and try again"),
         QStringLiteral("Equivalent Times paging file rename failed")},
    };
    return t;
}

} // namespace ZQStoreEdit_detail

using namespace ZQStoreEdit_detail;
using namespace ZQStoreEvents;

// Tries ten names: the base itself, then base(0) to base(8). When all ten are taken the result is
// empty, and the creation methods then return a void node without changing anything.
QString ZQStore::FirstFreeName(const DovraField& parent, const QString& base)
{
    return Dovra_UniqueChildName(parent, base, 10);
}

// Checks the name before the tree is touched, so a refused name throws and leaves no node behind.
// Uses m_mgr without a test: callers must have checked it. The markers declared here are what
// KindOf, Has and the subtree walks later rely on.
DovraField ZQStore::Append(const DovraField& parent, const QString& name, ZQSKind kind)
{
    CheckName(name, kind, QStringLiteral("NewItem"), Dovra_GetPath(parent));
    DovraField node = parent.r_Desc().PushBack(name);
    const DovraAttr attrs = node.r_Attr();
    switch (kind) {
    case ZQSKind::Country:
    case ZQSKind::Market:
    case ZQSKind::Markup:
        // These three kinds get two markers: their own and Folder. Without the second, WalkTree's
        // visitors in this file would not descend into them, and NewFolder would refuse them as a
        // parent.
        attrs.DeclareItem(ZQS_KindInfo(kind).marker);
        attrs.DeclareItem(ZQSKey::Folder);
        break;
    case ZQSKind::OHLCvs:
        attrs.DeclareItem(ZQSKey::DataSet);
        attrs.DeclareItem(ZQSKey::OHLCvs);
        break;
    default:
        // The remaining kinds have a single marker. For a plain folder that is the folder marker
        // itself; sets hold no child items, so they do not need one.
        attrs.DeclareItem(ZQS_KindInfo(kind).marker);
        break;
    }
    m_mgr->TriggerINSERT(parent);
    return node;
}

// Creates the directory or throws; there is no failure result to test. With `mayExist` a directory
// already there is accepted as it is, but a plain file in its place is still an error.
void ZQStore::MakeDir(const QString& path, const QString& message, bool mayExist) const
{
    if (mayExist && QFileInfo(path).isDir())
        return;
    // Tested explicitly because mkpath also reports success for a directory that already exists; a
    // leftover one would otherwise be taken over unnoticed.
    if (QFileInfo::exists(path))
        ThrowDisk(QStringLiteral("MakeDir"), {message, path}, QStringLiteral("Corrupted ZQStore?"), EEXIST);
    // Cleared first so that an old value is not reported. mkpath need not set errno when it fails,
    // hence the fallback to EACCES.
    errno = 0;
    if (!QDir().mkpath(path))
        ThrowDisk(QStringLiteral("MakeDir"), {message, path}, QStringLiteral("Corrupted ZQStore?"), errno ? errno : EACCES);
}

// Returns silently for an acceptable name and throws otherwise. Callers run it before they change
// tree or disk, which is what makes the advice "Nothing was added or renamed" true.
void ZQStore::CheckName(const QString& name, ZQSKind kind, const QString& member, const QString& where)
{
    const QString why = UnsafeNameReason(name, kind);
    if (!why.isEmpty())
        Event(member).Message(QStringLiteral("Item refused: %1").arg(why)).Message(where)
            .Advice(QStringLiteral("Nothing was added or renamed")).Throw(true);
}

// Throws at the first name refused. Below the top the walk goes only through items with the Folder
// marker, so the contents of data sets are not checked as names.
void ZQStore::CheckNames(const DovraField& top, const QString& name)
{
    // Every item of a pasted or imported subtree is checked before anything is
    // appended, the top under the name it will take.
    WalkTree(top, [&](const DovraField& n) {
        if (n == top)
            CheckName(name, KindOf(n), QStringLiteral("GetDatasetPath"), name);
        else
            CheckName(n.GetName(), KindOf(n), QStringLiteral("GetDatasetPath"), Dovra_GetPath(n));
        return Has(n, ZQSKey::Folder);
    });
}

// A pasted or imported subtree holds its bars in memory: its price data sets
// are paged in and changed, so the next save writes their page files.
void ZQStore::MarkPasted(const DovraField& node)
{
    // Runs on the node already appended to the target, not on the loose copy, since the flags
    // belong to the item in this store's tree.
    WalkTree(node, [&](const DovraField& n) {
        if (IsPriceSet(n))
            PageFlags(n, VantroMgr::PageModified | VantroMgr::PagedIn, VantroMgr::PagedOut);
        return Has(n, ZQSKey::Folder);
    });
}

// ---------------------------------------------------------------------------
DovraField ZQStore::NewDirectoryItem(const DovraField& parent, ZQSKind kind, ZQSKind parentKind, const QString& failure,
                                     bool mayExist)
{
    // Common path of NewCountry, NewMarket and NewMarkup. A wrong parent kind or no free name
    // gives a void node; a read-only store or a disk failure throws instead. Callers therefore
    // have to handle both outcomes.
    RefuseIfReadOnly(QStringLiteral("NewDirectoryItem"));
    if (!m_mgr || KindOf(parent) != parentKind)
        return DovraField();
    const QString name = FirstFreeName(parent, ZQS_KindInfo(kind).baseName);
    if (name.isEmpty())
        return DovraField();
    // The node comes before its directory, because GetDatasetPath works out the path from the
    // node's place in the tree.
    DovraField node = Append(parent, name, kind);
    MakeDir(GetDatasetPath(node), failure, mayExist);
    return node;
}

DovraField ZQStore::NewCountry(const DovraField& root)
{
    return NewDirectoryItem(root, ZQSKind::Country, ZQSKind::Root, QStringLiteral("Failed to create ZQStore mapped country directory"), false);
}

DovraField ZQStore::NewMarket(const DovraField& country)
{
    return NewDirectoryItem(country, ZQSKind::Market, ZQSKind::Country, QStringLiteral("Failed to create ZQStore mapped market directory"), false);
}

DovraField ZQStore::NewMarkup(const DovraField& country)
{
    // The only one of the three that passes true: a markup directory already on disk under the
    // chosen name is taken into use, where NewCountry and NewMarket would throw EEXIST.
    return NewDirectoryItem(country, ZQSKind::Markup, ZQSKind::Country, QStringLiteral("Failed to create ZQStore mapped markup directory"), true);
}

DovraField ZQStore::NewOHLCvs(const DovraField& parent)
{
    RefuseIfReadOnly(QStringLiteral("OnOHLCvsNew"));
    // The parent must be a folder item and lie within a market, so a country is refused although
    // it carries the Folder marker.
    if (!m_mgr || !Has(parent, ZQSKey::Folder) || Within(parent, ZQSKey::Market).IsVoid() || IsPriceSet(parent))
        return DovraField();
    const QString name = FirstFreeName(parent, ZQS_KindInfo(ZQSKind::OHLCvs).baseName);
    if (name.isEmpty())
        return DovraField();
    DovraField node = Append(parent, name, ZQSKind::OHLCvs);
    node.SetPermissions(DovraPerm_Items, 0);
    // A new set has no bars to load, so it starts as paged in.
    PageFlags(node, VantroMgr::PagedIn, 0);
    const QString path = GetDatasetPath(node);
    // A file left at that place (a data set that could not be read) is kept aside.
    if (QFileInfo::exists(path)) {
        if (!MoveAside(path))
            ThrowDisk(QStringLiteral("OnOHLCvsNew"), {QStringLiteral("Failed to keep the old OHLCvs page file aside"), path},
                      QStringLiteral("Corrupted Datastore?"), EACCES);
    }
    QDir().mkpath(QFileInfo(path).path());
    // The empty page file is written at once, so the set has its file on disk from the start. The
    // unique_ptr releases the file's manager on every way out, a throw included.
    std::unique_ptr<VantroMgr> file(VantroMgr::Factory(path, VantroMgr::ModeCreateKind, VantroMgr::KindDataStore, 0));
    if (!file)
        ThrowQelpevent();
    // The page file's root repeats the set's name and its OHLCvs marker, so the file says by
    // itself what it holds.
    file->GetRoot().r_name().c_name(name);
    file->GetRoot().r_Attr().DeclareItem(ZQSKey::OHLCvs);
    if (!file->Save())
        ThrowQelpevent();
    return node;
}

DovraField ZQStore::NewFolder(const DovraField& folder)
{
    RefuseIfReadOnly(QStringLiteral("NewFolder"));
    if (!m_mgr || !Has(folder, ZQSKey::Folder))
        return DovraField();
    // Folders belong to a market or a markup. A country has the Folder marker and passes the first
    // test, but lies in neither, so it gets a void node here.
    const bool inMarket = !Within(folder, ZQSKey::Market).IsVoid();
    if (!inMarket && Within(folder, ZQSKey::Markup).IsVoid())
        return DovraField();
    const QString name = FirstFreeName(folder, ZQS_KindInfo(ZQSKind::Folder).baseName);
    if (name.isEmpty())
        return DovraField();
    DovraField node = Append(folder, name, ZQSKind::Folder);
    MakeDir(GetDatasetPath(node),
            inMarket ? QStringLiteral("Failed to create Datastore mapped market folder directory")
                     : QStringLiteral("Failed to create Datastore mapped markup folder directory"),
            false);
    return node;
}

DovraField ZQStore::NewMarkupSet(const DovraField& parent, ZQSKind kind)
{
    // Adds the set to the tree only; unlike NewOHLCvs no page file is written here. Trade sets are
    // refused, and the parent may be the root, since IsFolderish accepts it.
    RefuseIfReadOnly(QStringLiteral("NewMarkupSet"));
    if (!m_mgr || !IsFolderish(parent)
        || (kind != ZQSKind::EventSet && kind != ZQSKind::TimeSet && kind != ZQSKind::ShadeSet))
        return DovraField();
    const QString name = FirstFreeName(parent, ZQS_KindInfo(kind).baseName);
    if (name.isEmpty())
        return DovraField();
    return Append(parent, name, kind);
}

// ---------------------------------------------------------------------------
bool ZQStore::Remove(const DovraField& node, const ZQStoreAsk& ask)
{
    // Works in a fixed order: disk first, then the tree, then Save. A disk failure throws before
    // the item is dropped, so the store does not lose an item whose files are still there. False
    // means that nothing was removed: the user declined, or the kind cannot be removed here.
    RefuseIfReadOnly(QStringLiteral("Remove"));
    if (!m_mgr || node.IsVoid() || !node.HasParent())
        return false;
    const QString module = QStringLiteral("OnItemRemove");
    const ZQSKind kind = KindOf(node);
    // A missing file counts as removed, so an item whose page file has already gone can still be
    // taken out of the tree.
    auto removeFile = [&](const QString& message) {
        const QString path = GetDatasetPath(node);
        if (!QFileInfo::exists(path))
            return;
        // A page file that could not be read is kept aside, never deleted.
        const bool ok = IsPageFailed(node) ? MoveAside(path) : QFile::remove(path);
        if (!ok)
            ThrowDisk(module, {message, path}, QStringLiteral("Corrupted Datastore?"), errno ? errno : EACCES);
    };
    // Returns false only when the question was not answered with Yes. Failures on disk come out of
    // RemoveDirectory as a throw, so true means the whole directory is gone.
    auto removeDir = [&](const QString& question, const QString& message) {
        // Non-empty in the tree or on disk (a page file kept aside, anything put there).
        const QDir dir(GetDatasetPath(node));
        // Hidden and system entries count too: a directory that looks empty to the user still
        // raises the question when it holds one.
        const bool holds = node.GetCount() > 0
                           || !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        // An empty directory goes without a question. Without an `ask` a non-empty one is never
        // removed, because nobody could confirm it.
        if (holds && (!ask || ask(question, Dovra_GetPath(node)) != IDYES))
            return false;
        RemoveDirectory(node, module, message);
        return true;
    };
    if (kind == ZQSKind::OHLCvs) {
        removeFile(QStringLiteral("Failed to delete Datastore mapped OHLCvs data item"));
    } else if (kind == ZQSKind::EventSet || kind == ZQSKind::TimeSet || kind == ZQSKind::ShadeSet) {
        removeFile(QStringLiteral("Failed to delete Datastore mapped dataset item"));
    } else if (kind == ZQSKind::Market || (kind == ZQSKind::Folder && !Within(node, ZQSKey::Market).IsVoid())) {
        if (!removeDir(QStringLiteral("Are you sure you wish to remove a NON-empty Market folder?"),
                       QStringLiteral("Failed to delete Datastore mapped Market directory")))
            return false;
    } else if (kind == ZQSKind::Markup || (kind == ZQSKind::Folder && !Within(node, ZQSKey::Markup).IsVoid())) {
        if (!removeDir(QStringLiteral("Are you sure you wish to remove a NON-empty Markup folder?"),
                       QStringLiteral("Failed to delete Datastore mapped Markup directory")))
            return false;
    } else if (kind == ZQSKind::Country) {
        if (!removeDir(QStringLiteral("Are you sure you wish to remove a NON-empty Country folder?"),
                       QStringLiteral("Failed to delete Datastore Country directory")))
            return false;
    } else {
        // Trade sets, items of no known kind and folders outside both markets and markups end
        // here, before anything has been changed.
        return false;
    }
    // Announced while the node still exists, so that whoever shows it can still look it up; after
    // Drop its position leads to nothing.
    m_mgr->TriggerDELETE(node);
    node.Drop();
    ForgetDropped();
    Save();
    return true;
}

// Removes the entries of m_read and m_failed whose position no longer resolves to an object. It
// must run after Drop: before it the positions still resolve and nothing would be forgotten.
void ZQStore::ForgetDropped()
{
    auto dropped = [&](Qelpos position) { return m_mgr->Qelpos2Object(position).IsVoid(); };
    std::erase_if(m_read, [&](const auto& read) { return dropped(read.first); });
    // erase returns the iterator behind the removed entry, so the loop advances itself only when
    // it keeps one.
    for (auto it = m_failed.begin(); it != m_failed.end();)
        it = dropped(it.key()) ? m_failed.erase(it) : std::next(it);
}

// Returns normally only when everything is gone, and leaves dropping `node` to the caller. If the
// removal is refused it throws with nothing changed. If some files stay, it trims the tree to
// match the disk, saves, and throws, so Remove does not go on to drop the node.
void ZQStore::RemoveDirectory(const DovraField& node, const QString& module, const QString& message)
{
    const QString path = GetDatasetPath(node);
    // Reached from the store's folder name by name: nothing outside it is touched.
    const VantroRemoval removal = Vantro_RemoveInside(m_folder, path.mid(m_folder.size() + 1));
    if (!removal.refused.isEmpty())
        Event(module).Message(message).Message(path).Message(removal.refused)
            .Advice(QStringLiteral("Nothing was removed")).Throw(true);
    if (removal.left.isEmpty())
        return;
    // Something stayed: the items whose files went go, those of what is left stay.
    QSet<QString> left;
    for (const QString& rel : removal.left)
        left.insert(m_folder + u'/' + rel);
    // Only collected during the walk and dropped afterwards, since dropping an item would change
    // the tree under the iterator.
    QList<DovraField> gone;
    WalkTree(node, [&](const DovraField& n) {
        // The top item always stays, since something below it is still on disk; the walk just
        // enters it.
        if (n == node)
            return true;
        QString entry;   // items without a file of their own (trade sets) have none
        if (KindOf(n) != ZQSKind::TradeSet && KindOf(n) != ZQSKind::None)
            Qelpevent_Capture(module, [&] { entry = GetDatasetPath(n); });
        if (entry.isEmpty() || !left.contains(entry)) {
            gone.push_back(n);
            // No descent into an item that goes: its children go with it, and listing them too
            // would drop them a second time.
            return false;
        }
        return Has(n, ZQSKey::Folder);
    });
    for (DovraField& n : gone) {
        m_mgr->TriggerDELETE(n);
        n.Drop();
    }
    ForgetDropped();
    // A failure of this save is caught and cancelled so that it does not replace the event below,
    // which tells the user what is still on disk.
    if (std::optional<Qelpevent> saved = Qelpevent_Capture(module, [&] { Save(); }))
        saved->Cancel(true);
    Qelpevent event = Event(module).Message(message).Message(path).Message(QStringLiteral("Left on disk, and kept in the store:"));
    for (const QString& failed : removal.failed)
        event.Message(QStringLiteral("  ") + failed);
    event.Advice(QStringLiteral("Everything else was removed; free what is left and remove the folder again"))
        .HResult(removal.err, QString::fromLocal8Bit(std::strerror(removal.err)))
        .Throw(true);
}

// ---------------------------------------------------------------------------
DovraField ZQStore::CopyField(const DovraField& node)
{
    // Wraps the item in a field named ClipboardField, the form that Paste reads. The root, time
    // sets and items of no known kind give a void field, which Export has to allow for.
    if (!m_mgr || node.IsVoid() || !node.HasParent())
        return DovraField();
    const ZQSKind kind = KindOf(node);
    if (kind == ZQSKind::TimeSet || kind == ZQSKind::None)
        return DovraField();
    // Bars of paged-out data sets live only in their page files: page them in.
    QList<DovraField> sets;
    WalkTree(node, [&](const DovraField& n) {
        if (IsPriceSet(n))
            sets.push_back(n);
        return Has(n, ZQSKey::Folder);
    });
    for (const DovraField& s : sets)
        PageInDataset(s.GetQelpos());
    DovraField field(ZQSKey::ClipboardField);
    field += node;
    return field;
}

// Copies the children under their new names, checks every name below them
// (one unsafe name refuses all) and only then appends them.
QList<DovraField> ZQStore::AppendAll(const DovraField& target, const QList<QPair<DovraField, QString>>& named)
{
    // First of three passes: check, clone, append. An exception in the first two leaves the target
    // as it was. Callers must already have made the names unique, as only their safety is checked
    // here.
    for (const auto& [child, name] : named)
        CheckNames(child, name);
    // All clones are made before the first append, so no clone can contain a node that this same
    // call has added.
    QList<DovraField> copies;
    for (const auto& [child, name] : named) {
        DovraField copy = child.Clone();
        copy.r_name().c_name(name);
        copies.push_back(copy);
    }
    QList<DovraField> made;
    for (const DovraField& copy : copies) {
        DovraField node = target.Append(copy);
        MarkPasted(node);
        made.push_back(node);
    }
    // One notice for the whole batch, sent after the last item is in place; none when nothing was
    // added.
    if (!made.isEmpty())
        m_mgr->TriggerINSERT(target);
    return made;
}

QList<DovraField> ZQStore::Paste(const DovraField& target, const DovraField& clipboard)
{
    // Chooses a name for each child that may be pasted and leaves checking and appending to
    // AppendAll. Children of other kinds are passed over silently, so the result may be shorter
    // than the clipboard.
    RefuseIfReadOnly(QStringLiteral("Paste"));
    if (!m_mgr || !IsFolderish(target) || clipboard.IsVoid())
        return {};
    // Name every pasted child first and check all names: all or nothing.
    QList<QPair<DovraField, QString>> named;
    // Names given out in this call. They are not in the target yet, so target.Exists alone would
    // let two children of the clipboard take the same name.
    QStringList taken;
    for (int i = 0; i < clipboard.GetCount(); ++i) {
        const DovraField child = clipboard.Child(i);
        if (!IsPastable(child, true))
            continue;
        const QString base = child.GetName();
        auto isTaken = [&](const QString& n) { return target.Exists(n) || taken.contains(n, Qt::CaseInsensitive); };
        QString name = base;
        // The first copy has no number and numbering starts at 2. With "Daily" and "Daily - Copy"
        // already in the target, a pasted "Daily" becomes "Daily - Copy(2)".
        if (isTaken(name)) {
            name = QStringLiteral("%1 - Copy").arg(base);
            for (int k = 2; isTaken(name); ++k)
                name = QStringLiteral("%1 - Copy(%2)").arg(base).arg(k);
        }
        taken.push_back(name);
        named.push_back({child, name});
    }
    return AppendAll(target, named);
}

void ZQStore::Export(const DovraField& node, const QString& path)
{
    // CopyField is used for its side effect as well: it pages in the price sets, so their bars
    // reach the file. Where it returns a void field, as for a time set, the node is cloned
    // directly.
    const DovraField copy = CopyField(node);
    const DovraField item = copy.IsVoid() ? node.Clone() : copy.Child(0);
    std::unique_ptr<VantroMgr> file(VantroMgr::Factory(path, VantroMgr::ModeCreateKind, VantroMgr::KindSingleFile, 0));
    if (!file)
        ThrowQelpevent();
    DovraField root = file->GetRoot();
    // Name and data of the root identify an exchange file. Import refuses a file in which either
    // differs, so the two methods must keep using the same keys.
    root.r_name().c_name(ZQSKey::ExchangeRoot);
    root.r_data() = ZQSKey::ExchangeKind;
    root += item;
    if (!file->Save())
        ThrowQelpevent();
}

QList<DovraField> ZQStore::Import(const DovraField& target, const QString& path)
{
    RefuseIfReadOnly(QStringLiteral("Import"));
    if (!m_mgr || !IsFolderish(target))
        return {};
    // The children listed in `named` belong to this file, so its manager has to stay alive until
    // AppendAll has cloned them. It is released when the method returns.
    std::unique_ptr<VantroMgr> file(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    if (!file)
        ThrowQelpevent();
    const DovraField root = file->GetRoot();
    // Both checks ignore case and come before anything is read from the children, so a foreign
    // file is refused with the target unchanged.
    if (root.r_name().c_wcsicmp(ZQSKey::ExchangeRoot) != 0)
        Event(QStringLiteral("OnItemImport")).Message(QStringLiteral("Dataset import file not Personnel Data Store compatible"))
            .Message(path).Throw(true);
    if (root.r_data().c_wcsicmp(ZQSKey::ExchangeKind) != 0)
        Event(QStringLiteral("OnItemImport")).Message(QStringLiteral("Dataset import file not .Vdesk#Dataset compatible chunk"))
            .Message(path).Throw(true);
    QList<QPair<DovraField, QString>> named;
    // As in Paste, holds the names chosen in this call, which the target does not know until
    // AppendAll runs.
    QStringList taken;
    for (int i = 0; i < root.GetCount(); ++i) {
        const DovraField child = root.Child(i);
        if (!IsPastable(child, false))
            continue;   // trade sets are not kept in this store
        // A free name among the name and name(0) .. name(98); none: the child is skipped.
        QString name = Dovra_UniqueChildName(target, child.GetName(), 100);
        for (int k = 0; !name.isEmpty() && taken.contains(name, Qt::CaseInsensitive); ++k)
            name = k < 99 ? Dovra_UniqueChildName(target, QStringLiteral("%1(%2)").arg(child.GetName()).arg(k), 1) : QString();
        if (name.isEmpty())
            continue;
        taken.push_back(name);
        named.push_back({child, name});
    }
    return AppendAll(target, named);
}

// ---------------------------------------------------------------------------
bool ZQStore::Rename(const DovraField& node, const QString& newName, const ZQStoreAsk& ask)
{
    // Renames on disk first, then in the tree, then saves; if the save fails, both are put back.
    // False means that nothing changed, while clashes and disk errors throw.
    RefuseIfReadOnly(QStringLiteral("Rename"));
    if (!m_mgr || node.IsVoid() || newName.isEmpty())
        return false;
    const QString module = QStringLiteral("OnTvnEndLabelEditTree");
    const QString oldName = node.GetName();
    WS_CheckName(newName, oldName, module, kNameRefused);
    const DovraField parent = node.GetParent();
    // The root is the store itself: only its mapped name changes, no file is moved. Without an
    // `ask`, as from Renamer, this branch always returns false.
    if (parent.IsVoid()) {
        const QString text = QStringLiteral("Tickmoor data store name remapping from [%1] to [%2]").arg(oldName, newName)
            + QStringLiteral("\nInvalidate all chart data links to this store")
            + QStringLiteral("\nHowever, original disk file name will remain the same")
            + QStringLiteral("\nAre you sure you wish to continue?");
        CheckName(newName, ZQSKind::Root, module, oldName);
        if (!ask || ask(text, Filename()) != IDYES)
            return false;
        // A store already found under the new name blocks the rename, unless it is this one.
        VantroMgr* other = WS_SelectDStore(newName);
        if (other && other != m_mgr)
            Event(module).Message(QStringLiteral("Tickmoor data store with mapped name[%1] already exists").arg(newName))
                .Advice(QStringLiteral("Original mapped name[%1] restored").arg(oldName)).Throw(true);
        // Save writes the tree, so the new name has to be in it beforehand; if saving fails the
        // old name is restored and the same exception passed on.
        node.r_name().c_name(newName);
        try {
            Save();
        } catch (...) {
            node.r_name().c_name(oldName);
            throw;
        }
        m_mgr->TriggerUPDATE(node);
        return true;
    }
    const DovraField clash = parent.SelectItem(newName);
    // Finding the node itself is no clash, so giving an item the name it already has gets past
    // this test.
    if (!clash.IsVoid() && clash != node)
        Event(module).Message(QStringLiteral("Renamed item [%1] already exists").arg(newName)).Throw(true);
    const ZQSKind kind = KindOf(node);
    const bool inMarket = !Within(parent, ZQSKey::Market).IsVoid();
    const bool inMarkup = !Within(parent, ZQSKey::Markup).IsVoid();
    // Serves as the error text and also as the permission: a directory kind for which it stays
    // empty is refused below. `isDir` starts as true, so trade sets and unknown kinds meet that
    // refusal too.
    QString failText;
    bool isDir = true;
    switch (kind) {
    case ZQSKind::Country: failText = QStringLiteral("Equivalent country file rename failed"); break;
    case ZQSKind::Market: failText = QStringLiteral("Equivalent market file rename failed"); break;
    case ZQSKind::Markup: failText = QStringLiteral("Equivalent markup file, rename failed"); break;
    case ZQSKind::Folder:
        if (inMarket)
            failText = QStringLiteral("Equivalent market folder rename failed");
        else if (inMarkup)
            failText = QStringLiteral("Equivalent markup folder, rename failed");
        break;
    case ZQSKind::OHLCvs:
    case ZQSKind::EventSet:
    case ZQSKind::ShadeSet:
    case ZQSKind::TimeSet: isDir = false; break;
    default: break;
    }
    if (isDir && failText.isEmpty())
        return false;   // a folder directly below the root or a country, a trade set: nothing changes
    const QString ext = ZQS_KindInfo(kind).extension;
    CheckName(newName, kind, module, Dovra_GetPath(node));
    const QString oldPath = GetDatasetPath(node);
    // Built from the parent's path, because GetDatasetPath(node) still gives the old path until
    // the node has its new name.
    const QString newPath = GetDatasetPath(parent) + u'/' + newName + ext;
    const QString oldLine = QStringLiteral("Old[%1]").arg(oldPath);
    const QString newLine = QStringLiteral("New[%1]").arg(newPath);
    // Set only after a move has succeeded, so the rollback does not try to undo one that never
    // took place.
    bool moved = false;
    if (oldPath != newPath) {
        if (isDir) {
            if (QFileInfo::exists(newPath))
                ThrowDisk(module, {failText, oldLine, newLine}, QString(), EEXIST);
            // A directory missing on disk is no error: only the name in the tree changes, and
            // `moved` stays false.
            if (QFileInfo::exists(oldPath)) {
                errno = 0;
                if (!QDir().rename(oldPath, newPath))
                    ThrowDisk(module, {failText, oldLine, newLine}, QString(), errno ? errno : EACCES);
                moved = true;
            }
        } else {
            const RenameTexts* t = nullptr;
            for (const RenameTexts& r : PageRenameTexts())
                if (r.kind == kind)
                    t = &r;
            const bool oldExists = QFileInfo::exists(oldPath);
            const bool newExists = QFileInfo::exists(newPath);
            // Four cases: both files present or only the new one is refused, each with its own
            // text; only the old one is moved; with neither, just the tree is renamed.
            if (oldExists && newExists)
                Event(module).Message(t->both).Message(oldLine).Message(newLine).Advice(t->bothAdvice).Throw(true);
            if (newExists)
                Event(module).Message(t->exists).Message(oldLine).Message(newLine).Advice(t->existsAdvice).Throw(true);
            if (oldExists) {
                errno = 0;
                if (!QFile::rename(oldPath, newPath))
                    ThrowDisk(module, {t->failed, oldLine, newLine}, QString(), errno ? errno : EACCES);
                moved = true;
            }
        }
    }
    // Adds the marker to a country, market or markup that lacks it; the walks in this file descend
    // only into items that have it.
    if (isDir && !Has(node, ZQSKey::Folder))
        node.r_Attr().DeclareItem(ZQSKey::Folder);
    node.r_name().c_name(newName);
    try {
        Save();
    } catch (...) {
        // Disk and tree must agree: undo the move and the new name.
        node.r_name().c_name(oldName);
        // Runs the move in reverse, and only if there was one; the exception from Save then goes
        // on to the caller.
        if (moved) {
            if (isDir)
                QDir().rename(newPath, oldPath);
            else
                QFile::rename(newPath, oldPath);
        }
        throw;
    }
    // Whatever shows the item (its page, its list window) follows the new name.
    m_mgr->TriggerUPDATE(node);
    return true;
}
