"""How a standard run bears up: the breaker, lost clients, dead workers and Ctrl-C."""

import threading
import time
from unittest import mock

import pytest

from fakes.listings import entry, missing, notes, outcomes_filed_once
from fakes.model_server import classification
from lib import async_scanner

pytestmark = pytest.mark.usefixtures("no_stragglers")

OPENED = "断路器已打开，暂停处理。原因: "
PATIENCE = 120  # Seconds, for what must happen at once.


def lines_with(log, start):
    return [text.removeprefix(start) for _, text in log.lines if text.startswith(start)]


def hold_answers(server):
    """Makes the model answer only once the returned event is set."""
    released = threading.Event()
    server.script(lambda _: released.wait(PATIENCE) and classification("文档"))
    return released


@pytest.fixture
def failing_with(monkeypatch):
    """`failing_with(error)` makes a file named "bad.txt" end in that error, from the cache."""

    def install(error):
        def look_up(key):
            return {"error": error} if key[0].endswith("bad.txt") else None

        monkeypatch.setattr(async_scanner.cache_manager, "get_cached_result", look_up)

    return install


@pytest.mark.parametrize(
    ("course", "reasons"),
    [
        ("-" * 14 + "+" + "-" * 14, []),
        ("-" * 16 + "+-", ["连续失败次数过多: 15", "连续失败次数过多: 16"]),
        (
            ("-" * 14 + "+") * 2 + "-" * 6 + "+",
            ["总失败次数过多且错误率过高: 30 次失败, 错误率: 83.3%"],
        ),
        ("++" + ("-" * 14 + "+") * 2 + "-" * 8, []),
        ("+" * 12 + ("-" * 14 + "+") * 6 + "-" * 8 + "+", ["总失败次数过多: 80 (阈值: 80)"]),
    ],
    ids=["one short", "in a row", "high rate", "rate at the limit", "in all"],
)
def test_failures_open_the_breaker_for_twenty_seconds(
    course, reasons, organise, tmp_path, clock, log
):
    files = [entry(tmp_path / f"{n}.txt", {"+": "text"}.get(sign)) for n, sign in enumerate(course)]
    with mock.patch("time.time", lambda: float(sum(clock.sleeps))):
        outcomes_filed_once(organise(files, llm_type="builtin", max_workers=1), files)
    assert lines_with(log, OPENED) == reasons
    assert clock.sleeps == [1] * 21 * len(reasons)
    assert len(lines_with(log, "断路器已重置，恢复处理")) == len(reasons)


def test_files_under_way_close_the_breaker_early(organise, server, tmp_path, clock, log, on_log):
    on_log("warning", OPENED, hold_answers(server).set)
    files = notes(tmp_path, 5) + missing(tmp_path, 16)
    with mock.patch("time.time", lambda: 0.0):
        outcomes_filed_once(organise(files, max_workers=6), files)
    assert "断路器提前重置，因为最近处理成功且失败次数较少" in log.at("info")


@pytest.mark.parametrize(
    ("error", "kind"),
    [
        ("文件分类超时: ", "网络错误"),
        ("No such file, says the API", "网络错误"),
        ("Permission check failed", "文件错误"),
        ("failed", "AI错误"),
        ("文件不存在", "其他错误"),
    ],
)
def test_errors_are_counted_by_kind_and_network_errors_cost_the_client(
    error, kind, organise, failing_with, tmp_path, log
):
    failing_with(error)
    files = [entry(tmp_path / "bad.txt"), *notes(tmp_path, 10)]
    assert (
        outcomes_filed_once(organise(files, max_workers=1), files)
        == [error] + ["文档/general"] * 10
    )
    assert f"  {kind}: 1" in log.at("info")
    assert ("🔌 已强制关闭LLM的HTTP客户端" in log.text) == (kind == "网络错误")


@pytest.mark.parametrize(("error", "replaced"), [("SSL", True), ("network API", False)])
def test_of_raised_errors_only_a_lost_connection_costs_the_client(
    error, replaced, organise, tmp_path, log
):
    files = notes(tmp_path, 1)
    with mock.patch("lib.common.Common.sanitize_filename", side_effect=OSError(error)):
        assert outcomes_filed_once(organise(files), files) == [f"处理异常: {error}"]
    assert ("已销毁 LLM 实例" in log.text) == replaced


def test_a_failed_replacement_loses_no_file_and_no_closed_client_is_used(
    organise, failing_with, tmp_path, on_log
):
    failing_with("timeout")
    creations = [None, None, OSError("no sockets"), OSError("no sockets"), None]
    on_log("info", "🤖 [LLM创建-开始]", mock.Mock(side_effect=creations))
    files = [entry(tmp_path / "bad.txt"), *notes(tmp_path, 10)]
    expected = ["timeout", "处理异常: no sockets"] + ["文档/general"] * 9
    assert outcomes_filed_once(organise(files, max_workers=1), files) == expected


@pytest.mark.parametrize(
    ("failing", "outcome"),
    [
        (("Worker",), "杂项/general"),
        (("Worker", "Recovery"), "LLM初始化失败: 内置本地模型未加载或不可用: no memory"),
    ],
)
def test_one_recovery_worker_follows_when_all_have_died(
    failing, outcome, organise, client_creation, tmp_path, clock, log
):
    def create(thread):
        if thread.startswith(failing):
            raise MemoryError("no memory")

    clock.hurry_polls(1)
    client_creation(create)
    files = notes(tmp_path, 3)
    assert outcomes_filed_once(organise(files, llm_type="builtin"), files) == [outcome] * 3
    assert "检测到处理停滞 (20/20) - 无活跃线程" in log.at("warning")
    assert len(lines_with(log, "工作线程 Recovery-Worker-1(")) == 1


