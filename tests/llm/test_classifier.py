import pytest

from fakes.model_server import DROP, GARBAGE, classification
from lib import ai

CONTENT = "【文件内容】（最重要参考）\n正文\n\n"
HINTS = "【辅助参考】（权重较低）\n"


def fields(record):
    return record.category, record.subcategory, record.confidence


@pytest.mark.parametrize("kind", ["chat", "ollama"])
def test_classifies_through_a_real_client(kind, request, server, log):
    client = request.getfixturevalue(kind)
    server.script(classification("合同", "采购", 0.8))
    result = ai.safe_classify_document("正文", client)
    assert result == ai.FileClassification(category="合同", subcategory="采购", confidence=0.8)
    assert len(server.requests) == 1
    assert "文件名=None, 分类=合同/采购, 置信度=0.80, 耗时=" in log.text


def test_classifies_through_the_builtin_model():
    model = ai.create_llm("builtin")
    assert ai.safe_classify_document("这是一份合同", model).category == "法务"
    assert ai.safe_match_existing_categories("发票", ["法务", "财务"], model) == "财务"


@pytest.mark.parametrize(
    ("content", "filename", "switches", "shown"),
    [
        ("正文", "a.PDF", None, CONTENT),
        ("正文", "a.PDF", {"size": True, "date": True}, CONTENT),
        (
            "正文",
            "a.PDF",
            {"filename": 1, "type": 1},
            f"{CONTENT}{HINTS}文件名：a.PDF\n文件类型：.pdf\n",
        ),
        ("正文", ".bashrc", {"type": True}, CONTENT),
        (
            "正文",
            "{a}",
            {"content": 0, "filename": 1, "type": 1},
            "【仅根据文件名分类】\n文件名：{a}",
        ),
        ("正文", "a.PDF", {"content": None}, "正文"),
        ("正文", "a.PDF", {"content": False, "type": True}, f"{HINTS}文件类型：.pdf\n"),
        ("", None, None, "文件名：None"),
    ],
)
def test_reference_items_choose_what_the_model_sees(
    content, filename, switches, shown, chat, server
):
    ai.classify_document(content, chat, None, filename, switches)
    request = "请对以下信息进行分类，创建宽泛且通用的类别，避免过度细分：\n\n"
    assert server.requests[0].messages[1] == request + shown


@pytest.mark.parametrize(
    ("typed", "sent"),
    [
        ("按{客户}分类", "按{客户}分类"),
        ("a { b", "a { b"),
        ("a } b {}", "a } b {}"),
        ('{"a": {"b": 1}}', '{"a": {"b": 1}}'),
        ("{{content}} and { {{x}} }}", "{content} and { {x} }"),
        ("<{content}> {{{content}}}", "<正文> {正文}"),
    ],
)
def test_braces_in_the_users_rules(typed, sent, chat, server):
    ai.classify_document("正文", chat, typed, None, {"content": False})
    ai.match_existing_categories("正文", ["甲"], chat, typed + "{categories}")
    classifying, matching = server.requests
    assert f"绝对优先】\n{sent}\n\n要求：" in classifying.messages[0]
    assert matching.messages[1].startswith(f"请按照以下要求进行分类：\n{sent}甲\n\n分析信息：")


@pytest.mark.parametrize(
    ("second", "third", "expected"),
    [
        (
            '{"Category": "合同", "Subcategory": "采购", "Confidence": "0.9"}',
            "",
            ("合同", "采购", 0.9),
        ),
        ('```json\n{"category": "合同", "Description": ""}\n```', "", ("合同", "general", 0.8)),
        ("{}", "", ("文档资料", "general", 0.7)),
        ("[]", '"subcategory": "采购", CATEGORY: "合同", confidence: 95', ("合同", "采购", 95.0)),
        ('{"confidence": "high"}', "no idea", ("文档资料", "general", 0.5)),
        ("no", "confidence: 1.2.3", ("文档资料", "general", 0.3)),
        pytest.param(
            "[" * 50_000, "confidence: " + "9" * 400, ("文档资料", "general", 0.3), id="vast"
        ),
    ],
)
def test_later_strategies_read_what_the_parser_refuses(
    second, third, expected, chat, server, clock
):
    server.script("no JSON here", second, third)
    assert fields(ai.classify_document("正文", chat)) == expected


