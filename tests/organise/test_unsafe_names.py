"""A document may steer the model to a name such as ".." or "../x", which a host's clean-up may let
through: no such name becomes a category or subcategory of the plan, in either mode."""

import pytest

from fakes.host import CommonKeepingSeparators
from fakes.listings import entry, notes, outcomes_filed_once
from fakes.model_server import classification
from lib import async_scanner


@pytest.fixture(autouse=True)
def separators_pass(host_module):
    host_module("lib.common", Common=CommonKeepingSeparators)


@pytest.mark.parametrize("name", ["..", ".", " .. ", "../x", "a/b", "a\\b", "C:x", "/abs"])
def test_a_name_of_no_folder_is_not_filed(name, prompt, organise, server, tmp_path, clock):
    def answer(request):
        if "text 0" in request.prompt:
            return classification(name, "报表")
        if "text 1" in request.prompt:
            return classification("项目", name)
        return "0.1"

    server.script(answer)
    files = notes(tmp_path, 2)
    plan = organise(files, custom_prompt=prompt, confidence_threshold=0.5)
    assert outcomes_filed_once(plan, files) == ["文本文件/general", "项目/general"]
    assert sum("text 0" in request.prompt for request in server.requests) == 2


def test_in_the_priority_mode_the_file_types_category_must_meet_the_threshold(
    organise, server, tmp_path
):
    server.script(classification("..", "报表"))
    files = notes(tmp_path, 1)
    plan = organise(files, custom_prompt="按内容分类", language="English")
    assert outcomes_filed_once(plan, files) == ["分类置信度不足 (0.50)"]


@pytest.mark.parametrize(
    ("language", "category"), [("Chinese", "文本文件"), ("English", "Text Files")]
)
def test_a_cached_name_of_no_folder_gives_way_to_the_file_types_category(
    language, category, organise, tmp_path, monkeypatch
):
    stored = {
        "file_info": entry(tmp_path / "elsewhere.txt"),
        "classification": {"category": " .. ", "subcategory": "..", "confidence": 0.9},
    }
    monkeypatch.setattr(async_scanner.cache_manager, "get_cached_result", lambda _: dict(stored))
    files = notes(tmp_path, 2)
    assert (
        outcomes_filed_once(organise(files, language=language), files)
        == [f"{category}/general"] * 2
    )
