import time

import pytest


@pytest.fixture
def file(tmp_path):
    """`file(name, text)` writes a file and returns its path."""

    def write(name="old name.txt", text="Minutes of the budget meeting"):
        (tmp_path / name).write_text(text, encoding="utf-8")
        return str(tmp_path / name)

    return write


@pytest.fixture
def mid_january(clock):
    """The clock says 15 January, 10 o'clock. Its minutes run on."""
    clock.advance(time.mktime((2030, 1, 15, 10, 0, 1, 0, 0, -1)) - time.time())
