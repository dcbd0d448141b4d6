import pytest

from fakes.host import run_host
from lib import ai


@pytest.mark.parametrize(
    ("first", "second", "distance"),
    [
        ("", "", 0),
        ("", "abc", 3),
        ("flaw", "lawn", 2),
        ("kitten", "sitting", 3),
        ("ab", "ba", 2),
        ("A", "a", 1),
        ("报告😀", "报告\udc80", 1),
        (["annual", "report"], ("report",), 1),
        pytest.param("ab" * 600, "ba" * 600, 2, id="long enough to release the GIL"),
    ],
)
def test_edit_distance(first, second, distance):
    assert ai.levenshtein_distance(first, second) == distance
    assert ai.levenshtein_distance(s1=second, s2=first) == distance


@pytest.mark.parametrize(
    ("first", "second", "similar"),
    [
        ("报告", "年度报告2023", True),
        ("A_b-C", "a b c", True),
        ("ΟΣ", "οσ", True),
        ("ＡＢ", "AB", False),
        ("Photography", "Photos", True),
        ("abc", "abd", False),
        ("文档资料", "文件资料", True),
        ("abcdefghij", "xyzdefghij", True),
        ("abcdefghij", "xyzwefghij", False),
        ("---", "报告", False),
        ("---", "（）", False),
        ("---", "---", True),
    ],
)
def test_similarity_by_spelling(first, second, similar):
    assert ai.are_categories_similar_simple(first, second) is similar
    assert ai.are_categories_similar_simple(second, first) is similar


@pytest.mark.parametrize(
    ("reply", "similarity"),
    [
        (" 0.75\n", 0.75),
        ("相似度：1.2", 1.0),
        ("0.", 0.0),
        ("０.５", 0.5),
        ("类别1和类别2的相似度为0.6", 0.6),
        ("属于同一类别1.0", 1.0),
        ("20%", 0.2),
        ("约 62.5 ％", 0.625),
        ("<think>先看第 1 个\n再看第 2 个</think>0.3", 0.3),
    ],
)
def test_the_number_in_a_reply_is_kept_for_any_threshold(reply, similarity, chat, server):
    server.script(reply)
    assert ai.are_categories_similar("Foo", "bar", chat, similarity)
    assert not ai.are_categories_similar("BAR", "foo", chat, similarity + 0.001)
    assert len(server.requests) == 1


def test_a_plain_text_reply_counts(ollama, server):
    server.script("0.8", "0.79")
    assert ai.are_categories_similar("图片", "照片", ollama)
    assert not ai.are_categories_similar("文档资料", "文件资料", ollama)


def test_the_prompt_carries_the_names_unchanged(chat, server):
    ai.are_categories_similar("Z{cat2}", "A}", chat)
    assert server.requests[0].messages == [
        "你是一个专业的文档分类专家。请判断两个类别名称是否表示相似的概念，可以合并为同一类别。\n"
        "            \n"
        "只返回一个数字，表示相似度，范围从0到1：\n"
        "- 1表示完全相同或极其相似，可以合并\n- 0表示完全不同，无法合并\n- 中间值表示部分相似\n\n"
        "不要解释原因，只返回一个数字。",
        "类别1: Z{cat2}\n类别2: A}\n\n这两个类别的相似度是多少？只返回一个0到1之间的小数。",
    ]


@pytest.mark.parametrize(
    ("first", "second", "verdicts"),
    [
        ("PDF文档", "pdf文档", [True, True]),
        ("报告", "年度报告", [True, False]),  # The second time, 0.9 meets the threshold.
        ("", "报告", [False, False]),
        ("a-b", "-", [False, False]),
        ("-", "-", [True, True]),
    ],
)
def test_plain_cases_need_no_model(first, second, verdicts, chat, server):
    assert [ai.are_categories_similar(first, second, chat, 0.95) for _ in verdicts] == verdicts
    assert not server.requests


@pytest.mark.parametrize(
    ("answer", "level", "line"),
    [
        (" 类别1与类别2相似\n", "warning", "无法从LLM响应中提取相似度值: 类别1与类别2相似"),
        (401, "error", "使用LLM判断类别相似性时出错: Error code: 401"),
    ],
)
def test_without_a_number_the_spelling_decides_for_good(answer, level, line, chat, server, log):
    server.script(answer)
    for _ in range(2):
        assert ai.are_categories_similar("Work-Notes", "work notes", chat)
        assert not ai.are_categories_similar("图片", "照片", chat)
    assert len(server.requests) == 2
    assert log.at(level)[0].startswith(line)


def test_the_cache_is_an_empty_dict_from_the_import_on():
    program = """
        from lib import ai
        cache = vars(ai).get("_similarity_cache")
        print(type(cache).__name__, len(cache))
    """
    assert run_host(program).stdout.split() == ["dict", "0"]
