"""Organises the files of a folder into a plan, and prints it as a tree. Nothing is moved.

usage: organise_folder.py [FOLDER] [--endpoint URL --model NAME]

Without FOLDER it organises a mix of small documents that it writes into a temporary folder.
Without an endpoint it uses the host's built-in model; with one, the key is read from
OPENAI_API_KEY.
"""

from __future__ import annotations  # The records are types for the type checker only.

import argparse
import os
import sys
import tempfile
import time
from pathlib import Path
from typing import Any

from lib import ai, local_model


def main() -> None:
    args = parse_arguments()
    if args.folder is not None and not args.folder.is_dir():
        sys.exit(f"demo: no such folder: {args.folder}")
    settings = model_settings(args)
    with tempfile.TemporaryDirectory() as scratch:
        folder = args.folder or write_sample_folder(Path(scratch, "desktop"))
        files: list[ai.FileEntry] = [
            {"file_path": str(path), "file": path.name}
            for path in sorted(folder.rglob("*"))
            if path.is_file()
        ]
        started = time.monotonic()
        plan = ai.process_directory_with_custom_prompt_priority(
            files,
            str(Path(scratch, "sorted")),  # Created for the plan's sake, and left empty.
            reference_items={"content": True, "filename": True},
            progress_callback=Progress(len(files)),
            language="English",
            **settings,
        )
        name = args.folder or "A sample folder"
        print(f"\n{name}: {len(files)} files in {time.monotonic() - started:.1f} s")
        print_plan(plan)


def parse_arguments() -> argparse.Namespace:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", type=Path, help="the folder to organise")
    parser.add_argument("--endpoint", help="an OpenAI-compatible endpoint, such as a local server")
    parser.add_argument("--model", help="the model's name at that endpoint")
    args = parser.parse_args()
    if bool(args.endpoint) != bool(args.model):
        parser.error("--endpoint and --model go together")
    return args


def model_settings(args: argparse.Namespace) -> dict[str, Any]:
    """The organising call's model settings, once the model has answered a test request."""
    if not args.endpoint:
        print(f"Model: {local_model.NAME}")
        return {"llm_type": "builtin", "is_local": True}
    key = os.environ.get("OPENAI_API_KEY", "")
    answered, message = ai.test_custom_api(args.endpoint, key, args.model)
    if not answered:
        sys.exit(f"demo: {args.endpoint} does not answer: {message}")
    print(f"Model: {args.model} at {args.endpoint}")
    return {"llm_type": "custom", "api_base": args.endpoint, "model_name": args.model,
            "api_key": key}  # fmt: skip


class Progress:
    """Shows the count of processed files on one line."""

    def __init__(self, total: int) -> None:
        self.total = total

    def __call__(self, count: int) -> None:
        print(f"\rOrganising: {min(count, self.total)}/{self.total}", end="", flush=True)


def print_plan(plan: ai.OrganizedFiles) -> None:
    for category, subcategories in plan["categories"].items():
        print(f"{category}/")
        for subcategory, leaf in subcategories["subcategories"].items():
            print(f"    {subcategory}/")
            for filed in leaf["files"]:
                print(f"        {filed['filename']}  ({filed['confidence']:.0%})")
    if plan["unclassified"]:
        print("Unclassified:")
        for left in plan["unclassified"]:
            print(f"    {left['filename']}: {left['error']}")


def write_sample_folder(folder: Path) -> Path:
    """A few real documents of several formats, and an archive that is sorted by its name."""
    sys.path.append(str(Path(__file__).parent.parent / "tests"))
    from fakes import documents, pdfs, pictures  # type: ignore[import-not-found]

    (folder / "inbox").mkdir(parents=True)
    documents.write_docx(
        folder / "Elm Street.docx", "Lease agreement", "The tenant and the landlord agree."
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
    main()
