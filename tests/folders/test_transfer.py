import errno
import functools
import os
import shutil
import subprocess
import types
from pathlib import Path

import pytest

from fakes.host import CommonCallingBack, CommonKeepingDots, within
from fakes.special_files import make_special_file, swap_in_a_pipe
from lib import ai

both_ways = pytest.mark.parametrize("is_copy", [False, True], ids=["move", "copy"])


@pytest.fixture(autouse=True)
def in_a_folder_of_its_own(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)


def make(*files):
    """Creates files, each holding its own path."""
    for file in map(Path, files):
        file.parent.mkdir(parents=True, exist_ok=True)
        file.write_text(str(file))


def tree(root="."):
    """The content of each file below `root`, by its path. Links are not followed."""
    files = (Path(folder, name) for folder, _, names in os.walk(root) for name in names)
    return {str(file): file.read_text() for file in files if not file.is_symlink()}


def plan(*rows):
    """From rows of (category, subcategory, path) with, optionally, the folder's name."""
    categories = {}
    for category, subcategory, path, *name in rows:
        subcategories = categories.setdefault(category, {"subcategories": {}})["subcategories"]
        subcategories.setdefault(subcategory, {"folders": []})["folders"].append(
            {"original_path": path, "folder_name": name[0] if name else Path(path).name}
        )
    return {"categories": categories}


def column(records, key="target"):
    return [record[key] for record in records]


@both_ways
@pytest.mark.parametrize("output", ["out", "desk", "desk/a/发票"])
def test_no_byte_is_lost_from_scan_to_transfer(output, is_copy, clock):
    make("desk/a/发票/1", "desk/b/发票/2", "desk/b/发票/合同/3", "desk/合同/发票/4", "far/5")
    make(f"{output}/财务/账目/发票/6", f"{output}/财务/账目/发票_1")
    Path("desk/照片").symlink_to("../far")
    Path("desk/课程").symlink_to(Path("desk/b").absolute())
    Path("desk/b/发票/up").symlink_to(Path.cwd())
    Path("desk/合同/dangling").symlink_to("nowhere")
    before = tree()

    folders = ai.scan_folder_structure("desk")
    classified = ai.process_folder_classification(folders, output, llm_type="builtin")
    counts = []
    result = ai.move_or_copy_folders(classified, output, is_copy, counts.append)

    handled = column(result["success"] + result["failed"], "source")
    assert sorted(handled) == sorted(column(folders, "folder_path"))
    assert counts == list(range(1, len(folders) + 1))
    assert result["success"]
    for target in column(result["success"]):
        assert target.startswith(output + "/") and os.path.lexists(target)
    after = tree()
    assert all(path.startswith(output + "/") for path in after.keys() - before.keys())
    if is_copy:
        assert before.items() <= after.items()
    else:
        assert sorted(after.values()) == sorted(before.values())


@both_ways
def test_a_taken_name_gets_the_first_free_number(is_copy, log):
    make("1/x/f", "2/x/f", "out/A/B/x/mine", "out/A/B/x_2")
    Path("out/A/B/x_3").symlink_to("../../../nowhere")
    result = ai.move_or_copy_folders(plan(("A", "B", "1/x"), ("A.", "B", "2/x")), "out", is_copy)
    operation = "copy" if is_copy else "move"
    assert result == {
        "success": [
            {"source": "1/x", "target": "out/A/B/x_1", "operation": operation},
            {"source": "2/x", "target": "out/A/B/x_4", "operation": operation},
        ],
        "failed": [],
    }
    assert tree("out")["out/A/B/x_4/f"] == "2/x/f"
    assert Path("1/x").exists() == is_copy
    assert log.at("info")[-1] == "文件夹操作完成: 成功 2 个，失败 0 个"


