import pytest

from lib import ai


@pytest.mark.parametrize("kind", ["chat", "ollama"])
def test_the_cleaned_answer_comes_back_unchecked(kind, request, server):
    server.script("1. 财务\n理由")
    client = request.getfixturevalue(kind)
    assert ai.safe_match_existing_categories("正文", ["合同"], client) == "财务"


@pytest.mark.parametrize(
    ("filename", "switches", "shown"),
    [
        ("a.pdf", None, "X"),
        ("a.pdf", {"filename": True}, "文件名：a.pdf\n\nX"),
        ("a.pdf", {"filename": True, "content": False}, "文件名：a.pdf"),
        (None, {"filename": True, "content": False}, "X"),
    ],
)
def test_reference_items_choose_what_the_model_sees(filename, switches, shown, chat, server):
    ai.match_existing_categories("X", ["甲", "乙"], chat, "", filename, switches)
    assert server.requests[0].messages[1] == f"分析信息：\n{shown}\n\n可选的分类列表：\n甲\n乙"


@pytest.mark.parametrize(
    ("content", "categories", "answer", "line"),
    [
        ("", ["a"], "a", "警告：没有提供有效的分析内容，无法进行匹配"),
        ("X", ["a"], 429, "匹配分类时遇到速率限制错误，重试失败: "),
        ("X", ["a"], 401, "匹配分类时出错: "),
        ("X", [1], "1", "匹配分类时出错: "),
    ],
)
def test_a_failure_is_no_match(content, categories, answer, line, chat, server, clock, log):
    server.script(answer)
    assert ai.match_existing_categories(content, categories, chat, language="English") == "No Match"
    assert log.lines[-1][1].startswith(line)
