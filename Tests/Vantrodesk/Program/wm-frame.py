# A window as the window manager framed it, read from the X server, and the user's
# window-manager actions on it.
# usage:
#   wm-frame.py ready                       until a window manager runs (_NET_SUPPORTING_WM_CHECK)
#   wm-frame.py wait <window id> <expect>... until the window manager has mapped the window in
#                                            its frame and each expectation holds
#   wm-frame.py maximize <window id> on|off  the window manager's maximize, as its title button
#   wm-frame.py place <window id> X,Y,W,H    the frame's top-left at X,Y, the window W x H
# Expectations:
#   inside          the frame, decorations included, lies inside the work area (_NET_WORKAREA)
#   maximized       both maximized states are set (_NET_WM_STATE); normal: neither
#   start=W,H       the window is W x H where that fits the work area with the decorations
#                   (_NET_FRAME_EXTENTS), else it takes the work area's whole width or height
#   frame=X,Y,W,H   the frame's rectangle; frame=area: the work area's
#   client=X,Y,W,H  the window's own rectangle (position on the screen)
#   at=X,Y          the frame's top-left corner; size=W,H: the window's size
# Waits are bounded (60 s); "wait" prints the frame and the window as last seen
# ("frame X,Y,W,H", "client X,Y,W,H") and, when the time runs out, what did not hold.
import sys
import time

from Xlib import X, Xatom, display, error, protocol

LIMIT = 60.0
d = display.Display()
root = d.screen().root


def atom(name):
    return d.intern_atom(name)


def cardinals(window, name):
    p = window.get_full_property(atom(name), Xatom.CARDINAL)
    return list(p.value) if p else None


def state():
    """What the server shows of the window now, or None while it is not framed and mapped."""
    w = d.create_resource_object("window", int(sys.argv[2], 0))
    try:
        if w.get_attributes().map_state != X.IsViewable:
            return None
        extents = cardinals(w, "_NET_FRAME_EXTENTS")
        # The frame: the window's ancestor just below the root.
        top = w
        while True:
            parent = top.query_tree().parent
            if parent.id == root.id:
                break
            top = parent
        if top.id == w.id or not extents or len(extents) != 4:
            return None
        g = top.get_geometry()
        frame = (g.x, g.y, g.width + 2 * g.border_width, g.height + 2 * g.border_width)
        at = root.translate_coords(w, 0, 0)
        wg = w.get_geometry()
        client = (at.x, at.y, wg.width, wg.height)
        p = w.get_full_property(atom("_NET_WM_STATE"), Xatom.ATOM)
        states = set(p.value) if p else set()
        desktop = (cardinals(root, "_NET_CURRENT_DESKTOP") or [0])[0]
        areas = cardinals(root, "_NET_WORKAREA")
        area = tuple(areas[4 * desktop:4 * desktop + 4])
    except error.XError:
        return None
    maximized = {atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ")} <= states
    left, right, top_, bottom = extents
    return {"frame": frame, "client": client, "area": area, "extents": (left, right, top_, bottom),
            "maximized": maximized}


def rect(text):
    return tuple(int(v) for v in text.split(","))


def inside(inner, outer):
    x, y, w, h = inner
    ax, ay, aw, ah = outer
    return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah


def holds(expect, s):
    name, _, value = expect.partition("=")
    if name == "inside":
        return inside(s["frame"], s["area"])
    if name == "maximized":
        return s["maximized"]
    if name == "normal":
        return not s["maximized"]
    if name == "start":
        w, h = rect(value)
        left, right, top, bottom = s["extents"]
        _, _, aw, ah = s["area"]
        return s["client"][2:] == (min(w, aw - left - right), min(h, ah - top - bottom))
    if name == "frame":
        return s["frame"] == (s["area"] if value == "area" else rect(value))
    if name == "client":
        return s["client"] == rect(value)
    if name == "at":
        return s["frame"][:2] == rect(value)
    if name == "size":
        return s["client"][2:] == rect(value)
    raise SystemExit("unknown expectation " + expect)


def show(s):
    return "frame %d,%d,%d,%d" % s["frame"] + "\nclient %d,%d,%d,%d" % s["client"]


def wait(expects):
    end = time.monotonic() + LIMIT
    seen = None
    while True:
        seen = state()
        if seen and all(holds(e, seen) for e in expects):
            print(show(seen))
            return 0
        if time.monotonic() > end:
            break
        time.sleep(0.05)
    if not seen:
        print("not mapped in a frame of the window manager within %d s" % LIMIT)
        return 1
    print(show(seen))
    print("area %d,%d,%d,%d extents left %d right %d top %d bottom %d maximized %s"
          % (seen["area"] + seen["extents"] + (seen["maximized"],)))
    for e in expects:
        if not holds(e, seen):
            print("does not hold: " + e)
    return 1


def send(window, name, data):
    message = protocol.event.ClientMessage(window=window, client_type=atom(name), data=(32, data))
    root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    d.sync()


def ready():
    end = time.monotonic() + LIMIT
    while time.monotonic() < end:
        p = root.get_full_property(atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW)
        if p and cardinals(root, "_NET_WORKAREA"):
            return 0
        time.sleep(0.05)
    print("no window manager within %d s" % LIMIT)
    return 1


command = sys.argv[1]
if command == "ready":
    sys.exit(ready())
if command == "wait":
    sys.exit(wait(sys.argv[3:]))
window = d.create_resource_object("window", int(sys.argv[2], 0))
if command == "maximize":
    # Source 2: a user's action, as a pager or the window manager's own button sends it.
    send(window, "_NET_WM_STATE", [1 if sys.argv[3] == "on" else 0, atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                                   atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2, 0])
elif command == "place":
    x, y, w, h = rect(sys.argv[3])
    # North-west gravity: x and y are the frame's corner; bits 8 to 11 give all four; source 2.
    send(window, "_NET_MOVERESIZE_WINDOW", [1 | 0xF00 | (2 << 12), x, y, w, h])
else:
    raise SystemExit("unknown command " + command)