@pytest.mark.parametrize("name", ["..", ".. ", "../../../x", "/x", "a/b", "a\\b", "C:", "C:x"])
@pytest.mark.parametrize("place", [0, 1, 3], ids=["category", "subcategory", "folder"])
def test_a_name_that_leads_elsewhere_is_refused(name, place, host_module):
    host_module("lib.common", Common=types.SimpleNamespace(sanitize_filename=str))
    make("x/f")
    row = ["A", "B", "x", "x"]
    row[place] = name
    result = ai.move_or_copy_folders(plan(row), "out")
    assert result["failed"] == [
        {"source": "x", "target": "未知", "error": f"路径超出输出文件夹: {name}"}
    ]
    assert os.listdir() == ["x"]


@pytest.mark.usefixtures("sanitize_lock_of_its_own")
def test_a_clean_up_that_calls_back_into_the_module_is_let_through(host_module):
    make("x/f", "y/f")
    common = CommonCallingBack(lambda: ai.move_or_copy_folders(plan(("C", "D", "y")), "out", True))
    host_module("lib.common", Common=common)
    result = within(60, ai.move_or_copy_folders, plan(("A", "B", "x")), "out")
    assert column(result["success"]) == [os.path.join("out", "A", "B", "x")]
    assert common.call_backs == 2  # For the category and for the subcategory.
    host_module("lib.common", Common=CommonKeepingDots)
    assert within(60, ai.move_or_copy_folders, plan(("E", "F", "y")), "out")["success"]
    assert tree("out") == {"out/A/B/x/f": "x/f", "out/E/F/y/f": "y/f"} | {
        f"out/C/D/{name}/f": "y/f" for name in ("y", "y_1")
    }


# Controls, format characters, and the line and paragraph separators: none shows as itself.
HIDDEN = "\x85\xad\u200b\u2028\u2029\u202e\u2066\u2067\u2068\u2069\ufeff"


@pytest.mark.parametrize("hidden", HIDDEN, ids=lambda character: f"U+{ord(character):04X}")
def test_a_character_that_does_not_show_as_itself_is_no_part_of_a_folders_name(hidden):
    make("x/f")
    result = ai.move_or_copy_folders(plan((f"发票{hidden}fdp", f"{hidden}{hidden}年", "x")), "out")
    assert column(result["success"]) == ["out/发票_fdp/__年/x"]
    assert tree("out") == {"out/发票_fdp/__年/x/f": "x/f"}


def test_a_joiner_between_two_visible_characters_is_part_of_a_folders_name():
    persian, family = "می\u200cخواهم", "👨\u200d👩\u200d👧"
    make("x/f")
    result = ai.move_or_copy_folders(plan((f"\u202e{persian}\u200c", family, "x")), "out")
    assert column(result["success"]) == [f"out/_{persian}_/{family}/x"]


# As renaming names a file: no device that Windows would open, and at most 255 bytes, cut between
# the characters that a reader sees.
@pytest.mark.parametrize(
    ("name", "folder"),
    [
        *[(device, f"{device}_") for device in ("COM¹", "CON", "aux", "lpt0", "CONOUT$")],
        ("NUL.tar.gz", "NUL_.tar.gz"),
        ("com1 ", "com1_"),
        *[(name, name) for name in ("CONSOLE", "COM10", "NUL file", "x-CON")],
        ("长" * 100, "长" * 85),
        ("a" * 250 + "🇩🇪", "a" * 250),
        ("a" * 253 + "e\u0301", "a" * 253),
    ],
    ids=lambda name: name[:12],
)
@pytest.mark.parametrize("place", [0, 1], ids=["category", "subcategory"])
def test_a_folder_is_named_as_a_file_would_be(name, folder, place):
    make("x/f")
    row, expected = ["A", "B", "x"], ["out", "A", "B", "x"]
    row[place], expected[place + 1] = name, folder
    result = ai.move_or_copy_folders(plan(row), "out")
    assert column(result["success"]) == ["/".join(expected)]
    assert tree("out") == {"/".join([*expected, "f"]): "x/f"}


