"""Files are read in reading processes: what a file demands never reaches the host's process."""

import fcntl
import multiprocessing.spawn
import os
import resource
import signal
import sys
import threading
import time

import pytest

from fakes import bombs, documents
from fakes.host import UNDER_SANITIZER, run_host
from lib import ai

MB = 1024
CEILING = 240  # Seconds that a call without a limit of its own may read.


def children():
    """The processes that this one started and that have not ended."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                state, parent = stat.read().rsplit(")", 1)[1].split()[:2]
        except (OSError, ValueError):
            continue
        if int(parent) == os.getpid() and state != "Z":
            found.append(int(entry))
    return found


def busy_readers():
    idle = {process.pid for process, *_ in ai._READING_PROCESSES}
    return [pid for pid in children() if pid not in idle]


def real_wait(seconds):
    threading.Event().wait(seconds)


def settle(threads_before, seconds=30):
    """Waits, for real, until no call of the module's goes on: no thread of its own, and no
    reader at work."""
    for _ in range(int(seconds / 0.1)):
        if threading.active_count() <= threads_before and not busy_readers():
            return True
        real_wait(0.1)
    return False


class ReadingClock:
    """Moves `time.perf_counter`, the clock of the readings' limits, on at will."""

    def __init__(self, monkeypatch):
        self.skipped = 0.0
        real = time.perf_counter
        monkeypatch.setattr(time, "perf_counter", lambda: real() + self.skipped)

    def advance(self, seconds):
        self.skipped += seconds


@pytest.fixture
def reading_clock(monkeypatch):
    return ReadingClock(monkeypatch)


@pytest.fixture(scope="module")
def bombs_made(tmp_path_factory):
    folder = tmp_path_factory.mktemp("bombs")
    made = {}

    def make(kind):
        if kind not in made:
            made[kind] = getattr(bombs, kind)(folder / f"a.{kind}")
        return made[kind]

    return make


@pytest.fixture
def bomb(bombs_made, tmp_path_factory):
    """A maker of crafted files. Their readers take up to their cap each, so the tests that read
    them run one at a time among all of the run's workers, which would otherwise together take
    more memory than the machine has."""
    lock = tmp_path_factory.getbasetemp().parent / "bombs.lock"
    with open(lock, "a") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        yield bombs_made


EXTRACTORS = {
    "epub": [ai.extract_epub_content],
    "docx": [ai.extract_docx_content],
    "pptx": [ai.extract_pptx_content],
    "xlsx": [ai.extract_xlsx_content],
    "xls": [ai.extract_xls_content],
    "png": [ai.compress_image_for_api, ai.preprocess_image_for_ocr],
    "html": [],
    "pdf": [],
}


def eight_at_a_time(call, path, clock=None):
    """Calls `call(path)` on eight threads at once; returns what each returned or raised. With a
    clock, moves it past every reading's time, again and again, until all have returned."""
    results = [None] * 8

    def run(index):
        try:
            results[index] = call(path)
        except Exception as error:  # noqa: BLE001: what a call raised is its result here.
            results[index] = error

    threads = [threading.Thread(target=run, args=(index,)) for index in range(8)]
    for thread in threads:
        thread.start()
    while clock and len(busy_readers()) < 8 and any(thread.is_alive() for thread in threads):
        real_wait(0.05)  # Until each call reads.
    for _ in range(600):
        if not any(thread.is_alive() for thread in threads):
            break
        if clock:
            clock.advance(CEILING + 1)
        real_wait(0.1)
    assert not any(thread.is_alive() for thread in threads), (call, path)
    return results


@pytest.mark.skipif(UNDER_SANITIZER, reason="AddressSanitizer's shadow memory rules out the cap")
def test_files_that_loop_or_take_gigabytes_leave_the_host_as_it_was(bomb, reading_clock, log):
    peak_before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    threads = threading.active_count()
    for kind, extractors in EXTRACTORS.items():
        path = bomb(kind)
        for result in eight_at_a_time(
            lambda path: ai.load_document_with_timeout(path, timeout=1, use_dynamic_timeout=False),
            path,
        ):
            timed_out = isinstance(result, ai.FileLoadTimeoutException)
            assert timed_out or result[0].page_content.startswith("文件名：a\n\n"), (kind, result)
        assert settle(threads), kind
        for call in [ai.load_document, *extractors]:
            results = eight_at_a_time(call, path, reading_clock)
            assert not any(isinstance(result, BaseException) for result in results), (kind, call)
            assert settle(threads), (kind, call)
    grown = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - peak_before
    assert grown < 300 * MB
    assert "读取进程已结束" in log.text


def test_a_reader_killed_from_outside_fails_its_reading_alone(tmp_path, log):
    path = bombs.html(tmp_path / "a.html")
    threads = threading.active_count()
    results = []
    reading = threading.Thread(target=lambda: results.append(ai.load_document(path)))
    reading.start()
    while not busy_readers():
        real_wait(0.05)
    os.kill(busy_readers()[0], signal.SIGKILL)
    reading.join(60)
    text = results[0][0].page_content
    assert text.startswith("文件名：a\n\n无法提取HTML内容: 读取进程意外退出 (exit=-9)")
    assert "⚠️ 读取 (html) 失败，读取进程已结束: 读取进程意外退出 (exit=-9)" in log.at("warning")
    assert settle(threads)

    (tmp_path / "b.html").write_text("<p>next</p>")
    assert ai.load_document(str(tmp_path / "b.html"))[0].page_content == "文件名：b\n\nnext"


