# Asks a window to close as a window manager does: a WM_DELETE_WINDOW client message.
# usage: wm-close.py <window id>
import sys

from Xlib import X, display, protocol

d = display.Display()
window = d.create_resource_object("window", int(sys.argv[1], 0))
message = protocol.event.ClientMessage(
    window=window,
    client_type=d.intern_atom("WM_PROTOCOLS"),
    data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]),
)
window.send_event(message, event_mask=X.NoEventMask)
# A round trip, not a flush: on a busy machine the server may see this client hang up
# before it has read the request, and drops it. The answer means it was taken.
d.sync()
d.close()