# A host whose clean-up keeps what Windows drops at the end of a name.
@pytest.mark.parametrize(
    ("name", "folder"),
    [("CON. ", "CON_"), ("com1 . .txt", "com1_ . .txt"), ("Aux .", "Aux_"), ("发票 . ", "发票")],
)
def test_a_folder_is_named_for_what_windows_makes_of_it(name, folder, host_module):
    host_module("lib.common", Common=types.SimpleNamespace(sanitize_filename=str))
    make("x/f")
    result = ai.move_or_copy_folders(plan((name, "B", "x")), "out")
    assert column(result["success"]) == [f"out/{folder}/B/x"]


def test_a_linked_category_must_stay_inside_the_output_folder():
    make("x/f", "y/f", "real/B/mine", "far/mine")
    Path("out").symlink_to("real")
    Path("real/away").symlink_to("../far")
    Path("real/near").symlink_to("B")
    result = ai.move_or_copy_folders(plan(("away", "C", "x"), ("near", "C", "y")), "out")
    assert column(result["failed"], "source") == ["x"]
    assert os.listdir("far") == ["mine"]
    assert Path("real/B/C/y/f").exists()


def test_entries_of_a_folder_that_cannot_be_created_fail_and_count(log):
    make("x/f", "y/f", "z/f", "out/A")
    counts = []
    rows = ("A", "B", "x"), ("A", "B", "y"), ("C", "D", "z")
    result = ai.move_or_copy_folders(plan(*rows), "out", progress_callback=counts.append)
    assert column(result["failed"]) == ["out/A/B/x", "out/A/B/y"]
    assert column(result["success"]) == ["out/C/D/z"]
    assert counts == [1, 2, 3]
    assert log.at("error") == [f"创建目录失败 out/A/B: {result['failed'][0]['error']}"]


@both_ways
@pytest.mark.parametrize(("source", "output"), [("x", "x/o"), ("x", "link/o"), ("link", "x/o")])
def test_a_folder_cannot_go_into_itself(source, output, is_copy):
    make("x/f")
    Path("link").symlink_to("x")
    result = ai.move_or_copy_folders(plan(("A", "B", source)), output, is_copy)
    assert "into itself" in result["failed"][0]["error"]
    assert tree() == {"x/f": "x/f"}


def test_a_folder_at_its_target_stays_but_is_copied_beside_itself():
    make("out/A/B/x/f")
    Path("alias").symlink_to("out")
    there = plan(("A", "B", "alias/A/B/x"))
    assert column(ai.move_or_copy_folders(there, "out")["success"]) == ["out/A/B/x"]
    assert os.listdir("out/A/B") == ["x"]
    assert column(ai.move_or_copy_folders(there, "out", True)["success"]) == ["out/A/B/x_1"]


def test_a_folder_that_only_seems_to_be_at_its_target_is_moved():
    make("far/near/f", "far/out/A/B/x/f")
    Path("link").symlink_to("far/near")
    ai.move_or_copy_folders(plan(("A", "B", "link/../out/A/B/x")), "out")
    assert tree("out") == {"out/A/B/x/f": "far/out/A/B/x/f"}


def test_a_record_follows_its_folder_when_a_later_entry_moves_it_on():
    make("x/f")
    result = ai.move_or_copy_folders(plan(("A", "B", "x"), ("C", "D", "out/A/B/x")), "out")
    assert column(result["success"]) == ["out/C/D/x"] * 2


def test_nested_folders_of_one_plan():
    make("p/early/f", "p/late/f", "out/A/mine")
    rows = ("A", "B", "p/early"), ("A", "B", "p"), ("A", "B", "p/late"), ("C", "D", "out/A")
    result = ai.move_or_copy_folders(plan(*rows), "out")
    assert result["failed"] == [
        {"source": "p/late", "target": "out/A/B/late", "error": "源文件夹不存在"}
    ]
    assert column(result["success"]) == ["out/C/D/A/B/early", "out/C/D/A/B/p", "out/C/D/A"]
    assert Path("out/C/D/A/B/p/late/f").exists()


