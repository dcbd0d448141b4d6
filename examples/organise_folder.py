"""Organises a folder's files into a plan and prints it as a tree. Nothing is moved or uploaded.

usage: organise_folder.py [FOLDER] [--endpoint URL --model NAME]

Without FOLDER it organises a mix of small documents that it writes into a temporary folder.
Without an endpoint it uses the host's built-in model; with one, the key is read from
OPENAI_API_KEY.
"""

from __future__ import annotations  # The records are types for the type checker only.

import argparse
import logging
import os
import stat
import sys
import tempfile
import threading
import time
import warnings
from collections.abc import Callable
from pathlib import Path
from types import TracebackType
from typing import Any, TextIO

from lib import ai, local_model


def main() -> None:
    args = parse_arguments()
    given = None if args.folder is None else checked_folder(args.folder)
    settings = model_settings(args)
    # MuPDF, which reads scanned PDFs, writes its complaints to standard output unless told so.
    os.environ.setdefault("PYMUPDF_MESSAGE", "logging:")
    with tempfile.TemporaryDirectory() as scratch:
        folder = given or write_sample_folder(Path(scratch, "desktop"))
        files: list[ai.FileEntry] = [
            {"file_path": str(path), "file": path.name} for path in files_in(folder)
        ]
        started = time.monotonic()
        with Progress(len(files)) as progress:
            plan = ai.process_directory_with_custom_prompt_priority(
                files,
                str(Path(scratch, "sorted")),  # Created for the plan's sake, and left empty.
                is_local=True,  # Nothing is uploaded: no Office file, no page of a scan.
                reference_items={"content": True, "filename": True},
                progress_callback=progress,
                language="English",
                **settings,
            )
        name = given or "A sample folder"
        print(f"{name}: {count_of(len(files))} in {time.monotonic() - started:.1f} s")
        print_plan(plan, folder)


def parse_arguments() -> argparse.Namespace:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", help="the folder to organise")
    parser.add_argument("--endpoint", help="an OpenAI-compatible endpoint, such as a local server")
    parser.add_argument("--model", help="the model's name at that endpoint")
    args = parser.parse_args()
    if bool(args.endpoint) != bool(args.model):
        parser.error("--endpoint and --model go together")
    return args


def checked_folder(name: str) -> Path:
    """The folder of that name. Ends the program with a line that says why it cannot be organised,
    if it cannot. An empty name would stand for the current folder, which nobody named."""
    if not name:
        sys.exit("demo: the folder's name is empty")
    folder = Path(name)
    try:
        if not folder.is_dir():
            sys.exit(f"demo: {'not a folder' if folder.exists() else 'no such folder'}: {folder}")
    except OSError as error:  # Such as a folder on the way that this user may not enter.
        sys.exit(f"demo: cannot read {folder}: {error.strerror}")
    return folder


def files_in(folder: Path) -> list[Path]:
    """The files in `folder` and its subfolders that a user sees there, sorted by their path.
    Hidden files and folders are left out. So are all links, to files as to folders: one may lead
    out of the folder, and one that leads to a place inside it would list the same file twice."""
    files: list[Path] = []
    for parent, folders, names in folder.walk(follow_symlinks=False):
        folders[:] = [name for name in folders if is_shown(parent / name, stat.S_ISDIR)]
        files += [parent / name for name in names if is_shown(parent / name, stat.S_ISREG)]
    return sorted(files)


def is_shown(path: Path, is_kind: Callable[[int], bool]) -> bool:
    """Whether `path` is of the kind, as it stands rather than where a link leads, and not hidden
    by its name or, on Windows, by its attribute. A junction is Windows' link to a folder."""
    try:
        status = path.lstat()
    except OSError:  # Gone since its folder was read.
        return False
    hidden = getattr(status, "st_file_attributes", 0) & stat.FILE_ATTRIBUTE_HIDDEN
    return is_kind(status.st_mode) and not (
        path.name.startswith(".") or hidden or path.is_junction()
    )


def model_settings(args: argparse.Namespace) -> dict[str, Any]:
    """The organising call's model settings, once the model has answered a test request."""
    if not args.endpoint:
        print(f"Model: {local_model.NAME}")
        return {"llm_type": "builtin"}
    key = os.environ.get("OPENAI_API_KEY", "")
    answered, message = ai.test_custom_api(args.endpoint, key, args.model)
    if not answered:
        sys.exit(f"demo: {args.endpoint} does not answer: {message}")
    print(f"Model: {args.model} at {args.endpoint}")
    return {"llm_type": "custom", "api_base": args.endpoint, "model_name": args.model,
            "api_key": key}  # fmt: skip


