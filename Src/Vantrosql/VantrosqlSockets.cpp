/*
 * Lists the process's stream sockets from its descriptor table and shuts down chosen ones. A watch
 * snapshots that list, and Opened() subtracts the snapshot from a fresh listing. Its result can go
 * to Vantrosql_ShutdownSockets, which tests each descriptor again before acting.
 */
#include "VantrosqlSockets.h"
#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace VantrosqlSockets_detail {

std::mutex& ConnectMutex()
{
    static std::mutex m;
    return m;
}

bool IsStreamSocket(int fd, unsigned long* inode)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return false;
    int type = 0;
    socklen_t len = sizeof type;
    // The address family is not checked, so Unix-domain stream sockets pass too.
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM)
        return false;
    *inode = static_cast<unsigned long>(st.st_ino);
    return true;
}

} // namespace VantrosqlSockets_detail

std::vector<VantrosqlSocket> Vantrosql_ListSockets()
{
    std::vector<VantrosqlSocket> out;
    DIR* d = ::opendir("/proc/self/fd");
    if (!d)
        return out;
    const int own = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        // Skips "." and ".." and the descriptor opendir itself uses.
        if (end == e->d_name || *end != '\0' || fd == own)
            continue;
        VantrosqlSocket s;
        s.fd = int(fd);
        if (VantrosqlSockets_detail::IsStreamSocket(s.fd, &s.inode))
            out.push_back(s);
    }
    ::closedir(d);
    return out;
}

// Fields initialise in declaration order, so the lock is held before the snapshot; swapping them
// would let another watch's connect slip between.
VantrosqlSocketWatch::VantrosqlSocketWatch()
    : m_lock(VantrosqlSockets_detail::ConnectMutex()), m_before(Vantrosql_ListSockets())
{
}

std::vector<VantrosqlSocket> VantrosqlSocketWatch::Opened() const
{
    std::vector<VantrosqlSocket> out;
    for (const VantrosqlSocket& s : Vantrosql_ListSockets()) {
        // Both must match: fd 7 with inode 100 before and 205 now counts as opened.
        const bool old = std::any_of(m_before.begin(), m_before.end(),
                                     [&](const VantrosqlSocket& b) { return b.fd == s.fd && b.inode == s.inode; });
        if (!old)
            out.push_back(s);
    }
    return out;
}

int Vantrosql_ShutdownSockets(const std::vector<VantrosqlSocket>& sockets)
{
    int n = 0;
    for (const VantrosqlSocket& s : sockets) {
        unsigned long inode = 0;
        // A closed descriptor fails the first test; a failed shutdown is not counted.
        if (VantrosqlSockets_detail::IsStreamSocket(s.fd, &inode) && inode == s.inode
            && ::shutdown(s.fd, SHUT_RDWR) == 0)
            ++n;
    }
    return n;
}
