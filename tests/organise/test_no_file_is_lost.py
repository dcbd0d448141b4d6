"""Every distinct path stands in the plan exactly once, in both modes."""

import json
import os
import random
from unittest import mock

import pytest

from fakes.listings import entry, notes, outcomes_filed_once
from fakes.model_server import DROP, GARBAGE, classification
from lib import async_scanner

NAMES = [
    "图片",
    "PNG",
    "合同",
    "合同模板",
    "财务",
    "Travel",
    "../x",
    "",
    " ",
    ".",
    "甲",
    "乙",
    "丙",
]


def awkward_files(folder):
    (folder / "folder.txt").mkdir()
    (folder / "loop.txt").symlink_to("loop.txt")
    files = [entry(folder / f"{number}/report.txt", f"text {number}") for number in range(12)]
    files += [entry(folder / name) for name in ("gone.txt", "folder.txt", "loop.txt", "nul\0.txt")]
    damaged = ["a.pdf", "b.docx", "c.xlsx", "d.png", "e.exe", "~$f.docx", os.fsdecode(b"\xff.txt")]
    files += [entry(folder / name, f"not really {ascii(name)}") for name in damaged]
    files.append(entry(folder / "empty.txt", ""))
    return files + files[::3]


@pytest.mark.parametrize("seed", range(4))
def test_whatever_the_model_the_files_and_the_callback_do(
    seed, prompt, organise, server, tmp_path, clock, log
):
    dice = random.Random(seed)

    def answer(request):
        if dice.random() < 0.4:
            return dice.choice([429, 500, GARBAGE, DROP, "", "null", "sorry", {"choices": []}])
        if "aggregation_plan" in request.prompt:
            return json.dumps({"aggregation_plan": {n: dice.sample(NAMES, 3) for n in NAMES[5:9]}})
        if "类别1" in request.prompt:
            return str(dice.random())
        return classification(*dice.choices(NAMES, k=2), dice.uniform(0.7, 1))

    def progress(count):
        if dice.random() < 0.5:
            raise RuntimeError("window closed")

    server.script(answer)
    files = awkward_files(tmp_path)
    dice.shuffle(files)
    (tmp_path / "out/财务").mkdir(parents=True)
    plan = organise(
        files,
        custom_prompt=prompt,
        progress_callback=progress,
        reference_items={"filename": seed % 2},
        match_existing=seed >= 2,
        enable_aggregation=True,
        max_categories=1,
    )
    outcomes_filed_once(plan, files)
    assert plan["categories"]


def test_equal_names_are_all_classified_and_a_repeated_path_once(prompt, organise, tmp_path):
    files = [entry(tmp_path / f"{number}/report.txt", "text") for number in range(6)] * 2
    plan = organise(files, custom_prompt=prompt, max_workers=1)
    assert set(outcomes_filed_once(plan, files)) == {"文档/general"}


def test_neither_a_key_nor_a_prompt_is_needed(prompt, organise, tmp_path, log):
    files = [entry(tmp_path / "a.txt", "发票 报销 预算")]
    plan = organise(files, custom_prompt=prompt, llm_type="builtin", api_base=None, api_key=None)
    assert outcomes_filed_once(plan, files) == ["财务/账目"]
    assert not log.at("error") + log.at("warning")


def test_an_entry_without_a_name_is_listed_as_unknown(prompt, organise, tmp_path):
    path = str(tmp_path / "a.txt")
    assert organise([{"file_path": path}], custom_prompt=prompt)["unclassified"] == [
        {"original_path": path, "filename": "unknown", "error": "处理异常: 'file'"}
    ]


@pytest.mark.parametrize(
    ("record", "outcome"),
    [
        ({"classification": {}}, "文档资料/general"),
        ({"classification": None}, "处理异常: "),
        ({"skip": True}, "未知错误"),
        ({}, "未知错误"),
    ],
)
def test_a_cached_record_cannot_replace_or_hide_a_file(
    record, outcome, organise, tmp_path, monkeypatch
):
    stored = {"file_info": entry(tmp_path / "elsewhere.txt"), **record}
    monkeypatch.setattr(async_scanner.cache_manager, "get_cached_result", lambda _: dict(stored))
    files = notes(tmp_path, 2)
    assert all(found.startswith(outcome) for found in outcomes_filed_once(organise(files), files))


@pytest.mark.filterwarnings("ignore::pytest.PytestUnhandledThreadExceptionWarning")
def test_a_callback_that_ends_its_thread_loses_no_file(organise, tmp_path, clock):
    clock.hurry_polls(1)
    files = notes(tmp_path, 4)
    plan = organise(files, max_workers=2, progress_callback=mock.Mock(side_effect=SystemExit))
    outcomes_filed_once(plan, files)


def test_a_logger_that_fails_on_the_workers_loses_no_file(organise, tmp_path, clock, on_log):
    for level, start in [("info", "📄"), ("error", "线程")]:
        on_log(level, start, mock.Mock(side_effect=OSError("disk full")))
    files = notes(tmp_path, 3)
    outcomes_filed_once(organise(files), files)
    assert 0.5 in clock.sleeps
