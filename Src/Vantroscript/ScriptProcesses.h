#pragma once
// The processes a script's run starts, ended with the run. A script may start
// processes by any road (subprocess, os.posix_spawn, a fork through ctypes, a double
// fork that daemonises with setsid or setpgid); none outlives its run: once the run's
// text has ended (to its end, by an error or stopped), they are killed (SIGKILL) and
// reaped before the run's end is announced. What a program the script ran left behind
// goes with it, so a script waits for what it starts (subprocess.run) when it needs
// its work done. A process the signal may not reach (one that took another user's
// identity, such as sudo) is left running.
//
// Which processes are the run's: the children of the threads that run Python (the
// script thread and the threads a script started with threading), the processes that
// became children of the program during the run without the program starting them,
// and the descendants of both. The program is a child subreaper while a run is in
// progress, so a process whose parent ends (a daemon's first fork, a killed child)
// comes to the program instead of init and is found among its children.
// Not the run's: the children the program had when the run began, the processes the
// program holds a pidfd for (QProcess), and the children its threads that run no
// Python fork during the run (QProcess::startDetached forks) with the session or
// process group each of them leads.
//
// Threads: Begin and End on the script thread with the GIL held (End asks threading
// for the threads that run Python); one run at a time. Process-wide state: the
// child-subreaper flag (set from Begin to End, unless it was set before) and a fork
// hook (pthread_atfork) installed at the first Begin.
//
// Not a sandbox: a process started outside the program's process tree (a request to
// a daemon such as systemd-run or at) is not the run's, and a thread a script leaves
// running may start processes after its run; they are ended with the next run.
// Needs Linux's /proc children lists (every Debian kernel has them) and pidfds.
#include <sys/types.h>

#include <set>
#include <utility>
#include <vector>

class ScriptProcesses
{
public:
    // Before the run's text starts.
    void Begin();
    // After the run's text has ended: kills the run's processes and reaps them. Does
    // nothing in a copy of the program (a script's fork running the host's code).
    void End();

private:
    std::vector<pid_t> runChildren() const;

    pid_t m_pid = 0;                                   // the program, at Begin
    bool m_setSubreaper = false;                       // Begin made the program a subreaper
    std::set<std::pair<pid_t, unsigned long long>> m_before;   // the program's children at Begin: pid, start time
};
