import json
from pathlib import Path

import pytest

from fakes.host import CommonKeepingDots, CommonKeepingSeparators
from fakes.plans import entries_by_category, outline_of, plan_named
from lib import ai

# No keyword fits these, and they are just enough for the model to be asked.
NAMES = [f"n{number}" for number in range(11)]
BY_KEYWORDS = {"其他文件": NAMES}


def grouping(groups):
    return json.dumps({"aggregation_plan": groups})


def aggregated(names, client, **options):
    plan = ai.intelligent_aggregate_categories(plan_named(*names), client, **options)
    return entries_by_category(plan)


@pytest.mark.parametrize(
    ("language", "groups"),
    [
        ("English", {"Documents": ["Photo Guide"], "Office Files": ["CROSSWORD"]}),
        ("English", {"Other Files": ["Doc", "报告"], "Financial": ["Bills"]}),
        ("english", {"文档资料": ["视频教程"], "办公文件": ["ppt"], "其他文件": ["Photos"]}),
    ],
)
def test_keyword_rules_apply_above_the_target(language, groups):
    names = sum(groups.values(), [])
    plan = plan_named(*names)
    assert ai.simple_aggregate_categories(plan, len(names), language) is plan
    assert entries_by_category(ai.simple_aggregate_categories(plan, 1, language)) == groups


@pytest.mark.parametrize("plan", [{}, {"categories": None}, plan_named()])
def test_an_empty_plan_is_returned_in_silence(plan, chat, log):
    assert ai.intelligent_aggregate_categories(plan, chat) is plan
    assert not log.lines


def test_the_model_is_spared_when_the_predefined_categories_come_close(chat, server, log):
    result = aggregated(["合同", "报告", *NAMES[:9]], chat)
    assert list(result) == ["文档资料", *NAMES[:9]]
    assert log.at("info")[-2:] == [
        "预定义规则聚合后类别数量: 10",
        "当前类别数量(10)未达到聚合阈值(10)，无需进一步聚合",
    ]
    assert not server.requests


def test_without_a_model_the_keywords_decide(log):
    assert aggregated(NAMES, None) == BY_KEYWORDS
    assert log.at("warning") == ["未提供LLM模型，使用简单聚合方式"]


@pytest.mark.parametrize("language", ["Chinese", "English"])
def test_the_prompt_on_the_wire(language, chat, server):
    aggregated(["甲{}", "乙", "丙"], chat, max_categories=0, language=language)
    expected = Path(__file__).with_name(f"prompt_{language.lower()}.txt")
    assert server.requests[0].messages == [expected.read_text(encoding="utf-8")]


@pytest.mark.parametrize("kind", ["chat", "ollama"])
@pytest.mark.parametrize("groups", [{"Work": NAMES[1:]}, [["Work", NAMES[1:]]]])
def test_the_models_groups_become_main_categories(kind, groups, request, server):
    server.script(f"方案如下：\n```json\n{grouping(groups)}\n```")
    plan = ai.intelligent_aggregate_categories(plan_named(*NAMES), request.getfixturevalue(kind))
    assert outline_of(plan) == {
        "n0": {"general": ["n0"]},
        "Work": {name: [name] for name in NAMES[1:]},
    }


def test_batches_add_to_each_others_groups_and_fail_alone(chat, server, log):
    names = [f"n{number}" for number in range(101)]
    server.script(grouping({"Work": names[:50]}), 401, grouping({"Work": "n100"}))
    result = aggregated(names, chat)
    assert result.pop("Work") == [*names[:50], "n100"]
    assert list(result) == names[50:100]
    assert f"\n{', '.join(names[50:100])}\n" in server.requests[1].prompt
    assert "处理第 3/3 批类别" in log.at("info")


def test_the_models_names_are_made_safe_as_folder_names(chat, server):
    server.script(grouping({"../x": NAMES[:5], "..\\x": NAMES[5:10], "..": ["n10"]}))
    assert aggregated(NAMES, chat) == {"_x": NAMES[:10], "n10": ["n10"]}


@pytest.mark.parametrize("name", ["..", ".", " .. ", "../"])
def test_a_name_of_no_folder_is_dropped_where_the_host_lets_dots_through(
    name, chat, server, host_module
):
    host_module("lib.common", Common=CommonKeepingDots)
    server.script(grouping({name: NAMES[:5], "Work": NAMES[5:]}))
    assert aggregated(NAMES, chat) == {**{kept: [kept] for kept in NAMES[:5]}, "Work": NAMES[5:]}


@pytest.mark.parametrize("name", ["../x", "a/b", "a\\b", "C:x", "/abs"])
def test_a_name_that_leads_elsewhere_is_dropped_where_the_host_lets_separators_through(
    name, chat, server, host_module
):
    host_module("lib.common", Common=CommonKeepingSeparators)
    server.script(grouping({name: NAMES[:5], "Work": NAMES[5:]}))
    assert aggregated(NAMES, chat) == {**{kept: [kept] for kept in NAMES[:5]}, "Work": NAMES[5:]}


def test_names_that_the_host_cannot_clean_are_not_used(chat, server, host_module, log):
    host_module("lib.common")
    server.script(grouping({"../x": NAMES}))
    assert aggregated(NAMES, chat) == BY_KEYWORDS
    assert log.at("error")[0].startswith("智能聚合过程中出错: ")


@pytest.mark.parametrize(
    ("answer", "level", "line"),
    [
        (401, "warning", "第 1 批LLM调用异常，跳过此批次聚合: "),
        ("抱歉", "warning", "第 1 批未能从LLM响应中提取JSON格式"),
        ("{} 或 {}", "warning", "第 1 批解析LLM响应JSON失败: "),
        ('{"Work": ["n0"]}', "warning", "第 1 批LLM响应格式不正确，缺少aggregation_plan字段"),
        (grouping({}), "warning", "未能获取有效的聚合方案，使用简单聚合方式"),
        (grouping(None), "error", "处理第 1 批类别时出错: "),
        (grouping({"Work": None}), "error", "智能聚合过程中出错: "),
        (grouping({"Work": [["n0"]]}), "error", "智能聚合过程中出错: "),
    ],
)
def test_after_a_useless_answer_the_keywords_decide(answer, level, line, chat, server, log):
    server.script(answer)
    assert aggregated(NAMES, chat) == BY_KEYWORDS
    assert log.at(level)[0].startswith(line)


def test_the_stand_in_model_merges_and_aggregates():
    model = ai.create_llm("builtin")
    merged = ai.merge_similar_categories(plan_named("财务", "发票", "备份"), llm=model)
    assert entries_by_category(merged) == {"财务": ["财务", "发票"], "备份": ["备份"]}
    result = aggregated(["Lease", "Legal", "甲"], model, max_categories=0, language="English")
    assert result == {"Legal": ["Lease", "Legal"], "Miscellaneous": ["甲"]}