def test_readers_are_kept_for_the_next_file(tmp_path):
    files = [documents.write_docx(tmp_path / f"{name}.docx", name) for name in "ab"]
    texts = [ai.extract_docx_content(file) for file in files]
    reader = ai._READING_PROCESSES[-1][0]
    assert texts == [("a", "python-docx"), ("b", "python-docx")]
    assert ai.extract_docx_content(files[0]) == texts[0]
    assert ai._READING_PROCESSES[-1][0] is reader and reader.poll() is None


def test_where_memory_runs_out_the_system_ends_a_reader_before_the_host(tmp_path):
    ai.extract_docx_content(documents.write_docx(tmp_path / "a.docx", "a"))
    reader = ai._READING_PROCESSES[-1][0].pid
    with open("/proc/self/oom_score_adj") as host, open(f"/proc/{reader}/oom_score_adj") as read:
        assert int(read.read()) == min(int(host.read()) + 500, 1000)


@pytest.mark.skipif(UNDER_SANITIZER, reason="AddressSanitizer's shadow memory rules out the cap")
def test_a_reading_that_runs_out_of_memory_fails_and_its_reader_ends(bomb, log):
    assert ai.extract_pptx_content(bomb("pptx"))[1] == "处理建议"
    assert "python-pptx处理失败: " in log.text
    assert not busy_readers()


def test_where_no_reader_can_start_the_host_reads_and_says_so_once(tmp_path, monkeypatch, log):
    monkeypatch.setattr(ai, "_READING_APART", True)
    monkeypatch.setattr(ai, "_READING_PROCESSES", [])
    monkeypatch.setattr(multiprocessing.spawn, "_python_exe", str(tmp_path / "no-python"))
    files = [documents.write_docx(tmp_path / f"{name}.docx", name) for name in "ab"]
    assert [ai.extract_docx_content(file)[0] for file in files] == ["a", "b"]
    refusals = [line for line in log.at("warning") if "无法启动读取进程" in line]
    assert len(refusals) == 1 and refusals[0].endswith("此后在本进程中读取文件")
    assert ai._READING_APART is False


def test_a_frozen_host_starts_its_readers_through_its_own_executable(tmp_path):
    """A frozen host runs its own executable, which `multiprocessing.freeze_support()` turns
    into a reader; here the interpreter stands in for it, with the same command line."""
    program = """
        import multiprocessing.spawn, sys
        sys.frozen = True
        if __name__ == "__main__":
            multiprocessing.spawn.freeze_support()  # What freeze_support() does on Windows.
            from lib import ai
            print(ai.extract_docx_content(sys.argv[1]), ai._READING_APART)
    """
    script = tmp_path / "host.py"
    script.write_text(__import__("textwrap").dedent(program))
    file = documents.write_docx(tmp_path / "a.docx", "frozen")
    launcher = tmp_path / "frozen-host"
    launcher.write_text(f'#!/bin/sh\nexec {sys.executable} {script} "$@"\n')
    launcher.chmod(0o755)
    found = run_host(
        f"import runpy, sys; sys.executable = {str(launcher)!r}; sys.argv[0] = {str(script)!r};"
        f"runpy.run_path({str(script)!r}, run_name='__main__')",
        file,
    )
    assert found.stdout == "('frozen', 'python-docx') True\n", found.stderr


@pytest.mark.parametrize("while_reading", [True, False])
def test_the_hosts_exit_ends_its_readers(while_reading, tmp_path):
    program = """
        import os, sys, threading, time
        from lib import ai

        def children():
            found = []
            for entry in filter(str.isdigit, os.listdir("/proc")):
                try:
                    with open(f"/proc/{entry}/stat") as stat:
                        parent = stat.read().rsplit(")", 1)[1].split()[1]
                except OSError:
                    continue
                if int(parent) == os.getpid():
                    found.append(entry)
            return found

        reading = threading.Thread(target=ai.load_document, args=(sys.argv[1],), daemon=True)
        if sys.argv[2] == "True":
            reading.start()
            while not children():
                time.sleep(0.05)
        else:
            ai.load_document(sys.argv[3])
        print(*children())
    """
    (tmp_path / "b.txt").write_text("b")
    found = run_host(program, bombs.html(tmp_path / "a.html"), while_reading, tmp_path / "b.txt")
    readers = [int(pid) for pid in found.stdout.split()]
    assert readers, found.stderr
    for _ in range(100):
        if not any(os.path.exists(f"/proc/{pid}") for pid in readers):
            break
        real_wait(0.05)
    assert not any(os.path.exists(f"/proc/{pid}") for pid in readers)


def test_ctrl_c_at_the_terminal_reaches_the_host_alone(tmp_path):
    """The terminal sends Ctrl-C to its whole foreground process group."""
    program = """
        import os, signal, sys, threading, time
        from lib import ai
        done = []
        reading = threading.Thread(target=lambda: done.append(ai.extract_docx_content(sys.argv[1])))
        try:
            ai.load_document(sys.argv[2])  # A reader is kept from here on.
            reading.start()
            os.killpg(os.getpgrp(), signal.SIGINT)
            time.sleep(60)
        except KeyboardInterrupt:
            reading.join()
            print("host", done)
    """
    (tmp_path / "b.txt").write_text("b")
    docx = documents.write_docx(tmp_path / "a.docx", "read")
    found = run_host(program, docx, tmp_path / "b.txt", start_new_session=True)
    assert found.stdout == "host [('read', 'python-docx')]\n", found.stderr
