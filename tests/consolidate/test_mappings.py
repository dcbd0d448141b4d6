import pytest

from fakes.plans import entries_by_category, outline_of, plan_from, plan_named
from lib import ai

OUTLINE = {"Reports": {"Q1": [1], "Q2": [2]}, "Docs": {"Q1": [3], "Reports": [4]}, "Void": {}}


@pytest.mark.parametrize(
    ("mapping", "outline"),
    [
        ({"reports": "Docs", "Docs": "Docs"}, OUTLINE),
        ({"Reports": "Docs"}, {"Docs": {"Reports": [1, 2, 4], "Q1": [3]}, "Void": {}}),
        (
            {"Reports": "Docs", "Docs": "Work", "Void": "Other"},
            {"Docs": {"Reports": [1, 2]}, "Work": {"Docs": [3, 4]}, "Other": {}},
        ),
    ],
)
def test_a_renamed_category_becomes_one_subcategory(mapping, outline, log):
    result = ai.apply_aggregation_mapping(plan_from(OUTLINE), mapping)
    assert repr(outline_of(result)) == repr(outline)  # In this very order.
    assert log.lines == [("info", f"聚合完成，类别数量从 3 减少到 {len(outline)}")]


def test_the_last_listing_counts_and_a_text_is_one_name():
    groups = {"Work": ["A", "B"], "Office": ["B", "invented"], "Home": "AB", "Empty": []}
    result = ai.apply_aggregation_plan(plan_named("A", "B", "AB", "C"), groups)
    assert entries_by_category(result) == {
        "Work": ["A"],
        "Office": ["B"],
        "Home": ["AB"],
        "C": ["C"],
    }


@pytest.mark.parametrize(
    "plan", [{}, {"categories": {"A": {}}}, {"categories": {"A": {"subcategories": {"a": {}}}}}]
)
def test_a_malformed_plan_is_refused_rather_than_emptied(plan):
    with pytest.raises(KeyError):
        ai.apply_aggregation_mapping(plan, {})


@pytest.mark.parametrize(
    ("language", "name", "main_category"),
    [
        ("Chinese", "设计稿", "项目资料"),  # An equal keyword wins over an earlier, contained one.
        ("Chinese", "财务报表", "工作文件"),  # Otherwise the earliest wins.
        ("Chinese", "设计稿件", "创意设计"),  # Listed twice: the first place, the last category.
        ("Chinese", "a", "技术开发"),  # Part of "API".
        ("English", "Certificates", "Personal Files"),
        ("english", "documents", "Documents"),
    ],
)
def test_predefined_main_categories(language, name, main_category, log):
    result = ai.apply_predefined_category_mapping(plan_named(name), language)
    assert outline_of(result) == {main_category: {name: [name]}}
    assert log.lines[:2] == [
        ("debug", f"预定义规则映射: {name} -> {main_category}"),
        ("info", "应用 1 条预定义映射规则"),
    ]


def test_a_plan_that_no_keyword_changes_is_returned_itself(log):
    for plan in ({}, plan_named("其他", "文档资料")):
        assert ai.apply_predefined_category_mapping(plan) is plan
    assert log.lines == [("info", "没有找到可以应用的预定义映射规则")]


@pytest.mark.parametrize(("language", "count"), [("Chinese", 150), ("English", 117)])
def test_the_table_is_whole_and_the_callers_own(language, count):
    ai.get_predefined_category_mapping(language).popitem()[1].clear()
    table = ai.get_predefined_category_mapping(language)
    assert (len(table), sum(map(len, table.values()))) == (10, count)
