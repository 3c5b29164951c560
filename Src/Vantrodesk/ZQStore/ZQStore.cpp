#include "ZQStore.h"

#include "Qelpevent.h"
#include "StoreMerge.h"
#include "VantroMgr.h"
#include "VantroWriteLock.h"
#include "WSWorkspace.h"
#include "ZQStoreDetail.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZQStore_detail {

// Reading pages in and stripping bars for a save change the tree without
// changing what the store holds: the manager's modified state is kept.
class KeepModified
{
public:
    explicit KeepModified(VantroMgr* mgr) : m_mgr(mgr), m_was(mgr && mgr->IsModified()) {}
    ~KeepModified()
    {
        if (m_mgr)
            m_mgr->SetModified(m_was);
    }

private:
    VantroMgr* m_mgr;
    bool m_was;
};

// The non-bar children of `from` replace those of the same name in `to`.
void CopyOwnItems(const DovraField& from, const DovraField& to)
{
    const int n = from.GetCount();
    for (int i = 0; i < n; ++i) {
        const DovraField child = from.Child(i);
        if (ZQStore_IsBarItemName(child.GetName(), u'Y'))   // the rest is the data set's own
            continue;
        to.Delete(child.GetName());
        to.r_Desc().PushBack(child);
    }
}

// Walks the price data sets of a subtree (older markers renamed when asked).
template <typename Fn>
void ForEachPriceSet(const DovraField& top, bool renameLegacy, Fn&& fn)
{
    ZQStoreEvents::WalkTree(top, [&](const DovraField& n) {
        const bool price = renameLegacy ? ZQStore::IsPriceSet(n)
                                        : (ZQStore::Has(n, ZQSKey::OHLCvs) || ZQStore::Has(n, ZQSKey::LegacyOHLCv1)
                                           || ZQStore::Has(n, ZQSKey::LegacyOHLCv2));
        if (price) {
            fn(n);
            return false;
        }
        return !n.HasParent() || ZQStore::Has(n, ZQSKey::Folder) || ZQStore::Has(n, ZQSKey::Root);
    });
}

} // namespace ZQStore_detail

using namespace ZQStore_detail;

// A file that must not be lost moves aside as "<path>.corrupt" (numbered when taken).
bool ZQStore::MoveAside(const QString& path)
{
    QString target = path + ZQSKey::CorruptSuffix;
    for (int i = 2; QFileInfo::exists(target) && i < 1000; ++i)
        target = path + ZQSKey::CorruptSuffix + QString::number(i);
    return QFile::rename(path, target);
}

using namespace ZQStoreEvents;

Qelpevent ZQStoreEvents::Event(const QString& member)
{
    Qelpevent ev = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
    ev.Module_(QStringLiteral("ZQStoreView::") + member);
    return ev;
}

void ZQStoreEvents::ThrowDisk(const QString& member, const QStringList& lines, const QString& advice, int err)
{
    Qelpevent ev = Event(member);
    for (const QString& l : lines)
        ev.Message(l);
    if (!advice.isEmpty())
        ev.Advice(advice);
    ev.HResult(err, QString::fromLocal8Bit(std::strerror(err))).Throw(true);
}

// ---------------------------------------------------------------------------
const QList<ZQSKindInfo>& ZQS_Kinds()
{
    static const QList<ZQSKindInfo> kinds = {
        {ZQSKind::None, QString(), QString(), QString(), QStringLiteral("Unknown")},
        {ZQSKind::Root, ZQSKey::ZQStore, QString(), QString(), QStringLiteral("Root")},
        {ZQSKind::Country, ZQSKey::Country, QStringLiteral(".Vdeskcountry"), QStringLiteral("Country"), QStringLiteral("Folder")},
        {ZQSKind::Market, ZQSKey::Market, QStringLiteral(".Vdeskmarket"), QStringLiteral("Market"), QStringLiteral("Folder")},
        {ZQSKind::Markup, ZQSKey::Markup, QStringLiteral(".Vdeskmarkup"), QStringLiteral("Markup"), QStringLiteral("Folder")},
        {ZQSKind::Folder, ZQSKey::Folder, QStringLiteral(".Vdeskfolder"), QStringLiteral("Folder"), QStringLiteral("Folder")},
        {ZQSKind::OHLCvs, ZQSKey::OHLCvs, QStringLiteral(".VdeskOHLCvs"), QStringLiteral("OHLCvs"), QStringLiteral("OHLCvs")},
        {ZQSKind::EventSet, ZQSKey::EventSet, QStringLiteral(".VdeskEvents"), QStringLiteral("Eventset"), QStringLiteral("Events")},
        {ZQSKind::TimeSet, ZQSKey::TimeSet, QStringLiteral(".VdeskTimes"), QStringLiteral("Timeset"), QStringLiteral("Times")},
        {ZQSKind::ShadeSet, ZQSKey::ShadeSet, QStringLiteral(".VdeskShades"), QStringLiteral("Shadeset"), QStringLiteral("Shades")},
        {ZQSKind::TradeSet, ZQSKey::TradeSet, QString(), QString(), QStringLiteral("Trades")},
    };
    return kinds;
}

