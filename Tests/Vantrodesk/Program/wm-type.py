# Types into a window as a user does: the window takes the input focus and each
# key is pressed and released through the XTEST extension, with a short pause
# between keys so the program handles each one before the next.
# usage: wm-type.py <window id> <key>...
#   a key is an X key name (Tab, Return, space, Home, KP_Multiply), a chord
#   joined by '+' (shift+Tab), or text:<characters> to type them one by one.
import sys
import time

from Xlib import X, XK, display
from Xlib.ext import xtest

d = display.Display()
window = d.create_resource_object("window", int(sys.argv[1], 0))
window.set_input_focus(X.RevertToParent, X.CurrentTime)
d.sync()
time.sleep(0.2)


def code_of(name):
    code = d.keysym_to_keycode(XK.string_to_keysym(name))
    if not code:
        sys.exit("no key for %r" % name)
    return code


def chord(names):
    codes = [code_of(n) for n in names]
    for c in codes:
        xtest.fake_input(d, X.KeyPress, c)
    for c in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, c)
    d.sync()
    time.sleep(0.15)


MODIFIERS = {"shift": "Shift_L", "ctrl": "Control_L", "alt": "Alt_L"}
for arg in sys.argv[2:]:
    if arg.startswith("text:"):
        for ch in arg[5:]:
            name = "space" if ch == " " else ch
            chord(["Shift_L", name.lower()] if ch.isupper() else [name])
    else:
        chord([MODIFIERS.get(part, part) for part in arg.split("+")])
