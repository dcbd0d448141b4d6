import inspect
import threading
from concurrent.futures import ThreadPoolExecutor
from unittest import mock

import pytest

from fakes.listings import entry, notes, outcomes_filed_once
from fakes.model_server import classification
from lib import ai, custom_prompt_priority

PROMPT = "按项目分类"
HANG = object()
TIMED_OUT = "AI服务连续超时(60秒×2次)，请检查网络或AI服务状态"


def answer():
    return ai.FileClassification(category="项目", subcategory="", confidence=0.9)


@pytest.fixture
def classify(monkeypatch):
    """Takes the place of the host's priority classifier."""
    classifier = mock.Mock(return_value=answer())
    monkeypatch.setattr(custom_prompt_priority, "classify_with_custom_prompt_priority", classifier)
    return classifier


@pytest.mark.parametrize(
    ("custom_prompt", "switch", "is_priority"),
    [(PROMPT, True, True), (PROMPT, False, False), (" \n", True, False), (None, True, False)],
)
def test_the_choice_of_mode(custom_prompt, switch, is_priority, organise):
    plan = organise([], custom_prompt=custom_prompt, enable_custom_prompt_priority=switch)
    assert ("processing_info" in plan) == is_priority


def test_the_three_entries_take_their_parameters_in_one_order():
    shared = (
        "(files_to_process, output_base_dir, is_local=False, confidence_threshold=0.8, "
        "match_existing=False, reference_items=None, custom_prompt=None, "
        "image_recognition_method='tesseract', llm_type='openai', model_name='gpt-3.5-turbo', "
        "api_base=None, api_key=None, max_workers=4, tesseract_path=None, progress_callback=None, "
        "enable_aggregation=True, max_categories=8, enable_deduplication=False, language='Chinese'"
    )
    services = "moonshot_key=None, doubao_info=None)"
    assert str(inspect.signature(ai.process_directory)) == f"{shared}, {services}"
    assert str(inspect.signature(ai.process_directory_with_custom_prompt_priority)) == (
        f"{shared}, enable_custom_prompt_priority=True, online_model=None, {services}"
    )
    required = [
        [],
        "",
        0,
        1,
        0,
        None,
        PROMPT,
        "",
        "builtin",
        "",
        None,
        None,
        1,
        None,
        None,
        0,
        8,
        0,
    ]
    assert ai._process_directory_with_priority(*required, "English")["categories"] == {}
    with pytest.raises(TypeError, match="language"):
        ai._process_directory_with_priority(*required)


def test_a_list_of_files_becomes_a_plan(organise, server, tmp_path):
    server.script(lambda asked: classification("a/b", "", 0.8 if "text" in asked.prompt else 0.79))
    files = [*notes(tmp_path, 2), entry(tmp_path / "vague.txt", "hm"), {"file": "nowhere"}]
    calls = []
    plan = organise(
        files,
        custom_prompt=PROMPT,
        max_workers=1,
        progress_callback=lambda count: calls.append((count, threading.current_thread())),
    )
    assert plan["processing_info"] == {
        "mode": "custom_prompt_priority",
        "custom_prompt": PROMPT,
        "total_files": 4,
        "classified_files": 2,
        "unclassified_files": 2,
    }
    assert outcomes_filed_once(plan, [*files[:3], {"file_path": ""}]) == [
        "a_b/general",
        "a_b/general",
        "分类置信度不足 (0.79)",
        "处理异常: 'file_path'",
    ]
    assert {
        "original_path": files[0]["file_path"],
        "filename": "note0.txt",
        "confidence": 0.8,
        "custom_prompt_used": True,
    } in plan["categories"]["a_b"]["subcategories"]["general"]["files"]
    assert calls == [(count, threading.current_thread()) for count in (1, 2, 3, 4)]
    assert all(PROMPT in request.prompt for request in server.requests)
    assert not (tmp_path / "out").exists()


def test_without_a_client_the_standard_mode_takes_over(organise, tmp_path):
    files = notes(tmp_path, 1)
    plan = organise(files, custom_prompt=PROMPT, llm_type="oracle")
    assert outcomes_filed_once(plan, files) == ["LLM初始化失败: 不支持的LLM类型: oracle"]
    assert "processing_info" not in plan


@pytest.mark.parametrize(
    ("refined", "passed_on", "loads"),
    [
        ({"needs_content": False}, True, False),
        ({"classification_dimension": "project"}, True, True),
        (["no record"], False, True),
        (RuntimeError("no model"), False, True),
    ],
)
def test_the_refined_prompt_decides_whether_files_are_read(
    refined, passed_on, loads, organise, classify, tmp_path
):
    files = notes(tmp_path, 1)
    references = {"type": True}
    with mock.patch.object(custom_prompt_priority, "refine_user_prompt") as refine:
        refine.side_effect = [refined]
        organise(files, custom_prompt=PROMPT, language="English", reference_items=references)
    refine.assert_called_once_with(PROMPT, mock.ANY, "English")
    classify.assert_called_once_with(
        file_path=files[0]["file_path"],
        content="文件名：note0\n\ntext 0" if loads else "",
        llm=mock.ANY,
        custom_prompt=PROMPT,
        reference_items=references,
        existing_categories=None,
        language="English",
        refined_info=refined if passed_on else None,
    )


