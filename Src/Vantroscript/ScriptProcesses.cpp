// The run's processes, found through /proc and ended through pidfds: a process is
// held by a pidfd first and its parent checked after, so a signal never reaches a
// process that took over a number after the one that was read had ended.
// Python first: the threads that run Python are read from threading.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "ScriptProcesses.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
extern "C" {   // glibc 2.36's header declares its functions without C linkage
#include <sys/pidfd.h>
}
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace ScriptProcesses_detail {

// A small /proc file's text; empty when it cannot be read (the process has ended).
std::string readProcFile(const char* path)
{
    std::string text;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    return text;
}

// The children one thread of `pid` forked, or was given as their reaper.
std::vector<pid_t> childrenOf(pid_t pid, pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task/%d/children", int(pid), int(tid));
    const std::string text = readProcFile(path);
    std::vector<pid_t> children;
    const char* at = text.c_str();
    char* end = nullptr;
    for (long child = std::strtol(at, &end, 10); end != at; child = std::strtol(at, &end, 10)) {
        children.push_back(pid_t(child));
        at = end;
    }
    return children;
}

// The children of every thread of `pid`.
std::vector<pid_t> allChildrenOf(pid_t pid)
{
    std::vector<pid_t> children;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task", int(pid));
    if (DIR* dir = ::opendir(path)) {
        while (const dirent* entry = ::readdir(dir)) {
            const int tid = std::atoi(entry->d_name);
            if (tid > 0) {
                const std::vector<pid_t> more = childrenOf(pid, tid);
                children.insert(children.end(), more.begin(), more.end());
            }
        }
        ::closedir(dir);
    }
    return children;
}

struct ProcStat
{
    bool ok = false;   // false: the process has ended and was reaped
    pid_t parent = 0, group = 0, session = 0;
    unsigned long long start = 0;   // clock ticks after boot
};

ProcStat statOf(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const std::string text = readProcFile(path);
    ProcStat st;
    // The name in parentheses may hold anything; the fields follow its last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return st;
    // From the third field: state, parent, group, session, then 17 more to the start time.
    int parent = 0, group = 0, session = 0;
    char state = 0;
    const char* at = text.c_str() + close + 1;
    int used = 0;
    if (std::sscanf(at, " %c %d %d %d%n", &state, &parent, &group, &session, &used) != 4)
        return st;
    at += used;
    char* end = nullptr;
    for (int field = 7; field <= 22; ++field) {
        const unsigned long long value = std::strtoull(at, &end, 10);
        if (end == at)
            return st;
        at = end;
        if (field == 22)
            st.start = value;
    }
    st.ok = true;
    st.parent = parent;
    st.group = group;
    st.session = session;
    return st;
}

// The processes this program holds a pidfd for (a QProcess keeps one for its child).
std::set<pid_t> pidfdTargets()
{
    std::set<pid_t> targets;
    DIR* dir = ::opendir("/proc/self/fdinfo");
    if (!dir)
        return targets;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string path = std::string("/proc/self/fdinfo/") + entry->d_name;
        const std::string text = readProcFile(path.c_str());
        const size_t at = text.rfind("\nPid:", std::string::npos);
        if (at != std::string::npos) {
            const long pid = std::strtol(text.c_str() + at + 5, nullptr, 10);
            if (pid > 0)
                targets.insert(pid_t(pid));
        }
    }
    ::closedir(dir);
    return targets;
}

// The program's own forks from threads that run no Python, noted while a run is in
// progress (the fork hook's side of ScriptProcesses).
std::atomic<pid_t> g_program{0};
std::atomic<bool> g_noting{false};
std::mutex g_forksMutex;
std::set<pid_t> g_programForks;

// The forking thread's children before its fork, when the fork is the program's own.
thread_local std::vector<pid_t> t_beforeFork;
thread_local bool t_noting = false;

// In the forking thread before a fork. Not in a copy of the program forking again (its
// lock may be a copy of one held at the fork), nor in a thread that runs Python.
void beforeFork()
{
    t_noting = g_noting.load() && ::getpid() == g_program.load() && !PyGILState_GetThisThreadState();
    if (t_noting)
        t_beforeFork = childrenOf(g_program.load(), ::gettid());
}

// In the forking thread after its fork, in the parent: notes the new child (not those
// the thread had, which may be the run's processes that came to the main thread).
void afterForkInParent()
{
    if (!std::exchange(t_noting, false))
        return;
    const std::vector<pid_t> children = childrenOf(g_program.load(), ::gettid());
    std::lock_guard lk(g_forksMutex);
    for (pid_t child : children)
        if (std::find(t_beforeFork.begin(), t_beforeFork.end(), child) == t_beforeFork.end())
            g_programForks.insert(child);
}

// Whether the program has a child at all, running or ended and not reaped: one call
// where the lists in /proc cost a file each, so a run that started nothing is
// through at once.
bool anyChildren()
{
    siginfo_t info{};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT | __WALL) == 0 || errno != ECHILD;
}

