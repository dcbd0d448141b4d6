"""Records for one file and for batches."""

import gc
import os
import re
import sys
import threading
import time
import weakref
from pathlib import Path

import httpx
import openai
import pytest
from langchain_openai import ChatOpenAI

from fakes.host import within
from fakes.model_server import DROP, GARBAGE, TRICKLE, ModelServer
from fakes.special_files import make_special_file
from lib import ai, local_model


def record(path, new_name, error=None):
    return {
        "original_path": path,
        "original_filename": Path(path).name,
        "new_filename": new_name,
        "status": "error" if error else "success",
        "error": error,
    }


@pytest.mark.parametrize(
    ("index", "total", "reports"), [(0, 3, [33]), (28, 100, [28]), (4, 4, [125]), (0, 0, [])]
)
def test_one_file_reports_its_place(index, total, reports, chat, server, file):
    server.script("Budget")
    reported = []
    result = ai.rename_single_file_thread_safe(
        file(), chat, "", False, "", 5000, True, "tesseract", reported.append, index, total
    )
    assert list(result.items()) == list(record(file(), "Budget.txt").items())
    assert reported == reports


@pytest.mark.parametrize(("answer", "reason"), [(401, "Error code: 401"), ("Budget", "division")])
def test_one_file_keeps_its_name_after_a_failure(answer, reason, chat, server, file):
    server.script(answer)
    result = ai.rename_single_file_thread_safe(
        file(), chat, "", False, progress_callback=lambda _: 1 / 0, total_files=1
    )
    assert result == record(file(), "old name.txt", result["error"])
    assert result["error"].startswith(f"重命名文件时出错: {reason}")


@pytest.mark.skipif(os.sep == "\\", reason="makes files whose names hold a backslash")
@pytest.mark.parametrize("path", ["C:\\dir\\报告.txt", "dir\\报告.txt", "C:报告.txt"])
def test_a_windows_path_is_known_by_its_base_name(path, chat, server, tmp_path, monkeypatch, log):
    monkeypatch.chdir(tmp_path)
    Path(path).write_text("Minutes of the budget meeting", encoding="utf-8")
    server.script("报告", 401)
    renamed, failed = (ai.rename_single_file_thread_safe(path, chat, "", False) for _ in "12")
    assert re.fullmatch(r"报告_\d{4}\.txt", renamed["new_filename"])  # Not the old name.
    assert renamed["original_filename"] == failed["original_filename"] == "报告.txt"
    assert failed["status"] == "error"
    assert "📝 [重命名-开始] 文件=报告.txt" in log.at("info")


def test_a_batch_has_one_record_for_each_path_whatever_fails(chat, server, file, clock, log):
    failures = {3: 401, 7: 500, 8: 429, 12: DROP, 13: GARBAGE}

    def answer(request):
        number = int(re.search(r"number (\d+)", request.prompt)[1])
        return failures.get(number, f"name {number}")

    def note_status(path, result):
        told.append((path, result))
        raise SystemExit("leaving")

    server.script(answer)
    numbers = [*range(20), 0]
    paths = [file(f"{number}.txt", f"number {number}") for number in numbers]
    told = []
    results = ai.rename_files_batch(
        paths,
        chat,
        "key",
        False,
        max_workers=4,
        progress_callback=lambda _: 1 / 0,
        status_callback=note_status,
        api_base=server.api_base,
    )
    assert [(r["original_path"], r["new_filename"], r["status"]) for r in results] == [
        (path, f"{n}.txt", "error") if n in failures else (path, f"name {n}.txt", "success")
        for n, path in zip(numbers, paths, strict=True)
    ]
    assert sorted((path, id(r)) for path, r in told) == sorted(
        zip(paths, map(id, results), strict=True)
    )
    assert log.at("error").count("状态回调出错: leaving") == 21
    assert log.at("error").count("进度回调出错: division by zero") == 21
    assert log.at("info")[-1] == "批量重命名完成: 成功 16 个，失败 5 个"


