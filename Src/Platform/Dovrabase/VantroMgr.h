#pragma once
// VantroMgr: a store file and its tree. Every store, workspace, configuration
// and exchange file of the system is one of these.
//
// File format (ours, little-endian): a 32-byte header (magic, format version,
// flags, content length, CRC-32C of the content) and the content: a table of
// the distinct names, then the items in depth-first order. Every length and
// count is checked against what is left before it is used; a file that fails
// any check is refused whole (nothing is half-loaded) with an error event.
// Saving writes a temporary file in the same folder, flushes it to disk,
// renames it over the old file and flushes the folder: a crash at any moment
// leaves either the old or the new file whole.
//
// Ownership: the caller owns the VantroMgr returned by Factory and deletes it.
// The manager owns its root item; DovraField handles into the tree stay valid
// after the manager is deleted (they then hold detached items).
#include "DovraField.h"

#include <QEvent>
#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>

class QObject;
class VantroWriteLock;

// Trigger window messages: wParam the item's position, lParam the manager.
inline constexpr quint32 WM_APP_TRIGUPDATE = 0x80A1;   // WM_APP + 161
inline constexpr quint32 WM_APP_TRIGINSERT = 0x80A2;   // WM_APP + 162
inline constexpr quint32 WM_APP_TRIGDELETE = 0x80A3;   // WM_APP + 163

// The event posted to a subscribed window when no trigger hook is installed.
class DovraTriggerEvent : public QEvent
{
public:
    DovraTriggerEvent(quint32 message, Qelpos position, VantroMgr* mgr)
        : QEvent(Type()), m_message(message), m_position(position), m_mgr(mgr) {}
    static QEvent::Type Type();                     // one registered Qt event type
    quint32 message() const { return m_message; }   // WM_APP_TRIG...
    Qelpos position() const { return m_position; }
    // The manager that raised it; it may have been deleted since: compare it,
    // do not dereference it unless the receiver knows the store is still open.
    VantroMgr* mgr() const { return m_mgr; }

private:
    quint32 m_message;
    Qelpos m_position;
    VantroMgr* m_mgr;
};

// The posting hook through which triggers reach their subscribers.
// Contract:
//   - It is called on the thread that raised the trigger (any thread), once
//     per subscribed window, while the trigger registry is locked: it must
//     only queue (post) and return; it must not block, raise, or call back into
//     CreateTrigger/DropTriggers.
//   - `window` is alive for the duration of the call (a window is unsubscribed
//     when it is destroyed); the queued delivery must itself cope with the
//     window going away later (Qt's posted events do).
//   - The payload is plain values (message, position, manager pointer):
//     nothing to own or free.
// The default (an empty hook) posts a DovraTriggerEvent to the window with
// QCoreApplication::postEvent, so it arrives on the window's own thread
// through its event loop. Returns the previous hook.
using VantroTriggerPost = std::function<void(QObject* window, quint32 message, Qelpos position, VantroMgr* mgr)>;
VantroTriggerPost VantroMgr_SetTriggerPost(VantroTriggerPost hook);

class VantroMgr
{
public:
    // Factory modes.
    enum : int {
        ModeOpen = 0,        // open an existing file
        ModeCreate = 1,      // create a single-file store
        ModeCreateKind = 2,  // create; the third argument tells the kind (below)
        ModeOpenConfig = 3   // open the configuration store after a validity check
    };
    // Kinds for ModeCreateKind.
    enum : int {
        KindSingleFile = 2024,   // workspace, single-file stores, exchange files, configuration
        KindDataStore = 2048     // the product store's root and page files (paging on)
    };
    // Page flags of a node.
    enum : unsigned { PageModified = 0x1, PagedIn = 0x2, PagedOut = 0x4 };
    // A save writes "<file>.tmp.XXXXXX" beside the file first: a file's name
    // must leave room for this many bytes more.
    static constexpr int TemporaryTail = 11;

    // Opens or creates a store. Creating does not touch the disk until the
    // first Save (an existing file is replaced then); the new root is named
    // after the file name without folder and extension. On failure returns
    // null with a last error event (module "VantroMgr::Factory") naming the
    // file and the reason.
    static VantroMgr* Factory(const QString& path, int mode, int kind = KindSingleFile, int reserved = 0);

    ~VantroMgr();
    VantroMgr(const VantroMgr&) = delete;
    VantroMgr& operator=(const VantroMgr&) = delete;

