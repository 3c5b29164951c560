#pragma once
// What the script tests need to see the processes a run left: the roads by which a
// script starts a process it does not wait for (Python that appends the pids it leaves
// to the list `pids`; ctypes, os, subprocess, threading and time imported, `libc` the
// C library through ctypes), what a pid names now, and the end of what a failed check
// found. The tests that use them start processes: they stay out of the thread
// sanitizer's run.
#include <QFile>
#include <QString>

#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace ProcessCheck {

// Imports and `libc` for the roads below.
inline constexpr char kPrologue[] = "import ctypes, os, subprocess, threading, time\n"
                                    "libc = ctypes.CDLL(None, use_errno=True)\n"
                                    "pids = []\n";

// A copy of the host through the C library's fork: the copy sleeps.
inline constexpr char kCtypesFork[] = "pid = libc.fork()\n"
                                      "if pid == 0:\n"
                                      "    try:\n"
                                      "        time.sleep(60)\n"
                                      "    finally:\n"
                                      "        os._exit(0)\n"
                                      "pids.append(pid)\n";

// A daemon: a fork that leaves the session and forks again, then ends and is reaped,
// so the sleeping grandchild has no parent left in the run.
inline constexpr char kDaemon[] = "r, w = os.pipe()\n"
                                  "pid = libc.fork()\n"
                                  "if pid == 0:\n"
                                  "    try:\n"
                                  "        os.setsid()\n"
                                  "        grandchild = libc.fork()\n"
                                  "        if grandchild == 0:\n"
                                  "            time.sleep(60)\n"
                                  "        else:\n"
                                  "            os.write(w, b'%d' % grandchild)\n"
                                  "    finally:\n"
                                  "        os._exit(0)\n"
                                  "os.close(w)\n"
                                  "pids.append(int(os.read(r, 32)))\n"
                                  "os.close(r)\n"
                                  "os.waitpid(pid, 0)\n";

// Writes the pids a road left to `path`, one a line.
inline std::string WritePids(const QString& path)
{
    return "with open('" + path.toStdString() + "', 'w') as f:\n"
           "    f.write(''.join('%d\\n' % p for p in pids))\n";
}

inline std::vector<pid_t> ReadPids(const QString& path)
{
    std::vector<pid_t> pids;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                pids.push_back(pid_t(line.toInt()));
    return pids;
}

// The state letter and parent of `pid` from /proc (0 when there is no such process).
inline std::pair<char, pid_t> StateOf(pid_t pid)
{
    char state = 0;
    int parent = 0;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        const qsizetype close = text.lastIndexOf(')');
        if (close < 0 || std::sscanf(text.constData() + close + 1, " %c %d", &state, &parent) != 2)
            state = 0;
    }
    return {state, pid_t(parent)};
}

// What `pid` names now: "" when there is no such process (kill(pid, 0) fails with
// ESRCH), else "alive (state S)" or "a zombie nobody reaped".
inline std::string ProcessLeft(pid_t pid)
{
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return "";
    const char state = StateOf(pid).first;
    return state == 'Z' ? "a zombie nobody reaped" : std::string("alive (state ") + state + ")";
}

// Kills what a failed check found and reaps it when it has come to this program.
inline void EndLeftover(pid_t pid)
{
    if (pid <= 0 || ProcessLeft(pid).empty())
        return;
    ::kill(pid, SIGKILL);
    if (StateOf(pid).second == ::getpid())
        ::waitpid(pid, nullptr, 0);
}

// This program as child subreaper for the scope: what a process it started leaves
// behind comes to it, so a process left unreaped shows as a zombie and a failed
// check can reap what it kills.
class Subreaper
{
public:
    Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    Subreaper(const Subreaper&) = delete;
    Subreaper& operator=(const Subreaper&) = delete;
};

}   // namespace ProcessCheck
