"""The executable and its GTK and WebKit module: zelto links the C and C++
runtimes and libdbus-1 only, and loads the module (zelto-shell-gtk.so, beside the executable in the
build tree, under the library folder when installed) when it starts as the
first instance. A second launch hands its links over without it."""

import os
import shutil
import subprocess

import pytest

from zelto_e2e import gdbus
from zelto_e2e.app import APP_ID, App, binary_path
from zelto_e2e.waiting import scaled, wait_for

MODULE = "zelto-shell-gtk.so"
# All that a second launch loads: the C and C++ runtimes, and libdbus-1 with what it needs itself
# (libsystemd and the libraries behind it). GLib, let alone the toolkit, the web engine or the
# display libraries, would each cost it more than its own work.
RUNTIMES = ("libc.so", "libm.so", "libgcc_s.so", "libstdc++.so")
BUS_LIBRARY = "libdbus-1.so"
NEVER = ("libglib-2.0", "libgobject-2.0", "libgio-2.0", "libgtk-4", "libwebkitgtk", "libjavascriptcoregtk",
         "libX11", "libxcb", "libwayland", "libEGL", "libGL", "libcairo", "libpango", "libsoup", "libicu")


def run_to_end(binary, args, env, extra_env=None):
    done = subprocess.run([binary, *args], env={**env, **(extra_env or {})}, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=scaled(60))
    return done.returncode, done.stderr.decode("utf-8", "replace")


def loaded_libraries(ld_debug_output):
    """The files the dynamic linker loaded, from LD_DEBUG=files output."""
    return [line.split("file=", 1)[1].split()[0] for line in ld_debug_output.splitlines() if "file=" in line]


def linked_libraries(path):
    """{name: file} of the shared libraries that `path` loads with it, as ldd lists them."""
    done = subprocess.run(["ldd", path], capture_output=True, text=True, timeout=scaled(30), check=True)
    pairs = [line.split("=>", 1) for line in done.stdout.splitlines() if "=>" in line]
    return {name.strip(): target.split()[0] for name, target in pairs}


@pytest.fixture
def running(zelto):
    app = zelto.start()
    app.wait_page()
    return app


def test_a_second_launch_loads_no_toolkit_or_web_engine(running):
    status, stderr = run_to_end(running.binary, ["mailto:second@example.com"], running.env, {"LD_DEBUG": "files"})
    assert status == 0, stderr
    libraries = sorted({os.path.basename(name) for name in loaded_libraries(stderr)})
    assert any("libstdc++" in name for name in libraries), stderr[-2000:]
    bus = [name for name in libraries if name.startswith(BUS_LIBRARY)]
    assert len(bus) == 1, libraries
    bus_needs = set(linked_libraries(linked_libraries(running.binary)[bus[0]]))
    others = [name for name in libraries
              if name not in bus and name not in bus_needs and not any(runtime in name for runtime in RUNTIMES)]
    assert others == []
    assert [name for name in libraries if name.startswith(NEVER)] == []


def test_the_executable_alone_hands_over_but_cannot_start(running, tmp_path):
    alone = str(tmp_path / "zelto")
    shutil.copy(running.binary, alone)

    status, stderr = run_to_end(alone, ["mailto:alone@example.com"], running.env)
    assert status == 0, stderr

    running.stop()
    wait_for(lambda: not gdbus.name_has_owner(APP_ID), 30, what="the instance gone from the bus")
    status, stderr = run_to_end(alone, [], running.env)
    assert status == 101, stderr
    assert "cannot find the window shell" in stderr and str(tmp_path / MODULE) in stderr, stderr


def test_the_installed_executable_finds_its_module(standin, zelto, tmp_path):
    build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(binary_path()))))
    prefix = str(tmp_path / "prefix")
    done = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True,
                          timeout=scaled(120))
    assert done.returncode == 0, done.stdout + done.stderr
    installed = os.path.join(prefix, "bin", "zelto")
    modules = [os.path.join(root, name) for root, _, names in os.walk(prefix) for name in names if name == MODULE]
    assert len(modules) == 1 and not modules[0].startswith(os.path.join(prefix, "bin")), modules

    app = zelto.start(binary=installed)
    app.wait_page()
    assert app.running()
