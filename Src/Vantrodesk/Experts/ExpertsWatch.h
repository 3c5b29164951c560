#pragma once
// EAFolderWatch: the watch that keeps the Python Experts pane's listings in step
// with the disk. Each key (a map's position) names the directories whose entries
// its listing shows (EA_WatchedDirs); when an entry appears, goes or is renamed
// in one of them, the keys watching it are reported once per burst: the report
// comes when the watch has been quiet for kQuietMs after the burst began, at
// most kLongestMs after it, so a copy of many files relists a map once or twice,
// not once per file.
//
// The directories are watched as given (the caller passes them with links
// resolved); a directory that is removed drops out of the watch by itself and
// is watched again when the caller names it again once it is back.
//
// Threads: the thread that owns it (the user-interface thread). Ownership: the
// report callback is the owner's; the watch keeps only texts and keys.
#include "DovraField.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <functional>

class QFileSystemWatcher;

class EAFolderWatch : public QObject
{
public:
    static constexpr int kQuietMs = 150;
    static constexpr int kLongestMs = 1000;

    using Report = std::function<void(const QSet<Qelpos>& changed)>;
    explicit EAFolderWatch(Report report, QObject* parent = nullptr);
    ~EAFolderWatch() override;

    // The directories `key` watches from now on (the others it watched are
    // dropped). Returns those that were not watched for it until now: a change
    // there before this call may have been missed, so the caller lists again.
    QStringList Watch(Qelpos key, const QStringList& dirs);
    // Drops a key's directories (a map removed or released).
    void Forget(Qelpos key);
    // Drops every key not in `keys`.
    void Retain(const QSet<Qelpos>& keys);
    // Reports `key` with the next burst, as if one of its directories changed.
    void Touch(Qelpos key);
    // The directories watched now, for whatever key (sorted).
    QStringList Directories() const;

private:
    void OnChanged(const QString& dir);
    void Flush();
    void Unwatch(const QString& dir, Qelpos key);

    Report m_report;
    QFileSystemWatcher* m_watcher;
    QHash<Qelpos, QStringList> m_dirsOf;
    QHash<QString, QSet<Qelpos>> m_keysOf;
    QSet<Qelpos> m_pending;
    QTimer m_quiet;
    QTimer m_longest;
};
