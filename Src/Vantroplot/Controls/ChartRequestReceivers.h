#pragma once
// Which chart requests have a receiver in the window the chart is in. Some chart menu
// entries only post a request on the view's sink "ChartCtrl_Sink" (loading a markup
// group, modelling a trade at the clicked point); the view that carries them out
// registers the request's sink code for its own sink here. A chart offers such an
// entry only while its own view's sink has a receiver for the code, so no enabled entry
// posts a request that nothing in its window takes (another window's receiver does not
// count: the request never reaches it).
//
// Threads: user-interface thread only (not locked). A registration lives until it is
// withdrawn. "No value": sink 0 and code 0 are never registered.

// Registers (or withdraws) the receiver of a sink code on one view's sink, e.g.
// (the view's "ChartCtrl_Sink", SNK_CtrlEventsLoad).
void ChartRequests_SetReceiver(unsigned sink, unsigned sinkCode, bool present = true);
// True while a receiver of the code is registered on that sink.
bool ChartRequests_HasReceiver(unsigned sink, unsigned sinkCode);

// Registers a receiver for the life of the object (tests, views that come and go).
class ChartRequestReceiver
{
public:
    ChartRequestReceiver(unsigned sink, unsigned sinkCode);
    ~ChartRequestReceiver();
    ChartRequestReceiver(const ChartRequestReceiver&) = delete;
    ChartRequestReceiver& operator=(const ChartRequestReceiver&) = delete;

private:
    unsigned m_sink;
    unsigned m_code;
};
