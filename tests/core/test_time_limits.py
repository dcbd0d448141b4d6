import sys
import threading

import pytest

from lib import ai

LIMITS = {
    "decorator": lambda call: ai.timeout_decorator(60)(call)(),
    "hard": ai._classify_with_hard_timeout,
}


@pytest.mark.parametrize("limited", LIMITS.values(), ids=LIMITS)
def test_a_call_within_its_limit_ends_as_it_would_without(limited):
    thread = limited(threading.current_thread)
    assert thread.daemon and thread is not threading.current_thread()
    assert limited(lambda: None) is None

    error = ValueError()

    def fail():
        raise error

    with pytest.raises(ValueError) as raised:
        limited(fail)
    assert raised.value is error
    assert raised.traceback[-1].name == "fail"

    with pytest.raises(RuntimeError, match="函数 exit 未正常返回结果|AI分类未返回结果"):
        limited(sys.exit)


@pytest.mark.parametrize(
    ("kind", "message", "line"),
    [
        ("decorator", "函数执行超时 (60秒)", "函数 acquire 执行超时 (60秒)"),
        ("hard", "AI分类超时 (60秒)", "⏰ [AI分类-硬超时] 60秒内未完成，强制终止"),
    ],
)
def test_a_call_past_its_limit_is_abandoned(kind, message, line, clock, log):
    clock.shorten_waits({60: 0.01})
    with (lock := threading.Lock()), pytest.raises(TimeoutError) as raised:
        LIMITS[kind](lock.acquire)
    assert str(raised.value) == message
    assert log.lines == [("error", line)]


def test_the_watchdog_fires_once_and_only_while_it_runs(log):
    fired = []
    watchdog = ai.WatchdogTimer(600, lambda: fired.append(watchdog.is_active))
    watchdog.start()
    restarted = watchdog.timer
    watchdog.start()
    stopped = watchdog.timer
    assert watchdog.is_active
    watchdog.stop()
    assert (watchdog.is_active, watchdog.timer) == (False, None)

    watchdog.timeout = 0
    watchdog.start()
    for timer in (restarted, stopped, watchdog.timer):
        timer.join()
    assert (fired, log.lines) == ([False], [])


def test_a_watchdog_without_a_callback_logs(clock, log):
    clock.shorten_waits({45: 0})
    watchdog = ai.WatchdogTimer(45)
    watchdog.start()
    watchdog.timer.join()
    assert log.lines == [("error", "看门狗超时 (45.0秒)")]
