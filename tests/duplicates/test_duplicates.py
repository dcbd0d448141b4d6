import hashlib
import os
import random
from pathlib import Path

import pytest

from lib import ai

BLOCK = 65536


@pytest.fixture
def entry(tmp_path, monkeypatch):
    """Writes a file into the working folder and returns its entry."""
    monkeypatch.chdir(tmp_path)

    def write(name, content=b"same", key="file_path"):
        Path(name).write_bytes(content)
        return {key: name}

    return write


@pytest.mark.parametrize("size", [1, 2 * BLOCK, 2 * BLOCK + 1, 5 * BLOCK + 1])
def test_the_hash_covers_the_size_and_the_content_or_three_samples(size, entry):
    data = random.Random(size).randbytes(size)
    entry("文件", data)
    if size > 2 * BLOCK:
        data = data[:BLOCK] + data[size // 2 :][:BLOCK] + data[-BLOCK:]
    assert ai.calculate_content_hash("文件") == hashlib.md5(b"%d" % size + data).hexdigest()


def test_the_first_of_equal_files_stays(entry, log):
    first, copy = entry("first"), {"file_path": "", **entry("copy", key="path")}
    other, single = entry("other", b"else"), entry("single", b"longer")
    pathless, missing = {"file": "x"}, {"file_path": "missing"}
    entries = [first, pathless, single, copy, other, missing, first]
    kept = ai.deduplicate_files_by_content(entries)
    assert list(map(id, kept)) == list(map(id, [pathless, missing, single, first, other]))
    assert len(entries) == 7 and os.path.exists("copy")
    assert log.lines == [
        ("info", "开始文件去重，原始文件数量: 7"),
        ("warning", "文件信息中缺少路径信息: {'file': 'x'}"),
        ("warning", "文件不存在，跳过去重: missing"),
        ("info", "文件大小预分组完成: 2 种大小, 大小唯一 3 个, 需要哈希比较 4 个"),
        ("info", "文件去重完成，移除了 2 个重复文件"),
        ("info", f"发现重复文件组 (哈希: {ai.calculate_content_hash('first')[:8]}...):"),
        ("info", "  保留: first"),
        ("info", "  移除: copy"),
        ("info", "  移除: first"),
    ]


def test_what_cannot_be_judged_stays(entry, log):
    entries = [entry("empty", b""), entry("void", b""), entry("a"), entry("b", b"else"), entry("c")]
    entries.append({"file_path": Path("c")})

    def vanish(progress):  # Reported just before the fifth file is read.
        Path("c").unlink(missing_ok=True)

    assert ai.deduplicate_files_by_content(entries, vanish) == entries
    assert [line.split(": ")[0] for line in log.at("error")] == [
        "计算文件哈希值时出错 c",
        "处理文件时出错 c",
    ]
    assert log.lines[-1] == ("info", "未发现重复文件")


@pytest.mark.parametrize(("count", "reports"), [(0, []), (1, []), (3, [6]), (12, [3, 5, 6])])
def test_progress_counts_the_files_that_are_read(count, reports, entry):
    seen = []
    ai.deduplicate_files_by_content([entry(str(number)) for number in range(count)], seen.append)
    assert seen == reports


def test_an_error_of_the_callback_ends_the_filter(entry):
    with pytest.raises(ZeroDivisionError):
        ai.deduplicate_files_by_content([entry("a"), entry("b")], lambda progress: progress / 0)


@pytest.mark.parametrize(
    ("better", "worse"),
    [
        ("IMG_0001.jpg", "0001.JPG"),
        ("0001.gif", "1.png"),
        ("final report.pdf", "Copy.pdf"),
        ("年度报告.pdf", "副本.pdf"),
        ("final report.pdf", "ATTEMPT.pdf"),
        ("年度报告.pdf", "临时.pdf"),
        ("copy/a.pdf", "longer/a.pdf"),
    ],
)
def test_a_meaningful_name_counts_most_then_a_short_path(better, worse):
    entries = [{"file_path": worse}, {"path": better}]
    assert ai.select_file_to_keep(entries) is entries[1]


def test_among_equals_the_newest_is_chosen_then_the_first(entry):
    entries = [{"file_path": "x"}, entry("a"), entry("b"), entry("c")]
    for name, modified in [("a", 1.6e9), ("b", 1.7e9), ("c", 1.7e9)]:
        os.utime(name, (modified, modified))
    assert ai.select_file_to_keep(entries) is entries[2]
    assert ai.select_file_to_keep([]) is None
