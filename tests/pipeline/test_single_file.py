import builtins
import json
import threading
from unittest import mock

import pytest

from fakes.host import CommonKeepingDots
from fakes.listings import entry
from fakes.model_server import STALL, classification
from lib import ai
from lib.async_scanner import cache_manager

pytestmark = pytest.mark.usefixtures("no_stragglers")

BY_NAME_TOO = {"content": True, "filename": True}


@pytest.fixture
def process(chat, monkeypatch):
    """`process_single_file` with one set of classified paths. `process.counts` is its progress."""

    def call(file, **options):
        return ai.process_single_file(file, **{**defaults, **options})

    monkeypatch.setattr(ai, "processed_count", 0)
    call.counts = []
    defaults = {
        "llm": chat,
        "api_key": "",
        "is_local": False,
        "match_existing": False,
        "existing_categories": [],
        "custom_prompt": "",
        "image_recognition_method": "tesseract",
        "processed_files": set(),
        "processed_files_lock": threading.Lock(),
        "progress_callback": call.counts.append,
        "total_files": 9,
    }
    return call


@pytest.fixture
def report(tmp_path):
    return entry(tmp_path / "report.txt", "quarterly figures")


def verdict(result):
    return result.get("error") or tuple(result["classification"].model_dump().values())


def cached(file):
    return cache_manager.get_cached_result(cache_manager.get_cache_key(file["file_path"]))


def test_a_file_is_classified_once_and_then_answered_from_the_cache(process, report, server):
    server.script(classification("财务", "报表", 0.8))
    first, second = process(report), process(report)
    assert first == second
    assert first["file_info"] is report
    assert verdict(first) == ("财务", "报表", 0.8)
    assert cached(report)["classification"] == first["classification"].model_dump()
    [request] = server.requests
    assert "quarterly figures" in request.prompt
    assert process.counts == [1, 2]


def test_only_the_same_path_is_skipped_and_not_counted(process, report, tmp_path):
    namesake = entry(tmp_path / "other/report.txt", "more figures")
    results = [process(file, enable_cache=False) for file in (report, namesake, report)]
    assert "classification" in results[1]
    assert results[2] == {"file_info": report, "skip": True, "reason": "文件已经被分类到其他目录"}
    assert process.counts == [1, 2]
    assert not cached(report)


@pytest.mark.parametrize(
    ("name", "text", "error"),
    [
        ("~$gone.docx", None, "文件不存在"),
        ("~$open.txt", "text", "临时文件，跳过处理"),
        (".~lock.txt", "text", "临时文件，跳过处理"),
        ("program.exe", "text", "无法加载文件内容且未启用文件名参考"),
    ],
)
def test_a_refused_file_is_counted_and_costs_no_request(
    name, text, error, process, server, tmp_path
):
    file = entry(tmp_path / name, text)
    assert process(file) == process(file) == {"file_info": file, "error": error}
    assert process.counts == [1, 2]
    assert not server.requests


@pytest.mark.parametrize(
    ("name", "references"),
    [("holiday.exe", BY_NAME_TOO), ("holiday.txt", {"content": False, "filename": True})],
)
def test_the_name_stands_in_for_the_content(name, references, process, server, tmp_path):
    result = process(entry(tmp_path / name, "secret text"), reference_items=references)
    assert "classification" in result
    assert "文件名：holiday\n" in server.requests[0].prompt + "\n"
    assert "secret text" not in server.requests[0].prompt


def test_a_failed_load_ends_the_file_unless_its_name_may_be_used(process, report, log):
    def info(line):
        if "[文档加载-执行]" in line:
            raise OSError("no disk")

    log.info = info
    assert verdict(process(report)) == "加载文件内容失败且未启用文件名参考: no disk"
    assert "classification" in process(report, reference_items=BY_NAME_TOO)


def test_a_load_that_hangs_ends_the_file_whatever_the_references(
    process, tmp_path, clock, monkeypatch
):
    clock.shorten_waits({5: 0.01})
    stuck = tmp_path / "stuck.txt"
    released = threading.Event()
    real_open = builtins.open

    def hanging_open(file, *args, **options):
        if file == str(stuck):
            released.wait()
        return real_open(file, *args, **options)

    monkeypatch.setattr(builtins, "open", hanging_open)
    try:
        result = process(entry(stuck, "never read in time"), reference_items=BY_NAME_TOO)
    finally:
        released.set()  # Lets the abandoned load go on.
    assert verdict(result) == f"文件加载超时：文件加载超时：{stuck}"