// A pidfd for `pid` while it is `parent`'s child; -1 when it is not (any more).
int holdChildOf(pid_t pid, pid_t parent)
{
    const int fd = ::pidfd_open(pid, 0);
    if (fd < 0)
        return -1;
    const ProcStat st = statOf(pid);
    if (!st.ok || st.parent != parent) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// GIL held: the threads that run Python, this one (the script thread) and those that
// threading knows (the interpreter's own list of thread states is guarded by a lock
// it keeps to itself).
std::vector<pid_t> pythonThreads()
{
    std::vector<pid_t> threads = {::gettid()};
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyObject* threading = PyImport_ImportModule("threading");
    PyObject* list = threading ? PyObject_CallMethod(threading, "enumerate", nullptr) : nullptr;
    const Py_ssize_t n = list && PyList_Check(list) ? PyList_Size(list) : 0;
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* id = PyObject_GetAttrString(PyList_GetItem(list, i), "native_id");
        const long tid = id && PyLong_Check(id) ? PyLong_AsLong(id) : 0;
        if (tid > 0)
            threads.push_back(pid_t(tid));
        Py_XDECREF(id);
    }
    Py_XDECREF(list);
    Py_XDECREF(threading);
    PyErr_Clear();
    PyErr_Restore(type, value, traceback);
    return threads;
}

}   // namespace ScriptProcesses_detail

void ScriptProcesses::Begin()
{
    using namespace ScriptProcesses_detail;
    static std::once_flag hook;
    m_pid = ::getpid();
    std::call_once(hook, [this] {
        g_program = m_pid;
        ::pthread_atfork(&beforeFork, &afterForkInParent, nullptr);
    });
    int was = 0;
    m_setSubreaper = ::prctl(PR_GET_CHILD_SUBREAPER, &was) == 0 && !was && ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    m_before.clear();
    if (anyChildren())
        for (pid_t child : allChildrenOf(m_pid))
            m_before.insert({child, statOf(child).start});
    {
        std::lock_guard lk(g_forksMutex);
        g_programForks.clear();
    }
    g_noting = true;
}

// The run's processes among the program's children now (see the header).
std::vector<pid_t> ScriptProcesses::runChildren() const
{
    using namespace ScriptProcesses_detail;
    std::vector<pid_t> run;
    for (pid_t tid : pythonThreads())
        if (tid != m_pid) {
            const std::vector<pid_t> children = childrenOf(m_pid, tid);
            run.insert(run.end(), children.begin(), children.end());
        }
    // Every thread's, not only the main thread's: a script thread's child goes to
    // another thread when its thread ends, which may be after threading has let the
    // thread go and before its children have moved.
    std::vector<std::pair<pid_t, ProcStat>> fresh;
    for (pid_t child : allChildrenOf(m_pid)) {
        const ProcStat st = statOf(child);
        if (st.ok && !m_before.count({child, st.start}))
            fresh.emplace_back(child, st);
    }
    if (!fresh.empty()) {
        const std::set<pid_t> held = pidfdTargets();
        std::set<pid_t> program;
        {
            std::lock_guard lk(g_forksMutex);
            program = g_programForks;
        }
        for (const auto& [child, start] : m_before)
            program.insert(child);
        for (const auto& [child, st] : fresh)
            if (!held.count(child) && !program.count(child) && !program.count(st.session) && !program.count(st.group))
                run.push_back(child);
    }
    std::sort(run.begin(), run.end());
    run.erase(std::unique(run.begin(), run.end()), run.end());
    return run;
}

// Each round kills the run's children with their descendants at once and reaps the
// children; a descendant whose parent ended before it comes to the program (the
// subreaper) and is reaped in the next round. A child the signal may not reach (a
// program that took another user's identity, such as sudo) is left, not waited for.
void ScriptProcesses::End()
{
    using namespace ScriptProcesses_detail;
    if (m_pid == 0 || ::getpid() != m_pid)
        return;
    std::set<pid_t> refused;
    while (anyChildren()) {
        struct Held
        {
            pid_t pid;
            int fd;
        };
        std::vector<Held> held;
        for (pid_t child : runChildren())
            if (!refused.count(child))
                if (const int fd = holdChildOf(child, m_pid); fd >= 0)
                    held.push_back({child, fd});
        const size_t children = held.size();
        if (children == 0)
            break;
        for (size_t i = 0; i < held.size(); ++i)   // grows: breadth first
            for (pid_t descendant : allChildrenOf(held[i].pid))
                if (const int fd = holdChildOf(descendant, held[i].pid); fd >= 0)
                    held.push_back({descendant, fd});
        std::vector<bool> killed;
        for (const Held& h : held)
            killed.push_back(::pidfd_send_signal(h.fd, SIGKILL, nullptr, 0) == 0);
        for (size_t i = 0; i < children; ++i) {
            siginfo_t info;
            if (!killed[i])
                refused.insert(held[i].pid);
            else
                while (::waitid(P_PIDFD, id_t(held[i].fd), &info, WEXITED) < 0 && errno == EINTR) {
                }
        }
        for (const Held& h : held)
            ::close(h.fd);
    }
    g_noting = false;
    if (m_setSubreaper)
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    m_setSubreaper = false;
    m_before.clear();
}
