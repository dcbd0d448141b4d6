"""A clock that runs fast."""

import threading
import time


class FastClock:
    """Makes `time.sleep` nearly instant and moves `time.time` and `time.monotonic` on by what was
    skipped.

    Timed waits for threads and events keep their real length, so that a busy machine cannot make a
    healthy call time out, until a test asks for `shorten_waits`.
    """

    def __init__(self, monkeypatch):
        self.sleeps = []
        self._monkeypatch = monkeypatch
        self._skipped = self._stepped = 0.0
        real_time, real_monotonic, real_sleep = time.time, time.monotonic, time.sleep

        def sleep(seconds):
            self.sleeps.append(seconds)
            self.advance(seconds)
            real_sleep(min(seconds, 0.001))

        monkeypatch.setattr(time, "time", lambda: real_time() + self._skipped + self._stepped)
        monkeypatch.setattr(time, "monotonic", lambda: real_monotonic() + self._skipped)
        monkeypatch.setattr(time, "sleep", sleep)

    def advance(self, seconds):
        self._skipped += seconds

    def step_wall_clock(self, seconds):
        """Moves `time.time` alone, as setting the system's clock does."""
        self._stepped += seconds

    def shorten_waits(self, real_seconds):
        """Maps time limits to real seconds: with {30: 0.05} a 30-second wait lasts 50 ms."""
        for owner, name in [(threading.Thread, "join"), (threading.Event, "wait")]:

            def wait(waited_for, timeout=None, real_wait=getattr(owner, name)):  # noqa: B008
                return real_wait(waited_for, real_seconds.get(timeout, timeout))

            self._monkeypatch.setattr(owner, name, wait)

    def hurry_polls(self, seconds):
        """Treats a wait of `seconds` for an event as a sleep that the event can cut short."""
        real_wait = threading.Event.wait

        def wait(event, timeout=None):
            if timeout != seconds:
                return real_wait(event, timeout)
            is_set = real_wait(event, 0.001)
            self.advance(0 if is_set else seconds)
            return is_set

        self._monkeypatch.setattr(threading.Event, "wait", wait)
