"""Scans, classifies and moves some folders, all inside a temporary folder."""

import tempfile
from pathlib import Path

from lib import ai, local_model

FOLDERS = ["Invoices 2024", "Lease contracts", "Holiday photos", "Python course", "Old backup"]

with tempfile.TemporaryDirectory() as scratch:
    desktop, output = Path(scratch, "desktop"), Path(scratch, "sorted")
    for name in FOLDERS:
        (desktop / name).mkdir(parents=True)

    folders = ai.scan_folder_structure(str(desktop))
    plan = ai.process_folder_classification(
        folders, str(output), llm_type="builtin", language="English"
    )
    outcome = ai.move_or_copy_folders(plan, str(output))

    print(f"Model: {local_model.NAME}")
    for moved in sorted(outcome["success"], key=lambda record: record["target"]):
        print(f"{Path(moved['source']).name:<16} -> {Path(moved['target']).relative_to(scratch)}")
    if problems := plan["unclassified"] + outcome["failed"]:
        raise SystemExit(f"Not moved: {problems}")