# A worker asks through a client of its own when it is given an endpoint, which tries a request
# four times, else through the host's, here one that the module made, which tries it twice.
@pytest.mark.parametrize(
    ("options", "tries"), [({"api_base": "/v1"}, 4), ({}, 2)], ids=["own client", "host's client"]
)
def test_a_trickling_model_costs_a_file_its_new_name_in_two_minutes_a_request(
    options, tries, chat, server, file, clock
):
    server.script(TRICKLE)
    options = {name: server.url + value for name, value in options.items()}
    started = time.time()
    (result,) = within(20, ai.rename_files_batch, [file()], chat, "key", False, **options)
    assert result == record(file(), "old name.txt", "重命名文件时出错: Request timed out.")
    assert len(server.requests) == tries
    assert tries * 120 <= time.time() - started < tries * 120 + 60


def test_workers_ask_at_the_same_time_and_let_go_of_their_clients(file, monkeypatch):
    together = threading.Barrier(3, timeout=120)
    made = []

    class Model(local_model.LocalModelLLMWrapper):
        def _call(self, *args, **kwargs):
            together.wait()
            return "Budget"

    def create(temperature):
        made.append(weakref.ref(model := Model()))
        return model

    monkeypatch.setattr(local_model, "create_local_llm", create)
    results = ai.rename_files_batch(
        [file()] * 6, None, "", True, max_workers=3, api_base="builtin://local"
    )
    assert results == [record(file(), "Budget.txt")] * 6
    gc.collect()
    assert [model() for model in made] == [None] * 3


# The host's client answers at /v1, or, given as None, at the default service's address.
@pytest.mark.parametrize(
    ("host", "key", "is_local", "options", "asked"),
    [
        ("/v1", "own", False, {"api_base": "/v1"}, ("/v1", "own", "test-model")),
        ("/v1", "own", True, {"api_base": "/v2", "model_name": "named"}, ("/v2", "own", "named")),
        ("/v1", "own", False, {}, ("/v1", "sk-secret", "test-model")),
        ("/v1", "own", True, {}, ("/v1", "sk-secret", "test-model")),
        (None, "own", False, {}, ("/online", "own", "test-model")),
        (None, "own", True, {}, ("/online", "sk-secret", "test-model")),
        (None, "", False, {}, ("/online", "sk-secret", "test-model")),
        ("/online", "own", False, {}, ("/online", "own", "test-model")),
    ],
    ids=[
        "endpoint",
        "local endpoint",
        "the host's endpoint",
        "local stays local",
        "default",
        "local stays the host's",
        "no client without a key",
        "the default address given",
    ],
)
def test_which_model_a_worker_asks(host, key, is_local, options, asked, server, file, monkeypatch):
    monkeypatch.setenv("OPENAI_BASE_URL", f"{server.url}/online")
    api_base = host and server.url + host
    chat = ai.create_llm("custom" if host else "openai", "test-model", api_base, "sk-secret")
    if options:
        options = {**options, "api_base": server.url + options["api_base"]}
    ai.rename_files_batch([file()], chat, key, is_local, **options)
    (request,) = server.requests
    endpoint = request.path.removesuffix("/chat/completions")
    assert (endpoint, request.headers["Authorization"].split()[1], request.json["model"]) == asked


@pytest.mark.parametrize("kind", ["custom", "ollama", "openai"])
def test_workers_without_an_endpoint_go_where_the_hosts_client_goes(kind, server, file):
    """The "openai" client is made while the default service stands at the host's server."""
    with ModelServer() as default_service:
        os.environ["OPENAI_BASE_URL"] = server.api_base  # The isolation undoes it.
        server.script("Budget")
        host = ai.create_llm(kind, "test-model", server.api_base, "sk-secret")
        os.environ["OPENAI_BASE_URL"] = default_service.api_base
        paths = [file(f"{number}.txt") for number in range(6)]
        results = ai.rename_files_batch(paths, host, "own", False, max_workers=3)
    assert [result["new_filename"] for result in results] == ["Budget.txt"] * 6
    assert len(server.requests) == 6 and default_service.requests == []


class Gateway(httpx.HTTPTransport):
    """Sends every request to `url`, as a host's company gateway would."""

    def __init__(self, url):
        super().__init__()
        self.url = httpx.URL(url)

    def handle_request(self, request):
        request.url = request.url.copy_with(host=self.url.host, port=self.url.port)
        return super().handle_request(request)


class HostsChat(ChatOpenAI):
    pass


