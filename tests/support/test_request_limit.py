"""The limit on the whole of each request, against the clock that it runs on."""

import time

import httpx
import openai
import pytest

from fakes.host import within
from fakes.model_server import TRICKLE
from lib import ai

# A reply that no client reads at one go, so that it reads again after the clock was set.
REPLY = "hello " * 20000


def ask_recogniser(server, _):
    client = ai._get_thread_local_client("k", server.api_base)
    return client.chat.completions.create(model="m", messages=[]).choices[0].message.content


def ask_llava(server, folder):
    picture = folder / "picture.png"
    picture.write_bytes(b"\x89PNG")
    return ai.recognize_image_with_llava(str(picture), len(REPLY))


# Each kind of HTTP client that the module makes, asking the scripted service for one reply.
ASK = {
    "chat": lambda server, _: (
        ai.create_llm("custom", "m", server.api_base, "k").invoke("hi").content
    ),
    "ollama": lambda server, _: ai.create_llm("ollama", "m").invoke("hi"),
    "recogniser": ask_recogniser,
    "llava": ask_llava,
}


@pytest.mark.parametrize("client", ASK)
def test_setting_the_system_clock_on_fails_no_healthy_request(client, server, clock, tmp_path):
    server.script(lambda request: clock.step_wall_clock(3600) or REPLY)
    assert within(20, ASK[client], server, tmp_path) == REPLY


def test_setting_the_system_clock_back_stretches_no_limit(server, clock):
    server.script(lambda request: clock.step_wall_clock(-3600) or TRICKLE)
    client = ai.create_llm("custom", "m", server.api_base, "k")
    started = time.monotonic()
    with pytest.raises(openai.APITimeoutError):
        within(20, client.invoke, "hi")
    assert len(server.requests) == 2
    assert 2 * 120 <= time.monotonic() - started < 2 * 120 + 30


def test_a_read_whose_time_out_a_library_replaced_keeps_to_the_limit(
    server, clock, log, tmp_path, monkeypatch
):
    send = httpx.HTTPTransport.handle_request

    def send_with_a_read_time_out_of_its_own(transport, request):
        request.extensions["timeout"] = {**request.extensions["timeout"], "read": 1000.0}
        return send(transport, request)

    monkeypatch.setattr(httpx.HTTPTransport, "handle_request", send_with_a_read_time_out_of_its_own)
    server.script(TRICKLE)
    started = time.monotonic()
    assert within(20, ask_llava, server, tmp_path) == ""
    assert log.at("error") == ["使用LLaVA模型识别图片失败: 请求超过120秒的总时限"]
    assert 120 <= time.monotonic() - started < 120 + 30


# The ways that httpx documents for setting a client's hooks.
HOSTS_HOOKS = {
    "all hooks replaced": lambda client, hook: setattr(client, "event_hooks", {"request": [hook]}),
    "request hooks replaced": lambda client, hook: client.event_hooks.update(request=[hook]),
}


@pytest.mark.parametrize("set_hooks", HOSTS_HOOKS.values(), ids=HOSTS_HOOKS)
def test_a_host_that_sets_the_hooks_of_the_modules_client_keeps_its_limit(set_hooks, server, clock):
    server.script(TRICKLE)
    client = ai._create_thread_safe_http_client()
    seen = []
    set_hooks(client, seen.append)
    started = time.monotonic()
    with pytest.raises(httpx.ReadTimeout, match="^请求超过120秒的总时限$"):
        within(20, client.get, server.url)
    assert len(seen) == 1
    assert 120 <= time.monotonic() - started < 120 + 30
