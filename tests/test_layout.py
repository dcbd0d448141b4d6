"""The module's folders include one another in one direction only."""

import re
from pathlib import Path

SOURCES = Path(__file__).parents[1] / "lib" / "ai"

# Each folder, and the folders it builds on directly.
BUILDS_ON = {
    "support": set(),
    "core": {"support"},
    "apart": {"core"},
    "vision": {"apart"},
    "extract": {"vision"},
    "loading": {"extract"},
    "llm": {"core"},
    "pipeline": {"loading", "llm"},
    "consolidate": {"llm"},
    "duplicates": {"core"},
    "organise": {"pipeline", "consolidate", "duplicates"},
    "rename": {"loading", "llm"},
    "folders": {"llm"},
}


def below(folder):
    """The folders that `folder` may include: those it builds on, directly or not."""
    found = set()
    for lower in BUILDS_ON[folder]:
        found |= {lower, *below(lower)}
    return found


def test_every_folder_is_known():
    folders = {path.name for path in SOURCES.iterdir() if path.is_dir()}
    assert folders == set(BUILDS_ON)


def test_includes_point_one_way():
    wrong = []
    for source in sorted(SOURCES.glob("*/*")):
        folder = source.parent.name
        allowed = {folder, *below(folder)}
        for included in re.findall(r'^#include "(\w+)/', source.read_text(), re.MULTILINE):
            if included not in allowed:
                wrong.append(f"{source.relative_to(SOURCES)} includes {included}/")
    assert not wrong
