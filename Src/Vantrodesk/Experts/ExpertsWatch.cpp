/*
 * Watches directories on behalf of keys and reports the keys affected by a change in bursts. Two
 * tables mirror each other, key to directories and directory to keys, and must change together,
 * because a directory stays in the system watcher for as long as one key still wants it. A change
 * marks its keys as pending and starts two timers; whichever ends first flushes the pending set to
 * the callback.
 */
#include "ExpertsWatch.h"

#include <QFileSystemWatcher>

#include <algorithm>
#include <utility>

EAFolderWatch::EAFolderWatch(Report report, QObject* parent)
    : QObject(parent), m_report(std::move(report)), m_watcher(new QFileSystemWatcher(this))
{
    m_quiet.setSingleShot(true);
    m_longest.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, &EAFolderWatch::Flush);
    connect(&m_longest, &QTimer::timeout, this, &EAFolderWatch::Flush);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &EAFolderWatch::OnChanged);
}

EAFolderWatch::~EAFolderWatch()
{
    // Nothing is reported from a watch that is going.
    m_watcher->disconnect(this);
}

QStringList EAFolderWatch::Watch(Qelpos key, const QStringList& dirs)
{
    const QStringList before = m_dirsOf.value(key);
    const QStringList active = m_watcher->directories();
    for (const QString& dir : before)
        if (!dirs.contains(dir))
            Unwatch(dir, key);
    QStringList added;
    QStringList kept;
    for (const QString& dir : dirs) {
        if (dir.isEmpty() || kept.contains(dir))
            continue;
        // A directory removed since drops out of the watcher by itself: it is new again.
        const bool watched = active.contains(dir);
        if (!watched && !m_watcher->addPath(dir)) {
            Unwatch(dir, key);   // gone again already; the next listing names it no more
            continue;
        }
        // A directory already watched for another key is still new to this one, whose listing may
        // predate the change, so it is returned too.
        if (!watched || !before.contains(dir))
            added << dir;
        kept << dir;
        m_keysOf[dir].insert(key);
    }
    if (kept.isEmpty())
        m_dirsOf.remove(key);
    else
        m_dirsOf.insert(key, kept);
    return added;
}

void EAFolderWatch::Forget(Qelpos key)
{
    for (const QString& dir : m_dirsOf.take(key))
        Unwatch(dir, key);
    m_pending.remove(key);
}

void EAFolderWatch::Retain(const QSet<Qelpos>& keys)
{
    // keys() gives a copy, so Forget can remove entries while the loop runs.
    for (Qelpos key : m_dirsOf.keys())
        if (!keys.contains(key))
            Forget(key);
}

void EAFolderWatch::Touch(Qelpos key)
{
    m_pending.insert(key);
    m_quiet.start(kQuietMs);
    // Only the quiet timer restarts with each change. With a change every 100 ms it would never
    // run out, and this one forces a report after 1000 ms.
    if (!m_longest.isActive())
        m_longest.start(kLongestMs);
}

QStringList EAFolderWatch::Directories() const
{
    QStringList dirs = m_watcher->directories();
    std::sort(dirs.begin(), dirs.end());
    return dirs;
}

void EAFolderWatch::OnChanged(const QString& dir)
{
    for (Qelpos key : m_keysOf.value(dir))
        Touch(key);
}

void EAFolderWatch::Flush()
{
    m_quiet.stop();
    m_longest.stop();
    // The set is emptied before the callback runs, so a Touch made from within the report begins a
    // new burst.
    const QSet<Qelpos> changed = std::exchange(m_pending, {});
    if (!changed.isEmpty() && m_report)
        m_report(changed);
}

void EAFolderWatch::Unwatch(const QString& dir, Qelpos key)
{
    auto it = m_keysOf.find(dir);
    if (it == m_keysOf.end())
        return;
    it->remove(key);
    if (it->isEmpty()) {
        m_keysOf.erase(it);
        // A directory that has vanished may already have left the watcher by itself.
        if (m_watcher->directories().contains(dir))
            m_watcher->removePath(dir);
    }
}
