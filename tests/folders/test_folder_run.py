import collections
import gc
import weakref

import pytest

from fakes.model_server import classification
from lib import ai, local_model

pytestmark = pytest.mark.usefixtures("clock")


def entry(name):
    return {"folder_path": f"/root/{name}", "folder_name": name, "relative_path": name}


@pytest.fixture
def output(tmp_path):
    return tmp_path / "new/output"


@pytest.fixture
def classify(output):
    def run(entries, llm_type="builtin", **options):
        return ai.process_folder_classification(entries, str(output), llm_type=llm_type, **options)

    return run


def test_files_every_folder_under_sanitised_names(classify, output, server, log):
    server.script(lambda asked: classification("a/b" if "'1" in asked.prompt else "a:b", "c?", 0.8))
    entries = [entry(str(number)) for number in range(20)] + [entry("0")]
    counts = []
    plan = classify(
        entries,
        "custom",
        api_base=server.api_base,
        api_key="key",
        model_name="test-model",
        max_workers=2,
        custom_prompt="my rule",
        progress_callback=counts.append,
    )
    filed = plan["categories"]["a_b"]["subcategories"]["c_"]["folders"]
    assert sorted(f["folder_name"] for f in filed) == sorted(e["folder_name"] for e in entries)
    assert filed[-1] == {
        "original_path": "/root/0",
        "folder_name": "0",
        "relative_path": "0",
        "confidence": 0.8,
    }
    assert counts == list(range(1, 22))
    assert all("my rule" in request.prompt for request in server.requests)
    assert 1 <= log.text.count("创建了独立的 LLM 实例") <= 2
    assert log.at("info")[-2:] == ["完成批次 5/5", "文件夹分类完成，处理了 21 个文件夹"]
    assert list(output.iterdir()) == []


def test_nothing_is_created_without_folders_or_a_model(classify, output):
    assert classify([]) == {"categories": {}, "unclassified": []}
    error = "LLM初始化失败: 不支持的LLM类型: other"
    assert classify([entry("a"), entry("b")], "other")["unclassified"] == [
        {"original_path": f"/root/{name}", "folder_name": name, "error": error} for name in "ab"
    ]
    assert not output.parent.exists()


def test_bad_entries_and_a_raising_callback_do_not_end_the_run(classify, log):
    entries = [{"folder_path": "/x"}, entry(5), collections.OrderedDict(entry("b")), entry("发票")]
    plan = classify(entries, progress_callback=lambda count: 1 / 0)
    assert list(plan["categories"]) == ["财务"]
    assert [record["folder_name"] for record in plan["unclassified"]] == ["", 5, "b"]
    errors = log.at("error")
    assert errors[0] == "处理文件夹 未知 时出错: 'folder_name'"
    assert errors[4].startswith("文件夹 b 处理异常: Argument 'folder_info' has incorrect type")
    assert errors.count("更新进度时出错: division by zero") == 4


def test_a_thread_tries_again_for_its_client_and_lets_go_of_it(classify, monkeypatch):
    made = []

    def create(temperature):
        model = local_model.LocalModelLLMWrapper()
        made.append(weakref.ref(model))
        if len(made) == 2:
            raise MemoryError("no room")
        return model

    monkeypatch.setattr(local_model, "create_local_llm", create)
    plan = classify([entry("a"), entry("b"), entry("c")], max_workers=1)
    assert [record["folder_name"] for record in plan["unclassified"]] == ["a"]
    gc.collect()
    assert [model() for model in made] == [None] * 3


def test_what_ends_the_call(classify, host_module):
    with pytest.raises(ValueError, match="max_workers"):
        classify([entry("a")], max_workers=0)
    host_module("lib.common")
    with pytest.raises(ImportError):
        classify([entry("a")])