def test_a_run_without_workers_is_done_by_the_recovery_worker(organise, tmp_path, clock, log):
    clock.hurry_polls(1)
    files = notes(tmp_path, 11)
    start = time.time()
    assert set(outcomes_filed_once(organise(files, max_workers=0), files)) == {"文档/general"}
    assert time.time() - start >= 60


def test_slow_workers_are_only_reported(organise, server, tmp_path, clock, log, on_log):
    clock.hurry_polls(1)
    released = hold_answers(server)
    on_log("info", "活跃线程数: 1/1", lambda: log.text.count("活跃线程数") == 2 and released.set())
    files = notes(tmp_path, 11)
    outcomes_filed_once(organise(files, max_workers=1), files)
    stalls = [int(line.split("/")[0]) for line in lines_with(log, "处理进度暂停 (")]
    assert stalls[:30] == [*range(1, 21), *range(11, 21)]
    assert "Recovery" not in log.text


def test_a_high_error_rate_is_reported(organise, server, tmp_path, clock, on_log):
    clock.hurry_polls(1)
    released = hold_answers(server)
    on_log("warning", "错误率较高 (100.0%)", released.set)
    files = missing(tmp_path, 11) + notes(tmp_path, 2)
    organise(files, max_workers=1)
    assert released.is_set()


def test_after_an_error_of_the_monitor_the_run_still_waits(
    organise, server, tmp_path, clock, log, on_log
):
    clock.hurry_polls(1)
    clock.shorten_waits({2: 0})
    on_log("info", "处理进度: ", mock.Mock(side_effect=OSError("odd")))
    on_log("error", "监控过程中出错: odd", hold_answers(server).set)
    files = notes(tmp_path, 11)
    assert set(outcomes_filed_once(organise(files, max_workers=1), files)) == {"文档/general"}
    assert log.at("error") == ["监控过程中出错: odd"]


def test_the_run_ends_when_the_monitor_and_the_workers_are_gone(organise, tmp_path, clock, on_log):
    clock.hurry_polls(1)
    on_log("info", "处理进度: ", mock.Mock(side_effect=OSError("odd")))
    on_log("info", "🔧 线程", mock.Mock(side_effect=OSError("no sockets")))
    files = notes(tmp_path, 2)
    assert set(outcomes_filed_once(organise(files), files)) == {"LLM初始化失败: no sockets"}


def test_a_thread_that_does_not_end_is_left_behind(organise, tmp_path, clock, log, client_creation):
    clock.shorten_waits({2: 0.01})
    stuck = threading.Lock()
    client_creation(lambda thread: thread == "Worker-2" and stuck.acquire())
    files = notes(tmp_path, 2)
    with stuck:
        outcomes_filed_once(organise(files, llm_type="builtin"), files)
    assert "线程 Worker-2 未能在2秒内完成，强制继续避免卡死" in log.at("warning")


def test_ctrl_c_ends_the_monitor_and_the_plan_is_still_complete(
    organise, server, tmp_path, clock, on_log, ctrl_c
):
    watching, interrupted = threading.Event(), threading.Event()
    on_log("info", "处理进度: ", watching.set)
    on_log("info", "收到中断信号，正在停止处理...", interrupted.set)

    def interrupt_and_answer(_):
        clock.advance(3)
        if watching.wait(PATIENCE):
            ctrl_c()
        return interrupted.wait(PATIENCE) and classification("文档")

    server.script(interrupt_and_answer, classification("文档"))
    files = notes(tmp_path, 11)
    assert set(outcomes_filed_once(organise(files, max_workers=1), files)) == {"文档/general"}


def test_a_second_ctrl_c_ends_the_call_and_no_further_file_is_begun(
    organise, server, tmp_path, clock, log, on_log
):
    clock.hurry_polls(1)
    released, ended = hold_answers(server), threading.Event()
    for start in ("处理进度: ", "收到中断信号"):
        on_log("info", start, mock.Mock(side_effect=KeyboardInterrupt))
    on_log("info", "工作线程 ", lambda: log.text.endswith("结束") and ended.set())
    with pytest.raises(KeyboardInterrupt):
        organise(notes(tmp_path, 11), max_workers=1)
    released.set()
    assert ended.wait(PATIENCE)
    assert len(server.requests) <= 1


def test_a_ctrl_c_once_the_last_file_is_taken_ends_the_call(
    organise, server, tmp_path, ctrl_c, monkeypatch
):
    """The press comes while the calling thread waits for the last file, which the worker holds."""
    last_taken, released, pressed = threading.Event(), threading.Event(), threading.Event()

    def hold_the_last(request):
        if b"note10" not in request.body:
            return classification("文档")
        last_taken.set()
        return released.wait(PATIENCE) and classification("文档")

    real_wait = threading.Event.wait

    def wait(event, timeout=None):
        waits_for_a_file = last_taken.is_set() and not event.is_set()
        on_the_caller = threading.current_thread() is threading.main_thread()
        if waits_for_a_file and on_the_caller and not pressed.is_set():
            pressed.set()
            ctrl_c()
        return real_wait(event, timeout)

    server.script(hold_the_last)
    monkeypatch.setattr(threading.Event, "wait", wait)
    with pytest.raises(KeyboardInterrupt):
        organise(notes(tmp_path, 11), max_workers=1)
    released.set()