    DovraField GetRoot() const;
    DovraField r_Root() const { return GetRoot(); }
    QString GetRootname() const;
    QString GetFilename() const;
    bool IsDataStore() const { return m_dataStore; }

    // Writes the tree to its own file (null path) or to `path` (save-as: the
    // manager then reports the new file name). `compact` also tidies memory.
    // False with a last error event on failure; the old file is then intact.
    bool Save(std::nullptr_t = nullptr, bool compact = false);
    bool Save(const QString& path, bool compact = false);
    // Why Save would refuse the tree before writing anything (a tree the load
    // would refuse: items nested deeper than the reader allows), in the load's
    // words; empty when it would not. For savers that write other files first.
    QString SaveRefusal() const;

    // One writer per file (VantroWriteLock). The manager keeps the lock of its
    // file until it is deleted; a save-as to another file first takes that
    // file's lock (refused when another process holds it), then lets go of the
    // old one. A manager without a lock saves as it always did.
    void AdoptWriteLock(std::unique_ptr<VantroWriteLock> lock);
    bool HoldsWriteLock() const { return m_lock != nullptr; }
    // The file is open for writing elsewhere: a save to it is refused with
    // `why` ("Cannot save store file "<file>": <why>"); a save-as to another
    // file takes that file's lock and ends the refusal. Empty: writable.
    void SetReadOnly(const QString& why) { m_readOnly = why; }
    QString ReadOnlyReason() const { return m_readOnly; }

    // The file's mode as the caller stat'ed it just now, inside a batch: the
    // next save in that batch keeps it without asking the disk again (as for a
    // file read in the batch). Outside a batch it does nothing.
    void NoteFileMode(mode_t mode);

    // Size of the store file on disk in bytes (0 before the first save).
    quint64 Sizeof() const;

    // Modified since the last load or save. Changes made through the tree's
    // operations set it; writing through a raw c_vBlob pointer does not
    // (call SetModified then).
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified = true) { m_modified = modified; }

    // The tree is sound (AssertValid on the root). False with a last error.
    bool IsValid() const;
    bool AssertValid() const { return IsValid(); }

    // Positions.
    // The item of a position in this store; void when it is not in this store.
    // With raise != 0 an unknown position throws an error event instead.
    DovraField Qelpos2Object(Qelpos position, int raise = 0) const;
    bool IsField(Qelpos position) const;
    Qelpos GetQelpos(const DovraField& item) const { return item.GetQelpos(); }

    // Triggers. A window subscribes to changes at or below a position (kind 4,
    // the only kind; other values are treated alike) and receives
    // WM_APP_TRIGUPDATE/INSERT/DELETE until it drops its triggers or is
    // destroyed. The tree does not raise them by itself: whoever changes the
    // tree announces it. Announce a deletion BEFORE removing the item (its
    // ancestry decides who hears of it); an item already removed reaches only
    // subscriptions on its own position. Raising reads the item's chain of
    // parents, so a thread other than the tree's own may raise a trigger only
    // while the tree is not being changed.
    bool CreateTrigger(int kind, QObject* window, Qelpos position);
    // Drops the window's subscriptions on `position` (QelposAll / -1: all);
    // returns how many were dropped.
    int DropTriggers(Qelpos position, QObject* window, int reserved = 0);
    void TriggerUPDATE(const DovraField& item);
    void TriggerINSERT(const DovraField& item);
    void TriggerDELETE(const DovraField& item);
    void TriggerUPDATE(Qelpos position);
    void TriggerINSERT(Qelpos position);
    void TriggerDELETE(Qelpos position);

    // Paging (data stores). The agent registers two plain functions and a
    // context; PageIn/PageOut call them with the item's position.
    using PageInProc = bool (*)(void* context, Qelpos position);
    using PageOutProc = bool (*)(void* context, Qelpos position, bool unload);
    // Optional: the page file that alone holds the item's items, for a reader that
    // takes them from the file without paging the item in; empty when the item is
    // paged in, holds items of its own, or the agent would refuse its page-in.
    using PageFileProc = QString (*)(void* context, Qelpos position);
    void RegisterPaging(void* context, PageInProc pageIn, PageOutProc pageOut, PageFileProc pageFile = nullptr);
    void* GetPagingContext() const { return m_pageContext; }
    // Calls the page-in callback; true when none is registered.
    bool PageIn(const DovraField& item);
    bool PageOut(const DovraField& item, bool unload);
    // Calls the page-file callback; empty when none is registered.
    QString PageFile(const DovraField& item) const;
    // A temporary re-registration, undone when the scope ends.
    class PagingScope
    {
    public:
        PagingScope(VantroMgr& mgr, void* context, PageInProc pageIn, PageOutProc pageOut);
        ~PagingScope();
        PagingScope(const PagingScope&) = delete;
        PagingScope& operator=(const PagingScope&) = delete;

    private:
        VantroMgr& m_mgr;
        void* m_context;
        PageInProc m_in;
        PageOutProc m_out;
        PageFileProc m_file;
    };
    // Page flags of a node: set, then clear; returns the new flags. Kept in
    // memory only (a freshly loaded tree has all flags 0).
    unsigned PageFlags(const DovraField& item, unsigned set, unsigned clear);
    unsigned PageFlags(Qelpos position, unsigned set, unsigned clear);