class Progress:
    """Shows the count of processed files: on a terminal as one line that is redrawn, elsewhere as
    a line for each new count. Meanwhile libraries' warnings and log records go to standard error,
    each on a line of its own, so that they do not break the count's line."""

    def __init__(self, total: int) -> None:
        self.total = total
        self.out = sys.stdout
        self.redraws = self.out.isatty()
        self.shown = ""  # The last line of counts.
        self.ended = False
        self.lock = threading.Lock()  # The module reports from its worker threads.
        self.handler = _NoteHandler(self)
        self.show_warning = warnings.showwarning

    def __call__(self, count: int) -> None:
        line = f"Organising: {min(count, self.total)}/{self.total}"
        with self.lock:
            # The module reports the total again when it starts to merge categories, and after a
            # second Ctrl-C its workers still report the files they were reading.
            if line == self.shown or self.ended:
                return
            self.shown = line
            self.out.write(f"\r{line}" if self.redraws else f"{line}\n")
            self.out.flush()

    def note(self, text: str) -> None:
        with self.lock:
            if self.redraws:
                self.out.write(f"\r{' ' * len(self.shown)}\r")
                self.out.flush()
            print(text, file=sys.stderr, flush=True)
            if self.redraws:
                self.out.write(self.shown)
                self.out.flush()

    def __enter__(self) -> Progress:
        logging.getLogger().addHandler(self.handler)
        warnings.showwarning = self.note_warning
        return self

    def __exit__(
        self,
        kind: type[BaseException] | None,
        error: BaseException | None,
        trace: TracebackType | None,
    ) -> None:
        warnings.showwarning = self.show_warning
        logging.getLogger().removeHandler(self.handler)
        with self.lock:
            self.ended = True
            if self.redraws and self.shown:
                self.out.write("\n")

    def note_warning(
        self,
        message: Warning | str,
        category: type[Warning],
        filename: str,
        lineno: int,
        file: TextIO | None = None,
        line: str | None = None,
    ) -> None:
        self.note(f"{category.__name__}: {message}")


class _NoteHandler(logging.Handler):
    """Hands the warnings that libraries log to `progress`. The module's own lines are left out:
    they are the host's log, which a real host keeps in a file."""

    def __init__(self, progress: Progress) -> None:
        super().__init__(logging.WARNING)
        self.progress = progress

    def emit(self, record: logging.LogRecord) -> None:
        if record.name != "lib.ai":
            self.progress.note(f"{record.name}: {record.getMessage()}")


def print_plan(plan: ai.OrganizedFiles, folder: Path) -> None:
    for category, subcategories in plan["categories"].items():
        leaves = subcategories["subcategories"]
        print(f"{category}/  {count_of(sum(len(leaf['files']) for leaf in leaves.values()))}")
        for subcategory, leaf in leaves.items():
            print(f"    {subcategory}/")
            for filed in leaf["files"]:
                path = os.path.relpath(filed["original_path"], folder)
                print(f"        {path}  ({filed['confidence']:.0%})")
    if plan["unclassified"]:
        print(f"Unclassified: {count_of(len(plan['unclassified']))}")
        for left in plan["unclassified"]:
            print(f"    {os.path.relpath(left['original_path'], folder)}: {left['error']}")


def count_of(files: int) -> str:
    return f"{files} file" if files == 1 else f"{files} files"


def write_sample_folder(folder: Path) -> Path:
    """A few real documents of several formats, and an archive that is sorted by its name."""
    sys.path.append(str(Path(__file__).parent.parent / "tests"))
    from fakes import documents, pdfs, pictures  # type: ignore[import-not-found]

    (folder / "inbox").mkdir(parents=True)
    documents.write_docx(
        folder / "Elm Street.docx",
        "Lease agreement",
        "The tenant and the landlord agree on the rent of the flat.",
    )
    documents.write_xlsx(
        folder / "2024.xlsx", [["Invoice", "Amount"], ["Office chairs", 480], ["Desks", 900]]
    )
    documents.write_pptx(folder / "Q3.pptx", "Project roadmap", "Milestone one: launch")
    Path(folder, "inbox", "minutes.pdf").write_bytes(
        pdfs.text_pdf("Meeting minutes. Agenda: the budget for next year.")
    )
    pictures.write_picture(folder / "inbox" / "scan0001.png", "Invoice 1042\nExpense: travel")
    Path(folder, "notes.txt").write_text("Lecture notes of the Python course, week three.")
    Path(folder, "holiday.html").write_text(
        "<html><body><h1>Holiday photos</h1><p>Travel to the sea.</p></body></html>"
    )
    documents.write_zip(folder / "backup archive 2023.zip", {"a.bin": b"\x00" * 64})
    return folder


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit("demo: interrupted")
