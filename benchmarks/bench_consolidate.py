"""Edit distance and duplicate filtering, against the same rules written in Python."""

import hashlib
import os
import random

from harness import Figure, time_ratio
from lib import ai
from logger import logger

BLOCK = 65536


def edit_distance(first, second):
    previous = range(len(second) + 1)
    for i, letter in enumerate(first):
        row = [i + 1]
        for j, other in enumerate(second):
            row.append(min(previous[j + 1] + 1, row[j] + 1, previous[j] + (letter != other)))
        previous = row
    return previous[-1]


def content_hash(path):
    size = os.path.getsize(path)
    md5 = hashlib.md5(str(size).encode())
    with open(path, "rb") as file:
        if size <= 2 * BLOCK:
            md5.update(file.read())
        else:
            for offset in (0, size // 2, size - BLOCK):
                file.seek(offset)
                md5.update(file.read(BLOCK))
    return md5.hexdigest()


def without_duplicates(entries):
    """Only for readable files that are not empty, which is all that the benchmark has."""
    by_size, by_hash = {}, {}
    for entry in entries:
        if os.path.exists(entry["file_path"]):
            by_size.setdefault(os.path.getsize(entry["file_path"]), []).append(entry)
    kept = [group[0] for group in by_size.values() if len(group) == 1]
    for group in by_size.values():
        if len(group) > 1:
            for entry in group:
                by_hash.setdefault(content_hash(entry["file_path"]), []).append(entry)
    for digest, group in by_hash.items():
        kept.append(group[0])
        if len(group) > 1:
            logger.info(f"发现重复文件组 (哈希: {digest[:8]}...):")
            for index, entry in enumerate(group):
                logger.info(f"  {'移除' if index else '保留'}: {entry['file_path']}")
    return kept


def edit_distance_figure(rng):
    names = ["".join(rng.choices("abcdefgh 年度报告资料", k=20)) for _ in range(40)]

    def all_pairs(distance):
        return [distance(first, second) for first in names for second in names]

    assert all_pairs(ai.levenshtein_distance) == all_pairs(edit_distance)
    speed_up = time_ratio(
        lambda: all_pairs(edit_distance), lambda: all_pairs(ai.levenshtein_distance)
    )
    return Figure("edit distance of 20-character names: speed over Python's", speed_up, at_least=20)


def duplicates_figure(rng, folder, name, count, sizes):
    """About a fifth of the `count` files are copies."""
    folder.mkdir()
    entries, content = [], b""
    for number in range(count):
        if not content or rng.random() > 0.2:
            content = rng.randbytes(rng.choice(sizes))
        file = folder / str(number)
        file.write_bytes(content)
        entries.append({"file_path": str(file)})

    assert ai.deduplicate_files_by_content(entries) == without_duplicates(entries)
    ratio = time_ratio(
        lambda: ai.deduplicate_files_by_content(entries),
        lambda: without_duplicates(entries),
        rounds=25,
    )
    return Figure(f"duplicates among {name}: time over Python's", ratio, at_most=1)


def figures(folder):
    rng = random.Random(0)
    yield edit_distance_figure(rng)
    yield duplicates_figure(rng, folder / "mixed", "files of mixed sizes", 600, range(1, 300_000))
    yield duplicates_figure(rng, folder / "alike", "small files of one size", 2000, [1000])