@both_ways
def test_a_relative_link_still_leads_to_its_files(is_copy):
    make("far/f")
    Path("link").symlink_to("far")
    ai.move_or_copy_folders(plan(("A", "B", "link")), "out", is_copy)
    assert Path("out/A/B/link/f").read_text() == Path("far/f").read_text()
    assert os.path.lexists("link") == is_copy


@pytest.mark.parametrize(
    ("refusal", "disk_is_full", "left"),
    [
        (errno.EXDEV, False, {"out/A/B/x/f": "x/f"}),
        (errno.EXDEV, True, {"x/f": "x/f", "out/A/B/x/f": ""}),  # The copy is cut short.
        (errno.EACCES, False, {"x/f": "x/f"}),
    ],
)
def test_only_a_move_across_volumes_copies_and_deletes(refusal, disk_is_full, left, monkeypatch):
    def failing(code):
        def fail(*args, **kwargs):
            raise OSError(code, os.strerror(code))

        return fail

    make("x/f")
    monkeypatch.setattr(os, "rename", failing(refusal))
    if disk_is_full:
        monkeypatch.setattr(shutil, "copyfileobj", failing(errno.ENOSPC))
    result = ai.move_or_copy_folders(plan(("A", "B", "x")), "out")
    assert tree() == left
    assert len(result["failed"]) == ("x/f" in left)


@pytest.fixture
def across_volumes(monkeypatch):
    """Every rename is refused as one to another volume, so that a move copies and deletes."""

    def refuse(*args, **kwargs):
        raise OSError(errno.EXDEV, os.strerror(errno.EXDEV))

    monkeypatch.setattr(os, "rename", refuse)


@pytest.fixture
def immutable():
    """`immutable(path)` makes a file or folder that not even root may change or remove."""
    made = []

    def make(path):
        if not shutil.which("chattr") or subprocess.run(["chattr", "+i", path]).returncode:
            pytest.skip("chattr +i is not available here")
        made.append(path)

    yield make
    for path in made:
        subprocess.run(["chattr", "-i", path], check=True)


@pytest.mark.parametrize(
    ("kind", "described"),
    [
        ("pipe", "a named pipe"),
        ("socket", "a socket"),
        ("device", "a character device"),
        ("swapped pipe", "a named pipe"),
    ],
)
@pytest.mark.parametrize("is_copy", [False, True], ids=["move to another volume", "copy"])
def test_a_special_file_in_a_folder_is_named_and_not_read(
    kind, described, is_copy, across_volumes, monkeypatch
):
    make("x/f")
    if kind == "swapped pipe":
        swap_in_a_pipe(monkeypatch, os.path.join("x", "special"))
    else:
        make_special_file(kind, "x/special")
    special = os.lstat("x/special")
    result = within(60, ai.move_or_copy_folders, plan(("A", "B", "x")), "out", is_copy)
    (failed,) = result["failed"]
    assert f"`{os.path.join('x', 'special')}` is {described}" in failed["error"]
    assert tree("out") == {"out/A/B/x/f": "x/f"}
    assert not os.path.lexists("out/A/B/x/special")
    assert sorted(os.listdir("x")) == ["f", "special"] and Path("x/f").read_text() == "x/f"
    assert os.lstat("x/special")[:2] == special[:2]  # Mode and inode.


@pytest.mark.parametrize("blocker", ["locked", "locked/x/y"], ids=["parent", "inside"])
def test_a_move_whose_source_cannot_be_removed_touches_nothing(
    blocker, across_volumes, immutable, monkeypatch, log
):
    make("locked/x/f", "locked/x/y/g")
    if blocker == "locked":
        immutable("locked")
        blocker = os.path.realpath("locked")
    else:  # Root is allowed everything that permission bits forbid.
        real_access = os.access
        refused = os.path.realpath(blocker)
        monkeypatch.setattr(
            os,
            "access",
            lambda path, *args, **kwargs: (
                os.path.realpath(path) != refused and real_access(path, *args, **kwargs)
            ),
        )
    result = ai.move_or_copy_folders(plan(("A", "B", "locked/x")), "out")
    reason = f"Cannot move 'locked/x' to another volume: lacking write permission to '{blocker}'."
    assert result == {
        "success": [],
        "failed": [{"source": "locked/x", "target": "out/A/B/x", "error": reason}],
    }
    assert tree() == {"locked/x/f": "locked/x/f", "locked/x/y/g": "locked/x/y/g"}
    assert os.listdir("out/A/B") == []
    assert log.at("error") == [f"移动文件夹失败 locked/x: {reason}"]


