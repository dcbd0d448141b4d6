import gc
import os
import sys
import threading
import time
import weakref
from concurrent.futures import ThreadPoolExecutor

import httpx
import openai
import pytest

from fakes.host import within
from fakes.model_server import LOOPBACK_CERTIFICATE, TRICKLE, Tunnel
from lib import ai

BASE = "http://127.0.0.1:1/v1"


@pytest.fixture(autouse=True)
def no_clients_yet(monkeypatch):
    monkeypatch.setattr(ai, "_thread_local", threading.local())


def test_one_client_for_each_key_and_address(log):
    services = [("a", BASE), ("b", BASE), ("a", BASE + "2")]
    clients = [ai._get_thread_local_client(*service) for service in services * 2]
    assert clients[:3] == clients[3:] and len(set(clients)) == 3
    name = threading.current_thread().name
    assert log.lines == [("debug", f"🔧 为线程 {name} 创建新的 OpenAI 客户端")] * 3
    assert (clients[0].timeout, clients[0].max_retries) == (httpx.Timeout(60, connect=10), 1)


def test_another_thread_has_its_own_client_until_it_ends():
    mine = ai._get_thread_local_client("a", BASE)
    with ThreadPoolExecutor(1) as pool:
        theirs = weakref.ref(pool.submit(ai._get_thread_local_client, "a", BASE).result())
        assert theirs()._client is not mine._client
    gc.collect()
    assert theirs() is None


def test_a_failed_creation_is_tried_again(monkeypatch):
    with monkeypatch.context() as without_package:
        without_package.setitem(sys.modules, "openai", None)
        with pytest.raises(ImportError):
            ai._get_thread_local_client("a", BASE)
    assert ai._get_thread_local_client("a", BASE).api_key == "a"


def test_a_trickling_service_costs_a_request_five_minutes(server, clock):
    server.script(TRICKLE)
    client = ai._get_thread_local_client("key", server.api_base)
    started = time.time()
    with pytest.raises(openai.APITimeoutError):
        within(20, client.chat.completions.create, model="m", messages=[])
    assert len(server.requests) == 2
    assert 2 * 300 <= time.time() - started < 2 * 300 + 60


def test_the_time_a_proxy_takes_to_connect_counts_in_the_limit(server, clock):
    os.environ["https_proxy"] = server.url
    os.environ["SSL_CERT_FILE"] = str(LOOPBACK_CERTIFICATE)
    server.script(Tunnel(seconds=250), TRICKLE)
    client = ai._get_thread_local_client("key", "https://127.0.0.1:1/v1").with_options(
        max_retries=0
    )
    started = time.monotonic()
    with pytest.raises(openai.APITimeoutError):
        within(20, client.chat.completions.create, model="m", messages=[])
    assert [request.method for request in server.requests] == ["CONNECT", "POST"]
    assert 300 <= time.monotonic() - started < 300 + 30
