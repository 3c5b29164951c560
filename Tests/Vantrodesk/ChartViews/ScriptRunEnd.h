#pragma once
// Test equipment for the chart windows that run scripts. A window closed while its
// script runs interrupts the run, which ends at a later turn of the event loop; until
// then every other run is refused. A test that closes such a window lets the run end
// before the next test starts one.
#include "Vantroscript.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace ChartScriptTest {

// Runs the event loop until no script runs, for 20 s at most; false when one still does.
inline bool WaitForNoScriptRun()
{
    QDeadlineTimer deadline(20000);
    while (ExpertAdvisor_IsRunning() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !ExpertAdvisor_IsRunning();
}

} // namespace ChartScriptTest