const ZQSKindInfo& ZQS_KindInfo(ZQSKind kind)
{
    for (const ZQSKindInfo& k : ZQS_Kinds())
        if (k.kind == kind)
            return k;
    return ZQS_Kinds().front();
}

// ---------------------------------------------------------------------------
ZQStore::ZQStore() = default;

ZQStore::~ZQStore()
{
    if (m_mgr) {
        WS_RemoveDStore(m_mgr);
        delete m_mgr;
    }
}

QString ZQStore::Filename() const { return m_folder.isEmpty() ? QString() : m_folder + u'/' + ZQSKey::RootFile; }
DovraField ZQStore::Root() const { return m_mgr ? m_mgr->GetRoot() : DovraField(); }

QString ZQStore::Title() const
{
    const QString title = QStringLiteral("Datastore Attachment - %1").arg(QFileInfo(m_folder).completeBaseName());
    return m_readOnly.isEmpty() ? title : title + QStringLiteral(" (read-only)");
}

void ZQStore::RefuseIfReadOnly(const QString& member) const
{
    if (m_readOnly.isEmpty())
        return;
    Event(member)
        .Message(QStringLiteral("Tickmoor Data Store is open read-only: %1").arg(m_readOnly))
        .Message(m_folder)
        .Advice(QStringLiteral("Nothing was changed; make the folder writable and attach the store again to change it"))
        .SetFParam(QStringLiteral("lpszFilename"), Filename())
        .Throw(true);
}

bool ZQStore::Has(const DovraField& node, const QString& marker)
{
    return !node.IsVoid() && node.r_Attr().Exists(marker);
}

DovraField ZQStore::Within(const DovraField& node, const QString& marker)
{
    for (DovraField n = node; !n.IsVoid(); n = n.GetParent())
        if (Has(n, marker))
            return n;
    return DovraField();
}

bool ZQStore::IsPriceSet(const DovraField& node)
{
    if (node.IsVoid())
        return false;
    const DovraAttr attrs = node.r_Attr();
    for (const QString& legacy : {ZQSKey::LegacyOHLCv1, ZQSKey::LegacyOHLCv2}) {
        if (!attrs.Exists(legacy))
            continue;
        if (attrs.Exists(ZQSKey::OHLCvs))
            attrs.Delete(legacy);
        else
            attrs.SelectItem(legacy).r_name().c_name(ZQSKey::OHLCvs);
    }
    return attrs.Exists(ZQSKey::OHLCvs);
}

ZQSKind ZQStore::KindOf(const DovraField& node)
{
    if (node.IsVoid())
        return ZQSKind::None;
    if (!node.HasParent())
        return ZQSKind::Root;
    static const ZQSKind order[] = {ZQSKind::Country, ZQSKind::Market, ZQSKind::Markup, ZQSKind::OHLCvs,
                                    ZQSKind::EventSet, ZQSKind::TradeSet, ZQSKind::ShadeSet, ZQSKind::TimeSet,
                                    ZQSKind::Folder};
    for (ZQSKind k : order) {
        if (k == ZQSKind::OHLCvs ? IsPriceSet(node) : Has(node, ZQS_KindInfo(k).marker))
            return k;
    }
    return ZQSKind::None;
}

QString ZQStore::ItemTypeText(const DovraField& node)
{
    const ZQSKind k = KindOf(node);
    switch (k) {
    case ZQSKind::Root:
    case ZQSKind::OHLCvs:
    case ZQSKind::EventSet:
    case ZQSKind::TradeSet:
    case ZQSKind::ShadeSet:
    case ZQSKind::TimeSet:
        return ZQS_KindInfo(k).typeText;
    case ZQSKind::None:
        return QStringLiteral("Unknown");
    default:
        return QStringLiteral("Folder");
    }
}

// ---------------------------------------------------------------------------
int ZQStore::MaxNameBytes(ZQSKind kind)
{
    constexpr int FileNameMax = 255;
    const QString ext = ZQS_KindInfo(kind).extension;
    const bool pageFile = kind == ZQSKind::OHLCvs || kind == ZQSKind::EventSet || kind == ZQSKind::ShadeSet
                          || kind == ZQSKind::TimeSet;
    // A page file that cannot be read is kept as "<file>.corrupt" numbered up to 999.
    const int tail = pageFile ? std::max<int>(VantroMgr::TemporaryTail, int(ZQSKey::CorruptSuffix.size()) + 3) : 0;
    return FileNameMax - int(ext.toUtf8().size()) - tail;
}