@pytest.mark.parametrize(
    ("reply", "expected"),
    [
        ("Reports", ("Reports", "general", 1.0)),
        ("reports", ("reports", "general", 1.0)),
        ("TRAVEL", (" Travel", "general", 1.0)),
        ("No Match", ("new", "general", 0.9)),
        ("未匹配。", ("new", "general", 0.9)),
        ("I would say Reports", ("new", "general", 0.9)),
    ],
)
def test_the_matcher_can_only_choose_a_listed_name(reply, expected, process, report, server):
    server.script(reply, classification("new"))
    names = ["Reports", "reports", " Travel", "No Match"]
    assert verdict(process(report, match_existing=True, existing_categories=names)) == expected


def test_an_empty_answer_gets_a_second_attempt_after_a_pause(process, report, server, clock):
    server.script("", "Reports")
    result = process(report, match_existing=True, existing_categories=["Reports"], retry_delay=7)
    assert verdict(result) == ("Reports", "general", 1.0)
    assert clock.sleeps == [7]


@pytest.mark.parametrize(
    ("name", "language", "category", "confidence"),
    [
        ("photo.JPG", "English", "Images", 0.5),
        ("backup.tar.gz", "english", "压缩文件", 0.5),
        ("scan.tif", "English", "Documents", 0.3),
        ("clip.mkv", "Chinese", "视频资料", 0.5),
        ("clip.webm", "English", "Documents", 0.3),
        ("notes.rtf", "English", "Documents", 0.3),
        (".md", "Chinese", "文档资料", 0.3),
    ],
)
def test_two_empty_answers_give_the_category_of_the_file_type(
    name, language, category, confidence, process, server, tmp_path, clock
):
    server.script(classification(""))
    file = entry(tmp_path / name, "text")
    result = process(file, language=language, reference_items={"content": False, "filename": True})
    assert verdict(result) == (category, "general", confidence)
    assert (len(server.requests), clock.sleeps) == (2, [1.0])
    assert not cached(file)


@pytest.mark.parametrize(
    ("answers", "expected"),
    [
        ([".."], ("文本文件", "general", 0.5)),
        (["."], ("文本文件", "general", 0.5)),
        ([" .. "], ("文本文件", "general", 0.5)),
        (["../", "..报表"], ("..报表", "general", 0.9)),
    ],
)
def test_a_category_that_names_no_folder_is_no_answer(
    answers, expected, process, report, server, host_module, clock
):
    """As the host's clean-up leaves it, the name would lead the host's moves out of its folder."""
    host_module("lib.common", Common=CommonKeepingDots)
    server.script(*map(classification, answers))
    assert verdict(process(report)) == expected
    assert len(server.requests) == 2
    assert bool(cached(report)) == (expected[0] == "..报表")


def test_a_listed_name_that_names_no_folder_is_no_answer(process, report, server, host_module):
    host_module("lib.common", Common=CommonKeepingDots)
    server.script("..", classification("财务"))
    result = process(report, match_existing=True, existing_categories=[".."], retry_delay=0)
    assert verdict(result) == ("财务", "general", 0.9)


def test_a_client_that_raises_gets_two_attempts(process, report, clock, log):
    assert verdict(process(report, llm=object())) == ("文本文件", "general", 0.5)
    for attempt in ("1/2", "2/2"):
        assert f"分类文件 report.txt 时出错 (尝试 {attempt}): " in log.text


def test_a_classification_that_hangs_ends_the_file_at_once(process, report, server, clock, log):
    clock.shorten_waits({30: 0.01})
    server.script(STALL)
    assert verdict(process(report)) == "文件分类超时: 函数执行超时 (30秒)"
    assert log.text.count("[AI分类-开始]") == 1
    assert not cached(report)


def test_the_watchdog_only_reports(process, report, server, clock, log):
    clock.shorten_waits({45: 0})
    barked = threading.Event()
    log.error = lambda line: line == "文件 report.txt 分类过程被看门狗监控到超时" and barked.set()
    server.script(lambda _: barked.wait(20) and classification("late"))
    assert verdict(process(report))[0] == "late"


