"""Proposes names for some files and renames them, all inside a temporary folder."""

import tempfile
from pathlib import Path

from lib import ai, local_model

FILES = {
    "scan0001.txt": "Invoice 2024 March\nOffice chairs, payable within 30 days.",
    "Untitled (2).md": "Lease Elm Street\nThe tenant and the landlord enter into this contract.",
    "asdf.txt": "Weekly team meeting\nAgenda and minutes.",
}

with tempfile.TemporaryDirectory() as scratch:
    paths = [Path(scratch, name) for name in FILES]
    for path in paths:
        path.write_text(FILES[path.name], encoding="utf-8")

    model = ai.create_llm("builtin")
    results = ai.rename_files_batch(
        list(map(str, paths)), model, api_key="", is_local=True, language="English"
    )

    # The module only proposes. Renaming, and minding names that are taken, is the host's work.
    print(f"Model: {local_model.NAME}")
    for path, result in zip(paths, results, strict=True):
        target = path.with_name(result["new_filename"])
        if result["error"] or target.exists():
            raise SystemExit(f"Not renamed: {result}")
        path.rename(target)
        print(f"{path.name:<16} -> {target.name}")
