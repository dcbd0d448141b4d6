"""Runs every bench_*.py here, or the named ones. In each, `figures(folder)` yields Figures."""

import importlib
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).parent
sys.path.append(str(HERE.parent / "tests"))  # For the fakes.

if __name__ == "__main__":
    modules = [f"bench_{name}" for name in sys.argv[1:]]
    for module in modules or sorted(file.stem for file in HERE.glob("bench_*.py")):
        with tempfile.TemporaryDirectory() as folder:
            for figure in importlib.import_module(module).figures(Path(folder)):
                print(figure, flush=True)