@pytest.mark.parametrize(("language", "name"), [("Chinese", "文档资料"), ("English", "Documents")])
def test_a_wrong_key_does_not_fill_the_cache(language, name, process, report, server, clock):
    server.script(401)
    assert verdict(process(report, language=language)) == (name, "general", 0.3)
    server.script(classification("财务"))
    assert verdict(process(report, processed_files=set()))[0] == "财务"


@pytest.mark.parametrize(
    ("reply", "client", "expected"),
    [
        ("Sorry, I cannot help with that.", "chat", ("文档资料", "general", 0.5)),
        ('{"note": "x"}', "chat", ("文档资料", "general", 0.7)),
        ('{"note": "x"}', "ollama", ("文档资料", "general", 0.7)),
        (classification("财务", "报表", 0.8), "chat", ("财务", "报表", 0.8)),
        (classification("财务", "报表", 0.8), "ollama", ("财务", "报表", 0.8)),
    ],
)
def test_only_a_category_that_the_reply_wrote_is_cached(
    reply, client, expected, process, report, server, clock, request
):
    llm = request.getfixturevalue(client)
    server.script(reply)
    assert verdict(process(report, llm=llm)) == expected
    named = expected[0] == "财务"
    assert bool(cached(report)) == named
    server.script(classification("项目"))
    assert verdict(process(report, llm=llm, processed_files=set()))[0] == (
        "财务" if named else "项目"
    )


def test_a_cache_hit_leaves_the_hosts_record_as_it_was(process, report, server):
    server.script(classification("财务"))
    process(report)
    assert isinstance(process(report)["classification"], ai.FileClassification)
    stored = cached(report)
    plain = {"category": "财务", "subcategory": "general", "confidence": 0.9}
    assert stored["classification"] == plain
    assert json.loads(json.dumps(stored))["file_info"] == report


@pytest.mark.parametrize(
    ("stored", "expected", "warnings"),
    [
        ({"classification": {"category": "old"}}, ("old", "general", 0.5), []),
        ({"classification": {"confidence": "high"}}, ("文档", "general", 0.9), ["缓存检查失败"]),
        ("no record", ("文档", "general", 0.9), ["缓存检查失败"]),
        (None, ("文档", "general", 0.9), ["缓存检查失败", "保存缓存失败"]),
    ],
)
def test_a_faulty_cache_costs_only_a_warning(
    stored, expected, warnings, process, report, host_module, log
):
    cache = stored and mock.Mock(**{"get_cached_result.return_value": stored})
    host_module("lib.async_scanner", cache_manager=cache)
    assert verdict(process(report)) == expected
    assert [line.split(":")[0] for line in log.at("warning")] == warnings
    assert process.counts == [1]


def test_a_file_is_counted_whatever_becomes_of_the_callback(process, report, log):
    failing = mock.Mock(side_effect=RuntimeError("window closed"))
    for total_files in (9, 9, 0):
        assert "classification" in process(
            report, progress_callback=failing, total_files=total_files
        )
    assert ai.processed_count == 3
    assert log.at("error") == ["更新进度时出错: window closed"] * 2


@pytest.mark.parametrize("error", [RuntimeError("odd"), KeyboardInterrupt()])
def test_an_unforeseen_error_is_a_result_and_an_interrupt_passes(error, process, tmp_path, log):
    log.warning = mock.Mock(side_effect=error)
    try:
        outcome = verdict(process(entry(tmp_path / "gone.txt")))
    except KeyboardInterrupt:
        outcome = "interrupted"
    assert outcome == (str(error) or "interrupted")
    assert process.counts == [1]


def test_a_malformed_call_is_refused_before_anything_happens(process, report, log):
    for parameter in ("api_key", "custom_prompt", "existing_categories"):
        with pytest.raises(TypeError, match=parameter):
            process(report, **{parameter: None})
    with pytest.raises(KeyError, match="file"):
        process({"file_path": report["file_path"]})
    assert not log.lines
    assert not process.counts


@pytest.mark.parametrize(("match_existing", "enable_cache"), [(1, 0), ("", None), (True, "yes")])
def test_the_switches_are_logged_as_the_host_gave_them(
    match_existing, enable_cache, process, report, log
):
    process(report, match_existing=match_existing, enable_cache=enable_cache)
    assert (
        f"📄 [单文件处理-参数] match_existing={match_existing}, language=Chinese, "
        f"enable_cache={enable_cache}"
    ) in log.at("info")
