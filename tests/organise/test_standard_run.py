import os
from unittest import mock

import pytesseract
import pytest

from fakes.host import CommonCallingBack, CommonWatchingOverlaps, within
from fakes.listings import entry, notes, outcomes_filed_once
from fakes.model_server import classification
from lib import ai, async_scanner, ocr_optimizer


def answer_by_name(server, tmp_path, answers, similarity="0.1"):
    """One file for each answer, which the model gives for it."""

    def answer(request):
        found = (text for n, text in enumerate(answers) if f"<file {n}>" in request.prompt)
        return next(found, similarity)

    server.script(answer)
    return [entry(tmp_path / f"{n}.txt", f"<file {n}>") for n in range(len(answers))]


def test_a_list_of_files_becomes_a_plan(organise, server, tmp_path, log, monkeypatch):
    monkeypatch.setattr(ai, "processed_count", 7)
    server.script(classification("财务/税", " ", 0.456))
    files = [*notes(tmp_path, 1), entry(tmp_path / "gone.txt")]
    counts = []
    endpoint = server.api_base.replace("//", "//user:sk-secret@")
    plan = organise(
        files, progress_callback=counts.append, api_base=endpoint, moonshot_key="sk-secret"
    )
    filed = [{"original_path": file["file_path"], "filename": file["file"]} for file in files]
    assert plan == {
        "categories": {
            "财务_税": {
                "subcategories": {"general": {"files": [{**filed[0], "confidence": 0.456}]}}
            }
        },
        "unclassified": [{**filed[1], "error": "文件不存在"}],
    }
    assert (counts, ai.processed_count) == ([1, 2], 2)
    assert os.listdir(tmp_path / "out") == []
    assert "成功处理: 1\n处理失败: 1\n成功率: 50.0%" in log.text
    assert "sk-secret" not in log.text


def test_without_files_or_a_client_nothing_is_touched(organise, tmp_path):
    assert organise([]) == {"categories": {}, "unclassified": []}
    files = notes(tmp_path, 2) * 2
    plan = organise(files, api_base=None)
    assert set(outcomes_filed_once(plan, files)) == {
        "LLM初始化失败: 使用custom类型时必须提供api_base"
    }
    assert not (tmp_path / "out").exists()


def test_errors_of_the_set_up_reach_the_host(organise, server, tmp_path, host_module):
    files = [entry(tmp_path / name, "same") for name in ("a.txt", "b.txt")]
    with pytest.raises(ZeroDivisionError):
        organise(files, enable_deduplication=True, progress_callback=lambda count: count / 0)
    with pytest.raises(KeyError, match="file_path"):
        organise([*files, {"file": "c.txt"}])
    with pytest.raises(FileExistsError):
        ai.process_directory(files, files[0]["file_path"], llm_type="builtin")
    host_module("lib.async_scanner")
    with pytest.raises(ImportError):
        organise(files)
    assert not server.requests


def test_duplicates_are_left_out_on_request(organise, tmp_path):
    files = [entry(tmp_path / name, "same") for name in ("a.txt", "b.txt")]
    outcomes_filed_once(organise(files), files)
    outcomes_filed_once(organise(files, enable_deduplication=True), files[:1])


def test_the_recognition_settings_reach_the_host(prompt, organise, tmp_path, monkeypatch, server):
    recognise = mock.Mock(return_value=("a picture", "scripted"))
    monkeypatch.setattr(ocr_optimizer.ocr_optimizer, "recognize_image_with_priority", recognise)
    monkeypatch.setattr(pytesseract.pytesseract, "tesseract_cmd", "tesseract")
    settings = {
        "is_local": True,
        "image_recognition_method": "kimi",
        "model_name": "text-model",
        "doubao_info": {"region": "north"},
    }
    file = entry(tmp_path / "a.png", "pixels")
    organise(
        [file],
        custom_prompt=prompt,
        online_model="vision-model",
        moonshot_key="moon",
        tesseract_path="my-tesseract",
        **settings,
    )
    recognise.assert_called_once_with(
        image_path=file["file_path"],
        max_chars=5000,
        api_key="moon",
        api_base=server.api_base,
        online_model="vision-model" if prompt else "text-model",
        **settings,
    )
    assert pytesseract.pytesseract.tesseract_cmd == ("tesseract" if prompt else "my-tesseract")