@pytest.mark.parametrize(
    ("way", "left"),
    [("immutable file", {"x/y/g": "x/y/g"}), ("folder in use", {})],
    ids=["immutable file", "folder in use"],
)
def test_a_removal_that_fails_after_a_complete_copy_says_what_was_left(
    way, left, across_volumes, immutable, monkeypatch, log
):
    make("x/f", "x/y/g")
    if way == "immutable file":
        immutable("x/y/g")
        remains = "x/y/g: [Errno 1] Operation not permitted: 'x/y/g'"
    else:
        real_rmdir = os.rmdir

        def rmdir(path, *args, **kwargs):
            if path == "x":
                raise PermissionError(errno.EACCES, os.strerror(errno.EACCES), path)
            real_rmdir(path, *args, **kwargs)

        monkeypatch.setattr(os, "rmdir", rmdir)
        remains = "x: [Errno 13] Permission denied: 'x'"
    result = ai.move_or_copy_folders(plan(("A", "B", "x")), "out")
    reason = f"文件夹已复制到 out/A/B/x，但源文件夹未能完全删除，留下 {remains}"
    assert result == {
        "success": [],
        "failed": [{"source": "x", "target": "out/A/B/x", "error": reason}],
    }
    assert tree("out") == {"out/A/B/x/f": "x/f", "out/A/B/x/y/g": "x/y/g"}
    assert tree("x") == left
    assert log.at("error") == [f"移动文件夹失败 x: {reason}"]


@pytest.fixture
def after_copying(monkeypatch):
    """`after_copying(path, change)` calls `change()` once the copy has taken the file at `path`,
    its metadata last, as shutil.copy2 does; the rest of the copy is still to come."""
    real_copystat = shutil.copystat
    changes = {}

    def copystat(src, dst, **options):
        real_copystat(src, dst, **options)
        if change := changes.pop(os.fspath(src), None):
            change()

    monkeypatch.setattr(shutil, "copystat", copystat)
    return changes.__setitem__


def entries(root):
    """The files, links and empty folders below `root`, links not followed."""
    found = []
    for folder, folders, files in os.walk(root):
        found += [os.path.join(folder, name) for name in folders + files]
    return sorted(
        path
        for path in found
        if os.path.islink(path) or not os.path.isdir(path) or not os.listdir(path)
    )


def append(path, text="+"):
    with open(path, "a") as file:
        file.write(text)


def test_a_move_with_a_writer_beside_it_loses_no_file(across_volumes, after_copying):
    make("x/a", "x/b", "x/y/c", "x/y/d")
    original = tree("x")
    latest = dict(original)

    def write_beside(copied):
        """Appends to the file just copied and to one that may be still to come, and adds files."""
        for path in (copied, "x/b", f"{copied}-new", "x/new/e"):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            append(path)
            latest[path] = Path(path).read_text()

    for copied in ("x/a", "x/y/c"):
        after_copying(copied, lambda copied=copied: write_beside(copied))
    result = ai.move_or_copy_folders(plan(("A", "B", "x")), "out")

    (failed,) = result["failed"]
    stays, moved = tree("x"), {f"x{path[9:]}": text for path, text in tree("out/A/B/x").items()}
    assert moved.items() >= {path: text for path, text in original.items() if path != "x/b"}.items()
    for path, text in latest.items():
        assert text in (stays.get(path), moved.get(path)), path
    assert stays.keys() - {"x/b"} == latest.keys() - original.keys() | {"x/a", "x/y/c"}
    prefix = "文件夹已复制到 out/A/B/x，但源文件夹未能完全删除，留下 "
    assert failed["error"].startswith(prefix)
    left, reason = failed["error"].removeprefix(prefix).split(": ")
    assert left in stays
    assert reason == ("复制后已更改" if left in original else "复制时尚不存在")


