"""Pieces of a host, for the cases that the stand-ins in host/ do not cover."""

import functools
import os
import re
import subprocess
import sys
import textwrap
import threading
import time
from pathlib import Path

# Stand-ins for packages that a host may have installed and the tested set leaves out. Put the
# folder first on the path of a host that is to have them.
PACKAGES = Path(__file__).with_name("packages")

# Tests that speed up the clock replace time.sleep; the overlaps above need a real wait.
_real_sleep = time.sleep


# Whether this process runs under AddressSanitizer, as `SANITIZE=1 scripts/test` runs it.
UNDER_SANITIZER = "libasan" in os.environ.get("LD_PRELOAD", "")


class RecordingLogger:
    """The host's logger. `lines` holds (level, text) in order."""

    def __init__(self):
        self.lines = []
        for level in ("debug", "info", "warning", "warn", "error"):
            setattr(self, level, functools.partial(self._record, level))

    def _record(self, level, text):
        assert type(text) is str
        self.lines.append((level, text))

    def at(self, level):
        return [text for line_level, text in self.lines if line_level == level]

    @property
    def text(self):
        return "\n".join(text for _, text in self.lines)


class CommonKeepingDots:
    """The host's `Common`, with a clean-up that drops what Windows forbids and keeps the rest:
    "../" comes back as "..", and " .. " as it is."""

    @staticmethod
    def sanitize_filename(name):
        return re.sub(r'[<>:"/\\|?*\x00-\x1f]', "", name)


class CommonKeepingSeparators:
    """The host's `Common`, with a clean-up that drops control characters alone: separators,
    drives and dots pass."""

    @staticmethod
    def sanitize_filename(name):
        return re.sub(r"[\x00-\x1f]", "", name)


class CommonWatchingOverlaps:
    """The host's `Common`, with a clean-up written without locks, as a host may write it. It
    counts the calls that began while another was still running."""

    def __init__(self):
        self.calls = 0
        self.overlaps = 0
        self._running = 0
        self._lock = threading.Lock()

    def sanitize_filename(self, name):
        with self._lock:
            self.calls += 1
            self.overlaps += self._running > 0
            self._running += 1
        _real_sleep(0.002)  # Long enough for another thread to come in, were it let.
        with self._lock:
            self._running -= 1
        return name


class CommonCallingBack:
    """The host's `Common`, with a clean-up that first runs `call_back`, a call into the module
    that cleans names with this same clean-up, on the same thread."""

    def __init__(self, call_back):
        self.call_backs = 0
        self._call_back = call_back
        self._inside = threading.local()

    def sanitize_filename(self, name):
        if not getattr(self._inside, "calling_back", False):
            self._inside.calling_back = True
            try:
                self._call_back()
                self.call_backs += 1
            finally:
                self._inside.calling_back = False
        return name


def within(seconds, call, *args, **options):
    """`call(*args, **options)` on a thread of its own. The test fails when it has not returned
    after `seconds`; the thread is then left behind, blocked, but the tests go on."""
    outcome = {}

    def run():
        try:
            outcome["result"] = call(*args, **options)
        except BaseException as error:  # Handed to the test's own thread.
            outcome["error"] = error

    thread = threading.Thread(target=run, daemon=True)
    thread.start()
    thread.join(seconds)
    assert not thread.is_alive(), f"still running after {seconds} s"
    if "error" in outcome:
        raise outcome["error"]
    return outcome["result"]


def run_host(program, *args, first_on_path=None, **options):
    """Runs a Python program in a new process that can import what this one can."""
    path = [str(first_on_path), *sys.path] if first_on_path else sys.path
    return subprocess.run(
        [sys.executable, "-c", textwrap.dedent(program), *map(str, args)],
        env={**os.environ, "PYTHONPATH": os.pathsep.join(path)},
        capture_output=True,
        encoding="utf-8",
        timeout=240,
        **options,
    )
