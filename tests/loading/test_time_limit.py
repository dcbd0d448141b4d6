import gc
import threading
from unittest import mock

import pytest

from fakes.host import run_host
from lib import ai

MB = 2**20
LIMIT, GRACE = 77, 5
# An error in logging this line is one of the few that leave a load.
STARTED = "📄 检测到 Office 文件"
OVERDUE = f"加载超时（{LIMIT}秒）"


def sparse_file(path, size):
    with path.open("wb") as file:
        file.truncate(size)
    return str(path)


@pytest.mark.parametrize(
    ("name", "size", "seconds"),
    [
        ("a.txt", 1024, 5),
        ("a.pdf", 10 * MB, 15),
        ("a.PDF", 10 * MB + 1, 19),
        ("a.gif", 50 * MB, 13),
        ("a.xls", 100 * MB, 18),
        ("a.png", 200 * MB, 30),
        ("a.pptx", 0, 12),
        ("a.docx", 0, 10),
        ("a.svg", 0, 5),
        ("a.pdf", 200 * MB + 1, 37),
        ("a", 0, 10),
    ],
)
def test_the_limit_follows_type_and_size(name, size, seconds, tmp_path):
    assert ai.get_dynamic_timeout(sparse_file(tmp_path / name, size)) == seconds


def test_a_missing_file(log):
    assert ai.load_document_with_timeout("missing.txt", timeout=1, moonshot_key="sk-b") == []
    assert log.at("warning")[0].startswith("计算文件 missing.txt 超时时间失败: ")
    assert "开始识别文件: missing.txt, 超时=15秒" in log.text
    assert log.at("info")[-1].endswith("秒, 内容长度=0字符")
    assert "moonshot_key=有, doubao_info=无" in log.text and "sk-b" not in log.text


def test_the_settings_reach_the_loader(tmp_path, optimizer):
    file = sparse_file(tmp_path / "a.png", 0)
    leading, trailing = (9, "sk-a", True, "llava"), ("online", "base", "model", "sk-b", {"a": 1})
    limited = ai.load_document_with_timeout(file, *leading, LIMIT, False, *trailing)
    assert limited == ai.load_document(file, *leading, *trailing)
    first, second = optimizer.call_args_list
    assert first == second


@pytest.mark.parametrize(("size", "collections"), [(50 * MB, 0), (50 * MB + 1, 1)])
def test_garbage_is_collected_after_a_large_file(size, collections, tmp_path, monkeypatch):
    monkeypatch.setattr(gc, "collect", mock.Mock())
    ai.load_document_with_timeout(sparse_file(tmp_path / "a.txt", size))
    assert gc.collect.call_count == collections


class SlowLoad:
    """A load that is held up until it is released, and then goes on or raises `error`."""

    def __init__(self, file, log):
        self.file, self.error = file, None
        self.released = threading.Event()
        self.started = threading.Event()
        self._info, log.info = log.info, self._hold_up

    def _hold_up(self, line):
        self._info(line)
        if line.startswith(STARTED):
            self.thread = threading.current_thread()
            self.started.set()
            self.released.wait()
            if self.error:
                raise self.error

    def run(self):
        return ai.load_document_with_timeout(self.file, timeout=LIMIT, use_dynamic_timeout=False)


@pytest.fixture
def slow(tmp_path, log):
    load = SlowLoad(sparse_file(tmp_path / "a.docx", 0), log)
    yield load
    load.released.set()
    load.started.wait()
    load.thread.join()


@pytest.fixture
def late(slow, clock, log):
    """A load that ends in the grace wait."""
    clock.shorten_waits({LIMIT: 0, GRACE: None})
    warning = log.warning
    log.warning = lambda line: (warning(line), slow.released.set())
    return slow


def test_a_load_that_never_ends_is_abandoned(slow, clock, log):
    clock.shorten_waits({LIMIT: 0, GRACE: 0})
    with pytest.raises(ai.FileLoadTimeoutException) as raised:
        slow.run()
    assert str(raised.value) == f"文件加载超时：{slow.file}"
    assert log.at("error") == [f"文件 {slow.file} 最终超时，快速失败避免卡死"]


def test_a_load_that_ends_just_as_the_limit_passes_counts(slow, monkeypatch, log):
    real_join = threading.Thread.join

    def join(thread, timeout=None):
        real_join(thread, 0)
        slow.released.set()
        real_join(thread)

    monkeypatch.setattr(threading.Thread, "join", join)
    assert len(slow.run()) == 1
    assert OVERDUE not in log.text
    assert log.at("info")[-1].startswith("📂 [文档加载-成功] 文件=a.docx, 耗时=")


def test_a_result_in_the_grace_wait_counts(late, log):
    assert len(late.run()) == 1
    assert OVERDUE in log.at("warning")[0]
    assert log.at("info")[-1] == f"延长等待后成功获取结果: {late.file}"


@pytest.mark.parametrize(
    ("error", "line"), [(ValueError("bad"), "加载时发生异常: bad"), (TimeoutError(), "最终超时")]
)
def test_an_error_in_the_grace_wait_is_a_time_out(error, line, late, log):
    late.error = error
    with pytest.raises(ai.FileLoadTimeoutException):
        late.run()
    assert line in log.at("error")[0]


@pytest.mark.parametrize(
    ("error", "raised"), [(ValueError, ValueError), (TimeoutError, ai.FileLoadTimeoutException)]
)
def test_an_error_within_the_limit(error, raised, slow, log):
    slow.error = error
    slow.released.set()
    with pytest.raises(raised):
        slow.run()
    assert log.at("warning") == []


def test_an_abandoned_load_does_not_keep_the_host_alive(tmp_path):
    program = """
        import sys, threading
        from lib import ai

        ai.logger.debug = lambda line: threading.Event().wait()
        join = threading.Thread.join
        threading.Thread.join = lambda thread, timeout=None: join(thread, timeout and 0.01)
        try:
            ai.load_document_with_timeout(sys.argv[1])
        except ai.FileLoadTimeoutException:
            print("abandoned")
    """
    host = run_host(program, tmp_path)
    assert (host.returncode, host.stdout) == (0, "abandoned\n")
