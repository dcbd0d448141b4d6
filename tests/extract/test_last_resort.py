"""What becomes of an Office file that nothing on this computer can read."""

import functools
from pathlib import Path
from unittest import mock

import pytest

from lib import ai

KEY = "sk-secret"


@pytest.fixture(params=["DOC", "XLS", "PPT"])
def kind(request):
    return request.param


@pytest.fixture
def extract(kind, unreadable):
    return functools.partial(getattr(ai, f"extract_{kind.lower()}_content"), unreadable, 10)


@pytest.mark.parametrize(
    ("name", "failures", "beginning", "method"),
    [
        ("docx", ["python-docx处理失败", "docx2txt处理失败"], "", "未能提取内容"),
        ("doc", ["docx2txt处理DOC失败"], "DOC文件处理建议:\n1. ", "处理建议"),
        ("xlsx", ["pandas处理XLSX失败", "openpyxl处理XLSX失败"], "XLSX文件处理建议:\n", "处理建议"),
        ("xls", ["pandas处理XLS失败", "xlrd处理XLS失败"], "XLS文件处理建议:\n", "处理建议"),
        ("pptx", ["python-pptx处理失败"], "PPTX文件处理建议:\n", "处理建议"),
        ("ppt", [], "【PPT 文件识别失败】\n\n文件: 报告.bin\n大小: 1.2 KB\n\n", "处理建议"),
    ],
)
def test_each_failure_is_logged_and_the_advice_is_not_cut(
    name, failures, beginning, method, unreadable, log
):
    text, used = getattr(ai, f"extract_{name}_content")(unreadable, 1)
    assert text.startswith(beginning) and used == method
    assert [line.split(": ")[0] for line in log.at("debug")] == failures


def test_a_missing_library_is_passed_over_in_silence(extract, log, monkeypatch):
    for flag in ("HAS_DOCX2TXT", "HAS_PANDAS", "HAS_XLRD"):
        monkeypatch.setattr(ai, flag, False)
    assert extract()[1] == "处理建议"
    assert not log.at("debug")


def test_moonshot_is_sent_the_file_itself(kind, extract, unreadable, server, log):
    server.script("文" * 60)
    assert extract.func(unreadable, moonshot_key=KEY) == ("文" * 60, "Moonshot API")
    assert [upload.data for upload in server.uploads] == [Path(unreadable).read_bytes()]
    assert f"🌙 本地方法无法读取 {kind} 文件，尝试使用 Moonshot API: 报告.bin" in log.at("info")
    assert not server.stored and KEY not in log.text


@pytest.mark.parametrize(
    ("answer", "level", "line"),
    [
        (" " + "a" * 51, "info", "✅ Moonshot API 成功识别 {} 文件，内容长度: 52 字符"),
        (" " + "a" * 50, "warning", "⚠️ Moonshot API 返回内容为空或过短"),
        (None, "warning", "⚠️ Moonshot API 返回内容为空或过短"),
        (ValueError("busy"), "error", "❌ Moonshot API 识别 {} 文件失败: busy"),
    ],
)
def test_moonshots_text_must_be_long_enough(answer, level, line, kind, extract, host_module, log):
    recognize = mock.Mock(side_effect=[answer])
    host_module("lib.api_manager", safe_moonshot_recognize=recognize)
    text, method = extract(moonshot_key=KEY)
    recognize.assert_called_once_with(extract.args[0], KEY, 10)
    assert line.format(kind) in log.at(level)
    if level == "info":
        assert (text, method) == (answer[:10], "Moonshot API")
    else:
        assert method == "处理建议"


def test_nothing_is_uploaded_with_a_local_model_or_without_a_key(kind, extract, server, log):
    assert extract(is_local=1, moonshot_key=KEY) == (
        f"这是一个 {kind} 文件: 报告.bin\n"
        "（本地模型无法读取老式 Office 文件内容，将使用文件名进行分类）",
        "本地模型跳过",
    )
    assert log.lines[-1] == ("info", f"📝 本地模型跳过 {kind} 文件内容提取: 报告.bin")
    assert extract(moonshot_key=" \u3000")[1] == "处理建议"
    assert not server.requests and "🌙" not in log.text


def test_the_model_key_of_a_presentation_is_never_used(unreadable, server):
    assert ai.extract_ppt_content(unreadable, 10, KEY, False, "")[1] == "处理建议"
    assert ai.extract_pptx_content(unreadable, 10, KEY, False, KEY)[1] == "处理建议"
    assert not server.requests


def test_only_the_report_on_a_ppt_needs_the_file_to_exist(tmp_path, log):
    missing = str(tmp_path / "missing")
    assert ai.extract_doc_content(missing)[1] == "处理建议"
    assert log.lines[-1][1].startswith("基础文本提取失败: ")
    assert ai.extract_ppt_content(missing, is_local=True)[1] == "本地模型跳过"
    assert log.at("debug")[-1].startswith("PPT文本提取失败: ")
    with pytest.raises(FileNotFoundError):
        ai.extract_ppt_content(missing)
    assert log.at("warning") == ["⚠️  所有 PPT 识别方法都失败了"]
