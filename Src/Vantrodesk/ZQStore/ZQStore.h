#pragma once
// ZQStore: a product data store without any window. A store is a folder F with
// one root tree file (F/Vdeskzqs.Vdeskroot) holding countries, markets, markup
// folders, folders and data-set nodes, and a directory tree mirroring it in
// which every price data set has a page file of its own. The pane
// (ZQStoreView) owns one ZQStore and only arranges and paints; everything that
// touches the tree or the disk is here, so it is tested without a pane.
//
// Ownership: a ZQStore owns its VantroMgr and the entry it makes in the list of
// attached stores (g_lstDStores); its destructor removes the entry and deletes
// the manager WITHOUT saving: whoever closes a store decides about saving
// (SaveIfChanged, or nothing for "No"). The ZQStore registers itself as the
// manager's paging agent, so the manager must not outlive it in other hands.
//
// Threads: the user-interface thread (the tree is not locked).
//
// Errors: operations raise a Qelpevent (module "ZQStoreView::<operation>") and
// leave the tree and the disk as they were before the failing step; "no value"
// is a void DovraField, an empty QString or position 0.
//
// Paging: the root file never holds a price data set's bars. A data set's
// page flags (VantroMgr::PageModified/PagedIn/PagedOut) say where its bars
// are; a page file that fails to load is never overwritten: the node stays
// unloaded and marked failed (IsPageFailed), page-in and writes to it raise the
// load error, and only re-creating the data set moves the old file aside as
// "<name>.VdeskOHLCvs.corrupt".
#include "DovraField.h"
#include "WSNames.h"
#include "ZQStoreKeys.h"

#include <QHash>
#include <QString>
#include <chrono>
#include <functional>
#include <ctime>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <unordered_map>

class VantroMgr;
class VantroWriteLock;
class QTimer;
struct stat;
class Qelpevent;

// A Yes/No/Cancel question: text and caption in, IDYES, IDNO or IDCANCEL out.
using ZQStoreAsk = std::function<int(const QString& text, const QString& caption)>;

class ZQStore
{
public:
    ZQStore();
    ~ZQStore();
    ZQStore(const ZQStore&) = delete;
    ZQStore& operator=(const ZQStore&) = delete;

    bool HasStore() const { return m_mgr != nullptr; }
    VantroMgr* Mgr() const { return m_mgr; }
    QString Folder() const { return m_folder; }       // F, absolute and cleaned
    QString Filename() const;                         // F/Vdeskzqs.Vdeskroot
    DovraField Root() const;
    // The pane title: "Datastore Attachment - <F's last component without
    // extension>", with " (read-only)" after it for a store opened read-only.
    QString Title() const;
    // A store whose folder this process cannot write opens read-only: no writer
    // lock is taken, and every change (creation, removal, rename, paste, import,
    // a changed data set's page-out, a save) is refused with an error event
    // naming the reason (RefuseIfReadOnly). Empty: writable.
    QString ReadOnlyReason() const { return m_readOnly; }
    void RefuseIfReadOnly(const QString& member) const;

    // ---- attaching (each raises on failure and leaves nothing half-made) ------
    // `workspace` may be null (no workspace open): the workspace checks are skipped.
    // One process writes a store at a time: attaching takes the store's writer
    // lock (VantroWriteLock over F, "F/Vdeskzqs.Vdeskroot.lock") before the root
    // file is read, and holds it until the store is closed. A store another
    // process holds is refused, naming the holder ("process N on host H"); one
    // this program holds is refused as "open in this program".
    // Leftover temporaries of killed saves are removed only under this lock.
    // New: F must not exist, or be an empty folder; F holding a store or other
    // files is refused, and so is a folder named like an attached store (the
    // root takes the folder's name), before the folder is made.
    void New(const QString& folder, VantroMgr* workspace);
    void Open(const QString& folder, VantroMgr* workspace);
    // The workspace must list F; the root is checked as by Open before anything is written.
    void Restore(const QString& folder, VantroMgr* workspace);

    // ---- disk paths -------------------------------------------------------------
    // The disk path of a node: a directory for the root, countries, markets,
    // markups and folders, a page file for price, event, shade and time sets.
    // Raises (module "ZQStoreView::GetDatasetPath") when a name that becomes a
    // path component is unsafe or the path would leave F.
    QString GetDatasetPath(const DovraField& node) const;
    // The same rule for any folder F (no store needed), for tests and tools.
    static QString DatasetPath(const QString& folder, const DovraField& node);
    // The one check every name passes before it enters the tree (creation,
    // rename, paste, exchange import): why `name` cannot name an item of
    // `kind`; empty when it can. Refused: empty, "." and "..", path separators,
    // control characters (NUL and line ends too), and a name whose longest
    // file would not fit the file system's 255 bytes: the directory
    // "<name><ext>", or for a page file its save temporary or kept-aside copy
    // ("<name><ext>.tmp.XXXXXX", "<name><ext>.corrupt999"). Kinds without a
    // file (the root, trade sets) hold the name alone to 255 bytes.
    static QString UnsafeNameReason(const QString& name, ZQSKind kind);
    // The longest name in UTF-8 bytes that an item of `kind` may have.
    static int MaxNameBytes(ZQSKind kind);

