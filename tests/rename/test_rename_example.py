import runpy
from pathlib import Path

EXAMPLE = Path(__file__).parents[2] / "examples" / "rename_files.py"


def test_the_example_renames_its_files(capsys):
    runpy.run_path(str(EXAMPLE), run_name="__main__")
    renamed = [line.split(" -> ") for line in capsys.readouterr().out.splitlines()[1:]]
    assert [old.strip() for old, _ in renamed] == ["scan0001.txt", "Untitled (2).md", "asdf.txt"]
    assert [Path(new).suffix for _, new in renamed] == [".txt", ".md", ".txt"]
