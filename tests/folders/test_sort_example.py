import os
import runpy
from pathlib import Path

EXAMPLE = Path(__file__).parents[2] / "examples" / "sort_folders.py"


def test_the_example_moves_every_folder(capsys):
    runpy.run_path(str(EXAMPLE), run_name="__main__")
    moved = capsys.readouterr().out.splitlines()[1:]
    assert len(moved) == 5
    assert all(f" -> sorted{os.sep}" in line for line in moved)