QString ZQStore::UnsafeNameReason(const QString& name, ZQSKind kind)
{
    if (name.isEmpty())
        return QStringLiteral("the name is empty");
    if (name == u"." || name == u"..")
        return QStringLiteral("the name is \"%1\"").arg(name);
    for (QChar c : name) {
        if (c == u'/' || c == u'\\')
            return QStringLiteral("the name holds a path separator");
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("the name holds a control character");
    }
    const int most = MaxNameBytes(kind);
    if (name.toUtf8().size() > most)
        return QStringLiteral("the name is longer than %1 bytes, the most its files leave room for").arg(most);
    return QString();
}

QString ZQStore::DatasetPath(const QString& folder, const DovraField& node)
{
    QStringList parts;   // innermost first
    auto add = [&](const DovraField& n, ZQSKind kind) {
        const QString ext = ZQS_KindInfo(kind).extension;
        const QString why = UnsafeNameReason(n.GetName(), kind);
        if (!why.isEmpty()) {
            Event(QStringLiteral("GetDatasetPath"))
                .Message(QStringLiteral("Item refused: %1").arg(why))
                .Message(Dovra_GetPath(n))
                .Advice(QStringLiteral("Rename the item; nothing was written to disk"))
                .SetFParam(QStringLiteral("lpszFilename"), folder)
                .Throw(true);
        }
        parts.push_back(n.GetName() + ext);
    };
    DovraField cur = node;
    const bool price = Has(cur, ZQSKey::OHLCvs) || Has(cur, ZQSKey::LegacyOHLCv1) || Has(cur, ZQSKey::LegacyOHLCv2);
    for (ZQSKind leaf : {ZQSKind::OHLCvs, ZQSKind::EventSet, ZQSKind::ShadeSet, ZQSKind::TimeSet}) {
        if (leaf == ZQSKind::OHLCvs ? price : Has(cur, ZQS_KindInfo(leaf).marker)) {
            add(cur, leaf);
            cur = cur.GetParent();
            break;
        }
    }
    while (Has(cur, ZQSKey::Folder) && !Has(cur, ZQSKey::Market) && !Has(cur, ZQSKey::Markup)
           && !Has(cur, ZQSKey::Country) && !Has(cur, ZQSKey::Root)) {
        add(cur, ZQSKind::Folder);
        cur = cur.GetParent();
    }
    for (ZQSKind k : {ZQSKind::Market, ZQSKind::Markup, ZQSKind::Country}) {
        if (Has(cur, ZQS_KindInfo(k).marker)) {
            add(cur, k);
            cur = cur.GetParent();
        }
    }
    if (Has(cur, ZQSKey::Root))
        parts.push_back(ZQSKey::RootDir);
    QString path = QDir::cleanPath(folder);
    for (auto it = parts.crbegin(); it != parts.crend(); ++it)
        path += u'/' + *it;
    // Every component was checked; the containment test guards the rule itself.
    const QString base = QDir::cleanPath(folder);
    if (QDir::cleanPath(path) != path || (path != base && !path.startsWith(base + u'/'))) {
        Event(QStringLiteral("GetDatasetPath"))
            .Message(QStringLiteral("Item refused: its path leaves the store folder"))
            .Message(path)
            .SetFParam(QStringLiteral("lpszFilename"), folder)
            .Throw(true);
    }
    return path;
}

QString ZQStore::GetDatasetPath(const DovraField& node) const { return DatasetPath(m_folder, node); }

// ---------------------------------------------------------------------------
void ZQStore::Adopt(VantroMgr* mgr, const QString& folder)
{
    m_mgr = mgr;
    m_folder = folder;
    m_mgr->RegisterPaging(this, &ZQStore::PagingIn, &ZQStore::PagingOut, &ZQStore::PagingFile);
    MarkPagedOut();
}

// A freshly read tree has no page flags: data sets without items are paged out.
void ZQStore::MarkPagedOut()
{
    ForEachPriceSet(Root(), false, [&](const DovraField& n) {
        if (n.GetCount() == 0)
            m_mgr->PageFlags(n, VantroMgr::PagedOut, 0);
    });
}

