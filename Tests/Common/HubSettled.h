#pragma once
// Test equipment for test programs that link the hub (Vantrohub): the wait for a check
// that nothing more comes over the hub.
#include "TestSupport.h"
#include "Vantrohub.h"

#include <QCoreApplication>

namespace VantroTest {

// Jobs the hub still carries, less those the calling thread is inside (a check made from
// a dialog that a handler opened runs inside that handler's job).
inline int HubPending()
{
    return GetVantroCount(-1) - GetVantroCallDepth();
}

// Everything posted has run: the hub's traffic, what it posted here (a store's change
// announcements, from which the panes publish) and the traffic that made in turn, a few
// rounds; an answer or publication still to come would have arrived by now, however
// loaded the machine. False when the hub still carried work after timeoutMs.
inline bool HubSettled(int timeoutMs = kSoonMs)
{
    const auto hubIdle = [] { return HubPending() == 0; };
    for (int round = 0; round < 3; ++round) {
        if (!PumpUntil(hubIdle, timeoutMs))
            return false;
        QCoreApplication::sendPostedEvents();
    }
    return PumpUntil(hubIdle, timeoutMs);
}

} // namespace VantroTest