def replace_by_one_of_the_same_size(path):
    Path(f"{path}.new").write_text(Path(path).read_text().upper())
    os.replace(f"{path}.new", path)


def relink(path):
    os.remove(path)
    os.symlink("g", path)


@pytest.mark.parametrize(
    ("source", "change", "left", "reason"),
    [
        ("x", lambda: replace_by_one_of_the_same_size("x/f"), "x/f", "复制后已更改"),
        ("x", lambda: relink("x/link"), "x/link", "复制后已更改"),
        ("x", lambda: make("x/new/g"), "x/new/g", "复制时尚不存在"),
        ("x/f", lambda: append("x/f"), "x/f", "复制后已更改"),
    ],
    ids=["replaced", "relinked", "added", "a file appended"],
)
def test_what_changed_after_it_was_copied_stays_and_is_named(
    source, change, left, reason, across_volumes, after_copying
):
    make("x/f", "x/g")
    os.symlink("f", "x/link")
    after_copying("x/f", change)
    result = ai.move_or_copy_folders(plan(("A", "B", source)), "out")
    target = os.path.join("out/A/B", os.path.basename(source))
    assert result["failed"] == [
        {
            "source": source,
            "target": target,
            "error": f"文件夹已复制到 {target}，但源文件夹未能完全删除，留下 {left}: {reason}",
        }
    ]
    assert entries("x") == ([left] if source == "x" else ["x/f", "x/g", "x/link"])
    assert tree("out")[os.path.join(target, "f") if source == "x" else target] == "x/f"


def rewrite_in_place(path):
    """Puts other bytes of the same length into the file, and its time back."""
    status = os.stat(path)
    with open(path, "r+b") as file:
        text = file.read()
        file.seek(0)
        file.write(text.upper())
    os.utime(path, ns=(status.st_atime_ns, status.st_mtime_ns))


def a_link_rewritten_once_the_other_is_removed(monkeypatch, mount):
    make("x/f")
    os.link("x/f", "x/h")
    rewritten = []
    real_remove = os.remove

    def remove(path, *args, **kwargs):
        real_remove(path, *args, **kwargs)
        if not rewritten and path in ("x/f", "x/h"):
            rewritten.append({"x/f": "x/h", "x/h": "x/f"}[path])
            rewrite_in_place(rewritten[0])

    monkeypatch.setattr(os, "remove", remove)
    return lambda: (rewritten[0], "复制后已更改", {rewritten[0]: "X/F"})


def a_folder_bound_from_elsewhere(point, monkeypatch, mount):
    make("x/f", "elsewhere/g")
    mount(point, "--bind", "elsewhere")
    return lambda: (point, "是挂载点", {f"{point}/g": "elsewhere/g"})


def another_file_system(monkeypatch, mount):
    make("x/f")
    mount("x/m", "-t", "tmpfs", "tmpfs")
    make("x/m/g")
    return lambda: ("x/m", "是挂载点", {"x/m/g": "x/m/g"})


def a_folder_on_another_device(monkeypatch, mount):
    """Where mounting is refused: a device number of its own is what marks a mount."""
    make("x/f", "x/y/g", "x/y/m/h")
    real_lstat, point = os.lstat, os.path.abspath("x/y/m")

    class OnAnotherDevice:
        def __init__(self, status):
            self.status = status

        def __getattr__(self, name):
            return getattr(self.status, name)

        @property
        def st_dev(self):
            return self.status.st_dev + 1

    def lstat(path, *args, **kwargs):
        status = real_lstat(path, *args, **kwargs)
        return OnAnotherDevice(status) if os.path.abspath(path) == point else status

    monkeypatch.setattr(os, "lstat", lstat)
    return lambda: ("x/y/m", "是挂载点", {"x/y/m/h": "x/y/m/h"})