void ZQStore::New(const QString& folderIn, VantroMgr* workspace)
{
    const QString module = QStringLiteral("NewZQStoreMgr");
    const QString folder = QDir::cleanPath(QFileInfo(folderIn).absoluteFilePath());
    if (m_mgr)
        Event(module).Message(QStringLiteral("Previously opened ZQStore exists")).SetFParam(QStringLiteral("lpszFilename"), folderIn).Throw(true);
    if (FindCustomState(workspace, folder))
        Event(module).Message(QStringLiteral("ZQStore previously opened")).SetFParam(QStringLiteral("lpszFilename"), folderIn).Throw(true);
    const QFileInfo info(folder);
    bool made = false;
    if (info.exists()) {
        // The folder chooser only returns existing folders: an empty one is taken.
        if (!info.isDir())
            Event(module).Message(QStringLiteral("Failed to create ZQStore containment directory")).Message(folder)
                .Advice(QStringLiteral("A file of that name exists")).SetFParam(QStringLiteral("lpszFilename"), folderIn).Throw(true);
        if (QFileInfo::exists(folder + u'/' + ZQSKey::RootFile))
            Event(module).Message(QStringLiteral("The folder already holds a ZQStore")).Message(folder)
                .Advice(QStringLiteral("Use Attach to add it to the workspace")).SetFParam(QStringLiteral("lpszFilename"), folderIn).Throw(true);
        if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            Event(module).Message(QStringLiteral("The folder is not empty")).Message(folder)
                .Advice(QStringLiteral("Choose a new or an empty folder")).SetFParam(QStringLiteral("lpszFilename"), folderIn).Throw(true);
    }
    // The root is named after the folder: a name the attached stores' list
    // would refuse is refused before the folder is made.
    WS_RefuseAttachedName(info.completeBaseName());
    if (!info.exists()) {
        errno = 0;
        if (!QDir().mkpath(folder))
            ThrowDisk(module, {QStringLiteral("Failed to create ZQStore containment directory"), folder}, QString(), errno ? errno : EACCES);
        made = true;
    }
    std::unique_ptr<VantroMgr> mgr;
    std::unique_ptr<VantroWriteLock> lock;
    try {
        lock = TakeWriteLock(folder, module, folderIn);
    } catch (...) {
        if (made)
            QDir().rmdir(folder);
        throw;
    }
    auto undo = [&] {
        mgr.reset();
        lock.reset();   // its file goes, so the folder is empty again
        if (made)
            QDir().rmdir(folder);
    };
    mgr.reset(VantroMgr::Factory(folder + u'/' + ZQSKey::RootFile, VantroMgr::ModeCreateKind, VantroMgr::KindDataStore, 0));
    if (!mgr) {
        undo();
        ThrowQelpevent();
    }
    mgr->AdoptWriteLock(std::move(lock));
    DovraField root = mgr->GetRoot();
    root.r_name().c_name(info.completeBaseName());
    root.r_Attr().DeclareItem(ZQSKey::ZQStore);
    root.r_Attr().DeclareItem(ZQSKey::WSEvent);
    try {
        WS_InsertDStore(mgr.get());
    } catch (...) {
        undo();
        throw;
    }
    if (!mgr->Save()) {
        WS_RemoveDStore(mgr.get());
        undo();
        ThrowQelpevent();
    }
    Adopt(mgr.release(), folder);
}

// Every opener of a file in this program, before any store is open too, finds
// a store's lock over its folder (also another program's): no page file of a
// store held open is replaced by another kind of store.
[[maybe_unused]] const bool kZQStoreRootDeclared = (VantroWriteLock_DeclareFolderRoot(ZQSKey::RootFile), true);

// One process writes a store at a time: its lock is taken before the root file
// is read, so the tree read is the one no other process changes afterwards.
std::unique_ptr<VantroWriteLock> ZQStore::TakeWriteLock(const QString& folder, const QString& module, const QString& given)
{
    QString why;
    std::unique_ptr<VantroWriteLock> lock =
        VantroWriteLock::Take(folder + u'/' + ZQSKey::RootFile, VantroWriteLock::Covers::Folder, why);
    if (!lock)
        Event(module).Message(QStringLiteral("Tickmoor Data Store cannot be opened for writing: %1").arg(why)).Message(folder)
            .Advice(VantroWriteLock_Advice(folder + u'/' + ZQSKey::RootFile))
            .Advice(QStringLiteral("Nothing was changed"))
            .SetFParam(QStringLiteral("lpszFilename"), given).Throw(true);
    return lock;
}

void ZQStore::Open(const QString& folder, VantroMgr* workspace) { Attach(folder, workspace, QStringLiteral("OpenZQStoreMgr"), false); }
void ZQStore::Restore(const QString& folder, VantroMgr* workspace) { Attach(folder, workspace, QStringLiteral("RestoreZQStoreMgr"), true); }

