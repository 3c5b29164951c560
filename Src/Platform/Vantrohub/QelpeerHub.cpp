/*
 * Keeps a named hub as a second record under its target's id, beside the ordinary target record
 * that the base constructor makes. The hub's thread is one pump id in that record: zero means no
 * thread, SpawnHub fills it and CloseHub clears it.
 */
#include "QelpeerHub.h"
#include "VantrohubCore.h"

QelpeerHub::QelpeerHub(QAnyStringView hubName)
    : QelpeerTarget(hubName, 0)
{
    auto lock = VantrohubCore::Lock();
    auto& s = VantrohubCore::S();
    auto it = s.targets.find(GetTargetID());
    if (it != s.targets.end())
        it->second.isHub = true;
    s.hubs[GetTargetID()] = VantrohubCore::HubRec{hubName.toString(), 0, 0};
}

QelpeerHub::~QelpeerHub()
{
    // Stops the hub's thread before anything of the hub goes away.
    DetachTarget();
}

QString QelpeerHub::GetHubName() const
{
    auto lock = VantrohubCore::Lock();
    auto& s = VantrohubCore::S();
    auto it = s.hubs.find(GetTargetID());
    return it == s.hubs.end() ? QString() : it->second.name;
}

unsigned QelpeerHub::GetHubID() const
{
    auto lock = VantrohubCore::Lock();
    auto& s = VantrohubCore::S();
    auto it = s.hubs.find(GetTargetID());
    return it == s.hubs.end() ? 0 : it->second.pump;
}

unsigned QelpeerHub::SpawnHub()
{
    auto lock = VantrohubCore::Lock();
    auto& s = VantrohubCore::S();
    auto it = s.hubs.find(GetTargetID());
    if (it == s.hubs.end())
        return 0;
    if (it->second.pump)
        return it->second.pump;
    int running = 0;
    for (const auto& [id, hub] : s.hubs)
        running += hub.pump ? 1 : 0;
    // The limit counts hubs that have a thread, not hubs that exist: with maxHubs 2 and two
    // running, a third gets 0.
    if (running >= s.maxHubs)
        return 0;
    it->second.pump = VantrohubCore::SpawnPumpLocked({}, QStringLiteral("Hub ") + it->second.name, 0);
    return it->second.pump;
}

int QelpeerHub::CloseHub()
{
    unsigned pump = 0;
    {
        auto lock = VantrohubCore::PlainLock();
        auto& s = VantrohubCore::S();
        auto it = s.hubs.find(GetTargetID());
        if (it == s.hubs.end() || !it->second.pump)
            return 0;
        pump = it->second.pump;
        // Cleared under the lock, so a second CloseHub returns 0 instead of closing the same pump
        // again; the close itself runs after the lock is released.
        it->second.pump = 0;
    }
    return VantrohubCore::ClosePumpById(pump);
}
