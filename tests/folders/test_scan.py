import os

import pytest

from lib import ai


def test_lists_children_before_their_own_and_enters_no_link(tmp_path):
    (tmp_path / "A/A1/deep").mkdir(parents=True)
    (tmp_path / "B").mkdir()
    (tmp_path / "A/file.txt").touch()
    (tmp_path / "loop").symlink_to(tmp_path)
    (tmp_path / "dangling").symlink_to("nowhere")
    found = [entry["relative_path"] for entry in ai.scan_folder_structure(str(tmp_path))]
    assert sorted(found[:3]) == ["A", "B", "loop"]
    assert found[3:] == ["A/A1", "A/A1/deep"]


def test_paths_keep_the_form_of_the_root(tmp_path, monkeypatch):
    undecodable = os.fsdecode(b"\xff")
    (tmp_path / "root/A" / undecodable).mkdir(parents=True)
    monkeypatch.chdir(tmp_path)
    first, second = ai.scan_folder_structure("./root/")
    assert list(first.items()) == [
        ("folder_path", "./root/A"),
        ("folder_name", "A"),
        ("relative_path", "A"),
        ("parent_path", "./root/"),
    ]
    assert (second["relative_path"], second["parent_path"]) == (f"A/{undecodable}", "./root/A")


@pytest.mark.parametrize("root", ["", "no such folder", "a\0b", __file__])
def test_a_root_that_is_no_folder_has_no_folders(root):
    assert ai.scan_folder_structure(root) == []
