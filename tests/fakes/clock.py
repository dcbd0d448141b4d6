"""A clock that runs fast."""

import threading
import time

import pytest


class FastClock:
    """Makes `time.sleep` nearly instant and moves `time.time` on by what was skipped.

    Timed waits for threads and events keep their real length, so that a busy machine cannot make a
    healthy call time out, until a test asks for `shorten_waits`.
    """

    def __init__(self, monkeypatch):
        self.sleeps = []
        self._monkeypatch = monkeypatch
        self._skipped = 0.0
        real_time, real_sleep = time.time, time.sleep

        def sleep(seconds):
            self.sleeps.append(seconds)
            self.advance(seconds)
            real_sleep(min(seconds, 0.001))

        monkeypatch.setattr(time, "time", lambda: real_time() + self._skipped)
        monkeypatch.setattr(time, "sleep", sleep)

    def advance(self, seconds):
        self._skipped += seconds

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


def within(real_seconds, call, *args, **kwargs):
    """What `call` returns or raises, run on a daemon thread; fails the test after `real_seconds`.

    So a call that hangs fails its test instead of hanging it. The thread is left to end by itself.
    """
    outcome = {}

    def run():
        try:
            outcome["value"] = call(*args, **kwargs)
        except BaseException as error:  # noqa: BLE001 - handed to the test's own thread.
            outcome["error"] = error

    thread = threading.Thread(target=run, name="bounded call", daemon=True)
    thread.start()
    thread.join(real_seconds)
    if thread.is_alive():
        pytest.fail(f"{getattr(call, '__name__', call)} did not return within {real_seconds} s")
    if "error" in outcome:
        raise outcome["error"]
    return outcome["value"]
