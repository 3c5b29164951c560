#pragma once
// Test equipment for test programs that link the message pump (DovrauiCore): the wait
// for the work the program posted to itself, which fails the test when it does not end.
#include "DovrauiPump.h"
#include "TestSupport.h"

#include <QString>

namespace VantroTest {

// Delivers what was posted to this thread and what that posted in turn, until a round
// delivers nothing (RunMsgPump2Completion). A program still busy after timeoutMs fails
// the running test, naming the work that kept it busy: a check that follows ("nothing
// more happened") would otherwise pass on a program that has not finished. Returns
// whether it settled.
inline bool PumpSettled(int timeoutMs = kSoonMs)
{
    QString pending;
    if (RunMsgPump2Completion(timeoutMs, &pending))
        return true;
    ADD_FAILURE() << "the program did not settle within " << timeoutMs << " ms; still pending: "
                  << pending.toStdString();
    return false;
}

} // namespace VantroTest
