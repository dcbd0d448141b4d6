import ctypes
import errno
import io
import logging
import os
import runpy
import stat
import subprocess
import sys
import warnings
from pathlib import Path

import pytest

ROOT = Path(__file__).parents[2]
EXAMPLE = ROOT / "examples" / "organise_folder.py"


def test_the_example_files_each_document_by_its_own_words(tmp_path, monkeypatch, capsys):
    documents = {
        Path("inbox", "2024", "bill.txt"): "Invoice 88: the expense for office chairs.",
        # The classifier's request says "Please" too, which holds "lease".
        Path("letter.txt"): "Please find my notes attached. Thank you.",
        Path("inbox", "flat.txt"): "甲方与乙方签订本合同，租期一年。",
        Path("inbox", "todo.txt"): "Water the plants, then please call the plumber.",
    }
    for path, text in documents.items():
        (tmp_path / path).parent.mkdir(parents=True, exist_ok=True)
        (tmp_path / path).write_text(text, encoding="utf-8")
    monkeypatch.setattr(sys, "argv", [str(EXAMPLE), str(tmp_path)])

    runpy.run_path(str(EXAMPLE), run_name="__main__")
    lines = capsys.readouterr().out.splitlines()

    # Standard output is no terminal here: a plain line for each count, the last one once.
    assert lines[1:5] == [f"Organising: {count}/4" for count in range(1, 5)]
    assert lines[5].startswith(f"{tmp_path}: 4 files in ")
    counts, filed, category = {}, {}, None
    for line in lines[6:]:
        if not line.startswith(" "):
            category, count = line.split("/  ")
            counts[category] = count
        elif line.startswith(" " * 8):
            path, confidence = line.strip().rsplit("  ", 1)
            filed[path] = category, confidence
    assert counts == {"Finance": "1 file", "Legal": "1 file", "Miscellaneous": "2 files"}
    letter, todo = "letter.txt", str(Path("inbox", "todo.txt"))
    assert {path: category for path, (category, _) in filed.items()} == {
        str(Path("inbox", "2024", "bill.txt")): "Finance",
        str(Path("inbox", "flat.txt")): "Legal",
        letter: "Miscellaneous",
        todo: "Miscellaneous",
    }
    assert filed[letter][1] == filed[todo][1] == "(40%)"


def test_on_a_terminal_the_count_is_redrawn_under_the_warnings(monkeypatch, capsys):
    class Terminal(io.StringIO):
        def isatty(self):
            return True

    terminal = Terminal()
    monkeypatch.setattr(sys, "stdout", terminal)
    progress = runpy.run_path(str(EXAMPLE))["Progress"](2)
    with progress, warnings.catch_warnings():
        warnings.simplefilter("default")  # Not raised, as the tests' settings would have it.
        progress(1)
        warnings.warn("a cell without a value", UserWarning, stacklevel=1)
        logging.getLogger("pypdf").warning("a damaged cross-reference")
        logging.getLogger("lib.ai").warning("the host's own log")
        progress(2)
        progress(2)

    blank = "\r" + " " * len("Organising: 1/2") + "\r"
    count = "Organising: 1/2"
    assert terminal.getvalue() == f"\r{count}{blank}{count}{blank}{count}\rOrganising: 2/2\n"
    assert capsys.readouterr().err.splitlines() == [
        "UserWarning: a cell without a value",
        "pypdf: a damaged cross-reference",
    ]


def run_example(folder, monkeypatch, capsys):
    monkeypatch.setattr(sys, "argv", [str(EXAMPLE), str(folder)])
    runpy.run_path(str(EXAMPLE), run_name="__main__")
    return capsys.readouterr().out.splitlines()


def denied(path, monkeypatch):
    """`path`, as for a user who may not look into the folder that holds it."""
    look = Path.stat

    def look_unless_denied(self, **options):
        if self == path:
            raise PermissionError(errno.EACCES, os.strerror(errno.EACCES), str(self))
        return look(self, **options)

    monkeypatch.setattr(Path, "stat", look_unless_denied)
    return path


