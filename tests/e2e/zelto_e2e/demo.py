"""Shows the application against the stand-in service and saves a screenshot.

Run inside the sandbox: python3 -m zelto_e2e.demo OUTPUT.png (from tests/e2e).
Used by scripts/demo.sh.
"""

import sys

from . import gdbus, xwin
from .app import APP_ID, App, Profile
from .service import StandIn
from .waiting import wait_for

HEADER_COLOUR = (0x24, 0x56, 0xD6)  # the header of site/service/index.html


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: python3 -m zelto_e2e.demo OUTPUT.png\n")
        return 2
    standin = StandIn()
    screen = xwin.Screen()
    app = App(standin, profile=Profile.fresh("demo")).start()
    try:
        page = app.wait_page()
        window = screen.wait_window(app.pid)
        top_of_page = window.geometry()[3] - page.load["height"]
        # Loaded is not yet painted: wait until the page's header is on the screen.
        wait_for(lambda: window.pixel(20, top_of_page + 10) == HEADER_COLOUR, 30,
                 what="the service page drawn in the window")
        xwin.screenshot(argv[1])
        gdbus.activate_action(APP_ID, "quit", peer_may_exit=True)
        status = app.wait_exit()
    finally:
        app.stop()
    if status != 0:
        sys.stderr.write("zelto ended with status %s:\n%s" % (status, app.stderr()))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
