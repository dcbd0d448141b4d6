import pytest

from fakes.office import Office
from lib import ai


@pytest.fixture(autouse=True)
def no_office(monkeypatch):
    monkeypatch.setattr(ai, "HAS_WIN32COM", False)


@pytest.fixture
def office(no_office, host_module, monkeypatch):
    monkeypatch.setattr(ai, "HAS_WIN32COM", None)
    return Office(host_module)


@pytest.fixture
def unreadable(tmp_path):
    """The path of a file of 1.25 KB in which no library and no scan finds anything."""
    path = tmp_path / "报告.bin"
    path.write_bytes(b"\1" * 1280)
    return str(path)
