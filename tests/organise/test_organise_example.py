import io
import logging
import runpy
import sys
import warnings
from pathlib import Path

EXAMPLE = Path(__file__).parents[2] / "examples" / "organise_folder.py"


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
