"""Faults a mail window meets in a day, on the real binary: the page process
killed, the network process killed, the service down at start and back later,
and certificates that must not be trusted. Pages of Zelto's own stand in for
the service's; they carry no script, so they are seen on the screen: their
button is drawn in the icon's blue, which no page of the stand-in uses."""

import os
import signal
import time

import pytest

from zelto_e2e.app import Profile, descendants
from zelto_e2e.waiting import wait_for

# The action button of Zelto's own pages.
OWN_PAGE_BLUE = (65, 111, 232)


def helper_pids(app, name):
    """The app's WebKit helper processes of the given kind ("WebKitWebProces", "WebKitNetworkPr")."""
    found = []
    for pid in descendants(app.pid):
        try:
            with open("/proc/%d/comm" % pid) as f:
                if f.read().strip() == name:
                    found.append(pid)
        except OSError:
            pass
    return found


def kill_helper(app, name):
    pids = wait_for(lambda: helper_pids(app, name), 10, what="a %s process" % name)
    for pid in pids:
        os.kill(pid, signal.SIGKILL)
    return pids


def shows_own_page(window):
    return window.count_colour(OWN_PAGE_BLUE) > 500


@pytest.fixture
def service(standin):
    """The stand-in, put right again after the test whatever fault it set."""
    yield standin
    standin.set_fault(None)


def test_a_killed_page_process_reloads_and_repeated_crashes_end_on_a_page_of_our_own(zelto, screen, standin):
    app = zelto.start(profile=Profile.fresh("crashes"))
    app.wait_page()
    window = screen.wait_window(app.pid)
    for attempt in range(3):
        mark = standin.reports.mark()
        kill_helper(app, "WebKitWebProces")
        standin.wait_page(since=mark, timeout=20, what="the page reloaded after crash %d" % (attempt + 1))
    # The fourth within the minute: no reload, the window says so and offers one.
    mark = standin.reports.mark()
    kill_helper(app, "WebKitWebProces")
    wait_for(lambda: shows_own_page(window), 20, what="Zelto's page after the fourth crash")
    assert standin.reports.reports(since=mark, type="load") == []
    assert app.running()
    window.keys("ctrl+r")
    standin.wait_page(since=mark, timeout=20, what="the page after Ctrl+R")


def test_a_killed_network_process_comes_back_for_loads_and_the_pages_requests(zelto, screen, standin):
    app = zelto.start(profile=Profile.fresh("network-process"))
    page = app.wait_page()
    killed = kill_helper(app, "WebKitNetworkPr")

    def fetch_works():
        try:
            return page.run("return (await fetch('/__env.js')).ok;", timeout=3)
        except Exception:
            return False

    wait_for(fetch_works, 15, what="the page's own request working again")
    assert not set(killed) & set(helper_pids(app, "WebKitNetworkPr"))
    mark = standin.reports.mark()
    screen.wait_window(app.pid).keys("ctrl+r")
    standin.wait_page(since=mark, timeout=15, what="a load after the network process came back")


def test_a_service_down_at_start_is_shown_tried_again_and_replaced_once_it_is_back(zelto, screen, service):
    service.set_fault("down")
    app = zelto.start(profile=Profile.fresh("service-down"))
    window = screen.wait_window(app.pid)
    wait_for(lambda: shows_own_page(window), 20, what="Zelto's own page for a service out of reach")
    assert app.requests(include_harness=True) == []
    # Tried by itself: bring the service back and the page arrives without anyone acting.
    time.sleep(2)
    mark = service.reports.mark()
    service.set_fault(None)
    page = service.wait_page(since=mark, timeout=40, what="the page once the service is back")
    assert page.href == service.address
    wait_for(lambda: not shows_own_page(window), 10, what="Zelto's page gone")


def test_ctrl_r_tries_again_at_once(zelto, screen, service):
    service.set_fault("down")
    app = zelto.start(profile=Profile.fresh("service-down-reload"))
    window = screen.wait_window(app.pid)
    wait_for(lambda: shows_own_page(window), 20, what="Zelto's own page for a service out of reach")
    # Tries at 1, 3 and 7 s: the next is 8 s after that.
    time.sleep(8)
    mark = service.reports.mark()
    service.set_fault(None)
    window.keys("ctrl+r")
    service.wait_page(since=mark, timeout=4, what="the page right after Ctrl+R")


@pytest.mark.parametrize("fault", ["expired", "wrong-host", "untrusted"])
def test_a_certificate_that_must_not_be_trusted_is_never_bypassed(zelto, screen, service, fault):
    service.set_fault(fault)
    app = zelto.start(profile=Profile.fresh("tls-" + fault))
    window = screen.wait_window(app.pid)
    wait_for(lambda: shows_own_page(window), 20, what="Zelto's page for a connection that is not private")
    # Nothing went over the connection: no request reached the service, now or later.
    time.sleep(3)
    assert app.requests(include_harness=True) == []
    assert shows_own_page(window)
    # With the right certificate, trying again loads the page.
    mark = service.reports.mark()
    service.set_fault(None)
    window.keys("ctrl+r")
    service.wait_page(since=mark, timeout=15, what="the page once the certificate is right")