def own_openai_client(gateway):
    """An OpenAI client at the default address whose HTTP client sends to the gateway."""
    root = openai.OpenAI(api_key="sk-host", http_client=httpx.Client(transport=Gateway(gateway)))
    return {"root_client": root, "client": root.chat.completions}


def own_async_openai_client(gateway):
    root = openai.AsyncOpenAI(api_key="sk-host", base_url=f"{gateway}/v1")
    return {"root_async_client": root, "async_client": root.chat.completions}


HOSTS_OWN_WAYS = {
    "own HTTP client": lambda gateway: {"http_client": httpx.Client(transport=Gateway(gateway))},
    "own headers": lambda gateway: {"default_headers": {"X-Gateway": "1"}},
    "own proxy": lambda gateway: {"openai_proxy": gateway},
    "own OpenAI client": own_openai_client,
    "own async OpenAI client": own_async_openai_client,
}


@pytest.mark.parametrize(
    ("kind", "way"),
    [*[(ChatOpenAI, way) for way in HOSTS_OWN_WAYS], (HostsChat, None)],
    ids=[*HOSTS_OWN_WAYS, "subclass"],
)
def test_a_host_client_that_sends_its_own_way_does_the_renaming(kind, way, server, file):
    """Each is a client of the default service's address, but not all of it sends as a client made
    there now would: the workers use it, with its key, rather than clients of their own."""
    os.environ["OPENAI_BASE_URL"] = server.api_base  # The isolation undoes it.
    with ModelServer() as gateway:
        for service in (server, gateway):
            service.script("Budget")
        settings = HOSTS_OWN_WAYS[way](gateway.url) if way else {}
        host = kind(model="test-model", api_key="sk-host", **settings)
        paths = [file(f"{number}.txt") for number in range(4)]
        results = ai.rename_files_batch(paths, host, "own", False, max_workers=2)
    assert [result["new_filename"] for result in results] == ["Budget.txt"] * 4
    requests = server.requests + gateway.requests
    assert {request.headers["Authorization"] for request in requests} == {"Bearer sk-host"}
    assert len(requests) == 4


@pytest.mark.parametrize("max_workers", [1, 0, -1])
def test_every_element_gets_a_record_from_at_least_one_worker(max_workers, file):
    elements = [Path("a/b.txt"), None, file()]
    reported = []
    options = {"max_workers": max_workers, "progress_callback": reported.append}
    results = ai.rename_files_batch(elements, ai.create_llm("builtin"), "", True, **options)
    assert [r["original_path"] for r in results] == elements
    assert [r["new_filename"] for r in results] == ["b.txt", "", "工作文件-Minutes-of-the.txt"]
    assert results[1]["error"].startswith("线程执行出错: Argument 'file_path' has incorrect type")
    assert reported == [33, 66, 100]


@pytest.mark.usefixtures("mid_january")
@pytest.mark.parametrize("kind", ["pipe", "socket"])
def test_a_special_file_is_named_as_one_that_cannot_be_read(kind, tmp_path):
    special = str(tmp_path / "special.txt")
    make_special_file(kind, special)
    paths = [special, str(tmp_path / "gone.txt")]
    results = within(60, ai.rename_files_batch, paths, ai.create_llm("builtin"), "", True)
    assert results == [record(path, "文件_01151000.txt") for path in paths]


def test_an_empty_batch_does_nothing(log):
    assert ai.rename_files_batch([], None, "", False, progress_callback=sys.exit) == []
    assert log.lines == []


def test_a_worker_that_cannot_even_log_does_not_hang_the_batch(log):
    log.error = lambda line: 1 / 0
    with pytest.raises(ZeroDivisionError):
        ai.rename_files_batch([None, None], None, "", True)


def test_after_an_interrupt_no_further_file_is_taken(file, ctrl_c):
    interrupted = threading.Event()
    workers = []

    def interrupt(path, result):
        workers.append(threading.current_thread())
        ctrl_c()
        interrupted.wait(120)

    model = ai.create_llm("builtin")
    with pytest.raises(KeyboardInterrupt):
        ai.rename_files_batch(
            [file()] * 3, model, "", True, max_workers=1, status_callback=interrupt
        )
    interrupted.set()
    workers[0].join()
    assert len(workers) == 1