void ZQStore::Attach(const QString& folderIn, VantroMgr* workspace, const QString& module, bool restore)
{
    const QString folder = QDir::cleanPath(QFileInfo(folderIn).absoluteFilePath());
    if (m_mgr)
        Event(module).Message(QStringLiteral("Previously opened Tickmoor Data Store exists"))
            .SetFParam(QStringLiteral("lpszFilename"), folderIn).Throw(true);
    const bool listed = FindCustomState(workspace, folder) != 0;
    if (!restore && listed)
        Event(module).Message(QStringLiteral("Tickmoor Data Store previously opened"))
            .SetFParam(QStringLiteral("lpszFilename"), folderIn).Throw(true);
    if (restore && !listed)
        Event(module).Message(QStringLiteral("The workspace does not list this Tickmoor Data Store")).Message(folder)
            .SetFParam(QStringLiteral("lpszFilename"), folderIn).Throw(true);
    if (!QFileInfo(folder).isDir())
        Event(module).Message(QStringLiteral("Tickmoor Data Store folder not found")).Message(folder)
            .SetFParam(QStringLiteral("lpszFilename"), folderIn).Throw(true);
    // A folder this process cannot write (its permissions, a read-only file
    // system, an immutable folder) cannot hold the lock file: the store opens
    // read-only then, and every change is refused (RefuseIfReadOnly).
    QString readOnly;
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) != 0
        && (errno == EACCES || errno == EROFS || errno == EPERM))
        readOnly = QStringLiteral("its folder cannot be written (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    std::unique_ptr<VantroWriteLock> lock = readOnly.isEmpty() ? TakeWriteLock(folder, module, folderIn) : nullptr;
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(folder + u'/' + ZQSKey::RootFile, VantroMgr::ModeOpen));
    if (!mgr)
        ThrowQelpevent();
    if (lock)
        mgr->AdoptWriteLock(std::move(lock));
    else
        mgr->SetReadOnly(readOnly);
    DovraField root = mgr->GetRoot();
    // Tested before anything is declared, so a foreign file is never changed.
    if (!Has(root, ZQSKey::ZQStore))
        Event(module).Message(folder).Message(QStringLiteral("Invalid or corrupted Tickmoor Data Store file"))
            .SetFParam(QStringLiteral("lpszFilename"), folderIn).Throw(true);
    WS_InsertDStore(mgr.get());
    if (!readOnly.isEmpty()) {
        m_readOnly = readOnly;
        Adopt(mgr.release(), folder);
        return;
    }
    // Only real changes mark the store modified: an unchanged store is never rewritten.
    if (!Has(root, ZQSKey::WSEvent))
        root.r_Attr().DeclareItem(ZQSKey::WSEvent);
    const QString filename = folder + u'/' + ZQSKey::RootFile;
    if (!restore && root.r_Attr().SelectItem(ZQSKey::Filename).r_data().c_wstr() != filename)
        root.r_Attr().DeclareItem(ZQSKey::Filename).r_data() = filename;
    Adopt(mgr.release(), folder);
}

// ---------------------------------------------------------------------------
void ZQStore::PageRead::Note(const struct stat& st)
{
    dev = st.st_dev;
    ino = st.st_ino;
    size = st.st_size;
    mtime = st.st_mtim;
    ctime = st.st_ctim;
}

bool ZQStore::PageRead::Same(const struct stat& st) const
{
    auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return dev == st.st_dev && ino == st.st_ino && size == st.st_size && same(mtime, st.st_mtim)
        && same(ctime, st.st_ctim);
}

bool ZQStore::PagingIn(void* context, Qelpos position)
{
    return static_cast<ZQStore*>(context)->PageInDataset(position);
}

bool ZQStore::PagingOut(void* context, Qelpos position, bool unload)
{
    return static_cast<ZQStore*>(context)->PageOutDataset(position, unload);
}

// A data set that is paged out and whose bars are all in its page file (none held
// in memory, changed or from the root file, no failed load): its page file. A page
// file that turns out missing or unreadable is then paged in, which reports it.
QString ZQStore::PagingFile(void* context, Qelpos position)
{
    auto* store = static_cast<ZQStore*>(context);
    bool answer = false;
    const DovraField node = store->PageNode(position, answer);
    if (node.IsVoid() || node.GetCount() > 0 || store->IsPageFailed(node))
        return QString();
    const unsigned flags = store->PageFlags(node, 0, 0);
    if ((flags & (VantroMgr::PagedIn | VantroMgr::PageModified)) || !(flags & VantroMgr::PagedOut))
        return QString();
    QString path;
    if (Qelpevent_Capture(QStringLiteral("ZQStore::PagingFile"), [&] { path = store->GetDatasetPath(node); }))
        return QString();   // dropped: the page-in raises it again
    return path;
}

unsigned ZQStore::PageFlags(const DovraField& node, unsigned set, unsigned clear)
{
    return m_mgr ? m_mgr->PageFlags(node, set, clear) : 0;
}

bool ZQStore::IsPageFailed(const DovraField& node) const { return m_failed.contains(node.GetQelpos()); }

Qelpevent ZQStore::LoadError(const DovraField& node) const
{
    Qelpevent ev = Event(QStringLiteral("PageInDataset"));
    ev.Message(QStringLiteral("Dataset page file cannot be loaded"))
        .Message(Dovra_GetPath(node))
        .Message(m_failed.value(node.GetQelpos()))
        .Advice(QStringLiteral("The page file was left as it is and the dataset is not written to"))
        .Advice(QStringLiteral("Alternatively may be deleted and re-created via explorer (the old file is kept as .corrupt)"));
    return ev;
}

void ZQStore::FailLoad(const DovraField& node)
{
    const Qelpevent* last = GetQelpevent();
    m_failed.insert(node.GetQelpos(), last ? last->GetMessage() : QString());
    ClearQelpevent();
    LoadError(node).Throw(true);
}

