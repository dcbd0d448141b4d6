import _thread
import functools
import gc
import re
import signal
import time

import pytest

from fakes.host import within
from fakes.model_server import TRICKLE
from fakes.plans import entries_by_category, outline_of, plan_from, plan_named
from lib import ai

REAL_COLLECT = gc.collect  # Before the fixture here stands in for it.


def pair_in(request):
    return tuple(re.findall("类别[12]: (.*)", request.prompt))


@pytest.mark.parametrize(
    ("names", "merged"),
    [
        (["年度报告", "照片", "报告"], {"报告": ["年度报告", "报告"], "照片": ["照片"]}),
        (["PDF", "pdf"], {"PDF": ["PDF", "pdf"]}),
        (["项目文件", "项目文档汇总2023"], {"项目文件": ["项目文件", "项目文档汇总2023"]}),
        (["abcd", "xyzd", "wxyz"], {"abcd": ["abcd", "xyzd"], "wxyz": ["wxyz"]}),
        (["abc", "abd", "abxy"], {"abc": ["abc"], "abd": ["abd"], "abxy": ["abxy"]}),
        (["", "报告", "-", "---"], {"": [""], "报告": ["报告"], "-": ["-"], "---": ["---"]}),
    ],
)
@pytest.mark.parametrize("merge", [ai.simple_merge_categories, ai.merge_similar_categories])
def test_without_a_model_shorter_names_absorb_those_spelled_alike(merge, names, merged):
    assert list(entries_by_category(merge(plan_named(*names))).items()) == list(merged.items())


def test_subcategories_are_united_and_only_the_plan_proper_is_carried_over():
    outline = {"年度报告": {"general": [1], "2023": [2]}, "报告": {"周报": [3], "general": [4]}}
    plan = plan_from(outline, processing_info={})
    merged = ai.simple_merge_categories(plan)
    assert outline_of(merged) == {"报告": {"general": [1, 4], "2023": [2], "周报": [3]}}
    assert list(merged) == ["categories", "unclassified"]
    assert merged["unclassified"] is plan.pop("unclassified")
    assert ai.simple_merge_categories(plan)["unclassified"] == []


@pytest.mark.parametrize("plan", [{}, {"categories": None}, plan_named(), plan_named("报告")])
def test_a_plan_with_nothing_to_merge_is_returned_itself(plan, chat):
    assert ai.simple_merge_categories(plan) is plan
    assert ai.merge_similar_categories(plan, llm=chat) is plan


def test_the_earlier_name_absorbs_and_an_absorbed_one_takes_no_further_part(chat, server):
    ratings = {("XX", "Y"): "0.6", ("Y", "Z"): "1"}
    server.script(lambda request: ratings.get(pair_in(request), "0.59"))
    merged = ai.merge_similar_categories(plan_named("", "XX", "Y", "Z", "W", "X"), 0.6, chat)
    assert entries_by_category(merged) == {"": [""], "XX": ["XX", "Y", "X"], "Z": ["Z"], "W": ["W"]}
    asked = [pair_in(request) for request in server.requests]
    assert asked == [("XX", "Y"), ("XX", "Z"), ("XX", "W"), ("Z", "W")]


def test_an_error_costs_only_the_rest_of_its_batch_of_twenty(chat, log, collect):
    names = ["a" * count for count in range(1, 45)]
    names.insert(19, None)
    merged = ai.merge_similar_categories(plan_named(*names), llm=chat)
    assert list(merged["categories"]) == ["a", None, "a" * 20]
    assert log.at("info") == [f"处理第 {number}/3 批类别比较" for number in (1, 2, 3)]
    assert [line.split(": ")[0] for line in log.at("error")] == ["比较类别相似性时出错"] * 2
    assert collect.call_count == 2


def test_a_ctrl_c_during_the_merges_collection_reaches_the_caller(
    chat, server, ctrl_c_in_collection, monkeypatch
):
    monkeypatch.setattr(gc, "collect", REAL_COLLECT)
    server.script(lambda request: "0.1")
    ctrl_c_in_collection()
    with pytest.raises(KeyboardInterrupt):
        ai.merge_similar_categories(plan_named("报告", "照片"), llm=chat)

    presses = []
    signal.signal(signal.SIGINT, lambda *press: presses.append(press))
    ctrl_c_in_collection()
    merged = ai.merge_similar_categories(plan_named("报告", "照片"), llm=chat)
    assert list(merged["categories"]) == ["报告", "照片"]
    assert len(presses) == 1


class LetsTimerFire:
    """Cyclic garbage whose finalizer, written in C, lets SIGUSR1 come. Its handler runs at the
    next check, as that of a host's timer does when it fires while the collector runs C code."""

    def __init__(self):
        self.itself = self

    __del__ = functools.partial(_thread.interrupt_main, signal.SIGUSR1)


class InstallsHandler:
    """Cyclic garbage whose finalizer installs a SIGINT handler of its own."""

    def __init__(self, handler):
        self.itself = self
        self.handler = handler

    def __del__(self):
        signal.signal(signal.SIGINT, self.handler)


def test_another_signals_error_in_the_merges_collection_leaves_ctrl_c_to_the_host(
    chat, server, ctrl_c, log, monkeypatch
):
    monkeypatch.setattr(gc, "collect", REAL_COLLECT)
    server.script(lambda request: "0.1")

    def timer(signum, frame):
        raise RuntimeError("计时器")

    previous = signal.signal(signal.SIGUSR1, timer)
    try:
        LetsTimerFire()
        merged = ai.merge_similar_categories(plan_named("报告", "照片"), llm=chat)
    finally:
        signal.signal(signal.SIGUSR1, previous)
    assert list(merged["categories"]) == ["报告", "照片"]
    assert log.at("error") == ["比较类别相似性时出错: 计时器"]
    assert signal.getsignal(signal.SIGINT) is signal.default_int_handler
    with pytest.raises(KeyboardInterrupt):
        ctrl_c()


def test_a_ctrl_c_handler_installed_during_the_merges_collection_stays(
    chat, server, ctrl_c, monkeypatch
):
    monkeypatch.setattr(gc, "collect", REAL_COLLECT)
    server.script(lambda request: "0.1")
    presses = []

    def own(*press):
        presses.append(press)

    InstallsHandler(own)
    ai.merge_similar_categories(plan_named("报告", "照片"), llm=chat)
    assert signal.getsignal(signal.SIGINT) is own
    ctrl_c()
    assert len(presses) == 1


# The chat client tries a request twice; the Ollama client once, but it may take ten minutes.
@pytest.mark.parametrize(
    ("kind", "seconds", "error"),
    [("custom", 2 * 120, "Request timed out."), ("ollama", 600, "请求超过600秒的总时限")],
)
def test_a_trickling_model_costs_a_question_no_more_than_its_time_limit(
    kind, seconds, error, server, clock, log
):
    server.script(TRICKLE)
    client = ai.create_robust_llm(kind, "test-model", server.api_base, "key")
    started = time.time()
    merged = within(20, ai.merge_similar_categories, plan_named("年度报告", "照片"), 0.7, client)
    assert entries_by_category(merged) == {"年度报告": ["年度报告"], "照片": ["照片"]}
    assert log.at("error") == [f"使用LLM判断类别相似性时出错: {error}"]
    assert seconds <= time.time() - started < seconds + 60
