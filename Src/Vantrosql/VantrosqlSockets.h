#pragma once
// The sockets an ODBC connection opened, so that a hub can give up on a
// connection whose server hangs: the driver offers no way to reach its socket,
// and a stopped (not dead) server leaves a fetch waiting in recv() for ever,
// since the peer's kernel keeps acknowledging. Shutting the socket down makes
// that recv() return and the driver report a broken connection.
//
// Linux only (reads /proc/self/fd). Sockets are told apart by inode, so a
// descriptor number reused for another file after the connection closed is
// never touched. Thread-safe; VantrosqlSocketWatch::Mark serialises the callers
// that bracket a connect, so two connects never see each other's sockets.
#include <mutex>
#include <vector>

struct VantrosqlSocket
{
    int fd = -1;
    unsigned long inode = 0;
};

// Brackets a connect: the sockets present at construction are remembered, and
// Opened() gives those that appeared since (stream sockets only). Holds a
// process-wide lock while it lives.
class VantrosqlSocketWatch
{
public:
    VantrosqlSocketWatch();
    std::vector<VantrosqlSocket> Opened() const;

private:
    std::unique_lock<std::mutex> m_lock;
    std::vector<VantrosqlSocket> m_before;
};

// The process's socket descriptors now.
std::vector<VantrosqlSocket> Vantrosql_ListSockets();
// Shuts down (both ways) each socket that is still open under its descriptor
// with the same inode; returns how many were shut down.
int Vantrosql_ShutdownSockets(const std::vector<VantrosqlSocket>& sockets);