@pytest.fixture
def mount():
    """`mount(point, *arguments)` runs `mount *arguments point`, and unmounts at the end. Skips
    where the system refuses."""
    points = []

    def run(point, *arguments):
        os.makedirs(point, exist_ok=True)
        if not shutil.which("mount"):
            pytest.skip("mount is not available here")
        if subprocess.run(["mount", *arguments, point], capture_output=True).returncode:
            pytest.skip(f"mount {' '.join(arguments)} is refused here")
        points.append(os.path.abspath(point))

    yield run
    for point in reversed(points):
        subprocess.run(["umount", point], check=True)


@pytest.mark.parametrize(
    "case",
    [
        pytest.param(a_link_rewritten_once_the_other_is_removed, id="hard link rewritten"),
        pytest.param(functools.partial(a_folder_bound_from_elsewhere, "x/m"), id="bind mount"),
        pytest.param(
            functools.partial(a_folder_bound_from_elsewhere, "x/m \t\\\n"),
            id="bind mount with blanks and a backslash",
        ),
        pytest.param(another_file_system, id="another file system"),
        pytest.param(a_folder_on_another_device, id="another device"),
    ],
)
def test_what_a_move_to_another_volume_must_not_remove_stays_and_is_named(
    case, across_volumes, mount, monkeypatch
):
    expected = case(monkeypatch, mount)
    before = tree("x")
    result = ai.move_or_copy_folders(plan(("A", "B", "x")), "out")
    left, reason, stays = expected()
    assert result == {
        "success": [],
        "failed": [
            {
                "source": "x",
                "target": "out/A/B/x",
                "error": f"文件夹已复制到 out/A/B/x，但源文件夹未能完全删除，留下 {left}: {reason}",
            }
        ],
    }
    assert tree("x") == stays
    assert tree("out") == {os.path.join("out/A/B", path): text for path, text in before.items()}


def test_a_move_to_another_volume_takes_links_and_empty_folders_along(across_volumes):
    make("x/f", "x/y/g")
    os.makedirs("x/empty")
    os.link("x/f", "x/y/hard link")
    os.symlink("nowhere", "x/dangling")
    os.symlink("y", "x/link")
    result = ai.move_or_copy_folders(plan(("A", "B", "x")), "out")
    assert column(result["success"]) == ["out/A/B/x"]
    assert not os.path.lexists("x")
    assert entries("out") == [
        "out/A/B/x/dangling",
        "out/A/B/x/empty",
        "out/A/B/x/f",
        "out/A/B/x/link",
        "out/A/B/x/y/g",
        "out/A/B/x/y/hard link",
    ]


def test_a_malformed_plan_changes_nothing_and_a_malformed_entry_fails_alone(log):
    make("x/f")
    broken = plan(("A", "B", "x"))
    broken["categories"]["C"] = {"subcategories": {"D": {}}}
    with pytest.raises(KeyError):
        ai.move_or_copy_folders(broken, "out")
    assert os.listdir() == ["x"]

    broken["categories"]["C"]["subcategories"]["D"]["folders"] = []
    broken["categories"]["A"]["subcategories"]["B"]["folders"][:0] = [7, {"original_path": "y"}]
    result = ai.move_or_copy_folders(broken, "out", progress_callback=lambda count: 1 / 0)
    assert column(result["failed"], "source") == ["未知", "y"]
    assert column(result["success"]) == ["out/A/B/x"]
    assert log.at("error").count("更新进度时出错: division by zero") == 3
    assert Path("out/C/D").is_dir()


def test_an_interrupt_is_counted_and_ends_the_call(monkeypatch):
    def interrupt(*args):
        raise KeyboardInterrupt

    make("x/f", "y/f")
    monkeypatch.setattr(os, "rename", interrupt)
    counts = []
    with pytest.raises(KeyboardInterrupt):
        ai.move_or_copy_folders(plan(("A", "B", "x"), ("A", "B", "y")), "out", False, counts.append)
    assert counts == [1]
