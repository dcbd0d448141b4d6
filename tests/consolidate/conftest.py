import gc
from unittest import mock

import pytest


@pytest.fixture(autouse=True)
def collect(monkeypatch):
    """Stands in for the full garbage collections of a merge, which would take most of the time."""
    monkeypatch.setattr(gc, "collect", mock.Mock())
    return gc.collect
