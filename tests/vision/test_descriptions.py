"""Images described by an online vision model and by LLaVA."""

import base64
import threading
import time
from pathlib import Path

import pytest
from PIL import Image

from fakes.host import within
from fakes.model_server import DROP, GARBAGE, STALL, TRICKLE
from lib import ai


def ask_online(image, server, **options):
    return ai.recognize_image_with_online_model(
        image, "sk-secret", server.api_base, "eyes", **options
    )


def test_the_online_model_is_sent_the_compressed_image(image, server, log):
    Image.linear_gradient("L").resize((1100, 20)).save(image)
    server.script(" 一只猫在窗台上")
    assert ask_online(image, server, max_chars=4) == " 一只猫"

    (request,) = server.requests
    question = request.messages[0][0]
    assert question["type"] == "text" and question["text"].startswith("请分析这张图片并回答：1.")
    jpeg = base64.b64encode(ai.compress_image_for_api(image, 1024, 70)).decode()
    picture = {"type": "image_url", "image_url": {"url": "data:image/jpeg;base64," + jpeg}}
    assert request.json == {
        "model": "eyes",
        "messages": [{"role": "user", "content": [question, picture]}],
        "max_tokens": 500,
    }
    assert "🤖 在线模型 eyes 识别成功，内容长度: 8 字符" in log.at("info")
    assert "sk-secret" not in log.text


@pytest.mark.parametrize(
    ("answer", "requests"), [(401, 1), (500, 2), (GARBAGE, 1), (None, 1), ({"choices": []}, 1)]
)
def test_a_failing_online_model_gives_no_text(answer, requests, image, server, log):
    server.script(answer)
    assert ask_online(image, server) == ""
    assert log.at("error")[0].startswith("❌ 在线模型 eyes 识别失败: ")
    assert len(server.requests) == requests


def test_llava_is_sent_the_file_as_it_is(image, server):
    server.script(" 一只猫在窗台上")
    assert ai.recognize_image_with_llava(image, 4) == " 一只猫"
    (request,) = server.requests
    assert request.path == "/api/generate"
    assert request.prompt.startswith("请详细描述这张图片的内容")
    assert list(request.json.items()) == [
        ("model", "llava"),
        ("prompt", request.prompt),
        ("images", [base64.b64encode(Path(image).read_bytes()).decode()]),
        ("stream", False),
    ]


@pytest.mark.parametrize("answer", [404, GARBAGE, DROP, STALL, b"[]", None])
def test_a_failing_llava_gives_no_text(answer, image, server, log, monkeypatch):
    if answer is STALL:
        monkeypatch.setenv("LIB_AI_LLAVA_TIMEOUT", "0.05")
    server.script(answer)
    assert ai.recognize_image_with_llava(image) == ""
    assert log.at("error")[0].startswith("使用LLaVA模型识别图片失败: ")


@pytest.mark.parametrize(
    ("setting", "error"),
    [
        ("0", "超时时间必须是正数秒: 0.0"),
        ("-1", "超时时间必须是正数秒: -1.0"),
        ("nan", "超时时间必须是正数秒: nan"),
        ("inf", f"超时时间不能超过{threading.TIMEOUT_MAX}秒: inf"),
        ("1e30", f"超时时间不能超过{threading.TIMEOUT_MAX}秒: 1e+30"),
        ("ten", "could not convert string to float: 'ten'"),
        (str(threading.TIMEOUT_MAX), None),
    ],
)
def test_a_llava_time_out_that_no_socket_takes_is_refused(
    setting, error, image, server, log, monkeypatch
):
    monkeypatch.setenv("LIB_AI_LLAVA_TIMEOUT", setting)
    server.script("一只猫")
    assert ai.recognize_image_with_llava(image) == ("" if error else "一只猫")
    assert log.at("error") == ([f"使用LLaVA模型识别图片失败: {error}"] if error else [])
    assert len(server.requests) == (0 if error else 1)


def test_a_trickling_llava_costs_a_description_no_more_than_its_time_limit(
    image, server, clock, log
):
    server.script(TRICKLE)
    started = time.time()
    assert within(20, ai.recognize_image_with_llava, image) == ""
    assert 120 <= time.time() - started < 120 + 60
    assert log.at("error") == ["使用LLaVA模型识别图片失败: 请求超过120秒的总时限"]


def test_an_empty_answer_is_no_failure(image, server, log):
    server.script({"done": True}, "")
    assert ai.recognize_image_with_llava(image) == ask_online(image, server) == ""
    assert not log.at("error")


def test_nothing_is_sent_for_a_missing_file(tmp_path, server, log):
    missing = str(tmp_path / "missing.png")
    with pytest.raises(FileNotFoundError):
        ai.encode_image_to_base64(missing)
    assert ai.recognize_image_with_llava(missing) == ask_online(missing, server) == ""
    assert len(log.at("error")) == 2
    assert not server.requests and not log.at("debug")