@pytest.mark.parametrize(
    ("folder", "outcome"), [("out/合同", "合同/general"), ("out", "新/general")]
)
def test_matching_needs_a_category_folder(folder, outcome, organise, server, tmp_path):
    (tmp_path / folder).mkdir(parents=True)
    server.script(
        lambda asked: "合同" if "可选的分类列表" in asked.prompt else classification("新")
    )
    files = notes(tmp_path, 1)
    assert outcomes_filed_once(organise(files, match_existing=True), files) == [outcome]
    assert len(server.requests) == 1


@pytest.mark.parametrize(("folder", "logged"), [("out/合同", 1), ("out", False)])
def test_the_switches_are_logged_as_the_host_gave_them(folder, logged, organise, tmp_path, log):
    (tmp_path / folder).mkdir(parents=True)
    organise(notes(tmp_path, 1), match_existing=1, enable_aggregation=1)
    lines = log.at("info")
    assert "📁 [目录处理-参数] enable_aggregation=1, max_categories=8" in lines
    assert (
        f"📄 [单文件处理-参数] match_existing={logged}, language=Chinese, enable_cache=True"
        in lines
    )


def test_names_that_mean_the_same_are_filed_together(prompt, organise, server, tmp_path):
    answers = [classification("图片", "风景"), classification("PNG", "风景照")]
    files = answer_by_name(server, tmp_path, answers)
    plan = organise(files, custom_prompt=prompt)
    assert set(outcomes_filed_once(plan, files)) in [{"图片/风景"}, {"PNG/风景照"}]
    assert len(server.requests) == 2


def test_without_the_hosts_name_cleaning_no_file_is_classified(organise, tmp_path, host_module):
    host_module("lib.common")
    files = notes(tmp_path, 2)
    assert all(
        error.startswith("处理异常: ") for error in outcomes_filed_once(organise(files), files)
    )


def test_a_reply_that_names_no_category_is_asked_again_in_the_next_run(
    prompt, organise, server, tmp_path, clock
):
    files = notes(tmp_path, 2)
    server.script("Sorry, I cannot help with that.")
    organise(files, custom_prompt=prompt, confidence_threshold=0.5)
    server.script(classification("财务"))
    plan = organise(files, custom_prompt=prompt, confidence_threshold=0.5)
    assert outcomes_filed_once(plan, files) == ["财务/general"] * 2


def test_the_hosts_name_cleaning_is_never_called_twice_at_once(
    prompt, organise, server, tmp_path, host_module
):
    common = CommonWatchingOverlaps()
    host_module("lib.common", Common=common)
    server.script(classification("财务"))
    files = notes(tmp_path, 24)
    plan = organise(files, custom_prompt=prompt, max_workers=8, confidence_threshold=0.5)
    assert outcomes_filed_once(plan, files) == ["财务/general"] * 24
    assert common.calls >= 48
    assert common.overlaps == 0


@pytest.mark.usefixtures("sanitize_lock_of_its_own")
def test_a_clean_up_that_calls_back_into_the_module_is_let_through(
    organise, server, tmp_path, host_module
):
    (tmp_path / "folder").mkdir()
    folder = {"original_path": str(tmp_path / "folder"), "folder_name": "folder"}
    plan = {"categories": {"A": {"subcategories": {"B": {"folders": [folder]}}}}}
    common = CommonCallingBack(lambda: ai.move_or_copy_folders(plan, str(tmp_path / "moved"), True))
    host_module("lib.common", Common=common)
    server.script(classification("财务"))
    files = notes(tmp_path, 8)
    plan_of_run = within(60, organise, files, max_workers=4)
    assert outcomes_filed_once(plan_of_run, files) == ["财务/general"] * 8
    assert common.call_backs >= 2
    host_module("lib.common", Common=CommonWatchingOverlaps())
    assert outcomes_filed_once(within(60, organise, files), files) == ["财务/general"] * 8


