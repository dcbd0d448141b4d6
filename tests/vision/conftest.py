import pytest
from PIL import Image


@pytest.fixture
def image(tmp_path):
    """The path of a small PNG."""
    path = tmp_path / "图 a.png"
    Image.effect_mandelbrot((64, 48), (-2, -1, 1, 1), 30).convert("RGB").save(path)
    return str(path)
