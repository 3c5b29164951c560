#pragma once
// One writer per file: an advisory lock (flock) on "<file>.lock" beside the
// file, held while the lock object lives. Two processes that take it for the
// same file never write it at once; the second is told who holds it: the lock
// file records the holder's process id and host name. A second opener in the
// holding process is told the file is open in this program (its own list of
// held locks says so, not its process id). The lock file is removed
// when the lock is let go (while still held, so a waiting opener notices it
// locked a file that is gone and tries again); a killed holder leaves it
// behind unlocked, and the next opener takes it over. A lock is never inherited:
// its descriptor is close-on-exec, and a forked child closes its copy at the
// fork (pthread_atfork), so a child left running never keeps it. A refusal
// names a live holder only: a recorded process of this host that has ended is
// replaced by the live process seen holding the lock file open.
//
// A lock covers its file alone or the whole folder of the file (a product
// store: the root file and every page file below it). No lock is had of a file
// (or folder) a held folder lock covers, whether this process or another live
// one holds it: the refusal names the store's root file. Another process's
// folder lock is found by its lock file, which records the coverage (a line
// "covers folder" or "covers file" after the host); Take looks for
// "<root>.lock" of each declared root name (VantroWriteLock_DeclareFolderRoot)
// in the file's folder and in each folder above it, never listing a folder,
// and asks flock whether it is held, so a killed holder's leftover refuses
// nothing. A save removes leftover
// temporaries of killed saves only where this process holds a covering lock:
// no other writer can then be alive there; under a folder lock each folder is
// swept once while the lock is held (VantroWriteLock_ClaimSweep).
//
// Advisory: processes that do not take the lock are not stopped. Locks work
// between processes on one machine and, where the file system supports flock
// (NFS v4), between machines.
//
// Ownership: the caller owns the object returned by Take (or hands it to the
// VantroMgr of the file). Threads: any; the list of held locks is locked.
#include <QString>
#include <memory>

class VantroWriteLock
{
public:
    enum class Covers { File, Folder };

    // Takes the lock of `file`. Null when it cannot be had, with `why` saying so
    // in words that follow "Cannot open <file>: ": "it is open in this program"
    // when this process holds its lock already (through another lock object, of
    // the file or of a store whose root file it is); "it is open for writing in
    // process 123 on host h" when another process holds it; under a held folder
    // lock "it belongs to the store "<root file>", which is open in this
    // program" (this process) or "..., which is open for writing in process 123
    // on host h"; otherwise why the lock file cannot be used. A folder lock
    // declares its root file's name.
    static std::unique_ptr<VantroWriteLock> Take(const QString& file, Covers covers, QString& why);

    ~VantroWriteLock();
    VantroWriteLock(const VantroWriteLock&) = delete;
    VantroWriteLock& operator=(const VantroWriteLock&) = delete;

    QString File() const { return m_file; }   // absolute, cleaned
    QString LockFile() const { return m_file + QStringLiteral(".lock"); }
    Covers Coverage() const { return m_covers; }

private:
    VantroWriteLock(const QString& file, Covers covers, int fd);

    QString m_file;
    Covers m_covers;
    int m_fd;
    qint64 m_owner;   // the process that took it
};

// Folder locks whose root file has this name (a file name, no folder) are
// looked for by every Take, also those another process holds. Declared by the
// module whose stores take such locks, before files are opened.
void VantroWriteLock_DeclareFolderRoot(const QString& rootName);

// This process holds a lock covering `path` (a file or folder path; relative
// paths are taken against the working folder).
bool VantroWriteLock_Covers(const QString& path);

// The advice that goes with a refusal of Take of `file`, in words a user acts
// on: to close it in this program first when this process holds the lock that
// refused it, else to close it in the program that writes it.
QString VantroWriteLock_Advice(const QString& file);

// How a save looks for the leftover temporaries of killed saves in `folder`
// (VantroMgr). Under a lock that covers the folder whole (a product store), no
// other writer can leave new ones there while the lock is held and this
// process's failed saves remove their own: the folder is read once per lock.
enum class VantroSweep {
    Files,   // no lock covers the folder whole: the temporaries of the files VantroWriteLock_Covers covers
    Whole,   // the first sweep of the folder under its lock (recorded now): every file's temporaries
    Done     // swept already under the lock held now: nothing to do
};
VantroSweep VantroWriteLock_ClaimSweep(const QString& folder);
