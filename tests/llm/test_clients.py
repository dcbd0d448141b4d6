import os
import socket
import threading
import time
from unittest.mock import Mock

import httpx
import langchain_ollama
import openai
import pytest

from fakes.host import within
from fakes.model_server import LOOPBACK_CERTIFICATE, REDIRECT, STALL, TRICKLE, Tunnel
from lib import ai


@pytest.mark.parametrize(
    ("arguments", "message"),
    [
        (["OpenAI"], "不支持的LLM类型: OpenAI"),
        ([None], "不支持的LLM类型: None"),
        (["custom", "model", ""], "使用custom类型时必须提供api_base"),
        (["builtin"], "内置本地模型未加载或不可用: "),
        (["custom", "model", "builtin://local"], "内置本地模型未加载或不可用: "),
    ],
)
def test_settings_that_give_no_client(arguments, message, host_module):
    host_module("lib.local_model")
    with pytest.raises(ValueError, match=f"^{message}"):
        ai.create_llm(*arguments)


def test_the_openai_kind_ignores_a_given_endpoint(server):
    os.environ["OPENAI_BASE_URL"] = server.api_base
    ai.create_llm("openai", "model", "http://127.0.0.1:1", "sk-secret", 1).invoke("hello")
    (request,) = server.requests
    assert request.headers["Authorization"] == "Bearer sk-secret"
    assert (request.json["model"], request.json["temperature"]) == ("model", 1.0)


def test_the_ollama_kind_streams_from_the_configured_server(server, capsys, monkeypatch):
    limits = []
    send = httpx.HTTPTransport.handle_request

    def send_and_note_the_limits(transport, request):
        limits.append(dict(request.extensions["timeout"]))
        return send(transport, request)

    monkeypatch.setattr(httpx.HTTPTransport, "handle_request", send_and_note_the_limits)
    server.script("hello there")
    client = ai.create_llm("ollama", "test-model", "http://127.0.0.1:1", "sk-secret", 1)
    assert ai.Ollama is langchain_ollama.OllamaLLM and isinstance(client, ai.Ollama)
    assert client.invoke("hi") == "hello there"
    assert capsys.readouterr().out == "hello there"
    (request,) = server.requests
    assert (request.path, request.json["prompt"]) == ("/api/generate", "hi")
    assert (request.json["model"], request.json["options"], request.json["stream"]) == (
        "test-model",
        {"temperature": 1.0},
        True,
    )
    assert "sk-secret" not in str(request.headers)
    assert limits == [dict.fromkeys(["connect", "read", "write", "pool"], 600)]


@pytest.mark.parametrize(
    ("endpoint", "proxy"),
    [
        ("http://localhost:11434/v1", "http://127.0.0.1:11434"),
        ("http://127.0.0.1:11434/v1", "http://127.0.0.1:11434"),
        ("localhost:11434/v1", None),
        ("http://127.0.0.1:8000/v1", None),
    ],
)
def test_an_endpoint_on_the_ollama_port_sets_the_proxy_variables(endpoint, proxy):
    del os.environ["LIB_AI_OLLAMA_URL"]
    ai.create_llm("custom", "model", endpoint, "key")
    assert os.environ.get("http_proxy") == os.environ.get("https_proxy") == proxy


def test_whether_an_empty_key_will_do_is_for_the_users_own_server_to_say(server):
    os.environ["OPENAI_API_KEY"] = "sk-secret"
    server.script(401, "hello")
    assert [ai.test_custom_api(server.api_base, "")[0] for _ in range(2)] == [False, True]
    assert ai.create_llm("custom", "model", server.api_base, "").invoke("hi").content == "hello"
    assert not any("sk-secret" in str(request.headers) for request in server.requests)


def test_a_stalling_server_runs_into_the_read_limit(server, monkeypatch):
    limits = []
    send = httpx.HTTPTransport.handle_request

    def send_in_a_hurry(transport, request):
        limits.append(dict(request.extensions["timeout"]))
        request.extensions["timeout"]["read"] = 0.05
        return send(transport, request)

    monkeypatch.setattr(httpx.HTTPTransport, "handle_request", send_in_a_hurry)
    server.script(STALL)
    assert ai.test_custom_api(server.api_base, "key") == (False, "Request timed out.")
    assert limits == [{"connect": 10, "read": 30, "write": 10, "pool": 10}] * 2


# The chat client opens a connection for each request; the Ollama client keeps its connection.
@pytest.mark.parametrize(
    ("kind", "seconds", "connections"), [("custom", 120, 3), ("ollama", 600, 1)]
)
def test_a_request_has_its_whole_time_however_long_ago_its_connection_opened(
    kind, seconds, connections, server, clock
):
    server.keep_alive = True
    server.script(lambda request: clock.advance(seconds - 10) or "hello")
    client = ai.create_llm(kind, "test-model", server.api_base, "key")
    for _ in range(3):
        reply = client.invoke("hi")
        assert getattr(reply, "content", reply) == "hello"
    assert len({request.port for request in server.requests}) == connections
    if kind == "ollama":
        client._client.close()  # Else its connection stays open, to be used again.


def test_a_request_through_a_proxy_of_the_environment_has_its_limit_too(server, clock):
    os.environ["http_proxy"] = server.url
    server.script(TRICKLE)
    client = ai.create_llm("ollama", "test-model")
    started = time.time()
    with pytest.raises(httpx.ReadTimeout, match="^请求超过600秒的总时限$"):
        within(20, client.invoke, "hi")
    assert server.requests[0].path.startswith("http://")  # The form in which a proxy is asked.
    assert 600 <= time.time() - started < 600 + 30