@pytest.mark.parametrize("confidence", ["NaN", '"inf"', "-1e999"])
def test_a_confidence_that_is_not_finite_counts_as_none(confidence, chat, ollama, server, clock):
    server.script(f'{{"category": "合同", "subcategory": "采购", "confidence": {confidence}}}')
    assert fields(ai.classify_document("正文", chat)) == ("合同", "采购", 0.5)
    assert fields(ai.classify_document("正文", ollama)) == ("文档资料", "general", 0.3)


def test_lone_surrogates_neither_stop_a_request_nor_get_into_a_name(chat, server):
    server.script(
        r'{"category": "\ud83d合同", "subcategory": "采购\ud83d", "confidence": 1}', "\ud83d甲"
    )
    result = ai.classify_document(
        "正\ud800文", chat, "规\udfff则", "a\udce9.pdf", {"filename": True}
    )
    assert fields(result) == ("合同", "采购", 1)
    assert all(text in server.requests[0].prompt for text in ("正文", "\n规则\n", "a.pdf"))
    assert ai.match_existing_categories("正文", ["甲", "caf\udce9"], chat) == "甲"


def test_the_last_strategy_sends_a_short_prompt(chat, server, clock, log):
    server.script("no")
    ai.classify_document("x" * 2500, chat, "my rules", None, {"content": False}, "English")
    system, user = server.requests[2].messages
    assert system.startswith("You are a document classification expert. Please return")
    assert user == "Please classify this document: " + "x" * 1000
    assert clock.sleeps == [1, 2]
    assert [line[:10] for line in log.at("warning")] == ["分类尝试 1 失败:", "分类尝试 2 失败:"]


@pytest.mark.parametrize("failure", [401, 429, GARBAGE, DROP])
def test_a_failing_service_gives_the_default(failure, chat, server, clock, log):
    before = chat.request_timeout, chat.max_retries
    server.script(failure)
    result = ai.classify_document("text", chat, language="English")
    assert fields(result) == ("Documents", "general", 0.3)
    assert (chat.request_timeout, chat.max_retries) == before
    assert log.at("error")[-1].startswith("分类过程出错: ")
    assert ("分类尝试 1 遇到速率限制: " in log.text) == (failure == 429)
    assert "sk-secret" not in log.text


@pytest.mark.parametrize(("length", "seconds"), [(800, 60), (801, 90), (1500, 90), (1501, 120)])
def test_the_time_budget_grows_with_the_text(length, seconds, chat, server):
    server.script(lambda _: classification(f"{chat.request_timeout} {chat.max_retries}"))
    result = ai.classify_document("x" * length, chat, reference_items={"content": False})
    assert result.category == f"{seconds} 3"


def test_ollama_gets_a_second_chance(ollama, server, log):
    server.script("no", "<think>hm</think>" + classification("合同"), "no")
    assert ai.classify_document("正文", ollama).category == "合同"
    log.lines.clear()
    assert ai.classify_document("正文", ollama).confidence == 0.3
    assert [line.split(": ")[0] for line in log.at("error")] == [
        "Ollama完整链式调用失败，尝试直接解析模型输出",
        "JSON解析失败",
        "备用解析方法也失败",
        "Ollama分类过程出错",
    ]


def test_a_custom_prompt_goes_to_the_hosts_priority_classifier(chat, host_module):
    classify = ai.classify_document_with_custom_prompt_priority
    host_module("lib.custom_prompt_priority")
    assert classify("正文", chat, " \n").category == "文档"
    with pytest.raises(ImportError):
        classify("正文", chat, "rules")

    host_module("lib.custom_prompt_priority", classify_with_custom_prompt_priority=dict)
    assert classify("正文", chat, " rules", refined_info={"a": 1}) == {
        "file_path": "unknown_file",
        "content": "正文",
        "llm": chat,
        "custom_prompt": " rules",
        "reference_items": None,
        "existing_categories": None,
        "language": "Chinese",
        "refined_info": {"a": 1},
    }
