import pydantic
import pytest

from lib import ai


@pytest.mark.parametrize("model", [ai.FileClassification, ai.FolderClassification])
def test_a_classification_needs_all_three_fields_and_bounds_none(model):
    assert repr(model(category="a", subcategory="b", confidence=7).confidence) == "7.0"
    with pytest.raises(pydantic.ValidationError):
        model(category="a", subcategory="b")
    assert "description" not in model.model_json_schema()


def test_the_no_op_lock_never_blocks_and_swallows_nothing():
    with pytest.raises(KeyError), ai._LLM_GLOBAL_LOCK as lock:
        assert lock.acquire() and lock.acquire(timeout=5)
        raise KeyError


@pytest.mark.parametrize("installed", [True, False])
def test_office_automation_is_probed_once(installed, host_module, monkeypatch):
    monkeypatch.setattr(ai, "HAS_WIN32COM", None)
    for present in (installed, not installed):
        for name in ("win32com", "win32com.client", "pythoncom"):
            host_module(name, **({"present": True} if present else {}))
        assert ai._check_win32com() is ai.HAS_WIN32COM is installed
