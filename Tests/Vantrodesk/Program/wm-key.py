# Types one key into a window as a user does: the window takes the input focus
# and the key is pressed and released through the XTEST extension.
# usage: wm-key.py <window id> <key name, e.g. n>
import sys
import time

from Xlib import X, XK, display
from Xlib.ext import xtest

d = display.Display()
window = d.create_resource_object("window", int(sys.argv[1], 0))
window.set_input_focus(X.RevertToParent, X.CurrentTime)
d.sync()
time.sleep(0.2)
code = d.keysym_to_keycode(XK.string_to_keysym(sys.argv[2]))
xtest.fake_input(d, X.KeyPress, code)
xtest.fake_input(d, X.KeyRelease, code)
d.sync()