void ZQStore::RefuseIfFailed(const DovraField& node) const
{
    if (IsPageFailed(node))
        LoadError(node).Throw(true);
}

// The price data set at a position; otherwise void, with `answer` true for a
// node of another kind (its items always stay in the root tree).
DovraField ZQStore::PageNode(Qelpos position, bool& answer) const
{
    const DovraField node = m_mgr ? m_mgr->Qelpos2Object(position) : DovraField();
    answer = !node.IsVoid();
    return answer && IsPriceSet(node) ? node : DovraField();
}

bool ZQStore::PageInDataset(Qelpos position)
{
    DropStalePageReadsNow();
    bool answer = false;
    const DovraField node = PageNode(position, answer);
    if (node.IsVoid())
        return answer;
    if (PageFlags(node, 0, 0) & VantroMgr::PagedIn)
        return true;
    RefuseIfFailed(node);
    const QString path = GetDatasetPath(node);
    KeepModified keep(m_mgr);
    struct stat st;
    const bool statted = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    if (!statted && errno == ENOENT) {
        // Bars an old store kept in its root file have no page file yet.
        if (node.GetCount() > 0) {
            PageFlags(node, VantroMgr::PageModified | VantroMgr::PagedIn, VantroMgr::PagedOut);
            return true;
        }
        // Every data set gets its page file when it is made: one that is gone
        // (deleted behind the program's back) is reported, never read as empty.
        // It is not marked failed, so a page file put back is read again.
        Event(QStringLiteral("PageInDataset"))
            .Message(QStringLiteral("Dataset page file is missing"))
            .Message(Dovra_GetPath(node))
            .Message(path)
            .Advice(QStringLiteral("The dataset is left as it is; restore the file, or delete and re-create the dataset via explorer"))
            .SetFParam(QStringLiteral("lpszFilename"), path)
            .Throw(true);
    }
    m_read.erase(position);
    std::unique_ptr<VantroMgr> file(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    if (!file)
        FailLoad(node);
    const DovraField fileRoot = file->GetRoot();
    fileRoot.SetPermissions(DovraPerm_Items, 0);
    // Items the node already holds (older stores kept bars in the root file)
    // are merged in and make the data set modified, so they reach the page file.
    const bool held = node.GetCount() > 0;
    if (held) {
        ZQStore_MergeOHLCvsItems(fileRoot, node, u'Y');
        CopyOwnItems(node, fileRoot);
    }
    node.Truncate();
    node.r_Desc() = fileRoot.r_Desc();   // a copy: the file's tree stays as it was read
    node.SetPermissions(DovraPerm_Items, 0);
    PageFlags(node, VantroMgr::PagedIn | (held ? VantroMgr::PageModified : 0u), VantroMgr::PagedOut);
    // Kept for the page-out while the file stays as it was stat'ed before the
    // read (a file replaced in between answers otherwise, so it is read again).
    // A link is not kept: its own stamp does not follow the file it names.
    if (!held && statted && S_ISREG(st.st_mode))
        KeepRead(position, std::move(file), path, st);
    return true;
}

bool ZQStore::PageOutDataset(Qelpos position, bool unload)
{
    DropStalePageReadsNow();
    bool answer = false;
    const DovraField node = PageNode(position, answer);
    if (node.IsVoid())
        return answer;
    unsigned flags = PageFlags(node, 0, 0);
    if (!(flags & (VantroMgr::PagedIn | VantroMgr::PagedOut)) && node.GetCount() > 0) {
        PageInDataset(position);   // bars from the root file: merge, so none are dropped
        flags = PageFlags(node, 0, 0);
    }
    KeepModified keep(m_mgr);
    auto doUnload = [&] {
        if (unload) {
            m_read.erase(position);
            node.Truncate();
            PageFlags(node, VantroMgr::PagedOut, VantroMgr::PagedIn);
        }
    };
    if (!(flags & VantroMgr::PageModified)) {
        if (!IsPageFailed(node))
            doUnload();
        return true;
    }
    RefuseIfReadOnly(QStringLiteral("PageOutDataset"));
    RefuseIfFailed(node);
    const QString path = GetDatasetPath(node);
    // A page file in place has its folder; only a missing one may need it made.
    struct stat st;
    const bool exists = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    const QString dir = QFileInfo(path).path();
    errno = 0;
    if (!exists && !QDir().mkpath(dir))
        ThrowDisk(QStringLiteral("PageOutDataset"), {QStringLiteral("Failed to create ZQStore mapped directory"), dir},
                  QStringLiteral("Corrupted ZQStore?"), errno ? errno : EACCES);
    std::shared_ptr<VantroMgr> file;
    // The page file as the page-in read it, when nobody has changed it since:
    // the merge below then gives what reading it again would.
    if (const auto read = m_read.find(position); read != m_read.end()) {
        if (exists && read->second.path == path && read->second.Same(st))
            file = std::move(read->second.file);
        m_read.erase(read);
    }
    if (!file && exists) {
        file.reset(VantroMgr::Factory(path, VantroMgr::ModeOpen));
        if (!file)
            FailLoad(node);   // never overwrite a page file that cannot be read
    } else if (!file) {
        file.reset(VantroMgr::Factory(path, VantroMgr::ModeCreateKind, VantroMgr::KindDataStore, 0));
        if (!file)
            ThrowQelpevent();
    }
    const DovraField fileRoot = file->GetRoot();
    fileRoot.SetPermissions(DovraPerm_Items, 0);
    ZQStore_MergeOHLCvsItems(fileRoot, node, u'Y');
    CopyOwnItems(node, fileRoot);
    fileRoot.r_Attr() = node.r_Attr();
    fileRoot.r_name().c_name(node.GetName());
    file->PageFlags(fileRoot, 0, VantroMgr::PageModified | VantroMgr::PagedOut);
    if (exists)
        file->NoteFileMode(st.st_mode & 07777);   // as stat'ed just now
    if (!file->Save())
        ThrowQelpevent();
    PageFlags(node, 0, VantroMgr::PageModified | VantroMgr::PagedOut);
    if (VantroSaveBatch* batch = VantroSaveBatch::Current()) {
        // The page file is in place only when the batch commits: the bars stay
        // in memory until then.
        batch->AfterCommit(path, [this, position, unload, written = file, path](bool inPlace) {
            PageOutCommitted(position, unload, inPlace, written, path);
        });
        return true;
    }
    if (!unload)
        KeepWritten(position, file, path);
    doUnload();
    return true;
}

void ZQStore::PageOutCommitted(Qelpos position, bool unload, bool inPlace, const std::shared_ptr<VantroMgr>& written,
                               const QString& path)
{
    bool answer = false;
    const DovraField node = PageNode(position, answer);
    if (node.IsVoid())
        return;
    KeepModified keep(m_mgr);
    if (!inPlace) {
        // Not written after all: the next page-out or save writes the bars.
        PageFlags(node, VantroMgr::PageModified, 0);
        return;
    }
    // Changed again since it was staged: its bars stay until they are written.
    if (unload && !(PageFlags(node, 0, 0) & VantroMgr::PageModified)) {
        m_read.erase(position);
        node.Truncate();
        PageFlags(node, VantroMgr::PagedOut, VantroMgr::PagedIn);
        return;
    }
    // Saved twice in the batch: the callbacks run in the order of the saves,
    // so the last one, whose tree is the file in place, is kept.
    KeepWritten(position, written, path);
}

// The tree just written to a data set's page file, for its next page-out while
// the file stays as it is now (stat'ed once it is in place).
void ZQStore::KeepWritten(Qelpos position, std::shared_ptr<VantroMgr> written, const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        m_read.erase(position);
        return;
    }
    KeepRead(position, std::move(written), path, st);
}