@pytest.mark.parametrize(
    ("attempts", "outcome", "clients"),
    [
        ([None], "分类置信度不足 (0.00)", 1),
        (["text"], "'str' object has no attribute 'confidence'", 1),
        ([ValueError("odd")], "ValueError: odd", 1),
        ([OSError("SSL"), answer()], "项目/general", 2),
        ([OSError("timeout"), OSError("connection")], "OSError: connection", 2),
        ([HANG, answer()], "项目/general", 2),
        ([OSError("connection"), HANG], TIMED_OUT, 3),
    ],
)
def test_only_network_trouble_earns_a_new_client_and_a_second_attempt(
    attempts, outcome, clients, organise, classify, tmp_path
):
    script = mock.Mock(side_effect=[*attempts, answer()])
    hanging, stuck = threading.Event(), threading.Lock()

    def classify_or_hang(**arguments):
        result = script(arguments["llm"])
        if result is HANG:
            hanging.set()
            stuck.acquire()
        return result

    def join(thread, timeout=None, real_join=threading.Thread.join):
        """The sixty seconds are over as soon as a call hangs."""
        while timeout == 60 and thread.is_alive():
            if hanging.wait(0.001):
                return hanging.clear()
        return real_join(thread, timeout)

    classify.side_effect = classify_or_hang
    files = notes(tmp_path, 2)
    with stuck, mock.patch.object(threading.Thread, "join", join):
        plan = organise(files, custom_prompt=PROMPT, max_workers=1)
    assert outcomes_filed_once(plan, files) == [outcome, "项目/general"]
    assert len({id(call.args[0]) for call in script.call_args_list}) == clients


def test_a_file_that_cannot_be_loaded_is_classified_by_its_name(organise, server, tmp_path, on_log):
    on_log("info", "📂 [文档加载-开始]", mock.Mock(side_effect=OSError("no disk")))
    files = notes(tmp_path, 1)
    assert outcomes_filed_once(organise(files, custom_prompt=PROMPT), files) == ["文档/general"]
    assert "【仅根据文件名分类】\n文件名：note0.txt" in server.requests[0].prompt


def test_a_thread_without_a_client_fails_its_file_and_tries_again(
    organise, classify, client_creation, tmp_path
):
    client_creation(mock.Mock(side_effect=[None, MemoryError("no memory"), None]))
    files = notes(tmp_path, 2)
    plan = organise(files, custom_prompt=PROMPT, llm_type="builtin", max_workers=1)
    assert outcomes_filed_once(plan, files) == [
        "内置本地模型未加载或不可用: no memory",
        "项目/general",
    ]


def test_an_error_while_filing_reaches_the_host_after_every_file(
    organise, classify, host_module, tmp_path
):
    with pytest.raises(ValueError, match="max_workers"):
        organise([], custom_prompt=PROMPT, max_workers=0)
    host_module("lib.common")
    with pytest.raises(ImportError):
        organise(notes(tmp_path, 5), custom_prompt=PROMPT, max_workers=1)
    assert classify.call_count == 5


@pytest.mark.parametrize("loaded", [[True], [False], RuntimeError("no model")])
@pytest.mark.parametrize("limit", [0, -1])
def test_where_the_vision_model_may_read_the_files_there_is_a_thread_at_least(
    loaded, limit, organise, classify, tmp_path, log
):
    files = [*notes(tmp_path, 1, ".png"), *notes(tmp_path, 1)]
    with mock.patch("lib.local_model.get_vision_model") as get_model:
        get_model().is_loaded.side_effect = loaded
        plan = organise(files, custom_prompt=PROMPT, is_local=True, max_workers=limit)
    assert outcomes_filed_once(plan, files) == ["项目/general"] * 2
    assert "🚀 使用 1 线程并行处理文件" in log.at("info")


def test_ctrl_c_ends_the_call_and_no_further_file_is_begun(organise, classify, tmp_path):
    """The second file is held until the pool is shut down, so the third cannot have begun."""
    shut_down = threading.Event()
    real_shutdown = ThreadPoolExecutor.shutdown

    def shutdown(pool, wait=True, **options):
        real_shutdown(pool, wait=False, **options)
        shut_down.set()
        real_shutdown(pool, wait)

    classify.side_effect = lambda **_: (classify.call_count == 1 or shut_down.wait()) and answer()
    ctrl_c = mock.Mock(side_effect=KeyboardInterrupt)
    with (
        mock.patch.object(ThreadPoolExecutor, "shutdown", shutdown),
        pytest.raises(KeyboardInterrupt),
    ):
        organise(notes(tmp_path, 5), custom_prompt=PROMPT, max_workers=1, progress_callback=ctrl_c)
    assert classify.call_count <= 2
