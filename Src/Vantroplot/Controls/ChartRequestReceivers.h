#pragma once
// Which chart requests to the view have a receiver. Some chart menu entries only post
// a request on the view's sink (loading a markup group, modelling a trade at the
// clicked point); the view side that carries them out registers the request's sink
// code here. Until a code is registered its entries stay disabled, so no enabled
// entry posts a request that nothing takes.
//
// Threads: user-interface thread only (not locked). Process-wide; a registration
// lives until it is withdrawn. "No value": code 0 is never registered.

// Registers (or withdraws) the receiver of a sink code, e.g. SNK_CtrlEventsLoad.
void ChartRequests_SetReceiver(unsigned sinkCode, bool present = true);
// True while a receiver of the code is registered.
bool ChartRequests_HasReceiver(unsigned sinkCode);

// Registers a receiver for the life of the object (tests, views that come and go).
class ChartRequestReceiver
{
public:
    explicit ChartRequestReceiver(unsigned sinkCode);
    ~ChartRequestReceiver();
    ChartRequestReceiver(const ChartRequestReceiver&) = delete;
    ChartRequestReceiver& operator=(const ChartRequestReceiver&) = delete;

private:
    unsigned m_code;
};