void ZQStore::KeepRead(Qelpos position, std::shared_ptr<VantroMgr> file, const QString& path, const struct stat& st)
{
    PageRead& read = m_read[position];
    read.file = std::move(file);
    read.path = path;
    read.Note(st);
    read.kept = std::chrono::steady_clock::now();
    // The timer needs the event loop of the thread the store is used on.
    if (!m_readTimer && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        m_readTimer = std::make_unique<QTimer>();
        m_readTimer->setSingleShot(true);
        QObject::connect(m_readTimer.get(), &QTimer::timeout, [this] { DropStalePageReads(); });
    }
    if (m_readTimer && !m_readTimer->isActive())
        m_readTimer->start(m_keptLife);
}

void ZQStore::DropStalePageReads()
{
    const auto now = std::chrono::steady_clock::now();
    m_lastSweep = now;
    auto next = std::chrono::steady_clock::time_point::max();
    std::erase_if(m_read, [&](const auto& read) {
        const auto expiry = read.second.kept + m_keptLife;
        if (expiry <= now)
            return true;
        next = std::min(next, expiry);
        return false;
    });
    if (m_readTimer && !m_read.empty())
        m_readTimer->start(std::chrono::ceil<std::chrono::milliseconds>(next - now));
}

void ZQStore::SetKeptPageLife(std::chrono::milliseconds life)
{
    m_keptLife = life;
    DropStalePageReads();
}

void ZQStore::DropStalePageReadsNow()
{
    if (!m_read.empty() && std::chrono::steady_clock::now() - m_lastSweep >= std::chrono::seconds(1))
        DropStalePageReads();
}

qint64 ZQStore::KeptPageFileBytes() const
{
    qint64 bytes = 0;
    for (const auto& read : m_read)
        bytes += qint64(read.second.size);
    return bytes;
}

