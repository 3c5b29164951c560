#pragma once
// What a monitor does in a folder, as the kernel tells the test (inotify): the
// evidence a test waits for where a worker shows no step of its own, e.g. that
// it noted the folder's entries (it read the folder and closed it: its pause
// follows) or that a scan tested a file (opened it read-only, then reports).
// The spy owns its descriptor; one thread. Events of the test's own doing count
// too, so a test arms it after its own setup of the folder.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <cerrno>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

class FolderSpy
{
public:
    explicit FolderSpy(const QString& folder)
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE_NOWRITE) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderSpy()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderSpy(const FolderSpy&) = delete;
    FolderSpy& operator=(const FolderSpy&) = delete;

    bool Watching() const { return m_fd >= 0; }
    // Waits (at most ms) for an event of `mask` on the entry `name` (empty: the
    // folder itself). True when one came.
    bool WaitFor(uint32_t mask, const QByteArray& name, int ms = 20000)
    {
        if (m_fd < 0)
            return false;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            alignas(inotify_event) char buf[4096];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            for (ssize_t at = 0; n > 0 && at < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
                const QByteArray entry = ev->len ? QByteArray(ev->name) : QByteArray();
                if ((ev->mask & mask) != 0 && entry == name)
                    return true;
                at += ssize_t(sizeof(inotify_event) + ev->len);
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            const qint64 left = ms - clock.elapsed();
            if (left <= 0)
                return false;
            pollfd fd{m_fd, POLLIN, 0};
            ::poll(&fd, 1, int(left));
        }
    }

private:
    int m_fd = -1;
};
