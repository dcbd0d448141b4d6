import copy

import pytest

from lib import ai


def category(**file_counts):
    return {"subcategories": {name: {"files": [name] * n} for name, n in file_counts.items()}}


def with_files(counts):
    return {name: category(general=count) for name, count in counts.items()}


@pytest.mark.parametrize(
    ("name", "core", "synonym"),
    [
        ("文件", "文件", None),
        ("图片素材文件", "图片", "png"),
        ("图片文件类", "图片文件", "png"),
        ("PDF Documents", "pdf", "pdf"),
        ("Excel 表格", "excel表格", "xls"),
        ("文本资料", "文本", "txt"),
        ("project_files", "project", None),
        (" My-Photos ", "myphotos", None),
        ("其他文档", "其他", None),
        ("其他视频", "视频", "mp4"),
        ("Other Documents", "", None),
    ],
)
def test_core_words_and_synonym_groups(name, core, synonym):
    assert ai._extract_category_core(name) == core
    group = next((group for group in ai._FILE_TYPE_SYNONYMS if synonym in group), None)
    assert ai._get_synonym_group(name) is group


@pytest.mark.parametrize(
    ("name", "existing", "chosen"),
    [
        ("PNG", with_files({"图片": 1, "照片": 3}), "照片"),
        ("PNG", with_files({"图片": 2, "照片": 2}), "图片"),
        ("PNG", {"图片": {"files": [1]}, "照片": {"files": [1, 2]}}, "照片"),
        ("PNG", {"图片": [], "照片": {}}, "照片"),
        ("PNG", {"图片": []}, "PNG"),
        ("图片", with_files({"照片": 3, "图片": 1}), "图片"),
        ("other  files", {"Other Files": {}}, "Other Files"),
        ("Other Documents", {"其他": {}, "other files": {}}, "Other Documents"),
        ("书类", {"书": {}}, "书"),
        ("财务报表", {"财务": {}}, "财务"),
        ("财务", {"财务报表": {}}, "财务报表"),
        ("书", {"书籍": {}}, "书"),
        (" ", {"": {}}, " "),
    ],
)
def test_a_name_is_folded_onto_the_heaviest_that_means_the_same(name, existing, chosen, log):
    assert ai._match_existing_category(name, existing) == chosen
    assert log.at("info") == [f"分类名归一化: '{name}' -> '{chosen}'"] * (chosen != name)


@pytest.mark.parametrize(
    ("before", "after"),
    [
        ({"PNG": 2, "合同": 1, "图片": 3}, {"图片": 5, "合同": 1}),
        ({"PNG": 2, "图片": 2}, {"PNG": 4}),
        ({"图片资料": 2, "图片": 3, "图片素材": 1}, {"图片": 6}),
        ({"合同": 3, "合同模板": 5, "合同扫描件": 6}, {"合同扫描件": 9, "合同模板": 5}),
        ({"合同": 3, "合同模板": 5, "合同扫描件": 1}, {"合同模板": 9}),
        ({"Other Files": 1, "other files": 1}, {"Other Files": 1, "other files": 1}),
    ],
)
def test_the_final_merge_folds_lighter_categories_into_heavier_ones(before, after):
    plan = {"categories": with_files(before), "unclassified": ["kept"]}
    assert ai._post_merge_categories(plan) is plan
    assert plan == {"categories": with_files(after), "unclassified": ["kept"]}
    assert list(plan["categories"]) == list(after)


def test_subcategories_are_united_only_when_some_category_is_merged(log):
    plan = {"categories": {"合同": category(General=1, general=1), "PNG": category(风景=1)}}
    assert ai._post_merge_categories(copy.deepcopy(plan)) == plan
    assert not log.lines

    plan["categories"]["图片"] = category(人物=1, 风景照=1)
    assert ai._post_merge_categories(plan)["categories"] == {
        "合同": {"subcategories": {"General": {"files": ["General", "general"]}}},
        "图片": {
            "subcategories": {"风景": {"files": ["风景", "风景照"]}, "人物": {"files": ["人物"]}}
        },
    }
    assert "  合并: 'PNG' -> '图片'" in log.at("info")


def test_a_malformed_plan_is_left_as_it_was():
    assert ai._post_merge_categories({}) == {}
    plan = {"categories": {**with_files({"PNG": 1, "图片": 1}), "合同": []}}
    before = copy.deepcopy(plan)
    with pytest.raises(AttributeError):
        ai._post_merge_categories(plan)
    assert plan == before
