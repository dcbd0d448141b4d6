import os

import pytest

from lib import ai


def test_existing_categories_are_the_folders_in_the_output_folder(tmp_path, log):
    for name in ("图片", ".hidden"):
        (tmp_path / name).mkdir()
    (tmp_path / "link").symlink_to("图片")
    (tmp_path / "a.txt").touch()
    assert sorted(ai.get_existing_categories(str(tmp_path))) == [".hidden", "link", "图片"]
    assert ai.get_existing_categories(str(tmp_path / "gone")) == []
    assert log.at("error")[0].startswith("获取已有分类时出错: ")


def test_empty_folders_are_removed_innermost_first_but_never_the_root(tmp_path, log):
    (tmp_path / "a/b/c").mkdir(parents=True)
    ai.remove_empty_directories(str(tmp_path))
    ai.remove_empty_directories(str(tmp_path / "gone"))
    assert tmp_path.exists()
    assert log.lines == [("info", f"已删除空目录: {tmp_path / p}") for p in ("a/b/c", "a/b", "a")]


def test_files_links_and_junctions_are_left_alone(tmp_path, monkeypatch, log):
    for folder in ("outside/empty", "root/full", "root/junction/empty"):
        (tmp_path / folder).mkdir(parents=True)
    (tmp_path / "root/full/file").touch()
    (tmp_path / "root/link").symlink_to(tmp_path / "outside")
    (tmp_path / "root/link to empty").symlink_to(tmp_path / "outside/empty")
    monkeypatch.setattr(os.path, "isjunction", lambda path: path.endswith("junction"))
    before = sorted(tmp_path.rglob("*"))
    ai.remove_empty_directories(str(tmp_path / "root"))
    assert sorted(tmp_path.rglob("*")) == before
    assert not log.lines


def test_a_failed_removal_is_logged_and_a_failed_listing_raised(tmp_path, monkeypatch, log):
    def refuse_locked(function):
        real = getattr(os, function)

        def refusing(path):
            if path.endswith("locked"):
                raise PermissionError("denied")
            return real(path)

        patch.setattr(os, function, refusing)

    for name in ("a", "locked", "z"):
        (tmp_path / name).mkdir()
    with monkeypatch.context() as patch:
        refuse_locked("rmdir")
        ai.remove_empty_directories(str(tmp_path))
        assert os.listdir(str(tmp_path)) == ["locked"]
        assert log.at("error") == [f"删除目录 {tmp_path / 'locked'} 时出错: denied"]
        refuse_locked("listdir")
        with pytest.raises(PermissionError):
            ai.remove_empty_directories(str(tmp_path))