int ZQStore::PageDatasetSave(const DovraField& top, bool unload)
{
    if (!m_mgr || top.IsVoid())
        return 0;
    int failures = 0;
    ForEachPriceSet(top, true, [&](const DovraField& n) {
        const Qelpos pos = n.GetQelpos();
        if (!Qelpevent_Guard(QStringLiteral("ZQStoreView::PageDatasetSave"), [&] { PageOutDataset(pos, unload); }))
            ++failures;
    });
    return failures;
}

// ---------------------------------------------------------------------------
// Bars in memory that are not in the data set's page file: changed ones, and
// those an older store kept in its root file (neither paged in nor out).
bool ZQStore::HoldsUnwritten(const DovraField& node) const
{
    const unsigned f = m_mgr->PageFlags(node, 0, 0);
    return (f & VantroMgr::PageModified) || (!(f & (VantroMgr::PagedIn | VantroMgr::PagedOut)) && node.GetCount() > 0);
}

bool ZQStore::IsChanged() const
{
    if (!m_mgr)
        return false;
    if (m_mgr->IsModified())
        return true;
    bool changed = false;
    ForEachPriceSet(Root(), false, [&](const DovraField& n) { changed = changed || HoldsUnwritten(n); });
    return changed;
}

void ZQStore::Save(bool compact)
{
    if (!m_mgr)
        Event(QStringLiteral("Save")).Message(QStringLiteral("No ZQStore is open")).Throw(true);
    RefuseIfReadOnly(QStringLiteral("Save"));
    // A root file the next open would refuse is not written, nor any page file before it.
    const QString refusal = m_mgr->SaveRefusal();
    if (!refusal.isEmpty())
        Event(QStringLiteral("Save"))
            .Message(QStringLiteral("Cannot save store file \"%1\": %2").arg(Filename(), refusal))
            .Advice(QStringLiteral("Nothing was written; move the deepest items up and save again"))
            .SetFParam(QStringLiteral("lpszFilename"), Filename())
            .Throw(true);
    PageDatasetSave(Root(), false);
    // The root file never holds bars: a data set not in its page file would lose them.
    int unwritten = 0;
    QList<QPair<DovraField, DovraField>> stash;
    ForEachPriceSet(Root(), false, [&](const DovraField& n) {
        if (HoldsUnwritten(n))
            ++unwritten;
        else if (n.GetCount() > 0)
            stash.push_back({n, DovraField()});
    });
    if (unwritten) {
        Event(QStringLiteral("Save"))
            .Message(QStringLiteral("ZQStore not saved: %1 dataset(s) could not be written to their page files").arg(unwritten))
            .Message(Filename())
            .Advice(QStringLiteral("Their bars are kept in memory; mend the fault and save again"))
            .SetFParam(QStringLiteral("lpszFilename"), Filename())
            .Throw(true);
    }
    bool ok = false;
    {
        KeepModified keep(m_mgr);
        for (auto& [node, held] : stash) {
            held = DovraField(QStringLiteral("held"));
            held.r_Desc() = node.r_Desc();
            node.Truncate();
        }
        ok = m_mgr->Save(nullptr, compact);
        for (auto& [node, held] : stash) {
            node.r_Desc() = held.r_Desc();
            node.SetPermissions(DovraPerm_Items, 0);
        }
    }
    if (!ok)
        ThrowQelpevent();
    m_mgr->SetModified(false);
}

bool ZQStore::SaveIfChanged()
{
    if (!IsChanged())
        return false;
    Save();
    return true;
}

// ---------------------------------------------------------------------------
int ZQStore::FindCustomState(VantroMgr* workspace, const QString& folder)
{
    int found = 0;
    Qelpevent_Guard(QStringLiteral("ZQStoreView::FindCustomState"),
                    [&] { found = WS_FindStoreEntry(workspace, ZQSKey::WSList, folder); });
    return found;
}

void ZQStore::SaveCustomState(VantroMgr* workspace) const
{
    if (!m_mgr)
        return;
    Qelpevent_Guard(QStringLiteral("ZQStoreView::SaveCustomState"),
                    [&] { WS_RecordStoreEntry(workspace, ZQSKey::WSList, m_folder); });
}

void ZQStore::DropCustomState(VantroMgr* workspace) const
{
    if (!m_mgr)
        return;
    Qelpevent_Guard(QStringLiteral("ZQStoreView::DropCustomState"),
                    [&] { WS_DropStoreEntries(workspace, ZQSKey::WSList, {m_folder, Filename()}); });
}

DovraField ZQStore::GetParentCountry(const DovraField& node)
{
    DovraField n = node;
    while (!n.IsVoid() && !Has(n, ZQSKey::Country))
        n = n.GetParent();
    if (n.IsVoid())
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("ZQStoreView_GetParentCountry"))
            .Message(QStringLiteral("Item has no Country parent"))
            .Throw(true);
    return n.r_Attr().DeclareItem(ZQSKey::ImportFormats, DovraData(QString()));
}