    // ---- node kinds ------------------------------------------------------------
    // A price data set; an older marker is first renamed "$OHLCvs" (only the
    // node's own attributes are touched).
    static bool IsPriceSet(const DovraField& node);
    static ZQSKind KindOf(const DovraField& node);
    static bool Has(const DovraField& node, const QString& marker);
    // Nearest node (the node included) carrying the marker, void when none.
    static DovraField Within(const DovraField& node, const QString& marker);
    // "OHLCvs", "Events", "Trades", "Shades", "Times", "Root", "Folder", "Unknown".
    static QString ItemTypeText(const DovraField& node);

    // ---- paging ----------------------------------------------------------------
    unsigned PageFlags(const DovraField& node, unsigned set, unsigned clear);
    // Loads a data set's items from its page file. True when its items are in
    // memory afterwards; raises when the page file cannot be loaded.
    bool PageInDataset(Qelpos position);
    // Writes a changed data set to its page file (making missing directories),
    // optionally unloading it. Raises when it cannot be written; a page file
    // that failed to load is never overwritten.
    bool PageOutDataset(Qelpos position, bool unload);
    // Pages out every price data set of the subtree; a failure is reported
    // (Qelpevent::Cancel) and the walk goes on. Returns the number of failures.
    int PageDatasetSave(const DovraField& node, bool unload);
    // Inside a VantroSaveBatch a page-out stages the page file; the data set
    // is marked written at once, unloaded (when asked) only after the commit
    // put the file in place, and marked changed again when it did not. The
    // batch must end before the store is closed.
    bool IsPageFailed(const DovraField& node) const;
    // Raises the load error of a failed data set; nothing for any other node.
    void RefuseIfFailed(const DovraField& node) const;

    // ---- saving ----------------------------------------------------------------
    // The store holds changes not yet on disk (root or page files).
    bool IsChanged() const;
    // Pages out the changed data sets and writes the root file without bars
    // (compacted: Defragment). Raises when a changed data set could not be
    // written (its bars would be lost) or the root file cannot be written.
    void Save(bool compact = false);
    // Save only when IsChanged(); returns whether it wrote.
    bool SaveIfChanged();

    // ---- workspace state ---------------------------------------------------------
    // The store's entries in the workspace's "ZQStore" list (WS_FindStoreEntry
    // and its kin; relative entries are taken against the workspace's folder).
    // Each reports its own failure and then does nothing (Find gives 0).
    // 1-based position of the entry naming `folder` ignoring case; 0 when none or no workspace.
    static int FindCustomState(VantroMgr* workspace, const QString& folder);
    void SaveCustomState(VantroMgr* workspace) const;
    // Deletes the entries naming the store's folder or its root file.
    void DropCustomState(VantroMgr* workspace) const;
    // The "ImportFormats" item of the node's country; raises without a country.
    static DovraField GetParentCountry(const DovraField& node);

    // ---- item creation (the tree change is announced to the manager's triggers) ----
    // Each returns the new node, or a void field when all ten candidate names
    // are taken or the parent is of the wrong kind. A directory that cannot be
    // made raises after the node was added (the node stays).
    DovraField NewCountry(const DovraField& root);
    DovraField NewMarket(const DovraField& country);
    DovraField NewMarkup(const DovraField& country);
    DovraField NewOHLCvs(const DovraField& marketOrFolder);
    DovraField NewFolder(const DovraField& folder);
    DovraField NewMarkupSet(const DovraField& rootOrFolder, ZQSKind kind);   // event, time, shade set
    // The first free name among base, base(0) .. base(8); empty when none.
    static QString FirstFreeName(const DovraField& parent, const QString& base);

    // Removes a folder, data set or markup set (and its page file or directory).
    // `ask` is called for a market, markup or country (or a folder in one) that
    // holds items or whose directory holds files; anything but IDYES ends the
    // command (false). A directory goes with everything in it, reached from F
    // without following a link (a link is removed as a link, its target left
    // alone; a folder leading out of F through a link refuses the removal, a
    // mount point is not entered). Raises when the disk refuses; when part of
    // a directory could not go, the items of what is left stay, the others are
    // dropped, the store is saved and the event lists what is left.
    bool Remove(const DovraField& node, const ZQStoreAsk& ask);

    // ---- clipboard and exchange files ----------------------------------------------
    // The clipboard field "ZQStore" holding a copy of the node (price data
    // sets are paged in first, so the copy holds their bars). Void for kinds
    // that cannot be copied (time sets, countries, markets, the root).
    DovraField CopyField(const DovraField& node);
    // Appends the pastable children of a clipboard field to the root or a folder
    // (" - Copy", " - Copy(2)" ... on name clashes). Every name is checked
    // first (UnsafeNameReason, the pasted items and everything in their
    // folders): one unsafe name refuses the whole paste. Returns the new nodes.
    QList<DovraField> Paste(const DovraField& target, const DovraField& clipboard);
    // Writes an exchange file of the node (paged in first).
    void Export(const DovraField& node, const QString& path);
    // Reads an exchange file into the root or a folder; trade sets are skipped.
    // Names are checked as for Paste: one unsafe name refuses the whole file.
    QList<DovraField> Import(const DovraField& target, const QString& path);