@pytest.mark.parametrize(
    ("make", "message"),
    [
        (lambda tmp_path, monkeypatch: tmp_path / "nowhere", "no such folder: {}"),
        (lambda tmp_path, monkeypatch: tmp_path / "notes.txt", "not a folder: {}"),
        (
            lambda tmp_path, monkeypatch: denied(tmp_path / "locked", monkeypatch),
            "cannot read {}: Permission denied",
        ),
    ],
    ids=["missing", "a file", "denied"],
)
def test_a_path_that_is_no_folder_ends_the_example_with_the_reason(
    make, message, tmp_path, monkeypatch, capsys
):
    (tmp_path / "notes.txt").write_text("Lecture notes")
    path = make(tmp_path, monkeypatch)
    with pytest.raises(SystemExit) as ended:
        run_example(path, monkeypatch, capsys)
    assert ended.value.code == "demo: " + message.format(path)
    assert capsys.readouterr().out == ""


def run_demo(folder, started_in):
    """The demo as a user starts it, with `folder` from the folder `started_in`."""
    return subprocess.run(
        [ROOT / "scripts" / "demo", folder],
        cwd=started_in,
        capture_output=True,
        encoding="utf-8",
        timeout=600,  # The first build of the module takes minutes.
    )


@pytest.mark.parametrize(("folder", "started_in"), [("docs", "."), (".", "docs")])
def test_the_demo_organises_a_relative_folder_of_where_it_was_started(folder, started_in, tmp_path):
    (tmp_path / "docs").mkdir()
    (tmp_path / "docs" / "bill.txt").write_text("Invoice 88: the expense for office chairs.")
    demo = run_demo(folder, tmp_path / started_in)
    assert demo.returncode == 0, demo.stderr
    lines = demo.stdout.splitlines()
    assert lines[2].startswith(f"{folder}: 1 file in ")
    assert lines[3:] == ["Finance/  1 file", "    Accounts/", "        bill.txt  (80%)"]


def test_the_demo_refuses_an_empty_folder_name(tmp_path):
    demo = run_demo("", tmp_path)
    assert (demo.returncode, demo.stdout) == (1, "")
    assert demo.stderr.splitlines()[-1] == "demo: the folder's name is empty"


def hidden_folder(desk, far):
    (desk / "inbox" / ".trash" / "old").mkdir(parents=True)
    (desk / "inbox" / ".trash" / "old" / "lease.txt").write_text("Invoice 12")


def hidden_by_attribute(desk, far):
    (desk / "lease.txt").write_text("Invoice 12")
    assert ctypes.windll.kernel32.SetFileAttributesW(
        str(desk / "lease.txt"), stat.FILE_ATTRIBUTE_HIDDEN
    )


@pytest.mark.parametrize(
    "add",
    [
        lambda desk, far: (desk / "inbox" / ".lease.txt").write_text("Invoice 12"),
        hidden_folder,
        lambda desk, far: (desk / "shared").symlink_to(far, target_is_directory=True),
        lambda desk, far: (desk / "lease.txt").symlink_to(far / "lease.txt"),
        pytest.param(
            hidden_by_attribute,
            marks=pytest.mark.skipif(sys.platform != "win32", reason="a Windows attribute"),
        ),
    ],
    ids=[
        "hidden file",
        "hidden folder",
        "link to a folder outside",
        "link to a file outside",
        "hidden attribute",
    ],
)
def test_the_example_organises_no_hidden_file_and_no_file_outside_the_folder(
    add, tmp_path, monkeypatch, capsys
):
    desk, far = tmp_path / "desk", tmp_path / "far"
    (desk / "inbox").mkdir(parents=True)
    (desk / "letter.txt").write_text("Please find my notes attached. Thank you.")
    (desk / "inbox" / "bill.txt").write_text("Invoice 88: the expense for office chairs.")
    far.mkdir()
    (far / "lease.txt").write_text("The tenant and the landlord agree on the rent.")
    add(desk, far)

    lines = run_example(desk, monkeypatch, capsys)

    assert lines[3].startswith(f"{desk}: 2 files in ")
    filed = {line.strip().rsplit("  ", 1)[0] for line in lines[4:] if line.startswith(" " * 8)}
    assert filed == {"letter.txt", str(Path("inbox", "bill.txt"))}
