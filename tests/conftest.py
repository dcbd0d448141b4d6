import gc
import importlib.machinery
import os
import signal
import socket
import sys
import tempfile
import threading
import types
from unittest import mock

import pytest

from fakes.clock import FastClock
from fakes.host import UNDER_SANITIZER, RecordingLogger
from fakes.model_server import ModelServer
from lib import ai

# Without the built file, the folder of sources would import as an empty namespace package.
if not isinstance(ai.__loader__, importlib.machinery.ExtensionFileLoader):
    raise pytest.UsageError("lib.ai is not built or not on the path: run scripts/test")


@pytest.fixture(autouse=True)
def isolated(monkeypatch, tmp_path_factory, request):
    """Keeps a test on loopback, and undoes the module's process-wide effects after it."""
    # Under AddressSanitizer a reading process takes a gigabyte and seconds to start, so there only
    # the tests of reading apart start them, and the others read in this process.
    if UNDER_SANITIZER and "apart" not in request.path.parts:
        monkeypatch.setattr(ai, "_READING_APART", False)
    real_connect = socket.socket.connect

    def connect(connection, address):
        if isinstance(address, tuple) and address[0] not in ("127.0.0.1", "localhost"):
            raise ConnectionRefusedError(f"{address} is not on loopback")
        return real_connect(connection, address)

    monkeypatch.setattr(socket.socket, "connect", connect)
    monkeypatch.setattr(ai, "_PIL_CRASH_SENTINEL_DIR", str(tmp_path_factory.mktemp("app") / "logs"))
    monkeypatch.setattr(ai, "_PIL_CRASH_DETECTED", False)
    monkeypatch.setattr(ai, "_similarity_cache", {})
    nowhere = "http://127.0.0.1:1"
    with mock.patch.dict(os.environ):
        for name in list(os.environ):
            if name.lower().endswith("_proxy") or name.startswith(("OPENAI_", "LANGSMITH_")):
                del os.environ[name]
        for service in ("LIB_AI_OLLAMA", "LIB_AI_MOONSHOT", "LIB_AI_PROBE", "OPENAI_BASE"):
            os.environ[f"{service}_URL"] = nowhere
        os.environ["OMP_THREAD_LIMIT"] = "1"  # Tesseract's threads crawl on a busy machine.
        yield
    socket.setdefaulttimeout(None)


@pytest.fixture
def no_stragglers(isolated):
    """Waits for the threads that a test abandons, which would write into a later test's log."""
    before = set(threading.enumerate())
    yield
    for thread in set(threading.enumerate()) - before:
        thread.join(100)


@pytest.fixture
def ctrl_c():
    """`ctrl_c()` presses Ctrl-C, from any thread: SIGINT for the main thread.

    A test run in the background starts with SIGINT ignored, so the default handler takes its
    place. The cyclic collector pauses meanwhile. Were it to run on the main thread when the signal
    comes, the KeyboardInterrupt would be raised inside the first finalizer written in Python that
    it calls (the HTTP clients that earlier tests left behind have one), and the interpreter drops
    an error raised there."""
    handler = signal.signal(signal.SIGINT, signal.default_int_handler)
    collecting = gc.isenabled()
    gc.disable()
    gc.collect()  # What is garbage already is finalised now, before any signal.
    yield lambda: signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)
    if collecting:
        gc.enable()
    signal.signal(signal.SIGINT, handler)


class PressesCtrlC:
    """Garbage in a cycle, so that only a full collection finalises it; its finalizer presses
    Ctrl-C, as a signal that comes while the collector runs reaches the first finalizer."""

    def __init__(self):
        self.itself = self

    def __del__(self):
        signal.raise_signal(signal.SIGINT)


@pytest.fixture
def ctrl_c_in_collection(ctrl_c):
    """`ctrl_c_in_collection()` leaves garbage that presses Ctrl-C when the next full collection
    finalises it. The collector is paused, so only the module's own collections do."""
    return PressesCtrlC


@pytest.fixture
def sanitize_lock_of_its_own(monkeypatch):
    """A new lock, of the module's kind, around the host's clean-up: should the test's clean-up
    never return, it holds only this one, and the later tests go on."""
    reentrant = type(threading.RLock())
    kind = reentrant if isinstance(ai._SANITIZE_LOCK, reentrant) else threading.Lock
    monkeypatch.setattr(ai, "_SANITIZE_LOCK", kind())


@pytest.fixture
def reading_in_host(monkeypatch):
    """Reads files in this process, as where no reading process can start, so that a test can
    change what the libraries do."""
    monkeypatch.setattr(ai, "_READING_APART", False)


@pytest.fixture
def log(monkeypatch):
    logger = RecordingLogger()
    monkeypatch.setattr(ai, "logger", logger)
    return logger


@pytest.fixture
def clock(monkeypatch):
    return FastClock(monkeypatch)


@pytest.fixture
def temp_folder(tmp_path_factory, monkeypatch):
    """Stands in for the system's temporary folder."""
    folder = tmp_path_factory.mktemp("temp")
    monkeypatch.setattr(tempfile, "tempdir", str(folder))
    return folder


@pytest.fixture
def server(isolated):
    """The scripted service. It also stands at the addresses of Ollama and Moonshot."""
    with ModelServer() as running:
        os.environ["LIB_AI_OLLAMA_URL"] = running.url
        os.environ["LIB_AI_MOONSHOT_URL"] = running.api_base
        yield running


@pytest.fixture
def chat(server):
    """A real ChatOpenAI client of the scripted service."""
    return ai.create_llm("custom", "test-model", server.api_base, "sk-secret")


@pytest.fixture
def ollama(server):
    """A real Ollama client of the scripted service."""
    return ai.create_llm("ollama", "test-model")


@pytest.fixture
def host_module(monkeypatch):
    """`host_module("lib.x", name=value)` installs a module; without members it removes it."""

    def install(name, **members):
        module = None
        if members:
            module = types.ModuleType(name)
            vars(module).update(members)
        monkeypatch.setitem(sys.modules, name, module)

    return install