private:
    VantroMgr() = default;
    void raise(quint32 message, const DovraField& item);

    DovraField m_root;
    QString m_filename;
    std::unique_ptr<VantroWriteLock> m_lock;
    QString m_readOnly;
    bool m_dataStore = false;
    bool m_modified = false;
    mode_t m_loadedMode = 0;       // the file's mode when it was read in a batch
    quint64 m_loadedInBatch = 0;   // that batch; 0: not read in one
    void* m_pageContext = nullptr;
    PageInProc m_pageIn = nullptr;
    PageOutProc m_pageOut = nullptr;
    PageFileProc m_pageFile = nullptr;

    friend struct VantroMgr_access;
};

// A batch of store-file saves, for bulk writes of many files (the page-out of
// every data set a day file touches). While a batch is open on a thread, each
// save on that thread writes and closes its temporary file only ("staged").
// Commit() then flushes all of them to disk with one file-system sync, renames
// each over its target and flushes their folders once each: one sync for the
// batch instead of two per file. A kill at any moment leaves every file old or
// new (nothing is renamed before everything is on disk); a save that failed
// stages nothing. A file saved twice in a batch keeps only its last temporary.
//
// Work that must wait until a file is really in place (marking it written,
// freeing what it holds) is handed to AfterCommit: it runs at the end of
// Commit() with true once the file is in place, with false when it was not
// renamed (the batch failed or was dropped); the old file is then intact.
//
// Ownership and threads: a stack object on one thread; a batch opened while
// another is open on the same thread joins the outer one (its Commit does
// nothing). Dropping a batch without Commit() removes the temporaries, renames
// nothing and runs the callbacks with false. Managers saved into a batch keep
// their modified state (they are not on disk yet).
class VantroSaveBatch
{
public:
    VantroSaveBatch();
    ~VantroSaveBatch();
    VantroSaveBatch(const VantroSaveBatch&) = delete;
    VantroSaveBatch& operator=(const VantroSaveBatch&) = delete;

    // The batch saves of this thread go into; null when none is open.
    static VantroSaveBatch* Current();
    // Number of files staged and not yet committed.
    int Staged() const;
    // Runs `done` when the file staged for `target` is committed or dropped;
    // at once with false when nothing is staged for it.
    void AfterCommit(const QString& target, std::function<void(bool inPlace)> done);
    // Flushes, renames and flushes the folders. False with a last error event
    // when anything was not renamed (those files keep their old contents).
    bool Commit();

    struct Impl;

private:
    Impl* m_impl = nullptr;   // null for a batch that joined an outer one
};

// Whether a change announced at `changed` may touch what a follower of `item`
// shows: the item itself, anything below it, or anything above it (a change
// there may reach below, a removal there takes the item along). A void
// `changed` (a removal delivered after the item went) may have been anything:
// true. A void `item` follows nothing: false.
bool VantroMgr_TriggerConcerns(const DovraField& changed, const DovraField& item);

// The manager's tree is sound (null: false).
bool VantroMgr_IsValid(const VantroMgr* mgr);
// The file at `path` is a whole, readable store file (no event is recorded).
bool VantroMgr_IsValid(const QString& path);
// Swaps two sibling items of the manager's tree; false when they are not
// siblings of this tree.
bool VantroMgr_Swap(VantroMgr* mgr, const DovraField& a, const DovraField& b);
