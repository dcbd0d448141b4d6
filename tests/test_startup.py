"""Importing the module, each time in a new host process."""

import json
import os
import shutil

import pytest

from fakes.host import PACKAGES, run_host
from fakes.model_server import classification
from lib import ai

OPTIONAL = [
    "pandas",
    "docx2txt",
    "xlrd",
    "python_calamine",
    "pytesseract",
    "cv2",
    "numpy",
    "pymupdf",
    "mobi",
]

HOST = """
    import json, logging, sys

    lines = []
    handler = logging.Handler()
    handler.emit = lambda record: lines.append([record.levelname, record.getMessage()])
    logging.getLogger("lib.ai").addHandler(handler)
    logging.getLogger("lib.ai").setLevel("DEBUG")
    sys.modules.update(dict.fromkeys(sys.argv[1:]))
    try:
        from lib import ai
    except Exception as error:
        state = {"error": f"{type(error).__name__}: {error}"}
    else:
        state = {k: v for k, v in vars(ai).items() if isinstance(v, str | int | None)}
        state["reader"] = ai.PyPDF2.__name__
        state["hook"] = ai.log_operation(1, 2, key=3)
        state["category"] = ai.classify_document("合同", ai.create_llm("builtin")).category
    print(json.dumps({**state, "lines": lines}))
"""


def start(without=(), app=None):
    """What a host finds after the import, when the modules `without` are missing."""
    return json.loads(run_host(HOST, *without, first_on_path=app).stdout)


def flags_set(state):
    return {name for name, value in state.items() if name.startswith("HAS_") and value}


def test_with_every_package():
    # python-calamine, which the module only looks for, as a host may have it.
    state = start(app=PACKAGES)
    assert flags_set(state) - {"HAS_ANTIWORD"} == {
        f"HAS_{name}"
        for name in ("PANDAS", "DOCX2TXT", "XLRD", "CALAMINE", "PYTESSERACT", "OPENCV")
    }
    assert [(level, text.split()[0]) for level, text in state["lines"][:5]] == [
        ("INFO", package) for package in ("pandas", "docx2txt", "xlrd", "python-calamine", "OpenCV")
    ]
    assert (state["processed_count"], state["HAS_WIN32COM"], state["hook"]) == (0, None, None)
    assert state["reader"] == "pypdf"


def test_without_any_optional_package():
    state = start(without=OPTIONAL)
    assert flags_set(state) <= {"HAS_ANTIWORD"}
    assert [level for level, _ in state["lines"][:4]] == ["WARNING"] * 3 + ["INFO"]
    assert state["lines"][3][1] == "OpenCV 未安装，将使用基础图片处理功能"
    assert state["category"] == "法务"


@pytest.mark.parametrize("package", ["logger", "pypdf", "langchain_openai"])
def test_a_missing_required_package_fails_the_import_with_its_own_error(package):
    assert start(without=[package])["error"].startswith(f"ModuleNotFoundError: import of {package}")


@pytest.mark.parametrize(
    ("file", "source", "error"),
    [
        ("logger.py", "logger = 1", "ImportError: cannot import name 'OperationTimer'"),
        ("docx2txt.py", "raise OSError('broken')", "OSError: broken"),
    ],
)
def test_a_broken_module_fails_the_import(file, source, error, tmp_path):
    (tmp_path / file).write_text(source)
    assert start(app=tmp_path)["error"].startswith(error)


def test_uses_the_hosts_crash_hooks_and_its_old_pdf_reader(tmp_path):
    (tmp_path / "lib").mkdir()
    (tmp_path / "lib/crash_handler.py").write_text(
        "write_crash_log = log_operation = lambda *args, **kwargs: 'hooked'"
    )
    (tmp_path / "PyPDF2.py").touch()
    state = start(without=["pypdf"], app=tmp_path)
    assert state["HAS_CRASH_HANDLER"]
    assert (state["hook"], state["reader"]) == ("hooked", "PyPDF2")


def test_a_sentinel_left_by_a_crash_is_remembered_for_good(tmp_path):
    (tmp_path / "lib").mkdir()
    shutil.copy(ai.__file__, tmp_path / "lib")
    logs = tmp_path / "logs"
    state = start(app=tmp_path)
    assert (state["_PIL_CRASH_SENTINEL_DIR"], state["_PIL_CRASH_DETECTED"]) == (str(logs), False)
    assert not logs.exists()

    logs.mkdir()
    (logs / ".pil_compress_active").touch()
    for warning in ("发现未清理的 PIL 哨兵文件", "检测到之前 PIL 图片压缩崩溃记录"):
        state = start(app=tmp_path)
        assert state["_PIL_CRASH_DETECTED"]
        assert warning in str(state["lines"])
        assert [file.name for file in logs.iterdir()] == [".pil_crash_detected"]


CLASSIFYING_HOST = """
    import sys

    from lib import ai

    for kind in ("openai", "ollama", "builtin", "custom"):
        client = ai.create_llm(kind, "test-model", sys.argv[1], "sk-secret")
        print(kind, ai.classify_document("合同", client).category)
"""


def test_a_host_that_runs_with_warnings_as_errors_imports_and_classifies(server):
    server.script(classification("合同"))
    os.environ.update(PYTHONWARNINGS="error", OPENAI_BASE_URL=server.api_base)
    host = run_host(CLASSIFYING_HOST, server.api_base)
    assert "Warning" not in host.stderr, host.stderr
    streamed = classification("合同")  # The Ollama client writes its tokens as they arrive.
    assert host.stdout.splitlines() == [
        "openai 合同",
        f"{streamed}ollama 合同",
        "builtin 法务",
        "custom 合同",
    ]
    assert [request.path.rsplit("/", 2)[-2:] for request in server.requests] == [
        ["chat", "completions"],
        ["api", "generate"],
        ["chat", "completions"],
    ]
