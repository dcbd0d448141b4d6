from unittest import mock

import pytest

from fakes.documents import write_docx, write_pptx, write_xls, write_xlsx
from lib import ai

SUBSTITUTE = "【Office文件】\n文件名: 报告.docx\n文件类型: DOCX 文件\n\n由于无法提取文件内容"
REMOTE = "r" * 51


def note(length):
    return f"\n\n[注：完整文档共 {length} 字符，此处仅显示前 3500 字符用于分类]"


@pytest.fixture
def load_docx(load, tmp_path):
    def load_text(text, **options):
        write_docx(tmp_path / "source", text)
        return load("报告.DOCX", (tmp_path / "source").read_bytes(), **options)

    return load_text


def test_a_text_needs_more_than_fifty_characters_and_is_cut(load_docx, server):
    assert load_docx("字" * 50).startswith(SUBSTITUTE)
    assert load_docx("字" * 51, api_key="sk-a") == "字" * 51
    assert load_docx("字" * 3500) == "字" * 3500
    assert load_docx("字" * 6000) == "字" * 3500 + note(5000)
    assert server.requests == []


@pytest.mark.parametrize(
    ("settings", "key"),
    [
        ({"api_key": "sk-a"}, "sk-a"),
        ({"api_key": "sk-a", "moonshot_key": "sk-b"}, "sk-b"),
        ({"api_key": "sk-a", "moonshot_key": "sk-b", "is_local": True}, "sk-b"),
    ],
)
def test_a_scant_document_goes_to_moonshot(settings, key, load_docx, server, log):
    server.script("r" * 20000)
    assert load_docx("scant", **settings) == "r" * 3500 + note(10000)
    assert {request.headers["Authorization"] for request in server.requests} == {f"Bearer {key}"}
    assert (len(server.uploads), server.stored) == (1, {})
    assert "sk-" not in log.text


@pytest.mark.parametrize("moonshot_key", [None, ""])
def test_with_a_local_model_the_models_key_uploads_nothing(moonshot_key, tmp_path, server):
    writers = {"docx": write_docx, "xlsx": write_xlsx, "xls": write_xls, "pptx": write_pptx}
    files = [write(tmp_path / f"scant.{kind}", "scant") for kind, write in writers.items()]
    for kind in [*writers, "doc", "ppt"]:
        (tmp_path / f"a.{kind}").touch()
        files.append(str(tmp_path / f"a.{kind}"))
    for file in files:
        assert ai.load_document(file, api_key="sk-a", is_local=True, moonshot_key=moonshot_key)
    assert server.requests == []


@pytest.mark.parametrize(
    ("processor", "answers", "start", "line"),
    [
        (str, [REMOTE], REMOTE, "🔄 尝试截取 .docx 文件"),
        (mock.Mock(side_effect=ImportError), [REMOTE], REMOTE, "✅ Moonshot API 成功识别 .docx"),
        (str, [None], SUBSTITUTE, "⚠️ Moonshot API 返回内容为空或过短"),
        (str, [f" {'r' * 50} "], SUBSTITUTE, "⚠️ Moonshot API 返回内容为空或过短"),
        (str, [RuntimeError("down")], SUBSTITUTE, "详细错误：Traceback"),
        (mock.Mock(side_effect=ValueError("bad")), [], SUBSTITUTE, "识别 Office 文件失败: bad"),
    ],
)
def test_the_hosts_moonshot_services(processor, answers, start, line, load_docx, host_module, log):
    recognize = mock.Mock(side_effect=answers)
    host_module("lib.api_manager", safe_moonshot_recognize=recognize)
    host_module("lib.pdf_moonshot_processor", PDFMoonshotProcessor=processor)
    assert load_docx("scant", api_key="sk-a").startswith(start)
    assert recognize.call_count == len(answers)
    assert line in log.text


def test_an_error_of_the_extractor_ends_in_the_substitute(load, monkeypatch, log):
    monkeypatch.setattr("os.path.getsize", mock.Mock(side_effect=OSError("gone")))
    assert load("a.ppt").startswith("【Office文件】\n文件名: a.ppt\n")
    assert "⚠️ 本地库提取文本出错: gone" in log.at("warning")
