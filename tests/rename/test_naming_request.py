"""What the model is told about a file."""

import types
from pathlib import Path

import docx
import pytest

from lib import ai


@pytest.fixture(autouse=True)
def answers(server):
    server.script("new name")


@pytest.fixture
def recognised(host_module):
    """Every picture shows "PICTURE". Holds the options of each recognition."""
    calls = []
    optimizer = types.SimpleNamespace(
        recognize_image_with_priority=lambda **options: calls.append(options) or ("PICTURE", "ocr")
    )
    host_module("lib.ocr_optimizer", ocr_optimizer=optimizer)
    return calls


@pytest.mark.parametrize("language", ["Chinese", "English"])
def test_prompts_on_the_wire(language, chat, server, file, recognised):
    server.script("new name", "new name", "No change", "new name")
    dated = file("2024-03-01_STEM_qwm(2).txt", "TEXT")
    for path, rules in [(dated, ""), (file("STEM.PNG"), ""), (dated, "RULES")]:
        ai.rename_file_by_content(path, chat, "", False, rules, language=language)
    transcript = "".join(request.transcript for request in server.requests)
    expected = Path(__file__).with_name(f"prompts_{language.lower()}.txt")
    assert transcript == expected.read_text(encoding="utf-8")


@pytest.mark.parametrize(
    ("name", "stem"),
    [
        ("a_qwm", "a"),
        ("a(2)(3)", "a(2)"),
        ("报告(草稿)", "报告(草稿)"),
        ("(1)", ""),
        ("{A1}", "{A1}"),
    ],
)
def test_the_stem_is_shown_without_the_suffix_of_a_copy(name, stem, chat, server, file):
    assert ai.rename_file_by_content(file(f"{name}.txt"), chat, "", False) == "new name.txt"
    assert server.requests[0].messages[1].startswith(f"原始文件名：{stem}\n")


def test_only_three_fields_are_special_in_the_rules(chat, server, file):
    rules = "{日期}_{stem} { {{x}} {file_type}/{文件类型} <{content}>"
    ai.rename_file_by_content(file("20240301{b}.MD", "{c}"), chat, "", False, rules)
    system = server.requests[0].messages[0]
    assert "{日期}_{stem} { {x} md/md <文件名：20240301{b}\n\n{c}>\n" in system
    assert "剩余文本：{b}\n" in system


@pytest.mark.parametrize(
    ("name", "is_local", "rules", "shown"),
    [
        ("a.docx", False, "", 1493),
        ("a.docx", False, " ", 2993),
        ("a.docx", True, "", 3200),
        ("a.txt", False, "", 3200),
    ],
)
def test_online_models_see_less_of_office_files(name, is_local, rules, shown, chat, server, file):
    path = file(name, "龘" * 3200)
    if name.endswith(".docx"):
        document = docx.Document()
        document.add_paragraph("龘" * 3200)
        document.save(path)
    ai.rename_file_by_content(path, chat, "", is_local, rules)
    assert server.requests[0].prompt.count("龘") == shown


def test_the_loader_gets_its_options_and_the_log_no_key(chat, file, recognised, log):
    options = {
        "max_chars": 99,
        "image_recognition_method": "kimi",
        "online_model": "vision",
        "api_base": "http://127.0.0.1:1",
        "model_name": "model",
    }
    path = file("scan.jpg")
    extras = {"moonshot_key": "sk-moon", "doubao_info": {"a": 1}}
    ai.rename_file_by_content(path, chat, "sk-key", False, **options, **extras)
    ai.rename_single_file_thread_safe(path, chat, "sk-key", True, **options)
    common = {**options, "image_path": path}
    assert recognised == [
        {**common, "api_key": "sk-moon", "is_local": False, "doubao_info": {"a": 1}},
        {**common, "api_key": "sk-key", "is_local": True, "doubao_info": None},
    ]
    assert "sk-" not in log.text