    // ---- renaming ---------------------------------------------------------------
    // The characters no item of this store may hold in its name: its names
    // become directory and page file names with extensions, and its paths
    // address attributes.
    static inline const QString kNameRefused = WSName::Refused + WSName::Dot + WSName::At;
    // Renames a node and its directory or page file. False when nothing changed
    // (empty name, No/Cancel to the root question); raises on a name holding one
    // of kNameRefused (WS_CheckName), on clashes and on disk failures after
    // undoing what was renamed on disk.
    bool Rename(const DovraField& node, const QString& newName, const ZQStoreAsk& ask);

    // ---- page files kept for the next page-out -------------------------------------
    // A page file's tree kept for a data set's next page-out (see m_read) is dropped
    // once it has served no page-in or page-out for KeptPageLife: at the store's next
    // paging call, and on a timer while the user-interface thread runs its event
    // loop. A bulk import writes every data set again well within it; charts that
    // only read keep no second copy of their bars past it.
    static constexpr std::chrono::milliseconds kKeptPageLife{60000};
    // A new life applies to the trees kept already.
    void SetKeptPageLife(std::chrono::milliseconds life);
    // Drops the kept trees older than the life now.
    void DropStalePageReads();
    // Data sets whose page file's tree is kept, and the sizes of those files in bytes.
    int KeptPageFiles() const { return int(m_read.size()); }
    qint64 KeptPageFileBytes() const;

private:
    static bool PagingIn(void* context, Qelpos position);
    static bool PagingOut(void* context, Qelpos position, bool unload);
    static QString PagingFile(void* context, Qelpos position);
    void PageOutCommitted(Qelpos position, bool unload, bool inPlace, const std::shared_ptr<VantroMgr>& written,
                          const QString& path);
    void KeepWritten(Qelpos position, std::shared_ptr<VantroMgr> written, const QString& path);
    void KeepRead(Qelpos position, std::shared_ptr<VantroMgr> file, const QString& path, const struct stat& st);
    // DropStalePageReads at most once a second, from the paging calls.
    void DropStalePageReadsNow();
    void Attach(const QString& folder, VantroMgr* workspace, const QString& module, bool restore);
    static std::unique_ptr<VantroWriteLock> TakeWriteLock(const QString& folder, const QString& module, const QString& given);
    void Adopt(VantroMgr* mgr, const QString& folder);
    void MarkPagedOut();
    static bool MoveAside(const QString& path);
    void MakeDir(const QString& path, const QString& message, bool mayExist) const;
    void RemoveDirectory(const DovraField& node, const QString& module, const QString& message);
    // Forgets the kept page reads and load failures of items no longer in the tree.
    void ForgetDropped();
    DovraField Append(const DovraField& parent, const QString& name, ZQSKind kind);
    void MarkPasted(const DovraField& node);
    static void CheckNames(const DovraField& node, const QString& name);
    static void CheckName(const QString& name, ZQSKind kind, const QString& member, const QString& where);
    Qelpevent LoadError(const DovraField& node) const;
    DovraField PageNode(Qelpos position, bool& answer) const;
    bool HoldsUnwritten(const DovraField& node) const;
    [[noreturn]] void FailLoad(const DovraField& node);
    DovraField NewDirectoryItem(const DovraField& parent, ZQSKind kind, ZQSKind parentKind, const QString& failure, bool mayExist);
    QList<DovraField> AppendAll(const DovraField& target, const QList<QPair<DovraField, QString>>& named);

    VantroMgr* m_mgr = nullptr;
    QString m_folder;
    // Data sets whose page file failed to load, with the loader's error text.
    QHash<Qelpos, QString> m_failed;
    // A paged-in data set's page file as it was read, or as this store last
    // wrote it: its tree and what stat said of the file then (device, inode,
    // size, modification and change times). While the file on disk still
    // answers the same, the page-out merges into this tree instead of reading
    // the file again; the result is the same bytes. Dropped when the data set
    // is unloaded, the tree is merged into, or it was kept past m_keptLife.
    struct PageRead
    {
        std::shared_ptr<VantroMgr> file;
        QString path;
        std::chrono::steady_clock::time_point kept;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        timespec mtime{}, ctime{};
        void Note(const struct stat& st);
        bool Same(const struct stat& st) const;
    };
    std::unordered_map<Qelpos, PageRead> m_read;
    std::chrono::milliseconds m_keptLife = kKeptPageLife;
    std::chrono::steady_clock::time_point m_lastSweep;
    std::unique_ptr<QTimer> m_readTimer;   // drops kept trees while nothing pages
    QString m_readOnly;
};
