import re
import threading

import pytest
from langchain_core.runnables import RunnableLambda

from fakes.model_server import classification
from lib import ai, local_model

CALLS = {
    "classify": lambda llm: ai.safe_classify_document("text", llm),
    "match": lambda llm: ai.safe_match_existing_categories("text", [], llm),
    "bare classify": lambda llm: ai._safe_classify_document_with_timeout("text", llm),
    "bare match": lambda llm: ai._safe_match_existing_categories_with_timeout("text", [], llm=llm),
}


@pytest.mark.parametrize("name", CALLS)
def test_an_online_model_gets_thirty_seconds(name, clock, log):
    clock.shorten_waits({30: 0.01})
    lock = threading.Lock()
    stalling = RunnableLambda(lambda _: lock.acquire() and classification("late"))
    with lock, pytest.raises(TimeoutError, match=r"函数执行超时 \(30秒\)"):
        CALLS[name](stalling)
    assert ("异常=TimeoutError: 函数执行超时" in log.text) == (name == "classify")
    assert ("❌ 匹配异常: 函数执行超时" in log.text) == (name == "match")


@pytest.mark.parametrize("name", ["classify", "match"])
def test_the_builtin_model_runs_on_the_callers_thread(name, monkeypatch, host_module):
    threads = []

    def answer(*args, **kwargs):
        threads.append(threading.current_thread())
        return classification("a")

    monkeypatch.setattr(local_model.LocalModelLLMWrapper, "_call", answer)
    model = ai.create_llm("builtin")
    CALLS[name](model)
    host_module("lib.local_model")
    CALLS[name](model)
    assert [thread is threading.current_thread() for thread in threads] == [True, False]


@pytest.mark.parametrize(
    ("custom_prompt", "reference_items", "shown"),
    [
        ("", {}, "custom_prompt=无, reference_items=无"),
        (" ", {"size": 0}, "custom_prompt=有, reference_items=有"),
    ],
)
def test_a_classification_reports_its_progress(
    custom_prompt, reference_items, shown, chat, server, log
):
    server.script(classification("合同", "采购", 0.8))
    log.lines.clear()
    ai.safe_classify_document("正文", chat, custom_prompt, "a.pdf", reference_items, "English")
    trace = f"[LLM-DEBUG][Thread-{threading.get_ident()}] "
    assert [level for level, _ in log.lines] == ["info"] * 5
    start, parameters, begun, success, done = (text for _, text in log.lines)
    assert start == "🏷️ [AI分类-开始] 文件名=a.pdf, 内容长度=2字符, 语言=English"
    assert parameters == f"🏷️ [AI分类-参数] {shown}"
    assert (begun, done) == (trace + "开始分类...", trace + "✅ 分类完成: 合同/采购")
    assert re.fullmatch(
        r"🏷️ \[AI分类-成功\] 文件名=a.pdf, 分类=合同/采购, 置信度=0.80, 耗时=\d+\.\d\d秒", success
    )
