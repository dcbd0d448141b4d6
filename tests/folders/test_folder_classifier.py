import threading
from unittest import mock

import pytest

from fakes.model_server import DROP, classification
from lib import ai, local_model


def fields(record):
    return record.category, record.subcategory, record.confidence


def test_structured_output_is_taken_as_it_is(chat, server, clock):
    server.script(429, 429, classification("财务", "发票", 7))
    result = ai.safe_classify_folder("发票", chat)
    assert result == ai.FolderClassification(category="财务", subcategory="发票", confidence=7)
    assert all("response_format" in request.json for request in server.requests)


def test_the_prompt_holds_what_is_given(chat, server):
    switches = {"size": 1, "custom_prompt": "x", "type": False, "content": True}
    ai.classify_folder("{a}", chat, " 按{年份} ", "上/{a}", switches)
    ai.classify_folder("a", chat, " ", "", {"custom_prompt": "x"}, "French")
    full, bare = (request.messages for request in server.requests)
    assert full[0].endswith(
        "过于宽泛的分类\n\n特别注意以下参考维度：size, content\n\n用户自定义要求：按{年份}"
        "\n\n请对以下文件夹进行分类：\n文件夹名称：{a}\n文件夹路径：上/{a}"
    )
    assert full[1] == "请对文件夹 '{a}' 进行分类，并提供JSON格式的结果。"
    assert bare[0].endswith(
        "broad classifications\n\nPlease classify the following folder:\nFolder name: a"
    )


@pytest.mark.parametrize(
    ("reply", "expected"),
    [
        ('好的 ```{"category": "甲", "x": {"y": 1}}```', ("甲", "夹", 0.5)),
        ('{"subcategory": "", "confidence": "0.9"}', ("其他", "", 0.9)),
        ('{"category": "甲", "subcategory": "乙", "confidence": "high"}', ("甲", "乙", 0.5)),
        ("{'subcategory': '乙', 'category': '甲'}", ("甲", "乙", 0.5)),
        ("Subcategory: 乙 \r\nCATEGORY: 甲 丙", ("甲 丙", "乙", 0.5)),
        ("详细子类别：乙\n主要分类：技术文档", ("技术文档", "乙", 0.5)),
        ("类别:\n  甲\n子类别：", ("甲", "夹", 0.5)),
        ("category: \nsubcategory: 乙", ("其他", "夹", 0.5)),
        ("category: ' ', subcategory: 乙", ("其他", "夹", 0.5)),
        ('{"category": "甲", "subcategory": null}', ("甲", "夹", 0.5)),
        ("子类别：乙", ("其他", "夹", 0.5)),
        ("", ("其他", "夹", 0.5)),
    ],
)
def test_a_plain_reply_is_read_when_structured_output_fails(reply, expected, chat, server):
    server.script(400, reply)
    assert fields(ai.classify_folder("夹", chat)) == expected


def test_a_folder_with_an_undecodable_name_is_still_asked_about(chat):
    assert ai.classify_folder("caf\udce9", chat).category == "文档"


def test_a_plain_text_client_is_understood(ollama, server, log):
    server.script(classification("Photos", "Trips", 0.8))
    assert fields(ai.safe_classify_folder("Rome", ollama)) == ("Photos", "Trips", 0.8)
    assert log.at("warning")[0].startswith("结构化输出失败，尝试降级: ")


@pytest.mark.parametrize(("failure", "warning"), [(503, "不支持"), (401, "失败"), (DROP, "失败")])
def test_a_failing_service_gives_the_default(failure, warning, chat, server, clock, log):
    server.script(failure)
    assert fields(ai.classify_folder("a", chat, language="English")) == ("Other", "a", 0.3)
    assert log.at("warning")[0].startswith(f"结构化输出{warning}，")
    assert log.at("error")[0].startswith("文件夹分类失败 a: ")


def test_only_the_builtin_model_has_no_time_limit(clock, log):
    class Model(local_model.LocalModelLLMWrapper):
        def _call(self, *args, **kwargs):
            return classification(threading.current_thread().name)

    clock.shorten_waits({600: 0.05})
    assert ai.safe_classify_folder("a", Model()).category == threading.current_thread().name

    answered = threading.Event()
    record = ai.FolderClassification(category="late", subcategory="", confidence=1)
    slow = mock.Mock()
    slow.with_structured_output().invoke = lambda _: answered.wait() and record
    with pytest.raises(TimeoutError, match="600秒"):
        ai.safe_classify_folder("a", slow)
    answered.set()
    assert log.at("error") == ["函数 _classify_with_timeout 执行超时 (600秒)"]