def test_the_redirects_of_an_ollama_request_share_its_limit(server, clock):
    server.script(lambda request: clock.advance(45) or REDIRECT)
    client = ai.create_llm("ollama", "test-model")
    started = time.monotonic()
    with pytest.raises(httpx.TimeoutException, match="^请求超过600秒的总时限$"):
        within(20, client.invoke, "hi")
    assert len(server.requests) == 14  # The last of them took the 600th second.
    assert 600 <= time.monotonic() - started < 600 + 45


@pytest.mark.filterwarnings("error::RuntimeWarning")
def test_a_hung_classification_loses_its_connection(chat, clock, log):
    clock.shorten_waits({60: 0.01})
    with (lock := threading.Lock()), pytest.raises(TimeoutError):
        ai._classify_with_hard_timeout(lock.acquire, llm_to_close=chat, blocking=True)
    assert chat.root_client.is_closed()
    assert log.at("info") == ["🔌 已强制关闭LLM的HTTP客户端"]


def test_a_connection_that_will_not_close_is_only_logged(log):
    client = Mock(**{"client._client.close.side_effect": OSError("stuck")})
    ai._force_close_llm_client(client)
    ai._force_close_llm_client(object())
    client.async_client._client.close.assert_called_once_with()
    assert log.lines == [("warning", "关闭HTTP客户端时出错: stuck")]


def test_probing_an_endpoint(server, log):
    location = server.url.removeprefix("http://")
    assert ai.check_network_connectivity(f"http://{location}/v1", 7) is True
    assert socket.getdefaulttimeout() == 7
    for endpoint in ("https://127.0.0.1:1", "http://127.0.0.1:port", "http://[", "no url"):
        assert ai.check_network_connectivity(endpoint) is False
    assert log.at("info") == [f"API服务器连接正常: {location}"]
    assert [line.split(":")[0] for line in log.at("warning")] == [
        *["API服务器连接失败"] * 2,
        "网络连接检查失败",
        "API服务器连接失败",
    ]
    assert not server.requests


@pytest.mark.parametrize(
    ("timeout", "message"),
    [
        (0, "超时时间必须是正数秒: 0"),
        (-1, "超时时间必须是正数秒: -1"),
        (2**53, f"超时时间不能超过{threading.TIMEOUT_MAX}秒: {2**53}"),
        (2**70, f"超时时间不能超过{threading.TIMEOUT_MAX}秒: {2**70}"),
    ],
)
def test_a_time_out_that_no_socket_takes_is_refused_and_changes_nothing(
    timeout, message, server, log
):
    socket.setdefaulttimeout(5)
    with pytest.raises(ValueError, match=f"^{message}$"):
        ai.check_network_connectivity(server.api_base, timeout)
    assert socket.getdefaulttimeout() == 5
    assert log.lines == []


def test_the_longest_time_out_probes_as_any_other(server):
    assert ai.check_network_connectivity(server.api_base, int(threading.TIMEOUT_MAX)) is True


def test_probing_the_internet(server, log):
    os.environ["LIB_AI_PROBE_URL"] = server.url
    server.script("up", 503)
    assert [ai.check_network_connectivity(), ai.check_network_connectivity("")] == [True, False]
    assert log.at("warning") == ["网络连接检查失败: HTTP Error 503: Service Unavailable"]


# The proxy's answer to CONNECT takes `head` seconds.
@pytest.mark.parametrize(
    ("timeout", "head", "reachable"), [(10, 3, True), (5, 3600, False), (10, 3600, False)]
)
def test_probing_the_internet_through_a_proxy_takes_at_most_its_time_out(
    timeout, head, reachable, server, clock, log
):
    os.environ["https_proxy"] = server.url
    os.environ["SSL_CERT_FILE"] = str(LOOPBACK_CERTIFICATE)
    os.environ["LIB_AI_PROBE_URL"] = "https://127.0.0.1:1"
    server.script(Tunnel(seconds=head), "up")
    started = time.monotonic()
    assert within(20, ai.check_network_connectivity, None, timeout) is reachable
    assert [request.method for request in server.requests] == ["CONNECT", "GET"][: 1 + reachable]
    if not reachable:
        assert timeout <= time.monotonic() - started < timeout + 30
        assert log.at("warning") == [f"网络连接检查失败: 请求超过{timeout}秒的总时限"]


def test_an_unreachable_endpoint_still_gives_a_client_and_no_secret_is_logged(log):
    endpoint = "http://user:pass@word@127.0.0.1:1/v1"
    assert (
        ai.create_robust_llm("custom", "m", endpoint, "sk-secret", max_retries=3).max_retries == 3
    )
    assert log.at("warning")[1] == "API服务器连接异常，可能会影响处理效果"
    assert not ai.test_custom_api(endpoint, "sk-secret")[0]
    assert not ai.check_network_connectivity(endpoint.replace(":1/", "：1/"))
    assert "API地址=http://127.0.0.1:1/v1" in log.text
    assert not any(secret in log.text for secret in ("user", "pass", "word", "sk-secret"))


@pytest.mark.parametrize("max_retries", [0, 3])
def test_a_robust_client_retries_as_often_as_it_was_told(max_retries, server, clock):
    server.script(503)
    client = ai.create_robust_llm("custom", "m", server.api_base, "k", max_retries=max_retries)
    with pytest.raises(openai.InternalServerError):
        client.invoke("hi")
    assert (client.max_retries, len(server.requests)) == (max_retries, max_retries + 1)