@pytest.mark.parametrize(
    ("names", "similarity", "aggregate", "count"),
    [
        (["甲", "乙"], "0.8", False, 1),
        (["甲", "乙"], "0.79", False, 2),
        (["发票", "账单"], "0.1", False, 2),
        (["发票", "账单"], "0.1", True, 1),
    ],
)
def test_categories_are_merged_and_aggregated(
    names, similarity, aggregate, count, organise, server, tmp_path
):
    files = answer_by_name(server, tmp_path, [*map(classification, names)], similarity)
    counts = []
    plan = organise(files, enable_aggregation=aggregate, progress_callback=counts.append)
    outcomes_filed_once(plan, files)
    assert len(plan["categories"]) == count
    assert counts == [1, 2] + [2] * aggregate


def test_a_ctrl_c_during_the_merges_collection_ends_the_run(
    organise, server, tmp_path, ctrl_c_in_collection
):
    files = answer_by_name(server, tmp_path, [*map(classification, ["发票", "账单"])])
    ctrl_c_in_collection()
    with pytest.raises(KeyboardInterrupt):
        organise(files)


def test_an_aggregation_that_saves_no_category_is_not_adopted(organise, server, tmp_path):
    files = answer_by_name(server, tmp_path, [classification("发票", "差旅")])
    assert outcomes_filed_once(organise(files, enable_aggregation=True), files) == ["发票/差旅"]


def test_a_failed_merge_or_aggregation_keeps_the_plan(organise, server, tmp_path, log, on_log):
    for start in ("合并后的类别数量", "聚合后的类别数量"):
        on_log("info", start, mock.Mock(side_effect=OSError("odd")))
    files = answer_by_name(server, tmp_path, [*map(classification, ["发票", "账单"])], "1")
    plan = organise(files, enable_aggregation=True)
    assert outcomes_filed_once(plan, files) == ["发票/general", "账单/general"]
    assert log.at("error") == ["合并类别时出错: odd", "智能聚合类别时出错: odd"]


@pytest.mark.parametrize(
    ("suffixes", "is_local", "advice", "limit", "question", "workers"),
    [
        ([".txt"], False, 9, 4, ("online_model", 1), 2),
        ([".txt"] * 3, False, 1, 4, ("online_model", 3), 3),
        ([".txt"] * 10, False, 1, 1, ("online_model", 10), 2),
        ([".txt"] * 11, False, 1, 4, ("online_model", 11), 1),
        ([".txt"] * 11, False, 8, 4, ("online_model", 11), 4),
        ([".png"] * 5 + [".tif"] * 5, True, 3, 4, ("local_model", 10, "medium"), 3),
        ([".PNG"] * 6 + [".txt"] * 4, True, 3, 4, ("image_processing", 10, "complex"), 3),
        ([".txt"] * 7 + [""] * 3, True, 3, 4, ("local_model", 10, "medium"), 3),
        ([".md", ".csv"] * 4 + [""] * 2, True, 3, 4, ("local_model", 10, "simple"), 3),
    ],
)
def test_the_number_of_workers(
    suffixes, is_local, advice, limit, question, workers, organise, client_creation, tmp_path
):
    threads = []
    client_creation(threads.append)
    files = [entry(tmp_path / f"{n}{suffix}") for n, suffix in enumerate(suffixes)]
    with mock.patch.object(async_scanner, "thread_manager") as manager:
        manager.get_workers_for_task.return_value = advice
        organise(files, llm_type="builtin", is_local=is_local, max_workers=limit)
    manager.get_workers_for_task.assert_called_once_with(*question)
    assert sorted(threads[1:]) == [f"Worker-{n + 1}" for n in range(workers)]


@pytest.mark.parametrize(
    ("name", "is_local", "loaded", "workers"),
    [
        ("a.JPG", True, [True], 1),
        ("a.jpg", True, [False], 2),
        ("a.jpg", True, RuntimeError(), 2),
        ("a.jpg", False, [True], 2),
        ("a.txt", True, [True], 2),
    ],
)
def test_the_builtin_vision_model_gets_one_thread(
    name, is_local, loaded, workers, prompt, organise, tmp_path, log
):
    with mock.patch("lib.local_model.get_vision_model") as get_model:
        get_model().is_loaded.side_effect = loaded
        organise([entry(tmp_path / name)], custom_prompt=prompt, is_local=is_local, max_workers=2)
    assert f"🚀 使用 {workers} 线程并行处理文件" in log.text
