import tempfile

import pytest
from PIL import Image


@pytest.fixture
def image(tmp_path):
    """The path of a small PNG."""
    path = tmp_path / "图 a.png"
    Image.effect_mandelbrot((64, 48), (-2, -1, 1, 1), 30).convert("RGB").save(path)
    return str(path)


@pytest.fixture
def temp_folder(tmp_path, monkeypatch):
    """Stands in for the system's temporary folder."""
    folder = tmp_path / "temp"
    folder.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(folder))
    return folder
