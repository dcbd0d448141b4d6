import pytest

from lib import ai


@pytest.mark.parametrize(
    ("reply", "answer"),
    [
        (" \n", ""),
        ("<think>a\nb</think>\n财务<THINKING>c</THINKING>报表", "财务报表"),
        ("<think>open\n财务", "<think>open"),
        ('text\n```json\n{\n"a": 1\n}\n```', '{\n"a": 1\n}'),
        ('```JSON\r\n{"a": 1}```', '{"a": 1}'),
        ('```json{"a": 1}', '{"a": 1}'),
        ("```text\n会议纪要\n```", "会议纪要"),
        ("```Finance\n```", "Finance"),
        ("```\nFinance\nbecause```", "Finance"),
        ('{"a": 1}\nmore', '{"a": 1}\nmore'),
        ('prose\n{"a": 1}', "prose"),
        ("1. 合同文件", "合同文件"),
        ("- '财务", "'财务"),
        ("\"'发票'\"", "发票"),
        ("结果: 财务\n理由：…", "财务"),
        ("输出：文件名：x", "x"),
        ("new filename：Report", "Report"),
        ("Suggested Filename: a filename: b", "b"),
        ("File: Output: x", "Output: x"),
    ],
)
def test_a_reply_is_cleaned_to_its_answer(reply, answer):
    assert ai.clean_llm_response(reply) == answer


@pytest.mark.parametrize("tag", ["<think>", "<thinking>"])
def test_a_model_stuck_on_an_opening_tag_does_not_hang_the_host(tag):
    stuck = tag * 300_000  # Many minutes of work, if the search began again at each tag.
    assert ai.clean_llm_response(f"<think>a</think>{stuck}") == stuck


@pytest.mark.parametrize(
    "name",
    [
        "3D打印模型",
        "2024年报告",
        "01_合同",
        "2024-01-05 会议纪要",
        "123",
        "3.14",
        "The filename: x",
    ],
)
def test_cleaning_does_not_cut_into_a_name(name):
    assert ai.clean_llm_response(name) == name
